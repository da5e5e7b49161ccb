#pragma once

#include "common/LocaleRules.h"
#include "common/WorkControl.h"
#include "history/CsvFileWriter.h"
#include "config/DeviceTable.h"
#include "history/CellText.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace orvek {

class PeriodStore;
class TextPool;
struct DeviceRows;

using CsvCellText = std::function<QString(int row, int column)>;
using CsvColumnKind = std::function<CellText(int column)>;

// Writes a grid of rowCount x columnCount cells (header row included) as one CSV file
// (see CsvFileWriter); the cells below the header are framed as `kind` says for their
// column (all the program's own texts when not given). Throws AppError when the file
// cannot be written.
void writeGridCsv(const QString &fileName, int rowCount, int columnCount, const CsvCellText &cell,
                  const CsvColumnKind &kind = {});
// The summary grid of the store.
void writeSummaryCsv(const QString &fileName, const PeriodStore &store);

// The events of the store's devices by start, as the events table shows them.
void writeEventsCsv(const QString &fileName, const PeriodStore &store);

// Device grid i of the store, the texts gridCell gives, written without a string per cell.
// A stop seen between rows throws WorkStopped and leaves no file.
void writeDeviceGridCsv(const QString &fileName, const PeriodStore &store, int device,
                        const WorkControl &control = {});
// The same grid from rows kept elsewhere (newest first, their ids naming texts of `texts`),
// with the device's decimals and the given locale rules; callable from any thread while
// `texts` stays as it is. Unnamed, the complete file is left under the temporary name it
// returns (CsvFileWriter::Naming); a stop or a failure leaves no file.
QString writeDeviceRowsCsv(const QString &fileName, const TextPool &texts, const DeviceRows &rows, int decimals,
                           const LocaleRules &rules, const WorkControl &control = {},
                           CsvFileWriter::Naming naming = CsvFileWriter::Naming::Named);

// A device list text made safe as part of a file name: "..", "/", "\", ":", control
// characters and < > " | ? * become "_", so a name never leaves the reports folder.
QString safeFileNamePart(const QString &text);
// "data_" group "_" name "_" stamp ".csv" and "data_all_" stamp ".csv". The second and later
// devices whose names give the same file name get "~2", "~3"... before the stamp.
QString deviceCsvFileName(const DeviceRecord &device, const QString &stamp, int occurrence = 1);
QString summaryCsvFileName(const QString &stamp);
// "events_" stamp ".csv".
QString eventsCsvFileName(const QString &stamp);
// Every file an export writes: the device files in table order, then the summary file (and
// the events file).
QStringList exportFileNames(const DeviceTable &devices, const QString &stamp, bool withEvents = false);
// The file name of every device of the table, in table order, each one different.
QStringList deviceCsvFileNames(const DeviceTable &devices, const QString &stamp);

// Writes every device grid of the store and then the summary grid into `folder`, all with
// the one stamp (FileTimeStamp of the export's start), one file per device; a file of the
// same name from an earlier export is replaced. Nothing is written when the store has no devices. Returns the paths written.
// `lastOutputFile` (if given) is set to each path before it is written. A file that cannot
// be written stops the export with AppError; the files written before it stay.
// `control`: files done of all, and a stop, after which the files written so far are
// returned (fewer than all) and the file being written is not left behind.
// `withEvents`: the events file follows the summary file.
QStringList exportAll(const PeriodStore &store, const QString &folder, const QString &stamp,
                      QString *lastOutputFile = nullptr, const WorkControl &control = {}, bool withEvents = false);

} // namespace orvek
