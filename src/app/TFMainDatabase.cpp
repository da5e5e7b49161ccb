#include "app/TFMain.h"

#include "app/ErrorGuard.h"
#include "app/Prompts.h"
#include "common/CaughtError.h"
#include "db/CDataBase.h"
#include "db/ConnectionAbort.h"
#include "history/PeriodFetch.h"
#include "historyview/ReportsTab.h"

#include <QDir>
#include <QLabel>
#include <QThread>
#include <QTimer>
#include <memory>

namespace orvek {

namespace {

constexpr int MaxConnectRetryMs = 30000;

} // namespace

// One attempt to open the database, run on a worker: the connection and the oldest reading
// for the period's start, then the connection released (the window keeps only its login).
struct TFMain::ConnectAttempt {
    CDataBase db;
    QString table;
    bool opened = false;
    QDateTime oldest;
    std::exception_ptr presetError;

    void run()
    {
        opened = db.Connect() == 0;
        if (!opened)
            return;
        try {
            oldest = OldestReadingOrNow(db, table);
        } catch (...) {
            presetError = std::current_exception();
        }
        db.ReleaseConnection();
    }
};

void TFMain::ConnectDatabase()
{
    if (!deviceListLoaded) {
        showConnectFailure(QString(), false);
        emit connectAttemptEnded(false);
        return;
    }
    database->SetParameters(connectionSettings.user, connectionSettings.password, connectionSettings.host,
                            connectionSettings.name);
    database->SetTls(connectionSettings.tls);
    startConnectAttempt(std::nullopt);
}

void TFMain::startConnectAttempt(std::optional<unsigned int> timeoutSeconds)
{
    if (m_connectAttempt)
        return;
    // The attempt may wait for a connect time-out or a server that hangs: the window goes on
    // painting meanwhile, and a close cuts the attempt's link.
    auto attempt = std::make_shared<ConnectAttempt>();
    attempt->db.CopyParameters(*database);
    if (timeoutSeconds)
        attempt->db.SetTimeouts(*timeoutSeconds, *timeoutSeconds);
    m_connectAbort = std::make_shared<ConnectionAbort>();
    attempt->db.SetAbort(m_connectAbort);
    attempt->table = connectionSettings.table;
    QThread *thread = QThread::create([attempt] { attempt->run(); });
    thread->setParent(this);
    m_connectAttempt = thread;
    connect(thread, &QThread::finished, this, [this, thread, attempt] {
        thread->deleteLater();
        m_connectAttempt = nullptr;
        if (m_closing)
            return;
        if (attempt->opened) {
            database->TakeReleasedState(attempt->db);
            RunGuarded([&] { databaseOpened(*attempt); });
        } else
            showConnectFailure(attempt->db.lastError(), attempt->db.lastFailureUnreachable());
        emit connectAttemptEnded(attempt->opened);
    });
    thread->start();
}

void TFMain::showConnectFailure(const QString &reason, bool unreachable)
{
    if (deviceListLoaded)
        showServerInUse(QString());
    StatusBarField->setText(QStringLiteral("Baza danych: -"));
    setStatusLine(deviceListLoaded ? QStringLiteral("Błąd połączenia z baza danych.")
                                   : QStringLiteral("Błąd pliku konfiguracyjnego."),
                  false);
    // The client library's reason (server, TLS, login, host), the password masked.
    LabelStatus->setToolTip(reason);
    setCommandPanelEnabled(false);
    if (!deviceListLoaded)
        showConfigurationHelp();
    else
        scheduleConnectRetry(unreachable);
}

void TFMain::databaseOpened(const ConnectAttempt &attempt)
{
    showServerInUse(database->serverInUse());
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
    createLiveUpdater(); // before the preset, which may have failed: the live view still refreshes
    // A failed preset is shown once the later steps have run: it stops none of them.
    if (!attempt.presetError)
        reportsTab->setPeriodStart(attempt.oldest);
    RunGuarded([&] { RefreshLiveView(connectionSettings.table, false); });
    startRefreshTimer();
    RefreshLiveView(connectionSettings.table, true);
    if (attempt.presetError)
        ShowErrorBox(CaughtErrorText(attempt.presetError));
}

void TFMain::scheduleConnectRetry(bool unreachable)
{
    const int everyRefresh = appSettings.refresh > 0
        ? int(std::min<qint64>(qint64(appSettings.refresh) * 1000, MaxConnectRetryMs))
        : MaxConnectRetryMs;
    if (!m_connectRetry) {
        m_connectRetry = new QTimer(this);
        m_connectRetry->setSingleShot(true);
        connect(m_connectRetry, &QTimer::timeout, this, &TFMain::retryConnect);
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

void TFMain::retryConnect()
{
    if (database->connected())
        return;
    startConnectAttempt(unsigned(std::clamp(m_connectRetryMs / 1000, 2, 10)));
}

void TFMain::endConnectAttempt()
{
    m_closing = true;
    if (m_connectRetry)
        m_connectRetry->stop();
    if (!m_connectAttempt)
        return;
    if (m_connectAbort)
        m_connectAbort->abort();
    m_connectAttempt->wait(); // a connect still under way is bounded by its time-out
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
