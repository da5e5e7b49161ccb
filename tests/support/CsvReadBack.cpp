/*
 * Parses CSV in a python3 child process: the bytes go in on stdin, the rows come back as JSON on
 * stdout and become string lists.
 */
#include "CsvReadBack.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

namespace orvek::test {

namespace {

// newline='' keeps line breaks inside quoted cells as they are. strict=True makes bad quoting
// raise, so the script ends with a non-zero code and its traceback becomes the error row.
const char *const kReader = R"(import csv, io, json, sys
text = sys.stdin.buffer.read().decode(sys.argv[2])
rows = list(csv.reader(io.StringIO(text, newline=''), delimiter=sys.argv[1], strict=True))
sys.stdout.write(json.dumps(rows))
)";

} // namespace

QList<QStringList> readCsvBack(const QByteArray &bytes, char delimiter, const char *encoding)
{
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(kReader),
                                             QString(QLatin1Char(delimiter)), QString::fromLatin1(encoding)});
    if (!python.waitForStarted())
        return {{QStringLiteral("<error>"), QStringLiteral("python3 does not start")}};
    python.write(bytes);
    // Gives the script its end of file; without it, read() would go on waiting for input.
    python.closeWriteChannel();
    python.waitForFinished(60000);
    if (python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
        return {{QStringLiteral("<error>"), QString::fromUtf8(python.readAllStandardError())}};
    QList<QStringList> rows;
    for (const QJsonValue &row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        QStringList cells;
        for (const QJsonValue &cell : row.toArray())
            cells << cell.toString();
        rows << cells;
    }
    return rows;
}

} // namespace orvek::test
