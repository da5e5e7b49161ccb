#pragma once

#include "reportcli/ReportOptions.h"
#include "config/DeviceListCheck.h"
#include "config/DeviceTable.h"
#include "config/Settings.h"

#include <QTextStream>

namespace orvek {

class CDataBase;

// Failure of one step of orvek-report, with the exit status it maps to.
struct JobFailure {
    int status;
    QString message;
};

struct JobConfiguration {
    ConnectionSettings connection;
    AppSettings settings;
    DeviceTable devices;
    DeviceListCheck deviceListCheck; // skipped and repeated lines, for warnings
    QString folder;                  // absolute; the files go here
};

// The steps that a run and --check share; each throws JobFailure naming what is wrong.
// Nothing is created or changed.
ConnectionSettings ReadReportConnectionIni(const QString &configDir);
// What a run needs of it: database and table names, a usable SSL value, a device list.
void ValidateReportConnection(const ConnectionSettings &connection, const QString &configDir);
AppSettings ReadReportConfigIni(const QString &configDir);
// Loads the device list named by connection.ini, with the findings of checkDeviceList.
void LoadReportDeviceList(const QString &configDir, JobConfiguration &config);
QString ReportOutputFolder(const ReportOptions &options, const AppSettings &settings,
                           const QString &configDir);

// All of the above for a run; device lines that are skipped or repeated are each named on
// `err` as a warning.
void ReadReportConfiguration(const ReportOptions &options, JobConfiguration &config, QTextStream &err);

// One warning line per skipped or repeated device list line.
QStringList DeviceListWarnings(const DeviceListCheck &check);

// A message as one line of a sane length for a log.
QString OneMessageLine(const QString &message);

// "database: cannot connect ...: <reason>", without the password.
QString ConnectionFailureMessage(const ConnectionSettings &connection, const CDataBase &db);

} // namespace orvek
