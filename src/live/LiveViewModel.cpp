/*
 * Keeps the texts, indicators and stale marks of the live rows and works out where their parts
 * lie. build creates one row per device with placeholder values; after that setValues brings in
 * readings, and setStaleness and setNotCurrent both write the same stale age. Changes go out
 * through rowChanged and lineWidthChanged. A row's index is its device number. Lookups by number
 * expect an existing row, while those by part name parse the name and check its range first.
 */
#include "live/LiveViewModel.h"

#include "common/TextHelpers.h"
#include <QHash>

namespace orvek {

namespace {

// The entries must stand in the order of the LivePart values, because partPrefix indexes the table
// by the enumerator.
struct PartName {
    LivePart part;
    const char *prefix;
};

// Name label "VievName_" is spelled with "Viev" on purpose: other code finds it by that name.
constexpr std::array<PartName, kLivePartCount> kPartNames = {{
    {LivePart::Name, "VievName_"},
    {LivePart::Series, "ViewSeries_"},
    {LivePart::Value, "ViewValue_"},
    {LivePart::Image, "ViewImage_"},
    {LivePart::Exceed1, "ViewExceed1_"},
    {LivePart::Exceed2, "ViewExceed2_"},
    {LivePart::Project, "ViewProject_"},
    {LivePart::Stage, "ViewStage_"},
    {LivePart::Date, "ViewDate_"},
    {LivePart::Line, "ViewLine_"},
}};

// The values index m_metrics, which has four slots; another kind needs a larger array there.
enum FontKind { Regular12, Bold12, Regular10, Italic10 };

FontKind fontKind(LivePart part)
{
    switch (part) {
    case LivePart::Value: return Bold12;
    case LivePart::Exceed1:
    case LivePart::Exceed2: return Regular10;
    case LivePart::Date: return Italic10;
    default: return Regular12;
    }
}

QString projectText(const QString &stored)
{
    // The table can hold the word NULL as plain text; it is shown as a dash, while an empty text
    // stays empty.
    return stored == QLatin1String("NULL") ? QStringLiteral("-") : stored;
}

} // namespace

LiveViewModel::LiveViewModel(QObject *parent) : LiveViewModel(LiveRowLayout::standard(), parent) {}

LiveViewModel::LiveViewModel(const LiveRowLayout &layout, QObject *parent) : QObject(parent), m_layout(layout) {}

QString LiveViewModel::partPrefix(LivePart part)
{
    return QString::fromLatin1(kPartNames[std::size_t(part)].prefix);
}

QString LiveViewModel::partName(int device, LivePart part)
{
    return partPrefix(part) + ZeroPadInt(device, 4);
}

// The reverse of partName: for "ViewValue_0007" the Value prefix matches, "0007" is left, and the
// result is device 7. No prefix is the start of another, so the first match settles the part and a
// bad number after it ends the search.
std::optional<LivePartAddress> LiveViewModel::parsePartName(const QString &name)
{
    for (const PartName &p : kPartNames) {
        const QLatin1StringView prefix(p.prefix);
        if (!name.startsWith(prefix))
            continue;
        const QStringView digits = QStringView(name).mid(prefix.size());
        // "ViewValue_7" is refused, since partName pads to four digits; longer numbers are
        // accepted.
        if (digits.size() < 4)
            return std::nullopt;
        // Checked by hand because toInt would also take a sign, as in "+007". It also means that a
        // parsed device is never negative.
        for (QChar c : digits) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        }
        bool ok = false;
        const int device = digits.toInt(&ok);
        // Digits alone can still overflow an int, as in "99999999999".
        if (!ok)
            return std::nullopt;
        return LivePartAddress{device, p.part};
    }
    return std::nullopt;
}

QFont LiveViewModel::font(LivePart part)
{
    QFont font(QStringLiteral("Courier New"));
    switch (fontKind(part)) {
    case Regular12: font.setPointSize(12); break;
    case Bold12: font.setPointSize(12); font.setBold(true); break;
    case Regular10: font.setPointSize(10); break;
    case Italic10: font.setPointSize(10); font.setItalic(true); break;
    }
    return font;
}

const QFontMetrics &LiveViewModel::metrics(LivePart part) const
{
    // Metrics are made at the first use of a font kind and then kept, so measuring many labels
    // does not build a font each time. Parts of the same kind share one slot.
    std::optional<QFontMetrics> &slot = m_metrics[std::size_t(fontKind(part))];
    if (!slot)
        slot.emplace(font(part));
    return *slot;
}

void LiveViewModel::build(const DeviceTable &devices, bool fullName)
{
    // Tests the rows and not a flag, so a build from an empty table does not block a later one.
    if (!m_rows.empty())
        return;
    m_devices = devices;
    m_fullName = fullName;
    const int n = devices.count();
    m_rows.reserve(std::size_t(n));
    QHash<QString, QString> emptyValueByUnit; // one shared "- unit" text per unit
    const QString unknownDate = QStringLiteral("??");
    for (int i = 0; i < n; ++i) {
        const DeviceRecord &device = devices.at(i);
        // QString shares its data between copies, so the rows with the same unit hold one
        // placeholder text until a reading replaces it.
        auto emptyValue = emptyValueByUnit.find(device.dev_val_unit);
        if (emptyValue == emptyValueByUnit.end())
            emptyValue = emptyValueByUnit.insert(device.dev_val_unit, QStringLiteral("- ") + device.dev_val_unit);
        Row row;
        row.name = DeviceDisplayName(device, fullName);
        row.project = projectText(device.dev_project);
        row.stage = projectText(device.dev_stage);
        row.values.value = *emptyValue;
        row.values.date = unknownDate;
        m_rows.push_back(std::move(row));
    }
}

QString LiveViewModel::text(int device, LivePart part) const
{
    const Row &row = m_rows[std::size_t(device)];
    switch (part) {
    case LivePart::Name:
    case LivePart::Series: return row.name;
    case LivePart::Value: return row.values.value;
    case LivePart::Exceed1: return row.values.exceed1;
    case LivePart::Exceed2: return row.values.exceed2;
    case LivePart::Project: return row.project;
    case LivePart::Stage: return row.stage;
    case LivePart::Date: return row.values.date;
    // The picture and the separator line have no text.
    case LivePart::Image:
    case LivePart::Line: break;
    }
    return {};
}

QString LiveViewModel::text(const QString &partName) const
{
    const auto address = parsePartName(partName);
    // The parser excludes negative numbers, so the upper bound is the only one left to check.
    if (!address || address->device >= liveRowCount())
        return {};
    return text(address->device, address->part);
}

void LiveViewModel::setStaleness(qint64 now, int staleAfter)
{
    for (int i = 0; i < liveRowCount(); ++i) {
        Row &row = m_rows[std::size_t(i)];
        std::optional<qint64> age;
        // The limit itself is not yet stale: with staleAfter 600, an age of 600 is unmarked and
        // 601 is marked. A row without a readable time gets no mark here.
        if (staleAfter > 0 && row.values.readingSeconds && now - *row.values.readingSeconds > staleAfter)
            age = now - *row.values.readingSeconds;
        // Only gaining or losing the mark is signalled. A growing age is stored silently, so that
        // a stale row is not announced again on every call.
        const bool changed = age.has_value() != row.staleAge.has_value();
        row.staleAge = age;
        if (changed)
            emit rowChanged(i);
    }
}

void LiveViewModel::setNotCurrent(std::optional<qint64> ageSeconds)
{
    // A good pass after a good pass must leave here, or it would wipe the marks set by
    // setStaleness. After failed passes, call this before setStaleness for the same reason.
    if (!ageSeconds && !m_notCurrent)
        return;
    m_notCurrent = ageSeconds.has_value();
    for (int i = 0; i < liveRowCount(); ++i) {
        Row &row = m_rows[std::size_t(i)];
        const bool changed = row.staleAge.has_value() != ageSeconds.has_value();
        row.staleAge = ageSeconds;
        if (changed)
            emit rowChanged(i);
    }
}

bool LiveViewModel::setValues(int device, LiveRowValues values)
{
    LiveRowValues &current = m_rows[std::size_t(device)].values;
    // An unchanged reading causes no signal, and so no needless repaint.
    if (current == values)
        return false;
    current = std::move(values);
    emit rowChanged(device);
    return true;
}

QRect LiveViewModel::geometry(int device, LivePart part) const
{
    if (!LiveRowLayout::isPlaced(part))
        return {};
    const QPoint topLeft = m_layout.partTopLeft(device, part);
    switch (part) {
    case LivePart::Image:
        // Without an indicator the rectangle keeps its place but has no size.
        return indicator(device) == Indicator::None ? QRect(topLeft, QSize(0, 0)) : m_layout.indicatorRect(device);
    case LivePart::Line:
        return QRect(topLeft, QSize(m_lineWidth, m_layout.lineHeight));
    default: {
        const QFontMetrics &fm = metrics(part);
        // The width follows the current text, so a rectangle obtained before setValues may no
        // longer fit.
        return QRect(topLeft, QSize(fm.horizontalAdvance(text(device, part)), fm.height()));
    }
    }
}

QRect LiveViewModel::geometry(const QString &partName) const
{
    const auto address = parsePartName(partName);
    if (!address || address->device >= liveRowCount())
        return {};
    return geometry(address->device, address->part);
}

std::optional<int> LiveViewModel::indicatorAt(const QPoint &content) const
{
    const auto device = m_layout.indicatorRowAt(content, liveRowCount());
    // The layout knows only where a picture would be; a row without an indicator shows none, so
    // the point hits nothing.
    if (!device || indicator(*device) == Indicator::None)
        return std::nullopt;
    return device;
}

void LiveViewModel::setViewportWidth(int width)
{
    const int lineWidth = m_layout.lineWidth(width);
    // The derived width is compared, not the viewport's: it stops at 0, so several very narrow
    // viewports give the same width and no signal.
    if (lineWidth == m_lineWidth)
        return;
    m_lineWidth = lineWidth;
    emit lineWidthChanged(lineWidth);
}

} // namespace orvek
