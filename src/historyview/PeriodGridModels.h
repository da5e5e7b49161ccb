#pragma once

#include <QAbstractTableModel>

namespace orvek {

class PeriodStore;

// One device grid of the store as a read-only table. The store's header row is the
// horizontal header; model row r is grid row r + 1. Texts are formatted on demand.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(const PeriodStore &store, QObject *parent = nullptr);

    int device() const { return m_device; }
    void setDevice(int device); // -1: no device
    void reload();              // the store's rows changed

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const PeriodStore &m_store;
    int m_device = -1;
};

// The summary grid: header row as horizontal header, model row i = device i.
class SummaryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SummaryModel(const PeriodStore &store, QObject *parent = nullptr);

    void reload();
    void cellsChanged(); // the texts changed, the rows stayed

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const PeriodStore &m_store;
};

} // namespace orvek
