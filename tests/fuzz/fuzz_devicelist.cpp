// Device list parsing on arbitrary bytes: the line and field splitter, the record
// conversion and the whole loader must neither crash nor break their invariants.
#include "config/DelimitedText.h"
#include "config/DeviceList.h"
#include "config/DeviceRecordFields.h"

#include <cstdint>
#include <cstdlib>

using namespace orvek;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkLine(QStringView line, LineFields &fields)
{
    check(!line.contains(u'\r') && !line.contains(u'\n'));
    fields.split(line);
    check(fields.size() <= line.count(u';') + 1);
    if (!line.contains(u'"')) {
        // Without quotes the fields are the line's pieces between the separators.
        QString joined;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i > 0)
                joined += u';';
            joined += fields.at(i);
        }
        check(joined == line);
    }
    isDeviceListHeader(fields.fields());
    deviceRecordFromFields(fields.fields());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = decodeUtf8Text(bytes);
    const QList<QStringView> lines = splitLines(text);
    LineFields fields;
    for (QStringView line : lines)
        checkLine(line, fields);

    for (bool activeOnly : {true, false}) {
        DeviceTable table;
        const bool loaded = parseDeviceList(bytes, activeOnly, table);
        check(table.count() <= qMax<qsizetype>(lines.size() - 1, 0));
        check(loaded || table.count() == 0);
    }
    return 0;
}
