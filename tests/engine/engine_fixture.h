// The action engine between fakes: a recording input sink, a clock that only
// moves when something sleeps on it, a fake shell and window, and the
// virtual mouse behind the HID port; fresh program parts per test.
#pragma once

#include "adapters/sim/virtual_mouse.h"
#include "core/device/apply.h"
#include "core/device/device.h"
#include "core/device/driver_state.h"
#include "core/device/reports.h"
#include "core/engine/action_engine.h"
#include "core/engine/macro_player.h"
#include "core/macros/macro.h"
#include "core/profile/ini_file.h"
#include "core/profile/paths.h"
#include "core/profile/profile.h"
#include "core/window/animation.h"
#include "support/fakes.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A FakeClock that can run a step of the test inside the n-th sleep (to
// raise a stop request "during" a delay) and counts sleeps.
class ScriptedClock : public FakeClock {
public:
    bool SleepUntil(TimePoint deadline) override
    {
        const int index = m_count++;
        if (onSleep)
            onSleep(index);
        return FakeClock::SleepUntil(deadline);
    }
    int SleepCount() const { return m_count; }
    std::function<void(int index)> onSleep;

private:
    int m_count = 0;
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.Create("kvo-engine-")) << m_temp.Error();
        m_dir = m_temp.String();
        paths = DeriveProgramPaths(m_dir);
        m_start = m_clock.Now();
    }

    void TearDown() override
    {
        m_animations.Stop();
        m_device.Close();
        m_temp.Remove();
    }

    // Macro m with the given (key, action, delay) events.
    struct Ev {
        uint8_t key;
        uint8_t action;
        uint16_t delay;
    };
    void SetMacro(int m, std::initializer_list<Ev> events, uint8_t repeatMode = 0, uint16_t repeatCount = 1)
    {
        MacroRecord r = kBlankMacro;
        r.byRepeatMode = repeatMode;
        SetMacroRepeatCountBytes(r, repeatCount);
        int k = 0;
        for (const Ev& e : events) {
            r.aEvent[k] = MacroEvent{e.key, e.action};
            r.awDelay[k] = e.delay;
            ++k;
        }
        r.byEventCount = static_cast<uint8_t>(k);
        m_macros.Store(m, r);
        if (m_macros.Count() <= m)
            m_macros.SetCount(m + 1);
    }

    static InputCall Press(InputKey key) { return InputCall::Press(key); }
    static InputCall Release(InputKey key) { return InputCall::Release(key); }
    static InputCall Press(MouseButton button) { return InputCall::Press(button); }
    static InputCall Release(MouseButton button) { return InputCall::Release(button); }

    int64_t ElapsedMs()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(m_clock.Now() - m_start).count();
    }

    RecordingInputSink m_input;
    FakeSystemShell m_shell;
    ScriptedClock m_clock;
    FakeUi m_ui;
    std::unique_ptr<VirtualMouse> m_mouse = std::make_unique<VirtualMouse>();
    // The ports the parts work through; a test may swap one for a fake of its own.
    Ports m_ports = TestPorts({m_mouse.get(), &m_input, &m_shell, &m_clock, &m_ui});
    // The program's parts the engine works on, fresh for every test; the
    // animations last, as their runs read the parts before them.
    Profile profile;
    ProgramPaths paths;
    AppliedProfileStore applied;
    DriverHandover handover;
    MacroTable m_macros;
    MouseConnection m_device{m_mouse.get()};
    Animations m_animations{&m_ui};
    const ApplyParts parts{m_ports, profile, paths, applied, handover, m_device, m_animations.blink, m_macros};
    TempDir m_temp;
    std::string m_dir;
    Clock::TimePoint m_start;
};
