#pragma once

#include <QByteArray>

namespace orvek {

// Appends an incremental update to a complete PDF file: a new revision of its catalog
// with /PageLayout /OneColumn, an xref section for that object and a trailer pointing
// back to the previous one. Throws AppError when the file's trailer or catalog cannot
// be found.
QByteArray AppendOneColumnLayout(const QByteArray &pdf);

// The same update for a file too big to hold in memory: `head` and `tail` its first and
// last bytes (the trailer, and the catalog wherever the writer put it), fileSize its
// length. Returns the bytes to append.
QByteArray OneColumnLayoutUpdate(const QByteArray &head, const QByteArray &tail, qint64 fileSize);

} // namespace orvek
