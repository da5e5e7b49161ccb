#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace orvek {

// Windows-1250, the code page of Polish Windows desktops. A character without a code
// becomes "?"; bytes without a character decode to U+FFFD.
QByteArray encodeWindows1250(QStringView text);
QString decodeWindows1250(QByteArrayView bytes);

} // namespace orvek
