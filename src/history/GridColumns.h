#pragma once

#include "history/CellText.h"

#include <QString>
#include <array>
#include <cstddef>

namespace orvek {

class GridCellWriter;
struct DeviceRows;
struct StoredRow;

// The columns of a device grid, in grid order. The grid, its CSV file, the copy and the
// tests address them by these names.
enum class GridColumn {
    DateTime,
    Value,
    UnitType,
    Rssi,
    ExceedI,
    AlarmI,
    ExceedII,
    AlarmII,
    CommAlarm,
    Info,
};

inline constexpr int kGridColumnCount = int(GridColumn::Info) + 1;

// A reading row as its cells are written: the row, its device's rows and decimals, and
// where it stands in the grid (0: the newest row, grid row 1).
struct GridRowContext {
    const DeviceRows &device;
    const StoredRow &row;
    int decimals;
    std::size_t index;
};

// One column of a device grid, described once: its title, its width on screen in pixels,
// where its texts come from (how CSV files and copies frame them), and how a row's cell is
// written, encoded as `cells` encodes: first the most bytes it can take, then the cell
// itself from `to` on (returning its end).
struct GridColumnSpec {
    GridColumn column;
    const char16_t *header;
    int width;
    CellText kind;
    std::size_t (*maxBytes)(GridCellWriter &cells, const GridRowContext &row);
    char *(*write)(GridCellWriter &cells, char *to, const GridRowContext &row);
};

// Every column, in grid order.
const std::array<GridColumnSpec, kGridColumnCount> &GridColumns();
const GridColumnSpec &GridColumnSpecOf(GridColumn column);
QString GridColumnHeader(GridColumn column);

} // namespace orvek
