#pragma once

#include "config/SettingsKeys.h"

#include <QString>
#include <span>
#include <vector>

namespace orvek {

class IniFile;

// What the profile rules pass over in silence: a section or key written twice (the first
// one counts) and a number that does not read (the key's default applies).
struct IniFinding {
    enum class Kind { RepeatedSection, RepeatedKey, Unreadable };
    enum class ValueType { Integer, Boolean, Decimal };
    Kind kind = Kind::Unreadable;
    qsizetype line = 0;      // from 1
    qsizetype firstLine = 0; // a repeat: the line that counts
    QString section;
    QString key;
    QString value;           // Unreadable: the text as written
    QString fallback;        // Unreadable: the default that applies instead
    ValueType type = ValueType::Integer;
};

// Findings about the keys of the table (and every repeat) in file order.
template <class Record>
std::vector<IniFinding> CheckIniFile(const IniFile &ini, std::span<const IniKey<Record>> keys);

} // namespace orvek
