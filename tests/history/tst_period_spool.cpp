// The temporary file of a streamed fetch: rows back in the order they were added, across
// many blocks per device, read by two threads at once, and freed after the last reader.
#include "history/PeriodSpool.h"

#include <QtTest>
#include <thread>

using namespace orvek;

namespace {

struct Added {
    StoredRow row;
    std::optional<QByteArray> dtText;
};

std::vector<Added> readBack(const PeriodSpool &spool, int device)
{
    std::vector<Added> rows;
    spool.read(device, [&rows](const StoredRow &row, std::optional<QByteArrayView> dtText) {
        rows.push_back({row, dtText ? std::optional<QByteArray>(dtText->toByteArray()) : std::nullopt});
    });
    return rows;
}

bool same(const std::vector<Added> &a, const std::vector<Added> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Added &x, const Added &y) {
        return x.row.dt == y.row.dt && x.row.value == y.row.value && x.row.flags == y.row.flags
            && x.dtText == y.dtText;
    });
}

} // namespace

class TestPeriodSpool : public QObject {
    Q_OBJECT

private slots:
    void rowsComeBackInOrderAcrossBlocks()
    {
        constexpr int Devices = 3;
        // 3 KB of buffers: blocks of 1 KB, so each device spills many blocks, interleaved.
        QTemporaryDir folder;
        PeriodSpool spool(folder.path(), Devices, 3 * 1024);
        spool.setReaders(2);
        std::vector<std::vector<Added>> added(Devices);
        for (int i = 0; i < 5000; ++i) {
            const int device = i % 7 == 0 ? 2 : i % 2; // device 2 gets fewer rows
            Added a;
            a.row.dt = 1700000000 + i;
            a.row.value = float(i) / 4;
            a.row.flags = StoredRow::HasValue;
            if (i % 11 == 0)
                a.dtText = QByteArray("2024-03-01 10:00:") + QByteArray::number(i % 60); // a DT kept as text
            added[std::size_t(device)].push_back(a);
            spool.add(device, a.row, a.dtText ? std::optional<QByteArrayView>(*a.dtText) : std::nullopt);
        }
        for (int d = 0; d < Devices; ++d)
            QCOMPARE(spool.rowCount(d), added[std::size_t(d)].size());

        // Two readers of every device at once, as the store and the CSV writers read it.
        std::vector<std::vector<Added>> first(Devices), second(Devices);
        std::thread other([&] {
            for (int d = 0; d < Devices; ++d) {
                second[std::size_t(d)] = readBack(spool, d);
                spool.doneReading(d);
            }
        });
        for (int d = 0; d < Devices; ++d) {
            first[std::size_t(d)] = readBack(spool, d);
            spool.doneReading(d);
        }
        other.join();
        for (int d = 0; d < Devices; ++d) {
            QVERIFY(same(first[std::size_t(d)], added[std::size_t(d)]));
            QVERIFY(same(second[std::size_t(d)], added[std::size_t(d)]));
            QCOMPARE(spool.rowCount(d), std::size_t(0)); // freed after its last reader
        }
    }
};

QTEST_GUILESS_MAIN(TestPeriodSpool)
#include "tst_period_spool.moc"
