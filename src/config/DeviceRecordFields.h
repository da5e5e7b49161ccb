#pragma once

#include "config/DeviceTable.h"

#include <QList>
#include <QStringView>
#include <array>
#include <cstdint>
#include <optional>

namespace orvek {

// The column names the header line of a device list must carry, in this order.
inline constexpr int DeviceListColumnCount = 26;
extern const std::array<QStringView, DeviceListColumnCount> DeviceListColumns;

// True when the first 26 fields are the column names exactly (later fields are ignored).
bool isDeviceListHeader(const QList<QStringView> &fields);

// A device line's record; nullopt when it has fewer than 26 fields or a field that does
// not convert (dev_decimal, the limits, the colour).
std::optional<DeviceRecord> deviceRecordFromFields(const QList<QStringView> &fields);

// Field conversions of a device line.
std::optional<std::int32_t> parseWholeNumber(QStringView field);
// "-": ValueNotSet; otherwise a decimal number with "." or "," as the decimal mark.
std::optional<float> parseLimit(QStringView field);
// "#" dropped, then six hex digits RRGGBB (missing ones are 0), stored as 0x00BBGGRR.
std::optional<std::uint32_t> parseColour(QStringView field);

} // namespace orvek
