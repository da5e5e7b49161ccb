/*
 * Walks the section and key lines of a parsed INI file once and collects what the settings readers
 * would ignore or replace by a default. Only the first occurrence of a key in the first occurrence
 * of its section is tested for readability, since later ones have no effect on the values read.
 * The tests call the same parse functions as the typed reads of IniFile, so a finding goes
 * together with a default applied there.
 */
#include "config/IniCheck.h"

#include "config/IniFile.h"

#include <QHash>
#include <optional>
#include <variant>

namespace orvek {

namespace {

// Ignores case as the lookup in IniFile does; nullptr means the table does not list the key, and
// the caller then leaves its value untested.
template <class Record>
const IniKey<Record> *findKey(std::span<const IniKey<Record>> keys, const QString &section, const QString &key)
{
    for (const IniKey<Record> &k : keys) {
        if (section.compare(QLatin1String(k.section), Qt::CaseInsensitive) == 0
            && key.compare(QLatin1String(k.key), Qt::CaseInsensitive) == 0)
            return &k;
    }
    return nullptr;
}

// A typed key's value that does not read: the finding, else nothing.
template <class Record>
std::optional<IniFinding> unreadable(const IniKey<Record> &k, const IniFile::Line &line)
{
    IniFinding finding;
    finding.kind = IniFinding::Kind::Unreadable;
    finding.line = line.number;
    finding.section = line.section;
    finding.key = line.key;
    finding.value = line.value;
    // The fallback text comes from a default-constructed record, so it follows the initial values
    // in the struct.
    const Record defaults;
    const bool readable = std::visit(
        [&](auto member) {
            const auto &fallback = defaults.*member;
            using T = std::remove_cvref_t<decltype(fallback)>;
            if constexpr (std::is_same_v<T, float>) {
                finding.type = IniFinding::ValueType::Decimal;
                finding.fallback = QString::number(fallback);
                return IniFile::parseFloat(line.value).has_value();
            } else if constexpr (std::is_same_v<T, bool>) {
                // readBool goes through readInteger, so "1" and "0x1" read, while "true" is
                // reported.
                finding.type = IniFinding::ValueType::Boolean;
                finding.fallback = fallback ? QStringLiteral("1") : QStringLiteral("0");
                return IniFile::parseInteger(line.value).has_value();
            } else if constexpr (std::is_same_v<T, int>) {
                finding.type = IniFinding::ValueType::Integer;
                finding.fallback = QString::number(fallback);
                return IniFile::parseInteger(line.value).has_value();
            } else {
                return true; // text: anything reads
            }
        },
        k.field);
    if (readable)
        return std::nullopt;
    return finding;
}

} // namespace

template <class Record>
std::vector<IniFinding> CheckIniFile(const IniFile &ini, std::span<const IniKey<Record>> keys)
{
    std::vector<IniFinding> findings;
    QHash<QString, qsizetype> sections;     // case-folded name: line of its first occurrence
    QHash<QString, qsizetype> keysRead;     // of the section being read: key: line
    bool readSection = false;               // inside the first occurrence of its section
    for (const IniFile::Line &line : ini.sectionsAndKeys()) {
        if (line.opensSection()) {
            const QString name = line.section.toCaseFolded();
            // The same key under another header is no repeat.
            keysRead.clear();
            readSection = !sections.contains(name);
            if (readSection)
                sections.insert(name, line.number);
            else
                findings.push_back({IniFinding::Kind::RepeatedSection, line.number, sections.value(name),
                                    line.section, QString(), QString(), QString()});
            continue;
        }
        // Also true above the first header, where locate finds no keys either.
        if (!readSection)
            continue; // a repeated section's keys are never read
        const QString key = line.key.toCaseFolded();
        if (const auto first = keysRead.constFind(key); first != keysRead.constEnd()) {
            findings.push_back({IniFinding::Kind::RepeatedKey, line.number, *first, line.section, line.key,
                                line.value, QString()});
            continue;
        }
        // Keys outside the table are recorded too, so their repeats are found as well.
        keysRead.insert(key, line.number);
        if (const IniKey<Record> *k = findKey(keys, line.section, line.key)) {
            if (auto finding = unreadable(*k, line))
                findings.push_back(std::move(*finding));
        }
    }
    return findings;
}

// The template body is visible only here, so a further record type needs its own instantiation to
// link.
template std::vector<IniFinding> CheckIniFile(const IniFile &, std::span<const IniKey<ConnectionSettings>>);
template std::vector<IniFinding> CheckIniFile(const IniFile &, std::span<const IniKey<AppSettings>>);

} // namespace orvek
