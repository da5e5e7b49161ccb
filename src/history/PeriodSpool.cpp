/*
 * Rows of a period scan are buffered per device and written to one temporary file as blocks of
 * whole rows, then read back in the order they were added. add() packs a row into its device's
 * buffer and spill() appends a full buffer to the file, with the place of the device's previous
 * block as its header. read() follows those headers back from the newest block, then visits the
 * blocks in reverse and ends with the rows still in the buffer. Adding must be over before several
 * threads read, since add() and spill() take no lock.
 */
#include "history/PeriodSpool.h"

#include "common/AppError.h"
#include "common/FileWriteError.h"

#include <QDir>
#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace orvek {

namespace {

// Stands in the length field of a row without a DT text, so that an empty text (length 0) stays
// distinct from none.
constexpr std::uint32_t NoDtText = 0xFFFFFFFFu;
// With the default 16 MiB, 100 devices get 167772 bytes each, 4 devices are cut to 1 MiB, and
// 20000 devices are raised from 838 to 1024, so the minimum wins over the total asked for.
constexpr std::size_t MinimumBlockBytes = 1024;
constexpr std::size_t MaximumBlockBytes = std::size_t(1) << 20;

// Copies the raw bytes, so T must be trivially copyable; the bytes land unaligned, which is why
// read() takes them out with memcpy.
template <typename T>
void append(std::vector<char> &buffer, const T &value)
{
    const char *bytes = reinterpret_cast<const char *>(&value);
    buffer.insert(buffer.end(), bytes, bytes + sizeof value);
}

} // namespace

SpoolFileError::SpoolFileError(Operation operation, QString path, QString reason)
    : AppError(QStringLiteral("Błąd pliku tymczasowego %1: %2").arg(QDir::toNativeSeparators(path), reason)),
      m_operation(operation), m_path(std::move(path)), m_reason(std::move(reason))
{
}

PeriodSpool::PeriodSpool(const QString &folder, int deviceCount, std::size_t bufferBytes)
    : m_file(QDir(folder).filePath(QStringLiteral(".orvek-period-XXXXXX"))),
      m_blockBytes(std::clamp(bufferBytes / std::size_t(std::max(deviceCount, 1)), MinimumBlockBytes,
                              MaximumBlockBytes)),
      m_devices(std::size_t(std::max(deviceCount, 0))),
      m_readersLeft(std::make_unique<std::atomic<int>[]>(m_devices.size()))
{
    setReaders(1);
    // Cleared so that a value left by an earlier call is not passed on as the reason of this
    // failure.
    errno = 0;
    if (!m_file.open())
        fail(SpoolFileError::Operation::Write, writeFailureReason(m_file, errno));
}

// Overwrites the countdown, so calling it after a doneReading() would lose that reader.
void PeriodSpool::setReaders(int readers)
{
    for (std::size_t i = 0; i < m_devices.size(); ++i)
        m_readersLeft[i].store(readers);
}

void PeriodSpool::doneReading(int device)
{
    // fetch_sub returns the count before the subtraction: with 3 readers the calls get 3, 2 and 1,
    // and the last one releases. A reader must have left read() by then, because the buffer it
    // walks goes away.
    if (m_readersLeft[std::size_t(device)].fetch_sub(1) == 1)
        release(device);
}

void PeriodSpool::release(int device)
{
    // The row count and the chain's start go too: rowCount() is 0 afterwards and read() visits
    // nothing.
    m_devices[std::size_t(device)] = Device(); // its blocks stay in the file, unused
}

void PeriodSpool::fail(SpoolFileError::Operation operation, const QString &reason) const
{
    // A file that was never created has no name yet: its folder and pattern name it.
    throw SpoolFileError(operation, m_file.fileName().isEmpty() ? m_file.fileTemplate() : m_file.fileName(),
                         reason);
}

void PeriodSpool::add(int device, const StoredRow &row, std::optional<QByteArrayView> dtText)
{
    Device &d = m_devices[std::size_t(device)];
    // Room for the block header, which spill() fills in; a buffer that is not empty therefore has
    // its header.
    if (d.buffer.empty())
        d.buffer.resize(sizeof(BlockPlace));
    append(d.buffer, row);
    if (dtText) {
        append(d.buffer, std::uint32_t(dtText->size()));
        d.buffer.insert(d.buffer.end(), dtText->data(), dtText->data() + dtText->size());
    } else {
        append(d.buffer, NoDtText);
    }
    ++d.rows;
    // Tested only after a whole row, so a row is never split between blocks, though a block may
    // pass the limit by part of a row.
    if (d.buffer.size() >= m_blockBytes)
        spill(d);
}

void PeriodSpool::spill(Device &device)
{
    if (device.buffer.empty())
        return;
    // Links this block to the one before it; a device's first block gets offset -1, which ends the
    // chain in read().
    std::memcpy(device.buffer.data(), &device.newest, sizeof device.newest);
    errno = 0;
    const qint64 size = qint64(device.buffer.size());
    // The position is set each time, because off Unix readBlock() moves it.
    if (!m_file.seek(m_end) || m_file.write(device.buffer.data(), size) != size)
        fail(SpoolFileError::Operation::Write, writeFailureReason(m_file, errno));
    if (m_readsBegun.load(std::memory_order_acquire) && !m_file.flush()) // readers read the file itself
        fail(SpoolFileError::Operation::Write, writeFailureReason(m_file, errno));
    // Changed only after the write succeeded, so a failed write leaves the chain on complete
    // blocks. The offset is taken before m_end moves on.
    device.newest = {m_end, std::uint32_t(size)};
    m_end += size;
    device.buffer.clear();
}

void PeriodSpool::readBlock(const BlockPlace &place, char *into) const
{
#ifdef Q_OS_UNIX
    // Readers on several threads each read at their own place, without a lock; what the
    // file's buffer holds is written out before the first read.
    if (!m_readsBegun.load(std::memory_order_acquire)) {
        const std::lock_guard<std::mutex> lock(m_fileLock);
        // Looked at again under the lock: another reader may have flushed while this one waited.
        if (!m_readsBegun.load(std::memory_order_relaxed)) {
            errno = 0;
            if (!m_file.flush())
                fail(SpoolFileError::Operation::Write, writeFailureReason(m_file, errno));
            // Set after the flush, so a thread that sees true can read the file directly; a failed
            // flush throws first and leaves the next reader to try again.
            m_readsBegun.store(true, std::memory_order_release);
        }
    }
    // pread may return fewer bytes than asked for, so the rest is read from where it stopped.
    for (std::size_t done = 0; done < place.size;) {
        const ssize_t n = ::pread(m_file.handle(), into + done, place.size - done, off_t(place.offset + qint64(done)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail(SpoolFileError::Operation::Read, n < 0 ? QString::fromLocal8Bit(std::strerror(errno))
                                                        : QStringLiteral("unexpected end of file"));
        done += std::size_t(n);
    }
#else
    const std::lock_guard<std::mutex> lock(m_fileLock);
    if (!m_file.seek(place.offset) || m_file.read(into, qint64(place.size)) != qint64(place.size))
        fail(SpoolFileError::Operation::Read, m_file.errorString());
#endif
}

void PeriodSpool::read(int device, const Visitor &visit) const
{
    const Device &d = m_devices[std::size_t(device)];
    auto walk = [&visit](const std::vector<char> &bytes) {
        // Past the header; for an empty buffer this is already beyond the end and no row is
        // visited.
        std::size_t at = sizeof(BlockPlace);
        while (at + sizeof(StoredRow) + sizeof(std::uint32_t) <= bytes.size()) {
            StoredRow row;
            std::memcpy(&row, bytes.data() + at, sizeof row);
            at += sizeof row;
            std::uint32_t length;
            std::memcpy(&length, bytes.data() + at, sizeof length);
            at += sizeof length;
            if (length == NoDtText) {
                visit(row, std::nullopt);
            } else {
                // The view points into the block's memory and holds only during the call; a
                // visitor that keeps the text must copy it.
                visit(row, QByteArrayView(bytes.data() + at, qsizetype(length)));
                at += length;
            }
        }
    };
    // The blocks come newest first; the rows go out oldest first.
    std::vector<std::vector<char>> blocks;
    // Blocks at 0, 1100 and 2200 are loaded as 2200, 1100, 0. They are in memory together, so a
    // read needs room for what the device has spilled.
    for (BlockPlace place = d.newest; place.offset >= 0;) {
        std::vector<char> &block = blocks.emplace_back(place.size);
        readBlock(place, block.data());
        std::memcpy(&place, block.data(), sizeof place);
    }
    for (auto block = blocks.rbegin(); block != blocks.rend(); ++block) {
        walk(*block);
        // Frees the block as soon as its rows are visited; clear() would keep the memory.
        std::vector<char>().swap(*block);
    }
    // Rows that never filled a block are the latest ones, so they come last and need no final
    // spill.
    walk(d.buffer);
}

} // namespace orvek
