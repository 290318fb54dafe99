/*
 * Stands in for the user interface, the clock, the input output and the desktop shell, so tests
 * can check what the core asked of them. Each call appends to a list or counter under its object's
 * mutex, and the getters return copies taken under that mutex, so a test may read while other
 * threads still record. The clock keeps its monotonic time and its time of day in step. Window
 * work runs at once, or waits until the test calls RunWindowWork.
 */
#include "support/fakes.h"

#include "core/input_key.h"
#include "core/profile/save_report.h"

#include <ostream>

void FakeUi::MessageBox(const std::string& text)
{
    std::lock_guard lock(m_mutex);
    m_messages.push_back(text);
}
void FakeUi::SaveFailed(const SaveFailure& failure)
{
    {
        std::lock_guard lock(m_mutex);
        m_saveFailures.push_back(failure);
    }
    // Called after the block above has released the mutex, because MessageBox locks the same one
    // and std::mutex is not recursive.
    MessageBox(SaveFailureText(nullptr, failure));
}
std::vector<SaveFailure> FakeUi::SaveFailures() const
{
    std::lock_guard lock(m_mutex);
    return m_saveFailures;
}
void FakeUi::Invalidate()
{
    std::lock_guard lock(m_mutex);
    ++m_invalidations;
}
void FakeUi::RunOnWindowThread(std::function<void()> work)
{
    if (!queueWindowWork) {
        // Runs without the mutex held, so the work may itself call MessageBox or Invalidate.
        work();
        return;
    }
    std::lock_guard lock(m_mutex);
    m_windowWork.push_back(std::move(work));
}
int FakeUi::RunWindowWork()
{
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(m_mutex);
        // Work that queues more work while it runs adds to the emptied m_windowWork, so the new
        // items wait for the next call and are not counted in this one.
        work.swap(m_windowWork);
    }
    for (auto& w : work)
        w();
    return static_cast<int>(work.size());
}
std::vector<std::string> FakeUi::Messages() const
{
    std::lock_guard lock(m_mutex);
    return m_messages;
}
int FakeUi::Invalidations() const
{
    std::lock_guard lock(m_mutex);
    return m_invalidations;
}

Clock::TimePoint FakeClock::Now()
{
    std::lock_guard lock(m_mutex);
    return m_now;
}
bool FakeClock::SleepUntil(TimePoint deadline)
{
    std::lock_guard lock(m_mutex);
    // An interrupt is lasting: from then on each sleep returns false, records nothing and leaves
    // the time alone.
    if (m_interrupted)
        return false;
    // A deadline already past is recorded too, as a zero or negative duration, but the clock does
    // not go back: at 500 ms, a sleep until 480 records -20 and the time stays 500.
    auto d = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - m_now);
    m_sleeps.push_back(d);
    if (deadline > m_now) {
        millisecondsOfDay += d.count();
        m_now = deadline;
    }
    return true;
}
void FakeClock::Interrupt()
{
    std::lock_guard lock(m_mutex);
    m_interrupted = true;
}
int64_t FakeClock::MillisecondsOfDay()
{
    std::lock_guard lock(m_mutex);
    return millisecondsOfDay;
}
void FakeClock::Advance(std::chrono::milliseconds ms)
{
    std::lock_guard lock(m_mutex);
    m_now += ms;
    millisecondsOfDay += ms.count();
}
std::vector<std::chrono::milliseconds> FakeClock::Sleeps() const
{
    std::lock_guard lock(m_mutex);
    return m_sleeps;
}

void RecordingInputSink::SendKey(InputKey key, InputAction action)
{
    std::lock_guard lock(m_mutex);
    // The unused button field gets the same value as in InputCall::Press and Release, since the
    // defaulted comparison looks at every field.
    m_calls.push_back({InputCall::Key, key, MouseButton::Left, action});
}
void RecordingInputSink::SendButton(MouseButton button, InputAction action)
{
    std::lock_guard lock(m_mutex);
    m_calls.push_back({InputCall::Button, InputKey::NoKey, button, action});
}
void PrintTo(const InputCall& call, std::ostream* out)
{
    static const char* const kButtons[] = {"Left", "Right", "Middle"};
    *out << (call.action == InputAction::Press ? "press " : "release ");
    // The remainder keeps the index inside the three names whatever value was cast to a button.
    if (call.kind == InputCall::Key)
        *out << KeyName(call.key);
    else
        *out << kButtons[static_cast<size_t>(call.button) % 3] << " button";
}
std::vector<InputCall> RecordingInputSink::Calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

void FakeSystemShell::OpenComputerFolder()
{
    std::lock_guard lock(m_mutex);
    m_actions.push_back("computer");
}
void FakeSystemShell::StartCalculator()
{
    std::lock_guard lock(m_mutex);
    m_actions.push_back("calc");
}
void FakeSystemShell::StartTerminal()
{
    std::lock_guard lock(m_mutex);
    m_actions.push_back("terminal");
}
void FakeSystemShell::LockSession()
{
    std::lock_guard lock(m_mutex);
    m_actions.push_back("lock");
}
std::optional<int> FakeSystemShell::GetPointerSpeed()
{
    std::lock_guard lock(m_mutex);
    return speed;
}
bool FakeSystemShell::SetPointerSpeed(int s)
{
    std::lock_guard lock(m_mutex);
    // A speed outside 1 to 20 changes nothing and leaves no entry in the actions.
    if (s < 1 || s > 20)
        return false;
    speed = s;
    m_actions.push_back("speed " + std::to_string(s));
    return true;
}
std::vector<std::string> FakeSystemShell::Actions() const
{
    std::lock_guard lock(m_mutex);
    return m_actions;
}
