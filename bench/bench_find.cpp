// Finding a device in the live view of 9,997 devices: one find step (the worst case, a text
// that only the last device holds) and one step to the next device in alarm.
#include "BenchLine.h"
#include "live/LiveFind.h"
#include "live/LiveView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <vector>

using namespace orvek;

namespace {

constexpr int kDevices = 9997;
constexpr int kRuns = 25;

template <typename Step>
double medianMs(Step step)
{
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer clock;
        clock.start();
        step();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    DeviceTable devices;
    for (int i = 0; i < kDevices; ++i) {
        DeviceRecord d;
        d.dev_group = QStringLiteral("Hala_%1").arg(i % 7);
        d.dev_name = QStringLiteral("D%1").arg(i, 4, 10, QLatin1Char('0'));
        d.dev_name_ext = i == kDevices - 1 ? QStringLiteral("Żuraw wieżowy") : QStringLiteral("Czujnik pomiarowy %1").arg(i);
        d.dev_val_unit = QStringLiteral("°C");
        devices.append(d);
    }
    LiveView view(nullptr);
    view.build(devices, true);
    LiveRowValues alarm;
    alarm.indicator = Indicator::Red;
    view.model().setValues(kDevices - 1, alarm);

    volatile int sink = 0;
    // The first step also folds every name once.
    const double firstMs = medianMs([&] { sink = LiveFind(view.model()).find(QStringLiteral("ŻURAW"), 0).value_or(-1); });
    const LiveFind finder(view.model());
    const double findMs = medianMs([&] { sink = finder.find(QStringLiteral("ŻURAW"), 0).value_or(-1); });
    const double alarmMs = medianMs([&] { sink = finder.nextAlarm(0).value_or(-1); });
    const double stepMs = medianMs([&] {
        view.setMarkedRow(finder.find(QStringLiteral("żuraw"), 0));
        view.scrollToRow(kDevices - 1);
    });
    printBench("find_step_ms", std::max({firstMs, findMs, alarmMs, stepMs}), 3);
    printBench("find_first_step_ms", firstMs, 3);
    printBench("find_text_ms", findMs, 3);
    printBench("find_alarm_ms", alarmMs, 3);
    return sink == -2;
}
