#pragma once

#include <QDateTime>
#include <QString>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "db/MeasurementRow.h"

namespace orvek {

class CDataBase;
class PeriodFetchJob;
struct PeriodFetchOutcome;
class ReportsTab;

// A fetch of the period on the pickers for the tab's devices, with its own connection of
// db's login, for a worker thread (PeriodFetchJob::run). Null when not connected or when
// the tables are not built (nothing to fetch into).
std::unique_ptr<PeriodFetchJob> MakePeriodFetch(ReportsTab &tab, const CDataBase &db, const QString &table,
                                                std::size_t memoryBudget);

// Before a fetch: the previous period's rows go (the store, the chart lines, the tables
// show none), so that memory holds one period's rows at a time.
void ClearFetchedData(ReportsTab &tab);

// Puts what a fetch left into the tab in one step: the store, every chart line, the
// tables; the progress bars go back to 0 and a stopped fetch says so in the progress area
// ("Przerwano: odczytano N wierszy."). On the tab's thread.
void ShowFetchOutcome(ReportsTab &tab, PeriodFetchOutcome &outcome);

// Live follow: the newest row of each device as a live pass read it (rows[i] of device i)
// is added to the store, the tables and the chart line when it is newer than the device's
// newest row of the fetched period (and not before the period's start); the period's end
// moves on to `now`, or to the newest row added when that is later. Returns how many rows were added. Only while no work reads the store.
int FollowLiveRows(ReportsTab &tab, const std::vector<std::optional<MeasurementRow>> &rows, const QDateTime &now);

// The same fetch run to its end on this thread. Returns false (nothing fetched) when not
// connected. Throws AppError (query failure, unparsable DT) after the views show what was
// fetched before the error.
bool FetchPeriodData(ReportsTab &tab, CDataBase &db, const QString &table, std::size_t memoryBudget = 0);


} // namespace orvek
