#pragma once

#include "live/LiveFind.h"

#include <QFrame>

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
    QString message() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void textEdited();
    void goTo(std::optional<int> device, const QString &missing);
    void place();
    void setMessage(const QString &text);

    LiveView &m_view;
    LiveFind m_find;
    QLineEdit *m_edit = nullptr;
    QLabel *m_message = nullptr;
};

} // namespace orvek
