#include "app/TFMain.h"

#include "app/Prompts.h"
#include "db/CDataBase.h"
#include "historyview/ReportsTab.h"

#include <QDir>
#include <QLabel>

namespace orvek {

void TFMain::ConnectDatabase()
{
    bool opened = false;
    if (deviceListLoaded) {
        database->SetParameters(connectionSettings.user, connectionSettings.password,
                                connectionSettings.host, connectionSettings.name);
        database->SetTls(connectionSettings.tls);
        opened = database->Connect() == 0;
        showServerInUse(database->serverInUse());
    }
    if (!opened) {
        StatusBarField->setText(QStringLiteral("Baza danych: -"));
        setStatusLine(deviceListLoaded ? QStringLiteral("Błąd połączenia z baza danych.")
                                       : QStringLiteral("Błąd pliku konfiguracyjnego."),
                      false);
        setCommandPanelEnabled(false);
        if (!deviceListLoaded)
            showConfigurationHelp();
        return;
    }
    StatusBarField->setText(QStringLiteral("Baza danych :: ") + connectionSettings.name
                            + QStringLiteral(" :: ") + connectionSettings.user
                            + QStringLiteral(" :: ****"));
    setStatusLine(QStringLiteral("Połączono poprawnie z bazą daych."), true);
    setCommandPanelEnabled(true);

    BuildLiveView(devices.count());
    BuildDataTables(devices.count());
    createLiveUpdater(); // before the preset, which may fail: the live view still refreshes
    PresetPeriodStart(connectionSettings.table);
    RefreshLiveView(connectionSettings.table, false);
    startRefreshTimer();
    RefreshLiveView(connectionSettings.table, true);
}

void TFMain::showConfigurationHelp()
{
    // Which file to edit, and where: a first start has only the files made with defaults.
    const QString folder = QDir::toNativeSeparators(m_appFolder);
    const QString file = QDir::toNativeSeparators(connectionIniPath);
    LabelStatus->setToolTip(QStringLiteral("Nie wczytano listy urządzeń. Uzupełnij plik ") + file);
    reportsTab->showSetupNote(
        QStringLiteral("<p><b>Brak konfiguracji połączenia.</b></p>"
                       "<p>W pliku <b>connection.ini</b> w folderze<br><tt>%1</tt><br>"
                       "wpisz dane bazy danych (sekcja [DataBase]) i ścieżkę pliku listy urządzeń "
                       "(sekcja [Config], klucz Path), a potem uruchom program ponownie.</p>"
                       "<p><a href=\"folder\">Otwórz folder konfiguracji</a></p>")
            .arg(folder.toHtmlEscaped()));
}

void TFMain::showServerInUse(const QString &server)
{
    if (!database->hasServerList())
        return;
    ServerField->setText(QStringLiteral("Serwer: ") + (server.isEmpty() ? QStringLiteral("-") : server));
    ServerField->setVisible(true);
}

} // namespace orvek
