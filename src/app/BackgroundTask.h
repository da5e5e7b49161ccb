#pragma once

#include <QObject>
#include <exception>
#include <functional>
#include <thread>

namespace orvek {

// Runs one piece of work at a time on a thread of its own and calls its `done` on this
// object's thread (through the event loop) once the thread has ended, so `done` sees
// everything the work wrote. `done` gets what the work threw, or null.
class BackgroundTask : public QObject {
    Q_OBJECT
public:
    explicit BackgroundTask(QObject *parent = nullptr);
    // Waits for running work (abandon()).
    ~BackgroundTask() override;

    // False (nothing started) while work runs.
    using Done = std::function<void(std::exception_ptr failure)>;
    bool start(std::function<void()> work, Done done);
    bool running() const { return m_running; }
    // Waits for the running work to end; its `done` is then not called.
    void abandon();

signals:
    // After the work's `done` has run.
    void ended();

private:
    void finish(quint64 run, std::exception_ptr failure);

    std::thread m_thread;
    Done m_done;
    quint64 m_run = 0; // which start() the thread belongs to
    bool m_running = false;
};

} // namespace orvek
