/*
 * Checks the text, number, date and file stamp helpers against fixed results under a pinned Polish
 * locale. Tests with a table come in pairs: the _data slot fills the rows, and Qt Test runs the
 * slot of the same name once for each row. That slot fetches the columns by name and type, so a
 * renamed or retyped column has to change in both. The pinned locale is the state the tests share;
 * localeNumbers switches it for English rows and puts it back before it parses. outputStamp also
 * works on real files, in a temporary folder of its own for each row.
 */
#include "common/CountText.h"
#include "common/FileTimeStamp.h"
#include "common/FormatFixed.h"
#include "common/LocaleRules.h"
#include "common/NaiveDateTime.h"
#include "common/OutputStamp.h"
#include "common/TextHelpers.h"
#include "common/TextMatch.h"
#include "common/Windows1250.h"
#include "TestLocale.h"

#include <QTemporaryDir>
#include <QtTest>
#include <clocale>
#include <limits>

using namespace orvek;

class TestCommon : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once before the first test. The decimal commas and the 31.03.2024 date
    // form expected below depend on it.
    void initTestCase() { test::pinPolishLocale(); }

    void formatFixed_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("d");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one decimal") << 21.5 << 1 << "21,5";
        QTest::newRow("pads decimals") << 12.5 << 2 << "12,50";
        // 0.125 is exact in binary, so this is a true tie: rounding half to even would give 0,12.
        QTest::newRow("half away from zero") << 0.125 << 2 << "0,13";
        QTest::newRow("negative half away") << -0.125 << 2 << "-0,13";
        // The float nearest to 12.345 is about 12.34500027 once widened to double, so it lies just
        // above the tie and goes up.
        QTest::newRow("float 12.345") << double(12.345f) << 2 << "12,35";
        QTest::newRow("15 digits rule") << 2.675 << 2 << "2,68"; // binary 2.67499999... at 15 digits is 2.675
        QTest::newRow("no decimals") << 4.5 << 0 << "5";
        // The sign is dropped when no digit other than zero is left after rounding.
        QTest::newRow("negative zero result") << -0.001 << 2 << "0,00";
        QTest::newRow("zero") << 0.0 << 3 << "0,000";
        // In binary 9.995 lies slightly below the tie, at 15 digits it is 9.995 again; rounding up
        // then carries through both nines into a new integer digit.
        QTest::newRow("carry") << 9.995 << 2 << "10,00";
        QTest::newRow("small to zero") << 0.004 << 2 << "0,00";
        QTest::newRow("small rounds up") << 0.005 << 2 << "0,01";
        QTest::newRow("no thousands separator") << 1234567.0 << 1 << "1234567,0";
        QTest::newRow("15 integer digits") << 123456789012345.0 << 1 << "123456789012345,0";
        // One integer digit more than the row above switches to exponent form with 15 significant
        // digits, and the requested 2 decimals no longer count.
        QTest::newRow("16 integer digits") << 1234567890123456.0 << 2 << "1,23456789012346E+15";
        // Floats just above 2^32 are 512 apart, and this value is 2^32 + 5 * 512, so the float
        // holds it exactly and the digits must come out unchanged.
        QTest::newRow("ValueNotSet") << double(4294969856.0f) << 1 << "4294969856,0";
        // A negative count works as 0 decimals, so 3.7 rounds to 4 and no separator is written.
        QTest::newRow("negative decimals clamp") << 3.7 << -3 << "4";
        QTest::newRow("huge decimals clamp") << 1.5 << 1000000 << "1,500000000000000000";
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 2 << "NAN";
    }
    void formatFixed()
    {
        QFETCH(double, x);
        QFETCH(int, d);
        QFETCH(QString, expected);
        QCOMPARE(FormatFixed(x, d), expected);
    }

    void countText_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("expected");
        // Thousands are grouped with a no-break space, which looks like a plain space in a failure
        // message but does not compare equal to one.
        const QString nb(QChar(0x00A0));
        QTest::newRow("0") << qint64(0) << "0 wierszy";
        QTest::newRow("1") << qint64(1) << "1 wiersz";
        QTest::newRow("2") << qint64(2) << "2 wiersze";
        QTest::newRow("4") << qint64(4) << "4 wiersze";
        QTest::newRow("5") << qint64(5) << "5 wierszy";
        // 11 to 14 take "wierszy" whatever their last digit, while 22 takes "wiersze". The choice
        // needs the last two digits: 112 ends in 12 and so goes with 12, not with 2.
        QTest::newRow("11") << qint64(11) << "11 wierszy";
        QTest::newRow("12") << qint64(12) << "12 wierszy";
        QTest::newRow("14") << qint64(14) << "14 wierszy";
        QTest::newRow("21") << qint64(21) << "21 wierszy";
        QTest::newRow("22") << qint64(22) << "22 wiersze";
        // The singular is for exactly 1; 21 and 101 end in 1 and still take "wierszy".
        QTest::newRow("101") << qint64(101) << "101 wierszy";
        QTest::newRow("112") << qint64(112) << "112 wierszy";
        QTest::newRow("1 000") << qint64(1000) << "1" + nb + "000 wierszy";
        QTest::newRow("1 002") << qint64(1002) << "1" + nb + "002 wiersze";
        QTest::newRow("440 570") << qint64(440570) << "440" + nb + "570 wierszy";
        QTest::newRow("5 000 000") << qint64(5000000) << "5" + nb + "000" + nb + "000 wierszy";
        // Negative counts take "wierszy" even where the positive number would not: 3 would give
        // "wiersze".
        QTest::newRow("-3") << qint64(-3) << "-3 wierszy";
        // The magnitude of this value is one more than the largest qint64, so negating it in
        // qint64 before grouping the digits would overflow.
        QTest::newRow("min") << std::numeric_limits<qint64>::min()
                             << "-9" + nb + "223" + nb + "372" + nb + "036" + nb + "854" + nb + "775" + nb + "808 wierszy";
    }
    void countText()
    {
        QFETCH(qint64, n);
        QFETCH(QString, expected);
        QCOMPARE(CountText(n, nouns::rows), expected);
    }

    void matchKey_data()
    {
        QTest::addColumn<QString>("haystack");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<bool>("matches");
        QTest::newRow("plain letters find Polish ones") << "CZUJNIK PRZĘSŁA 3" << "przesla" << true;
        QTest::newRow("Polish letters find themselves") << "czujnik przęsła 3" << "PRZĘSŁA" << true;
        // The needle lists the plain forms in the order of the haystack with the case swapped, so
        // one row covers all 18 letters and case folding. Ł has no Unicode decomposition, so
        // stripping accents alone would miss it.
        QTest::newRow("every Polish letter")
            << "ĄĆĘŁŃÓŚŹŻ ąćęłńóśźż" << "acelnoszz ACELNOSZZ" << true;
        QTest::newRow("Polish letter in the needle, plain in the name") << "Strefa polnocna" << "północna" << true;
        QTest::newRow("other text misses") << "Temperatura hali" << "przesla" << false;
        QTest::newRow("empty needle") << "x" << "" << true;
    }
    void matchKey()
    {
        QFETCH(QString, haystack);
        QFETCH(QString, needle);
        QFETCH(bool, matches);
        QCOMPARE(MatchesLoosely(haystack, needle), matches);
    }

    void zeroPadAndUnsigned()
    {
        QCOMPARE(ZeroPadInt(7, 2), QStringLiteral("07"));
        // The width is a minimum: a number with more digits is written whole, not cut.
        QCOMPARE(ZeroPadInt(12345, 4), QStringLiteral("12345"));
        QCOMPARE(ZeroPadInt(7, 4), QStringLiteral("0007"));
        QCOMPARE(ZeroPadInt(0, 0), QStringLiteral("0"));
        QCOMPARE(UnsignedToText(0u), QStringLiteral("0"));
        // The largest 32-bit unsigned value; going through a signed int would print -1.
        QCOMPARE(UnsignedToText(4294967295u), QStringLiteral("4294967295"));
    }

    void fileTimeStamp_data()
    {
        QTest::addColumn<QDateTime>("instant");
        QTest::addColumn<QString>("expected");
        QTest::newRow("report example") << makeNaive(QDate(2024, 3, 5), QTime(7, 15, 2)) << "20240305_071502";
        // 3.999 seconds stay 03: the fraction is cut off, not rounded up to 04.
        QTest::newRow("fraction dropped")
            << QDateTime(QDate(2025, 1, 9), QTime(8, 5, 3, 999), Qt::UTC) << "20250109_080503";
        QTest::newRow("midnight") << makeNaive(QDate(2026, 12, 31), QTime(0, 0, 0)) << "20261231_000000";
    }
    void fileTimeStamp()
    {
        QFETCH(QDateTime, instant);
        QFETCH(QString, expected);
        QCOMPARE(FileTimeStamp(instant), expected);
    }

    // A run's stamp: the plain one unless another run holds it or a file the run writes
    // with it is there; then the first free "~n". `held`: stamps other runs hold;
    // `present`: files in the folder ("S" stands for the plain stamp).
    void outputStamp_data()
    {
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free") << QStringList{} << QStringList{} << "S";
        QTest::newRow("held by a run that still writes") << QStringList{"S"} << QStringList{} << "S~2";
        QTest::newRow("a file of the run is there") << QStringList{} << QStringList{"report001_S.pdf"} << "S~2";
        QTest::newRow("a folder in the way is no run's file: the write says why")
            << QStringList{} << QStringList{"report001_S.pdf/"} << "S";
        QTest::newRow("files of other kinds do not clash")
            << QStringList{} << QStringList{"data_all_S.csv", "report002_S.pdf"} << "S";
        // Both reasons for a clash in turn: S is held, S~2 has its report in the folder, so ~3 is
        // the first free one.
        QTest::newRow("held, and the next one's file is there")
            << QStringList{"S"} << QStringList{"report001_S~2.pdf"} << "S~3";
    }
    void outputStamp()
    {
        QFETCH(QStringList, held);
        QFETCH(QStringList, present);
        QFETCH(QString, expected);
        QTemporaryDir folder;
        const QDateTime start = makeNaive(QDate(2024, 3, 5), QTime(7, 15, 2));
        const QString plain = FileTimeStamp(start);
        // The files this run would write under a given stamp. Only these names can clash, which is
        // why data_all_S.csv and report002_S.pdf leave the plain stamp free.
        const auto names = [](const QString &stamp) { return QStringList{"report001_" + stamp + ".pdf"}; };
        for (const QString &file : present) {
            // Only the capital S is replaced, so "report001_S.pdf" becomes
            // "report001_20240305_071502.pdf". A trailing slash in the row asks for a folder
            // instead of a file.
            const QString path = folder.filePath(QString(file).replace(u'S', plain));
            if (path.endsWith(u'/')) {
                QVERIFY(QDir().mkpath(path));
                continue;
            }
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        std::vector<OutputStamp> others;
        for (const QString &stamp : held) {
            // The empty file list makes these reservations clash with held stamps only, not with
            // the files just created. The vector keeps them alive while the stamp under test is
            // reserved, and the check below confirms that each got the stamp its row names.
            others.push_back(OutputStamp::reserve(folder.path(), start, [](const QString &) { return QStringList{}; }));
            QCOMPARE(others.back().text(), QString(stamp).replace(u'S', plain));
        }
        {
            const OutputStamp stamp = OutputStamp::reserve(folder.path(), start, names);
            QCOMPARE(stamp.text(), QString(expected).replace(u'S', plain));
            // Held until it goes: the next run in the same second takes another.
            QVERIFY(OutputStamp::reserve(folder.path(), start, names).text() != stamp.text());
        }
        // The held stamps are released before the folder is counted. Hidden entries count too, so
        // a leftover marker of any kind would make the sizes differ.
        others.clear();
        // Nothing is left behind but the files.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden).size(),
                 present.size());
    }

    void windows1250()
    {
        const QString polish = QStringLiteral("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ °C");
        const QByteArray bytes = encodeWindows1250(polish);
        QCOMPARE(bytes.at(0), char(0xB9)); // ą
        // Nine small letters come first, then Ą, Ć and Ę at 9 to 11, so Ł is at index 12.
        QCOMPARE(bytes.at(12), char(0xA3)); // Ł
        QCOMPARE(decodeWindows1250(bytes), polish);
        // The literal is split after \x80 because b is a hex digit and would be read as part of
        // the escape. The euro sign has a byte in this code page, the Chinese character does not
        // and becomes "?".
        QCOMPARE(encodeWindows1250(QStringLiteral("a€b\u4e2dc")), QByteArray("a\x80" "b?c"));
        // The emoji takes two UTF-16 units in a QString but must give a single "?".
        QCOMPARE(encodeWindows1250(QString::fromUtf8("x\xF0\x9F\x98\x80y")), QByteArray("x?y"));
    }

    void localeDateTimeRoundTrip()
    {
        // 02:30 does not exist on this day in Warsaw local time. The value has to come back
        // unchanged, so neither direction may convert through local time.
        const QDateTime t = makeNaive(QDate(2024, 3, 31), QTime(2, 30, 0)); // DST gap in Warsaw
        const QString text = LocaleRules::current().formatDateTime(t);
        QCOMPARE(text, QStringLiteral("31.03.2024 02:30:00"));
        const auto back = LocaleRules::current().parseDateTime(text);
        QVERIFY(back.has_value());
        QCOMPARE(*back, t);
        QVERIFY(!LocaleRules::current().parseDateTime(QStringLiteral("2024-03-31 02:30:00")).has_value());
    }

    void localeNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("polish");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("comma under polish") << "21,5" << true << true << 21.5;
        QTest::newRow("point under polish") << "21.5" << true << false << 0.0;
        QTest::newRow("point under english") << "21.5" << false << true << 21.5;
        QTest::newRow("comma under english") << "21,5" << false << false << 0.0;
        QTest::newRow("negative") << "-0,3" << true << true << -0.3;
        QTest::newRow("exponent") << "1,5E3" << true << true << 1500.0;
        QTest::newRow("plus sign") << "+7,25" << true << true << 7.25;
        QTest::newRow("negative fraction under english") << "-0.25" << false << true << -0.25;
        QTest::newRow("plus signs") << "+2,5e+1" << true << true << 25.0;
        // Out of range is not a parse error: too large gives infinity with its sign, too small
        // gives zero, and both count as read.
        QTest::newRow("overflow") << "-1e999" << false << true << -qInf();
        QTest::newRow("underflow") << "1e-999" << false << true << 0.0;
        QTest::newRow("separator alone") << "," << true << false << 0.0;
        QTest::newRow("exponent without digits") << "1e+" << false << false << 0.0;
        QTest::newRow("empty") << "" << true << false << 0.0;
        QTest::newRow("blank around") << " 1" << true << false << 0.0;
        QTest::newRow("trailing text") << "12abc" << true << false << 0.0;
    }
    void localeNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, polish);
        QFETCH(bool, ok);
        QFETCH(double, value);
        polish ? test::pinPolishLocale() : test::pinEnglishLocale();
        // The rules are taken while the row's locale is pinned, and Polish goes back before any
        // parsing. The object must therefore keep its own separator: if it looked the locale up
        // again, the English rows would fail.
        const LocaleRules rules = LocaleRules::current();
        test::pinPolishLocale();
        // The same values whatever the C library's locale says.
        for (const char *cLocale : test::CLibraryLocales) {
            const test::ScopedCLibraryLocale scoped(cLocale);
            QVERIFY2(scoped.ok(), cLocale);
            const auto parsed = rules.parseNumber(text);
            QVERIFY2(parsed.has_value() == ok, cLocale);
            if (ok)
                QVERIFY2(*parsed == value, cLocale);
        }
    }
};

// Starts a QCoreApplication without a GUI, so no display is needed. The .moc include that follows
// is required because the Q_OBJECT class is defined in a .cpp.
QTEST_GUILESS_MAIN(TestCommon)
#include "tst_common.moc"
