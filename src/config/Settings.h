#pragma once

#include "config/ConnectionTls.h"

#include <QString>

namespace orvek {

// settings.ini, section Application.
struct WindowPlacement {
    int top = 0;
    int left = 0;
    int width = 900;
    int height = 600;
    int state = 0; // 2: maximised
    // Read only when present, written once the alarm list has been opened: its visibility
    // and place (the window's dock state, base64); empty: never opened.
    QString alarmList;
};

// connection.ini: all texts, empty by default.
struct ConnectionSettings {
    QString name;       // [DataBase] Name
    QString password;   // [DataBase] Password (never shown or logged)
    QString user;       // [DataBase] User
    QString host;       // [DataBase] Host, optionally "host:port"
    QString table;      // [DataBase] Table
    QString configPath; // [Config] Path: the device list file
    ConnectionTls tls;  // [DataBase] SSL, SSLCA, SSLCert, SSLKey (optional)
};

// config.ini.
struct AppSettings {
    int refresh = 5;         // [View] Refresh, seconds; 0: no periodic refresh
    bool activeOnly = true;  // [View] ActiveOnly
    bool fullName = true;    // [View] FullName
    float chartMin = 0.0f;   // [Chart] Min
    float chartMax = 0.0f;   // [Chart] Max
    int chartScale = 0;      // [Chart] Scale
    int chartZoom = 0;       // [Chart] Zoom
    QString reportsPath;     // [Reports] Path
    QString reportsUser;     // [Reports] User
    int allCharts = 0;       // [Reports] AllCharts
    int memoryLimitMb = 0;   // [View] MemoryLimit, read only when present: megabytes a period
                             // fetch may hold; 0: half of the physical memory
    // Read only when present:
    int staleAfter = 0;      // [View] StaleAfter, seconds; 0: readings never count as stale
    int chartGaps = 0;       // [Chart] Gaps: lines broken where readings are missing
    int chartLimitLines = 0; // [Chart] LimitLines: a single ticked line's limits drawn
    int chartLegendSamples = 0; // [Chart] LegendSamples: a sample of the line in each legend entry
    int chartUnitAxes = 0;   // [Chart] UnitAxes: a value axis per unit of the ticked lines
    int chartFollow = 0;     // [Chart] Follow: a quick period's data follows the live readings
    int reportEvents = 0;    // [Reports] Events: the sensor report lists each device's alarm events
    int alarmSound = 0;      // [Alarms] Sound: a new alarm also beeps and sends a desktop notification

    // chartScale 1 or 2 with a usable chartMin..chartMax range.
    bool fixedChartRange() const
    {
        return (chartScale == 1 || chartScale == 2) && !(chartMin == 0.0f && chartMax == 0.0f)
            && !(chartMin > chartMax);
    }
};

// Each loader creates its file with the defaults when it is missing (throws AppError when
// that fails), then reads it. An existing file is never rewritten on read.
WindowPlacement LoadWindowPlacement(const QString &settingsIniPath);
void SaveWindowPlacement(const QString &settingsIniPath, const WindowPlacement &placement);
ConnectionSettings LoadConnectionSettings(const QString &connectionIniPath);
AppSettings LoadAppSettings(const QString &configIniPath);

// Read-only variants for tools that must not create or change files: false when the file
// is missing or cannot be read.
bool ReadConnectionSettings(const QString &connectionIniPath, ConnectionSettings &out);
bool ReadAppSettings(const QString &configIniPath, AppSettings &out);

} // namespace orvek
