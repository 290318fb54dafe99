// The driver between the mouse and the keyboard: any sequence of input
// reports (and unplugs) from the mouse, under any button assignment and
// macro mode, goes through the listener and the action passes it starts,
// played out on one thread with a clock that only moves when something
// waits on it. However the reports come, nothing crashes and, once the mouse
// has sent its last release, no key or mouse button is left held.
//
// The input: six function codes, the macro mode, three macros (event count,
// repeat, then key, action and delay of each event), then reports of three
// bytes: what comes with it (low two bits: after how many waits of a playing
// macro it arrives; 0xFF: the mouse is unplugged instead), report ID, event.
#include "adapters/sim/virtual_mouse.h"
#include "core/device/apply.h"
#include "core/device/device.h"
#include "core/device/driver_state.h"
#include "core/device/listener.h"
#include "core/device/reaction_times.h"
#include "core/device/reports.h"
#include "core/device/run_prompt.h"
#include "core/engine/action_engine.h"
#include "core/macros/macro.h"
#include "core/profile/paths.h"
#include "core/window/animation.h"
#include "fuzz_support.h"

#include <bitset>
#include <functional>
#include <string>

namespace {

class Input {
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) { }
    uint8_t Next() { return m_at < m_size ? m_data[m_at++] : 0; }
    size_t Left() const { return m_size - m_at; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// Time moves by what each wait asks for; every wait first lets the mouse
// speak (the listener runs beside the action thread).
class WaitingClock : public Clock {
public:
    TimePoint Now() override { return m_now; }
    bool SleepUntil(TimePoint deadline) override
    {
        if (deadline > m_now)
            m_now = deadline;
        if (onWait)
            onWait();
        return true;
    }
    void Interrupt() override { }
    int64_t MillisecondsOfDay() override { return 0; }
    std::function<void()> onWait;

private:
    TimePoint m_now{};
};

// A macro of up to eight events from the input, followed by the releases of
// what it still holds after its events, so that a whole pass leaves nothing
// held: whatever stays held afterwards was left by the driver.
MacroRecord MacroFrom(Input& in)
{
    MacroRecord record = kBlankMacro;
    const uint8_t shape = in.Next();
    const int events = shape % 9;
    record.byRepeatMode = (shape >> 4) & 1;
    SetMacroRepeatCountBytes(record, static_cast<uint16_t>((shape >> 5) % 4));
    std::bitset<256> held;
    int k = 0;
    for (; k < events; ++k) {
        const uint8_t key = in.Next();
        const uint8_t action = in.Next() % 4;  // 1 press, 2 release, else a wait
        record.aEvent[k] = MacroEvent{key, action};
        record.awDelay[k] = in.Next();
        const uint8_t slot = key > MACRO_KEY_MBUTTON ? MACRO_KEY_MBUTTON : key;
        if (action == MACRO_ACTION_PRESS)
            held.set(slot);
        else if (action == MACRO_ACTION_RELEASE)
            held.reset(slot);
    }
    for (size_t key = 0; key < held.size(); ++key)
        if (held.test(key)) {
            record.aEvent[k] = MacroEvent{static_cast<uint8_t>(key), MACRO_ACTION_RELEASE};
            record.awDelay[k] = 1;
            ++k;
        }
    record.byEventCount = static_cast<uint8_t>(k);
    return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in(data, size);
    fuzz::MemoryFiles files;
    fuzz::HeldInputSink sink;
    fuzz::NoWindow window;
    WaitingClock clock;
    VirtualMouse mouse;
    const Ports ports{.hid = &mouse, .input = &sink, .clock = &clock, .ui = &window, .files = &files};

    Profile profile;
    profile.number = 1;
    for (int button = 1; button <= BUTTON_COUNT; ++button)
        profile.buttonFunctions[button] = in.Next() % 56;
    const uint8_t mode = in.Next();
    profile.macroMode = mode < 128 ? mode % 2 : mode;
    profile.dpiEnabled = {true, true, true, true};

    MacroTable macros;
    for (int m = 0; m < 3; ++m)
        macros.Store(m, MacroFrom(in));
    macros.SetCount(3);

    const ProgramPaths paths = DeriveProgramPaths("/fuzz");
    AppliedProfileStore applied;
    DriverHandover handover;
    MouseConnection device(&mouse);
    if (!device.Open())
        fuzz::Fail("the virtual mouse did not open");
    Animations animations(&window);
    ReactionTimes reactionTimes;
    const ApplyParts parts{ports, profile, paths, applied, handover, device, animations.blink, macros};
    const ListenerParts listener{ports, device, handover, animations.blink, applied, reactionTimes};
    ApplyProfile(parts);

    // The mouse's reports in turn; a report waits for as many waits of a
    // playing macro as it says.
    int waitsLeft = 0;
    bool lastReleaseSent = false;
    auto mouseSpeaks = [&] {
        if (waitsLeft-- > 0)
            return;
        if (in.Left() >= 3) {
            const uint8_t with = in.Next();
            const uint8_t report[2] = {in.Next(), in.Next()};
            waitsLeft = with & 3;
            if (with == 0xFF)
                StopRunningMacro(handover, &clock);
            else
                HandleInputReport(listener, report, sizeof report);
        } else if (!lastReleaseSent) {
            // However the reports ended, the button was let go at last.
            const uint8_t release[2] = {INPUT_REPORT_ID, 0x00};
            HandleInputReport(listener, release, sizeof release);
            lastReleaseSent = true;
        }
    };
    clock.onWait = mouseSpeaks;

    // The action thread's loop, with the listener's reads in its idle time.
    while (!lastReleaseSent || handover.buttonEvent.load()) {
        if (!handover.buttonEvent.load()) {
            handover.stopMacro = false;
            waitsLeft = 0;
            mouseSpeaks();
            continue;
        }
        RunActionPass(parts, handover.eventCode.load());
        handover.buttonEvent = false;
        handover.stopMacro = false;
    }
    animations.Stop();
    if (handover.macroPlaying.load())
        fuzz::Fail("a macro still counts as playing");
    if (sink.AnyHeld())
        fuzz::Fail("held after the last release:" + sink.Describe());
    return 0;
}
