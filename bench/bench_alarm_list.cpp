// The live alarm list of the largest site: 9,997 devices, 3,000 of them in alarm, and each
// pass changes 1,000 of those (500 go back to green, 500 others enter a level), with the
// list docked and shown in a window (offscreen) and 100 of its rows selected.
//   alarm_list_update_ms         the slowest of 30 passes: the list follows the rows (one
//                                reset), keeps the selection and repaints the dock
//   alarm_list_update_median_ms  the median of the same passes
//   acknowledgements_write_ms    writing the acknowledgement file of all 3,000 alarms
//                                (QSaveFile, as its worker thread does), median of 10
//   acknowledgements_read_ms     reading it back as the start-up does, median of 10
#include "BenchLine.h"
#include "live/AcknowledgementFile.h"
#include "live/AlarmDock.h"
#include "live/LiveAlarms.h"
#include "live/LiveView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <random>
#include <vector>

using namespace orvek;

namespace {

constexpr int kDevices = 9997;
constexpr int kInAlarm = 3000;
constexpr int kChanging = 1000;
constexpr int kPasses = 30;
constexpr qint64 kStart = 1'700'000'000;

const Indicator kLevels[] = {Indicator::Orange, Indicator::Red, Indicator::Blue};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    DeviceTable devices;
    for (int i = 0; i < kDevices; ++i) {
        DeviceRecord d;
        d.dev_group = QStringLiteral("Hala_%1").arg(i % 7);
        d.dev_name = QStringLiteral("D%1").arg(i, 4, 10, QLatin1Char('0'));
        d.dev_name_ext = QStringLiteral("Czujnik pomiarowy %1").arg(i);
        d.dev_val_unit = QStringLiteral("°C");
        d.dev_decimal = 1;
        devices.append(d);
    }
    QTemporaryDir dir;
    QMainWindow window;
    auto *view = new LiveView(&window);
    window.setCentralWidget(view);
    view->build(devices, true);
    LiveAlarms alarms(view->model(), dir.filePath(QStringLiteral("ack.json")));
    alarms.readAcknowledgements();
    alarms.setDevices(devices);
    auto *dock = new AlarmDock(alarms.model(), &window);
    window.addDockWidget(Qt::RightDockWidgetArea, dock);
    window.resize(1600, 900);
    window.show();

    std::mt19937 random(7);
    std::vector<int> order(kDevices);
    for (int i = 0; i < kDevices; ++i)
        order[std::size_t(i)] = i;
    std::shuffle(order.begin(), order.end(), random);
    // order[0 .. kInAlarm) are in alarm, the rest green.
    qint64 time = kStart;
    const auto write = [&](int device, Indicator indicator) {
        LiveRowValues values;
        values.value = QStringLiteral("%1,5 °C").arg(time % 100);
        values.indicator = indicator;
        values.readingSeconds = time;
        view->model().setValues(device, values);
    };
    for (int p = 0; p < kDevices; ++p)
        write(order[std::size_t(p)], p < kInAlarm ? kLevels[p % 3] : Indicator::Green);
    alarms.passEnded(time);
    dock->table()->selectionModel()->select(
        QItemSelection(alarms.model().index(0, 0), alarms.model().index(99, int(AlarmColumn::Count) - 1)),
        QItemSelectionModel::Select);
    app.processEvents();

    std::vector<double> times;
    for (int pass = 0; pass < kPasses; ++pass) {
        time += 5;
        // 500 listed devices go green, 500 green ones take their place at a level.
        std::shuffle(order.begin(), order.begin() + kInAlarm, random);
        std::shuffle(order.begin() + kInAlarm, order.end(), random);
        for (int k = 0; k < kChanging / 2; ++k) {
            std::swap(order[std::size_t(k)], order[std::size_t(kInAlarm + k)]);
            write(order[std::size_t(k)], kLevels[(pass + k) % 3]);
            write(order[std::size_t(kInAlarm + k)], Indicator::Green);
        }
        app.processEvents(); // the live view's own repaint is not the list's
        QElapsedTimer clock;
        clock.start();
        alarms.passEnded(time);
        dock->table()->viewport()->repaint();
        app.processEvents();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (alarms.list().entries().size() != std::size_t(kInAlarm)) {
            std::fprintf(stderr, "bench_alarm_list: %zu listed, not %d\n", alarms.list().entries().size(), kInAlarm);
            return 1;
        }
    }
    std::sort(times.begin(), times.end());
    printBench("alarm_list_update_ms", times.back(), 2);
    printBench("alarm_list_update_median_ms", times[times.size() / 2], 2);

    std::vector<int> all;
    for (const ActiveAlarm &a : alarms.list().entries())
        all.push_back(a.device);
    alarms.acknowledge(all);
    const QByteArray text = AcknowledgementsJson(alarms.list().acknowledgements());
    const QString path = dir.filePath(QStringLiteral("bench-ack.json"));
    const auto medianOfTen = [](const auto &work) {
        std::vector<double> ms;
        for (int run = 0; run < 10; ++run) {
            QElapsedTimer clock;
            clock.start();
            work();
            ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
        std::sort(ms.begin(), ms.end());
        return ms[ms.size() / 2];
    };
    const double writeMs = medianOfTen([&] {
        if (WriteAcknowledgements(path, text))
            std::abort();
    });
    const double readMs = medianOfTen([&] {
        if (ReadAcknowledgements(path).alarms.size() != std::size_t(kInAlarm))
            std::abort();
    });
    printBench("acknowledgements_write_ms", writeMs, 2);
    printBench("acknowledgements_read_ms", readMs, 2);
    return 0;
}
