/*
 * Presents the entries of an AlarmList as table rows, joining each entry with the live row of the
 * same device. Level, time and acknowledgement come from the list; name, value and exceed texts
 * are fetched from the live rows at every request. The model stores no rows, so its owner has to
 * announce changes: a reset around replacing the entries, passApplied when only the texts may
 * differ, rowsAcknowledged after an acknowledgement.
 */
#include "live/AlarmListModel.h"

#include "common/LocaleRules.h"
#include "common/NaiveDateTime.h"
#include "live/AlarmList.h"
#include "live/LiveViewModel.h"
#include "live/StaleReading.h"

#include <QBrush>
#include <QColor>
#include <QFont>

namespace orvek {

namespace {

struct ColumnSpec {
    AlarmColumn column;
    const char *header;
};

// headerData indexes this table by section number, so the rows must stand in the order of
// AlarmColumn. The assertion below checks only how many there are, not their order.
constexpr ColumnSpec kColumns[] = {
    {AlarmColumn::Name, "Urządzenie"},
    {AlarmColumn::Level, "Poziom"},
    {AlarmColumn::Value, "Wartość"},
    {AlarmColumn::Exceed1, "Przekr. 1"},
    {AlarmColumn::Exceed2, "Przekr. 2"},
    {AlarmColumn::Since, "Od"},
    {AlarmColumn::Acknowledged, "Potwierdzony"},
};
static_assert(std::size(kColumns) == std::size_t(AlarmColumn::Count));

const QColor kQuiet(128, 128, 128);
const QColor kNoReading(96, 96, 96);

QColor levelColour(AlarmLevel level)
{
    switch (level) {
    case AlarmLevel::Warning: return QColor(204, 102, 0);
    case AlarmLevel::Alarm: return QColor(192, 0, 0);
    case AlarmLevel::Communication: return QColor(0, 72, 192);
    }
    return kQuiet;
}

// A stale reading's level is dimmed, as the live row dims its indicator.
QColor dimmed(const QColor &colour)
{
    // Mixes one part of the colour with two parts of grey 200. The alarm red (192, 0, 0) becomes
    // (197, 133, 133).
    return QColor((colour.red() + 2 * 200) / 3, (colour.green() + 2 * 200) / 3, (colour.blue() + 2 * 200) / 3);
}

} // namespace

AlarmListModel::AlarmListModel(const AlarmList &list, const LiveViewModel &rows, QObject *parent)
    : QAbstractTableModel(parent), m_list(list), m_rows(rows)
{
}

int AlarmListModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent gives 0.
    return parent.isValid() ? 0 : int(m_list.entries().size());
}

int AlarmListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(AlarmColumn::Count);
}

int AlarmListModel::deviceAt(int row) const
{
    // The row is not checked here; the caller must pass one below rowCount().
    return m_list.entries()[std::size_t(row)].device;
}

QString AlarmListModel::levelText(int row) const
{
    // While the server cannot be read no row is current, as in the live view.
    return m_rows.notCurrent() ? QStringLiteral("brak odczytu") : AlarmLevelWords(m_list.entries()[std::size_t(row)].level);
}

QVariant AlarmListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= int(AlarmColumn::Count))
        return {};
    const ActiveAlarm &alarm = m_list.entries()[std::size_t(index.row())];
    const int device = alarm.device;
    // The list and the live rows are separate objects with their own lengths, so the device is
    // checked before any live text is requested.
    if (device >= m_rows.liveRowCount())
        return {};
    const auto column = AlarmColumn(index.column());
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case AlarmColumn::Name: return m_rows.text(device, LivePart::Name);
        case AlarmColumn::Level: return levelText(index.row());
        case AlarmColumn::Value: return m_rows.text(device, LivePart::Value);
        case AlarmColumn::Exceed1: return m_rows.text(device, LivePart::Exceed1);
        case AlarmColumn::Exceed2: return m_rows.text(device, LivePart::Exceed2);
        case AlarmColumn::Since: return LocaleRules::current().formatDateTime(naiveFromSeconds(alarm.since));
        case AlarmColumn::Acknowledged: return alarm.acknowledged ? QStringLiteral("tak") : QStringLiteral("nie");
        case AlarmColumn::Count: break;
        }
        return {};
    case Qt::ToolTipRole: {
        QString tip = m_rows.text(device, LivePart::Name);
        // The age line is added only when there is a stale age. Its wording depends on whether the
        // whole view is not current or just this reading is old.
        if (const auto age = m_rows.staleAge(device))
            tip += QLatin1Char('\n') + (m_rows.notCurrent() ? NotCurrentTooltip(*age) : StaleTooltip(*age));
        return tip;
    }
    case Qt::ForegroundRole:
        // Nothing is current while the server cannot be read: the row dims, as the live rows do.
        if (alarm.acknowledged || (m_rows.notCurrent() && column != AlarmColumn::Level))
            return QBrush(kQuiet);
        if (column == AlarmColumn::Level) {
            if (m_rows.notCurrent())
                return QBrush(kNoReading);
            const QColor colour = levelColour(alarm.level);
            return QBrush(m_rows.staleAge(device) ? dimmed(colour) : colour);
        }
        return {};
    case Qt::FontRole:
        // Bold marks the level of an alarm still waiting for acknowledgement, so it goes away once
        // rowsAcknowledged makes the view ask again.
        if (!alarm.acknowledged && column == AlarmColumn::Level) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case DeviceRole:
        return device;
    default:
        return {};
    }
}

QVariant AlarmListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= int(AlarmColumn::Count))
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromUtf8(kColumns[section].header);
}

void AlarmListModel::passApplied()
{
    // An empty list has no last row, and row -1 would give an invalid index.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void AlarmListModel::rowsAcknowledged(std::span<const int> devices)
{
    for (int device : devices)
        if (const auto row = m_list.positionOf(device))
            emit dataChanged(index(*row, 0), index(*row, columnCount() - 1));
}

} // namespace orvek
