#pragma once

#include "reportcli/ReportOptions.h"

#include <QString>
#include <optional>

namespace orvek {

class CDataBase;

// The folder of the run's temporary file: --temp DIR, else the output folder (so it lies on
// the file system the files go to, never in the system's temporary folder).
QString SpoolFolder(const ReportOptions &options, const QString &outputFolder);

// The message for a file system with too little room for `rows` rows in the temporary
// file, or nullopt when they fit (or the free space is unknown, availableBytes < 0).
std::optional<QString> SpoolSpaceShortage(const QString &folder, quint64 rows, qint64 availableBytes);

// Before the scan: throws JobFailure (exit 5) when the server's estimate of the period's
// rows does not fit in the free space of `folder`'s file system.
void RequireSpoolSpace(CDataBase &db, const QString &table, const QDateTime &start, const QDateTime &end,
                       const QString &folder);

} // namespace orvek
