// The two small animations of the main window: the blinking run prompt of the
// main page and the LED preview swatch of the colour page. Each runs on a
// thread of its own while its page shows, changes flags and asks for a
// repaint; painting draws what the flags say.
#pragma once

#include <atomic>
#include <cstdint>

class AppliedProfileStore;
struct DriverHandover;

// The window's three pages.
constexpr int kPageMain = 0;
constexpr int kPageAdvanced = 1;  // the macros
constexpr int kPageColour = 2;

// The page shown. Written by the window's thread, read by the animation
// threads to know when to stop.
extern std::atomic<int> g_nPage;

extern std::atomic<uint8_t> g_bBlinkThreadRunning;
extern std::atomic<uint8_t> g_bLedThreadRunning;
// The preview swatch is drawn dark (1) or lit (0) in the colour of level
// g_nLedPreviewLevel (0 to 3).
extern std::atomic<uint8_t> g_bLedPreviewDark;
extern std::atomic<int> g_nLedPreviewLevel;

// Phase lengths in milliseconds.
constexpr int kBlinkPhaseMs = 500;
constexpr int kBlinkPhasesPerCheck = 6;
constexpr int kLedTickStatus1Ms = 800;
constexpr int kLedTickMs = 1200;
constexpr int kLedLevelHoldMs = 2000;

// The thread bodies, run on the calling thread (tests call them directly).
// They sleep through the Clock port and end early when its sleep is
// interrupted (shutdown). Each clears its running flag as its last action.
void BlinkThreadProc(const DriverHandover& handover);
void LedPreviewThreadProc(const AppliedProfileStore& applied);

// Start rule: a thread starts only when its running flag is 0; the flag is
// set before the thread starts. Safe from any thread. Nothing starts once
// StopAnimationThreads has run.
void StartBlinkThread(const DriverHandover& handover);
void StartLedPreviewThread(const AppliedProfileStore& applied);

// Shutdown: refuses new starts and joins the running threads. Interrupt the
// clock first so that their sleeps end.
void StopAnimationThreads();

// Joins any thread, allows starts again and sets every flag to its start
// value, for tests.
void ResetAnimationState();
