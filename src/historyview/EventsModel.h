#pragma once

#include "history/AlarmEvents.h"

#include <QAbstractTableModel>
#include <vector>

namespace orvek {

class PeriodStore;

// The events of every device of the store as one read-only table, sortable by start,
// device and duration (other columns keep the order). Texts are formatted on demand.
class EventsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit EventsModel(const PeriodStore &store, QObject *parent = nullptr);

    void reload(); // the store's events changed: listed again in the current order
    // The store changed while the table is not shown: the list goes until reload().
    void invalidate();
    bool listed() const { return m_listed; }
    const std::vector<EventRef> &events() const { return m_events; }
    QString cell(int row, int column) const; // row 0 the header, events from row 1

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;
    int sortColumn() const;
    static bool sortsBy(int column); // start, device name, duration
    Qt::SortOrder sortOrder() const { return m_descending ? Qt::DescendingOrder : Qt::AscendingOrder; }

private:
    const PeriodStore &m_store;
    std::vector<EventRef> m_events;
    EventOrder m_order = EventOrder::Start;
    bool m_descending = false;
    bool m_listed = false;
};

} // namespace orvek
