#pragma once

#include <QByteArray>
#include <optional>
#include <vector>

namespace orvek {

class Statement;

// One line of a query plan, by the columns' names (their set and order differ between
// servers); a column the server does not give, or a NULL, is empty.
struct PlanStep {
    QByteArray table;
    QByteArray type; // lower case: "all", "index", "range", "ref", ...
    std::optional<quint64> rows;

    // Reads the whole table or index: its rows estimate the table, not the condition.
    bool readsWholeTable() const { return type.isEmpty() || type == "all" || type == "index"; }
};

// The plan of an executed EXPLAIN statement; throws AppError with the server's message.
std::vector<PlanStep> ReadExplainPlan(Statement &statement);

} // namespace orvek
