#include "app/TFMain.h"

#include "app/ErrorGuard.h"
#include "app/Prompts.h"
#include "common/CaughtError.h"
#include "db/CDataBase.h"
#include "historyview/ReportsTab.h"

#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <memory>

namespace orvek {

namespace {

constexpr int MaxConnectRetryMs = 30000;

} // namespace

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
        // The client library's reason (server, TLS, login, host), the password masked.
        LabelStatus->setToolTip(deviceListLoaded ? database->lastError() : QString());
        setCommandPanelEnabled(false);
        if (!deviceListLoaded)
            showConfigurationHelp();
        else
            scheduleConnectRetry(database->lastFailureUnreachable());
        return;
    }
    if (m_connectRetry)
        m_connectRetry->stop();
    LabelStatus->setToolTip(QString());
    StatusBarField->setText(QStringLiteral("Baza danych :: ") + connectionSettings.name
                            + QStringLiteral(" :: ") + connectionSettings.user
                            + QStringLiteral(" :: ****"));
    setStatusLine(QStringLiteral("Połączono poprawnie z bazą daych."), true);
    setCommandPanelEnabled(true);

    BuildLiveView(devices.count());
    BuildDataTables(devices.count());
    createLiveUpdater(); // before the preset, which may fail: the live view still refreshes
    // A failed preset is shown once the later steps have run: it stops none of them.
    std::exception_ptr presetError;
    try {
        PresetPeriodStart(connectionSettings.table);
    } catch (...) {
        presetError = std::current_exception();
    }
    RunGuarded([&] { RefreshLiveView(connectionSettings.table, false); });
    // From here on the window only hands its login to the workers (live passes, fetch):
    // its own connection would count against the account's connection limit.
    database->ReleaseConnection();
    startRefreshTimer();
    RefreshLiveView(connectionSettings.table, true);
    if (presetError)
        ShowErrorBox(CaughtErrorText(presetError));
}

void TFMain::scheduleConnectRetry(bool unreachable)
{
    const int everyRefresh = appSettings.refresh > 0
        ? int(std::min<qint64>(qint64(appSettings.refresh) * 1000, MaxConnectRetryMs))
        : MaxConnectRetryMs;
    if (!m_connectRetry) {
        m_connectRetry = new QTimer(this);
        m_connectRetry->setSingleShot(true);
        connect(m_connectRetry, &QTimer::timeout, this, &TFMain::probeServer);
        m_connectRetryMs = everyRefresh;
    }
    // While no server answers at all (a refused or unreachable address costs nothing) every
    // refresh interval, so a server that comes up is used at once; a server that answers
    // and refuses (login, TLS, connection limit) is asked less and less often, up to 30 s.
    else if (unreachable)
        m_connectRetryMs = everyRefresh;
    else
        m_connectRetryMs = std::min(m_connectRetryMs * 2, MaxConnectRetryMs);
    m_connectRetry->start(m_connectRetryMs);
}

void TFMain::probeServer()
{
    if (m_connectProbe || database->connected())
        return;
    // The attempt may wait for a connect time-out: it runs on a worker, and only a server
    // that answered is opened again here.
    auto probe = std::make_shared<CDataBase>();
    probe->CopyParameters(*database);
    const unsigned int timeout = unsigned(std::clamp(m_connectRetryMs / 1000, 2, 10));
    probe->SetTimeouts(timeout, timeout);
    auto opened = std::make_shared<bool>(false);
    m_connectProbe = QThread::create([probe, opened] {
        *opened = probe->Connect() == 0;
        probe->Disconnect();
    });
    connect(m_connectProbe, &QThread::finished, this, [this, probe, opened] {
        m_connectProbe->deleteLater();
        m_connectProbe = nullptr;
        if (*opened)
            RunGuarded([&] { ConnectDatabase(); });
        else {
            LabelStatus->setToolTip(probe->lastError());
            scheduleConnectRetry(probe->lastFailureUnreachable());
        }
    });
    m_connectProbe->start();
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
