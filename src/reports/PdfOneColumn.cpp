/*
 * Sets the one-column page layout in a finished PDF by appending a new catalog, cross-reference
 * section and trailer. The existing bytes stay as they are, so the offsets recorded in them remain
 * valid. The needed parts are found by text search backwards from the end, where the newest
 * revision lies, and the input must have a classic trailer dictionary.
 */
#include "reports/PdfOneColumn.h"

#include "common/AppError.h"

#include <QRegularExpression>

namespace orvek {

namespace {

// Does not return, so the code after each check can rely on what was checked.
[[noreturn]] void fail(const char *what)
{
    throw AppError(QStringLiteral("Nieprawidłowa struktura dokumentu PDF: %1.")
                       .arg(QString::fromLatin1(what)));
}

// Index just past the ">>" that closes the dictionary opened at `open` ("<<").
qsizetype dictionaryEnd(const QByteArray &pdf, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i + 1 < pdf.size(); ++i) {
        if (pdf[i] == '<' && pdf[i + 1] == '<') {
            ++depth;
            // Steps over the second character of the pair, so ">>>>" counts as two closings, not
            // three.
            ++i;
        } else if (pdf[i] == '>' && pdf[i + 1] == '>') {
            --depth;
            ++i;
            if (depth == 0)
                return i + 1;
        }
    }
    return -1;
}

// Latin-1 maps each byte to one character and back, so binary bytes survive. An empty result means
// no match, since each pattern used here captures at least one character.
QByteArray capture(const QByteArray &text, const char *pattern)
{
    const QRegularExpression re(QString::fromLatin1(pattern));
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(text));
    return m.hasMatch() ? m.captured(1).toLatin1() : QByteArray();
}

} // namespace

QByteArray AppendOneColumnLayout(const QByteArray &pdf)
{
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    if (startxref < 0)
        fail("brak startxref");
    const QByteArray previousXref =
        capture(pdf.mid(startxref, 40), "startxref\\s+(\\d+)");
    const qsizetype trailer = pdf.lastIndexOf("trailer", startxref);
    if (previousXref.isEmpty() || trailer < 0)
        fail("brak trailer");
    const qsizetype trailerOpen = pdf.indexOf("<<", trailer);
    const qsizetype trailerClose = trailerOpen < 0 ? -1 : dictionaryEnd(pdf, trailerOpen);
    if (trailerClose < 0)
        fail("niepełny trailer");
    const QByteArray trailerDict = pdf.mid(trailerOpen, trailerClose - trailerOpen);

    // Reused unchanged below: the update redefines an existing object and adds no new number.
    const QByteArray size = capture(trailerDict, "/Size\\s+(\\d+)");
    const QByteArray rootNumber = capture(trailerDict, "/Root\\s+(\\d+)\\s+\\d+\\s+R");
    const QByteArray rootGeneration = capture(trailerDict, "/Root\\s+\\d+\\s+(\\d+)\\s+R");
    if (size.isEmpty() || rootNumber.isEmpty())
        fail("brak /Size lub /Root");
    const QByteArray info = capture(trailerDict, "(/Info\\s+\\d+\\s+\\d+\\s+R)");
    const QByteArray id = capture(trailerDict, "(/ID\\s*\\[[^\\]]*\\])");

    // The catalog's current body, the last definition of the root object.
    const QByteArray header = rootNumber + ' ' + rootGeneration + " obj";
    qsizetype object = pdf.lastIndexOf(header, trailer);
    // "1 0 obj" is also found inside "11 0 obj", so only a match at the start of a line counts.
    while (object > 0 && pdf[object - 1] != '\n' && pdf[object - 1] != '\r')
        object = pdf.lastIndexOf(header, object - 1);
    if (object < 0)
        fail("brak katalogu");
    const qsizetype bodyOpen = pdf.indexOf("<<", object);
    const qsizetype bodyClose = bodyOpen < 0 ? -1 : dictionaryEnd(pdf, bodyOpen);
    if (bodyClose < 0)
        fail("niepełny katalog");
    // Drops both bracket pairs: "<< /A 1 >>" is 10 bytes long and leaves the 6 between them.
    QByteArray entries = pdf.mid(bodyOpen + 2, bodyClose - bodyOpen - 4);
    // The old entry goes first, as a dictionary key may appear only once.
    static const QRegularExpression oldLayout(QStringLiteral("/PageLayout\\s*/[A-Za-z]+"));
    entries = QString::fromLatin1(entries).remove(oldLayout).toLatin1();

    QByteArray out = pdf;
    if (!out.endsWith('\n'))
        out += '\n';
    // Taken after the line break is ensured and before the object is added, so it points at the
    // object number.
    const qsizetype objectOffset = out.size();
    out += header + "\n<<" + entries + "\n/PageLayout /OneColumn\n>>\nendobj\n";
    const qsizetype xrefOffset = out.size();
    out += "xref\n" + rootNumber + " 1\n";
    // A cross-reference entry must be exactly 20 bytes, hence the padding and the two-byte line
    // end.
    out += QByteArray::number(objectOffset).rightJustified(10, '0') + ' '
        + rootGeneration.rightJustified(5, '0') + " n\r\n";
    out += "trailer\n<< /Size " + size + " /Root " + rootNumber + ' ' + rootGeneration + " R";
    if (!info.isEmpty())
        out += ' ' + info;
    if (!id.isEmpty())
        out += ' ' + id;
    out += " /Prev " + previousXref + " >>\nstartxref\n" + QByteArray::number(xrefOffset)
        + "\n%%EOF\n";
    return out;
}

} // namespace orvek
