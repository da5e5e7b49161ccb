#pragma once

#include "live/LiveFind.h"

#include <QFrame>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace orvek {

class LiveView;

// The small find bar over the live view: typing goes to the first device whose name holds
// the text, Enter or F3 to the next, Shift+F3 back, F4 or its button to the next device in
// alarm; Esc closes it. The found row stays marked until the bar closes.
class LiveFindBar : public QFrame {
    Q_OBJECT
public:
    explicit LiveFindBar(LiveView &view);

    void open();
    void dismiss();
    void findNext();
    void findPrevious();
    void nextAlarm();
    QLineEdit *edit() const { return m_edit; }
    // "Tylko alarmy": the view shows only the devices in alarm while it is ticked; closing
    // the bar clears it.
    QCheckBox *alarmsOnlySwitch() const { return m_alarmsOnly; }
    QString message() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void textEdited();
    void goTo(std::optional<int> device, const QString &missing);
    std::optional<int> findShown(const QString &text, int from, LiveFind::Direction direction) const;
    void place();
    void setMessage(const QString &text);

    LiveView &m_view;
    LiveFind m_find;
    QLineEdit *m_edit = nullptr;
    QLabel *m_message = nullptr;
    QCheckBox *m_alarmsOnly = nullptr;
};

} // namespace orvek
