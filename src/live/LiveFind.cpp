/*
 * Searches the live view's devices by name or by alarm indicator, going once round the list. A
 * name search first brings its cached match keys up to date, then compares them with the key of
 * the text. Alarm steps read the model's indicators directly.
 */
#include "live/LiveFind.h"

#include "common/TextMatch.h"
#include "live/LiveViewModel.h"

namespace orvek {

LiveFind::LiveFind(const LiveViewModel &model) : m_model(model) {}

void LiveFind::prepare() const
{
    // The cached keys are reused until the model's row count differs.
    if (m_prepared && m_names.size() == m_model.liveRowCount())
        return;
    m_names.clear();
    m_names.reserve(m_model.liveRowCount());
    for (int i = 0; i < m_model.liveRowCount(); ++i)
        m_names << MatchKey(m_model.text(i, LivePart::Name));
    m_prepared = true;
}

std::optional<int> LiveFind::find(const QString &text, int from, Direction direction,
                                  const std::function<bool(int)> &shown) const
{
    prepare();
    const int n = int(m_names.size());
    if (text.isEmpty() || n == 0)
        return std::nullopt;
    const QString needle = MatchKey(text);
    // Backward adds n - 1, one step down modulo n that never goes negative: with n = 5, row 0
    // leads to 4.
    const int step = direction == Direction::Forward ? 1 : n - 1;
    int i = ((from % n) + n) % n;
    for (int visited = 0; visited < n; ++visited, i = (i + step) % n) {
        if (m_names[i].contains(needle) && (!shown || shown(i)))
            return i;
    }
    return std::nullopt;
}

bool IsAlarmIndicator(int indicator)
{
    const auto shown = Indicator(indicator);
    return shown == Indicator::Orange || shown == Indicator::Red || shown == Indicator::Blue;
}

std::optional<int> LiveFind::nextAlarm(int from) const
{
    const int n = m_model.liveRowCount();
    // Starting at 1 tests `from` itself last, and -1 starts at row 0.
    for (int visited = 1; visited <= n; ++visited) {
        const int i = (((from + visited) % n) + n) % n;
        if (IsAlarmIndicator(int(m_model.indicator(i))))
            return i;
    }
    return std::nullopt;
}

} // namespace orvek
