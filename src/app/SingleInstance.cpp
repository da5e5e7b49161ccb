/*
 * Holds a non-blocking flock for as long as the descriptor stays open, so the destructor gives up
 * the lock simply by closing the file.
 */
#include "app/SingleInstance.h"

#include <QDir>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace orvek {

QString SingleInstance::lockPath(const QString &name)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::tempPath();
    return QDir(folder).filePath(name + QStringLiteral(".lock"));
}

SingleInstance::SingleInstance(const QString &name)
{
    const QByteArray path = QFile::encodeName(lockPath(name));
    m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0)
        return; // no lock possible: carry on as the first instance
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        // EWOULDBLOCK means that the lock is held through another open of the file; any other
        // failure counts as no other instance.
        m_another = (errno == EWOULDBLOCK);
        ::close(m_fd);
        m_fd = -1;
    }
}

SingleInstance::~SingleInstance()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace orvek
