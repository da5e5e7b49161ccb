// Loads a generated list of 9,997 devices; prints the median load time in milliseconds.
#include "BenchLine.h"
#include "config/DeviceList.h"
#include "config/DeviceTable.h"
#include "TestLocale.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace orvek;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    test::pinPolishLocale();

    QTemporaryDir dir;
    const QString path = dir.filePath("devices.csv");
    {
        // The text opens with the UTF-8 byte order mark. The literal is split after it because a
        // hex escape runs on over following hex digits, and the "de" of dev_enable would be
        // swallowed; the degree sign before "C" is split for the same reason.
        QByteArray text =
            "\xEF\xBB\xBF" "dev_enable;dev_group;dev_name;dev_name_ext;dev_project;dev_stage;dev_ip;"
            "dev_port;dev_protocol;dev_slave_id;dev_function;dev_address;dev_datatype;dev_decimal;"
            "dev_alarm_low;dev_alarm_his;dev_alarm_high;dev_alarm_lowlow;dev_alarm_hishis;"
            "dev_alarm_highhigh;dev_min_val;dev_max_val;dev_val_type;dev_val_unit;dev_val_color;"
            "dev_description\r\n";
        for (int i = 0; i < 9997; ++i) {
            const QByteArray n = QByteArray::number(i);
            // A row fills all 26 columns and mixes what a parser has to handle: decimal point and
            // decimal comma, "-" entries, and a quoted text with a semicolon and doubled quotes.
            // The colour is unsigned arithmetic that wraps, padded to six hex digits: i = 1 gives
            // #377a4f.
            text += "1;HALA_" + QByteArray::number(i % 40) + ";T" + n + ";Czujnik temperatury nr " + n
                + ";Projekt A;Etap 1;192.168.1." + QByteArray::number(i % 250) + ";502;TCP;" + n
                + ";3;" + n + ";float;2;-5.5;0,5;35.25;-;-;45;-20;60;temperatura;\xC2\xB0" "C;#"
                + QByteArray::number(i * 2654435761u % 0xFFFFFF, 16).rightJustified(6, '0')
                + ";\"Czujnik; hala produkcyjna \"\"B\"\"\"\r\n";
        }
        QFile file(path);
        // A short write ends the program with 1. The file object closes at the end of this block,
        // so the text is on disk before the first load.
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return 1;
    }

    std::vector<double> times;
    for (int run = 0; run < 7; ++run) {
        // A new table per run, so the count must be exactly 9,997 each time.
        DeviceTable table;
        QElapsedTimer timer;
        timer.start();
        const bool loaded = LoadDeviceList(path, true, table);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (!loaded || table.count() != 9997) {
            std::fprintf(stderr, "device list not loaded (%d devices)\n", table.count());
            return 1;
        }
    }
    // Of seven sorted times index 3 is the median, which one slow run cannot shift far.
    std::sort(times.begin(), times.end());
    printBench("devicelist_load_ms", times[times.size() / 2], 1);
    return 0;
}
