#pragma once

#include "reportcli/ReportOptions.h"

#include <QTextStream>

namespace orvek {

// orvek-report's run: reads the configuration with the viewer's rules (changing nothing),
// connects, fetches the period, writes the chosen files. Returns the exit status; written
// paths go to `out`, messages and progress to `err`.
int RunReportJob(const ReportOptions &options, QTextStream &out, QTextStream &err,
                 bool progressOnTerminal);

} // namespace orvek
