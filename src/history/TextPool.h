#pragma once

#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvek {

// Shares repeated texts (units, types, alarm marks ...): each distinct UTF-8 text is stored
// once and named by a small id. Id 0 stands for NULL.
class TextPool {
public:
    using Id = std::uint32_t;
    static constexpr Id Null = 0;

    TextPool();

    Id intern(QByteArrayView utf8);
    Id find(QByteArrayView utf8) const; // Null when the text is not in the pool
    const QString &text(Id id) const { return m_texts[id]; }
    std::size_t size() const { return m_texts.size() - 1; } // NULL not counted
    std::size_t memoryBytes() const;
    void clear();

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, Id, Hash, std::equal_to<>> m_ids;
    std::vector<QString> m_texts; // [0] is the NULL entry
    std::size_t m_textBytes = 0;
};

// Remembers the last text interned for one column: consecutive rows of a device mostly
// repeat it, so most rows skip the hash lookup.
class TextPoolColumnCache {
public:
    TextPool::Id intern(TextPool &pool, const std::optional<QByteArrayView> &utf8)
    {
        if (!utf8)
            return TextPool::Null;
        if (m_id != TextPool::Null && QByteArrayView(m_last) == *utf8)
            return m_id;
        m_id = pool.intern(*utf8);
        m_last.assign(utf8->data(), std::size_t(utf8->size()));
        return m_id;
    }

private:
    std::string m_last;
    TextPool::Id m_id = TextPool::Null;
};

} // namespace orvek
