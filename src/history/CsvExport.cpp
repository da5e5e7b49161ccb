#include "history/CsvExport.h"

#include "history/CsvFileWriter.h"
#include "history/GridCellWriter.h"
#include "history/PeriodStore.h"

#include <QDir>

namespace orvek {

void writeGridCsv(const QString &fileName, int rowCount, int columnCount, const CsvCellText &cell)
{
    CsvFileWriter writer(fileName);
    for (int row = 0; row < rowCount; ++row) {
        for (int column = 0; column < columnCount; ++column)
            writer.addCell(cell(row, column));
        writer.endLine();
    }
    writer.commit();
}

void writeDeviceGridCsv(const QString &fileName, const PeriodStore &store, int device)
{
    CsvFileWriter writer(fileName);
    GridCellWriter cells(store, LocaleRules::current(), encodeCsvText);
    const int rowCount = store.gridRowCount(device);
    for (int row = 0; row < rowCount; ++row) {
        for (int column = 0; column < PeriodStore::GridColumnCount; ++column) {
            writer.beginCell();
            cells.append(writer.buffer(), device, row, column);
            writer.endCell();
        }
        writer.endLine();
    }
    writer.commit();
}

QString safeFileNamePart(const QString &text)
{
    QString safe = text;
    safe.replace(QLatin1StringView(".."), QLatin1StringView("_"));
    static const QString refused = QStringLiteral("/\\:<>\"|?*");
    for (QChar &c : safe) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || refused.contains(c))
            c = u'_';
    }
    return safe;
}

QString deviceCsvFileName(const DeviceRecord &device, const QString &stamp)
{
    return QStringLiteral("data_") + safeFileNamePart(device.dev_group) + QLatin1Char('_')
        + safeFileNamePart(device.dev_name) + QLatin1Char('_') + stamp + QStringLiteral(".csv");
}

QString summaryCsvFileName(const QString &stamp)
{
    return QStringLiteral("data_all_") + stamp + QStringLiteral(".csv");
}

QStringList exportAll(const PeriodStore &store, const QString &folder, const QString &stamp,
                      QString *lastOutputFile)
{
    QStringList written;
    const int count = store.deviceCount();
    if (count == 0)
        return written;
    const QDir dir(folder);
    auto begin = [&](const QString &fileName) {
        const QString path = dir.filePath(fileName);
        if (lastOutputFile)
            *lastOutputFile = path;
        return path;
    };
    for (int i = 0; i < count; ++i) {
        const QString path = begin(deviceCsvFileName(store.devices()->at(i), stamp));
        writeDeviceGridCsv(path, store, i);
        written << path;
    }
    const QString path = begin(summaryCsvFileName(stamp));
    writeGridCsv(path, store.summaryRowCount(), PeriodStore::SummaryColumnCount,
                 [&store](int row, int column) { return store.summaryCell(row, column); });
    written << path;
    return written;
}

} // namespace orvek
