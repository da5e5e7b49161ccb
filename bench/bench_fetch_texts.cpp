// Memory over repeated fetches whose rows bring new texts each time (a TYPE text that
// names the reading, say): the store's shared texts start afresh with every fetch, so
// memory stays flat however long the viewer runs.
//   fetch_texts_store_growth_kb   store memory (PeriodStore::memoryBytes) after the last
//                                 of 20 fetches minus after the first; each fetch 20,000
//                                 rows, every row with a text of its own
//   fetch_texts_rss_growth_mb     the process's resident memory, the same way
#include "BenchLine.h"
#include "ProcessMemory.h"
#include "TestDatabase.h"
#include "common/NaiveDateTime.h"
#include "config/DeviceTable.h"
#include "db/CDataBase.h"
#include "history/PeriodFetch.h"
#include "history/PeriodStore.h"

#include <QCoreApplication>

using namespace orvek;

namespace {

constexpr int Fetches = 20;
constexpr int RowsPerFetch = 20000;
constexpr int Devices = 10;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!test::TestDatabase::serverAvailable()) {
        std::fprintf(stderr, "bench_fetch_texts: no private database server (run through scripts/bench)\n");
        return 1;
    }
    test::TestDatabase db(QStringLiteral("benchtexts"));
    db.createMeasurementTable();
    // Fetch k reads day k: RowsPerFetch rows over the devices, each with its own TYPE text.
    db.exec(QStringLiteral(
                "INSERT INTO pomiary (DT, SENSOR, VALUE, TYPE)"
                " SELECT '2024-01-01 00:00:00' + INTERVAL (s.seq DIV %1) DAY + INTERVAL (s.seq MOD %1) SECOND,"
                "        CONCAT('G_D', s.seq MOD %2), s.seq MOD 100, CONCAT('odczyt nr ', s.seq, ' z dnia ', s.seq DIV %1)"
                " FROM seq_0_to_%3 s")
                .arg(RowsPerFetch)
                .arg(Devices)
                .arg(Fetches * RowsPerFetch - 1));
    DeviceTable devices;
    for (int i = 0; i < Devices; ++i) {
        DeviceRecord d;
        d.dev_group = QStringLiteral("G");
        d.dev_name = QStringLiteral("D%1").arg(i);
        d.dev_decimal = 1;
        devices.append(d);
    }
    const ConnectionSettings c = db.connectionSettings();
    CDataBase connection;
    connection.SetParameters(c.user, c.password, c.host, c.name);
    if (connection.Connect() != 0)
        return 1;
    PeriodStore store;
    store.reset(&devices, true);
    double firstStore = 0, firstRss = 0;
    for (int k = 0; k < Fetches; ++k) {
        const QDateTime day = makeNaive(QDate(2024, 1, 1).addDays(k), QTime(0, 0));
        FetchPeriod(connection, c.table, store, day, day.addSecs(86399));
        if (k == 0) {
            firstStore = double(store.memoryBytes());
            firstRss = rssMegabytes();
        }
    }
    printBench("fetch_texts_store_growth_kb", (double(store.memoryBytes()) - firstStore) / 1024.0, 1);
    printBench("fetch_texts_rss_growth_mb", rssMegabytes() - firstRss, 1);
    return 0;
}
