#pragma once

#include "common/NaiveDateTime.h"
#include "history/AlarmEvent.h"
#include "history/SensorSummary.h"
#include "history/TextPool.h"

#include <QByteArrayView>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvek {

// One fetched row as kept by the period store: numbers as numbers, texts as pool ids.
struct StoredRow {
    enum Flag : std::uint8_t { HasValue = 1, HasExceedI = 2, HasExceedII = 4 };

    NaiveSeconds dt = 0;
    float value = 0.0f;
    float exceedI = 0.0f;
    float exceedII = 0.0f;
    TextPool::Id unit = TextPool::Null;
    TextPool::Id valueType = TextPool::Null;
    TextPool::Id rssi = TextPool::Null;
    TextPool::Id alarmI = TextPool::Null;
    TextPool::Id alarmII = TextPool::Null;
    TextPool::Id alarm = TextPool::Null;
    TextPool::Id type = TextPool::Null;
    std::uint32_t dtText = 0; // 0: none; else 1 + offset into the device's DT text store
    std::uint8_t flags = 0;
};

// What the last fetch left for one device.
struct DeviceRows {
    std::vector<StoredRow> rows; // newest first
    std::string dtTexts;         // DT texts as stored (only for tables that keep DT as text)
    SensorSummary summary;
    std::vector<AlarmEvent> events; // by start, made with the statistics
    bool filled = false;         // a fetch has finished for this device
};

// Adds a row read back from elsewhere (PeriodSpool) with its DT text as stored, if any.
void AppendStoredRow(DeviceRows &device, const StoredRow &row, std::optional<QByteArrayView> dtText);
// Keeps a DT text in the device's text store; returns the row's dtText for it.
std::uint32_t StoreDtText(DeviceRows &device, QByteArrayView text);
// Puts rows that came in scan order newest first; rows of the same DT keep the reverse of
// their arrival order.
void SortNewestFirst(std::vector<StoredRow> &rows);

} // namespace orvek
