#pragma once

#include <QObject>
#include <functional>
#include <thread>

namespace orvek {

// Runs one piece of work at a time on a thread of its own and calls its `done` on this
// object's thread (through the event loop) once the thread has ended, so `done` sees
// everything the work wrote.
class BackgroundTask : public QObject {
    Q_OBJECT
public:
    explicit BackgroundTask(QObject *parent = nullptr);
    // Waits for running work (abandon()).
    ~BackgroundTask() override;

    // False (nothing started) while work runs.
    bool start(std::function<void()> work, std::function<void()> done);
    bool running() const { return m_running; }
    // Waits for the running work to end; its `done` is then not called.
    void abandon();

signals:
    // After the work's `done` has run.
    void ended();

private:
    void finish(quint64 run);

    std::thread m_thread;
    std::function<void()> m_done;
    quint64 m_run = 0; // which start() the thread belongs to
    bool m_running = false;
};

} // namespace orvek
