/*
 * Finds unusually long steps in a chart line by comparing each with a multiple of the median step,
 * and can insert NaN points there so that the line breaks.
 */
#include "history/LineGaps.h"

#include <algorithm>
#include <limits>

namespace orvek {

std::vector<std::size_t> FindLineGaps(const std::vector<PeriodStore::Point> &points, double factor)
{
    std::vector<std::size_t> gaps;
    if (points.size() < 3)
        return gaps;
    std::vector<double> steps;
    steps.reserve(points.size() - 1);
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double step = points[i].x - points[i - 1].x;
        if (step > 0)
            steps.push_back(step);
    }
    // A single positive step would be its own median and tell nothing.
    if (steps.size() < 2)
        return gaps;
    // An even count takes the upper middle: steps 1, 1, 2, 10 give 2, so with factor 5 the limit
    // is 10 and the step of 10 is still no gap.
    const auto middle = steps.begin() + std::ptrdiff_t(steps.size() / 2);
    std::nth_element(steps.begin(), middle, steps.end());
    const double longest = *middle * factor;
    for (std::size_t i = 1; i < points.size(); ++i)
        if (points[i].x - points[i - 1].x > longest)
            gaps.push_back(i);
    return gaps;
}

std::vector<PeriodStore::Point> WithGapBreaks(const std::vector<PeriodStore::Point> &points, double factor)
{
    const std::vector<std::size_t> gaps = FindLineGaps(points, factor);
    if (gaps.empty())
        return points;
    std::vector<PeriodStore::Point> broken;
    broken.reserve(points.size() + gaps.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Gap indices ascend from 1 at the lowest, so one cursor suffices and points[i - 1]
        // exists.
        if (next < gaps.size() && gaps[next] == i) {
            broken.push_back({(points[i - 1].x + points[i].x) / 2, std::numeric_limits<double>::quiet_NaN()});
            ++next;
        }
        broken.push_back(points[i]);
    }
    return broken;
}

} // namespace orvek
