#pragma once

#include "historyview/SectionTyping.h"

#include <QDateEdit>

namespace orvek {

// A date picker that can hold no date: it then shows the hint "wybierz datę".
// "No date" is the picker's minimum date, which the user cannot pick otherwise.
class PeriodDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit PeriodDateEdit(QWidget *parent = nullptr);

    bool hasDate() const { return date() != minimumDate(); }
    void clearDate() { setDate(minimumDate()); }

    static QString hintText();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    SectionTyping m_typing;
};

} // namespace orvek
