#pragma once

#include <QAbstractTableModel>
#include <span>

namespace orvek {

class AlarmList;
class LiveViewModel;

// The columns of the live alarm list.
enum class AlarmColumn { Name, Level, Value, Exceed1, Exceed2, Since, Acknowledged, Count };

// The alarm list as a table: one row per entry of the AlarmList, its texts from the live
// rows (so value, exceed texts and "brak odczytu" read as the live view shows them).
// Updated in one step per pass: a reset when the entries changed, else one dataChanged.
class AlarmListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The device of a row (Qt::UserRole).
    static constexpr int DeviceRole = Qt::UserRole;

    AlarmListModel(const AlarmList &list, const LiveViewModel &rows, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    int deviceAt(int row) const;
    QString levelText(int row) const;

    // After a pass that left the entries as they were: the texts may have changed.
    void passApplied();
    // Around replacing the list's entries.
    void beginListReset() { beginResetModel(); }
    void endListReset() { endResetModel(); }
    void rowsAcknowledged(std::span<const int> devices);

private:
    const AlarmList &m_list;
    const LiveViewModel &m_rows;
};

} // namespace orvek
