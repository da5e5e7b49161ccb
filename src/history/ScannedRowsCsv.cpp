/*
 * Turns the rows a scan kept into one CSV file per device, using writer threads and one publisher
 * thread. Writers take devices in ascending order under m_lock and leave each finished file under
 * a temporary name in m_unnamed; the publisher follows behind, syncs an unbroken run of them and
 * renames them. m_changed wakes the publisher; m_held wakes writers, hold() and threads waiting to
 * be joined. start() comes first, then finish(), which joins the threads, deletes what was never
 * named and throws the recorded failure.
 */
#include "history/ScannedRowsCsv.h"

#include "common/AppError.h"
#include "common/FileWriteError.h"
#include "history/CsvExport.h"
#include "history/StoredRow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <set>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace orvek {

namespace {

// Files given their names at once: one sync of the file system for each batch.
constexpr int PublishBatch = 500;

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

#ifdef Q_OS_UNIX
// Opens `path` and makes it durable with `sync` (fsync, or syncfs for its whole file
// system); 0 or errno.
int syncOpened(const QString &path, int flags, int (*sync)(int))
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int result = sync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return result;
}

// Makes what was written into the file system of `folder` durable (Linux: the whole file
// system at once; elsewhere the folder's files one by one); 0 or errno.
int syncWritten(const QString &folder, const QStringList &files)
{
#ifdef Q_OS_LINUX
    Q_UNUSED(files);
    return syncOpened(folder, O_RDONLY | O_DIRECTORY, ::syncfs);
#else
    Q_UNUSED(folder);
    for (const QString &file : files)
        if (const int error = syncOpened(file, O_RDONLY, ::fsync))
            return error;
    return 0;
#endif
}

// The renames in `folder` made durable; 0 or errno.
int syncFolder(const QString &folder)
{
    return syncOpened(folder, O_RDONLY | O_DIRECTORY, ::fsync);
}
#else
// Without the Unix calls nothing is synced here, and 0 lets the naming go on.
int syncWritten(const QString &, const QStringList &)
{
    return 0;
}
int syncFolder(const QString &)
{
    return 0;
}
#endif

} // namespace

ScannedRowsCsv::ScannedRowsCsv(const DeviceTable &devices, QStringList paths, std::function<void(int)> written,
                               int threads)
    : m_devices(devices), m_paths(std::move(paths)), m_written(std::move(written)), m_threadCount(std::max(threads, 1)),
      m_rules(LocaleRules::current())
{
}

ScannedRowsCsv::~ScannedRowsCsv()
{
    {
        // The stop is set under the lock so that no thread can test its wait condition, miss the
        // change and then sleep through the notification.
        const std::lock_guard<std::mutex> lock(m_lock);
        m_stop.request();
    }
    m_changed.notify_all();
    m_held.notify_all();
    joinThreads();
    removeUnnamed();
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
    // What the threads share is filled in before the first one starts: a publisher that saw
    // m_writersLeft at 0 would take the work as done and end.
    m_unnamed.assign(std::size_t(m_rows->deviceCount()), QString());
    m_nextName = nextHeld(0);
    m_writersLeft = m_threadCount;
    for (int i = 0; i < m_threadCount; ++i)
        m_threads.emplace_back([this] { work(); });
    m_publisher = std::thread([this] {
        publish();
        waitForJoin();
    });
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
            // Devices are handed out in ascending order, so when one fails, every lower held
            // device has already been taken and its writer carries on with it.
            if (m_failure || m_stop.requested() || m_next >= std::min(m_end, m_rows->deviceCount()))
                break;
            device = m_next++;
            // Counted in the same locked step as the taking, so hold() cannot slip in between and
            // find no file open.
            ++m_inFiles;
        }
        const bool more = writeFile(device, rows, control);
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            --m_inFiles;
        }
        m_held.notify_all();
        m_changed.notify_all();
        if (!more)
            break;
    }
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        // Reported before the thread parks itself, since the publisher needs it to release a last
        // batch smaller than PublishBatch.
        --m_writersLeft;
    }
    m_changed.notify_all();
    waitForJoin();
}

void ScannedRowsCsv::waitForJoin()
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_held.wait(lock, [&] { return m_joining; });
}

bool ScannedRowsCsv::writeFile(int device, DeviceRows &rows, const WorkControl &control)
{
    const QString &path = m_paths[device];
    QString unnamed;
    try {
        m_rows->takeNewestFirst(device, rows);
        unnamed = writeDeviceRowsCsv(path, m_rows->texts(), rows, m_devices.at(device).dev_decimal, m_rules, control,
                                     CsvFileWriter::Naming::Unnamed);
    } catch (const WorkStopped &) {
        // A stop is no failure: nothing is recorded, so finish() has nothing to throw for it.
        return false;
    } catch (const AppError &error) {
        record({device, path, error.message(), std::current_exception()});
        return false;
    } catch (const std::exception &error) {
        record({device, path, QString::fromLocal8Bit(error.what()), {}});
        return false;
    }
    // Frees the rows now, because this thread may next wait for a hold to end or for the join.
    rows = DeviceRows();
    const std::lock_guard<std::mutex> lock(m_lock);
    m_unnamed[std::size_t(device)] = unnamed;
    return true;
}

void ScannedRowsCsv::publish()
{
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        // The written files that follow the last one named, up to a device not yet written
        // (or one that failed, which is never written).
        int end = m_nextName;
        int ready = 0;
        // Devices the scan does not hold are stepped over and not counted. With 3, 4 and 6
        // written, 5 still open and m_nextName at 3, end stops at 5 and ready is 2.
        while (end < m_rows->deviceCount() && (!m_rows->holds(end) || !m_unnamed[std::size_t(end)].isEmpty())) {
            ready += m_rows->holds(end) ? 1 : 0;
            ++end;
        }
        if (m_stop.requested() || m_nameFailed)
            return;
        const bool writersDone = m_writersLeft == 0;
        // With a writer still running, 499 ready files wait and the 500th sends them off; once the
        // writers are done, a single file is enough.
        const bool due = ready > 0 && (ready >= PublishBatch || writersDone);
        if (due && m_holds == 0) {
            const int from = m_nextName;
            // Set before the lock is released, so a hold() that comes during the slow disk work
            // waits for it to end.
            m_naming = true;
            lock.unlock();
            const int named = giveNames(from, end);
            lock.lock();
            m_naming = false;
            m_nextName = nextHeld(named);
            m_held.notify_all();
            continue;
        }
        if (writersDone && !due)
            return;
        m_changed.wait(lock);
    }
}

int ScannedRowsCsv::giveNames(int from, int end)
{
    // Read without the lock: the writers set no entry of [from, end) any more.
    std::set<QString> folders;
    QStringList files;
    for (int device = from; device < end; ++device) {
        if (m_rows->holds(device)) {
            folders.insert(QFileInfo(m_paths[device]).absolutePath());
            files << m_unnamed[std::size_t(device)];
        }
    }
    const auto nameFailed = [&](int device, int error) {
        const QString reason = systemReason(error);
        const QString &path = m_paths[device];
        FileWriteError failure(QStringLiteral("Nie można zapisać pliku %1.\n%2").arg(shownFilePath(path), reason), path,
                               reason);
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            m_nameFailed = true;
        }
        record({device, path, failure.message(), std::make_exception_ptr(failure)});
        return device;
    };
    // The contents must reach the disk before the rename, or a crash could leave a final name on
    // an incomplete file.
    for (const QString &folder : folders)
        if (const int error = syncWritten(folder, files))
            return nameFailed(nextHeld(from), error);
    int device = from;
    for (; device < end; ++device) {
        if (!m_rows->holds(device))
            continue;
        QString &unnamed = m_unnamed[std::size_t(device)];
        if (std::rename(QFile::encodeName(unnamed).constData(), QFile::encodeName(m_paths[device]).constData()) != 0)
            return nameFailed(device, errno);
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            unnamed.clear();
        }
        if (m_written)
            m_written(device);
    }
    for (const QString &folder : folders)
        if (const int error = syncFolder(folder))
            return nameFailed(nextHeld(from), error);
    return device;
}

void ScannedRowsCsv::removeUnnamed()
{
    const std::lock_guard<std::mutex> lock(m_lock);
    for (QString &unnamed : m_unnamed) {
        if (!unnamed.isEmpty())
            QFile::remove(unnamed);
        unnamed.clear();
    }
}

void ScannedRowsCsv::joinThreads()
{
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_joining = true;
    }
    m_held.notify_all();
    for (std::thread &thread : m_threads)
        thread.join();
    m_threads.clear();
    if (m_publisher.joinable())
        m_publisher.join();
}

std::shared_ptr<void> ScannedRowsCsv::hold()
{
    std::unique_lock<std::mutex> lock(m_lock);
    // Raised before the wait, so no writer takes another device and m_inFiles can fall to 0. The
    // owner must release the hold before calling finish(), whose join would otherwise wait for
    // writers that wait for the release.
    ++m_holds;
    m_held.wait(lock, [&] { return m_inFiles == 0 && !m_naming; });
    // The pointer itself is null, yet shared_ptr still runs the deleter when the last copy goes.
    // The deleter uses this object, so the hold must be released before the object is destroyed.
    return std::shared_ptr<void>(nullptr, [this](void *) {
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            --m_holds;
        }
        m_held.notify_all();
        m_changed.notify_all();
    });
}

void ScannedRowsCsv::record(Failure failure)
{
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        // Several writers can fail at about the same time, and the lowest device wins whatever the
        // order: 7 recorded first gives way to 5, and a later 9 is ignored.
        if (!m_failure || failure.device < m_failure->device)
            m_failure = std::move(failure);
    }
    m_changed.notify_all();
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
        // The limit can only move down. A file begun beyond it is still completed, and named if
        // the run before it has no gap.
        m_end = std::min(m_end, endDevice);
    }
    m_changed.notify_all();
    joinThreads();
    removeUnnamed(); // after a failure: the files after it never appear
    const std::lock_guard<std::mutex> lock(m_lock);
    if (m_failure && m_failure->error)
        std::rethrow_exception(m_failure->error);
    if (m_failure)
        throw AppError(m_failure->message);
}

} // namespace orvek
