/*
 * Writes single cells of a device grid as encoded bytes, without a temporary string where it can.
 * appendCell() asks the column's spec for the most bytes the cell can take and then has the spec
 * write it. dtBytes() and writeDt() follow the same two steps for dates and share state in the
 * object, so the first has to come before the second for the same row. Encoded pool texts are kept
 * between calls.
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

GridCellWriter::GridCellWriter(const TextPool &texts, const LocaleRules &rules, TextEncoder encode)
    : m_store(nullptr), m_texts(texts), m_rules(rules), m_encode(encode), m_dateTime(rules, encode),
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

// Encodes each text once, on first use. The reference is for use at once: a later call with a
// higher id can resize m_pool and move its entries.
const QByteArray &GridCellWriter::encodePoolText(TextPool::Id id)
{
    if (id >= m_pool.size())
        m_pool.resize(std::size_t(id) + 1);
    std::optional<QByteArray> &text = m_pool[id];
    if (!text)
        text = m_encode(m_texts.text(id));
    return *text;
}

char *GridCellWriter::writeFixed(char *to, double x, int decimals) const
{
    if (m_separator.size() == 1)
        return to + formatFixedChars(to, x, decimals, m_separator[0]);
    // A separator that is not one byte long cannot go through formatFixedChars(), so the number is
    // written with '.' and split there: "12.5" becomes "12", the separator, "5".
    char text[FixedCharsMax];
    const int length = formatFixedChars(text, x, decimals, '.');
    const char *point = static_cast<const char *>(std::memchr(text, '.', std::size_t(length)));
    const char *end = text + length;
    if (!point)
        point = end;
    std::memcpy(to, text, std::size_t(point - text));
    to += point - text;
    if (point == end)
        return to;
    std::memcpy(to, m_separator.constData(), std::size_t(m_separator.size()));
    to += m_separator.size();
    std::memcpy(to, point + 1, std::size_t(end - point - 1));
    return to + (end - point - 1);
}

std::size_t GridCellWriter::dtBytes(const GridRowContext &row)
{
    m_dtDirect = false;
    // 0 means that no text is stored and the date is formatted from dt.
    if (row.row.dtText == 0) {
        if (const std::size_t bytes = m_dateTime.prepare(row.row.dt)) {
            m_dtDirect = true;
            return bytes;
        }
        // The time format needs QLocale, so the text is made here and writeDt() only copies it.
        std::string text;
        m_dateTime.append(text, row.row.dt);
        m_dtPrepared = QByteArray(text.data(), qsizetype(text.size()));
        return text.size();
    }
    // dtText is a position plus one: 1 points to the start of dtTexts. There a four-byte length
    // stands before the UTF-8 bytes, copied out with memcpy as it need not be aligned.
    const char *stored = row.device.dtTexts.data() + (row.row.dtText - 1);
    std::uint32_t length;
    std::memcpy(&length, stored, sizeof length);
    m_dtPrepared = m_encode(QString::fromUtf8(stored + sizeof length, qsizetype(length)));
    return std::size_t(m_dtPrepared.size());
}

char *GridCellWriter::writeDt(char *to, const GridRowContext &row) const
{
    if (m_dtDirect)
        return m_dateTime.write(to, row.row.dt);
    std::memcpy(to, m_dtPrepared.constData(), std::size_t(m_dtPrepared.size()));
    return to + m_dtPrepared.size();
}

void GridCellWriter::appendDtText(std::string &out, const DeviceRows &device, const StoredRow &row)
{
    appendCell(out, GridRowContext{device, row, 0, 0}, GridColumn::DateTime);
}

void GridCellWriter::appendHeader(std::string &out, GridColumn column)
{
    put(out, m_encode(GridColumnHeader(column)));
}

void GridCellWriter::append(std::string &out, int device, int row, int column)
{
    if (column < 0 || column >= kGridColumnCount)
        return;
    if (row == 0) {
        appendHeader(out, GridColumn(column));
        return;
    }
    // Only a writer built from a store can give rows by device number; the header above needs
    // none.
    Q_ASSERT(m_store);
    const DeviceRows &rows = m_store->deviceRows(device);
    // Row 1 is index 0. A negative row turns into a huge unsigned number and is refused here as
    // well.
    if (std::size_t(row) > rows.rows.size())
        return;
    const std::size_t index = std::size_t(row - 1);
    appendCell(out, GridRowContext{rows, rows.rows[index], m_store->devices()->at(device).dev_decimal, index},
               GridColumn(column));
}

void GridCellWriter::appendCell(std::string &out, const GridRowContext &row, GridColumn column)
{
    const GridColumnSpec &spec = GridColumnSpecOf(column);
    const std::size_t bytes = spec.maxBytes(*this, row);
    char cell[256];
    if (bytes <= sizeof cell) {
        out.append(cell, std::size_t(spec.write(*this, cell, row) - cell));
        return;
    }
    const std::size_t at = out.size();
    // Grown to the upper bound first, then cut to the end that write() returned.
    out.resize(at + bytes);
    out.resize(std::size_t(spec.write(*this, out.data() + at, row) - out.data()));
}

} // namespace orvek
