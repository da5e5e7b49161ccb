#include "reportcli/ConfigurationCheck.h"
#include "reportcli/ReportJob.h"
#include "reportcli/ReportOptions.h"
#include "common/VersionInfo.h"
#include "common/LocaleRules.h"
#include "common/NaiveDateTime.h"
#include "config/ConfigFolder.h"

#include <QApplication>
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

    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    const ReportOptionsResult parsed =
        ParseReportOptions(arguments, naiveNow(), ConfigFolderOfThisProgram({}));
    if (!parsed.options) {
        err << "orvek-report: " << parsed.error << " (see orvek-report --help)\n";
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
