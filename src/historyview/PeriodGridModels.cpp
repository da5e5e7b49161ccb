/*
 * Table models that hold no rows of their own: counts, cells and headers are read from the store
 * when a view asks. After the store's rows change, reload() has to be called, as a view would
 * otherwise keep the old row count.
 */
#include "historyview/PeriodGridModels.h"

#include "history/PeriodStore.h"

namespace orvek {

GridModel::GridModel(const PeriodStore &store, QObject *parent)
    : QAbstractTableModel(parent), m_store(store)
{
}

void GridModel::setDevice(int device)
{
    beginResetModel();
    m_device = device;
    endResetModel();
}

void GridModel::reload()
{
    beginResetModel();
    endResetModel();
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    // Covers both "no device" (-1) and a device number the store does not have.
    if (parent.isValid() || m_device < 0 || m_device >= m_store.deviceCount())
        return 0;
    // Grid row 0 is the header, so a grid of 11 rows gives 10 model rows.
    return m_store.gridRowCount(m_device) - 1;
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : PeriodStore::GridColumnCount;
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return {};
    return m_store.gridCell(m_device, index.row() + 1, index.column());
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return PeriodStore::gridHeader(section);
    return section + 1;
}

SummaryModel::SummaryModel(const PeriodStore &store, QObject *parent)
    : QAbstractTableModel(parent), m_store(store)
{
}

void SummaryModel::reload()
{
    beginResetModel();
    endResetModel();
}

void SummaryModel::cellsChanged()
{
    // Without rows there is no cell to name as the changed range, so nothing is emitted.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int SummaryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_store.summaryRowCount() - 1;
}

int SummaryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kSummaryColumnCount;
}

QVariant SummaryModel::data(const QModelIndex &index, int role) const
{
    // A name cut in its column shows whole as the cell's tooltip.
    if (role == Qt::ToolTipRole && index.column() == int(SummaryColumn::Name))
        role = Qt::DisplayRole;
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return {};
    return m_store.summaryCell(index.row() + 1, index.column());
}

QVariant SummaryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // The range is checked before the cast, so that no number outside the columns becomes a
    // SummaryColumn.
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < kSummaryColumnCount ? SummaryColumnHeader(SummaryColumn(section)) : QVariant();
    return section + 1;
}

} // namespace orvek
