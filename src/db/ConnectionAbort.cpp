#include "db/ConnectionAbort.h"

#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace orvek {

namespace {

void shutdownSocket(long long socket)
{
#ifdef _WIN32
    ::shutdown(static_cast<SOCKET>(socket), SD_BOTH);
#else
    ::shutdown(static_cast<int>(socket), SHUT_RDWR);
#endif
}

} // namespace

void ConnectionAbort::abort()
{
    const std::lock_guard lock(m_mutex);
    m_aborted = true;
    // The owner clears the socket under this lock before it closes it, so it is never
    // another file's number here.
    if (m_socket >= 0)
        shutdownSocket(m_socket);
}

bool ConnectionAbort::aborted() const
{
    const std::lock_guard lock(m_mutex);
    return m_aborted;
}

void ConnectionAbort::setSocket(long long socket)
{
    const std::lock_guard lock(m_mutex);
    m_socket = socket;
    if (m_aborted && socket >= 0)
        shutdownSocket(socket);
}

void ConnectionAbort::reset()
{
    const std::lock_guard lock(m_mutex);
    m_aborted = false;
}

} // namespace orvek
