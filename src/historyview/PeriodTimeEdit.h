#pragma once

#include "historyview/SectionTyping.h"

#include <QTimeEdit>

namespace orvek {

// The period's time picker ("HH:mm:ss"): a time typed over the selected text lands as typed.
class PeriodTimeEdit : public QTimeEdit {
    Q_OBJECT
public:
    explicit PeriodTimeEdit(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    SectionTyping m_typing;
};

} // namespace orvek
