/*
 * Maps between devices and their places in the shown list. Showing everything makes the two
 * numbers equal, while a subset is a sorted vector whose index is the position. Both lookups use
 * binary search there, so the ascending order must hold.
 */
#include "live/LiveRowOrder.h"

#include "live/LiveFind.h"
#include "live/LiveViewModel.h"

#include <algorithm>

namespace orvek {

void LiveRowOrder::showAll(int deviceCount)
{
    m_all = true;
    m_deviceCount = deviceCount;
    m_devices.clear();
}

void LiveRowOrder::showOnly(std::vector<int> devices)
{
    m_all = false;
    m_devices = std::move(devices);
}

std::optional<int> LiveRowOrder::positionOf(int device) const
{
    if (m_all)
        return device >= 0 && device < m_deviceCount ? std::optional<int>(device) : std::nullopt;
    const auto it = std::lower_bound(m_devices.begin(), m_devices.end(), device);
    if (it == m_devices.end() || *it != device)
        return std::nullopt;
    return int(it - m_devices.begin());
}

std::optional<int> LiveRowOrder::positionAtOrAfter(int device) const
{
    const int n = count();
    if (n == 0)
        return std::nullopt;
    if (m_all)
        return std::clamp(device, 0, n - 1);
    const auto it = std::lower_bound(m_devices.begin(), m_devices.end(), device);
    // With devices 2, 5 and 9 shown, 6 lands on 9 at position 2, and 10 runs off the end and is
    // held at 2.
    return std::min(int(it - m_devices.begin()), n - 1);
}

std::vector<int> AlarmDevices(const LiveViewModel &model)
{
    std::vector<int> devices;
    for (int i = 0; i < model.liveRowCount(); ++i)
        if (IsAlarmIndicator(int(model.indicator(i))))
            devices.push_back(i);
    return devices;
}

} // namespace orvek
