#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace orvek::test {

// The rows a strict RFC 4180 reader (Python's csv module, as spreadsheets split a file)
// finds in `bytes`, decoded from `encoding` (a Python codec name), cells split at
// `delimiter`. A reader that fails gives one row with "<error>" and its message.
QList<QStringList> readCsvBack(const QByteArray &bytes, char delimiter, const char *encoding = "cp1250");

} // namespace orvek::test
