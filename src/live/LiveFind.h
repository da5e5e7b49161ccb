#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace orvek {

class LiveViewModel;

// Finding devices in the live view by their display name (letter case and diacritics do
// not count) and stepping through the devices whose indicator shows an alarm. Steps wrap
// around the end of the list.
class LiveFind {
public:
    enum class Direction { Forward, Backward };

    explicit LiveFind(const LiveViewModel &model);

    // The first device at or after `from` (Forward; at or before it Backward) whose display
    // name contains `text`; nullopt when none does or `text` is empty. With `shown`, only the
    // devices it accepts count.
    std::optional<int> find(const QString &text, int from, Direction direction = Direction::Forward,
                            const std::function<bool(int)> &shown = {}) const;
    // The next device after `from` whose indicator is orange, red or blue.
    std::optional<int> nextAlarm(int from) const;

private:
    void prepare() const;

    const LiveViewModel &m_model;
    mutable bool m_prepared = false;
    mutable QStringList m_names; // MatchKey of the display names, built on first use
};

// Whether an indicator counts as an alarm (alarm 1, alarm 2 or communication).
bool IsAlarmIndicator(int indicator);

} // namespace orvek
