#pragma once

#include "common/LocaleRules.h"
#include "history/DateTimeText.h"
#include "history/TextEncoding.h"
#include "history/TextPool.h"

#include <optional>
#include <string>
#include <vector>

namespace orvek {

class PeriodStore;
struct DeviceRows;
struct StoredRow;

// Writes the cell texts of the device grids of a store, encoded: UTF-8 for the views, the
// CSV code page for files. One routine for both, so screen and files never disagree. Holds
// caches for walking many cells (date of the last day, encoded shared texts); make one per
// walk, or keep it while the locale rules and the store's text pool stay.
class GridCellWriter {
public:
    GridCellWriter(const PeriodStore &store, const LocaleRules &rules, TextEncoder encode);
    // For rows kept outside a store whose ids name texts of `texts` (append() by device and
    // row is then not available).
    GridCellWriter(const TextPool &texts, const LocaleRules &rules, TextEncoder encode);

    void append(std::string &out, int device, int row, int column);
    // Cell `column` of a reading row of `device` (rows that need not be in the store; their
    // texts are the store's), decimals: the device's.
    void appendCell(std::string &out, const DeviceRows &device, const StoredRow &row, int decimals, int column);
    void appendHeader(std::string &out, int column);
    // All cells of a reading row as one CSV line without its end, framed as CsvFileWriter
    // frames cells.
    void appendCsvLine(std::string &out, const DeviceRows &device, const StoredRow &row, int decimals);
    void appendDtText(std::string &out, const DeviceRows &device, const StoredRow &row);

    // True while `rules` give the same texts as the rules this writer was made with.
    bool follows(const LocaleRules &rules) const;
    std::size_t memoryBytes() const;

private:
    const QByteArray &poolText(TextPool::Id id);
    void appendFixed(std::string &out, double x, int decimals);
    void appendCsvCells(std::string &out, const DeviceRows &device, const StoredRow &row, int decimals);

    const PeriodStore *m_store;
    const TextPool &m_texts;
    LocaleRules m_rules;
    TextEncoder m_encode;
    DateTimeText m_dateTime;
    QByteArray m_separator;
    std::vector<std::optional<QByteArray>> m_pool;
};

} // namespace orvek
