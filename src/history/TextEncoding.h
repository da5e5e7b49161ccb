#pragma once

#include <QByteArray>
#include <QStringView>

namespace orvek {

// An encoding of texts into bytes, as used to write grid cells.
using TextEncoder = QByteArray (*)(QStringView);

QByteArray encodeUtf8(QStringView text);
// The code page of CSV files: the system's ANSI code page on Windows, Windows-1250
// elsewhere (a character without a code becomes "?").
QByteArray encodeCsvText(QStringView text);

} // namespace orvek
