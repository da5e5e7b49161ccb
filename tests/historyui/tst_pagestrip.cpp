/*
 * Drives a PageStrip by mouse, keyboard, accessibility interface and its own buttons, and checks
 * which page is current and which tabs are in view. Each test builds its own strip, sizes it, sets
 * the pages, shows it and waits until it is exposed before it reads any geometry. An empty
 * tabRect() stands for a page scrolled out of view, and the tests rely on that throughout. The
 * page counts run from 3 to 9998, so both the plain tab row and the scrolling one with its find
 * list are covered.
 */
#include "historyview/PageStrip.h"
#include "TestLocale.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using namespace orvek;

class PageStripTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { test::pinPolishLocale(); }

    void fewPagesWorkLikeTabs()
    {
        PageStrip strip;
        strip.resize(900, 40);
        strip.setPages({QStringLiteral("Czujnik A"), QStringLiteral("Czujnik B"), QStringLiteral("Czujnik C"),
                        QStringLiteral("Podsumowanie")});
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip));
        QCOMPARE(strip.currentIndex(), 0);
        QCOMPARE(strip.caption(3), QStringLiteral("Podsumowanie"));
        // All tabs in view, left to right, no scroll buttons.
        for (int i = 0; i < 4; ++i)
            QVERIFY(!strip.tabRect(i).isEmpty());
        QVERIFY(strip.tabRect(0).right() < strip.tabRect(1).left());
        // The scroll button exists even when all tabs fit and is merely hidden, so findChild()
        // must find it here.
        QVERIFY(!strip.findChild<QToolButton *>(QStringLiteral("PageStripLeft"))->isVisible());

        // Created after setPages(), so only changes made by the clicks and keys below are counted.
        QSignalSpy changed(&strip, &PageStrip::currentChanged);
        QTest::mouseClick(&strip, Qt::LeftButton, {}, strip.tabRect(2).center());
        QCOMPARE(strip.currentIndex(), 2);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toInt(), 2);
        QTest::mouseClick(&strip, Qt::LeftButton, {}, strip.tabRect(2).center());
        QCOMPARE(changed.count(), 1); // the page in view: no change

        strip.setFocus();
        QTest::keyClick(&strip, Qt::Key_Right);
        QCOMPARE(strip.currentIndex(), 3);
        // Already on the last page: the key stops there and does not wrap round to the first.
        QTest::keyClick(&strip, Qt::Key_Right);
        QCOMPARE(strip.currentIndex(), 3);
        QTest::keyClick(&strip, Qt::Key_Home);
        QCOMPARE(strip.currentIndex(), 0);
    }

    // Screen readers see a tab list: one tab per page named by its whole caption, the
    // selected one marked, out-of-view ones off screen; pressing a tab selects its page.
    void tabsSeenByScreenReaders()
    {
        QStringList captions{QStringLiteral("Podsumowanie")};
        // arg() replaces both %1 with the same zero-padded number. The summary page comes first,
        // so sensor i is page i + 1 and page 5001 is "Czujnik 5000 [G1_T5000]".
        for (int i = 0; i < 9997; ++i)
            captions << QStringLiteral("Czujnik %1 [G1_T%1]").arg(i, 4, 10, QLatin1Char('0'));
        PageStrip strip;
        strip.resize(600, 40);
        strip.setPages(captions);
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip));

        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&strip);
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::PageTabList);
        QVERIFY(list->childCount() >= strip.count()); // the tabs, then the scroll and find buttons
        QAccessibleInterface *first = list->child(0);
        QCOMPARE(first->role(), QAccessible::PageTab);
        QCOMPARE(first->text(QAccessible::Name), QStringLiteral("Podsumowanie"));
        QVERIFY(first->state().selected);
        QCOMPARE(first->parent(), list);
        QCOMPARE(list->indexOfChild(first), 0);
        // Accessible rectangles are in screen coordinates, while tabRect() is relative to the
        // strip.
        QCOMPARE(first->rect(), QRect(strip.mapToGlobal(strip.tabRect(0).topLeft()), strip.tabRect(0).size()));
        QCOMPARE(list->childAt(first->rect().center().x(), first->rect().center().y()), first);

        QAccessibleInterface *far = list->child(5001);
        QCOMPARE(far->text(QAccessible::Name), QStringLiteral("Czujnik 5000 [G1_T5000]")); // not elided
        QVERIFY(far->state().offscreen);
        QVERIFY(!far->state().selected);
        // A screen reader may hold on to the interface it was given, so asking again must return
        // the same pointer and not a new object.
        QCOMPARE(list->child(5001), far); // made once, then kept
        QCOMPARE(list->indexOfChild(far), 5001);
        QSignalSpy changed(&strip, &PageStrip::currentChanged);
        // Pressing through accessibility must act like a click: the page changes, the signal is
        // sent once and the tab scrolls into view. The same interface then reports the new state,
        // so its state is read live and not stored when it is made.
        far->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(strip.currentIndex(), 5001);
        QCOMPARE(changed.count(), 1);
        QVERIFY(far->state().selected);
        QVERIFY(!far->state().offscreen);
        QVERIFY(!first->state().selected);

        // The buttons follow the tabs.
        QAccessibleInterface *button = list->child(strip.count());
        QVERIFY(button);
        QVERIFY(qobject_cast<QToolButton *>(button->object()));
        QCOMPARE(list->indexOfChild(button), strip.count());
        // One past the last child gives null, which is how a client walking the children knows
        // where to stop.
        QVERIFY(!list->child(list->childCount()));
    }

    // Labels are shortened in their middle (names that start alike keep their different
    // ends, the device key), only when they do not fit, to the style's own text
    // area (a wider text is centred and loses its first letters), selected or not.
    void labelsFitTheirTabs()
    {
        PageStrip strip;
        strip.resize(900, 40);
        const QString longCaption =
            QStringLiteral("Temperatura hali – strefa północna przy bramie numer 2 [HALA_T01]");
        strip.setPages({QStringLiteral("Podsumowanie"), longCaption, QStringLiteral("Czujnik B")});
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip));
        // Each page is made current in turn because a style may give a selected tab a different
        // text area, and the labels must fit in both states.
        for (int current : {0, 1, 2}) {
            strip.setCurrentIndex(current);
            QCOMPARE(strip.tabText(0), QStringLiteral("Podsumowanie"));
            QCOMPARE(strip.tabText(2), QStringLiteral("Czujnik B"));
            const QString shown = strip.tabText(1);
            QVERIFY2(shown.startsWith(QStringLiteral("Temp")) && shown.contains(QChar(0x2026))
                         && shown.endsWith(QStringLiteral("[HALA_T01]")),
                     qPrintable(shown));
            for (int i = 0; i < strip.count(); ++i) {
                // The room is asked from the style with the same option the strip builds for that
                // tab, so the check follows the platform style instead of a fixed margin.
                const QStyleOptionTab tab = strip.tabOption(i, strip.tabRect(i));
                const int room = strip.style()->subElementRect(QStyle::SE_TabBarTabText, &tab, &strip).width();
                QVERIFY2(strip.fontMetrics().horizontalAdvance(strip.tabText(i)) <= room, qPrintable(strip.tabText(i)));
            }
        }
    }

    void manyPagesScrollAndFind()
    {
        QStringList captions;
        for (int i = 0; i < 2000; ++i)
            captions << QStringLiteral("Czujnik %1").arg(i, 4, 10, QLatin1Char('0'));
        // The only caption with Polish letters, for the search without diacritics below.
        captions[42] = QStringLiteral("Czujnik 0042 przęsła");
        captions << QStringLiteral("Podsumowanie");
        PageStrip strip;
        strip.resize(600, 40);
        strip.setPages(captions);
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip));
        auto *find = strip.findChild<QToolButton *>(QStringLiteral("PageStripFind"));
        QVERIFY(find->isVisible());
        QVERIFY(strip.tabRect(1500).isEmpty());

        // Selecting a page far away scrolls it into view; the row starts with a whole tab.
        auto firstTabLeft = [&] {
            for (int i = 0; i < strip.count(); ++i) {
                if (!strip.tabRect(i).isEmpty())
                    return strip.tabRect(i).left();
            }
            return -1;
        };
        strip.setCurrentIndex(1500);
        QVERIFY(!strip.tabRect(1500).isEmpty());
        QVERIFY(strip.tabRect(0).isEmpty());
        QCOMPARE(firstTabLeft(), 0);
        QTest::mouseClick(strip.findChild<QToolButton *>(QStringLiteral("PageStripRight")), Qt::LeftButton);
        QCOMPARE(firstTabLeft(), 0);
        // The last page is where aligning the row to the right edge would cut the first visible
        // tab; the left edge must still be 0.
        strip.setCurrentIndex(2000);
        QVERIFY(!strip.tabRect(2000).isEmpty());
        QCOMPARE(firstTabLeft(), 0);
        strip.setCurrentIndex(1500);
        // The page is already current, so this click shows that hit testing agrees with tabRect()
        // while the row is scrolled: a shifted hit would select another page.
        QTest::mouseClick(&strip, Qt::LeftButton, {}, strip.tabRect(1500).center());
        QCOMPARE(strip.currentIndex(), 1500);

        QTest::mouseClick(find, Qt::LeftButton);
        auto *filter = strip.findChild<QLineEdit *>(QStringLiteral("PageFindFilter"));
        QVERIFY(filter && filter->isVisible());
        // Matches "Czujnik 0042 przęsła" without regard to case or accents. The ł has no Unicode
        // decomposition, so stripping combining marks handles ę but not ł, which needs a mapping
        // of its own.
        QTest::keyClicks(filter, QStringLiteral("CZUJNIK 0042 PRZESLA")); // without diacritics
        QCOMPARE(strip.findChild<QListView *>(QStringLiteral("PageFindList"))->model()->rowCount(), 1);
        // Return takes the one match left, closes the list and scrolls back from page 1500 to page
        // 42.
        QTest::keyClick(filter, Qt::Key_Return);
        QCOMPARE(strip.currentIndex(), 42);
        QVERIFY(!filter->isVisible());
        QVERIFY(!strip.tabRect(42).isEmpty());
    }
};

// Widgets need a full QApplication, unlike the store tests.
QTEST_MAIN(PageStripTest)
#include "tst_pagestrip.moc"
