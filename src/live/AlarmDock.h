#pragma once

#include <QDockWidget>
#include <vector>

class QLabel;
class QPushButton;
class QTableView;

namespace orvek {

class AlarmListModel;

// The dockable "Alarmy" list: a table of the devices whose indicator is not green. A click
// on a row asks for the device in the live view, Enter for its information window; the
// button and Space acknowledge the selected rows. Its title counts the unacknowledged ones.
class AlarmDock : public QDockWidget {
    Q_OBJECT
public:
    explicit AlarmDock(AlarmListModel &model, QWidget *parent = nullptr);

    QTableView *table() const { return m_table; }
    QPushButton *acknowledgeButton() const { return m_acknowledge; }
    // A note under the list (a warning about the acknowledgement file); empty hides it.
    void setNote(const QString &text);
    QString note() const;
    void setUnacknowledgedCount(int count);
    // The devices of the selected rows, in list order.
    std::vector<int> selectedDevices() const;

signals:
    void deviceClicked(int device);
    void informationRequested(int device);
    void acknowledgeRequested(const std::vector<int> &devices);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rememberSelection();
    void restoreSelection();

    AlarmListModel &m_model;
    QTableView *m_table = nullptr;
    QPushButton *m_acknowledge = nullptr;
    QLabel *m_note = nullptr;
    std::vector<int> m_selectedDevices; // kept across a reset of the list
    int m_currentDevice = -1;
};

} // namespace orvek
