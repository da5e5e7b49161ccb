#pragma once

#include <QSize>
#include <cstdint>
#include <vector>

namespace orvek {

// A bitmap of pixels that are set or not, one bit each: a chart's plot area at several
// pixels per point stays small enough for the processor's caches.
class CoverBitmap {
public:
    CoverBitmap() = default;
    // Every pixel clear.
    explicit CoverBitmap(QSize size)
        : m_size(size), m_words((size.width() + 63) / 64), m_bits(std::size_t(m_words) * std::size_t(size.height()), 0)
    {
    }
    QSize size() const { return m_size; }
    int width() const { return m_size.width(); }
    int height() const { return m_size.height(); }

    // Whether pixels x0..x1 (both included, within the bitmap) of row y are all set.
    bool allSet(int y, int x0, int x1) const
    {
        const std::uint64_t *row = m_bits.data() + std::size_t(y) * std::size_t(m_words);
        const int first = x0 >> 6;
        const int last = x1 >> 6;
        const std::uint64_t head = ~std::uint64_t(0) << (x0 & 63);
        const std::uint64_t tail = ~std::uint64_t(0) >> (63 - (x1 & 63));
        if (first == last)
            return (row[first] & (head & tail)) == (head & tail);
        if ((row[first] & head) != head || (row[last] & tail) != tail)
            return false;
        for (int w = first + 1; w < last; ++w)
            if (row[w] != ~std::uint64_t(0))
                return false;
        return true;
    }
    // Whether pixels x0..x1 of rows y0..y1 (all included, within the bitmap) are all set.
    bool allSet(int y0, int y1, int x0, int x1) const
    {
        for (int y = y0; y <= y1; ++y)
            if (!allSet(y, x0, x1))
                return false;
        return true;
    }
    // Sets pixels x0..x1 (both included, within the bitmap) of row y.
    void set(int y, int x0, int x1)
    {
        std::uint64_t *row = m_bits.data() + std::size_t(y) * std::size_t(m_words);
        const int first = x0 >> 6;
        const int last = x1 >> 6;
        const std::uint64_t head = ~std::uint64_t(0) << (x0 & 63);
        const std::uint64_t tail = ~std::uint64_t(0) >> (63 - (x1 & 63));
        if (first == last) {
            row[first] |= head & tail;
            return;
        }
        row[first] |= head;
        row[last] |= tail;
        for (int w = first + 1; w < last; ++w)
            row[w] = ~std::uint64_t(0);
    }

private:
    QSize m_size;
    int m_words = 0; // per row
    std::vector<std::uint64_t> m_bits;
};

} // namespace orvek
