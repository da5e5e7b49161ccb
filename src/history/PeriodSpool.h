#pragma once

#include "common/AppError.h"
#include "history/StoredRow.h"

#include <QByteArrayView>
#include <QTemporaryFile>
#include <cstdint>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace orvek {

// A spool's temporary file could not be created, written or read.
class SpoolFileError : public AppError {
public:
    enum class Operation { Write, Read };
    SpoolFileError(Operation operation, QString path, QString reason);
    Operation operation() const { return m_operation; }
    const QString &path() const { return m_path; }
    const QString &reason() const { return m_reason; }

private:
    Operation m_operation;
    QString m_path;
    QString m_reason;
};

// Holds the rows of a period scan per device in a temporary file, so that memory does not
// grow with the rows: each device collects its rows in a small buffer that goes to the
// file as a block when full; each block names the device's block before it, so a device
// holds only where its newest block is. Reading gives a device's rows in the order they
// were added; once nothing more is added, any thread may read any device. Throws
// SpoolFileError when the temporary file cannot be created, written or read.
class PeriodSpool {
public:
    // What a row takes in the file, without a DT text.
    static constexpr std::size_t BytesPerRow = sizeof(StoredRow) + sizeof(std::uint32_t);

    // Creates the temporary file in `folder` at once. bufferBytes: the memory of all
    // device buffers together.
    PeriodSpool(const QString &folder, int deviceCount, std::size_t bufferBytes = std::size_t(16) << 20);

    void add(int device, const StoredRow &row, std::optional<QByteArrayView> dtText);
    std::size_t rowCount(int device) const { return m_devices[std::size_t(device)].rows; }

    using Visitor = std::function<void(const StoredRow &, std::optional<QByteArrayView>)>;
    void read(int device, const Visitor &visit) const;

    // How many readers read each device (one unless set before the first read): once that
    // many have said doneReading(device), from any threads, what it holds in memory goes.
    void setReaders(int readers);
    void doneReading(int device);
    // Frees what the device holds in memory now (a device nobody will read).
    void release(int device);

private:
    // Where a block is in the file; the header of a block is where the one before it is.
    struct BlockPlace {
        qint64 offset = -1; // -1: none
        std::uint32_t size = 0;
    };
    struct Device {
        std::vector<char> buffer; // a block header, then rows
        BlockPlace newest;
        std::size_t rows = 0;
    };
    void spill(Device &device);
    void readBlock(const BlockPlace &place, char *into) const;
    [[noreturn]] void fail(SpoolFileError::Operation operation, const QString &reason) const;

    mutable std::mutex m_fileLock; // the first read's flush; off Unix every read (they share the file position)
    mutable std::atomic<bool> m_readsBegun{false}; // the file's write buffer went out before
    mutable QTemporaryFile m_file;
    qint64 m_end = 0;
    std::size_t m_blockBytes;
    std::vector<Device> m_devices;
    std::unique_ptr<std::atomic<int>[]> m_readersLeft;
};

} // namespace orvek
