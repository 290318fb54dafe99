// Writing the current profile into the mouse and arming the software driver.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

class MouseConnection;
struct RunPromptBlink;

// What a button's function code becomes in the mouse.
struct DeviceMapping {
    std::optional<uint8_t> deviceFunction;  // nullopt: no CMD_BUTTON for the button
    int dpiAction = 0;                      // 2 cycle, 1 up, -1 down, 0 none
};
DeviceMapping MapFunctionCode(int code);

// Runs every step of an apply in order. Safe on the window thread and the
// action thread at once: each report is built in its own buffer, and no lock
// is held across the message box. True when the apply armed a run prompt
// whose blink thread the caller starts.
bool ApplyProfile(MouseConnection& device, RunPromptBlink& blink);

// Sends CMD_DPI_LED for level (0 to 3) with the applied step and lighting,
// and remembers it as the level the mouse was last told.
void SendDpiLevel(MouseConnection& device, int level);

// After the mouse came back: sends it what the last apply and DPI actions
// sent (not edits made since), and arms the driver as that apply did (run
// prompt when a button reports to the host). Writes no file. True when it
// armed a run prompt whose blink thread the caller starts (never when
// nothing was applied yet).
bool ResendAppliedProfile(MouseConnection& device, RunPromptBlink& blink);

// Called at most once per run prompt, where apply arms it. The program leaves
// it null and starts the blink thread itself when ApplyProfile returns true.
void SetBlinkThreadStarter(std::function<void()> starter);

// Removes the blink starter and forgets what was applied, for tests.
void ResetApplyState();
