/*
 * Sets process-wide locale state: each pin function replaces Qt's default locale and the current
 * LocaleRules together, with no restore, while the scoped class puts the C library's locale back.
 */
#include "TestLocale.h"

#include "common/LocaleRules.h"

#include <QLocale>

#include <clocale>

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
    // Overrides what QLocale supplies with fixed patterns: four-digit year, 24-hour clock.
    rules.shortDateFormat = QStringLiteral("MM/dd/yyyy");
    rules.longTimeFormat = QStringLiteral("HH:mm:ss");
    LocaleRules::setCurrent(rules);
}

} // namespace orvek::test

namespace orvek::test {

ScopedCLibraryLocale::ScopedCLibraryLocale(const char *name)
{
    // A null name only queries; the copy is needed because later setlocale calls may overwrite the
    // returned text.
    if (const char *current = std::setlocale(LC_ALL, nullptr))
        m_previous = current;
    // On failure the locale stays unchanged and ok() returns false.
    m_ok = std::setlocale(LC_ALL, name) != nullptr;
}

ScopedCLibraryLocale::~ScopedCLibraryLocale()
{
    if (!m_previous.empty())
        std::setlocale(LC_ALL, m_previous.c_str());
}

} // namespace orvek::test
