#pragma once

#include <string>

namespace orvek::test {

// Pins the Polish rules: decimal comma, dd.MM.yyyy, HH:mm:ss.
void pinPolishLocale();
// Pins an English (decimal point) locale, for the other side of locale-dependent cases.
void pinEnglishLocale();

} // namespace orvek::test

namespace orvek::test {

// The C library's locales that no number reader may depend on: the users' Polish one, a
// decimal-point one and the plain one. scripts/setup generates them.
inline constexpr const char *CLibraryLocales[] = {"pl_PL.UTF-8", "en_US.UTF-8", "C.UTF-8"};

// Switches the C library's LC_ALL for its lifetime, as QCoreApplication does from LANG.
class ScopedCLibraryLocale {
public:
    explicit ScopedCLibraryLocale(const char *name);
    ~ScopedCLibraryLocale();
    ScopedCLibraryLocale(const ScopedCLibraryLocale &) = delete;
    ScopedCLibraryLocale &operator=(const ScopedCLibraryLocale &) = delete;
    bool ok() const { return m_ok; }

private:
    std::string m_previous;
    bool m_ok = false;
};

} // namespace orvek::test
