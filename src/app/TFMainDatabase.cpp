#include "app/TFMain.h"

#include "db/CDataBase.h"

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

void TFMain::showServerInUse(const QString &server)
{
    if (!database->hasServerList())
        return;
    ServerField->setText(QStringLiteral("Serwer: ") + (server.isEmpty() ? QStringLiteral("-") : server));
    ServerField->setVisible(true);
}

} // namespace orvek
