#pragma once

#include <optional>
#include <vector>

namespace orvek {

class LiveViewModel;

// Which devices the live view shows, top to bottom, by position: every device, or a
// subset in device order (the devices in alarm).
class LiveRowOrder {
public:
    void showAll(int deviceCount);
    // Devices in ascending order.
    void showOnly(std::vector<int> devices);
    bool showsAll() const { return m_all; }

    int count() const { return m_all ? m_deviceCount : int(m_devices.size()); }
    int deviceAt(int position) const { return m_all ? position : m_devices[std::size_t(position)]; }
    // Where a device is shown; nullopt when it is not.
    std::optional<int> positionOf(int device) const;
    // The position of the device, or of the first shown device after it (the last shown
    // one when none follows); nullopt when nothing is shown.
    std::optional<int> positionAtOrAfter(int device) const;

private:
    bool m_all = true;
    int m_deviceCount = 0;
    std::vector<int> m_devices;
};

// The devices whose indicator shows an alarm (orange, red or blue), in device order.
std::vector<int> AlarmDevices(const LiveViewModel &model);

} // namespace orvek
