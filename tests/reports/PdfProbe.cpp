/*
 * Reads a finished PDF back for the tests, either by starting poppler's command-line tools and
 * returning what they print, or by cutting the streams out of the raw bytes. A tool that fails
 * does not throw: run() returns a text with the tool's error output, which then shows up in the
 * failing comparison of the test.
 */
#include "PdfProbe.h"

#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtEndian>

#include <algorithm>

namespace orvek::test::PdfProbe {

namespace {

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // waitForFinished() is also false for a program that could not be started or that takes over
    // 60 seconds.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>")
            .arg(program, QString::fromLocal8Bit(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

bool toolsAvailable()
{
    for (const char *tool : {"pdfinfo", "pdftotext", "pdftoppm"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return false;
    return true;
}

QString info(const QString &file, const QString &key)
{
    const QString out = run(QStringLiteral("pdfinfo"), {file});
    const QRegularExpression line(QStringLiteral("^%1:\\s*(.*)$").arg(QRegularExpression::escape(key)),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = line.match(out);
    // Without a match the whole output is returned, so a failed comparison shows what the tool
    // said.
    return m.hasMatch() ? m.captured(1).trimmed() : out;
}

QString text(const QString &file, int page)
{
    QStringList arguments{QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
                  << QString::number(page);
    // The final "-" makes pdftotext write to standard output instead of a file.
    arguments << file << QStringLiteral("-");
    return run(QStringLiteral("pdftotext"), arguments);
}

QString textIn(const QString &file, int page, int x, int y, int width, int height)
{
    return run(QStringLiteral("pdftotext"),
               {QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-f"),
                QString::number(page), QStringLiteral("-l"), QString::number(page),
                QStringLiteral("-x"), QString::number(x), QStringLiteral("-y"),
                QString::number(y), QStringLiteral("-W"), QString::number(width),
                QStringLiteral("-H"), QString::number(height), file, QStringLiteral("-")});
}

QByteArray inflatedStreams(const QByteArray &pdf)
{
    QByteArray all;
    qsizetype from = 0;
    while (true) {
        const qsizetype start = pdf.indexOf("stream", from);
        if (start < 0)
            break;
        qsizetype data = start + 6;
        if (pdf.mid(data, 2) == "\r\n")
            data += 2;
        else if (pdf[data] == '\n')
            data += 1;
        else {
            // The word without a line break behind it is ordinary content and not the start of a
            // stream.
            from = data;
            continue;
        }
        const qsizetype end = pdf.indexOf("endstream", data);
        if (end < 0)
            break;
        const QByteArray dictionary = pdf.mid(pdf.lastIndexOf("obj", start), start - pdf.lastIndexOf("obj", start));
        const QByteArray body = pdf.mid(data, end - data);
        if (dictionary.contains("/FlateDecode")) {
            QByteArray framed(4, '\0');
            // qUncompress() wants the expected size as four big-endian bytes ahead of the zlib
            // data. The size is an estimate: a body of 100 bytes announces 3,024.
            qToBigEndian<quint32>(quint32(body.size() * 20 + 1024), framed.data());
            all += qUncompress(framed + body);
        } else {
            all += body;
        }
        all += '\n';
        // Skips the 9 characters of "endstream", whose tail would otherwise be taken for the next
        // "stream".
        from = end + 9;
    }
    return all;
}

QList<double> sensorAxisTicks(const QString &file, int page)
{
    QList<double> ticks;
    const QString text = textIn(file, page, 37, 79, 60, 449);
    // Accepts "-12,5" but no date such as "01-03-2024", so only tick values pass.
    static const QRegularExpression number(QStringLiteral("^-?\\d+(,\\d+)?$"));
    for (QString word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        if (number.match(word).hasMatch())
            ticks << QLocale::c().toDouble(word.replace(QLatin1Char(','), QLatin1Char('.')));
    }
    // Callers take first() as the lowest tick and last() as the highest.
    std::sort(ticks.begin(), ticks.end());
    return ticks;
}

} // namespace orvek::test::PdfProbe
