#pragma once

#include "common/TextHelpers.h"

#include <QString>

namespace orvek {

// The executable's file version, from the build.
struct VersionNumbers {
    int major = 0;
    int minor = 0;
    int release = 0;
    int build = 0;
};

inline VersionNumbers GetVersionNumbers()
{
    return {ORVEK_VERSION_MAJOR, ORVEK_VERSION_MINOR, ORVEK_VERSION_PATCH, ORVEK_VERSION_TWEAK};
}

// The program's version as --version, the package and its metadata give it: "1.0.6".
// The title's "1.00.06" is the same number (its ".06" is the release).
inline QString ProgramVersion()
{
    const VersionNumbers v = GetVersionNumbers();
    return QStringLiteral("%1.%2.%3").arg(v.major).arg(v.minor).arg(v.release);
}

// "wersja: 1.00.06": major, minor with at least two digits, then the fixed ".06".
inline QString VersionText(const VersionNumbers &v)
{
    return QStringLiteral("wersja: ") + QString::number(v.major) + QLatin1Char('.')
        + ZeroPadInt(v.minor, 2) + QStringLiteral(".06");
}

} // namespace orvek
