#pragma once

#include "common/NaiveDateTime.h"
#include "history/AlarmEvent.h"
#include "history/SensorSummary.h"
#include "history/StoredRows.h"
#include "history/TextPool.h"

#include <QByteArrayView>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvek {

// What the last fetch left for one device.
struct DeviceRows {
    StoredRows rows;              // newest first
    double valueSum = 0.0;        // the statistics' running sum of the values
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
void SortNewestFirst(StoredRows &rows);

} // namespace orvek
