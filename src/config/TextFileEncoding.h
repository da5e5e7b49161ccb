#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace orvek {

// The name of an encoding that the configuration readers do not support (UTF-16 or
// UTF-32, told by a byte-order mark or by NUL bytes), or nullopt for a text file that
// UTF-8 or Windows-1250 can read.
std::optional<QString> unsupportedTextEncoding(QByteArrayView bytes);

} // namespace orvek
