/*
 * Goes through a device list as the loader does, but keeps a reason for what is refused.
 * checkDeviceList first tests the whole file (encoding, line count, header) and returns at the
 * first failure with the reason in rejected; after that each device line is counted as inactive,
 * listed as skipped or accepted. The conversions and column names are shared with the loader,
 * while the line limits and column positions are repeated here and must change together with the
 * loader's.
 */
#include "config/DeviceListCheck.h"

#include "common/EchoText.h"
#include "config/DelimitedText.h"
#include "config/DeviceRecordFields.h"
#include "config/TextFileEncoding.h"

#include <QCoreApplication>
#include <QHash>

// The findings are orvek-report's messages: translated with its own (see ReportText.h).
class DeviceListText {
    Q_DECLARE_TR_FUNCTIONS(DeviceListText)
};

namespace orvek {

namespace {

constexpr qsizetype MaxLines = 9998; // the header and 9997 devices

// Positions in DeviceListColumns; FirstLimit to LastLimit spans the six alarm limits and the
// minimum and maximum values.
enum Column { Decimal = 13, FirstLimit = 14, LastLimit = 21, ValColor = 24 };

// Why the loader skips a device line, or the empty text when it accepts it.
QString lineProblem(const QList<QStringView> &fields)
{
    // Must come first, since the tests below index the fields without a check. The first problem
    // found is the one reported.
    if (fields.size() < DeviceListColumnCount)
        return DeviceListText::tr("has %1 fields, %2 needed").arg(fields.size()).arg(DeviceListColumnCount);
    if (!parseWholeNumber(fields[Decimal]))
        return DeviceListText::tr("dev_decimal is not a whole number: %1").arg(echoText(fields[Decimal]));
    for (int k = FirstLimit; k <= LastLimit; ++k) {
        if (!parseLimit(fields[k]))
            return DeviceListText::tr("%1 is neither \"-\" nor a number: %2")
                .arg(DeviceListColumns[std::size_t(k)].toString(), echoText(fields[k]));
    }
    if (!parseColour(fields[ValColor]))
        return DeviceListText::tr("dev_val_color is not a hexadecimal colour: %1").arg(echoText(fields[ValColor]));
    return QString();
}

std::optional<QString> headerProblem(const QList<QStringView> &fields)
{
    for (int k = 0; k < DeviceListColumnCount; ++k) {
        const QStringView expected = DeviceListColumns[std::size_t(k)];
        // Tested before fields[k] is read. A header of five right names stops at k = 5 and asks
        // for column 6, "dev_stage".
        if (k >= fields.size())
            return DeviceListText::tr("the header line has %1 fields; column %2 must be \"%3\"")
                .arg(fields.size()).arg(k + 1).arg(expected.toString());
        if (fields[k] != expected)
            return DeviceListText::tr("header column %1 is %2, expected \"%3\" (names are compared exactly)")
                .arg(k + 1).arg(echoText(fields[k]), expected.toString());
    }
    return std::nullopt;
}

} // namespace

DeviceListCheck checkDeviceList(QByteArrayView bytes, bool activeOnly)
{
    DeviceListCheck check;
    // Asked of the raw bytes, before decoding, so the reason can name the encoding.
    if (const auto encoding = unsupportedTextEncoding(bytes)) {
        check.rejected = DeviceListText::tr("encoding %1 is not supported: save the file as UTF-8").arg(*encoding);
        return check;
    }
    const QString text = decodeUtf8Text(bytes);
    const QList<QStringView> lines = splitLines(text);
    if (lines.size() < 2) {
        check.rejected = DeviceListText::tr("%1 line(s): a header line and at least one device line are needed")
                             .arg(lines.size());
        return check;
    }
    if (lines.size() > MaxLines) {
        check.rejected = DeviceListText::tr("%1 device lines: more than the limit of %2 devices (%3 lines "
                                        "with the header)")
                             .arg(lines.size() - 1).arg(MaxLines - 1).arg(MaxLines);
        return check;
    }
    LineFields fields;
    fields.split(lines.front());
    if (auto problem = headerProblem(fields.fields())) {
        check.rejected = std::move(problem);
        return check;
    }

    QHash<QString, qsizetype> firstLineOfKey;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype lineNumber = i + 1;
        fields.split(lines[i]);
        if (lines[i].isEmpty())
            continue; // an empty line is skipped without a word, as blank lines are
        // at(0) exists here because empty lines were passed over above. An inactive line is
        // counted without looking at its other fields, so its mistakes are not listed.
        if (activeOnly && fields.at(0) != u"1") {
            ++check.inactive;
            continue;
        }
        const QString problem = lineProblem(fields.fields());
        if (!problem.isEmpty()) {
            check.skipped.push_back({lineNumber, problem});
            continue;
        }
        ++check.accepted;
        // The same form as SensorKey, so group "A_B" with name "C" and group "A" with name "B_C"
        // count as one device: their SENSOR value is the same.
        const QString key = fields.at(1).toString() + u'_' + fields.at(2).toString();
        const auto earlier = firstLineOfKey.constFind(key);
        if (earlier != firstLineOfKey.constEnd())
            check.duplicates.push_back(
                {lineNumber, DeviceListText::tr("device %1 is already on line %2: it is shown and reported twice")
                                 .arg(echoText(key)).arg(*earlier)});
        else
            firstLineOfKey.insert(key, lineNumber);
    }
    return check;
}

} // namespace orvek
