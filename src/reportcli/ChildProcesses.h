#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace orvek {

// Steps run side by side, each in a child process that is a copy of this one (fork), so
// each has a window thread of its own for the report charts. A child does its step and
// ends; what it throws comes back to the parent, of the same kind (FileWriteError with its
// reason, AppError with its message). Only where fork is safe: the caller makes sure no
// other thread of this process holds a lock or runs while start() forks.
class ChildProcesses {
public:
    ChildProcesses() = default;
    // Ends and reaps every child not waited for.
    ~ChildProcesses();
    ChildProcesses(const ChildProcesses &) = delete;
    ChildProcesses &operator=(const ChildProcesses &) = delete;

    // True where steps can run in children: a system with fork, a window system platform
    // that runs no threads of its own (offscreen), and not an AddressSanitizer build.
    static bool available();

    // In a child: whether the process that started it has ended.
    static bool parentEnded();

    // Starts step in a new child; returns its number (from 0). Throws AppError when no
    // child can be made.
    int start(const std::function<void()> &step);
    // Waits for child `child` to end; throws what its step threw (a child that ended
    // otherwise: AppError naming how).
    void wait(int child);

private:
    struct Child {
        int pid = -1;
        int pipe = -1; // the read end of what the child reports
    };
    std::vector<Child> m_children;
};

} // namespace orvek
