#pragma once

namespace orvek {

// How a report chart writes its lines into the page.
enum class LineDrawing {
    Printed, // PrintedGraph: per point column, on a fine grid, buried stretches left out
    Plain,   // every point through QCustomPlot's own sampling (what Printed is checked against)
};

} // namespace orvek
