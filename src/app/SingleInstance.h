#pragma once

#include <QString>

namespace orvek {

// Marks the one running instance with an exclusive lock on a file named after the
// program. The system drops the lock when the process ends, however it ends, so a killed
// instance never blocks a later start.
class SingleInstance {
public:
    explicit SingleInstance(const QString &name);
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // True when another running instance holds the lock.
    bool anotherIsRunning() const { return m_another; }
    static QString lockPath(const QString &name);

private:
    int m_fd = -1;
    bool m_another = false;
};

} // namespace orvek
