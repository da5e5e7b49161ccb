// The live view under server trouble with Refresh=2, through a loopback fault relay in front
// of the private server: how long until the screen tells the truth.
//   truth_hung_ms          the only server hangs -> every row marked not current
//   failover_hung_ms       the first of two servers hangs -> a fresh value from the second
//   failover_closed_ms     the first of two servers goes down -> a fresh value from the second
//   late_server_connect_ms the window started with the server down; the server comes up ->
//                          the live view filled
// Each is the worst of three runs, the fault coming at a different point of the refresh cycle.
#include "BenchLine.h"
#include "FaultRelay.h"
#include "TestDatabase.h"
#include "TestLocale.h"
#include "TestRuntimeFolder.h"
#include "app/TFMain.h"
#include "db/CDataBase.h"
#include "db/ServerSetAside.h"
#include "live/LiveErrorBox.h"
#include "live/LiveUpdater.h"
#include "live/LiveView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace orvek;

namespace {

constexpr int RefreshMs = 2000;
constexpr int Devices = 20;
constexpr int Runs = 3;
const QString Password = QStringLiteral("Pomiar-Prawdy-1");

class SilentBox final : public LiveErrorBox {
public:
    void show(const QString &) override { m_open = true; }
    bool isOpen() const override { return m_open; }
    void close() override { m_open = false; }

private:
    bool m_open = false;
};

DeviceTable devices()
{
    DeviceTable table;
    for (int i = 0; i < Devices; ++i) {
        DeviceRecord d;
        d.dev_name = QStringLiteral("D%1").arg(i, 2, 10, QLatin1Char('0'));
        d.dev_name_ext = d.dev_name;
        d.dev_group = QStringLiteral("G1");
        d.dev_val_unit = QStringLiteral("°C");
        d.dev_decimal = 1;
        table.append(d);
    }
    return table;
}

// Milliseconds until `done` holds, waiting at most `limitMs`; -1 when it never did.
qint64 msUntil(const std::function<bool()> &done, int limitMs = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return -1;
        QTest::qWait(5);
    }
    return clock.elapsed();
}

quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

struct Bench {
    test::TestDatabase db{QStringLiteral("bench_truth")};
    QString user;
    DeviceTable table = devices();
    int nextValue = 1000;

    Bench()
    {
        db.createMeasurementTable();
        db.exec(QStringLiteral("INSERT INTO pomiary (DT, SENSOR, VALUE) SELECT NOW(), CONCAT('G1_D', LPAD(seq, 2, '0')), seq"
                               " FROM seq_0_to_%1").arg(Devices - 1));
        user = db.readOnlyUser(Password);
    }
    QString insertValue()
    {
        const int value = ++nextValue;
        db.exec(QStringLiteral("INSERT INTO pomiary (DT, SENSOR, VALUE) VALUES (NOW() + INTERVAL %1 SECOND, 'G1_D00', %1)")
                    .arg(value));
        return QStringLiteral("%1,0 °C").arg(value);
    }

    // One run of a live view over `hosts`; `fault` starts the trouble, `done` tells when the
    // screen shows the truth. The fault comes `phaseMs` after a good pass.
    qint64 liveRun(const QString &hosts, int phaseMs, const std::function<void()> &fault,
                   const std::function<bool(LiveView &, const QString &)> &done)
    {
        ServerSetAside::clear();
        CDataBase login;
        login.SetParameters(user, Password, hosts, db.name());
        if (login.Connect() != 0)
            return -1;
        LiveView view(nullptr);
        view.build(table, true);
        SilentBox box;
        LiveUpdater updater(login, QStringLiteral("pomiary"), table, view, &box);
        updater.start(RefreshMs);
        QSignalSpy refreshed(&updater, &LiveUpdater::refreshed);
        updater.refresh();
        if (!refreshed.wait(10000))
            return -1;
        QTest::qWait(phaseMs);
        const QString fresh = insertValue();
        fault();
        const qint64 ms = msUntil([&] { return done(view, fresh); });
        updater.shutDown();
        return ms;
    }
};

bool everyRowNotCurrent(LiveView &view, const QString &)
{
    const LiveViewModel &model = view.model();
    if (!model.notCurrent())
        return false;
    for (int i = 0; i < model.liveRowCount(); ++i) {
        if (!model.staleAge(i))
            return false;
    }
    return true;
}

bool freshValueShown(LiveView &view, const QString &fresh)
{
    return view.model().text(QStringLiteral("ViewValue_0000")) == fresh && !view.model().notCurrent();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// The window is started while nothing answers at the server's address; the server comes up
// `upAfterMs` later.
qint64 lateServerRun(Bench &bench, int upAfterMs)
{
    const quint16 nowhere = closedPort();
    test::FaultRelay relay(nowhere);
    QTemporaryDir folder;
    const QByteArray list = "dev_enable;dev_group;dev_name;dev_name_ext;dev_project;dev_stage;dev_ip;dev_port;dev_protocol;"
                            "dev_slave_id;dev_function;dev_address;dev_datatype;dev_decimal;dev_alarm_low;dev_alarm_his;"
                            "dev_alarm_high;dev_alarm_lowlow;dev_alarm_hishis;dev_alarm_highhigh;dev_min_val;dev_max_val;"
                            "dev_val_type;dev_val_unit;dev_val_color;dev_description\r\n"
                            "1;G1;D00;Czujnik;P;E;;;;;;;;1;10;0,5;30;5;0,5;35;-;-;T;°C;#FF0000;opis\r\n";
    writeFile(folder.filePath(QStringLiteral("urzadzenia.csv")), list);
    writeFile(folder.filePath(QStringLiteral("connection.ini")),
              "[DataBase]\r\nName=" + bench.db.name().toUtf8() + "\r\nPassword=" + Password.toUtf8() + "\r\nUser="
                  + bench.user.toUtf8() + "\r\nHost=" + relay.host().toUtf8() + "\r\nTable=pomiary\r\n[Config]\r\nPath="
                  + folder.filePath(QStringLiteral("urzadzenia.csv")).toUtf8() + "\r\n");
    writeFile(folder.filePath(QStringLiteral("config.ini")), "[View]\r\nRefresh=2\r\n");
    TFMain main(folder.path());
    main.FormCreate();
    main.ConnectDatabase();
    if (main.liveUpdater)
        return -1;
    QTest::qWait(upAfterMs);
    relay.setTarget(quint16(bench.db.port()));
    const qint64 ms = msUntil([&] {
        return main.liveUpdater && main.liveView->model().liveRowCount() > 0
            && main.liveView->model().values(0).readingSeconds.has_value();
    });
    if (main.liveUpdater)
        main.liveUpdater->shutDown();
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    test::pinPolishLocale();
    test::isolateRuntimeFolder();
    if (!test::TestDatabase::serverAvailable()) {
        std::fprintf(stderr, "bench_live_truth: no private database server\n");
        return 1;
    }
    Bench bench;
    const int phases[Runs] = {100, RefreshMs / 2, RefreshMs - 200};

    qint64 worst = 0;
    for (int phase : phases) {
        test::FaultRelay relay(quint16(bench.db.port()));
        worst = std::max(worst, bench.liveRun(relay.host(), phase, [&] { relay.pause(); }, everyRowNotCurrent));
    }
    printBench("truth_hung_ms", double(worst), 0);

    worst = 0;
    for (int phase : phases) {
        test::FaultRelay relay(quint16(bench.db.port()));
        worst = std::max(worst, bench.liveRun(relay.host() + u',' + bench.db.host(), phase, [&] { relay.pause(); },
                                              freshValueShown));
    }
    printBench("failover_hung_ms", double(worst), 0);

    worst = 0;
    const quint16 nowhere = closedPort();
    for (int phase : phases) {
        test::FaultRelay relay(quint16(bench.db.port()));
        worst = std::max(worst, bench.liveRun(relay.host() + u',' + bench.db.host(), phase,
                                              [&] {
                                                  relay.setTarget(nowhere);
                                                  relay.reset();
                                              },
                                              freshValueShown));
    }
    printBench("failover_closed_ms", double(worst), 0);

    worst = 0;
    for (int upAfter : {1000, 7000, 20000})
        worst = std::max(worst, lateServerRun(bench, upAfter));
    printBench("late_server_connect_ms", double(worst), 0);
    return 0;
}
