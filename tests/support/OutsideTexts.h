#pragma once

#include <QList>
#include <QString>
#include <QtTest>

namespace orvek::test {

// Texts from the device list or the table that a spreadsheet must neither run as a formula
// nor split, and how they come back from a CSV file and from a copy (read back by a CSV
// reader): as a cell alone, and as the unit before " []" (unit and type column).
struct OutsideText {
    const char *name;
    QString text;
    QString csv, csvUnit;
    QString tsv, tsvUnit;
};

inline const QList<OutsideText> &outsideTexts()
{
    static const QList<OutsideText> cases = {
        {"formula", "=1+1", "'=1+1", "'=1+1 []", "'=1+1", "'=1+1 []"},
        {"command", "=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0 []", "'=cmd|' /C calc'!A0",
         "'=cmd|' /C calc'!A0 []"},
        {"plus", "+1", "'+1", "'+1 []", "'+1", "'+1 []"},
        {"minus and text", "-x", "'-x", "'-x []", "'-x", "'-x []"},
        {"at sign", "@SUM(A1)", "'@SUM(A1)", "'@SUM(A1) []", "'@SUM(A1)", "'@SUM(A1) []"},
        {"leading tab", "\tTAB", "'\tTAB", "'\tTAB []", "' TAB", "' TAB []"},
        {"leading carriage return", "\rCR", "'\rCR", "'\rCR []", "' CR", "' CR []"},
        {"semicolon in quotes", "a\";\"b", "a\";\"b", "a\";\"b []", "a\";\"b", "a\";\"b []"},
        {"quotes", "\"cytat\" i \"\"", "\"cytat\" i \"\"", "\"cytat\" i \"\" []", "\"cytat\" i \"\"",
         "\"cytat\" i \"\" []"},
        {"negative number", "-67", "-67", "'-67 []", "-67", "'-67 []"},
        {"ends with semicolon", "x;", "x;'", "x; []", "x;", "x; []"},
        {"line break", "a\r\nb", "a\r\nb", "a\r\nb []", "a  b", "a  b []"},
        {"Polish letters", QStringLiteral("Łódź"), QStringLiteral("Łódź"), QStringLiteral("Łódź []"),
         QStringLiteral("Łódź"), QStringLiteral("Łódź []")},
    };
    return cases;
}

inline void addOutsideTextRows()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QString>("csvUnit");
    QTest::addColumn<QString>("tsv");
    QTest::addColumn<QString>("tsvUnit");
    for (const OutsideText &c : outsideTexts())
        QTest::newRow(c.name) << c.text << c.csv << c.csvUnit << c.tsv << c.tsvUnit;
}

} // namespace orvek::test
