/*
 * Keeps the set of devices that are not green and merges each pass of live indicators into it.
 * applyPass compares every device with its stored entry, then rebuilds the sorted list, the
 * positions by device and the unacknowledged count together whenever something changed.
 * Acknowledging edits those three in place, because it moves no row. Remembered acknowledgements
 * wait until the first pass, which either adopts them or drops them, so they have to be set before
 * it.
 */
#include "live/AlarmList.h"

#include <QHash>
#include <algorithm>

namespace orvek {

namespace {

struct LevelNames {
    AlarmLevel level;
    const char *words;
    const char *key;
};

// Needs one row for each AlarmLevel: namesOf dereferences the search result without checking for
// the end.
constexpr LevelNames kLevelNames[] = {
    {AlarmLevel::Warning, "ostrzeżenie", "warning"},
    {AlarmLevel::Alarm, "alarm", "alarm"},
    {AlarmLevel::Communication, "alarm komunikacji", "communication"},
};

const LevelNames &namesOf(AlarmLevel level)
{
    return *std::find_if(std::begin(kLevelNames), std::end(kLevelNames),
                         [level](const LevelNames &n) { return n.level == level; });
}

bool worseThan(AlarmLevel a, AlarmLevel b)
{
    // Relies on the numeric order of the enum: Communication (3) outranks Alarm (2), which
    // outranks Warning (1).
    return int(a) > int(b);
}

} // namespace

std::optional<AlarmLevel> AlarmLevelOf(Indicator indicator)
{
    switch (indicator) {
    case Indicator::Orange: return AlarmLevel::Warning;
    case Indicator::Red: return AlarmLevel::Alarm;
    case Indicator::Blue: return AlarmLevel::Communication;
    case Indicator::Green:
    case Indicator::None: break;
    }
    return std::nullopt;
}

QString AlarmLevelWords(AlarmLevel level)
{
    return QString::fromUtf8(namesOf(level).words);
}

QString AlarmLevelKey(AlarmLevel level)
{
    return QString::fromLatin1(namesOf(level).key);
}

std::optional<AlarmLevel> AlarmLevelFromKey(const QString &key)
{
    for (const LevelNames &n : kLevelNames)
        if (key == QLatin1String(n.key))
            return n.level;
    return std::nullopt;
}

// Both per-device vectors get their size from the keys here and keep it, so a device index means
// the same place in m_keys, m_byDevice and m_position.
AlarmList::AlarmList(QStringList sensorKeys)
    : m_keys(std::move(sensorKeys)), m_byDevice(std::size_t(m_keys.size())),
      m_position(std::size_t(m_keys.size()), -1)
{
}

void AlarmList::setRemembered(std::vector<AcknowledgedAlarm> remembered)
{
    m_remembered = std::move(remembered);
}

AlarmPassChange AlarmList::applyPass(std::span<const AlarmObservation> devices, qint64 now)
{
    AlarmPassChange change;
    const bool first = !m_seenPass;
    // Points into m_remembered, so that vector must stay untouched until the loop is done. A
    // multi-hash, because one sensor can have several remembered alarms.
    QMultiHash<QString, const AcknowledgedAlarm *> remembered;
    if (first)
        for (const AcknowledgedAlarm &a : m_remembered)
            remembered.insert(a.sensor, &a);

    for (std::size_t i = 0; i < m_byDevice.size(); ++i) {
        // A device beyond the end of the span counts as Indicator::None, which ends its entry just
        // as green does.
        const AlarmObservation seen = i < devices.size() ? devices[i] : AlarmObservation{};
        const std::optional<AlarmLevel> level = AlarmLevelOf(seen.indicator);
        std::optional<ActiveAlarm> &entry = m_byDevice[i];
        if (!level) {
            if (entry) {
                entry.reset();
                change.listChanged = true;
            }
            continue;
        }
        const qint64 readAt = seen.readingSeconds.value_or(now);
        // The same level is the same alarm: "od" and the acknowledgement stay, even though the
        // reading is newer.
        if (entry && entry->level == *level)
            continue;
        change.listChanged = true;
        if (!entry) {
            entry = ActiveAlarm{int(i), *level, readAt, false};
            if (first) {
                for (auto it = remembered.constFind(m_keys[int(i)]); it != remembered.cend() && it.key() == m_keys[int(i)]; ++it) {
                    // With an alarm remembered since 1000, a reading at 1500 on the same level
                    // takes over 1000 and the acknowledgement. A reading at 900 does not match and
                    // is listed as unacknowledged since 900.
                    if ((*it)->level == *level && (*it)->since <= readAt) {
                        entry->since = (*it)->since;
                        entry->acknowledged = true;
                        break;
                    }
                }
            } else {
                change.worse.push_back(int(i));
            }
            continue;
        }
        // Warning to Alarm clears the acknowledgement and reports the device. Alarm to Warning
        // skips this block and keeps the acknowledgement, but "od" still moves to the new reading
        // below.
        if (worseThan(*level, entry->level)) {
            entry->acknowledged = false;
            change.worse.push_back(int(i));
        }
        entry->level = *level;
        entry->since = readAt;
    }
    if (first) {
        m_seenPass = true;
        m_remembered.clear();
        change.listChanged = true; // the remembered acknowledgements are settled
    }
    if (change.listChanged)
        rebuildEntries();
    return change;
}

bool AlarmList::acknowledge(std::span<const int> devices)
{
    bool changed = false;
    for (int device : devices) {
        if (device < 0 || std::size_t(device) >= m_byDevice.size())
            continue;
        std::optional<ActiveAlarm> &entry = m_byDevice[std::size_t(device)];
        // A device given twice is skipped the second time, so the count drops only once for it.
        if (!entry || entry->acknowledged)
            continue;
        entry->acknowledged = true;
        // m_entries holds copies, so the flag is set in both places. The position is valid for a
        // listed device, since each change of the entries rebuilds the positions.
        m_entries[std::size_t(m_position[std::size_t(device)])].acknowledged = true;
        --m_unacknowledged;
        changed = true;
    }
    return changed;
}

std::optional<int> AlarmList::positionOf(int device) const
{
    if (device < 0 || std::size_t(device) >= m_position.size() || m_position[std::size_t(device)] < 0)
        return std::nullopt;
    return m_position[std::size_t(device)];
}

std::vector<AcknowledgedAlarm> AlarmList::acknowledgements() const
{
    if (!m_seenPass) {
        std::vector<AcknowledgedAlarm> kept = m_remembered;
        std::sort(kept.begin(), kept.end());
        return kept;
    }
    std::vector<AcknowledgedAlarm> acknowledged;
    for (const std::optional<ActiveAlarm> &entry : m_byDevice)
        if (entry && entry->acknowledged)
            acknowledged.push_back({m_keys[entry->device], entry->level, entry->since});
    std::sort(acknowledged.begin(), acknowledged.end());
    return acknowledged;
}

void AlarmList::rebuildEntries()
{
    m_entries.clear();
    m_unacknowledged = 0;
    for (const std::optional<ActiveAlarm> &entry : m_byDevice) {
        if (!entry)
            continue;
        m_entries.push_back(*entry);
        if (!entry->acknowledged)
            ++m_unacknowledged;
    }
    // Stable, so equal times keep device order. Devices 0, 1 and 2 with times 100, 200 and 100 are
    // listed as 1, 0, 2.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const ActiveAlarm &a, const ActiveAlarm &b) { return a.since > b.since; });
    std::fill(m_position.begin(), m_position.end(), -1);
    for (std::size_t p = 0; p < m_entries.size(); ++p)
        m_position[std::size_t(m_entries[p].device)] = int(p);
}

} // namespace orvek
