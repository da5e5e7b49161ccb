/*
 * Carries a worker's result back to the object's thread: the worker only queues finish(), which
 * joins it before the callback runs.
 */
#include "app/BackgroundTask.h"

#include <QMetaObject>

namespace orvek {

BackgroundTask::BackgroundTask(QObject *parent) : QObject(parent) {}

BackgroundTask::~BackgroundTask()
{
    abandon();
}

bool BackgroundTask::start(std::function<void()> work, Done done)
{
    if (m_running)
        return false;
    m_done = std::move(done);
    const quint64 run = ++m_run;
    m_thread = std::thread([this, run, work = std::move(work)] {
        std::exception_ptr failure;
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(this, [this, run, failure] { finish(run, failure); }, Qt::QueuedConnection);
    });
    m_running = true; // once the thread exists
    return true;
}

void BackgroundTask::abandon()
{
    if (m_thread.joinable())
        m_thread.join();
    m_running = false;
    m_done = nullptr;
}

void BackgroundTask::finish(quint64 run, std::exception_ptr failure)
{
    // A finish() queued before abandon() joined its thread still arrives: no thread is joinable
    // then, or run 1 meets m_run 2 after a new start().
    if (run != m_run || !m_thread.joinable())
        return; // abandoned
    m_thread.join();
    m_running = false;
    // Taken out first, so that the callback can itself call start().
    const Done done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done(failure);
    emit ended();
}

} // namespace orvek
