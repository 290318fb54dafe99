// Fakes of the ports for the core tests: they record what the core asked for
// and answer from plain fields the test sets.
#pragma once

#include "core/ports.h"
#include "support/test_ports.h"

#include <atomic>
#include <condition_variable>
#include <functional>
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

struct InputCall {
    enum Kind {
        Key,
        Mouse
    } kind;
    uint8_t vk = 0;
    uint8_t scan = 0;
    uint32_t flags = 0;
    bool operator==(const InputCall&) const = default;
};

class RecordingInputSink : public InputSink {
public:
    void KeyEvent(uint8_t virtualKey, uint8_t scanCode, uint32_t flags) override;
    void MouseEvent(uint32_t flags) override;
    uint8_t ScanCodeOf(uint8_t virtualKey) override;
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
