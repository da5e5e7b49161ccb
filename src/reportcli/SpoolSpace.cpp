/*
 * Chooses the folder of the run's temporary file and stops a run whose readings would not fit
 * there. RequireSpoolSpace compares the server's row estimate, times the bytes per row, with the
 * free space; when either figure cannot be had, the run goes on.
 */
#include "reportcli/SpoolSpace.h"

#include "reportcli/ReportConfiguration.h"
#include "reportcli/ReportText.h"

#include "common/FileWriteError.h"
#include "db/DatabaseErrors.h"
#include "db/PeriodRowEstimate.h"
#include "history/PeriodSpool.h"

#include <QStorageInfo>

namespace orvek {

namespace {

QString megabytes(double bytes)
{
    // Units of 1048576 bytes with one decimal: 1572864 bytes give "1.5".
    return QString::number(bytes / double(1 << 20), 'f', 1);
}

// The estimate is a courtesy: a server that will not explain the statement (a view without
// SHOW VIEW, say) gives none, and the free space is then found on writing.
std::optional<quint64> periodRowsIfExplained(CDataBase &db, const QString &table, const QDateTime &start,
                                             const QDateTime &end)
{
    // Only database errors count as "no estimate"; other exceptions pass through.
    try {
        return EstimatedPeriodRows(db, table, start, end);
    } catch (const DatabaseError &) {
        return std::nullopt;
    }
}

} // namespace

QString SpoolFolder(const ReportOptions &options, const QString &outputFolder)
{
    return options.tempDir.isEmpty() ? outputFolder : options.tempDir;
}

std::optional<QString> SpoolSpaceShortage(const QString &folder, quint64 rows, qint64 availableBytes)
{
    // Computed in double, so a huge estimate cannot wrap round to a small need. An exact fit is
    // enough.
    const double needed = double(rows) * double(PeriodSpool::BytesPerRow);
    if (availableBytes < 0 || needed <= double(availableBytes))
        return std::nullopt;
    return ReportText::tr("not enough free space for the temporary file in \"%1\": about %2 rows of the "
                          "period need about %3 MB, %4 MB are free (give another folder with --temp DIR)")
        .arg(shownFilePath(folder), QString::number(rows), megabytes(needed), megabytes(double(availableBytes)));
}

void RequireSpoolSpace(CDataBase &db, const QString &table, const QDateTime &start, const QDateTime &end,
                       const QString &folder)
{
    // Checked first, so that no query is sent when the free space is unknown anyway.
    const QStorageInfo storage(folder);
    if (!storage.isValid() || !storage.isReady())
        return;
    const std::optional<quint64> rows = periodRowsIfExplained(db, table, start, end);
    if (!rows)
        return;
    if (const std::optional<QString> shortage = SpoolSpaceShortage(folder, *rows, storage.bytesAvailable()))
        throw JobFailure{exitcode::WriteFailed, *shortage};
}

} // namespace orvek
