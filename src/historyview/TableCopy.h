#pragma once

#include <QItemSelection>
#include <QString>

class QAbstractItemModel;

namespace orvek {

// The selected cells as tab-separated lines with the texts the cells show, so that they
// paste into a spreadsheet as cells. Rows and columns follow the bounding rectangle of the
// selection (unselected cells inside it stay empty). The header row comes first when every
// selected range spans whole columns. Tabs and line breaks inside a text become blanks.
QString SelectionAsTsv(const QAbstractItemModel &model, const QItemSelection &selection);

} // namespace orvek
