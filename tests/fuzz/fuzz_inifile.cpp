// INI parsing on arbitrary bytes: an unchanged file writes back byte for byte; every
// typed read, the write the viewer does on closing and reading the written file again
// neither crash nor change what is read.
#include "config/IniFile.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace orvek;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

struct Name {
    const char *section;
    const char *key;
};

// The names the program reads, in the case they are written in.
constexpr Name Names[] = {
    {"DataBase", "Name"}, {"DataBase", "Password"}, {"DataBase", "User"},  {"DataBase", "Host"},
    {"DataBase", "Table"}, {"Config", "Path"},      {"View", "Refresh"},   {"View", "ActiveOnly"},
    {"View", "FullName"}, {"Chart", "Min"},         {"Chart", "Max"},      {"Chart", "Scale"},
    {"Chart", "Zoom"},    {"Reports", "Path"},      {"Reports", "User"},   {"Reports", "AllCharts"},
    {"Application", "ScreenTop"}, {"Application", "ScreenState"}};

QString text(const char *latin) { return QString::fromLatin1(latin); }

void readAll(const IniFile &ini)
{
    for (const Name &n : Names) {
        const QString section = text(n.section), key = text(n.key);
        const std::optional<QString> value = ini.value(section, key);
        check(ini.readString(section, key, text("-")) == value.value_or(text("-")));
        check(value || ini.readInteger(section, key, 42) == 42);
        if (value) {
            if (const std::optional<int> number = IniFile::parseInteger(*value); number && !value->startsWith(u'0'))
                check(IniFile::parseInteger(QString::number(*number)) == number);
        }
        ini.readBool(section, key, true);
        const float f = ini.readFloat(section, key, 1.5f);
        check(std::isfinite(f));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    IniFile ini = IniFile::fromBytes(bytes);
    check(ini.toBytes() == bytes);
    readAll(ini);

    const QString application = text("Application"), top = text("ScreenTop");
    ini.writeInteger(application, top, -120);
    check(ini.readInteger(application, top, 0) == -120);
    const IniFile again = IniFile::fromBytes(ini.toBytes());
    readAll(again);
    for (const Name &n : Names)
        check(again.value(text(n.section), text(n.key)) == ini.value(text(n.section), text(n.key)));
    return 0;
}
