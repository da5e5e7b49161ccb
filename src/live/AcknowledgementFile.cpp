/*
 * Turns the list of acknowledged alarms into JSON text and back, and writes it on a pool thread. A
 * save() makes the text at once and hands it to startWrite(), or parks it in m_waiting while a
 * write runs. The pool task posts its result back as a queued call, so writeDone() runs on the
 * object's own thread and starts the parked text or emits written(). The flags m_writing and
 * m_failed and the parked text have no lock, so save() belongs on that same thread.
 */
#include "live/AcknowledgementFile.h"

#include "common/FileWriteError.h"
#include "common/NaiveDateTime.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <cerrno>

namespace orvek {

namespace {

// Must keep the shape that sinceFrom() checks character by character; if only one of the two
// changes, files written here read back as Corrupt.
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");
constexpr int kVersion = 1;
// Far more than every device of a site acknowledged (about 100 bytes an entry).
constexpr qint64 kLargestFile = 16 * 1024 * 1024;

// Both values go into one arg() call, so a percent sign in the path is not taken for a
// placeholder.
QString corrupt(const QString &path, const QString &cause)
{
    return QStringLiteral("Plik potwierdzeń alarmów %1 jest uszkodzony (%2); pominięto go.")
        .arg(shownFilePath(path), cause);
}

// "yyyy-MM-ddTHH:mm:ss" read by position (QDateTime::fromString takes 15 µs a text).
std::optional<qint64> sinceFrom(const QString &text)
{
    // A d stands for one digit, any other character for itself. The sizeof counts the closing
    // zero, hence the minus 1: 19 characters are required.
    static constexpr char kPattern[] = "dddd-dd-ddTdd:dd:dd";
    if (text.size() != qsizetype(sizeof kPattern - 1))
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Compared with ASCII digits only, because number() below subtracts u'0' and would turn
        // digits of other scripts into wrong values.
        const bool digit = text[i] >= u'0' && text[i] <= u'9';
        if (kPattern[i] == 'd' ? !digit : text[i] != QLatin1Char(kPattern[i]))
            return std::nullopt;
    }
    // At most four digits are read, so n cannot overflow. For "2024-03-05T10:20:30", number(5, 2)
    // goes 0, then 3.
    const auto number = [&](qsizetype from, qsizetype count) {
        int n = 0;
        for (qsizetype i = from; i < from + count; ++i)
            n = n * 10 + (text[i].unicode() - u'0');
        return n;
    };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2));
    // The pattern lets 2023-02-30 or 25:00:00 through; these range checks turn them away.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return naiveToSeconds(makeNaive(date, time));
}

// A value that is not an object gives an empty one, and missing or non-text fields give empty
// strings, so the lookups can run before the single test that rejects them all.
std::optional<AcknowledgedAlarm> alarmFrom(const QJsonValue &value)
{
    const QJsonObject o = value.toObject();
    const QString sensor = o.value(QLatin1String("sensor")).toString();
    const std::optional<AlarmLevel> level = AlarmLevelFromKey(o.value(QLatin1String("level")).toString());
    const std::optional<qint64> since = sinceFrom(o.value(QLatin1String("since")).toString());
    if (!value.isObject() || sensor.isEmpty() || !level || !since)
        return std::nullopt;
    return AcknowledgedAlarm{sensor, *level, *since};
}

} // namespace

QByteArray AcknowledgementsJson(const std::vector<AcknowledgedAlarm> &alarms)
{
    QJsonArray list;
    for (const AcknowledgedAlarm &a : alarms)
        list.append(QJsonObject{{QStringLiteral("sensor"), a.sensor},
                                {QStringLiteral("level"), AlarmLevelKey(a.level)},
                                {QStringLiteral("since"), naiveFromSeconds(a.since).toString(kDateTimeFormat)}});
    return QJsonDocument(QJsonObject{{QStringLiteral("version"), kVersion}, {QStringLiteral("acknowledged"), list}})
        .toJson(QJsonDocument::Indented);
}

AcknowledgementsRead ReadAcknowledgements(const QString &path)
{
    AcknowledgementsRead result;
    QFile file(path);
    if (!file.exists())
        return result;
    // Set ahead of the checks so that each early return below reports Corrupt; only reaching the
    // end changes it to Read.
    result.state = AcknowledgementsRead::State::Corrupt;
    if (!file.open(QIODevice::ReadOnly)) {
        result.warning = corrupt(path, file.errorString());
        return result;
    }
    // Tested before readAll(), so an oversized file is never loaded into memory. A file of exactly
    // the limit still passes.
    if (file.size() > kLargestFile) {
        result.warning = corrupt(path, QStringLiteral("plik jest za duży"));
        return result;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        result.warning = corrupt(path, error.errorString());
        return result;
    }
    const QJsonObject root = document.object();
    // A missing or non-numeric version reads as 0 and so fails too, as does a document whose top
    // level is an array, since its object() is empty.
    if (root.value(QLatin1String("version")).toInt() != kVersion || !root.value(QLatin1String("acknowledged")).isArray()) {
        result.warning = corrupt(path, QStringLiteral("nieznany układ pliku"));
        return result;
    }
    for (const QJsonValue &value : root.value(QLatin1String("acknowledged")).toArray()) {
        const std::optional<AcknowledgedAlarm> alarm = alarmFrom(value);
        // One bad entry drops the good ones before it as well, so a caller never gets part of a
        // list.
        if (!alarm) {
            result.alarms.clear();
            result.warning = corrupt(path, QStringLiteral("nieprawidłowy wpis"));
            return result;
        }
        result.alarms.push_back(*alarm);
    }
    result.state = AcknowledgementsRead::State::Read;
    return result;
}

std::optional<QString> WriteAcknowledgements(const QString &path, const QByteArray &text)
{
    QSaveFile file(path);
    // Cleared so that a value left by some earlier call is not reported as the cause of this
    // failure.
    errno = 0;
    bool ok = file.open(QIODevice::WriteOnly);
    // A short write counts as a failure. errno is copied right after it, before another call can
    // change it.
    ok = ok && file.write(text) == text.size();
    int errorNumber = errno;
    if (ok) {
        errno = 0;
        // Only commit() replaces the file at path; until then the text sits in a temporary file
        // and the old content stays whole.
        ok = file.commit();
        errorNumber = errno;
    }
    if (ok)
        return std::nullopt;
    // The reason is taken while the file still holds its error, before the temporary file is
    // thrown away.
    const QString reason = writeFailureReason(file, errorNumber);
    file.cancelWriting();
    return QStringLiteral("Nie można zapisać potwierdzeń alarmów w pliku %1: %2. Potwierdzenia obowiązują do zamknięcia programu.")
        .arg(shownFilePath(path), reason);
}

AcknowledgementFile::AcknowledgementFile(QString path, QObject *parent) : QObject(parent), m_path(std::move(path))
{
    m_pool.setMaxThreadCount(1);
}

AcknowledgementFile::~AcknowledgementFile()
{
    m_pool.waitForDone();
}

void AcknowledgementFile::save(const std::vector<AcknowledgedAlarm> &alarms)
{
    if (m_failed)
        return;
    // The text is made here, so the caller may change its list while the write runs. If B and C
    // are saved while A is being written, C replaces B and the disk gets A, then C.
    QByteArray text = AcknowledgementsJson(alarms);
    if (m_writing) {
        m_waiting = std::move(text);
        return;
    }
    startWrite(std::move(text));
}

void AcknowledgementFile::startWrite(QByteArray text)
{
    // Set before the task starts, so a save() that comes before writeDone() is parked instead of
    // starting a second write.
    m_writing = true;
    m_pool.start([this, path = m_path, text = std::move(text)] {
        std::optional<QString> error = WriteAcknowledgements(path, text);
        // The destructor waits for this task, so the object is still there; a result that
        // arrives after it has gone is dropped with it.
        QMetaObject::invokeMethod(this, [this, error] { writeDone(error); }, Qt::QueuedConnection);
    });
}

void AcknowledgementFile::writeDone(const std::optional<QString> &error)
{
    m_writing = false;
    if (error) {
        // Set before the signal, so a save() called from a slot of writeFailed returns at once.
        // Nothing here clears it again.
        m_failed = true;
        m_waiting.reset();
        emit writeFailed(*error);
        return;
    }
    if (m_waiting) {
        // Moving the text out leaves the optional engaged, so it is reset as well; otherwise the
        // next writeDone() would find a text waiting and write again.
        QByteArray next = std::move(*m_waiting);
        m_waiting.reset();
        startWrite(std::move(next));
        return;
    }
    // Comes only when nothing waits: the run A, then C above gives one written(), after C.
    emit written();
}

} // namespace orvek
