// Copying 1,000,000 cells of a device table (100,000 rows x 10 columns) as the tables'
// Ctrl+C does: the texts the cells show, tab-separated.
#include "BenchLine.h"
#include "common/NaiveDateTime.h"
#include "history/PeriodStore.h"
#include "historyview/PeriodGridModels.h"
#include "historyview/TableCopy.h"

#include <QApplication>
#include <QElapsedTimer>

using namespace orvek;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    constexpr int kRows = 100000;
    DeviceTable devices;
    DeviceRecord d;
    d.dev_group = QStringLiteral("hala");
    d.dev_name = QStringLiteral("t1");
    d.dev_name_ext = QStringLiteral("Hala");
    d.dev_decimal = 2;
    devices.append(d);
    PeriodStore store;
    store.reset(&devices, true);
    {
        const QByteArray unit = "°C", type = "T", alarm = "H";
        // The inner block ends the sink's life before the model is built, so the model meets a
        // finished store. The byte arrays live in the same block because the row fields hold only
        // views of them.
        auto sink = store.deviceSink(0);
        sink->begin(kRows);
        const NaiveSeconds start = naiveToSeconds(makeNaive(QDate(2024, 1, 1), QTime(0, 0)));
        for (int i = 0; i < kRows; ++i) {
            PeriodRowFields f;
            // Rows go in newest first: i = 0 lies 100,000 minutes after start and the last row one
            // minute after it.
            f.dt = start + (kRows - i) * 60;
            f.value = float(20 + (i % 100) * 0.01);
            f.unit = QByteArrayView(unit);
            f.valueType = QByteArrayView(type);
            if (i % 10 == 0) {
                f.exceedI = 0.5f;
                f.alarmI = QByteArrayView(alarm);
            }
            sink->row(f);
        }
    }
    GridModel model(store);
    model.setDevice(0);
    // One range from the top left to the bottom right cell. The device is set beforehand, since
    // the row and column counts are read from the model here.
    QItemSelection all(model.index(0, 0), model.index(model.rowCount() - 1, model.columnCount() - 1));
    double best = 1e300;
    qsizetype length = 0;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer clock;
        clock.start();
        length = SelectionAsTsv(model, all).size();
        best = std::min(best, double(clock.nsecsElapsed()) / 1e6);
    }
    printBench("copy_1m_cells_ms", best, 1);
    // An empty copy gives exit code 1, so a timing of nothing does not pass as a result.
    return length > 0 ? 0 : 1;
}
