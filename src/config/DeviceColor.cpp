/*
 * Unpacks the stored colour number into a QColor: 0x000080FF gives red 255, green 128, blue 0.
 */
#include "config/DeviceColor.h"

namespace orvek {

QColor DeviceColor(const DeviceRecord &device)
{
    const std::uint32_t c = device.dev_val_color;
    return QColor(int(c & 0xFFu), int((c >> 8) & 0xFFu), int((c >> 16) & 0xFFu));
}

} // namespace orvek
