#include "core/engine/macro_player.h"

#include "core/device/driver_state.h"
#include "core/engine/wait.h"
#include "core/macros/macro.h"
#include "core/macros/virtual_keys.h"
#include "core/ports.h"
#include "core/profile/profile.h"

#include <bitset>
#include <vector>

namespace {

bool StopRequested(const DriverHandover& handover)
{
    return handover.stopMacro.load(std::memory_order_acquire);
}

// Sends one macro key or mouse-button code; a code that stands for no key
// sends nothing.
void SendMacroKey(InputSink* sink, uint8_t code, InputAction action)
{
    if (!sink)
        return;
    if (code >= MACRO_KEY_LBUTTON) {
        sink->SendButton(MacroMouseButton(code), action);
        return;
    }
    const InputKey key = MacroKeyOf(code);
    if (key != InputKey::NoKey)
        sink->SendKey(key, action);
}

// The keys and buttons this playback holds down, in the order pressed.
class HeldInput {
public:
    void Press(uint8_t key)
    {
        if (!m_held.test(key)) {
            m_held.set(key);
            m_order.push_back(key);
        }
    }
    void Release(uint8_t key)
    {
        if (!m_held.test(key))
            return;
        m_held.reset(key);
        std::erase(m_order, key);
    }
    // Releases what is still held, last pressed first.
    void ReleaseAll(InputSink* sink)
    {
        for (auto it = m_order.rbegin(); it != m_order.rend(); ++it)
            SendMacroKey(sink, *it, InputAction::Release);
        m_order.clear();
        m_held.reset();
    }

private:
    std::bitset<256> m_held;
    std::vector<uint8_t> m_order;
};

// Mouse codes 0xF2 to 0xFF are all the middle button, so they share one slot.
uint8_t HeldSlotOf(uint8_t key)
{
    return key > MACRO_KEY_MBUTTON ? MACRO_KEY_MBUTTON : key;
}

}  // namespace

bool MacroKeyIsExtended(uint8_t vk)
{
    switch (vk) {
    case 0x5B:
    case 0xA5:
    case 0xA3:
    case 0xA1:
    case 0x5D:
    case 0x25:
    case 0x27:
    case 0x26:
    case 0x28:
    case 0x2C:
    case 0x2D:
    case 0x24:
    case 0x21:
    case 0x22:
    case 0x23:
    case 0x2E:
    case 0x90:
    case 0x6F:
        return true;
    default:
        return false;
    }
}

InputKey MacroKeyOf(uint8_t vk)
{
    return KeyOfVirtualKey(vk, MacroKeyIsExtended(vk));
}

MouseButton MacroMouseButton(uint8_t code)
{
    if (code == MACRO_KEY_LBUTTON)
        return MouseButton::Left;
    if (code == MACRO_KEY_RBUTTON)
        return MouseButton::Right;
    return MouseButton::Middle;
}

void CutRunningMacro(DriverHandover& handover, Clock* clock)
{
    // The flag first: the sleeper woken below, or one about to sleep, finds it.
    handover.cutPlayback.store(1, std::memory_order_release);
    if (clock)
        clock->WakeSleepers();
}

void PlayMacro(const Ports& ports, DriverHandover& handover, const MacroTable& macros, int m, int macroMode)
{
    handover.cutPlayback.store(0, std::memory_order_release);
    const bool valid = m >= 0 && m < MAX_MACROS;
    const MacroRecord record = valid ? macros.Published()->records[static_cast<size_t>(m)] : kBlankMacro;
    const int n = record.byEventCount;
    int passes = 1;
    if (macroMode != 0)
        passes = HOLD_MODE_PASSES;
    else if (record.byRepeatMode != 0)
        passes = GetMacroRepeatCount(record);
    if (passes == 0)
        return;
    // Seen by the window thread until the playback ends, however it ends.
    struct PlayingFlag {
        std::atomic<bool>& flag;
        explicit PlayingFlag(std::atomic<bool>& f) : flag(f) { flag.store(true, std::memory_order_release); }
        ~PlayingFlag() { flag.store(false, std::memory_order_release); }
        PlayingFlag(const PlayingFlag&) = delete;
        PlayingFlag& operator=(const PlayingFlag&) = delete;
    } playing(handover.macroPlaying);

    InputSink* sink = ports.input;
    HeldInput held;
    // Delays are kept against absolute deadlines, so the time the input calls
    // take does not add up over a long macro.
    Clock::TimePoint deadline = EngineNow(ports.clock);

    for (int p = 0; p < passes; ++p) {
        const bool lastPass = p + 1 == passes;
        for (int k = 0; k < n; ++k) {
            // An edit made while the macro plays shows from the next event on,
            // whole: the snapshot holds the table as of one finished change.
            const std::shared_ptr<const MacroSnapshot> table = macros.Published();
            const MacroRecord& now = table->records[static_cast<size_t>(m)];
            const MacroEvent event = now.aEvent[k];
            const uint16_t delay = now.awDelay[k];
            const uint8_t c = event.byKey;
            const bool press = event.byAction == MACRO_ACTION_PRESS;
            const bool release = event.byAction == MACRO_ACTION_RELEASE;
            if (press || release)
                SendMacroKey(sink, c, press ? InputAction::Press : InputAction::Release);
            if (press)
                held.Press(HeldSlotOf(c));
            else if (release)
                held.Release(HeldSlotOf(c));

            deadline += std::chrono::milliseconds(delay);
            const bool waited = EngineSleepUntilCancelled(ports.clock, deadline, handover.cutPlayback);
            const bool finished = lastPass && k + 1 == n;
            if (!waited || handover.cutPlayback.load(std::memory_order_acquire) != 0
                || (StopRequested(handover) && !finished)) {
                held.ReleaseAll(sink);
                return;
            }
            if (StopRequested(handover))
                return;  // stop seen after the very last event: the playback had finished
        }
        if (StopRequested(handover)) {
            if (!lastPass)
                held.ReleaseAll(sink);
            return;
        }
    }
}
