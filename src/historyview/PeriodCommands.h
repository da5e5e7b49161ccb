#pragma once

#include <QDateTime>
#include <QString>

#include <cstddef>

namespace orvek {

class CDataBase;
class ReportsTab;

// Reads the period from the pickers; when connected, runs one period query per device
// into the store, refreshes each chart line and the tables, and drives the two progress
// bars. Returns false (nothing fetched) when not connected. Throws AppError (query
// failure, unparsable DT); what was fetched before the error stays.
bool FetchPeriodData(ReportsTab &tab, CDataBase &db, const QString &table, std::size_t memoryBudget = 0);

// Start pickers from the oldest reading of the table, or the current time when the table
// is empty or its oldest DT is NULL. Nothing when not connected. Throws AppError.
void PresetPeriodStart(ReportsTab &tab, CDataBase &db, const QString &table);

} // namespace orvek
