#pragma once

#include "config/Settings.h"

#include <QString>
#include <span>
#include <variant>

namespace orvek {

class IniFile;

// One key of an INI file, described once: its section and name, the record field it fills
// (whose type says how the text is read, and whose initial value in the record is the
// key's default), whether a newly created file writes it, and whether a negative number
// counts as 0. Reading, the default files and the tests all go through these tables.
template <class Record>
struct IniKey {
    using Field = std::variant<int Record::*, bool Record::*, float Record::*, QString Record::*>;
    const char *section;
    const char *key;
    Field field;
    bool inDefaultFile = true;
    bool atLeastZero = false;
};

// settings.ini, in file order.
std::span<const IniKey<WindowPlacement>> WindowPlacementKeys();
// connection.ini, in file order; the optional TLS keys are read by readConnectionTls.
std::span<const IniKey<ConnectionSettings>> ConnectionKeys();
// config.ini, in file order; keys outside the default file follow.
std::span<const IniKey<AppSettings>> AppKeys();

// Every key of the table read into a record; a missing or malformed key keeps the field's
// default.
template <class Record>
Record ReadIniKeys(const IniFile &ini, std::span<const IniKey<Record>> keys);
// Writes the record's values of the keys the default file holds, and of the other text
// keys that are not empty.
template <class Record>
void WriteIniKeys(IniFile &ini, std::span<const IniKey<Record>> keys, const Record &values);

} // namespace orvek
