#pragma once

#include "history/PeriodStore.h"

#include <vector>

namespace orvek {

// What a chart `columns` pixels wide can show of a line (points oldest first): of each of
// `columns` equal slices of [first x, last x], the first, the lowest, the highest and the
// last point, in their order. Extremes are never lost; a line of at most 4 * columns
// points is kept whole. A point whose y is NaN (a break in the line) is kept in its place.
std::vector<PeriodStore::Point> ReduceChartPoints(const std::vector<PeriodStore::Point> &points, int columns);

} // namespace orvek
