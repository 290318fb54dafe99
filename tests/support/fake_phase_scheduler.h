// The phase scheduler of the core tests: the phases run on the test's thread
// when the fake clock reaches their deadlines, one after another as the
// window thread's timers run them in the program.
#pragma once

#include "core/window/animation.h"
#include "support/fakes.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

class FakePhaseScheduler : public PhaseScheduler {
public:
    explicit FakePhaseScheduler(FakeClock& clock) : m_clock(clock) { }

    // Queued, from any thread: the run's first phase comes at the next step,
    // at the clock's time then (the program's starts are queued too).
    void Start(std::function<int()> phase, std::function<void()> done) override;
    void Stop() override;

    // The phase due first (a queued start is due at the clock's time): the
    // clock is moved to its deadline and it runs. The delay it asked for,
    // negative when its run ended (and done ran); nullopt when no run is left.
    std::optional<int> Step();
    // Steps every phase due within ms of now, then leaves the clock at the end
    // of that time.
    void RunFor(std::chrono::milliseconds ms);
    // Runs not yet ended, queued ones included.
    size_t Runs() const;
    bool Stopped() const;

private:
    struct Run {
        std::function<int()> phase;
        std::function<void()> done;
        Clock::TimePoint next;
    };
    // Takes the queued runs in, due now; the index of the run due first.
    std::optional<size_t> NextDue();

    FakeClock& m_clock;
    mutable std::mutex m_mutex;  // guards m_queued and m_stopped
    std::vector<Run> m_queued;
    bool m_stopped = false;
    std::vector<Run> m_runs;  // the test's thread only (Stop included)
};
