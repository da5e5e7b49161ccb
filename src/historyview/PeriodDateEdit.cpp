/*
 * Shows a hint for "no date" through QDateEdit's special value text, which replaces the date
 * whenever it equals the minimum.
 */
#include "historyview/PeriodDateEdit.h"

#include "common/LocaleRules.h"

namespace orvek {

PeriodDateEdit::PeriodDateEdit(QWidget *parent) : QDateEdit(parent)
{
    setMinimumDate(QDate(1000, 1, 1));
    setSpecialValueText(hintText());
    setCalendarPopup(true);
    setDisplayFormat(LocaleRules::current().shortDateFormat);
    clearDate();
}

QString PeriodDateEdit::hintText()
{
    return QStringLiteral("wybierz datę");
}

} // namespace orvek
