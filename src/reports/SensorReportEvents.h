#pragma once

#include "history/AlarmEvent.h"

#include <QRectF>
#include <QString>
#include <vector>

class QPainter;

namespace orvek {

struct DeviceRecord;

// The sensor report's short events table under a device's chart ([Reports] Events=1): a
// title with the count, then the longest events (at most ShownEvents) by start.
namespace SensorReportEvents {

inline constexpr int ShownEvents = 6;
inline constexpr double RowHeight = 14;
inline constexpr double Height = RowHeight * (ShownEvents + 2) + 6; // the gap above it included

// "Zdarzenia alarmowe: 37 (6 najdłuższych)", "Zdarzenia alarmowe: 2", "Zdarzenia alarmowe: brak".
QString title(std::size_t eventCount);
// The events printed: the longest ShownEvents (ties: the earlier), ordered by start.
std::vector<AlarmEvent> shown(const std::vector<AlarmEvent> &events);
// The table in `box` (the width of the chart, Height tall).
void draw(QPainter &painter, const QRectF &box, const DeviceRecord &device, const std::vector<AlarmEvent> &events);

} // namespace SensorReportEvents

} // namespace orvek
