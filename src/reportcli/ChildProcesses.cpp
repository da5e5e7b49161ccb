/*
 * Runs steps in forked children and carries their failures back through one pipe per child. start
 * forks; the child runs the step, writes an encoded failure if there was one, and exits. wait
 * reads that report to its end, reaps the child and throws the matching exception. The destructor
 * kills and reaps the children that nobody waited for. On systems without fork, available() is
 * false and start throws.
 */
#include "reportcli/ChildProcesses.h"

#include "common/AppError.h"
#include "common/FileWriteError.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QList>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>

#ifdef Q_OS_UNIX
#include <sys/wait.h>
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif
#include <unistd.h>
#endif

namespace orvek {

namespace {

// What a child reports: a kind letter, then its texts, each ended by a zero byte.
constexpr char FileWriteKind = 'F';
constexpr char AppErrorKind = 'A';

QByteArray encodeFailure(char kind, const QList<QString> &texts)
{
    QByteArray bytes(1, kind);
    for (const QString &text : texts)
        bytes += text.toUtf8() + '\0';
    return bytes;
}

// The zero byte after the last text leaves an empty last part, which is not used. A report cut
// short yields empty texts instead of reading past the list.
[[noreturn]] void throwFailure(const QByteArray &report)
{
    const QList<QByteArray> parts = report.mid(1).split('\0');
    auto text = [&](int i) { return i < parts.size() ? QString::fromUtf8(parts[i]) : QString(); };
    if (report.startsWith(FileWriteKind))
        throw FileWriteError(text(0), text(1), text(2));
    throw AppError(text(0));
}

} // namespace

#ifdef Q_OS_UNIX

namespace {
pid_t startedBy = 0; // in a child: the process that forked it
} // namespace

bool ChildProcesses::parentEnded()
{
    // An orphaned process gets a new parent, so a changed parent id means that the starter has
    // ended. In a process not made by start, startedBy is 0 and the answer is false.
    return startedBy != 0 && ::getppid() != startedBy;
}

bool ChildProcesses::available()
{
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer's allocator is not fork-safe: a child forked while another thread
    // holds one of its locks waits for it forever.
    return false;
#else
    return QGuiApplication::platformName() == QLatin1String("offscreen");
#endif
}

ChildProcesses::~ChildProcesses()
{
    for (Child &child : m_children) {
        // wait sets pid and pipe to -1, so finished children are skipped here. The kill comes
        // first so that waitpid does not sit through the rest of a step.
        if (child.pid > 0) {
            ::kill(child.pid, SIGKILL);
            while (::waitpid(child.pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
        if (child.pipe >= 0)
            ::close(child.pipe);
    }
}

int ChildProcesses::start(const std::function<void()> &step)
{
    int ends[2];
    if (::pipe(ends) != 0)
        throw AppError(QStringLiteral("Nie można uruchomić procesu rysującego raport: %1")
                           .arg(QString::fromLocal8Bit(std::strerror(errno))));
    // Taken before the fork: asked for in the child, getppid could already name another process.
    const pid_t self = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        // Saved first, since close may overwrite errno.
        const int error = errno;
        ::close(ends[0]);
        ::close(ends[1]);
        throw AppError(QStringLiteral("Nie można uruchomić procesu rysującego raport: %1")
                           .arg(QString::fromLocal8Bit(std::strerror(error))));
    }
    if (pid == 0) {
        startedBy = self;
#ifdef Q_OS_LINUX
        // A child ends with the run (killed or stopped): nothing goes on drawing for nobody.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Had the parent ended between fork and prctl, the death signal would not come any more,
        // so this is checked once afterwards.
        if (parentEnded())
            ::_exit(1);
#endif
        ::close(ends[0]);
        QByteArray failure;
        try {
            step();
        } catch (const FileWriteError &error) {
            failure = encodeFailure(FileWriteKind, {error.message(), error.path(), error.reason()});
        } catch (const AppError &error) {
            failure = encodeFailure(AppErrorKind, {error.message()});
        } catch (const std::exception &error) {
            failure = encodeFailure(AppErrorKind, {QString::fromLocal8Bit(error.what())});
        } catch (...) {
            failure = encodeFailure(AppErrorKind, {QStringLiteral("nieznany błąd")});
        }
        // write may take only part of the bytes or be interrupted, so it goes on from where it
        // stopped; on another error the exit code alone reports the failure.
        for (qsizetype done = 0; done < failure.size();) {
            const ssize_t n = ::write(ends[1], failure.constData() + done, std::size_t(failure.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        // Nothing of the parent's (buffers, destructors, exit handlers) runs twice.
        ::_exit(failure.isEmpty() ? 0 : 1);
    }
    ::close(ends[1]);
    // The parent's copy of the write end is closed by now, or wait would never see the end of the
    // report. Entries are not removed later, which keeps the returned numbers valid.
    m_children.push_back({pid, ends[0]});
    return int(m_children.size()) - 1;
}

void ChildProcesses::wait(int number)
{
    Child &child = m_children[std::size_t(number)];
    // A second wait for the same child returns at once and does not repeat its failure.
    if (child.pid <= 0)
        return;
    QByteArray report;
    char buffer[4096];
    // The pipe is emptied before waitpid: a child with a report larger than the pipe's buffer
    // would block in write while the parent waited for its exit.
    for (;;) {
        const ssize_t n = ::read(child.pipe, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        report.append(buffer, qsizetype(n));
    }
    ::close(child.pipe);
    child.pipe = -1;
    int status = 0;
    pid_t ended;
    while ((ended = ::waitpid(child.pid, &status, 0)) < 0 && errno == EINTR) {
    }
    // Cleared before anything is thrown, so the destructor cannot signal an id that the system may
    // have given to another process.
    child.pid = -1;
    if (ended < 0)
        throw AppError(QStringLiteral("Utracono proces rysujący raport: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    // A report comes first because it says more than the exit code 1 that goes with it.
    if (!report.isEmpty())
        throwFailure(report);
    if (WIFSIGNALED(status))
        throw AppError(QStringLiteral("Proces rysujący raport zakończył się sygnałem %1 (%2).")
                           .arg(WTERMSIG(status))
                           .arg(QString::fromLocal8Bit(strsignal(WTERMSIG(status)))));
    // Reached without a report, for example when the child could not write it.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw AppError(QStringLiteral("Proces rysujący raport zakończył się kodem %1.").arg(WEXITSTATUS(status)));
}

#else

bool ChildProcesses::parentEnded()
{
    return false;
}

bool ChildProcesses::available()
{
    return false;
}

ChildProcesses::~ChildProcesses() = default;

int ChildProcesses::start(const std::function<void()> &)
{
    throw AppError(QStringLiteral("Procesy rysujące raport są niedostępne w tym systemie."));
}

// start always throws here, so there is no child to wait for.
void ChildProcesses::wait(int) {}

#endif

} // namespace orvek
