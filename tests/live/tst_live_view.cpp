/*
 * Exercises the live view from bare model to real key presses: row texts and geometry, painting,
 * hit tests, the find bar, the alarms filter, keyboard movement, screen reader access and the text
 * formatting behind the rows. A typical test builds a device table, hands it to a view or a model,
 * feeds rows with setValues, and reads the result back through the model, a grabbed image or
 * accessible interfaces. Building comes first, since rows exist only after it. Tests that paint,
 * click or type also show the window and wait for it to be exposed, and active where keys need
 * focus. Information windows are the one thing that can outlive a test, so they are swept away
 * after every run.
 */
#include "LiveFixtures.h"
#include "common/NameElision.h"
#include "TestLocale.h"
#include "live/DeviceInformation.h"
#include "live/AlarmCounts.h"
#include "live/IndicatorPictures.h"
#include "live/LiveFind.h"
#include "live/LiveFindBar.h"
#include "live/StaleReading.h"
#include "live/LiveRowFormat.h"
#include "live/LiveView.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

using namespace orvek;

// QTest columns carry their values as meta types, so the types used with addColumn and QFETCH
// below are declared here. The macro has to stand outside any namespace, hence the fully qualified
// names.
Q_DECLARE_METATYPE(orvek::Indicator)
Q_DECLARE_METATYPE(orvek::DeviceRecord)
Q_DECLARE_METATYPE(orvek::MeasurementRow)

namespace {

// The windows are opened by the view and not handed to the test, so they are looked up by object
// name among the application's top-level widgets. Other dialogs are skipped, and hidden
// information windows count too.
QList<QDialog *> informationWindows()
{
    QList<QDialog *> windows;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *d = qobject_cast<QDialog *>(w); d && d->objectName() == QLatin1String("DeviceInformation"))
            windows.append(d);
    }
    return windows;
}

QString informationTextOf(QDialog *window)
{
    // A window without the label gives an empty string, so the caller's comparison fails with a
    // readable message instead of a null dereference.
    auto *label = window->findChild<QLabel *>(QStringLiteral("DeviceInformationText"));
    return label ? label->text() : QString();
}

// Devices D00.. with some display names replaced.
DeviceTable namedDevices(int count, const QHash<int, QString> &names)
{
    DeviceTable devices;
    for (int i = 0; i < count; ++i) {
        // Two digits are the least width, not a fixed one: 3 gives D03, 250 gives D250 and 9000
        // gives D9000. Expected texts such as "[G1_D02]" rest on this padding.
        DeviceRecord d = test::liveDevice(QStringLiteral("D%1").arg(i, 2, 10, QLatin1Char('0')));
        if (names.contains(i))
            d.dev_name_ext = names.value(i);
        devices.append(d);
    }
    return devices;
}

// A row that differs from its neighbours in the indicator alone; the exceed texts stay empty and
// value and date are constant, so filter tests can vary the alarm state and nothing else.
LiveRowValues rowIn(Indicator indicator)
{
    return LiveRowValues{QStringLiteral("21,5 °C"), {}, {}, QStringLiteral("03.02.2024 10:15:00"), indicator};
}

// Rows of 32 px: the parts moved up, the exceed texts closer together.
LiveRowLayout compactLayout()
{
    LiveRowLayout layout = LiveRowLayout::standard();
    layout.pitch = 32;
    // Every part moves up by the same 14 px, so the indicator goes from y 20 to y 6 and still ends
    // inside the 32 px row.
    for (QPoint &offset : layout.partOffsets)
        offset.ry() -= 14;
    // These two parts can't keep the common shift: Exceed1 would land at 12 - 14 = -2, above its
    // row, and the separator at 56 - 14 = 42, beyond the 32 px pitch and so inside the next row.
    // They must be set after the loop, or it would move them again.
    layout.partOffsets[std::size_t(LivePart::Exceed1)].setY(0);
    layout.partOffsets[std::size_t(LivePart::Line)].setY(30);
    return layout;
}

DeviceTable findDevices()
{
    // Rows 0, 1 and 4 keep the default name with "Czujnik", while 2 and 3 carry Polish letters.
    // The expected row numbers in find_data depend on this arrangement.
    return namedDevices(5, {{2, QStringLiteral("Hala Łódź")}, {3, QStringLiteral("Żuraw wieżowy")}});
}

} // namespace

class TestLiveView : public QObject {
    Q_OBJECT
private slots:
    // Expected texts throughout use the decimal comma and Polish case rules, so the locale is
    // fixed once before any test instead of being taken from the machine.
    void initTestCase() { test::pinPolishLocale(); }
    // Runs after every test function and every data row, also when a check failed and returned
    // early. A window left open would otherwise be counted by the next test that calls
    // informationWindows.
    void cleanup() { qDeleteAll(informationWindows()); }

    // The number in a part name has at least four digits, padded with zeros, and may be longer.
    // The name label has its own prefix spelling, so the regular one must be refused for it. In
    // the invalid rows the device and part columns are 0 merely to fill the row; the test returns
    // before fetching them.
    void partNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("device");
        QTest::addColumn<int>("part");
        QTest::newRow("name label spelled Viev") << "VievName_0007" << true << 7 << int(LivePart::Name);
        QTest::newRow("View spelling is no name label") << "ViewName_0007" << false << 0 << 0;
        QTest::newRow("value") << "ViewValue_0000" << true << 0 << int(LivePart::Value);
        QTest::newRow("series") << "ViewSeries_0012" << true << 12 << int(LivePart::Series);
        QTest::newRow("five digits") << "ViewLine_12345" << true << 12345 << int(LivePart::Line);
        QTest::newRow("too few digits") << "ViewDate_007" << false << 0 << 0;
        QTest::newRow("sign") << "ViewDate_-001" << false << 0 << 0;
        QTest::newRow("other text") << "TableSheet0001" << false << 0 << 0;
    }
    void partNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        const auto address = LiveViewModel::parsePartName(name);
        QCOMPARE(address.has_value(), valid);
        // An invalid name has no address to dereference, so the remaining checks are for valid
        // rows only.
        if (!valid)
            return;
        QFETCH(int, device);
        QFETCH(int, part);
        QCOMPARE(address->device, device);
        QCOMPARE(int(address->part), part);
        // Round trip: building the name from the parsed address must give the same string back,
        // including the padding and the odd spelling of the name label.
        QCOMPARE(LiveViewModel::partName(device, LivePart(part)), name);
    }

    // Expected positions are the row number times the 48 px pitch plus the part's offset. Device
    // 2's separator is at 2 * 48 + 56 = 152 and its indicator at 2 * 48 + 20 = 116. A default
    // QPoint means that the position is not checked.
    void initialRows_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QPoint>("position");
        QTest::newRow("name") << "VievName_0000" << "Czujnik D00 [G1_D00]" << QPoint(20, 20);
        QTest::newRow("series title") << "ViewSeries_0000" << "Czujnik D00 [G1_D00]" << QPoint();
        QTest::newRow("value") << "ViewValue_0000" << "- °C" << QPoint(420, 20);
        QTest::newRow("exceed 1") << "ViewExceed1_0000" << "" << QPoint(595, 12);
        QTest::newRow("exceed 2") << "ViewExceed2_0000" << "" << QPoint(595, 28);
        QTest::newRow("project") << "ViewProject_0000" << "Projekt A" << QPoint(720, 20);
        QTest::newRow("stage") << "ViewStage_0000" << "Etap 1" << QPoint(920, 20);
        QTest::newRow("date") << "ViewDate_0000" << "??" << QPoint(1020, 20);
        QTest::newRow("device 1 name") << "VievName_0001" << "Czujnik D01 [G1_D01]" << QPoint(20, 68);
        QTest::newRow("device 2 line") << "ViewLine_0002" << "" << QPoint(20, 152);
        QTest::newRow("device 2 image") << "ViewImage_0002" << "" << QPoint(570, 116);
        QTest::newRow("project NULL") << "ViewProject_0001" << "-" << QPoint(720, 68);
        QTest::newRow("stage NULL") << "ViewStage_0001" << "-" << QPoint(920, 68);
        QTest::newRow("project empty") << "ViewProject_0002" << "" << QPoint(720, 116);
        QTest::newRow("unit of device 2") << "ViewValue_0002" << "- %" << QPoint(420, 116);
    }
    void initialRows()
    {
        QFETCH(QString, part);
        QFETCH(QString, text);
        QFETCH(QPoint, position);
        DeviceTable devices = test::liveDevices(1);
        DeviceRecord nullProject = test::liveDevice(QStringLiteral("D01"));
        // The table holds the word NULL as ordinary text, and the row shows it as "-". An empty
        // project, as in device D02 below, stays empty instead.
        nullProject.dev_project = nullProject.dev_stage = QStringLiteral("NULL");
        devices.append(nullProject);
        DeviceRecord emptyProject = test::liveDevice(QStringLiteral("D02"), QStringLiteral("%"));
        emptyProject.dev_project.clear();
        devices.append(emptyProject);
        // A model works without any view or window, so texts and geometry are checked here with no
        // painting and no waiting.
        LiveViewModel model;
        model.build(devices, true);
        QCOMPARE(model.text(part), text);
        const QRect rect = model.geometry(part);
        // QPoint::isNull is true for (0, 0), so a part really expected at the origin would slip
        // past this check unnoticed.
        if (!position.isNull())
            QCOMPARE(rect.topLeft(), position);
        const auto address = LiveViewModel::parsePartName(part);
        switch (address->part) {
        case LivePart::Image:
            QCOMPARE(rect.size(), QSize(0, 0)); // no picture before the first refresh
            break;
        case LivePart::Line:
            QCOMPARE(rect.height(), 1);
            break;
        // The series title has a text but no place in the row: its rectangle stays null although
        // text() returns the full name.
        case LivePart::Series:
            QVERIFY(rect.isNull());
            break;
        default:
            // sized to the text
            QCOMPARE(rect.width(), QFontMetrics(LiveViewModel::font(address->part)).horizontalAdvance(text));
        }
    }

    void fullName_data()
    {
        QTest::addColumn<bool>("fullName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("on") << true << "Pompa [G1_P01]";
        QTest::newRow("off") << false << "Pompa";
    }
    void fullName()
    {
        QFETCH(bool, fullName);
        QFETCH(QString, expected);
        DeviceRecord d = test::liveDevice(QStringLiteral("P01"));
        d.dev_name_ext = QStringLiteral("Pompa");
        DeviceTable devices;
        devices.append(d);
        LiveView view(nullptr);
        view.build(devices, fullName);
        QCOMPARE(view.model().text(QStringLiteral("VievName_0000")), expected);
        // The information window must name the device as the row does. The closing newline
        // matters: without it, the expected "Pompa" would also match "Pompa [G1_P01]", and the off
        // case would prove nothing.
        QVERIFY(DeviceInformationText(d, fullName).startsWith(QStringLiteral("Nazwa :: ") + expected + u'\n'));
    }

    // Building with an empty table doesn't use up the one build, so the next call with three
    // devices takes effect. Once there are rows, a later build is ignored as a whole: the row
    // count, the values already set and the name style all stay. Asking for the text of a row that
    // doesn't exist gives an empty string.
    void buildsOnce()
    {
        LiveView view(nullptr);
        view.build(DeviceTable(), true);
        QCOMPARE(view.liveRowCount(), 0);
        view.build(test::liveDevices(3), true);
        QCOMPARE(view.liveRowCount(), 3);
        view.model().setValues(0, LiveRowValues{QStringLiteral("1,0 °C"), {}, {}, QStringLiteral("- "), Indicator::Green});
        view.build(test::liveDevices(5), false);
        QCOMPARE(view.liveRowCount(), 3);
        QCOMPARE(view.model().text(QStringLiteral("ViewValue_0000")), QStringLiteral("1,0 °C"));
        QCOMPARE(view.model().text(QStringLiteral("VievName_0000")), QStringLiteral("Czujnik D00 [G1_D00]"));
        QCOMPARE(view.model().text(QStringLiteral("ViewValue_0003")), QString());
    }

    void separatorFollowsWidth()
    {
        LiveView view(nullptr);
        // Forty rows of 48 px are far taller than the window, so the vertical scroll bar is there
        // at both widths and takes the same space. That is why a resize by 500 px changes the
        // viewport by exactly 500 px.
        view.build(test::liveDevices(40), true);
        view.resize(800, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const int narrow = view.viewport()->width();
        // The separator starts at x 20 and stops 20 px short of the right edge, so a viewport 780
        // px wide has a line of 740 px.
        QCOMPARE(view.model().geometry(QStringLiteral("ViewLine_0002")).width(), narrow - 40);
        view.resize(1300, 300);
        QTRY_COMPARE(view.viewport()->width(), narrow + 500);
        QCOMPARE(view.model().geometry(QStringLiteral("ViewLine_0039")).width(), narrow + 500 - 40);
        // 40 rows do not fit in 300 px: the content scrolls to the last separator.
        QVERIFY(view.verticalScrollBar()->maximum() + view.viewport()->height()
                > view.model().geometry(QStringLiteral("ViewLine_0039")).bottom());
    }

    // The painted view shows the indicator picture and the separator where the model puts them.
    void paintsIndicatorAndSeparator()
    {
        LiveView view(nullptr);
        view.build(test::liveDevices(30), true);
        view.resize(900, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.model().setValues(1, LiveRowValues{QStringLiteral("21,5 °C"), {}, {}, QStringLiteral("- "), Indicator::Red});
        // Scrolling makes content and viewport coordinates differ: the indicator of row 1 has its
        // top at 48 + 20 = 68 in the content and at 68 - 30 = 38 in the viewport. At scroll
        // position 0, painting that ignored the offset would still pass.
        view.verticalScrollBar()->setValue(30);
        const QImage image = view.viewport()->grab().toImage();
        const QPoint centre = view.viewportRect(1, LivePart::Image).center();
        // QRect::center rounds down: for a square from 570 to 585 it gives 577, which is pixel 7
        // of the picture. The expected colour is therefore read at (7, 7), not (8, 8).
        QCOMPARE(image.pixelColor(centre), IndicatorPicture(Indicator::Red).toImage().pixelColor(7, 7));
        const QPoint onLine = view.viewportRect(1, LivePart::Line).topLeft() + QPoint(100, 0);
        QCOMPARE(image.pixelColor(onLine), QColor(192, 192, 192));
    }

    // Bands of the standard rows: [12, 57) below each row's top, 48 px apart.
    void rowsMeetingRectangle_data()
    {
        // No row is written as first greater than last. The row "between two bands" covers y 57 to
        // 59: row 0 ended at 56 and row 1 starts at 48 + 12 = 60.
        QTest::addColumn<QRect>("content");
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::newRow("above the content") << QRect(0, -30, 100, 20) << 5 << 0 << -1;
        QTest::newRow("above the first band") << QRect(0, 0, 100, 12) << 5 << 0 << -1;
        QTest::newRow("first band's top pixel") << QRect(0, 12, 100, 1) << 5 << 0 << 0;
        QTest::newRow("first separator") << QRect(0, 56, 100, 1) << 5 << 0 << 0;
        QTest::newRow("between two bands") << QRect(0, 57, 100, 3) << 5 << 1 << 0;
        QTest::newRow("second band's top pixel") << QRect(0, 60, 100, 1) << 5 << 1 << 1;
        // The rectangle covers y 30 to 429. Row 0 still reaches down to 56, row 8 starts at 8 * 48
        // + 12 = 396 and row 9 only at 444, so the span is 0 to 8. With just three rows the same
        // rectangle ends at row 2.
        QTest::newRow("a viewport from y 30") << QRect(0, 30, 900, 400) << 20 << 0 << 8;
        QTest::newRow("cut at the last row") << QRect(0, 30, 900, 400) << 3 << 0 << 2;
        QTest::newRow("below the last row") << QRect(0, 2000, 900, 400) << 3 << 3 << 2;
        QTest::newRow("no rows") << QRect(0, 0, 900, 400) << 0 << 0 << -1;
    }
    void rowsMeetingRectangle()
    {
        QFETCH(QRect, content);
        QFETCH(int, rowCount);
        QFETCH(int, first);
        QFETCH(int, last);
        const LiveRowSpan rows = LiveRowLayout::standard().rowsMeeting(content, rowCount);
        // For an empty span only isEmpty is required; the exact first and last numbers are not
        // compared, so the layout is free in how it expresses emptiness.
        if (first > last)
            QVERIFY(rows.isEmpty());
        else
            QCOMPARE(rows, (LiveRowSpan{first, last}));
    }

    // The standard indicator squares are 570..585 by 20..35 below each row's top.
    void indicatorAtPoint_data()
    {
        // Both corners of the 16 px square belong to it, and one pixel beyond on any side doesn't.
        // The later points are 28 px below a row's top: 48 + 28 = 76 hits row 1, 96 + 28 = 124
        // lies in row 2, and 144 + 28 = 172 would be row 3, which doesn't exist.
        QTest::addColumn<QPoint>("content");
        QTest::addColumn<int>("device"); // -1: none
        QTest::newRow("first square's corner") << QPoint(570, 20) << 0;
        QTest::newRow("first square's far corner") << QPoint(585, 35) << 0;
        QTest::newRow("left of it") << QPoint(569, 20) << -1;
        QTest::newRow("right of it") << QPoint(586, 20) << -1;
        QTest::newRow("above it") << QPoint(570, 19) << -1;
        QTest::newRow("below it") << QPoint(570, 36) << -1;
        QTest::newRow("second row") << QPoint(578, 76) << 1;
        QTest::newRow("a row without a picture") << QPoint(578, 124) << -1;
        QTest::newRow("past the last row") << QPoint(578, 172) << -1;
    }
    void indicatorAtPoint()
    {
        QFETCH(QPoint, content);
        QFETCH(int, device);
        LiveViewModel model;
        model.build(test::liveDevices(3), true);
        LiveRowValues shown;
        shown.indicator = Indicator::Green;
        // Rows 0 and 1 get a picture and row 2 is left without one, so a point on its empty place
        // must find nothing.
        model.setValues(0, shown);
        model.setValues(1, shown);
        QCOMPARE(model.indicatorAt(content).value_or(-1), device);
    }

    // Repainting only one row's band paints that row, wherever the layout puts it.
    void paintsEachRowInItsBand_data()
    {
        QTest::addColumn<bool>("compact");
        QTest::newRow("standard rows") << false;
        QTest::newRow("compact rows") << true;
    }
    void paintsEachRowInItsBand()
    {
        QFETCH(bool, compact);
        const LiveRowLayout layout = compact ? compactLayout() : LiveRowLayout::standard();
        LiveView view(nullptr, layout);
        view.build(test::liveDevices(40), true);
        for (int i = 0; i < view.liveRowCount(); ++i)
            view.model().setValues(i, LiveRowValues{QStringLiteral("1,0 °C"), {}, {}, QStringLiteral("- "), Indicator::Red});
        view.resize(900, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Three whole rows plus 7 px, so the view starts neither at the content's top nor on a row
        // boundary: 151 for standard rows and 103 for compact ones. An assumption about the pitch
        // or the offset would shift the painted rows.
        view.verticalScrollBar()->setValue(layout.pitch * 3 + 7);
        const QRect shown = view.viewport()->rect();
        const LiveRowSpan rows = view.model().rowsMeeting(shown.translated(view.contentOffset()));
        // Guards the loop below: with too few rows in the span it would check little or nothing
        // and still pass.
        QVERIFY(rows.last - rows.first >= 6);
        const QColor red = IndicatorPicture(Indicator::Red).toImage().pixelColor(7, 7);
        for (int row = rows.first; row <= rows.last; ++row) {
            // The first and last bands can be cut by the viewport's edge, so the band is reduced
            // to its visible part. The indicator or line may then fall outside the image, which is
            // why both are tested with contains before a pixel is read.
            const QRect band = view.model().rowBounds(row).translated(-view.contentOffset()) & shown;
            QImage image(band.size(), QImage::Format_ARGB32);
            image.fill(Qt::white);
            // The view gets a paint request limited to this band, as after an update of a single
            // row. If it worked out the rows to paint from a wrong band, the indicator or line
            // would be missing here although a full repaint looks right. The band's top left
            // becomes the image's origin, hence the subtraction in the two points below.
            view.viewport()->render(&image, QPoint(), QRegion(band));
            const QPoint indicator = view.viewportRect(row, LivePart::Image).center() - band.topLeft();
            const QPoint line = view.viewportRect(row, LivePart::Line).topLeft() + QPoint(100, 0) - band.topLeft();
            if (image.rect().contains(indicator))
                QCOMPARE(image.pixelColor(indicator), red);
            if (image.rect().contains(line))
                QCOMPARE(image.pixelColor(line), QColor(192, 192, 192));
        }
    }

    void pictures()
    {
        // No indicator means a null picture, not a transparent one; initialRows likewise expects
        // an empty rectangle for the image part before the first refresh.
        QVERIFY(IndicatorPicture(Indicator::None).isNull());
        const QList<Indicator> colours{Indicator::Green, Indicator::Orange, Indicator::Red, Indicator::Blue};
        QSet<QRgb> centres;
        for (Indicator i : colours) {
            QCOMPARE(IndicatorPicture(i).size(), QSize(16, 16));
            centres.insert(IndicatorPicture(i).toImage().pixel(8, 8));
            QCOMPARE(qAlpha(IndicatorPicture(i).toImage().pixel(0, 0)), 0); // round
        }
        // The set drops equal values, so four entries prove that the four states have four
        // different colours at their centres.
        QCOMPARE(centres.size(), 4);
    }

    // Double-clicks on the indicators of devices 0 and 12 open one window each.
    void doubleClickOpensInformation()
    {
        DeviceTable devices = test::liveDevices(13);
        LiveView view(nullptr);
        view.build(devices, false);
        for (int i = 0; i < devices.count(); ++i)
            view.model().setValues(i, LiveRowValues{QStringLiteral("- °C"), {}, {}, QStringLiteral("- "), Indicator::Green});
        view.resize(1100, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        const QPoint firstIndicator = view.viewportRect(0, LivePart::Image).center();
        // The pointing hand appears over an indicator alone. Moving 40 px to the right from the
        // centre at 577 gives 617, well past the square's last pixel at 585, and the arrow must
        // return.
        QTest::mouseMove(view.viewport(), firstIndicator);
        QTRY_COMPARE(view.viewport()->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseMove(view.viewport(), firstIndicator + QPoint(40, 0));
        QTRY_COMPARE(view.viewport()->cursor().shape(), Qt::ArrowCursor);

        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, firstIndicator);
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
        // viewportRect depends on the scroll position, so the point has to be worked out after the
        // scroll to the bottom; device 12 is out of sight before that.
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, view.viewportRect(12, LivePart::Image).center());
        // A double-click on the name must open nothing, so the count below stays at two.
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, view.viewportRect(12, LivePart::Name).center());

        const QList<QDialog *> windows = informationWindows();
        QCOMPARE(windows.size(), 2);
        // The order of the top-level widgets is not defined, so the texts are collected first and
        // then looked up by content, not by position.
        QStringList texts;
        for (QDialog *w : windows) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Informacje..."));
            QCOMPARE(w->size(), QSize(400, 250));
            QVERIFY(!w->isModal());
            QVERIFY(w->isVisible());
            // The window frees itself on closing, so a user who opens and closes many of them
            // leaves none behind.
            QVERIFY(w->testAttribute(Qt::WA_DeleteOnClose));
            texts.append(informationTextOf(w));
        }
        QVERIFY(texts.contains(DeviceInformationText(devices.at(0), false)));
        QVERIFY(texts.contains(DeviceInformationText(devices.at(12), false)));
        QVERIFY(view.isEnabled()); // the main window stays usable
    }

    // A name too long for the fixed window is cut before its key, a long comment wraps: the
    // window needs no scroll bar; the tooltip names the device whole.
    void informationWindowFitsLongName()
    {
        DeviceTable devices;
        DeviceRecord d = test::liveDevice(QStringLiteral("MOST_PRZESLO_03_T1"));
        d.dev_name_ext = QStringLiteral("Temperatura konstrukcji – przęsło nurtowe strefa północna");
        d.dev_description = QStringLiteral("Czujnik na dolnym pasie dźwigara, od strony wody, opis bardzo długi");
        devices.append(d);
        // Opened without a parent, so the test owns the window and deletes it at the end. When a
        // check fails and returns early, cleanup() does that instead.
        auto *window = qobject_cast<QDialog *>(ShowDeviceInformation(devices, 0, true, nullptr));
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *label = window->findChild<QLabel *>(QStringLiteral("DeviceInformationText"));
        const QStringList lines = label->text().split(u'\n');
        QVERIFY2(lines.first().contains(QChar(0x2026)) && lines.first().endsWith(QStringLiteral(" [G1_MOST_PRZESLO_03_T1]")),
                 qPrintable(lines.first()));
        QCOMPARE(lines.last(), QStringLiteral("Komentarz :: ") + d.dev_description);
        QVERIFY2(label->fontMetrics().horizontalAdvance(lines.first()) <= label->contentsRect().width(),
                 qPrintable(lines.first()));
        // The label wraps its lines, so its needed height depends on its width. Comparing
        // heightForWidth at the actual width with the actual height shows that the long comment
        // isn't cut off at the bottom.
        QVERIFY(label->heightForWidth(label->width()) <= label->height());
        QVERIFY(window->findChildren<QAbstractScrollArea *>().isEmpty());
        QVERIFY(label->geometry().bottom() < window->height());
        QCOMPARE(label->toolTip(), DeviceDisplayName(d, true));
        delete window;
    }

    void informationText_data()
    {
        QTest::addColumn<DeviceRecord>("device");
        QTest::addColumn<QString>("expected");

        DeviceRecord unset = test::liveDevice(QStringLiteral("T1"));
        QTest::newRow("limits unset") << unset
            << "Nazwa :: Czujnik T1 [G1_T1]\nProjekt :: Projekt A\nEtap :: Etap 1\n\n"
               "Alarm 1 :: próg górny :: - °C\nAlarm 1 :: hist.  +/- :: - °C\nAlarm 1 :: próg dolny :: - °C\n\n"
               "Alarm 2 :: próg górny :: - °C\nAlarm 2 :: hist.  +/- :: - °C\nAlarm 2 :: próg dolny :: - °C\n\n"
               "Komentarz :: opis";

        DeviceRecord set = test::liveDevice(QStringLiteral("T2"), QStringLiteral("bar"), 1);
        set.dev_alarm_high = 80.0f;
        set.dev_alarm_his = 0.5f;
        // The value -10.25 is exact in binary, so the expected "-10,3" fixes the rounding: a half
        // goes away from zero. Rounding halves to even would give "-10,2".
        set.dev_alarm_low = -10.25f;
        set.dev_alarm_highhigh = 95.0f;
        set.dev_alarm_hishis = 1.0f;
        set.dev_alarm_lowlow = 0.0f;
        // Unlike the row in the view, which turns this word into "-", the information window shows
        // the stored text as it is.
        set.dev_project = QStringLiteral("NULL");
        set.dev_stage = QStringLiteral("NULL");
        set.dev_description.clear();
        QTest::newRow("limits set, NULL as stored") << set
            << "Nazwa :: Czujnik T2 [G1_T2]\nProjekt :: NULL\nEtap :: NULL\n\n"
               "Alarm 1 :: próg górny :: 80,0 bar\nAlarm 1 :: hist.  +/- :: 0,5 bar\nAlarm 1 :: próg dolny :: -10,3 bar\n\n"
               "Alarm 2 :: próg górny :: 95,0 bar\nAlarm 2 :: hist.  +/- :: 1,0 bar\nAlarm 2 :: próg dolny :: 0,0 bar\n\n"
               "Komentarz :: ";
    }
    void informationText()
    {
        QFETCH(DeviceRecord, device);
        QFETCH(QString, expected);
        QCOMPARE(DeviceInformationText(device, true), expected);
    }

    // A name cut to a width: the key in brackets stays whole while there is room for it and
    // some letters; the result always fits.
    void elideName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("expectedEnd"); // empty: any end
        const QString north = QStringLiteral("Temperatura hali – strefa północna [HALA_T1]");
        QTest::newRow("fits: whole") << north << 2000 << north;
        QTest::newRow("key kept") << north << 200 << " [HALA_T1]";
        QTest::newRow("no room for key and letters: middle") << north << 70 << "";
        // Without a key the cut is made in the middle, so the last letters of the name survive.
        // The next row has a bracket at the start, which doesn't count as a key, and is cut in the
        // same way.
        QTest::newRow("no key: middle") << "Temperatura hali strefa północna przy bramie" << 150 << "amie";
        QTest::newRow("bracket not a key") << "[HALA_T1] temperatura hali strefa północna" << 150 << "ocna";
    }
    void elideName()
    {
        QFETCH(QString, name);
        QFETCH(int, width);
        QFETCH(QString, expectedEnd);
        // The width of a text depends on the font, so the measuring is done with the font the view
        // uses for names.
        const QFontMetricsF metrics(LiveViewModel::font(LivePart::Name));
        const QString shown = ElideName(name, metrics, width);
        // The upper bound holds for every case, also for the narrow one where the key has to be
        // given up.
        QVERIFY2(metrics.horizontalAdvance(shown) <= width, qPrintable(shown));
        QVERIFY2(shown == name || shown.contains(QChar(0x2026)), qPrintable(shown));
        QVERIFY2(shown.endsWith(expectedEnd), qPrintable(shown));
        if (expectedEnd == QLatin1String(" [HALA_T1]"))
            QVERIFY2(shown.startsWith(QStringLiteral("Temp")) && !shown.contains(QStringLiteral("…]")), qPrintable(shown));
        // Every string ends with the empty string, so the check above says nothing for the narrow
        // row. This one requires that the key really was cut there.
        if (expectedEnd.isEmpty())
            QVERIFY2(!shown.endsWith(QStringLiteral(" [HALA_T1]")), qPrintable(shown));
    }

    void find_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("found"); // -1: none
        QTest::newRow("first match") << "czujnik" << 0 << true << 0;
        QTest::newRow("Polish capital folds") << "ŁÓDŹ" << 0 << true << 2;
        QTest::newRow("Polish small folds") << "żuraw" << 0 << true << 3;
        // The letter Ł has no Unicode decomposition into L and a mark, unlike Ó or Ż, so stripping
        // accents alone would not make "lodz" match. This row and the next cover both kinds of
        // letter.
        QTest::newRow("without diacritics") << "lodz" << 0 << true << 2;
        QTest::newRow("capitals without diacritics") << "ZURAW" << 0 << true << 3;
        QTest::newRow("key in brackets") << "[g1_d04]" << 0 << true << 4;
        // The starting row is itself a candidate, so a caller who wants the next match must begin
        // one row further. Going backward from 3, rows 3 and 2 don't contain "czujnik", so the
        // result is 1.
        QTest::newRow("from the row itself") << "czujnik" << 1 << true << 1;
        QTest::newRow("wraps forward") << "łódź" << 3 << true << 2;
        QTest::newRow("backward") << "czujnik" << 3 << false << 1;
        QTest::newRow("wraps backward") << "żuraw" << 2 << false << 3;
        QTest::newRow("no match") << "pompa" << 0 << true << -1;
        // An empty text finds nothing, although as a substring it is contained in every name.
        QTest::newRow("empty text") << "" << 0 << true << -1;
    }
    void find()
    {
        QFETCH(QString, text);
        QFETCH(int, from);
        QFETCH(bool, forward);
        QFETCH(int, found);
        LiveView view(nullptr);
        view.build(findDevices(), true);
        const LiveFind finder(view.model());
        const auto result = finder.find(text, from, forward ? LiveFind::Direction::Forward : LiveFind::Direction::Backward);
        // A missing result becomes -1, the value the data rows use for none; no device has a
        // negative number.
        QCOMPARE(result.value_or(-1), found);
    }

    void spreadSpareWidth_data()
    {
        QTest::addColumn<int>("spare");
        QTest::addColumn<QList<int>>("lacking");
        QTest::addColumn<QList<int>>("given");
        QTest::newRow("no spare width") << 0 << QList<int>{100, 50, 10} << QList<int>{0, 0, 0};
        // A window narrower than the standard row gives a negative spare width. It counts as zero:
        // the columns keep their standard width and are never shrunk.
        QTest::newRow("narrower than the row") << -200 << QList<int>{100, 50, 10} << QList<int>{0, 0, 0};
        QTest::newRow("nothing cut") << 300 << QList<int>{0, 0, 0} << QList<int>{0, 0, 0};
        // A column gets no more than it lacks: 160 of the 300 px are handed out and the other 140
        // stay unused.
        QTest::newRow("enough for all") << 300 << QList<int>{100, 50, 10} << QList<int>{100, 50, 10};
        // The columns lack 160 px together and 80 are spare, so each gets half of what it lacks:
        // 80 * 100 / 160 = 50, then 25 and 5.
        QTest::newRow("in proportion") << 80 << QList<int>{100, 50, 10} << QList<int>{50, 25, 5};
        QTest::newRow("one column") << 40 << QList<int>{0, 90, 0} << QList<int>{0, 40, 0};
    }
    void spreadSpareWidth()
    {
        QFETCH(int, spare);
        QFETCH(QList<int>, lacking);
        QFETCH(QList<int>, given);
        const LiveColumnWidening result = SpreadSpareWidth(spare, {lacking[0], lacking[1], lacking[2]});
        QCOMPARE(QList<int>({result.name, result.project, result.stage}), given);
    }

    // Up to the standard row's width the parts stand where they always have; a wider
    // window widens the columns whose texts are cut, and every text then fits.
    void columnsWidenWithTheWindow()
    {
        DeviceTable devices;
        for (int i = 0; i < 3; ++i) {
            DeviceRecord d = test::liveDevice(QStringLiteral("D%1").arg(i));
            // Only the middle row has long texts, so a widening of the columns can come from
            // nowhere but its name, project and stage.
            if (i == 1) {
                d.dev_name_ext = QStringLiteral("Temperatura konstrukcji – przęsło nurtowe strefa północna");
                d.dev_project = QStringLiteral("Zapora Zielona Dolina");
                d.dev_stage = QStringLiteral("Monitoring stały");
            }
            devices.append(d);
        }
        LiveView view(nullptr);
        view.build(devices, true);
        view.resize(1000, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.viewportRect(1, LivePart::Project).topLeft(), QPoint(720, 68));
        QCOMPARE(view.viewportRect(1, LivePart::Stage).topLeft(), QPoint(920, 68));
        QVERIFY(view.nameShortened(1));

        view.resize(1600, 300);
        // Three rows fit in the height, so no vertical scroll bar takes space and the viewport is
        // the window less its frame on both sides.
        QTRY_COMPARE(view.viewport()->width(), 1600 - 2 * view.frameWidth());
        const auto left = [&](LivePart part) { return view.viewportRect(1, part).left(); };
        const auto fits = [&](LivePart part, LivePart next) {
            // The text must end at least 8 px before the next column starts, so that neighbouring
            // texts don't touch.
            return QFontMetrics(LiveViewModel::font(part)).horizontalAdvance(view.model().text(1, part))
                <= left(next) - left(part) - 8;
        };
        QVERIFY(left(LivePart::Project) > 720 && left(LivePart::Stage) > 920 && left(LivePart::Date) > 1020);
        QVERIFY(fits(LivePart::Project, LivePart::Stage));
        QVERIFY(fits(LivePart::Stage, LivePart::Date));
        QVERIFY(!view.nameShortened(1));
        QVERIFY(view.viewportRect(1, LivePart::Date).right() < view.viewport()->width());
        QCOMPARE(view.horizontalScrollBar()->maximum(), 0);
        // Hit testing has to follow the moved columns: a point in the widened stage column still
        // belongs to row 1.
        QCOMPARE(view.rowAt(view.viewportRect(1, LivePart::Stage).center()), std::optional<int>(1));

        view.resize(1000, 300); // back to the standard row
        // The widening is worked out from the current width and not kept, so a narrower window
        // brings the standard positions back.
        QTRY_COMPARE(view.viewportRect(1, LivePart::Stage).topLeft(), QPoint(920, 68));
    }

    // Ctrl+F, typing, F3, Shift+F3, F4 and Esc as a user presses them; the found row is
    // marked and scrolled into view; the status bar counts devices per indicator state.
    void findBarKeys()
    {
        const DeviceTable devices =
            namedDevices(300, {{250, QStringLiteral("Zbiornik Łódź")}, {280, QStringLiteral("Zbiornik wody")}});
        LiveView view(nullptr);
        view.build(devices, true);
        view.resize(1000, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        // Red, blue and orange are given to rows 120, 20 and 21, out of row order, so the later F4
        // steps can show that the search goes by position and not by severity. The 297 other
        // devices have no indicator at all.
        LiveRowValues alarm;
        alarm.indicator = Indicator::Red;
        view.model().setValues(120, alarm);
        alarm.indicator = Indicator::Blue;
        view.model().setValues(20, alarm);
        alarm.indicator = Indicator::Orange;
        view.model().setValues(21, alarm);
        const AlarmCounts counts = CountAlarms(view.model());
        QCOMPARE(AlarmCountsText(counts), QStringLiteral("Alarm: 1 · Ostrzeżenie: 1 · Komunikacja: 1 / 300"));

        LiveFindBar *bar = view.findBar();
        // A clicked row has the keyboard row: Enter in the bar must not open its window.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.viewportRect(2, LivePart::Name).center());
        QCOMPARE(view.currentRow(), std::optional<int>(2));
        // The position is mapped to the view because the bar pushes the whole viewport down.
        // Measured within the viewport, the name's place would be the same before and after, and
        // the comparison below could not see the move.
        const int nameTop = view.viewport()->mapTo(&view, view.viewportRect(0, LivePart::Name).topLeft()).y();
        QTest::keyClick(&view, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(bar->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), bar->edit());
        // The rows move down below the bar.
        const QRect firstName(view.viewport()->mapTo(&view, view.viewportRect(0, LivePart::Name).topLeft()),
                              view.viewportRect(0, LivePart::Name).size());
        QVERIFY(firstName.top() > nameTop);
        QVERIFY2(!firstName.intersects(bar->geometry()) && firstName.top() > bar->geometry().bottom(),
                 qPrintable(QStringLiteral("bar %1, first name at %2").arg(bar->geometry().bottom()).arg(firstName.top())));
        QTest::keyClicks(bar->edit(), QStringLiteral("zbiornik"));
        // The search runs while typing, without Enter. Enter then steps on to 280, and the
        // keypad's Enter, a different key code, steps again and wraps back to 250.
        QCOMPARE(view.markedRow(), std::optional<int>(250));
        QVERIFY(view.viewport()->rect().contains(view.viewportRect(250, LivePart::Name)));
        QTest::keyClick(bar->edit(), Qt::Key_Return);
        QCOMPARE(view.markedRow(), std::optional<int>(280));
        QTest::keyClick(bar->edit(), Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(view.markedRow(), std::optional<int>(250));
        QTest::keyClick(bar->edit(), Qt::Key_Return);
        QCOMPARE(view.markedRow(), std::optional<int>(280));
        // Lets events that are still queued run first, so a window opened late by one of the Enter
        // keys would be seen by the next check.
        QCoreApplication::processEvents();
        QVERIFY(informationWindows().isEmpty());
        QTest::keyClick(bar->edit(), Qt::Key_F3);
        QCOMPARE(view.markedRow(), std::optional<int>(250)); // wrapped round
        QTest::keyClick(bar->edit(), Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(view.markedRow(), std::optional<int>(280));
        // The letters are added to the text already there, giving "zbiornikxyz", which no name
        // contains.
        QTest::keyClicks(bar->edit(), QStringLiteral("xyz"));
        QCOMPARE(bar->message(), QStringLiteral("Nie znaleziono"));
        QCOMPARE(view.markedRow(), std::nullopt); // no earlier match stays marked

        QTest::keyClick(bar->edit(), Qt::Key_F4);
        QCOMPARE(view.markedRow(), std::optional<int>(20)); // the next alarm, wrapped round
        // The steps follow row order: 20 is a communication alarm, 21 a warning and 120 an alarm,
        // and all three states count as alarms for F4.
        QTest::keyClick(bar->edit(), Qt::Key_F4);
        QCOMPARE(view.markedRow(), std::optional<int>(21));
        QTest::keyClick(bar->edit(), Qt::Key_F4);
        QCOMPARE(view.markedRow(), std::optional<int>(120));
        QVERIFY(view.viewport()->rect().contains(view.viewportRect(120, LivePart::Image)));
        QTest::keyClick(bar->edit(), Qt::Key_T, Qt::AltModifier); // "Tylko alarmy"
        // Three rows are left, so the filter hides devices without any indicator as well as green
        // ones.
        QTRY_COMPARE(view.shownRowCount(), 3); // an animated click

        // Esc undoes everything the bar brought: the mark, the filter and the space above the
        // rows.
        QTest::keyClick(bar->edit(), Qt::Key_Escape);
        QVERIFY(!bar->isVisible());
        QCOMPARE(view.markedRow(), std::nullopt);
        QCOMPARE(view.shownRowCount(), 300);
        QCOMPARE(view.viewport()->geometry().top(), view.frameWidth()); // the band is gone
    }

    // "Tylko alarmy": only the devices whose indicator is not green, in their order and
    // look; the list follows the passes; switching it off (or closing the bar) gives the
    // full list back with the device at the top of the view still there.
    void alarmsOnly()
    {
        const DeviceTable devices = namedDevices(400, {{300, QStringLiteral("Zbiornik Łódź")}, {305, QStringLiteral("Zbiornik wody")}});
        LiveView view(nullptr);
        view.build(devices, true);
        // Every tenth device in one of the alarm states, the others green.
        constexpr Indicator alarms[] = {Indicator::Red, Indicator::Orange, Indicator::Blue};
        // i % 10 is 0 for 40 of the 400 devices, and i / 10 % 3 lets them cycle through the three
        // states. Device 150 gives 15 % 3 = 0, so it is red, and 160 is orange.
        for (int i = 0; i < devices.count(); ++i)
            view.model().setValues(i, rowIn(i % 10 ? Indicator::Green : alarms[i / 10 % 3]));
        view.resize(1000, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Taken before the find bar opens, while the viewport has its full height. The later
        // comparison adds the bar's band to this number.
        const int fullHeight = view.verticalScrollBar()->maximum();
        const auto topDevice = [&] { return view.rowAt(QPoint(10, 0)); };
        QScrollBar *bar = view.verticalScrollBar();

        LiveFindBar *findBar = view.findBar();
        findBar->open();
        // Device 147 is at the top, cut by 5 px, and it is green, so the filter will remove it.
        // The view must then pick another row to hold on to: 150, at position 15 of the short
        // list, which gives 15 * 48 + 5 = 725.
        bar->setValue(147 * LiveRowLayout::standard().pitch + 5);
        findBar->alarmsOnlySwitch()->setChecked(true);
        QVERIFY(view.alarmsOnly());
        QCOMPARE(view.shownRowCount(), 40);
        for (int position = 0; position < 40; ++position) {
            const int device = view.shownDevice(position);
            QCOMPARE(device, position * 10);
            QCOMPARE(view.model().indicator(device), alarms[position % 3]); // rows keep their look
        }
        // The first shown device after the old top is at the top, as far into its row.
        QCOMPARE(topDevice(), std::optional<int>(150));
        QCOMPARE(bar->value(), 15 * LiveRowLayout::standard().pitch + 5);
        QVERIFY(bar->maximum() < fullHeight);
        for (int device : {150, 160, 170}) {
            QCOMPARE(view.rowAt(view.rowRect(device).center()), std::optional<int>(device));
            QCOMPARE(view.indicatorAt(view.viewportRect(device, LivePart::Image).center()), std::optional<int>(device));
            // A filtered row sits at a different height than in the model. Its parts must move
            // with it, so the indicator's distance from the row's top has to equal the distance in
            // the unfiltered model.
            QCOMPARE(view.viewportRect(device, LivePart::Image).top() - view.rowRect(device).top(),
                     view.model().geometry(device, LivePart::Image).top() - view.model().rowBounds(device).top());
        }
        QCOMPARE(view.viewportRect(151, LivePart::Name), QRect()); // a green device is not shown

        // Finding looks only among the shown devices.
        QTest::keyClicks(findBar->edit(), QStringLiteral("zbiornik"));
        // Both names contain the text, but device 305 is green and hidden. F3 therefore comes
        // round to 300 again instead of reaching 305.
        QCOMPARE(view.markedRow(), std::optional<int>(300));
        QTest::keyClick(findBar->edit(), Qt::Key_F3);
        QCOMPARE(view.markedRow(), std::optional<int>(300));

        // A pass: one device leaves the alarm states, another enters them.
        view.model().setValues(150, rowIn(Indicator::Green));
        view.model().setValues(155, rowIn(Indicator::Red));
        // The list may catch up with the changed rows a little later than setValues returns, so
        // the check is repeated until it holds. Device 155 takes the place of 150 at position 15,
        // so the number of rows stays 40.
        QTRY_COMPARE(view.shownDevice(15), 155);
        QCOMPARE(view.shownRowCount(), 40);
        QCOMPARE(view.shownDevice(16), 160);
        QCOMPARE(view.rowAt(view.rowRect(155).center()), std::optional<int>(155));

        // Off: the full list, the device at the top kept in its place.
        bar->setValue(30 * LiveRowLayout::standard().pitch + 10);
        QCOMPARE(topDevice(), std::optional<int>(300));
        findBar->alarmsOnlySwitch()->setChecked(false);
        QCOMPARE(view.shownRowCount(), 400);
        QCOMPARE(bar->value(), 300 * LiveRowLayout::standard().pitch + 10);
        // The band of the find bar makes the viewport shorter, and the scroll range grows by just
        // that height.
        QCOMPARE(bar->maximum(), fullHeight + view.reservedTop()); // the find bar's band is open

        // Closing the bar switches it off.
        findBar->alarmsOnlySwitch()->setChecked(true);
        QTest::keyClick(findBar->edit(), Qt::Key_Escape);
        QVERIFY(!findBar->alarmsOnlySwitch()->isChecked());
        QCOMPARE(view.shownRowCount(), 400);
    }

    // "Tylko alarmy" with every device green: the empty view says so instead of staying blank.
    void alarmsOnlyWithoutAlarmsSaysSo()
    {
        const DeviceTable devices = test::liveDevices(20);
        LiveView view(nullptr);
        view.build(devices, true);
        for (int i = 0; i < devices.count(); ++i)
            view.model().setValues(i, rowIn(Indicator::Green));
        view.resize(800, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Counts the pixels in a strip 20 px high across the middle that differ from the
        // background, which is sampled near the top left corner. An evenly blank view gives 0, so
        // the test needs no knowledge of the message's wording or font.
        const auto inkAcrossMiddle = [&] {
            const QImage image = view.viewport()->grab().toImage();
            const QRgb background = image.pixel(2, 2);
            int ink = 0;
            for (int y = image.height() / 2 - 10; y < image.height() / 2 + 10; ++y)
                for (int x = 0; x < image.width(); ++x)
                    ink += image.pixel(x, y) != background;
            return ink;
        };
        // The filter is set on the view directly, so the message must not depend on the find bar
        // being open.
        view.setAlarmsOnly(true);
        QCOMPARE(view.shownRowCount(), 0);
        QVERIFY(inkAcrossMiddle() > 50);
    }

    // Keyboard focus moves through the rows; Enter opens the information window.
    void keyboardMovesThroughRows()
    {
        const DeviceTable devices = test::liveDevices(60);
        LiveView view(nullptr);
        view.build(devices, false);
        for (int i = 0; i < devices.count(); ++i)
            view.model().setValues(i, rowIn(Indicator::Green));
        view.resize(1000, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        view.setFocus();
        QVERIFY(view.hasFocus());
        QSignalSpy opened(&view, &LiveView::indicatorDoubleClicked);
        // Looks at the vertical position only: the strip is 1 px wide at x 0 and as high as the
        // row, so a row wider than the viewport still counts as visible.
        const auto inView = [&](int device) {
            const QRect band = view.rowRect(device);
            return view.viewport()->rect().contains(QRect(0, band.top(), 1, band.height()));
        };

        // There is no current row until the user makes one; the first Down takes the top row
        // instead of stepping past it.
        QCOMPARE(view.currentRow(), std::nullopt);
        QTest::keyClick(&view, Qt::Key_Down); // the first move takes the top row
        QCOMPARE(view.currentRow(), std::optional<int>(0));
        QTest::keyClick(&view, Qt::Key_Down);
        QCOMPARE(view.currentRow(), std::optional<int>(1));
        QTest::keyClick(&view, Qt::Key_Up);
        // The second Up has nowhere to go from row 0 and must neither wrap to the end nor clear
        // the current row.
        QTest::keyClick(&view, Qt::Key_Up);
        QCOMPARE(view.currentRow(), std::optional<int>(0));
        // A page is one row less than fits, so a row of the old page stays in sight: a viewport of
        // 298 px holds 298 / 48 = 6 whole rows and moves by 5.
        const int page = view.viewport()->height() / LiveRowLayout::standard().pitch - 1;
        QTest::keyClick(&view, Qt::Key_PageDown);
        QCOMPARE(view.currentRow(), std::optional<int>(page));
        QVERIFY(inView(page));
        QTest::keyClick(&view, Qt::Key_End);
        QCOMPARE(view.currentRow(), std::optional<int>(59));
        QVERIFY(inView(59));
        QTest::keyClick(&view, Qt::Key_PageUp);
        QCOMPARE(view.currentRow(), std::optional<int>(59 - page));
        QVERIFY(inView(59 - page));
        QTest::keyClick(&view, Qt::Key_Home);
        QCOMPARE(view.currentRow(), std::optional<int>(0));
        QVERIFY(inView(0));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.viewportRect(3, LivePart::Name).center());
        QCOMPARE(view.currentRow(), std::optional<int>(3));

        // Enter goes through the same signal as a double-click on the indicator, so both ways open
        // the same window for the current row.
        QTest::keyClick(&view, Qt::Key_Return);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.at(0).at(0).toInt(), 3);
        const QList<QDialog *> windows = informationWindows();
        QCOMPARE(windows.size(), 1);
        QCOMPARE(informationTextOf(windows.first()), DeviceInformationText(devices.at(3), false));
    }

    // Screen readers see a list of the shown rows, each read as name, value, state in words
    // and date; the focused row follows the keyboard. Rows are made only when asked for.
    void rowsSeenByScreenReaders()
    {
        const DeviceTable devices = namedDevices(9997, {{2, QStringLiteral("Hala Łódź")}});
        LiveView view(nullptr);
        view.build(devices, true);
        view.model().setValues(2, LiveRowValues{QStringLiteral("21,5 °C"), QStringLiteral("(+0,8)"), {},
                                                QStringLiteral("03.02.2024 10:15:00"), Indicator::Orange});
        view.model().setValues(9000, rowIn(Indicator::Blue));
        view.model().setValues(1, LiveRowValues{QStringLiteral("- °C"), {}, {}, QStringLiteral("- "), Indicator::Green});
        view.resize(1000, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&view);
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        // The number of other children depends on the style and platform, so it is measured here
        // and used again after filtering. The rows come first, which lets a child index below 9997
        // serve as a row position.
        const int widgets = list->childCount() - 9997; // the rows, then the scroll bars and the find bar
        QVERIFY(widgets >= 0);
        QAccessibleInterface *row = list->child(2);
        QCOMPARE(row->role(), QAccessible::ListItem);
        // The spoken name consists of device, value, state and date, separated by semicolons. The
        // less important parts, the exceed text, project and stage, go into the description.
        QCOMPARE(row->text(QAccessible::Name),
                 QStringLiteral("Hala Łódź [G1_D02]; 21,5 °C; ostrzeżenie; 03.02.2024 10:15:00"));
        QVERIFY(row->text(QAccessible::Description).startsWith(QStringLiteral("(+0,8); Projekt A; Etap 1")));
        // A value that is only a dash is read as missing, and a date of "- " is left out
        // altogether. Row 0 below never had values set, so its state reads as no reading instead
        // of normal.
        QCOMPARE(list->child(1)->text(QAccessible::Name), QStringLiteral("Czujnik D01 [G1_D01]; brak wartości; stan normalny"));
        QCOMPARE(list->child(0)->text(QAccessible::Name), QStringLiteral("Czujnik D00 [G1_D00]; brak wartości; brak odczytu"));
        QCOMPARE(row->parent(), list);
        QCOMPARE(list->indexOfChild(row), 2);
        // Accessible rectangles are in screen coordinates, so the row's place in the viewport is
        // mapped to global before the comparison.
        QCOMPARE(row->rect(), QRect(view.viewport()->mapToGlobal(view.rowRect(2).topLeft()), view.rowRect(2).size()));
        QCOMPARE(list->childAt(row->rect().center().x(), row->rect().center().y()), row);
        QVERIFY(!row->state().offscreen);
        QAccessibleInterface *far = list->child(9000);
        QCOMPARE(far->text(QAccessible::Name).section(QStringLiteral("; "), 2, 2), QStringLiteral("alarm komunikacji"));
        QVERIFY(far->state().offscreen);
        // Asking again must return the same interface object, because a screen reader may hold on
        // to the pointer between calls.
        QCOMPARE(list->child(9000), far);

        // Filtered: the children are the shown rows; a row keeps its interface.
        view.setAlarmsOnly(true);
        // Of 9997 devices only 2 and 9000 are in an alarm state. Their interfaces belong to the
        // devices and not to list positions, so the pointers fetched earlier appear as children 0
        // and 1 and go back to their old indexes when the filter is off.
        QCOMPARE(list->childCount(), 2 + widgets);
        QCOMPARE(list->child(0), row);
        QCOMPARE(list->child(1), far);
        QCOMPARE(list->indexOfChild(far), 1);
        QVERIFY(!list->child(1)->text(QAccessible::Name).isEmpty());
        view.setAlarmsOnly(false);
        QCOMPARE(list->indexOfChild(far), 9000);

        // Focus and actions.
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        view.setFocus();
        far->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
        QCOMPARE(view.currentRow(), std::optional<int>(9000));
        QCOMPARE(list->focusChild(), far);
        // Device 9000 was off screen a moment ago; giving it the focus must also scroll it into
        // view, or the user would act on a row that can't be seen.
        QVERIFY(far->state().focused && far->state().selected && !far->state().offscreen);
        QSignalSpy opened(&view, &LiveView::indicatorDoubleClicked);
        row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.at(0).at(0).toInt(), 2);
    }

    // A name too long for its column loses its middle on screen; the whole name is its tooltip.
    void longNamesShortenedInTheMiddle()
    {
        LiveView view(nullptr);
        view.build(namedDevices(2, {{1, QStringLiteral("Bardzo długa nazwa czujnika temperatury w hali numer dwa")}}), true);
        // The view was never shown here: whether a name is cut follows from the standard column
        // width, without a window on screen.
        QVERIFY(!view.nameShortened(0));
        QVERIFY(view.nameShortened(1));
    }

    void staleAgeText_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("seconds") << qint64(45) << "45 s";
        // Ages are cut down, not rounded: 12 min 59 s reads as 12 min. At most two units are
        // shown, so days drop the minutes and seconds, and a second unit of zero is left out as in
        // "3 h".
        QTest::newRow("minutes") << qint64(12 * 60 + 59) << "12 min";
        QTest::newRow("hours and minutes") << qint64(2 * 3600 + 15 * 60 + 3) << "2 h 15 min";
        QTest::newRow("whole hours") << qint64(3 * 3600) << "3 h";
        QTest::newRow("days and hours") << qint64(3 * 86400 + 4 * 3600 + 59) << "3 d 4 h";
    }
    void staleAgeText()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(StaleAgeText(seconds), text);
    }

    // Rows whose reading is older than the limit are marked with its age; a row without a
    // reading, or with a limit of 0, never is.
    void staleRows()
    {
        LiveView view(nullptr);
        view.build(test::liveDevices(3), true);
        // A fixed time instead of the clock, so the ages are exact: the old reading is 2 * 3600 +
        // 15 * 60 = 8100 s behind it and the fresh one 30 s, on either side of the 60 s limit.
        const qint64 now = 1'700'000'000;
        LiveRowValues fresh, old;
        fresh.readingSeconds = now - 30;
        old.readingSeconds = now - (2 * 3600 + 15 * 60);
        old.indicator = fresh.indicator = Indicator::Green;
        view.model().setValues(0, fresh);
        view.model().setValues(1, old);
        // The spy is made after the values are set, so it counts just the changes caused by
        // setStaleness. One signal means that rows whose mark doesn't change are not repainted.
        QSignalSpy changed(&view.model(), &LiveViewModel::rowChanged);
        view.model().setStaleness(now, 60);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(view.model().staleAge(0), std::nullopt);
        QCOMPARE(view.model().staleAge(1), std::optional<qint64>(8100));
        QCOMPARE(view.model().staleAge(2), std::nullopt);
        QCOMPARE(StaleTooltip(*view.model().staleAge(1)), QStringLiteral("Brak nowych odczytów od 2 h 15 min"));
        view.model().setStaleness(now, 0);
        QCOMPARE(view.model().staleAge(1), std::nullopt);
    }

    void rowFromMeasurement_data()
    {
        QTest::addColumn<bool>("hasRow");
        QTest::addColumn<MeasurementRow>("row");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("exceed1");
        QTest::addColumn<QString>("exceed2");
        QTest::addColumn<QString>("date");
        QTest::addColumn<Indicator>("indicator");

        // The text and the parsed number are set together, as for a valid reading. Without a value
        // both stay unset, which stands for NULL; a text without a number, as in the rows made
        // further down, means that it could not be parsed.
        auto row = [](std::optional<float> value) {
            MeasurementRow r;
            r.DT = QStringLiteral("03.02.2024 10:15:00");
            if (value) {
                r.VALUE = QString::number(*value);
                r.VALUENumber = value;
            }
            return r;
        };
        auto exceeds = [](MeasurementRow r, std::optional<float> e1, std::optional<float> e2) {
            if (e1) { r.EXCEEDI = QString::number(*e1); r.EXCEEDINumber = e1; }
            if (e2) { r.EXCEEDII = QString::number(*e2); r.EXCEEDIINumber = e2; }
            return r;
        };
        const QString dt = QStringLiteral("03.02.2024 10:15:00");

        QTest::newRow("value with unit") << true << row(21.5f) << 1 << "21,5 °C" << "" << "" << dt << Indicator::Green;
        QTest::newRow("exceeds positive and negative") << true << exceeds(row(1.0f), 0.8f, -0.3f) << 2
                                                       << "1,00 °C" << "(+0,80)" << "(-0,30)" << dt << Indicator::Green;
        // Zero gets no sign, while a positive exceed has a plus. It is still shown, because an
        // exceed of 0 is a value and not a missing one.
        QTest::newRow("exceed zero") << true << exceeds(row(1.0f), 0.0f, std::nullopt) << 2
                                     << "1,00 °C" << "(0,00)" << "" << dt << Indicator::Green;
        QTest::newRow("NULL value clears exceeds") << true << exceeds(row(std::nullopt), 0.8f, 0.8f) << 2
                                                   << "- °C" << "" << "" << dt << Indicator::Green;
        MeasurementRow textValue = row(std::nullopt);
        textValue.VALUE = QStringLiteral("abc");
        QTest::newRow("value not a number") << true << textValue << 1 << "- °C" << "" << "" << dt << Indicator::Green;
        MeasurementRow badExceed = exceeds(row(5.0f), 0.8f, std::nullopt);
        // One unreadable exceed makes the whole reading doubtful: the value of 5 and the valid
        // first exceed are dropped along with it, and only the date remains.
        badExceed.EXCEEDII = QStringLiteral("x");
        QTest::newRow("exceed not a number clears both") << true << badExceed << 1 << "- °C" << "" << "" << dt << Indicator::Green;
        MeasurementRow noDate = row(5.0f);
        noDate.DT.reset();
        QTest::newRow("NULL date") << true << noDate << 0 << "5 °C" << "" << "" << "- " << Indicator::Green;
        QTest::newRow("no row") << false << MeasurementRow() << 1 << "- °C" << "" << "" << "- " << Indicator::Green;

        // Each of the next three rows copies the one before and adds an alarm, so the earlier
        // alarms are still set. The results therefore show the order of precedence: communication
        // over alarm 2 over alarm 1.
        MeasurementRow orange = row(1.0f);
        orange.ALARMI = QStringLiteral("H");
        QTest::newRow("alarm 1: orange") << true << orange << 0 << "1 °C" << "" << "" << dt << Indicator::Orange;
        MeasurementRow red = orange;
        red.ALARMII = QStringLiteral("L");
        QTest::newRow("alarm 2 over alarm 1: red") << true << red << 0 << "1 °C" << "" << "" << dt << Indicator::Red;
        MeasurementRow blue = red;
        blue.ALARM = QStringLiteral("C");
        QTest::newRow("communication alarm: blue") << true << blue << 0 << "1 °C" << "" << "" << dt << Indicator::Blue;
        MeasurementRow emptyAlarm = row(1.0f);
        emptyAlarm.ALARM = QString(""); // only NULL counts as no alarm
        QTest::newRow("empty alarm text is not NULL") << true << emptyAlarm << 0 << "1 °C" << "" << "" << dt << Indicator::Blue;
    }
    void rowFromMeasurement()
    {
        QFETCH(bool, hasRow);
        QFETCH(MeasurementRow, row);
        QFETCH(int, decimals);
        const DeviceRecord device = test::liveDevice(QStringLiteral("X"), QStringLiteral("°C"), decimals);
        // A device without a row in the answer is passed as an empty optional, which is not the
        // same as a row whose fields are all unset, though both lead to dashes.
        const LiveRowValues values = LiveRowFromMeasurement(device, hasRow ? std::optional(row) : std::nullopt);
        // QTEST fetches the named column itself and compares with it, so the expected values need
        // no QFETCH above.
        QTEST(values.value, "value");
        QTEST(values.exceed1, "exceed1");
        QTEST(values.exceed2, "exceed2");
        QTEST(values.date, "date");
        QTEST(values.indicator, "indicator");
    }
};

QTEST_MAIN(TestLiveView)
#include "tst_live_view.moc"
