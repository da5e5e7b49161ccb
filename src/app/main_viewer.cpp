/*
 * Starts the viewer: answers version and help requests, settles the configuration folder, creates
 * the main window and runs the event loop behind a splash. Arguments are parsed twice, first raw
 * and then after Qt has removed its own options, and only the second parse reports errors. The
 * folder must be ready before the window is constructed with it.
 */
#include "app/ErrorGuard.h"
#include "app/TFIntro.h"
#include "app/TFMain.h"
#include "app/LightStyle.h"
#include "app/ViewerOptions.h"
#include "config/ConfigFolder.h"

#include <QFileInfo>
#include <QPointer>
#include <cstdio>

using namespace orvek;

namespace {

constexpr int kBadArguments = 2;

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

// --version and --help are answered without a display.
bool answered(const ViewerOptionsResult &parsed)
{
    // A failed parse counts as not answered, so the caller decides whether to report it.
    if (!parsed.options || parsed.options->action == ViewerOptions::Action::Run)
        return false;
    print(stdout, parsed.options->action == ViewerOptions::Action::ShowVersion ? ViewerVersionText()
                                                                               : ViewerUsageText());
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList rawArguments;
    for (int i = 1; i < argc; ++i)
        rawArguments << QString::fromLocal8Bit(argv[i]);
    // An error is passed over here because the list may still hold Qt's options, such as
    // -platform, which the second parse no longer sees.
    if (answered(ParseViewerOptions(rawArguments)))
        return 0;

    ReportUncaughtErrors();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ORVEK Viewer"));
    QGuiApplication::setDesktopFileName(QStringLiteral("orvek-viewer"));
    QApplication::setQuitOnLastWindowClosed(true);

    // Qt has taken its own options (-platform, -style, ...) out by now.
    QStringList arguments = QCoreApplication::arguments();
    // The first entry is the program name, which the parser does not expect.
    arguments.removeFirst();
    const ViewerOptionsResult parsed = ParseViewerOptions(arguments);
    if (!parsed.options) {
        print(stderr, QStringLiteral("orvek-viewer: %1 (see orvek-viewer --help)\n").arg(parsed.error));
        return kBadArguments;
    }
    if (answered(parsed))
        return 0;
    const QString configFolder = ConfigFolderOfThisProgram(parsed.options->configDir);
    // Only a folder named on the command line must already exist; a default one may be missing and
    // is left to EnsureConfigFolder.
    if (!parsed.options->configDir.isEmpty() && !QFileInfo(configFolder).isDir()) {
        print(stderr, QStringLiteral("orvek-viewer: --config-dir: folder does not exist: \"%1\"\n")
                          .arg(parsed.options->configDir));
        return kBadArguments;
    }
    // A folder that cannot be made shows up as the INI file error of the creation step.
    EnsureConfigFolder(configFolder);

    ApplyLightStyle(app);
    InstallPolishQtTexts(app);

    TFMain main(configFolder);
    RunGuarded([&] { main.FormCreate(); });
    // Creation can ask for an end before any window is shown; the event loop is then not entered.
    if (main.terminateRequested())
        return 0;

    // Becomes null once the window is destroyed, so a late splash callback does nothing.
    QPointer<TFMain> window(&main);
    auto *splash = new TFIntro([window] {
        if (window)
            window->ShowThenConnect();
    });
    splash->show();
    app.exec();
    return 0;
}
