/*
 * Builds the encoded text of grid cells from stored rows. append() finds a row in the store and
 * hands it to appendCell(), which picks the text by column. appendCsvLine() assembles the same
 * cells in a stack buffer, and falls back to appendCsvCells(), which goes through appendCell(),
 * when the row does not suit the buffer. Both ways share the encoded pool texts and the cached
 * date, so a writer keeps state between calls. A cell changed in appendCell() must be changed in
 * appendCsvLine() as well.
 */
#include "history/GridCellWriter.h"

#include "common/FormatFixed.h"
#include "history/CsvFileWriter.h"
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
    : GridCellWriter(store.textPool(), rules, encode)
{
    m_store = &store;
}

// The pool is held by reference and has to outlive the writer. The separator is encoded once here
// and may come out longer than one byte, which decides how numbers are written.
GridCellWriter::GridCellWriter(const TextPool &texts, const LocaleRules &rules, TextEncoder encode)
    : m_store(nullptr), m_texts(texts), m_rules(rules), m_encode(encode), m_dateTime(rules, encode),
      m_separator(encode(QStringView(&rules.decimalSeparator, 1)))
{
}

bool GridCellWriter::follows(const LocaleRules &rules) const
{
    // The parts of the rules that cell texts depend on: the separator for numbers, the rest for
    // date and time.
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

// Encodes a text at its first use and keeps it under its id. The reference points into m_pool, so
// a later call with a higher id can resize the vector and leave it dangling.
const QByteArray &GridCellWriter::poolText(TextPool::Id id)
{
    if (id >= m_pool.size())
        m_pool.resize(std::size_t(id) + 1);
    std::optional<QByteArray> &text = m_pool[id];
    // An encoded empty text still fills its slot, so it is not encoded again.
    if (!text)
        text = m_encode(m_texts.text(id));
    return *text;
}

void GridCellWriter::appendFixed(std::string &out, double x, int decimals)
{
    char text[FixedCharsMax];
    if (m_separator.size() == 1) {
        out.append(text, std::size_t(formatFixedChars(text, x, decimals, m_separator[0])));
        return;
    }
    // A separator of several bytes, such as U+066B in UTF-8, takes the place of the point: 3.14 is
    // written as 3, the separator, then 14.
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
    // dtText is an offset plus one, so that 0 can mean no stored text: 1 points at byte 0. A
    // 32-bit length lies there, followed by that many bytes of UTF-8.
    const char *stored = device.dtTexts.data() + (row.dtText - 1);
    std::uint32_t length;
    // Copied because the length may lie at an offset not aligned for a 32-bit read.
    std::memcpy(&length, stored, sizeof length);
    put(out, m_encode(QString::fromUtf8(stored + sizeof length, qsizetype(length))));
}

void GridCellWriter::appendHeader(std::string &out, int column)
{
    put(out, m_encode(PeriodStore::gridHeader(column)));
}

void GridCellWriter::append(std::string &out, int device, int row, int column)
{
    // Row 0 is the header, so row 1 is the first reading, rows[0]; a row past the end adds
    // nothing.
    if (row == 0) {
        appendHeader(out, column);
        return;
    }
    Q_ASSERT(m_store);
    const DeviceRows &rows = m_store->deviceRows(device);
    if (std::size_t(row) > rows.rows.size())
        return;
    appendCell(out, rows, rows.rows[std::size_t(row - 1)], m_store->devices()->at(device).dev_decimal, column);
}

void GridCellWriter::appendCell(std::string &out, const DeviceRows &rows, const StoredRow &stored, int decimals,
                                int column)
{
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

void GridCellWriter::appendCsvCells(std::string &out, const DeviceRows &device, const StoredRow &row, int decimals)
{
    for (int column = 0; column < PeriodStore::GridColumnCount; ++column) {
        const std::size_t start = CsvFileWriter::openCell(out);
        appendCell(out, device, row, decimals, column);
        CsvFileWriter::closeCell(out, start);
    }
}

void GridCellWriter::appendCsvLine(std::string &out, const DeviceRows &device, const StoredRow &row, int decimals)
{
    constexpr std::size_t LineBytes = 1024;
    constexpr std::size_t FramingBytes = 4 * PeriodStore::GridColumnCount + 8;
    // 0 has two causes: the row carries its own stored date text, or the time format needs
    // QLocale.
    const std::size_t dtBytes = row.dtText == 0 ? m_dateTime.prepare(row.dt) : 0;
    if (dtBytes == 0 || m_separator.size() != 1) {
        appendCsvCells(out, device, row, decimals);
        return;
    }
    // Room for every id first: the references below must outlive the later lookups.
    if (m_pool.size() <= m_texts.size())
        m_pool.resize(m_texts.size() + 1);
    const QByteArray &unit = poolText(row.unit);
    const QByteArray &valueType = poolText(row.valueType);
    const QByteArray &rssi = poolText(row.rssi);
    const QByteArray &alarmI = poolText(row.alarmI);
    const QByteArray &alarmII = poolText(row.alarmII);
    const QByteArray &alarm = poolText(row.alarm);
    const QByteArray &type = poolText(row.type);
    // The three numbers count at full size even when absent, which also leaves room for the "- "
    // of a missing value. FramingBytes has to cover the " [" and "]" of the unit cell too.
    const std::size_t bytes = dtBytes + 3 * std::size_t(FixedCharsMax) + FramingBytes
        + std::size_t(unit.size() + valueType.size() + rssi.size() + alarmI.size() + alarmII.size() + alarm.size()
                      + type.size());
    if (bytes > LineBytes) {
        appendCsvCells(out, device, row, decimals);
        return;
    }
    char line[LineBytes];
    char *p = line;
    const char separator = m_separator[0];
    auto text = [](char *to, const QByteArray &bytes) {
        std::memcpy(to, bytes.constData(), std::size_t(bytes.size()));
        return to + bytes.size();
    };
    auto number = [&](char *to, bool has, float x) {
        return has ? to + formatFixedChars(to, x, decimals, separator) : to;
    };
    // write gets the place for the content and returns its end; p then moves behind the closed
    // cell, so the calls below must follow the column order of appendCell().
    auto cell = [&p](const auto &write) {
        char *start = CsvFileWriter::openCell(p);
        p = CsvFileWriter::closeCell(start, write(start));
    };
    // Relies on the date cached by prepare() above; nothing in between may format another instant.
    cell([&](char *to) { return m_dateTime.write(to, row.dt); });
    cell([&](char *to) {
        if (row.flags & StoredRow::HasValue)
            return number(to, true, row.value);
        *to++ = '-';
        *to++ = ' ';
        return to;
    });
    cell([&](char *to) {
        to = text(to, unit);
        *to++ = ' ';
        *to++ = '[';
        to = text(to, valueType);
        *to++ = ']';
        return to;
    });
    cell([&](char *to) { return text(to, rssi); });
    cell([&](char *to) { return number(to, row.flags & StoredRow::HasExceedI, row.exceedI); });
    cell([&](char *to) { return text(to, alarmI); });
    cell([&](char *to) { return number(to, row.flags & StoredRow::HasExceedII, row.exceedII); });
    cell([&](char *to) { return text(to, alarmII); });
    cell([&](char *to) { return text(to, alarm); });
    cell([&](char *to) { return text(to, type); });
    out.append(line, std::size_t(p - line));
}

} // namespace orvek
