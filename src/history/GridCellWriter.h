#pragma once

#include "common/FormatFixed.h"
#include "common/LocaleRules.h"
#include "history/DateTimeText.h"
#include "history/GridColumns.h"
#include "history/TextEncoding.h"
#include "history/TextPool.h"

#include <cstring>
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

    // Cell `column` of grid row `row` of `device` (row 0: the header).
    void append(std::string &out, int device, int row, int column);
    // The cell of a reading row (rows that need not be in the store; their texts are the
    // store's), as its column's description writes it.
    void appendCell(std::string &out, const GridRowContext &row, GridColumn column);
    void appendHeader(std::string &out, GridColumn column);
    // All cells of a reading row as one CSV line without its end, framed as CsvFileWriter
    // frames cells.
    void appendCsvLine(std::string &out, const GridRowContext &row);
    void appendDtText(std::string &out, const DeviceRows &device, const StoredRow &row);

    // What the columns' cell formatters write with: the most bytes a piece takes, and the
    // piece written from `to` on (returning its end). writeDt writes the text dtBytes
    // prepared for the same row.
    std::size_t dtBytes(const GridRowContext &row);
    char *writeDt(char *to, const GridRowContext &row) const;
    std::size_t fixedBytes() const { return std::size_t(FixedCharsMax) + std::size_t(m_separator.size()); }
    char *writeFixed(char *to, double x, int decimals) const;
    std::size_t textBytes(TextPool::Id id) { return std::size_t(poolText(id).size()); }
    char *writeText(char *to, TextPool::Id id)
    {
        const QByteArray &text = poolText(id);
        std::memcpy(to, text.constData(), std::size_t(text.size()));
        return to + text.size();
    }

    // True while `rules` give the same texts as the rules this writer was made with.
    bool follows(const LocaleRules &rules) const;
    std::size_t memoryBytes() const;

private:
    const QByteArray &poolText(TextPool::Id id)
    {
        if (id < m_pool.size() && m_pool[id])
            return *m_pool[id];
        return encodePoolText(id);
    }
    const QByteArray &encodePoolText(TextPool::Id id);

    const PeriodStore *m_store;
    const TextPool &m_texts;
    LocaleRules m_rules;
    TextEncoder m_encode;
    DateTimeText m_dateTime;
    QByteArray m_separator;
    bool m_dtDirect = false; // dtBytes left the text to m_dateTime, not in m_dtPrepared
    QByteArray m_dtPrepared;
    std::vector<char> m_line; // room for one CSV line
    std::vector<std::optional<QByteArray>> m_pool;
};

} // namespace orvek
