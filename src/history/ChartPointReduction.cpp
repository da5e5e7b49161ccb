/*
 * Walks a line once, cutting it into runs of points that share a pixel column and keeping up to
 * four points of each run, with NaN points copied on their own between runs.
 */
#include "history/ChartPointReduction.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orvek {

std::vector<PeriodStore::Point> ReduceChartPoints(const std::vector<PeriodStore::Point> &points, int columns)
{
    if (columns < 1 || points.size() <= std::size_t(columns) * 4)
        return points;
    const double x0 = points.front().x;
    const double span = points.back().x - x0;
    auto columnOf = [&](double x) {
        // All x equal: one slice, and no division by zero.
        if (!(span > 0))
            return 0;
        // The last x gives exactly `columns` before the clamp, which puts it in the last slice:
        // with x from 0 to 100 and 10 columns, 100 gives 10 and becomes 9.
        return std::clamp(int(std::floor((x - x0) / span * columns)), 0, columns - 1);
    };
    std::vector<PeriodStore::Point> kept;
    kept.reserve(std::size_t(columns) * 4);
    std::size_t first = 0;
    while (first < points.size()) {
        if (std::isnan(points[first].y)) { // a break in the line stays where it is
            kept.push_back(points[first++]);
            continue;
        }
        const int column = columnOf(points[first].x);
        std::size_t low = first, high = first, last = first;
        std::size_t i = first + 1;
        for (; i < points.size() && columnOf(points[i].x) == column && !std::isnan(points[i].y); ++i) {
            if (points[i].y < points[low].y)
                low = i;
            if (points[i].y > points[high].y)
                high = i;
            last = i;
        }
        std::array<std::size_t, 4> chosen{first, low, high, last};
        std::sort(chosen.begin(), chosen.end());
        // The indices are sorted, so repeats are neighbours: a run of one point has four equal
        // ones and is kept once.
        for (std::size_t k = 0; k < chosen.size(); ++k)
            if (k == 0 || chosen[k] != chosen[k - 1])
                kept.push_back(points[chosen[k]]);
        first = i;
    }
    return kept;
}

} // namespace orvek
