#pragma once

#include <atomic>
#include <exception>

namespace orvek {

// Thrown by work that saw its stop request; not an error: what was done so far stays.
class WorkStopped : public std::exception {
public:
    const char *what() const noexcept override { return "stopped"; }
};

// A stop request for work on another thread: set by any thread, read by the worker.
class StopRequest {
public:
    void request() { m_requested.store(true); }
    bool requested() const { return m_requested.load(std::memory_order_relaxed); }
    void throwIfRequested() const
    {
        if (requested())
            throw WorkStopped();
    }

private:
    std::atomic<bool> m_requested{false};
};

} // namespace orvek
