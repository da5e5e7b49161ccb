#include "reportcli/ConfigurationCheck.h"
#include "reportcli/ReportJob.h"
#include "reportcli/ReportOptions.h"
#include "reportcli/ReportText.h"
#include "common/VersionInfo.h"
#include "common/LocaleRules.h"
#include "common/NaiveDateTime.h"
#include "config/ConfigFolder.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QTextStream>
#include <cstdio>
#ifdef Q_OS_WIN
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

using namespace orvek;

namespace {

// Standard error carries this program's own messages: Qt's notes and warnings (such as a
// missing XDG_RUNTIME_DIR under cron) are dropped, its critical errors kept.
void qtMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "orvek-report: %s\n", qPrintable(message));
}

} // namespace

int main(int argc, char *argv[])
{
    qInstallMessageHandler(qtMessages);
    // Scheduled runs have no display: draw offscreen then.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvek-report"));
    LocaleRules::current(); // the system locale, as the viewer takes it
    // Messages in the language of the system's locale: Polish where there is a translation,
    // else English; Qt's own (the option parser's) too.
    QTranslator messages;
    if (messages.load(QLocale::system(), QStringLiteral("orvek-report"), QStringLiteral("_"), QStringLiteral(":/i18n")))
        QCoreApplication::installTranslator(&messages);
    QTranslator qtTexts;
    if (messages.language().startsWith(QLatin1String("pl"))
        && qtTexts.load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);

    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    const ReportOptionsResult parsed =
        ParseReportOptions(arguments, naiveNow(), ConfigFolderOfThisProgram({}));
    if (!parsed.options) {
        err << "orvek-report: " << ReportText::tr("%1 (see orvek-report --help)").arg(parsed.error) << '\n';
        return exitcode::BadArguments;
    }
    if (parsed.options->help) {
        out << ReportUsageText();
        return exitcode::Done;
    }
    if (parsed.options->version) {
        out << "orvek-report " << ProgramVersion() << '\n';
        return exitcode::Done;
    }
    if (parsed.options->check)
        return RunConfigurationCheck(*parsed.options, out);
    return RunReportJob(*parsed.options, out, err, isatty(fileno(stderr)) != 0);
}
