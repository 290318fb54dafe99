/*
 * Plays timed runs on a clock that moves only when told, so a test steps through them without
 * waiting. Start puts a run in a queue under the mutex; NextDue moves queued runs into m_runs and
 * picks the earliest deadline, which Step then runs and RunFor repeats up to an end time. The
 * phases and done callbacks run with the mutex free, so they can call Start. After Stop, new
 * starts are dropped.
 */
#include "support/fake_phase_scheduler.h"

#include <algorithm>
#include <utility>

void FakePhaseScheduler::Start(std::function<int()> phase, std::function<void()> done)
{
    std::lock_guard lock(m_mutex);
    if (!m_stopped)
        m_queued.push_back({std::move(phase), std::move(done), {}});
}

void FakePhaseScheduler::Stop()
{
    std::lock_guard lock(m_mutex);
    m_stopped = true;
    m_queued.clear();
    m_runs.clear();
}

std::optional<size_t> FakePhaseScheduler::NextDue()
{
    std::vector<Run> queued;
    {
        std::lock_guard lock(m_mutex);
        queued = std::exchange(m_queued, {});
    }
    for (Run& run : queued) {
        run.next = m_clock.Now();
        m_runs.push_back(std::move(run));
    }
    if (m_runs.empty())
        return std::nullopt;
    // The first of equal deadlines is the one started first.
    const auto first
        = std::min_element(m_runs.begin(), m_runs.end(), [](const Run& a, const Run& b) { return a.next < b.next; });
    return static_cast<size_t>(first - m_runs.begin());
}

std::optional<int> FakePhaseScheduler::Step()
{
    const std::optional<size_t> due = NextDue();
    if (!due)
        return std::nullopt;
    const Clock::TimePoint now = m_clock.Now();
    if (m_runs[*due].next > now)
        m_clock.Advance(std::chrono::duration_cast<std::chrono::milliseconds>(m_runs[*due].next - now));
    // The phase may start another run, which goes to the queue.
    const int ms = m_runs[*due].phase();
    if (ms < 0) {
        // Taken out before the erase destroys the run, so Runs() called from done no longer counts
        // it.
        std::function<void()> done = std::move(m_runs[*due].done);
        m_runs.erase(m_runs.begin() + static_cast<std::ptrdiff_t>(*due));
        done();
    } else {
        // Counted from the old deadline, not from now: a phase due at 100 ms but run at 130 that
        // returns 50 is next due at 150.
        m_runs[*due].next += std::chrono::milliseconds(ms);
    }
    return ms;
}

void FakePhaseScheduler::RunFor(std::chrono::milliseconds ms)
{
    const Clock::TimePoint end = m_clock.Now() + ms;
    // With a phase that returns 40, RunFor(100) from 0 runs it at 0, 40 and 80, then leaves the
    // clock at 100. A phase that returns 0 for ever would never let this loop end.
    for (;;) {
        const std::optional<size_t> due = NextDue();
        if (!due || m_runs[*due].next > end)
            break;
        Step();
    }
    const Clock::TimePoint now = m_clock.Now();
    if (end > now)
        m_clock.Advance(std::chrono::duration_cast<std::chrono::milliseconds>(end - now));
}

size_t FakePhaseScheduler::Runs() const
{
    std::lock_guard lock(m_mutex);
    return m_queued.size() + m_runs.size();
}

bool FakePhaseScheduler::Stopped() const
{
    std::lock_guard lock(m_mutex);
    return m_stopped;
}
