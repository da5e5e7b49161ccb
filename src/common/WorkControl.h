#pragma once

#include "common/StopRequest.h"
#include "common/WorkProgress.h"

namespace orvek {

// What a long job reports to and hears from whoever started it; both parts optional.
struct WorkControl {
    WorkProgress *progress = nullptr;
    const StopRequest *stop = nullptr;

    bool stopRequested() const { return stop && stop->requested(); }
    void throwIfStopped() const
    {
        if (stopRequested())
            throw WorkStopped();
    }
    void startSteps(int total) const
    {
        if (progress)
            progress->startSteps(total);
    }
    void stepDone() const
    {
        if (progress)
            progress->stepsDone.fetch_add(1, std::memory_order_relaxed);
    }
};

} // namespace orvek
