#include "config/Settings.h"

#include <algorithm>

#include "config/IniFile.h"

#include "common/AppError.h"

#include <QFileInfo>

#include <algorithm>

namespace orvek {

namespace {

const QString application = QStringLiteral("Application");
const QString dataBase = QStringLiteral("DataBase");
const QString configSection = QStringLiteral("Config");
const QString view = QStringLiteral("View");
const QString chart = QStringLiteral("Chart");
const QString reports = QStringLiteral("Reports");

void writePlacement(IniFile &ini, const WindowPlacement &placement)
{
    ini.writeInteger(application, QStringLiteral("ScreenTop"), placement.top);
    ini.writeInteger(application, QStringLiteral("ScreenLeft"), placement.left);
    ini.writeInteger(application, QStringLiteral("ScreenWidth"), placement.width);
    ini.writeInteger(application, QStringLiteral("ScreenHeight"), placement.height);
    ini.writeInteger(application, QStringLiteral("ScreenState"), placement.state);
}

IniFile defaultConnectionIni()
{
    IniFile ini;
    for (const char *key : {"Name", "Password", "User", "Host", "Table"})
        ini.writeString(dataBase, QString::fromLatin1(key), QString());
    ini.writeString(configSection, QStringLiteral("Path"), QString());
    return ini;
}

IniFile defaultAppIni()
{
    const AppSettings defaults;
    IniFile ini;
    ini.writeInteger(view, QStringLiteral("Refresh"), defaults.refresh);
    ini.writeInteger(view, QStringLiteral("ActiveOnly"), defaults.activeOnly ? 1 : 0);
    ini.writeInteger(view, QStringLiteral("FullName"), defaults.fullName ? 1 : 0);
    ini.writeString(chart, QStringLiteral("Min"), QString::number(defaults.chartMin));
    ini.writeString(chart, QStringLiteral("Max"), QString::number(defaults.chartMax));
    ini.writeInteger(chart, QStringLiteral("Scale"), defaults.chartScale);
    ini.writeInteger(chart, QStringLiteral("Zoom"), defaults.chartZoom);
    ini.writeString(reports, QStringLiteral("Path"), defaults.reportsPath);
    ini.writeString(reports, QStringLiteral("User"), defaults.reportsUser);
    ini.writeInteger(reports, QStringLiteral("AllCharts"), defaults.allCharts);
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
    ConnectionSettings s;
    s.name = ini.readString(dataBase, QStringLiteral("Name"), QString());
    s.password = ini.readString(dataBase, QStringLiteral("Password"), QString());
    s.user = ini.readString(dataBase, QStringLiteral("User"), QString());
    s.host = ini.readString(dataBase, QStringLiteral("Host"), QString());
    s.table = ini.readString(dataBase, QStringLiteral("Table"), QString());
    s.configPath = ini.readString(configSection, QStringLiteral("Path"), QString());
    s.tls = readConnectionTls(ini);
    return s;
}

AppSettings appFrom(const IniFile &ini)
{
    const AppSettings d;
    AppSettings s;
    s.refresh = ini.readInteger(view, QStringLiteral("Refresh"), d.refresh);
    s.activeOnly = ini.readBool(view, QStringLiteral("ActiveOnly"), d.activeOnly);
    s.fullName = ini.readBool(view, QStringLiteral("FullName"), d.fullName);
    s.chartMin = ini.readFloat(chart, QStringLiteral("Min"), d.chartMin);
    s.chartMax = ini.readFloat(chart, QStringLiteral("Max"), d.chartMax);
    s.chartScale = ini.readInteger(chart, QStringLiteral("Scale"), d.chartScale);
    s.chartZoom = ini.readInteger(chart, QStringLiteral("Zoom"), d.chartZoom);
    s.reportsPath = ini.readString(reports, QStringLiteral("Path"), d.reportsPath);
    s.reportsUser = ini.readString(reports, QStringLiteral("User"), d.reportsUser);
    s.allCharts = ini.readInteger(reports, QStringLiteral("AllCharts"), d.allCharts);
    s.memoryLimitMb = std::max(0, ini.readInteger(view, QStringLiteral("MemoryLimit"), d.memoryLimitMb));
    s.staleAfter = std::max(0, ini.readInteger(view, QStringLiteral("StaleAfter"), d.staleAfter));
    return s;
}

} // namespace

WindowPlacement LoadWindowPlacement(const QString &settingsIniPath)
{
    IniFile defaults;
    writePlacement(defaults, WindowPlacement());
    const IniFile ini = ensureAndRead(settingsIniPath, defaults, false);
    const WindowPlacement d;
    WindowPlacement p;
    p.top = ini.readInteger(application, QStringLiteral("ScreenTop"), d.top);
    p.left = ini.readInteger(application, QStringLiteral("ScreenLeft"), d.left);
    p.width = ini.readInteger(application, QStringLiteral("ScreenWidth"), d.width);
    p.height = ini.readInteger(application, QStringLiteral("ScreenHeight"), d.height);
    p.state = ini.readInteger(application, QStringLiteral("ScreenState"), d.state);
    return p;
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
    writePlacement(ini, placement);
    ini.save(settingsIniPath);
}

ConnectionSettings LoadConnectionSettings(const QString &connectionIniPath)
{
    // The file holds the database password: a file the program creates is its owner's only.
    return connectionFrom(ensureAndRead(connectionIniPath, defaultConnectionIni(), true));
}

AppSettings LoadAppSettings(const QString &configIniPath)
{
    return appFrom(ensureAndRead(configIniPath, defaultAppIni(), false));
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
