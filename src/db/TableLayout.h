#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace orvek {

class CDataBase;

// The columns and indexes of a table as the server describes them.
struct TableLayout {
    QStringList columns;              // in table order
    std::vector<QStringList> indexes; // each index's columns in key order
};

// Reads the layout of `table` on the open connection; throws AppError with the server's
// message (for example when the table does not exist).
TableLayout ReadTableLayout(CDataBase &db, const QString &table);
// Only the indexes of `table` (each one's columns in key order); throws as ReadTableLayout.
std::vector<QStringList> ReadTableIndexes(CDataBase &db, const QString &table);

// The server's estimate of the rows of `table` (information_schema), nullopt when it has
// none; throws AppError as ReadTableLayout.
std::optional<quint64> EstimatedTableRows(CDataBase &db, const QString &table);

// True when an index starts with `first`, then `second` (names compared as the server
// does, without regard to letter case).
bool hasIndexOn(const TableLayout &layout, const QString &first, const QString &second);
// True when an index starts with `first`.
bool hasIndexStartingWith(const std::vector<QStringList> &indexes, const QString &first);

} // namespace orvek
