/*
 * Starts the picker without a date and lets SectionTyping act on a key before and after Qt handles
 * it.
 */
#include "historyview/PeriodDateEdit.h"

#include "common/LocaleRules.h"

#include <QKeyEvent>

namespace orvek {

PeriodDateEdit::PeriodDateEdit(QWidget *parent) : QDateEdit(parent)
{
    // Set before clearDate(), which takes this minimum as "no date".
    setMinimumDate(QDate(1000, 1, 1));
    setSpecialValueText(hintText());
    setCalendarPopup(true);
    setDisplayFormat(LocaleRules::current().shortDateFormat);
    clearDate();
}

void PeriodDateEdit::keyPressEvent(QKeyEvent *event)
{
    if (m_typing.dropKey(*this, *event)) {
        event->accept();
        return;
    }
    // Read first, as the key may move the cursor to another section.
    const int section = currentSectionIndex();
    QDateEdit::keyPressEvent(event);
    m_typing.keyTaken(*this, *event, section);
}

QString PeriodDateEdit::hintText()
{
    return QStringLiteral("wybierz datę");
}

} // namespace orvek
