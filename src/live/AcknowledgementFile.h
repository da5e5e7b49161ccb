#pragma once

#include "live/AlarmList.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <optional>
#include <vector>

namespace orvek {

// What reading the acknowledgement file found.
struct AcknowledgementsRead {
    enum class State { Missing, Read, Corrupt };
    State state = State::Missing;
    std::vector<AcknowledgedAlarm> alarms;
    QString warning; // Polish, naming the file and the cause (Corrupt only)
};

// The file's text: {"version": 1, "acknowledged": [{"sensor", "level", "since"}]}, "since"
// as a naive "yyyy-MM-ddTHH:mm:ss".
QByteArray AcknowledgementsJson(const std::vector<AcknowledgedAlarm> &alarms);
// A file that is not there reads as Missing; one that cannot be read or parsed, or holds an
// entry of unknown form, as Corrupt (nothing of it is taken).
AcknowledgementsRead ReadAcknowledgements(const QString &path);
// Writes through QSaveFile (any thread); the Polish error naming the file and the cause, or
// nullopt when written.
std::optional<QString> WriteAcknowledgements(const QString &path, const QByteArray &text);

// The user's acknowledgement file, written on a thread of its own: a save while one is
// being written waits and only the newest waits. After a failed write none follows (the
// acknowledgements then hold for this run only) and writeFailed comes once.
class AcknowledgementFile : public QObject {
    Q_OBJECT
public:
    explicit AcknowledgementFile(QString path, QObject *parent = nullptr);
    // Waits for the write in progress.
    ~AcknowledgementFile() override;

    const QString &path() const { return m_path; }
    AcknowledgementsRead read() const { return ReadAcknowledgements(m_path); }
    void save(const std::vector<AcknowledgedAlarm> &alarms);
    bool writing() const { return m_writing; }
    bool failed() const { return m_failed; }

signals:
    void written();
    void writeFailed(const QString &message);

private:
    void startWrite(QByteArray text);
    void writeDone(const std::optional<QString> &error);

    QString m_path;
    QThreadPool m_pool;
    std::optional<QByteArray> m_waiting;
    bool m_writing = false;
    bool m_failed = false;
};

} // namespace orvek
