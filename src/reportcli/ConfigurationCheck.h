#pragma once

#include "reportcli/ReportOptions.h"

#include <QTextStream>

namespace orvek {

// orvek-report --check: checks the INI files, the device list, the output folder, the
// connection, the table with its columns and the index on (SENSOR, DT), writing nothing.
// Findings go to `out`, one per line ("ok:", "warning:", "error:"); returns the exit
// status a run would end with at the first error, or 0.
int RunConfigurationCheck(const ReportOptions &options, QTextStream &out);

} // namespace orvek
