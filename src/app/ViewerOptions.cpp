/*
 * Turns the viewer's command line into a ViewerOptions value or a one-line error, and supplies the
 * usage and version texts. Parsing has no side effects: nothing is printed and no folder is
 * checked, so the caller may parse more than once and decides what to do with the result.
 */
#include "app/ViewerOptions.h"

#include "common/VersionInfo.h"

#include <QCommandLineParser>

namespace orvek {

QString ViewerUsageText()
{
    return QStringLiteral(
        "Usage: orvek-viewer [--config-dir DIR]\n"
        "Shows the live view, the period history and the reports of one measurement table.\n"
        "\n"
        "Options:\n"
        "  --config-dir DIR   folder with settings.ini, connection.ini, config.ini and the\n"
        "                     Reports folder (it must exist); missing INI files are\n"
        "                     created there with their defaults\n"
        "                     default: the program's folder, or, for the program installed\n"
        "                     by the package, $XDG_CONFIG_HOME/orvek-viewer (else\n"
        "                     ~/.config/orvek-viewer)\n"
        "  --version          show the version\n"
        "  --help             show this text\n");
}

QString ViewerVersionText()
{
    return QStringLiteral("orvek-viewer ") + ProgramVersion() + QLatin1Char('\n');
}

ViewerOptionsResult ParseViewerOptions(const QStringList &arguments)
{
    auto fail = [](const QString &message) { return ViewerOptionsResult{std::nullopt, message}; };

    QCommandLineParser parser;
    // Lets -config-dir DIR work like --config-dir DIR; by default Qt reads a single-dash word as a
    // run of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    const QCommandLineOption configDir(QStringLiteral("config-dir"), {}, QStringLiteral("DIR"));
    parser.addOptions({help, version, configDir});

    // The parser skips the first entry as the program's name.
    if (!parser.parse(QStringList{QStringLiteral("orvek-viewer")} + arguments))
        return fail(parser.errorText());
    // Parse errors and stray arguments are returned before help or version is looked at, so
    // "--help extra" is an error.
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument: ") + parser.positionalArguments().first());

    ViewerOptions options;
    // Help wins when both help and version are given.
    if (parser.isSet(help))
        options.action = ViewerOptions::Action::ShowHelp;
    else if (parser.isSet(version))
        options.action = ViewerOptions::Action::ShowVersion;
    if (parser.isSet(configDir)) {
        options.configDir = parser.value(configDir);
        // An explicit empty value, as in "--config-dir=", is refused because an empty configDir
        // stands for the default folder.
        if (options.configDir.isEmpty())
            return fail(QStringLiteral("--config-dir needs a folder"));
    }
    return {options, {}};
}

} // namespace orvek
