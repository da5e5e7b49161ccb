#pragma once

#include <QIcon>

namespace orvek {

// Icons of the report tab's buttons, drawn with QPainter (no image files).
QIcon downloadIcon();
QIcon csvIcon();
QIcon pdfIcon();
QIcon folderIcon();

} // namespace orvek
