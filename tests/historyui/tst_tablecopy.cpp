/*
 * Checks the text a table puts on the clipboard, first by calling SelectionAsTsv on a small
 * hand-built model, then by sending Ctrl+A and Ctrl+C to the table of a shown TablePageControl. In
 * the key tests device records go into a DeviceTable, rows are fetched into a PeriodStore reset
 * with that table, and the pages are built on the filled store. The result is read back from the
 * clipboard, which outlives a single test and is therefore cleared before a copy.
 */
#include "../history/StoreFixture.h"
#include "CsvReadBack.h"
#include "OutsideTexts.h"
#include "TestLocale.h"
#include "history/PeriodStore.h"
#include "historyview/TableCopy.h"
#include "historyview/TablePageControl.h"

#include <QApplication>
#include <QClipboard>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

using namespace orvek;
using namespace orvek::test;

using Rect = QList<int>; // top, left, bottom, right

class TableCopyTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { pinPolishLocale(); }

    void selectionAsTsv_data()
    {
        QTest::addColumn<QList<Rect>>("ranges");
        QTest::addColumn<QString>("expected");
        // The tab inside a cell of column B comes out as a space, since a raw tab would start a
        // new column: "x\ty" is expected as "x y".
        QTest::newRow("whole columns: header first") << QList<Rect>{{0, 0, 2, 2}}
                                                     << "A\tB\tC\n1,0\tx y\t\n2,0\tz\tw\n3,0\t\tv\n";
        QTest::newRow("part of the rows: no header") << QList<Rect>{{1, 1, 2, 2}} << "z\tw\n\tv\n";
        QTest::newRow("one column, whole") << QList<Rect>{{0, 1, 2, 1}} << "B\nx y\nz\n\n";
        // The copy covers the rectangle around both ranges: cells (0,0) and (2,2) give three rows
        // of three columns, so two tabs per row. No column is selected from top to bottom, so no
        // header is written.
        QTest::newRow("two ranges: gaps stay empty") << QList<Rect>{{0, 0, 0, 0}, {2, 2, 2, 2}}
                                                     << "1,0\t\t\n\t\t\n\t\tv\n";
    }
    void selectionAsTsv()
    {
        QFETCH(QList<Rect>, ranges);
        QFETCH(QString, expected);
        QStandardItemModel model(3, 3);
        model.setHorizontalHeaderLabels({"A", "B", "C"});
        const char *cells[3][3] = {{"1,0", "x\ty", ""}, {"2,0", "z", "w"}, {"3,0", "", "v"}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                model.setItem(r, c, new QStandardItem(QString::fromUtf8(cells[r][c])));
        QItemSelection selection;
        for (const Rect &rect : ranges)
            selection.select(model.index(rect[0], rect[1]), model.index(rect[2], rect[3]));
        QCOMPARE(SelectionAsTsv(model, selection), expected);
    }

    // Ctrl+A and Ctrl+C in a device table copy the texts the cells show, header included.
    void copyFromDeviceTable()
    {
        DeviceTable devices;
        // The last argument shows up as the number of decimals: with 1 the reading 21.5 is
        // expected as "21,5", with 2 in outsideTextsInCopies -5 becomes "-5,00".
        devices.append(device("hala", "t1", "Hala", 1));
        PeriodStore store;
        store.reset(&devices, true);
        RowSpec newer{at(2024, 3, 5, 12, 0, 0), 21.5f};
        newer.unit = "°C";
        newer.alarmI = "H";
        fetch(store, 0, {newer, RowSpec{at(2024, 3, 5, 11, 0, 0), std::nullopt}});
        TablePageControl pages(store);
        pages.build(1);
        pages.resize(800, 400);
        pages.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pages));
        QTableView *table = pages.tableView();
        table->setFocus();
        // A text left from an earlier copy could otherwise satisfy the checks even if the keys did
        // nothing.
        QApplication::clipboard()->clear();
        QTest::keyClick(table, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
        const QString copied = QApplication::clipboard()->text();
        const QStringList lines = copied.split(u'\n');
        QCOMPARE(lines.size(), 4); // header, two rows, the final line break
        QCOMPARE(lines[0], QStringLiteral("Data godzina\tWartość\tJednostka [Typ]\tRSSI\tPrzekroczenie 1\tAlarm 1\t"
                                          "Przekroczenie 2\tAlarm 2\tAlarm komunikacji\tInfo"));
        QCOMPARE(lines[1], QStringLiteral("05.03.2024 12:00:00\t21,5\t°C []\t\t\tH\t\t\t\t"));
        // A row without a value is copied with the text "- " in the value column, not with an
        // empty cell.
        QCOMPARE(lines[2].section(u'\t', 0, 1), QStringLiteral("05.03.2024 11:00:00\t- "));
    }

    // Texts from the device list and the table paste as one cell each and never as a
    // formula (read back by a CSV reader, as a spreadsheet splits a paste); the program's
    // numbers stay as they are. Device table and summary table.
    void outsideTextsInCopies_data() { addOutsideTextRows(); }
    void outsideTextsInCopies()
    {
        QFETCH(QString, text);
        QFETCH(QString, tsv);
        QFETCH(QString, tsvUnit);
        DeviceTable devices;
        DeviceRecord record = device("hala", "t1", text, 2);
        record.dev_project = text;
        record.dev_stage = text;
        record.dev_val_unit = text;
        record.dev_val_type.clear();
        devices.append(record);
        PeriodStore store;
        store.reset(&devices, false);
        const QByteArray bytes = text.toUtf8();
        // Both numbers start with a minus, as a formula may: they must come back as plain "-5,00"
        // and "-3,00", while the texts come back in the forms given by tsv and tsvUnit.
        RowSpec row{at(2024, 3, 5, 12, 0, 0), -5.0f, bytes, {}, bytes, -3.0f, bytes};
        row.alarm = bytes;
        row.type = bytes;
        fetch(store, 0, {row});
        TablePageControl pages(store);
        pages.build(1);
        pages.resize(800, 400);
        pages.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pages));
        // Asks for the table anew on each call, because the second call runs after the current
        // page has changed.
        auto copyAll = [&] {
            QTableView *table = pages.tableView();
            table->setFocus();
            QApplication::clipboard()->clear();
            QTest::keyClick(table, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
            return readCsvBack(QApplication::clipboard()->text().toUtf8(), '\t', "utf-8");
        };
        const QList<QStringList> grid = copyAll();
        // Header and one reading: a text that broke out of its cell would change this count or
        // shift the columns compared below.
        QCOMPARE(grid.size(), 2);
        QCOMPARE(grid[1], QStringList({"05.03.2024 12:00:00", "-5,00", tsvUnit, tsv, "-3,00", tsv, "", "", tsv, tsv}));

        pages.setCurrentPage(pages.summaryPage());
        const QList<QStringList> summary = copyAll();
        QCOMPARE(summary.size(), 2);
        QCOMPARE(summary[1].size(), kSummaryColumnCount);
        QCOMPARE(summary[1].mid(0, 4), QStringList({tsv, tsv, tsv, tsvUnit}));
        QCOMPARE(summary[1][int(SummaryColumn::Min)], "-5,00");
    }
};

QTEST_MAIN(TableCopyTest)
#include "tst_tablecopy.moc"
