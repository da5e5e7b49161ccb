#pragma once

#include <atomic>
#include <cstdint>

namespace orvek {

// How far work on another thread has come, written by the worker and read by the window's
// thread: steps (devices, files or pages) done of all, and the parts (rows) of the current
// step; partTotal below 0 while the parts are not known yet, and only an estimate while
// partsEstimated is set (rows of a period scan).
struct WorkProgress {
    std::atomic<int> stepsDone{0};
    std::atomic<int> stepsTotal{0};
    std::atomic<std::int64_t> partsDone{0};
    std::atomic<std::int64_t> partTotal{0};
    std::atomic<bool> partsEstimated{false};
    // The work lost its server and started again on the next one of the list.
    std::atomic<bool> restarted{false};

    void startSteps(int total)
    {
        stepsTotal.store(total, std::memory_order_relaxed);
        stepsDone.store(0, std::memory_order_relaxed);
    }
    void startParts(std::int64_t total)
    {
        partsDone.store(0, std::memory_order_relaxed);
        partTotal.store(total, std::memory_order_relaxed);
        partsEstimated.store(false, std::memory_order_relaxed);
    }
    void estimateParts(std::int64_t done, std::int64_t estimatedTotal)
    {
        partsDone.store(done, std::memory_order_relaxed);
        partTotal.store(estimatedTotal, std::memory_order_relaxed);
        partsEstimated.store(true, std::memory_order_relaxed);
    }
};

} // namespace orvek
