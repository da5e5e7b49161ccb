#include "common/OutputStamp.h"

#include "common/FileTimeStamp.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <algorithm>

namespace orvek {

OutputStamp::OutputStamp(OutputStamp &&) noexcept = default;
OutputStamp &OutputStamp::operator=(OutputStamp &&) noexcept = default;
OutputStamp::~OutputStamp() = default;

OutputStamp OutputStamp::reserve(const QString &folder, const QDateTime &start, const FileNames &names)
{
    const QString base = FileTimeStamp(start);
    const QDir dir(folder);
    constexpr int MostRuns = 9999; // in one second; past it the writes decide
    for (int n = 1;; ++n) {
        OutputStamp stamp;
        stamp.m_text = n == 1 ? base : base + QLatin1Char('~') + QString::number(n);
        auto hold = std::make_unique<QLockFile>(dir.filePath(QStringLiteral(".orvek-") + stamp.m_text + QStringLiteral(".lock")));
        hold->setStaleLockTime(0); // a run may take hours; only a run that died leaves it free
        if (hold->tryLock(0)) {
            stamp.m_hold = std::move(hold);
        } else if (hold->error() == QLockFile::LockFailedError && n < MostRuns) {
            continue; // another run holds it
        }
        // Where no lock file can be made, no output file can be either: the writes then
        // report the system's reason.
        // Only another run's file clashes; anything else in the way fails the write, which
        // says why.
        const QStringList files = names(stamp.m_text);
        if (n >= MostRuns || std::none_of(files.begin(), files.end(), [&](const QString &name) {
                return QFileInfo(dir.filePath(name)).isFile();
            }))
            return stamp;
    }
}

} // namespace orvek
