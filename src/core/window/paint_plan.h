// What one repaint of the main window draws, as a plan: which blocks are
// copied from which skin image onto the page's resting image, and which texts
// go where in which colour. The shell executes the plan; the core decides it
// from a snapshot of the state, so every rule of the painting is testable
// without a window.
#pragma once

#include "core/window/skin_files.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Texts;

// The images a plan copies from. The canvas (the page's resting image) is not
// among them: it is what everything is drawn onto.
enum class PaintImage : uint8_t {
    Over,    // the page's hover look
    Down,    // the page's pressed look
    Slider,  // the DPI slider knob
    Gray,    // the colour page's dark swatch
    Blue,    // the colour page's blue swatch
};

// Skin file names of one page, each appended to the skins folder.
struct PageImageFiles {
    const char* canvas;
    const char* over;
    const char* down;
};
PageImageFiles PageImages(int page);
// File of an image that is the same on every page (Slider, Gray, Blue), or of
// the page's over or down image.
const char* PaintImageFile(int page, PaintImage image);

struct CopyOp {
    PaintImage source;
    int32_t sx, sy;  // top-left in the source image
    int32_t dx, dy;  // top-left on the canvas
    int32_t width, height;
    bool operator==(const CopyOp&) const = default;
};

constexpr uint32_t kTextWhite = 0xFFFFFF;
constexpr uint32_t kTextYellow = 0xFFFF00;
// The warning's reds: dark on its light answer buttons, light on its dark
// message field, so that each reads at 4.5:1.
constexpr uint32_t kTextWarningAnswer = 0xA00000;
constexpr uint32_t kTextWarningMessage = 0xFF8080;
constexpr uint32_t kTextAccent = 0x00C8FF;  // the skin's cyan: marks the current choice

struct TextOp {
    int field;         // the text slot (0 to count - 1) that produced it
    std::string text;  // UTF-8
    int32_t x, y;      // top-left corner of the text
    uint32_t rgb;      // 0xRRGGBB
    bool operator==(const TextOp&) const = default;
};

// An outline drawn just inside a rectangle, last of all.
struct RingOp {
    SkinRect rect;
    uint32_t rgb;  // 0xRRGGBB
    bool operator==(const RingOp&) const = default;
};

struct PaintPlan {
    int page = 0;
    std::vector<CopyOp> copies;  // in drawing order
    std::vector<TextOp> texts;   // in drawing order
    std::vector<RingOp> rings;   // the keyboard focus, over everything
};

// Everything a repaint reads, copied once so that the plan is one consistent
// picture even while worker threads change flags.
struct PaintState {
    int page = 0;
    int hoverMain = 255, hoverColor = 255, hoverAdvanced = 255;
    bool pressed = false;

    int curConfig = 1;
    std::array<int, 6> buttonFunc{};
    int dpiLevel = 0;
    std::array<int, 4> dpiEnabled{};
    std::array<int, 4> dpiSlider{45, 50, 55, 60};
    std::array<int, 4> dpiValue{};  // steps as last written into the mouse
    int wheelStatus = 0;
    int ledStatus = 0;
    int dpiSpeed = 8;
    int macroMode2 = 0;
    int curMacroRepeatMode = 0;
    std::array<std::string, 12> macroNames;  // UTF-8 names of the 12 records

    bool recording = false;
    int keyDownCount = 0, keyUpCount = 0;

    bool driverRunning = true;
    int runButton = 0;
    bool blinkOn = false;
    std::string statusNotice;  // when set, the status line shows it instead

    bool ledPreviewDark = false;
    int ledPreviewLevel = 0;

    // The keyboard focus ring's place; empty when it does not show.
    SkinRect focusRing;

    // The language of the plan's own words (on and off, record and stop, the
    // status line); null: the source texts.
    const Texts* texts = nullptr;

    bool operator==(const PaintState&) const = default;
};

// What the status line says while a recording gets only the keys typed into
// the program's own windows; empty otherwise.
std::string RecordingNotice(const Texts* texts, bool recording, bool windowKeysOnly);

// Width and height of a text in the window's font; the shell measures.
struct TextSize {
    int32_t width = 0;
    int32_t height = 0;
};
using TextMeasure = std::function<TextSize(const std::string& utf8)>;

// The plan for the skin's tables.
PaintPlan BuildPaintPlan(const SkinLayout& skin, const PaintState& state, const TextMeasure& measure);

// The status line: "驱动运行中..." or the run prompt with the button number
// (or a blank in the prompt's off phase).
std::string StatusText(const Texts* texts, bool driverRunning, int runButton, bool blinkOn);
// Why the mouse is not there: unplugged after it was found, or not yet found
// by a program started in the background, which waits for it.
enum class MouseAbsence {
    None,
    Unplugged,
    Awaited,
};
// A notice that takes the status line's place: the mouse missing (first,
// nothing else matters then), or the profile repaired from the factory
// values, which waits while the run prompt shows so that the user still
// learns which button starts the driver. Empty when there is none.
std::string StatusNotice(const Texts* texts, MouseAbsence mouse, bool profileRepaired, bool driverRunning);
// The DPI shown on the colour page for a DPI step.
int DpiOfStep(int step);

// Where a text size long starts when centred on the span from start, extent
// long: the halving truncates toward zero, so an overflowing text starts
// before the span. Computed wide and clamped, so a hand-edited skin place
// cannot overflow.
int32_t CentredTextStart(int32_t start, int32_t extent, int32_t size);

// The text as it fits into width pixels: whole when it fits, else cut after
// a whole character with "…" appended (just "…" when nothing else fits).
std::string ElideText(const std::string& utf8, int32_t width, const TextMeasure& measure);

// Room the function labels of the main page leave for the box's drop-down arrow.
constexpr int32_t kFunctionArrowRoom = 20;
