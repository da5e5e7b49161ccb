/*
 * Writes the history of a PeriodStore as CSV files: one grid per device, a summary and, if asked,
 * the events. Each write function fills a CsvFileWriter cell by cell or line by line and ends with
 * commit(), so an exception on the way leaves no new file under the target name. exportAll() runs
 * them in that order under names made beforehand by deviceCsvFileNames(), which keeps the device
 * files apart, and reports progress and stops through WorkControl.
 */
#include "history/CsvExport.h"

#include "history/AlarmEvents.h"
#include "history/CsvFileWriter.h"
#include "history/DateTimeText.h"
#include "history/EventColumns.h"
#include "history/GridCellWriter.h"
#include "history/PeriodStore.h"
#include "history/StoredRow.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>

namespace orvek {

void writeGridCsv(const QString &fileName, int rowCount, int columnCount, const CsvCellText &cell,
                  const CsvColumnKind &kind)
{
    CsvFileWriter writer(fileName);
    for (int row = 0; row < rowCount; ++row) {
        // Row 0 is the header and is framed as the program's own text whatever `kind` says.
        for (int column = 0; column < columnCount; ++column)
            writer.addCell(cell(row, column), row > 0 && kind ? kind(column) : CellText::Formatted);
        writer.endLine();
    }
    writer.commit();
}

void writeSummaryCsv(const QString &fileName, const PeriodStore &store)
{
    writeGridCsv(
        fileName, store.summaryRowCount(), kSummaryColumnCount,
        [&store](int row, int column) { return store.summaryCell(row, column); },
        [](int column) { return SummaryColumnSpecOf(SummaryColumn(column)).kind; });
}

void writeEventsCsv(const QString &fileName, const PeriodStore &store)
{
    CsvFileWriter writer(fileName);
    for (const EventColumnSpec &column : EventColumns())
        writer.addCell(QStringView(column.header));
    writer.endLine();
    const LocaleRules &rules = LocaleRules::current();
    DateTimeText dateTimes(rules, encodeCsvText);
    // Texts that repeat from event to event are encoded once: each device's, each level's.
    std::vector<std::array<QByteArray, 2>> deviceTexts(std::size_t(store.deviceCount()));
    // A flag of its own, since an empty unit is a valid text and would look like one not yet
    // encoded.
    std::vector<bool> deviceEncoded(std::size_t(store.deviceCount()), false);
    // Takes bytes that are already encoded past addCell(), which would encode them again.
    auto put = [&writer](const QByteArray &bytes, CellText kind) {
        writer.beginCell();
        writer.buffer().append(bytes.constData(), std::size_t(bytes.size()));
        writer.endCell(kind);
    };
    for (const EventRef &ref : ListEvents(store)) {
        const EventCellSource source{store.devices()->at(ref.device), EventOf(store, ref), rules, store.fullName()};
        std::array<QByteArray, 2> &texts = deviceTexts[std::size_t(ref.device)];
        // Name and unit depend on the device record and the fullName setting alone, so the texts
        // made for a device's first event serve its later ones.
        if (!deviceEncoded[std::size_t(ref.device)]) {
            texts = {encodeCsvText(EventColumnText(EventColumn::Name, source)),
                     encodeCsvText(EventColumnText(EventColumn::Unit, source))};
            deviceEncoded[std::size_t(ref.device)] = true;
        }
        for (const EventColumnSpec &column : EventColumns()) {
            switch (column.column) {
            case EventColumn::Name: put(texts[0], column.kind); break;
            case EventColumn::Unit: put(texts[1], column.kind); break;
            case EventColumn::Start:
            case EventColumn::End:
                // An ongoing event shows a word instead of an end time, so its cell comes from the
                // column's own text function.
                if (column.column == EventColumn::End && source.event.ongoing) {
                    writer.addCell(column.text(source), column.kind);
                    break;
                }
                // Dates go straight into the writer's buffer through the one DateTimeText, which
                // keeps the encoded date while the day stays the same.
                writer.beginCell();
                dateTimes.append(writer.buffer(),
                                 column.column == EventColumn::Start ? source.event.start : source.event.end);
                writer.endCell(column.kind);
                break;
            default: writer.addCell(column.text(source), column.kind); break;
            }
        }
        writer.endLine();
    }
    writer.commit();
}

void writeDeviceGridCsv(const QString &fileName, const PeriodStore &store, int device, const WorkControl &control)
{
    writeDeviceRowsCsv(fileName, store.textPool(), store.deviceRows(device), store.devices()->at(device).dev_decimal,
                       LocaleRules::current(), control);
}

QString writeDeviceRowsCsv(const QString &fileName, const TextPool &texts, const DeviceRows &rows, int decimals,
                           const LocaleRules &rules, const WorkControl &control, CsvFileWriter::Naming naming)
{
    constexpr std::size_t RowsBetweenStopChecks = 4096;
    CsvFileWriter writer(fileName, naming);
    GridCellWriter cells(texts, rules, encodeCsvText);
    auto cell = [&writer](const auto &appendText) {
        writer.beginCell();
        appendText(writer.buffer());
        writer.endCell();
    };
    for (const GridColumnSpec &column : GridColumns())
        cell([&](std::string &out) { cells.appendHeader(out, column.column); });
    writer.endLine();
    for (std::size_t row = 0; row < rows.rows.size(); ++row) {
        // Row 0 and then each 4096th row asks for a stop. The exception leaves before commit(),
        // and destroying the writer drops the unfinished file.
        if (row % RowsBetweenStopChecks == 0)
            control.throwIfStopped();
        cells.appendCsvLine(writer.buffer(), GridRowContext{rows, rows.rows[row], decimals, row});
        writer.endLine();
    }
    if (rows.rows.empty()) { // the grid's one empty row
        // Written as `"";` for each column, since closeCell() adds nothing to an empty text.
        for (int column = 0; column < kGridColumnCount; ++column)
            cell([](std::string &) {});
        writer.endLine();
    }
    writer.commit();
    // Empty when the writer is Named, as the file then already has its final name.
    return writer.temporaryPath();
}

QString safeFileNamePart(const QString &text)
{
    QString safe = text;
    // Pairs go before the single characters, and a lone dot stays: "a..b" becomes "a_b" and "..."
    // becomes "_.".
    safe.replace(QLatin1StringView(".."), QLatin1StringView("_"));
    static const QString refused = QStringLiteral("/\\:<>\"|?*");
    for (QChar &c : safe) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || refused.contains(c))
            c = u'_';
    }
    return safe;
}

QString deviceCsvFileName(const DeviceRecord &device, const QString &stamp, int occurrence)
{
    QString name = QStringLiteral("data_") + safeFileNamePart(device.dev_group) + QLatin1Char('_')
        + safeFileNamePart(device.dev_name);
    // With group "A", name "B" and stamp "S", occurrence 1 gives "data_A_B_S.csv" and occurrence 2
    // "data_A_B~2_S.csv".
    if (occurrence > 1)
        name += QLatin1Char('~') + QString::number(occurrence);
    return name + QLatin1Char('_') + stamp + QStringLiteral(".csv");
}

QStringList deviceCsvFileNames(const DeviceTable &devices, const QString &stamp)
{
    // Names taken so far, case-folded: devices whose names become the same file name (or
    // differ only in case: one file on Windows) each keep a file of their own.
    QSet<QString> used;
    // Taken from the start, so that no device file can replace the summary. The events name needs
    // no entry, because device file names begin with "data_".
    used.insert(summaryCsvFileName(stamp).toCaseFolded());
    QHash<QString, int> nextOccurrence; // per first-occurrence name, where to go on counting
    QStringList names;
    names.reserve(devices.count());
    for (int i = 0; i < devices.count(); ++i) {
        QString fileName = deviceCsvFileName(devices.at(i), stamp);
        const QString base = fileName.toCaseFolded();
        if (used.contains(base)) {
            int &occurrence = nextOccurrence[base];
            // A new entry is 0 and starts at 2. The count is kept per base name, so a third device
            // with the same name starts at 3 instead of trying "~2" again.
            occurrence = std::max(occurrence, 2);
            // The numbered name may be taken too, by a device whose own name ends in "~2", so the
            // count goes on until a name is free.
            do
                fileName = deviceCsvFileName(devices.at(i), stamp, occurrence++);
            while (used.contains(fileName.toCaseFolded()));
        }
        used.insert(fileName.toCaseFolded());
        names << fileName;
    }
    return names;
}

QString summaryCsvFileName(const QString &stamp)
{
    return QStringLiteral("data_all_") + stamp + QStringLiteral(".csv");
}

QString eventsCsvFileName(const QString &stamp)
{
    return QStringLiteral("events_") + stamp + QStringLiteral(".csv");
}

QStringList exportFileNames(const DeviceTable &devices, const QString &stamp, bool withEvents)
{
    QStringList names = deviceCsvFileNames(devices, stamp) << summaryCsvFileName(stamp);
    if (withEvents)
        names << eventsCsvFileName(stamp);
    return names;
}

QStringList exportAll(const PeriodStore &store, const QString &folder, const QString &stamp,
                      QString *lastOutputFile, const WorkControl &control, bool withEvents)
{
    QStringList written;
    const int count = store.deviceCount();
    if (count == 0)
        return written;
    control.startSteps(count + 1 + (withEvents ? 1 : 0));
    const QDir dir(folder);
    // Sets the path before the file is opened, so that after a failed write the caller can tell
    // which file it was.
    auto begin = [&](const QString &fileName) {
        const QString path = dir.filePath(fileName);
        if (lastOutputFile)
            *lastOutputFile = path;
        return path;
    };
    try {
        const QStringList fileNames = deviceCsvFileNames(*store.devices(), stamp);
        for (int i = 0; i < count; ++i) {
            control.throwIfStopped();
            const QString path = begin(fileNames[i]);
            writeDeviceGridCsv(path, store, i, control);
            // Added only after the write has returned, so the list holds finished files.
            written << path;
            control.stepDone();
        }
        control.throwIfStopped();
        const QString path = begin(summaryCsvFileName(stamp));
        writeSummaryCsv(path, store);
        written << path;
        control.stepDone();
        if (withEvents) {
            control.throwIfStopped();
            const QString eventsPath = begin(eventsCsvFileName(stamp));
            writeEventsCsv(eventsPath, store);
            written << eventsPath;
            control.stepDone();
        }
    } catch (const WorkStopped &) {
        // A file in progress was dropped, so the path goes back to the last finished one, or to
        // empty. Other exceptions pass through and leave the failed file's path.
        if (lastOutputFile)
            *lastOutputFile = written.isEmpty() ? QString() : written.last();
    }
    return written;
}

} // namespace orvek
