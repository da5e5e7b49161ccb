#include "history/PeriodSpool.h"

#include "common/AppError.h"

#include <QDir>
#include <algorithm>
#include <cstring>

namespace orvek {

namespace {

constexpr std::uint32_t NoDtText = 0xFFFFFFFFu;
constexpr std::size_t MinimumBlockBytes = 1024;
constexpr std::size_t MaximumBlockBytes = std::size_t(1) << 20;

template <typename T>
void append(std::vector<char> &buffer, const T &value)
{
    const char *bytes = reinterpret_cast<const char *>(&value);
    buffer.insert(buffer.end(), bytes, bytes + sizeof value);
}

} // namespace

PeriodSpool::PeriodSpool(int deviceCount, std::size_t bufferBytes)
    : m_file(QDir::tempPath() + QStringLiteral("/orvek-period-XXXXXX")),
      m_blockBytes(std::clamp(bufferBytes / std::size_t(std::max(deviceCount, 1)), MinimumBlockBytes,
                              MaximumBlockBytes)),
      m_devices(std::size_t(std::max(deviceCount, 0))),
      m_readersLeft(std::make_unique<std::atomic<int>[]>(m_devices.size()))
{
    setReaders(1);
}

void PeriodSpool::setReaders(int readers)
{
    for (std::size_t i = 0; i < m_devices.size(); ++i)
        m_readersLeft[i].store(readers);
}

void PeriodSpool::doneReading(int device)
{
    if (m_readersLeft[std::size_t(device)].fetch_sub(1) == 1)
        m_devices[std::size_t(device)] = Device(); // its blocks stay in the file, unused
}

void PeriodSpool::fail() const
{
    throw AppError(QStringLiteral("Błąd pliku tymczasowego %1: %2")
                       .arg(QDir::toNativeSeparators(m_file.fileName()), m_file.errorString()));
}

void PeriodSpool::add(int device, const StoredRow &row, std::optional<QByteArrayView> dtText)
{
    Device &d = m_devices[std::size_t(device)];
    append(d.buffer, row);
    if (dtText) {
        append(d.buffer, std::uint32_t(dtText->size()));
        d.buffer.insert(d.buffer.end(), dtText->data(), dtText->data() + dtText->size());
    } else {
        append(d.buffer, NoDtText);
    }
    ++d.rows;
    if (d.buffer.size() >= m_blockBytes)
        spill(d);
}

void PeriodSpool::spill(Device &device)
{
    if (device.buffer.empty())
        return;
    if (!m_file.isOpen() && !m_file.open())
        fail();
    if (!m_file.seek(m_end) || m_file.write(device.buffer.data(), qint64(device.buffer.size())) != qint64(device.buffer.size()))
        fail();
    device.blocks.push_back({m_end, std::uint32_t(device.buffer.size())});
    m_end += qint64(device.buffer.size());
    device.buffer.clear();
}

void PeriodSpool::read(int device, const Visitor &visit) const
{
    const Device &d = m_devices[std::size_t(device)];
    std::vector<char> block;
    auto walk = [&visit](const std::vector<char> &bytes) {
        std::size_t at = 0;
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
                visit(row, QByteArrayView(bytes.data() + at, qsizetype(length)));
                at += length;
            }
        }
    };
    for (const Block &b : d.blocks) {
        block.resize(b.size);
        {
            const std::lock_guard<std::mutex> lock(m_fileLock);
            if (!m_file.seek(b.offset) || m_file.read(block.data(), qint64(b.size)) != qint64(b.size))
                fail();
        }
        walk(block);
    }
    walk(d.buffer);
}

} // namespace orvek
