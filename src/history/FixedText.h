#pragma once

#include <QChar>
#include <QString>

namespace orvek {

// Appends exactly the text FormatFixed(x, d, separator) gives, without its temporary
// strings: for formatting millions of cells.
void appendFormatFixed(QString &out, double x, int d, QChar separator);

} // namespace orvek
