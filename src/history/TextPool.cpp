#include "history/TextPool.h"

namespace orvek {

TextPool::TextPool()
{
    m_texts.emplace_back();
}

TextPool::Id TextPool::intern(QByteArrayView utf8)
{
    const std::string_view key(utf8.data(), std::size_t(utf8.size()));
    if (const auto it = m_ids.find(key); it != m_ids.end())
        return it->second;
    const Id id = Id(m_texts.size());
    m_ids.emplace(std::string(key), id);
    m_texts.push_back(QString::fromUtf8(utf8));
    m_textBytes += key.size() + std::size_t(m_texts.back().size()) * sizeof(QChar);
    return id;
}

TextPool::Id TextPool::find(QByteArrayView utf8) const
{
    const auto it = m_ids.find(std::string_view(utf8.data(), std::size_t(utf8.size())));
    return it == m_ids.end() ? Null : it->second;
}

std::size_t TextPool::memoryBytes() const
{
    // Per entry: hash node with its key, one QString header and its data block.
    constexpr std::size_t perEntry = sizeof(std::string) + sizeof(Id) + 3 * sizeof(void *)
        + sizeof(QString) + 24;
    return m_texts.capacity() * sizeof(QString) + m_ids.bucket_count() * sizeof(void *)
        + m_ids.size() * perEntry + m_textBytes;
}

void TextPool::clear()
{
    // Swapped with empty ones, so the memory goes too.
    decltype(m_ids)().swap(m_ids);
    decltype(m_texts)(1).swap(m_texts);
    m_textBytes = 0;
}

} // namespace orvek
