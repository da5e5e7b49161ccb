#include "app/ErrorGuard.h"
#include "app/TFIntro.h"
#include "app/TFMain.h"
#include "app/LightStyle.h"

#include <QPointer>

using namespace orvek;

int main(int argc, char *argv[])
{
    GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ORVEK Viewer"));
    QApplication::setQuitOnLastWindowClosed(true);
    ApplyLightStyle(app);
    InstallPolishQtTexts(app);

    TFMain main(QCoreApplication::applicationDirPath());
    RunGuarded([&] { main.FormCreate(); });
    if (main.terminateRequested())
        return 0;

    QPointer<TFMain> window(&main);
    auto *splash = new TFIntro([window] {
        if (!window)
            return;
        window->show();
        RunGuarded([&] { window->ConnectDatabase(); });
    });
    splash->show();
    app.exec();
    return 0;
}
