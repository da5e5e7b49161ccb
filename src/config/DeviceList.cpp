/*
 * Loads a device list into a DeviceTable: the file is read whole, decoded, split into lines,
 * checked by its header and converted line by line. The table is emptied before anything can fail,
 * so a false return leaves no devices of an earlier load.
 */
#include "config/DeviceList.h"

#include "config/DelimitedText.h"
#include "config/DeviceRecordFields.h"

#include <QFile>

namespace orvek {

namespace {

constexpr qsizetype MinLines = 2;
// With the header this allows 9997 devices, below DeviceTable::Capacity, so append below does not
// run full.
constexpr qsizetype MaxLines = 9998;

} // namespace

bool parseDeviceList(QByteArrayView bytes, bool activeOnly, DeviceTable &table)
{
    table.clear();
    const QString text = decodeUtf8Text(bytes);
    const QList<QStringView> lines = splitLines(text);
    if (lines.size() < MinLines || lines.size() > MaxLines)
        return false;

    LineFields fields;
    fields.split(lines.front());
    if (!isDeviceListHeader(fields.fields()))
        return false;

    for (qsizetype i = 1; i < lines.size(); ++i) {
        fields.split(lines[i]);
        // An empty line has no fields, so the size is tested before at(0).
        if (activeOnly && (fields.size() == 0 || fields.at(0) != u"1"))
            continue;
        if (auto record = deviceRecordFromFields(fields.fields()))
            table.append(std::move(*record));
    }
    return true;
}

bool LoadDeviceList(const QString &path, bool activeOnly, DeviceTable &table)
{
    table.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    return parseDeviceList(bytes, activeOnly, table);
}

} // namespace orvek
