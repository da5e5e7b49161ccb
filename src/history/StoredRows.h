#pragma once

#include "common/NaiveDateTime.h"
#include "history/TextPool.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <vector>

namespace orvek {

// One fetched row as kept by the period store: numbers as numbers, texts as pool ids.
struct StoredRow {
    enum Flag : std::uint8_t { HasValue = 1, HasExceedI = 2, HasExceedII = 4 };

    NaiveSeconds dt = 0;
    float value = 0.0f;
    float exceedI = 0.0f;
    float exceedII = 0.0f;
    TextPool::Id unit = TextPool::Null;
    TextPool::Id valueType = TextPool::Null;
    TextPool::Id rssi = TextPool::Null;
    TextPool::Id alarmI = TextPool::Null;
    TextPool::Id alarmII = TextPool::Null;
    TextPool::Id alarm = TextPool::Null;
    TextPool::Id type = TextPool::Null;
    std::uint32_t dtText = 0; // 0: none; else 1 + offset into the device's DT text store
    std::uint8_t flags = 0;
};

// A device's rows, newest first, with room kept in front of the newest: following the live
// view puts a newer row on top without moving the others (amortised constant time).
class StoredRows {
public:
    std::size_t size() const { return m_rows.size() - m_front; }
    bool empty() const { return size() == 0; }
    std::size_t capacity() const { return m_rows.capacity(); }

    StoredRow &operator[](std::size_t i) { return m_rows[m_front + i]; }
    const StoredRow &operator[](std::size_t i) const { return m_rows[m_front + i]; }
    StoredRow &front() { return m_rows[m_front]; }
    const StoredRow &front() const { return m_rows[m_front]; }
    StoredRow &back() { return m_rows.back(); }
    const StoredRow &back() const { return m_rows.back(); }
    StoredRow *begin() { return m_rows.data() + m_front; }
    StoredRow *end() { return m_rows.data() + m_rows.size(); }
    const StoredRow *begin() const { return m_rows.data() + m_front; }
    const StoredRow *end() const { return m_rows.data() + m_rows.size(); }
    auto rbegin() const { return std::reverse_iterator<const StoredRow *>(end()); }
    auto rend() const { return std::reverse_iterator<const StoredRow *>(begin()); }
    operator std::span<const StoredRow>() const { return {begin(), size()}; }

    void reserve(std::size_t rows) { m_rows.reserve(m_front + rows); }
    void push_back(const StoredRow &row) { m_rows.push_back(row); }
    void push_front(const StoredRow &row)
    {
        if (m_front == 0)
            makeRoomInFront();
        m_rows[--m_front] = row;
    }
    // Drops the spare room, in front and behind.
    void shrink_to_fit()
    {
        if (m_front == 0) {
            m_rows.shrink_to_fit();
            return;
        }
        std::vector<StoredRow>(begin(), end()).swap(m_rows);
        m_front = 0;
    }

private:
    void makeRoomInFront()
    {
        const std::size_t room = std::max<std::size_t>(64, size() / 16);
        std::vector<StoredRow> grown;
        grown.reserve(room + size());
        grown.resize(room);
        grown.insert(grown.end(), begin(), end());
        m_rows.swap(grown);
        m_front = room;
    }

    std::vector<StoredRow> m_rows;
    std::size_t m_front = 0; // rows before this index are spare room
};

} // namespace orvek
