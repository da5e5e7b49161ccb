#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <functional>

namespace orvek {

// A report file written through a QSaveFile in large unbuffered writes, so that a write the
// disk refuses fails here and names the system's reason (QSaveFile::commit can report
// success over a cut file). add() never throws: a failed write is kept for commit().
class ReportFileOut {
public:
    // Throws FileWriteError when the file cannot be made.
    explicit ReportFileOut(const QString &fileName);

    void add(const char *data, qsizetype length);
    bool failed() const { return m_error != 0; }
    qint64 size() const { return m_size; } // bytes added so far
    // Writes what is kept now.
    void flush();
    // Sees every piece as it goes to the disk, in order.
    void watchWrites(std::function<void(QByteArrayView)> watch) { m_watch = std::move(watch); }
    // Everything written and the file put in its place; throws FileWriteError.
    void commit();

private:
    [[noreturn]] void fail(const QString &message, int error);

    QSaveFile m_file;
    QString m_path;
    QByteArray m_pending;
    std::function<void(QByteArrayView)> m_watch;
    qint64 m_size = 0;
    int m_error = 0;
};

} // namespace orvek
