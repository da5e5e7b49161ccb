#pragma once

#include <QCoreApplication>

// orvek-report's own messages and --help: English in the code, Polish from
// translations/orvek-report_pl.ts under a Polish locale (main_report.cpp installs it). The
// prefixes a script reads ("ok:", "warning:", "error:", "orvek-report:"), the paths printed
// and the exit statuses stay the same in every language.
class ReportText {
    Q_DECLARE_TR_FUNCTIONS(ReportText)
};
