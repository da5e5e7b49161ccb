#pragma once

#include "live/Indicator.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <span>
#include <vector>

namespace orvek {

// The alarm levels of the live list, in their order of weight: a higher one is worse. They
// follow the live indicator (orange, red, blue).
enum class AlarmLevel { Warning = 1, Alarm = 2, Communication = 3 };

// The level an indicator shows; nullopt for green and for a row not read yet.
std::optional<AlarmLevel> AlarmLevelOf(Indicator indicator);
// "ostrzeżenie", "alarm", "alarm komunikacji".
QString AlarmLevelWords(AlarmLevel level);
// The level's name in the acknowledgement file ("warning", "alarm", "communication").
QString AlarmLevelKey(AlarmLevel level);
std::optional<AlarmLevel> AlarmLevelFromKey(const QString &key);

// What one pass showed of a device.
struct AlarmObservation {
    Indicator indicator = Indicator::None;
    std::optional<qint64> readingSeconds; // the reading's DT as naive seconds
};

// A device listed as not green.
struct ActiveAlarm {
    int device = 0;
    AlarmLevel level = AlarmLevel::Warning;
    qint64 since = 0; // naive seconds: when the viewer first saw the device at this level
    bool acknowledged = false;
};

// An acknowledgement as it is remembered: the alarm it silences, known by the device's
// SENSOR key, its level and its "od".
struct AcknowledgedAlarm {
    QString sensor;
    AlarmLevel level = AlarmLevel::Warning;
    qint64 since = 0;
    bool operator==(const AcknowledgedAlarm &) const = default;
    bool operator<(const AcknowledgedAlarm &other) const
    {
        if (sensor != other.sensor)
            return sensor < other.sensor;
        return level != other.level ? level < other.level : since < other.since;
    }
};

// What a pass changed.
struct AlarmPassChange {
    std::vector<int> worse; // devices that entered a worse level, in device order
    bool listChanged = false; // devices came, went, changed level or their acknowledgement
};

// The devices whose live indicator is not green, newest first, with their acknowledgements.
// A device's "od" is the reading time of the first reading seen at its level. A device that
// goes to a worse level (see AlarmLevel) is listed anew and loses its acknowledgement; one
// that goes to a better level keeps it; green ends the entry. A pass that could not read
// the server changes nothing here (the rows show "brak odczytu" meanwhile), so a device
// back at the same level afterwards is the same alarm. Nothing counts as worse at the first
// pass that read the server.
class AlarmList {
public:
    // sensorKeys[i]: the SENSOR key of device i.
    explicit AlarmList(QStringList sensorKeys = {});

    // Acknowledgements of an earlier run: the first pass takes one over for a device it finds
    // at the same level with a reading not older than the acknowledged alarm's "od".
    void setRemembered(std::vector<AcknowledgedAlarm> remembered);

    // A pass that read the server; devices[i] is device i (missing ones count as not read).
    // `now` (naive seconds) stands in for a reading without a time.
    AlarmPassChange applyPass(std::span<const AlarmObservation> devices, qint64 now);
    bool seenFirstPass() const { return m_seenPass; }

    // Acknowledges the listed alarms of these devices; true when any was not acknowledged.
    bool acknowledge(std::span<const int> devices);

    // Newest first ("od" descending, then device order).
    const std::vector<ActiveAlarm> &entries() const { return m_entries; }
    // The entry's place in entries(); nullopt for a device not listed.
    std::optional<int> positionOf(int device) const;
    int unacknowledgedCount() const { return m_unacknowledged; }
    // What the acknowledgement file holds: the acknowledged alarms listed now (after the
    // first pass; before it, the remembered ones), in a fixed order.
    std::vector<AcknowledgedAlarm> acknowledgements() const;

private:
    void rebuildEntries();

    QStringList m_keys;
    std::vector<std::optional<ActiveAlarm>> m_byDevice;
    std::vector<ActiveAlarm> m_entries;
    std::vector<int> m_position; // by device: place in m_entries, -1 when not listed
    std::vector<AcknowledgedAlarm> m_remembered;
    int m_unacknowledged = 0;
    bool m_seenPass = false;
};

} // namespace orvek
