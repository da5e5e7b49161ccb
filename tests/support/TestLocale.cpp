#include "TestLocale.h"

#include "common/LocaleRules.h"

#include <QLocale>

namespace orvek::test {

void pinPolishLocale()
{
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    LocaleRules::setCurrent(LocaleRules::polish());
}

void pinEnglishLocale()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    LocaleRules rules = LocaleRules::fromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    rules.shortDateFormat = QStringLiteral("MM/dd/yyyy");
    rules.longTimeFormat = QStringLiteral("HH:mm:ss");
    LocaleRules::setCurrent(rules);
}

} // namespace orvek::test
