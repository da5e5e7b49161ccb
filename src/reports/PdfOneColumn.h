#pragma once

#include <QByteArray>

namespace orvek {

// Appends an incremental update to a complete PDF file: a new revision of its catalog
// with /PageLayout /OneColumn, an xref section for that object and a trailer pointing
// back to the previous one. Throws AppError when the file's trailer or catalog cannot
// be found.
QByteArray AppendOneColumnLayout(const QByteArray &pdf);

} // namespace orvek
