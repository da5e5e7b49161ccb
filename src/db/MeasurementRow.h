#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <optional>

#include "common/NaiveDateTime.h"

namespace orvek {

// One row of the measurement table as read; every field may be NULL (nullopt).
struct MeasurementRow {
    std::optional<QString> DT;       // locale text: short date, blank, long time (or stored text)
    std::optional<QDateTime> DTValue; // naive date-time parsed from DT
    std::optional<QString> SENSOR;
    std::optional<QString> VALUE;
    std::optional<float> VALUENumber;
    std::optional<QString> UNIT;
    std::optional<QString> VALUETYPE;
    std::optional<QString> RSSI;
    std::optional<QString> EXCEEDI;
    std::optional<float> EXCEEDINumber;
    std::optional<QString> ALARMI;
    std::optional<QString> EXCEEDII;
    std::optional<float> EXCEEDIINumber;
    std::optional<QString> ALARMII;
    std::optional<QString> ALARM;
    std::optional<QString> TYPE;
};

// One row of a period query, handed to a sink without allocating: the views are valid only
// during the sink's call. A NULL text is nullopt; texts are UTF-8.
struct PeriodRowFields {
    NaiveSeconds dt = 0;                    // DT as naive seconds (DT is never NULL here:
                                            // a NULL or unparsable DT raises AppError)
    std::optional<QByteArrayView> dtText;   // set only when DT is stored as text: the text as stored
    std::optional<float> value;             // VALUE gave a number
    std::optional<QByteArrayView> unit;
    std::optional<QByteArrayView> valueType;
    std::optional<QByteArrayView> rssi;
    std::optional<float> exceedI;           // EXCEEDI not NULL and gave a number
    std::optional<QByteArrayView> alarmI;
    std::optional<float> exceedII;
    std::optional<QByteArrayView> alarmII;
    std::optional<QByteArrayView> alarm;
    std::optional<QByteArrayView> type;
};

class PeriodRowSink {
public:
    virtual ~PeriodRowSink() = default;
    virtual void begin(quint64 rowCount) = 0; // before the first row; rowCount = rows that follow
    virtual void row(const PeriodRowFields &fields) = 0;
};

} // namespace orvek
