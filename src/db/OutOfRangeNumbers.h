#pragma once

#include <QString>
#include <utility>
#include <vector>

namespace orvek {

class CDataBase;

// The cells of VALUE, EXCEEDI and EXCEEDII of `table` whose number a float cannot hold
// (measuredFloat: infinite, beyond ±3.4e38), which every reader takes as no value: the count
// per column, for the columns that have any. A text column is read by the current locale's
// rules, as the queries read it. Throws AppError with the server's message.
std::vector<std::pair<QString, quint64>> CountOutOfRangeNumbers(CDataBase &db, const QString &table);

} // namespace orvek
