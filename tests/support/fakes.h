// Fakes of the ports for the core tests: they record what the core asked for
// and answer from plain fields the test sets.
#pragma once

#include "core/ports.h"
#include "support/test_ports.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <iosfwd>
#include <mutex>
#include <string>
#include <vector>

class FakeUi : public Ui {
public:
    void MessageBox(const std::string& text) override;
    // Kept as they come, and shown as MessageBox shows its text, in the source texts.
    void SaveFailed(const SaveFailure& failure) override;
    void Invalidate() override;
    // Runs work at once, or with queueWindowWork keeps it for
    // RunWindowWork (a test that plays the window thread itself).
    void RunOnWindowThread(std::function<void()> work) override;

    std::vector<std::string> Messages() const;
    std::vector<SaveFailure> SaveFailures() const;
    int Invalidations() const;

    // Runs the work queued so far, in order; returns how many ran.
    int RunWindowWork();
    std::atomic<bool> queueWindowWork{false};

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_messages;
    std::vector<SaveFailure> m_saveFailures;
    int m_invalidations = 0;
    std::vector<std::function<void()>> m_windowWork;
};

// A clock that never sleeps: time moves only when something sleeps on it or
// the test advances it. Sleeps are recorded.
class FakeClock : public Clock {
public:
    TimePoint Now() override;
    bool SleepUntil(TimePoint deadline) override;
    void Interrupt() override;
    int64_t MillisecondsOfDay() override;

    void Advance(std::chrono::milliseconds ms);
    std::vector<std::chrono::milliseconds> Sleeps() const;
    int64_t millisecondsOfDay = 12 * 3600 * 1000;

private:
    mutable std::mutex m_mutex;
    TimePoint m_now{};
    bool m_interrupted = false;
    std::vector<std::chrono::milliseconds> m_sleeps;
};

// One call of the input port: a key (key set) or a mouse button.
struct InputCall {
    enum Kind {
        Key,
        Button
    } kind;
    InputKey key = InputKey::NoKey;
    MouseButton button = MouseButton::Left;
    InputAction action = InputAction::Press;
    bool operator==(const InputCall&) const = default;
    static InputCall Press(InputKey k) { return {Key, k, MouseButton::Left, InputAction::Press}; }
    static InputCall Release(InputKey k) { return {Key, k, MouseButton::Left, InputAction::Release}; }
    static InputCall Press(MouseButton b) { return {Button, InputKey::NoKey, b, InputAction::Press}; }
    static InputCall Release(MouseButton b) { return {Button, InputKey::NoKey, b, InputAction::Release}; }
};
// "press A", "release Left button": what a failed comparison prints.
void PrintTo(const InputCall& call, std::ostream* out);

class RecordingInputSink : public InputSink {
public:
    void SendKey(InputKey key, InputAction action) override;
    void SendButton(MouseButton button, InputAction action) override;
    std::vector<InputCall> Calls() const;

private:
    mutable std::mutex m_mutex;
    std::vector<InputCall> m_calls;
};

class FakeSystemShell : public SystemShell {
public:
    void OpenComputerFolder() override;
    void StartCalculator() override;
    void StartTerminal() override;
    void LockSession() override;
    std::optional<int> GetPointerSpeed() override;
    bool SetPointerSpeed(int speed) override;

    std::vector<std::string> Actions() const;  // "computer", "calc", "terminal", "lock", "speed N"
    int speed = 10;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_actions;
};
