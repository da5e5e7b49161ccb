/*
 * Checks the files exportAll() writes for a PeriodStore: one grid file per device, then a summary,
 * all named with a given time stamp. Each test starts with two fresh devices, a store without rows
 * and an empty temporary folder, and compares raw Windows-1250 bytes or cells read back by a CSV
 * reader. A test that changes the device table must reset the store before using it again. The
 * later tests look at the folder itself: unsafe or clashing names, replaced files, and what is
 * left after an error or a stop.
 */
#include "CsvReadBack.h"
#include "OutsideTexts.h"
#include "StoreFixture.h"
#include "TestLocale.h"
#include "common/AppError.h"
#include "common/FileTimeStamp.h"
#include "history/CsvExport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <chrono>
#include <future>
#include <thread>

using namespace orvek;
using namespace orvek::test;

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

// The bytes are Windows-1250, where 0x9C is ś and 0xE6 is ć. Each of the ten cells is followed by
// a separator, the last one too, and the line ends with CR LF.
const QByteArray kGridHeaderLine = "\"Data godzina\";\"Warto\x9c\xe6\";\"Jednostka [Typ]\";\"RSSI\";"
                                   "\"Przekroczenie 1\";\"Alarm 1\";\"Przekroczenie 2\";\"Alarm 2\";"
                                   "\"Alarm komunikacji\";\"Info\";\r\n";
const QByteArray kEmptyGridLine = QByteArray("\"\";").repeated(10) + "\r\n";

} // namespace

class TestCsvExport : public QObject {
    Q_OBJECT

    DeviceTable m_devices;
    // Is given the address of m_devices, which is declared before it and so is destroyed after it.
    PeriodStore m_store;
    QString m_stamp;
    // Owns the folder of the current test; assigning a new one deletes the old folder with its
    // files.
    std::unique_ptr<QTemporaryDir> m_dir;

    QString path(const QString &name) const { return m_dir->filePath(name); }

private slots:
    void initTestCase()
    {
        pinPolishLocale();
        m_stamp = FileTimeStamp(at(2024, 3, 5, 7, 15, 2));
    }

    // Runs before each test function and again for each data row, so no file or fetched row
    // carries over. A failed QVERIFY here makes Qt Test skip that run of the function.
    void init()
    {
        m_devices.clear();
        // The last argument of device() sets the decimals seen in the files: 1 writes 21.25 as
        // "21,3", 2 writes -5 as "-5,00" and 0 writes 7 as "7".
        DeviceRecord first = device("hala", "t1", "Łódź ąę", 1);
        first.dev_val_unit = "°C";
        m_devices.append(first);
        m_devices.append(device("hala", "t2", "Druga", 2));
        m_store.reset(&m_devices, false);
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    // Nothing is fetched here, yet each device gets a file and a line in the summary. The returned
    // paths follow the order of the device table, with the summary last.
    void neverFetchedGrid()
    {
        const QStringList written = exportAll(m_store, m_dir->path(), m_stamp);
        QCOMPARE(written, QStringList({path("data_hala_t1_20240305_071502.csv"),
                                       path("data_hala_t2_20240305_071502.csv"),
                                       path("data_all_20240305_071502.csv")}));
        QCOMPARE(readFile(written[0]), kGridHeaderLine + kEmptyGridLine);
        // Summary: header, then each device name with every other cell empty. Polish letters in
        // Windows-1250: Ł 0xA3, ó 0xF3, ź 0x9F, ą 0xB9, ę 0xEA.
        const QByteArray summary = readFile(written[2]);
        // The literal is split after \xf3 because a hex escape takes in all hex digits that
        // follow, and the "be" of "bek" would be read as part of it.
        QVERIFY(summary.startsWith("\"Nazwa\";\"Projekt\";\"Etap\";\"Jednostka [Typ]\";\"Liczba pr\xf3" "bek\";"));
        QVERIFY(summary.contains("\"AL :: komunikacja\";\r\n\"\xa3\xf3" "d\x9f \xb9\xea\";" + QByteArray("\"\";").repeated(kSummaryColumnCount - 1)
                                 + "\r\n\"Druga\";"));
        QVERIFY(summary.endsWith(QByteArray("\"\";").repeated(kSummaryColumnCount - 1) + "\r\n"));
        QCOMPARE(summary.count("\r\n"), 3);
    }

    void fetchedGridNewestOnSecondLine()
    {
        // The fields are DT, value, unit, type, RSSI, exceedance and mark of the first level, the
        // same pair for the second, ALARM, and the text of the Info column. A NULL value is
        // written as "- ", and a NULL unit and type still give " []".
        fetch(m_store, 0, {RowSpec{at(2024, 3, 5, 12, 0, 0), 21.25f, "°C", "T", "-67", 21.0f, "H", {}, {}, "C", "ok"},
                           RowSpec{at(2024, 3, 5, 11, 0, 0), std::nullopt},
                           RowSpec{at(2024, 3, 5, 10, 0, 0), 1.0f, {}, {}, {}, {}, {}, {}, {}, {}, "a;b;"}});
        exportAll(m_store, m_dir->path(), m_stamp);
        QCOMPARE(readFile(path("data_hala_t1_20240305_071502.csv")),
                 kGridHeaderLine
                     + "\"05.03.2024 12:00:00\";\"21,3\";\"\xb0" "C [T]\";\"-67\";\"21,0\";\"H\";\"\";\"\";\"C\";\"ok\";\r\n"
                       "\"05.03.2024 11:00:00\";\"- \";\" []\";\"\";\"\";\"\";\"\";\"\";\"\";\"\";\r\n"
                       "\"05.03.2024 10:00:00\";\"1,0\";\" []\";\"\";\"\";\"\";\"\";\"\";\"\";\"a;b;'\";\r\n");
    }

    // An outside text below the header: a final ";" gets an apostrophe and a quotation mark
    // is doubled; unmapped characters become "?".
    void cellTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("field");
        QTest::newRow("ends with semicolon") << "x;" << QByteArray("\"x;'\";");
        QTest::newRow("only a semicolon") << ";" << QByteArray("\";'\";");
        QTest::newRow("quotes doubled, line breaks unchanged") << "a\"b\r\nc;d" << QByteArray("\"a\"\"b\r\nc;d\";");
        QTest::newRow("Polish letters") << "Łąka" << QByteArray("\"\xa3\xb9ka\";");
        // The arrow does not exist in Windows-1250 and becomes "?", while the euro sign does, as
        // 0x80.
        QTest::newRow("unmapped character") << "→€" << QByteArray("\"?\x80\";");
    }
    void cellTexts()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, field);
        const QString file = path("grid.csv");
        writeGridCsv(
            file, 2, 2, [&text](int row, int column) { return row == 0 ? QStringLiteral("h") : column == 0 ? text : QString(); },
            [](int) { return CellText::Outside; });
        QCOMPARE(readFile(file), "\"h\";\"h\";\r\n" + field + "\"\";\r\n");
    }

    // Texts from the device list and the table come back from both files, read by a CSV
    // reader, as one cell each, never as a formula; the numbers the program writes (a
    // negative value and exceedance too) stay as they are.
    void outsideTextsInFiles_data() { addOutsideTextRows(); }
    void outsideTextsInFiles()
    {
        QFETCH(QString, text);
        QFETCH(QString, csv);
        // The unit cell needs its own expected text because the type in brackets follows the unit,
        // so the last character of the outside text is no longer the last of the cell.
        QFETCH(QString, csvUnit);
        m_devices.clear();
        DeviceRecord record = device("hala", "t1", text, 2);
        record.dev_project = text;
        record.dev_stage = text;
        record.dev_val_unit = text;
        // An empty type here matches the NULL type of the row, so csvUnit fits the unit cell in
        // both the summary and the grid.
        record.dev_val_type.clear();
        m_devices.append(record);
        m_store.reset(&m_devices, false);
        const QByteArray bytes = text.toUtf8();
        RowSpec row{at(2024, 3, 5, 12, 0, 0), -5.0f, bytes, {}, bytes, -3.0f, bytes};
        row.alarm = bytes;
        row.type = bytes;
        fetch(m_store, 0, {row});
        const QStringList written = exportAll(m_store, m_dir->path(), m_stamp);
        QCOMPARE(written.size(), 2);

        const QList<QStringList> grid = readCsvBack(readFile(written[0]), ';');
        QCOMPARE(grid.size(), 2);
        QCOMPARE(grid[1], QStringList({"05.03.2024 12:00:00", "-5,00", csvUnit, csv, "-3,00", csv, "", "", csv, csv, ""}));
        const QList<QStringList> summary = readCsvBack(readFile(written[1]), ';');
        QCOMPARE(summary.size(), 2);
        QCOMPARE(summary[1].size(), kSummaryColumnCount + 1);
        QCOMPARE(summary[1].mid(0, 4), QStringList({csv, csv, csv, csvUnit}));
        QCOMPARE(summary[1][int(SummaryColumn::Min)], "-5,00");
        QCOMPARE(summary[1][int(SummaryColumn::Amp)], "0,00");
    }

    // The fast device path writes exactly the cells the grid shows.
    void deviceGridMatchesGridCells()
    {
        // The remainders by 7, 5 and 3 mix present and NULL fields in many combinations. Rows 37 s
        // apart span 110963 s, more than a day, so the date changes as well, and the values pass
        // from negative to positive.
        std::vector<RowSpec> rows;
        for (int i = 0; i < 3000; ++i)
            rows.push_back(RowSpec{at(2024, 3, 5, 23, 0, 0).addSecs(-37 * i),
                                   i % 7 ? std::optional<float>(i * 0.37f - 300) : std::nullopt, "°C",
                                   i % 3 ? std::optional<QByteArray>("T") : std::nullopt, QByteArray::number(-i % 90),
                                   i % 5 ? std::nullopt : std::optional<float>(i * 0.5f), i % 2 ? "H" : "L"});
        fetch(m_store, 1, rows);
        writeDeviceGridCsv(path("fast.csv"), m_store, 1);
        writeGridCsv(path("cells.csv"), m_store.gridRowCount(1), PeriodStore::GridColumnCount,
                     [this](int row, int column) { return m_store.gridCell(1, row, column); });
        QCOMPARE(readFile(path("fast.csv")), readFile(path("cells.csv")));
    }

    void unsafeGroupAndName()
    {
        m_devices.clear();
        DeviceRecord unsafe = device("../x", "a/b:c\\d*?", "N", 0);
        m_devices.append(unsafe);
        // With true the summary adds the group and name in brackets, as checked at the end; with
        // false neverFetchedGrid() sees the bare name.
        m_store.reset(&m_devices, true);
        // The export goes one level down, so a file that followed "../" out of its folder would
        // land in m_dir, where the second listing would show it.
        const QString folder = m_dir->filePath("reports");
        QVERIFY(QDir().mkdir(folder));
        const QStringList written = exportAll(m_store, folder, m_stamp);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name),
                 QStringList({"data___x_a_b_c_d___20240305_071502.csv", "data_all_20240305_071502.csv"}));
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList());
        QVERIFY(readFile(written[1]).contains("\"N [../x_a/b:c\\d*?]\";"));
    }

    // Devices whose names become the same file name each get a file; later ones a suffix.
    void sameFileNameGetsSuffix()
    {
        m_devices.clear();
        // The names are settled in table order. The first takes a_b_x and the second, wanting the
        // same, gets a_b_x~2. A_B_X differs in case alone, so it counts as taken, as does its ~2,
        // and it gets ~3. The fourth is a_b_x~2 by its own name, already taken, and becomes
        // a_b_x~2~2.
        m_devices.append(device("a/b", "x", "Pierwszy", 0));
        m_devices.append(device("a_b", "x", "Drugi", 0));
        m_devices.append(device("A_B", "X", "Trzeci", 0));
        m_devices.append(device("a_b", "x~2", "Czwarty", 0));
        m_store.reset(&m_devices, false);
        fetch(m_store, 1, {RowSpec{at(2024, 3, 5, 12, 0, 0), 7.0f}});
        const QStringList written = exportAll(m_store, m_dir->path(), m_stamp);
        QCOMPARE(written.size(), 5);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files, QDir::Name),
                 QStringList({"data_A_B_X~3_20240305_071502.csv", "data_a_b_x_20240305_071502.csv",
                              "data_a_b_x~2_20240305_071502.csv", "data_a_b_x~2~2_20240305_071502.csv",
                              "data_all_20240305_071502.csv"}));
        QCOMPARE(written[1], path("data_a_b_x~2_20240305_071502.csv"));
        QVERIFY(readFile(written[1]).contains(";\"7\";")); // the second device's own rows
        QCOMPARE(readFile(written[0]), kGridHeaderLine + kEmptyGridLine);
    }

    void secondExportInSameSecondReplacesFirst()
    {
        // Two rows are exported first and none the second time, so the new file is shorter and any
        // remains of the old one would show.
        fetch(m_store, 0, {RowSpec{at(2024, 3, 5, 12, 0, 0), 1.0f}, RowSpec{at(2024, 3, 5, 11, 0, 0), 2.0f}});
        exportAll(m_store, m_dir->path(), m_stamp);
        fetch(m_store, 0, {});
        exportAll(m_store, m_dir->path(), m_stamp);
        QCOMPARE(readFile(path("data_hala_t1_20240305_071502.csv")), kGridHeaderLine + kEmptyGridLine);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), 3);
    }

    // An empty device table gives not even a summary, and the text behind the last pointer stays
    // as it was because no file is begun.
    void noDevicesWritesNothing()
    {
        DeviceTable none;
        PeriodStore empty;
        empty.reset(&none, true);
        QString last = "unchanged";
        QCOMPARE(exportAll(empty, m_dir->path(), m_stamp, &last), QStringList());
        QCOMPARE(last, "unchanged");
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList());
    }

    // The path of the file being written comes back through the pointer even though the export
    // throws, and the folder given is not created.
    void missingFolderFails()
    {
        const QString folder = m_dir->filePath("missing");
        QString last;
        try {
            exportAll(m_store, folder, m_stamp, &last);
            QFAIL("no error");
        } catch (const AppError &error) {
            QVERIFY2(error.message().contains("data_hala_t1_20240305_071502.csv"), qPrintable(error.message()));
        }
        QCOMPARE(last, QDir(folder).filePath("data_hala_t1_20240305_071502.csv"));
        QVERIFY(!QFileInfo::exists(folder));
    }

    // A file that cannot be put in place stops the export: earlier files stay, an earlier
    // good file is not cut, no temporary file is left, later files are not written.
    void failedFileLeavesNoPartialFile()
    {
        exportAll(m_store, m_dir->path(), "20240101_000000");
        const QString blocked = path("data_hala_t2_20240305_071502.csv");
        QVERIFY(QDir().mkdir(blocked)); // a folder where the second file should go
        fetch(m_store, 1, {RowSpec{at(2024, 3, 5, 12, 0, 0), 1.0f}});
        QString last;
        QVERIFY_THROWS_EXCEPTION(AppError, exportAll(m_store, m_dir->path(), m_stamp, &last));
        QCOMPARE(last, blocked);
        QVERIFY(QFileInfo(blocked).isDir());
        // Three older files and the first new one remain. QDir::Files leaves out the blocking
        // folder, and the absence of a new summary shows that the export stopped at the second
        // file.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files, QDir::Name),
                 QStringList({"data_all_20240101_000000.csv", "data_hala_t1_20240101_000000.csv",
                              "data_hala_t1_20240305_071502.csv", "data_hala_t2_20240101_000000.csv"}));
    }

    // A stop (from another thread, as the window sends it) ends the export between files or
    // inside one: the files written so far are returned and are the only files there, none
    // cut, no temporary file left. A stop before the start writes nothing.
    void stopLeavesOnlyWholeFiles()
    {
        std::vector<RowSpec> many;
        for (int i = 0; i < 100000; ++i)
            many.push_back(RowSpec{at(2024, 3, 5, 0, 0, 0).addSecs(i), float(i)});
        fetch(m_store, 1, many);
        // Both are declared before the future, whose destructor waits for the task, so they
        // outlive the thread that uses them.
        StopRequest stop;
        WorkProgress progress;
        std::future<QStringList> running = std::async(std::launch::async, [&] {
            return exportAll(m_store, m_dir->path(), m_stamp, nullptr, WorkControl{&progress, &stop});
        });
        // Waits for the first whole file, so the stop cannot come before the start. A step is one
        // file, and the total of 3 is two devices and the summary.
        while (progress.stepsDone.load() < 1)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        stop.request();
        const QStringList written = running.get();
        QCOMPARE(progress.stepsTotal.load(), 3);
        QVERIFY(!written.isEmpty());
        QVERIFY(written.size() < 3);
        QCOMPARE(written.first(), path("data_hala_t1_20240305_071502.csv"));
        QStringList files;
        for (const QString &name : QDir(m_dir->path()).entryList(QDir::Files, QDir::Name))
            files << path(name);
        QCOMPARE(files, written);

        // The request stays set, so using it again gives a stop before the start. Progress is left
        // null here, which exportAll() accepts.
        const QTemporaryDir other;
        QVERIFY(exportAll(m_store, other.path(), m_stamp, nullptr, WorkControl{nullptr, &stop}).isEmpty());
        QVERIFY(QDir(other.path()).entryList(QDir::Files).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCsvExport)
#include "tst_csv_export.moc"
