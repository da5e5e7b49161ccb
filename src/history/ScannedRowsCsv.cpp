#include "history/ScannedRowsCsv.h"

#include "common/AppError.h"
#include "history/CsvExport.h"
#include "history/StoredRow.h"

#include <algorithm>
#include <exception>

namespace orvek {

ScannedRowsCsv::ScannedRowsCsv(const DeviceTable &devices, QStringList paths, std::function<void(int)> written,
                               int threads)
    : m_devices(devices), m_paths(std::move(paths)), m_written(std::move(written)), m_threadCount(std::max(threads, 1)),
      m_rules(LocaleRules::current())
{
}

ScannedRowsCsv::~ScannedRowsCsv()
{
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_stop.request();
    }
    m_turn.notify_all();
    m_held.notify_all();
    for (std::thread &thread : m_threads)
        thread.join();
}

int ScannedRowsCsv::threadsFor(unsigned cores)
{
    return std::clamp(int(cores), 1, 8);
}

int ScannedRowsCsv::nextHeld(int from) const
{
    while (from < m_rows->deviceCount() && !m_rows->holds(from))
        ++from;
    return from;
}

void ScannedRowsCsv::start(std::shared_ptr<ScannedRows> rows)
{
    if (!m_threads.empty())
        return;
    m_rows = std::move(rows);
    m_nextCommit = nextHeld(0);
    for (int i = 0; i < m_threadCount; ++i)
        m_threads.emplace_back([this] { work(); });
}

void ScannedRowsCsv::work()
{
    const WorkControl control{nullptr, &m_stop};
    DeviceRows rows;
    for (;;) {
        int device;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_held.wait(lock, [&] { return m_holds == 0 || m_stop.requested(); });
            m_next = nextHeld(m_next);
            if (m_failure || m_stop.requested() || m_next >= std::min(m_end, m_rows->deviceCount()))
                return;
            device = m_next++;
            ++m_inFiles;
        }
        const bool more = writeFile(device, rows, control);
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            --m_inFiles;
        }
        m_held.notify_all();
        if (!more)
            return;
    }
}

bool ScannedRowsCsv::writeFile(int device, DeviceRows &rows, const WorkControl &control)
{
    const QString &path = m_paths[device];
    try {
        m_rows->takeNewestFirst(device, rows);
        writeDeviceRowsCsv(path, m_rows->texts(), rows, m_devices.at(device).dev_decimal, m_rules, control,
                           [this, device] { waitForTurn(device); });
    } catch (const WorkStopped &) {
        return false;
    } catch (const AppError &error) {
        record({device, path, error.message(), std::current_exception()});
        return false;
    } catch (const std::exception &error) {
        record({device, path, QString::fromLocal8Bit(error.what()), {}});
        return false;
    }
    rows = DeviceRows();
    if (m_written)
        m_written(device);
    committed(device);
    return true;
}

std::shared_ptr<void> ScannedRowsCsv::hold()
{
    std::unique_lock<std::mutex> lock(m_lock);
    ++m_holds;
    m_held.wait(lock, [&] { return m_inFiles == 0; });
    return std::shared_ptr<void>(nullptr, [this](void *) {
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            --m_holds;
        }
        m_held.notify_all();
    });
}

void ScannedRowsCsv::waitForTurn(int device)
{
    std::unique_lock<std::mutex> lock(m_lock);
    const auto failedBefore = [&] { return m_failure && m_failure->device < device; };
    m_turn.wait(lock, [&] { return m_nextCommit >= device || failedBefore() || m_stop.requested(); });
    if (failedBefore() || m_stop.requested())
        throw WorkStopped();
}

void ScannedRowsCsv::committed(int device)
{
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_nextCommit = nextHeld(device + 1);
    }
    m_turn.notify_all();
}

void ScannedRowsCsv::record(Failure failure)
{
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        if (!m_failure || failure.device < m_failure->device)
            m_failure = std::move(failure);
    }
    m_turn.notify_all();
}

bool ScannedRowsCsv::failed() const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return m_failure.has_value();
}

QString ScannedRowsCsv::failedPath() const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return m_failure ? m_failure->path : QString();
}

void ScannedRowsCsv::finish(int endDevice)
{
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_end = std::min(m_end, endDevice);
    }
    for (std::thread &thread : m_threads)
        thread.join();
    m_threads.clear();
    const std::lock_guard<std::mutex> lock(m_lock);
    if (m_failure && m_failure->error)
        std::rethrow_exception(m_failure->error);
    if (m_failure)
        throw AppError(m_failure->message);
}

} // namespace orvek
