#pragma once

#include "common/LocaleRules.h"
#include "common/StopRequest.h"
#include "common/WorkControl.h"
#include "history/PeriodFetch.h"

#include <QString>
#include <QStringList>
#include <condition_variable>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <exception>
#include <optional>
#include <thread>
#include <vector>

namespace orvek {

// Writes the device CSV files of a streamed fetch on threads of its own, each from the
// rows the scan kept, while the fetching thread goes on with the devices (statistics,
// chart lines, reports). A file is written exactly as writeDeviceGridCsv writes it from the
// store, under a temporary name; a publisher thread makes the written files durable a
// batch at a time (one sync of the file system) and gives them their names, so they appear
// whole and in device order: after a file that cannot be written, no later one appears.
// Devices the scan does not hold are left to the caller.
class ScannedRowsCsv {
public:
    // devices: the fetch's; paths: the file of each device; written(device) runs on the publisher thread once
    // each file has its name; threads: how many writers (at least one).
    ScannedRowsCsv(const DeviceTable &devices, QStringList paths, std::function<void(int device)> written,
                   int threads);
    // Stops the writers and waits for them; a file being written is not left behind.
    ~ScannedRowsCsv();
    ScannedRowsCsv(const ScannedRowsCsv &) = delete;
    ScannedRowsCsv &operator=(const ScannedRowsCsv &) = delete;

    // Starts the writers (once).
    void start(std::shared_ptr<ScannedRows> rows);
    // True for a device whose file the writers write (one the scan holds, once started).
    bool writes(int device) const { return m_rows && m_rows->holds(device); }
    // True once a file could not be written.
    bool failed() const;
    // Waits for the files of the devices before endDevice (every device by default; no
    // other is begun). Throws the failure of the first device (in device order) that could
    // not be written, as AppError; failedPath() then names its file.
    void finish(int endDevice = std::numeric_limits<int>::max());
    QString failedPath() const;
    // Waits until no writer is inside a file and the publisher is not naming files, and
    // keeps them from starting while the returned object lives: no thread of theirs then
    // holds a lock, an open file or the allocator (a child process may be forked).
    std::shared_ptr<void> hold();

    // Writers for a machine with `cores` cores: one each (the fetching thread mostly waits
    // for the server, then draws the reports), at most four.
    static int threadsFor(unsigned cores);

private:
    struct Failure {
        int device;
        QString path;
        QString message;
        std::exception_ptr error; // thrown again by finish(), of its own type
    };
    void work();
    // Writes device's file under a temporary name; false when the writer is to stop (a
    // failure, recorded, or a stop).
    bool writeFile(int device, DeviceRows &rows, const WorkControl &control);
    // The publisher: gives the written files their names in device order, in batches.
    void publish();
    void waitForJoin();
    // Makes the written files of devices [from, end) durable, then names them in order;
    // returns the device it stopped at (end, or one whose naming failed: recorded).
    int giveNames(int from, int end);
    void record(Failure failure);
    void removeUnnamed(); // files written and not named: never to appear
    void joinThreads();
    int nextHeld(int from) const; // the first device from `from` on that the scan holds

    const DeviceTable &m_devices;
    const QStringList m_paths;
    const std::function<void(int)> m_written;
    const int m_threadCount;
    const LocaleRules m_rules;
    std::shared_ptr<ScannedRows> m_rows;
    std::vector<std::thread> m_threads;
    std::thread m_publisher;
    StopRequest m_stop;
    mutable std::mutex m_lock;
    std::condition_variable m_changed; // a file written, a writer ended, a failure, the end moved
    std::vector<QString> m_unnamed;    // per device: its written file's temporary name until named
    int m_nextName = 0; // the device whose file is named next
    int m_next = 0; // the next device to take
    int m_end = std::numeric_limits<int>::max(); // no device from here on is taken
    int m_writersLeft = 0;
    bool m_nameFailed = false;
    std::optional<Failure> m_failure;
    int m_holds = 0;   // hold()s alive
    int m_inFiles = 0; // writers between taking a device and its file's end
    bool m_naming = false; // the publisher syncs and renames a batch
    // Set when the threads are joined. Done with their work they wait for it: a thread that
    // ends frees its allocator caches, which a fork must not meet halfway.
    bool m_joining = false;
    std::condition_variable m_held;
};

} // namespace orvek
