/*
 * Describes the columns of a device grid in one compile-time table and builds CSV lines from it.
 * Each entry pairs a bound on the cell's bytes with a function that writes the cell through a raw
 * pointer, so a caller must ask for the bound of the same row first and provide that much room.
 * The accessors look entries up by enum value, while appendCsvLine expands the table column by
 * column into the writer's reusable line buffer.
 */
#include "history/GridColumns.h"

#include "history/CsvFileWriter.h"
#include "history/GridCellWriter.h"
#include "history/StoredRow.h"

#include <utility>

namespace orvek {

namespace {

using C = GridColumn;
using Row = const GridRowContext &;
using Cells = GridCellWriter &;

constexpr int Wide = 150;
constexpr int Narrow = 100;

// The same bound for every row, since a cell without a reading may leave its room unused.
std::size_t numberBytes(Cells cells, Row)
{
    return cells.fixedBytes();
}

char *number(Cells cells, char *to, Row r, StoredRow::Flag has, float x)
{
    // Without the flag `x` is ignored and `to` comes back unmoved, which makes an empty cell.
    return r.row.flags & has ? cells.writeFixed(to, x, r.decimals) : to;
}

// A column that shows one of the row's texts as it stands.
template <TextPool::Id StoredRow::*text>
constexpr GridColumnSpec textColumn(C column, const char16_t *header)
{
    // The member pointer is a template argument, so the lambdas capture nothing and convert to
    // plain function pointers.
    return {column, header, Narrow, CellText::Outside,
            [](Cells cells, Row r) { return cells.textBytes(r.row.*text); },
            [](Cells cells, char *to, Row r) { return cells.writeText(to, r.row.*text); }};
}

constexpr std::array<GridColumnSpec, kGridColumnCount> kColumns = {{
    {C::DateTime, u"Data godzina", Wide, CellText::Formatted,
     [](Cells cells, Row r) { return cells.dtBytes(r); },
     [](Cells cells, char *to, Row r) { return cells.writeDt(to, r); }},
    {C::Value, u"Wartość", Narrow, CellText::Formatted, numberBytes,
     [](Cells cells, char *to, Row r) {
         if (r.row.flags & StoredRow::HasValue)
             return cells.writeFixed(to, r.row.value, r.decimals);
         *to++ = '-';
         *to++ = ' ';
         return to;
     }},
    {C::UnitType, u"Jednostka [Typ]", Narrow, CellText::Outside,
     [](Cells cells, Row r) { return cells.textBytes(r.row.unit) + cells.textBytes(r.row.valueType) + 3; },
     [](Cells cells, char *to, Row r) {
         // The 3 in the bound pays for the space and both brackets: a 1-byte unit and a 2-byte
         // type take 6 bytes. Empty texts still leave " []".
         to = cells.writeText(to, r.row.unit);
         *to++ = ' ';
         *to++ = '[';
         to = cells.writeText(to, r.row.valueType);
         *to++ = ']';
         return to;
     }},
    textColumn<&StoredRow::rssi>(C::Rssi, u"RSSI"),
    {C::ExceedI, u"Przekroczenie 1", Narrow, CellText::Formatted, numberBytes,
     [](Cells cells, char *to, Row r) { return number(cells, to, r, StoredRow::HasExceedI, r.row.exceedI); }},
    textColumn<&StoredRow::alarmI>(C::AlarmI, u"Alarm 1"),
    {C::ExceedII, u"Przekroczenie 2", Narrow, CellText::Formatted, numberBytes,
     [](Cells cells, char *to, Row r) { return number(cells, to, r, StoredRow::HasExceedII, r.row.exceedII); }},
    textColumn<&StoredRow::alarmII>(C::AlarmII, u"Alarm 2"),
    textColumn<&StoredRow::alarm>(C::CommAlarm, u"Alarm komunikacji"),
    textColumn<&StoredRow::type>(C::Info, u"Info"),
}};

// Lookups index the table by enum value, so an entry out of place, say Rssi at 2 instead of 3, has
// to stop the build.
constexpr bool inEnumOrder()
{
    for (int i = 0; i < kGridColumnCount; ++i)
        if (int(kColumns[std::size_t(i)].column) != i)
            return false;
    return true;
}
static_assert(inEnumOrder(), "the grid columns are listed in the order of GridColumn");

} // namespace

const std::array<GridColumnSpec, kGridColumnCount> &GridColumns()
{
    return kColumns;
}

const GridColumnSpec &GridColumnSpecOf(GridColumn column)
{
    // Unchecked: `column` must be one of the enumerators.
    return kColumns[std::size_t(column)];
}

QString GridColumnHeader(GridColumn column)
{
    return QString::fromUtf16(GridColumnSpecOf(column).header);
}

namespace {

// The columns one after another, each call known when compiled (a CSV export writes
// millions of lines).
template <std::size_t... Columns>
std::size_t lineBytes(GridCellWriter &cells, Row row, std::index_sequence<Columns...>)
{
    return (CsvFileWriter::cellBytes(kColumns[Columns].maxBytes(cells, row)) + ...);
}

template <std::size_t Column>
char *writeCsvCell(GridCellWriter &cells, char *to, Row row)
{
    char *const start = CsvFileWriter::openCell(to);
    return CsvFileWriter::closeCell(start, kColumns[Column].write(cells, start, row), kColumns[Column].kind);
}

// The comma fold runs left to right, so each cell starts where the one before it ended.
template <std::size_t... Columns>
char *writeLine(GridCellWriter &cells, char *to, Row row, std::index_sequence<Columns...>)
{
    ((to = writeCsvCell<Columns>(cells, to, row)), ...);
    return to;
}

} // namespace

// Here beside the columns it writes.
void GridCellWriter::appendCsvLine(std::string &out, const GridRowContext &row)
{
    constexpr auto columns = std::make_index_sequence<kGridColumnCount>();
    // Must come before writeLine: besides sizing the line, it calls dtBytes, which prepares the
    // date text that writeDt writes.
    const std::size_t bytes = lineBytes(*this, row, columns);
    if (m_line.size() < bytes)
        m_line.resize(bytes);
    // Taken after the resize, which may move the buffer.
    char *const line = m_line.data();
    // Appends only the bytes written, not the whole bound.
    out.append(line, std::size_t(writeLine(*this, line, row, columns) - line));
}

} // namespace orvek
