#pragma once

#include "history/PeriodStore.h"

#include <cstddef>
#include <vector>

namespace orvek {

// Where a chart line has no reading for much longer than usual and is broken instead of
// drawn across: a step between neighbouring points (oldest first) longer than
// `factor` times the line's median step. Returns the indices i whose step from point i - 1
// is such a gap, ascending. Steps of zero (readings of the same instant) are not counted
// in the median; a line of fewer than three points has no gaps.
constexpr double GapFactor = 5.0;
std::vector<std::size_t> FindLineGaps(const std::vector<PeriodStore::Point> &points, double factor = GapFactor);

// The points with a break marker (y NaN, x midway) put into every gap, for charts that
// break a line at a NaN value.
std::vector<PeriodStore::Point> WithGapBreaks(const std::vector<PeriodStore::Point> &points,
                                              double factor = GapFactor);

} // namespace orvek
