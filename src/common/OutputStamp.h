#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QLockFile;

namespace orvek {

// The stamp that names one run's output files in a folder (CSV export, report, a run of
// orvek-report): FileTimeStamp of the run's start, or, when that clashes, the first of
// stamp~2, stamp~3, ... that does not. A stamp clashes while another run holds it (each run
// holds its own, by a lock file beside the files, until this object goes) or when a file the
// run would write with it is there already. So two runs in the same second never share a
// stamp, and a run never replaces a file that another run wrote.
class OutputStamp {
public:
    // The names of the files the run writes with a stamp.
    using FileNames = std::function<QStringList(const QString &stamp)>;
    static OutputStamp reserve(const QString &folder, const QDateTime &start, const FileNames &names);

    OutputStamp(OutputStamp &&) noexcept;
    OutputStamp &operator=(OutputStamp &&) noexcept;
    ~OutputStamp();

    const QString &text() const { return m_text; }

private:
    OutputStamp() = default;

    QString m_text;
    std::unique_ptr<QLockFile> m_hold; // none where the folder takes no files
};

} // namespace orvek
