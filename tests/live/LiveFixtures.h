#pragma once

#include "live/LiveErrorBox.h"

#include "config/DeviceTable.h"

namespace orvek::test {

// Stands in for the live view's error box: counts how often it was opened.
class CountingErrorBox final : public LiveErrorBox {
public:
    void show(const QString &message) override
    {
        ++shown;
        lastMessage = message;
        m_open = true;
    }
    bool isOpen() const override { return m_open; }
    void close() override { m_open = false; }

    int shown = 0;
    QString lastMessage;

private:
    bool m_open = false;
};

// A device with the fields the live view shows; limits unset.
inline DeviceRecord liveDevice(const QString &name, const QString &unit = QStringLiteral("°C"), int decimals = 1)
{
    DeviceRecord d;
    d.dev_name = name;
    d.dev_name_ext = QStringLiteral("Czujnik ") + name;
    d.dev_group = QStringLiteral("G1");
    d.dev_val_unit = unit;
    d.dev_decimal = decimals;
    d.dev_project = QStringLiteral("Projekt A");
    d.dev_stage = QStringLiteral("Etap 1");
    d.dev_description = QStringLiteral("opis");
    return d;
}

inline DeviceTable liveDevices(int count)
{
    DeviceTable table;
    for (int i = 0; i < count; ++i)
        table.append(liveDevice(QStringLiteral("D%1").arg(i, 2, 10, QLatin1Char('0'))));
    return table;
}

} // namespace orvek::test
