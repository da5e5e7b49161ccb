/*
 * Ties the keys of three INI files to fields of their records, through tables that pair a section
 * and key name with a pointer to a member. ReadIniKeys and WriteIniKeys walk such a table, and the
 * member type held in each row's variant picks the conversion. Defaults come from the records' own
 * initial values, so the tables hold none. The tables are private to this unit and leave it as
 * spans.
 */
#include "config/SettingsKeys.h"

#include "config/IniFile.h"

#include <algorithm>

namespace orvek {

namespace {

using P = WindowPlacement;
using C = ConnectionSettings;
using A = AppSettings;

// Fourth value of a table row, inDefaultFile. The key is still read when a file has it.
constexpr bool NotWritten = false;

// A text key outside the default file that has a value: it is written, an empty one is not.
template <class Record>
bool holdsText(const IniKey<Record> &k, const Record &values)
{
    // get_if gives null for an int, bool or float field, so a number key marked NotWritten is
    // never written, whatever its value.
    const auto *text = std::get_if<QString Record::*>(&k.field);
    return text && !(values.**text).isEmpty();
}
// Fifth value of a table row; only the int branch of ReadIniKeys looks at it.
constexpr bool AtLeastZero = true;

// Row order is the order of the keys in a new file, because a missing key goes after the last
// entry of its section. AlarmList is empty in a default record, so a new file lacks it until a
// placement with a value is saved.
const IniKey<P> kPlacementKeys[] = {
    {"Application", "ScreenTop", &P::top},
    {"Application", "ScreenLeft", &P::left},
    {"Application", "ScreenWidth", &P::width},
    {"Application", "ScreenHeight", &P::height},
    {"Application", "ScreenState", &P::state},
    {"Application", "AlarmList", &P::alarmList, NotWritten},
};

const IniKey<C> kConnectionKeys[] = {
    {"DataBase", "Name", &C::name},
    {"DataBase", "Password", &C::password},
    {"DataBase", "User", &C::user},
    {"DataBase", "Host", &C::host},
    {"DataBase", "Table", &C::table},
    {"Config", "Path", &C::configPath},
};

// The NotWritten rows are all numbers, so WriteIniKeys never adds them and their place in the
// table does not affect the file.
const IniKey<A> kAppKeys[] = {
    {"View", "Refresh", &A::refresh},
    {"View", "ActiveOnly", &A::activeOnly},
    {"View", "FullName", &A::fullName},
    {"Chart", "Min", &A::chartMin},
    {"Chart", "Max", &A::chartMax},
    {"Chart", "Scale", &A::chartScale},
    {"Chart", "Zoom", &A::chartZoom},
    {"Reports", "Path", &A::reportsPath},
    {"Reports", "User", &A::reportsUser},
    {"Reports", "AllCharts", &A::allCharts},
    {"View", "MemoryLimit", &A::memoryLimitMb, NotWritten, AtLeastZero},
    {"View", "StaleAfter", &A::staleAfter, NotWritten, AtLeastZero},
    {"Chart", "Gaps", &A::chartGaps, NotWritten, AtLeastZero},
    {"Chart", "LimitLines", &A::chartLimitLines, NotWritten, AtLeastZero},
    {"Chart", "LegendSamples", &A::chartLegendSamples, NotWritten, AtLeastZero},
    {"Chart", "UnitAxes", &A::chartUnitAxes, NotWritten, AtLeastZero},
    {"Chart", "Follow", &A::chartFollow, NotWritten, AtLeastZero},
    {"Reports", "Events", &A::reportEvents, NotWritten, AtLeastZero},
    {"Alarms", "Sound", &A::alarmSound, NotWritten, AtLeastZero},
};

} // namespace

// The span points into a table with static storage, so callers may keep it.
std::span<const IniKey<WindowPlacement>> WindowPlacementKeys()
{
    return kPlacementKeys;
}

std::span<const IniKey<ConnectionSettings>> ConnectionKeys()
{
    return kConnectionKeys;
}

std::span<const IniKey<AppSettings>> AppKeys()
{
    return kAppKeys;
}

template <class Record>
Record ReadIniKeys(const IniFile &ini, std::span<const IniKey<Record>> keys)
{
    // Starts with the member initialisers, which become the fallbacks below.
    Record record;
    for (const IniKey<Record> &k : keys) {
        const QString section = QString::fromLatin1(k.section);
        const QString key = QString::fromLatin1(k.key);
        std::visit(
            [&](auto member) {
                // The field is both fallback and target: a missing or malformed key puts back the
                // value it already had.
                auto &field = record.*member;
                using T = std::remove_reference_t<decltype(field)>;
                // The limit is applied after the read, so StaleAfter=-5 gives 0.
                if constexpr (std::is_same_v<T, int>)
                    field = k.atLeastZero ? std::max(0, ini.readInteger(section, key, field))
                                          : ini.readInteger(section, key, field);
                else if constexpr (std::is_same_v<T, bool>)
                    field = ini.readBool(section, key, field);
                else if constexpr (std::is_same_v<T, float>)
                    field = ini.readFloat(section, key, field);
                else
                    field = ini.readString(section, key, field);
            },
            k.field);
    }
    return record;
}

template <class Record>
void WriteIniKeys(IniFile &ini, std::span<const IniKey<Record>> keys, const Record &values)
{
    for (const IniKey<Record> &k : keys) {
        // A skipped key's line is left as it is: an empty alarmList does not erase a value already
        // in the file.
        if (!k.inDefaultFile && !holdsText(k, values))
            continue;
        const QString section = QString::fromLatin1(k.section);
        const QString key = QString::fromLatin1(k.key);
        std::visit(
            [&](auto member) {
                const auto &field = values.*member;
                using T = std::remove_cvref_t<decltype(field)>;
                // The type is tested at compile time, so each branch is compiled only for the
                // fields it fits. A bool is stored as 1 or 0.
                if constexpr (std::is_same_v<T, int>)
                    ini.writeInteger(section, key, field);
                else if constexpr (std::is_same_v<T, bool>)
                    ini.writeInteger(section, key, field ? 1 : 0);
                else if constexpr (std::is_same_v<T, float>)
                    ini.writeString(section, key, QString::number(field));
                else
                    ini.writeString(section, key, field);
            },
            k.field);
    }
}

// The header only declares the templates, so each record type needs its instantiations here;
// without them, callers in other units would not link.
template WindowPlacement ReadIniKeys(const IniFile &, std::span<const IniKey<WindowPlacement>>);
template ConnectionSettings ReadIniKeys(const IniFile &, std::span<const IniKey<ConnectionSettings>>);
template AppSettings ReadIniKeys(const IniFile &, std::span<const IniKey<AppSettings>>);
template void WriteIniKeys(IniFile &, std::span<const IniKey<WindowPlacement>>, const WindowPlacement &);
template void WriteIniKeys(IniFile &, std::span<const IniKey<ConnectionSettings>>, const ConnectionSettings &);
template void WriteIniKeys(IniFile &, std::span<const IniKey<AppSettings>>, const AppSettings &);

} // namespace orvek
