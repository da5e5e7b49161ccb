#include "config/Settings.h"

#include "common/AppError.h"
#include "config/IniFile.h"
#include "config/SettingsKeys.h"

#include <QFileInfo>

namespace orvek {

namespace {

template <class Record>
IniFile defaultIni(std::span<const IniKey<Record>> keys)
{
    IniFile ini;
    WriteIniKeys(ini, keys, Record());
    return ini;
}

// Creates the file with `defaults` when it does not exist, then reads it. A file that
// exists but cannot be read gives every key its default.
IniFile ensureAndRead(const QString &path, const IniFile &defaults, bool ownerOnly)
{
    if (!QFileInfo::exists(path))
        defaults.createNew(path, ownerOnly);
    return IniFile::read(path).value_or(IniFile());
}

ConnectionSettings connectionFrom(const IniFile &ini)
{
    ConnectionSettings s = ReadIniKeys(ini, ConnectionKeys());
    s.tls = readConnectionTls(ini);
    return s;
}

AppSettings appFrom(const IniFile &ini)
{
    return ReadIniKeys(ini, AppKeys());
}

} // namespace

WindowPlacement LoadWindowPlacement(const QString &settingsIniPath)
{
    const IniFile ini = ensureAndRead(settingsIniPath, defaultIni(WindowPlacementKeys()), false);
    return ReadIniKeys(ini, WindowPlacementKeys());
}

void SaveWindowPlacement(const QString &settingsIniPath, const WindowPlacement &placement)
{
    IniFile ini;
    if (QFileInfo::exists(settingsIniPath)) {
        // Rewriting a file that could not be read would lose its other lines.
        auto existing = IniFile::read(settingsIniPath);
        if (!existing)
            throw AppError(QStringLiteral("Nie można zapisać pliku: ") + settingsIniPath);
        ini = std::move(*existing);
    }
    WriteIniKeys(ini, WindowPlacementKeys(), placement);
    ini.save(settingsIniPath);
}

ConnectionSettings LoadConnectionSettings(const QString &connectionIniPath)
{
    // The file holds the database password: a file the program creates is its owner's only.
    return connectionFrom(ensureAndRead(connectionIniPath, defaultIni(ConnectionKeys()), true));
}

AppSettings LoadAppSettings(const QString &configIniPath)
{
    return appFrom(ensureAndRead(configIniPath, defaultIni(AppKeys()), false));
}

bool ReadConnectionSettings(const QString &connectionIniPath, ConnectionSettings &out)
{
    const auto ini = IniFile::read(connectionIniPath);
    if (!ini)
        return false;
    out = connectionFrom(*ini);
    return true;
}

bool ReadAppSettings(const QString &configIniPath, AppSettings &out)
{
    const auto ini = IniFile::read(configIniPath);
    if (!ini)
        return false;
    out = appFrom(*ini);
    return true;
}

} // namespace orvek
