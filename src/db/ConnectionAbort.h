#pragma once

#include <memory>
#include <mutex>

namespace orvek {

// Lets another thread end whatever a connection waits for (a hung server, a long read):
// abort() shuts the connection's socket down, so the blocked call returns at once with a
// lost connection; the owner closes the handle later on its own thread. The owning
// CDataBase keeps the socket here up to date (see CDataBase::SetAbort).
class ConnectionAbort {
public:
    void abort();
    bool aborted() const;
    // Called by the owner: the socket of the open connection, or -1 before it closes.
    void setSocket(long long socket);
    // A new operation may run again after an abort.
    void reset();

private:
    mutable std::mutex m_mutex;
    long long m_socket = -1;
    bool m_aborted = false;
};

using ConnectionAbortHandle = std::shared_ptr<ConnectionAbort>;

} // namespace orvek
