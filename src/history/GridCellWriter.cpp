#include "history/GridCellWriter.h"

#include "common/FormatFixed.h"
#include "history/PeriodStore.h"
#include "history/StoredRow.h"

#include <cstring>

namespace orvek {

namespace {

void put(std::string &out, const QByteArray &bytes)
{
    out.append(bytes.constData(), std::size_t(bytes.size()));
}

} // namespace

GridCellWriter::GridCellWriter(const PeriodStore &store, const LocaleRules &rules, TextEncoder encode)
    : m_store(store), m_rules(rules), m_encode(encode), m_dateTime(rules, encode),
      m_separator(encode(QStringView(&rules.decimalSeparator, 1)))
{
}

bool GridCellWriter::follows(const LocaleRules &rules) const
{
    return rules.decimalSeparator == m_rules.decimalSeparator && rules.shortDateFormat == m_rules.shortDateFormat
        && rules.longTimeFormat == m_rules.longTimeFormat && rules.locale == m_rules.locale;
}

std::size_t GridCellWriter::memoryBytes() const
{
    std::size_t bytes = sizeof(*this) + m_pool.capacity() * sizeof(m_pool[0]);
    for (const auto &text : m_pool)
        if (text)
            bytes += std::size_t(text->capacity()) + 24;
    return bytes;
}

const QByteArray &GridCellWriter::poolText(TextPool::Id id)
{
    if (id >= m_pool.size())
        m_pool.resize(std::size_t(id) + 1);
    std::optional<QByteArray> &text = m_pool[id];
    if (!text)
        text = m_encode(m_store.textPool().text(id));
    return *text;
}

void GridCellWriter::appendFixed(std::string &out, double x, int decimals)
{
    char text[FixedCharsMax];
    if (m_separator.size() == 1) {
        out.append(text, std::size_t(formatFixedChars(text, x, decimals, m_separator[0])));
        return;
    }
    const int length = formatFixedChars(text, x, decimals, '.');
    const char *point = static_cast<const char *>(std::memchr(text, '.', std::size_t(length)));
    if (!point) {
        out.append(text, std::size_t(length));
        return;
    }
    out.append(text, std::size_t(point - text));
    put(out, m_separator);
    out.append(point + 1, std::size_t(text + length - point - 1));
}

void GridCellWriter::appendDtText(std::string &out, const DeviceRows &device, const StoredRow &row)
{
    if (row.dtText == 0) {
        m_dateTime.append(out, row.dt);
        return;
    }
    const char *stored = device.dtTexts.data() + (row.dtText - 1);
    std::uint32_t length;
    std::memcpy(&length, stored, sizeof length);
    put(out, m_encode(QString::fromUtf8(stored + sizeof length, qsizetype(length))));
}

void GridCellWriter::append(std::string &out, int device, int row, int column)
{
    if (row == 0) {
        put(out, m_encode(PeriodStore::gridHeader(column)));
        return;
    }
    const DeviceRows &rows = m_store.deviceRows(device);
    if (std::size_t(row) > rows.rows.size())
        return;
    const StoredRow &stored = rows.rows[std::size_t(row - 1)];
    const int decimals = m_store.devices()->at(device).dev_decimal;
    switch (column) {
    case 0:
        appendDtText(out, rows, stored);
        break;
    case 1:
        if (stored.flags & StoredRow::HasValue)
            appendFixed(out, stored.value, decimals);
        else
            out += "- ";
        break;
    case 2:
        put(out, poolText(stored.unit));
        out += " [";
        put(out, poolText(stored.valueType));
        out += ']';
        break;
    case 3: put(out, poolText(stored.rssi)); break;
    case 4:
        if (stored.flags & StoredRow::HasExceedI)
            appendFixed(out, stored.exceedI, decimals);
        break;
    case 5: put(out, poolText(stored.alarmI)); break;
    case 6:
        if (stored.flags & StoredRow::HasExceedII)
            appendFixed(out, stored.exceedII, decimals);
        break;
    case 7: put(out, poolText(stored.alarmII)); break;
    case 8: put(out, poolText(stored.alarm)); break;
    case 9: put(out, poolText(stored.type)); break;
    default: break;
    }
}

} // namespace orvek
