#include "core/engine/action_engine.h"

#include "core/device/apply.h"
#include "core/device/driver_state.h"
#include "core/device/reports.h"
#include "core/engine/animation.h"
#include "core/engine/macro_player.h"
#include "core/engine/system_actions.h"
#include "core/macros/macro.h"
#include "core/ports.h"
#include "core/profile/function_codes.h"
#include "core/profile/paths.h"
#include "core/profile/profile.h"

#include <algorithm>

namespace {

constexpr uint8_t EVENT_CODE_BASE = 0xF0;

bool Enabled(const std::array<uint8_t, 4>& enabled, int level)
{
    return level >= 0 && level < DPI_LEVEL_COUNT && enabled[level] == 1;
}

void InvalidateWindow()
{
    if (Ui* ui = GetPorts().ui)
        ui->Invalidate();
}

}  // namespace

int NextDpiLevel(int action, int current, const std::array<uint8_t, 4>& enabled)
{
    // A hand-edited level outside 0..3 counts as the nearest real level, so
    // every search stays inside the table and the result is a level the
    // mouse knows.
    const int c = std::clamp(current, 0, DPI_LEVEL_COUNT - 1);
    if (action == DPI_ACTION_DOWN) {
        for (int level = c - 1; level >= 0; --level)
            if (Enabled(enabled, level))
                return level;
    } else if (action == DPI_ACTION_UP) {
        for (int level = c + 1; level < DPI_LEVEL_COUNT; ++level)
            if (Enabled(enabled, level))
                return level;
    } else {
        // Four steps at most: the search comes back to c itself, and with no
        // level enabled at all it ends there too.
        for (int step = 1; step <= DPI_LEVEL_COUNT; ++step) {
            const int level = (c + step) % DPI_LEVEL_COUNT;
            if (Enabled(enabled, level))
                return level;
        }
    }
    return c;
}

void RunDpiAction(MouseConnection& device, int button)
{
    std::array<uint8_t, 4> enabled{};
    for (int level = 0; level < DPI_LEVEL_COUNT; ++level)
        enabled[level] = g_abDpiEnabled[level].load();
    const int level = NextDpiLevel(g_anDpiAction[button].load(), g_nDpiLevel.load(), enabled);
    g_nDpiLevel = level;
    SendDpiLevel(device, level);
    InvalidateWindow();
    SaveDpiLevel(g_strConfigPath, g_nCurConfig.load());
}

void RunNextProfile(MouseConnection& device, Animations& animations)
{
    const int current = g_nCurConfig.load();
    // 0 (nothing stored) and hand-edited numbers outside 1..4 go to profile 1,
    // never to a section that does not exist.
    const int next = (current >= 1 && current <= 4) ? current + 1 : 1;
    g_nCurConfig = next;
    LoadProfile(g_strConfigPath, next, 0);
    if (ApplyProfile(device, animations.blink))
        animations.StartBlinkThread();
    InvalidateWindow();
}

void RunActionPass(MouseConnection& device, Animations& animations, const MacroTable& macros, uint8_t eventCode)
{
    for (int i = 1; i <= BUTTON_COUNT; ++i) {
        if (eventCode != EVENT_CODE_BASE + g_abyButtonCode[i - 1])
            continue;
        const int f = g_anButtonFunc[i].load();
        const int macro = MacroIndexOfCode(f);
        if (g_anDpiAction[i].load() != DPI_ACTION_NONE) {
            RunDpiAction(device, i);
        } else if (macro >= 0 && macro < macros.Published()->count) {
            PlayMacro(macros, macro);
        } else if (f == FUNC_NEXT_PROFILE) {
            RunNextProfile(device, animations);
        } else {
            RunFixedFunction(f);
        }
    }
}

void StopRunningMacro()
{
    // The stop request ends the action pass; the cut ends the playback's
    // current delay at once.
    g_bStopMacro.store(1, std::memory_order_release);
    CutRunningMacro();
}

void ActionThreadProc(MouseConnection& device, Animations& animations, const MacroTable& macros,
                      const std::atomic<bool>& stop)
{
    for (;;) {
        // Idle: a stop request raised now belongs to no pass and is dropped.
        // Once an event is pending the request belongs to its pass (the
        // listener clears stale ones when it raises the event).
        if (g_bButtonEvent.load(std::memory_order_acquire) == 0)
            g_bStopMacro.store(0, std::memory_order_release);
        if (!WaitForButtonEvent(stop))
            return;
        const uint8_t code = g_byButtonEventCode.load(std::memory_order_relaxed);
        RunActionPass(device, animations, macros, code);
        g_bButtonEvent.store(0, std::memory_order_release);
        g_bStopMacro.store(0, std::memory_order_release);
    }
}

ActionThread::~ActionThread() { Stop(); }

void ActionThread::Start()
{
    if (m_thread.joinable())
        return;
    m_stop = false;
    m_thread = std::thread([this] { ActionThreadProc(m_device, m_animations, m_macros, m_stop); });
}

void ActionThread::Stop()
{
    if (!m_thread.joinable())
        return;
    m_stop = true;
    NotifyButtonEvent();
    if (Clock* clock = GetPorts().clock)
        clock->Interrupt();
    m_thread.join();
}

void ResetEngineState()
{
    g_bButtonEvent = 0;
    g_bStopMacro = 0;
}
