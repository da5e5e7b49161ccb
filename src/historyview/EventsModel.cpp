/*
 * Shows the store's events as table rows that hold references, not text: each cell looks its event
 * up in the store when a view asks for it. reload() fills the list in the chosen order and
 * invalidate() empties it. sort() changes the order and lists anew instead of rearranging the
 * rows.
 */
#include "historyview/EventsModel.h"

#include "common/LocaleRules.h"
#include "history/EventColumns.h"
#include "history/PeriodStore.h"
#include "historyview/TableCopy.h"

#include <algorithm>

namespace orvek {

EventsModel::EventsModel(const PeriodStore &store, QObject *parent) : QAbstractTableModel(parent), m_store(store) {}

void EventsModel::reload()
{
    beginResetModel();
    m_events = ListEvents(m_store, m_order, m_descending);
    // Set inside the reset, so whoever answers modelReset already reads the new listed().
    m_listed = true;
    endResetModel();
}

void EventsModel::invalidate()
{
    beginResetModel();
    m_events.clear();
    m_listed = false;
    endResetModel();
}

QString EventsModel::cell(int row, int column) const
{
    // Row 0 is the header, so rowCount() itself is still a valid row, that of the last event.
    if (column < 0 || column >= kEventColumnCount || row < 0 || row > rowCount())
        return {};
    if (row == 0)
        return EventColumnHeader(EventColumn(column));
    const EventRef &ref = m_events[std::size_t(row - 1)];
    // A reference is a pair of numbers that a changed store may no longer hold; such a cell is
    // blank. With 3 devices in the list and 2 in the store, device 2 gives no text.
    if (!m_store.devices() || ref.device >= std::min(m_store.devices()->count(), m_store.deviceCount())
        || std::size_t(ref.event) >= m_store.deviceRows(ref.device).events.size())
        return {};
    const EventCellSource source{m_store.devices()->at(ref.device), EventOf(m_store, ref), LocaleRules::current(),
                                 m_store.fullName()};
    return EventColumnText(EventColumn(column), source);
}

int EventsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_events.size());
}

int EventsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kEventColumnCount;
}

QVariant EventsModel::data(const QModelIndex &index, int role) const
{
    // A name cut in its column shows whole as the cell's tooltip.
    if (role == Qt::ToolTipRole && index.column() == int(EventColumn::Name))
        role = Qt::DisplayRole;
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return {};
    // View rows leave the header out: view row 0 is row 1 of cell().
    return cell(index.row() + 1, index.column());
}

QVariant EventsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == CellTextRole && orientation == Qt::Horizontal && section >= 0 && section < kEventColumnCount)
        return int(EventColumnSpecOf(EventColumn(section)).kind);
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < kEventColumnCount ? EventColumnHeader(EventColumn(section)) : QVariant();
    return section + 1;
}

void EventsModel::sort(int column, Qt::SortOrder order)
{
    // A new sortable column needs a case here, in sortsBy() and in sortColumn(). Other columns
    // leave order, direction and list alone.
    switch (EventColumn(column)) {
    case EventColumn::Name: m_order = EventOrder::Device; break;
    case EventColumn::Duration: m_order = EventOrder::Duration; break;
    case EventColumn::Start: m_order = EventOrder::Start; break;
    default: return;
    }
    m_descending = order == Qt::DescendingOrder;
    // Lists the events even if invalidate() had dropped them.
    reload();
}

} // namespace orvek

namespace orvek {

bool EventsModel::sortsBy(int column)
{
    return column == int(EventColumn::Name) || column == int(EventColumn::Start) || column == int(EventColumn::Duration);
}

int EventsModel::sortColumn() const
{
    switch (m_order) {
    case EventOrder::Device: return int(EventColumn::Name);
    case EventOrder::Duration: return int(EventColumn::Duration);
    case EventOrder::Start: break;
    }
    return int(EventColumn::Start);
}

} // namespace orvek
