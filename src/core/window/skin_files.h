// The skin folder's INI files: the rectangles and labels of every hot spot of
// the three pages, the function names, the places of the advanced page's four
// child controls and the warning dialog's layout. They are read once at
// start-up; the index of an entry fixes its role.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct Ports;
class Texts;

// x, y, width, height in skin pixels (window, client and image coordinates
// coincide: the window has no frame).
struct SkinRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    // x <= px < x + width and y <= py < y + height; an empty rectangle
    // contains nothing. Computed in 64 bits so hand-edited extremes cannot
    // overflow.
    bool Contains(int32_t px, int32_t py) const;
    bool Empty() const { return width <= 0 || height <= 0; }
    bool operator==(const SkinRect&) const = default;
};

// Left, top, right, bottom: how the child-control places are handed to the
// shell (right = x + width, bottom = y + height, clamped to the int range).
struct EdgeRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool operator==(const EdgeRect&) const = default;
};

constexpr int kMainEntryCount = 80;
constexpr int kFunNameCount = 54;
constexpr int kColorEntryCount = 12;
constexpr int kAdvancedEntryCount = 20;
constexpr int kWarnEntryCount = 3;

// ---------------------------------------------------------------- roles
// The index of an entry fixes its role; a skin only moves and labels it.

// The pages (kPageMain, ...) are named beside Animations::page in core/window/animation.h.

// No entry under the pointer (a hover value of every table).
constexpr int kNoHit = 255;

// Main table. Entries 0 to kMainStripLast form the strip shown on every page.
constexpr int kMainSave = 0;
constexpr int kMainStatus = 1;  // its label is replaced by the driver status
constexpr int kMainCancel = 2;
constexpr int kMainApply = 3;         // write the profile into the mouse
constexpr int kMainProfileFirst = 4;  // profiles 1 to 5 at entries 4 to 8
constexpr int kMainProfileLast = 8;
constexpr int kMainTabMain = 9;
constexpr int kMainTabAdvanced = 10;
constexpr int kMainTabColour = 11;
constexpr int kMainMinimise = 12;
constexpr int kMainHide = 13;
constexpr int kMainImport = 14;
constexpr int kMainExport = 15;
constexpr int kMainReset = 16;
constexpr int kMainStripLast = 16;
constexpr int kMainButtonFunctionFirst = 17;  // mouse buttons 1 to 6 at entries 17 to 22
constexpr int kMainButtonFunctionLast = 22;
constexpr int kMainDpiEnableFirst = 27;  // DPI levels 1 to 4 at entries 27 to 30
constexpr int kMainDpiEnableLast = 30;
constexpr int kMainWheelOff = 32;
constexpr int kMainWheelOn = 33;
constexpr int kMainLabelledCount = 37;  // entries past this draw no label
constexpr int kMainDpiLevelFirst = 41;  // make DPI level 1 to 4 current: 41 to 44
constexpr int kMainDpiLevelLast = 44;
constexpr int kMainDpiSliderFirst = 45;  // five slider steps per DPI level: 45 to 64
constexpr int kMainDpiSliderLast = 64;
constexpr int kDpiSliderSteps = 5;
constexpr int kMainDpiIndicatorFirst = 65;  // current DPI level 1 to 4: 65 to 68
constexpr int kMainRunPromptFirst = 69;     // run prompt of mouse buttons 1 to 6: 69 to 74

// Colour table.
constexpr int kColourLedFirst = 0;  // LED_STATUS 0 to 3 at entries 0 to 3
constexpr int kColourLedLast = 3;
constexpr int kColourHoverLast = 4;  // the last entry the pointer highlights
constexpr int kColourDpiValue = 9;   // its label is replaced by the current DPI
constexpr int kColourLabelledCount = 11;
constexpr int kColourSwatch = 11;

// Advanced table.
constexpr int kAdvancedImport = 0;
constexpr int kAdvancedExport = 1;
constexpr int kAdvancedAddMacro = 2;
constexpr int kAdvancedDeleteMacro = 3;
constexpr int kAdvancedRecord = 4;  // its label is replaced by "录制" or "停止"
constexpr int kAdvancedRepeatCount = 5;
constexpr int kAdvancedRepeatMode = 6;
constexpr int kAdvancedMacroMode2 = 7;
constexpr int kAdvancedDpiSpeedFirst = 8;  // DPI_SPEED is the entry index itself: 8 to 10
constexpr int kAdvancedDpiSpeedLast = 10;
constexpr int kAdvancedHoverLast = 11;  // the last entry the pointer highlights
constexpr int kAdvancedKeyDownCount = 14;
constexpr int kAdvancedKeyUpCount = 15;

// The warning table: its two answers, then the text.
constexpr int kWarnOk = 0;
constexpr int kWarnCancel = 1;

// Skin file names, appended to the skins folder.
inline constexpr const char* kSkinMainIni = "/skin_main.ini";
inline constexpr const char* kSkinColorIni = "/skin_color.ini";
inline constexpr const char* kSkinAdvanceIni = "/skin_advance.ini";
inline constexpr const char* kSkinWarningIni = "/LBWarning.ini";
inline constexpr const char* kSkinMaskImage = "/main_mask.jpg";

// Texts the skin reader shows through the Ui port: each names the file, and
// a file with badly written values gets one message with their count instead
// of one per value. In the language of texts (null: the source texts).
std::string SkinFileMissingMessage(const Texts* texts, const std::string& path);  // "找不到配置文件：<path>"
std::string SkinValuesRefusedMessage(
    const Texts* texts, const std::string& path, int count);  // "加载ini错误！<path>\n…"

// ---------------------------------------------------------------- tables
// Written by the loaders on the window thread at start-up; afterwards read by
// the window thread (painting overwrites the few labels it replaces). A
// freshly built layout is empty: no entry is ever hit.
struct SkinLayout {
    std::array<SkinRect, kMainEntryCount> mainRects;
    std::array<std::string, kMainEntryCount> mainLabels;
    // Entry k - 1 holds the display name of function code k.
    std::array<std::string, kFunNameCount> functionNames;
    std::array<SkinRect, kColorEntryCount> colorRects;
    std::array<std::string, kColorEntryCount> colorLabels;
    std::array<SkinRect, kAdvancedEntryCount> advancedRects;
    std::array<std::string, kAdvancedEntryCount> advancedLabels;

    // The four child-control places as read ("EDIT" 3 and 4, "MACRODISPLAY" 1
    // and 2), and as edge rectangles once MakeControlRects has run.
    SkinRect repeatEditPlace;
    SkinRect macroNameEditPlace;
    SkinRect macroListPlace;
    SkinRect eventListPlace;
    EdgeRect repeatEdit;
    EdgeRect macroNameEdit;
    EdgeRect macroList;
    EdgeRect eventList;

    std::array<SkinRect, kWarnEntryCount> warningRects;
    std::array<std::string, kWarnEntryCount> warningLabels;
};

// ---------------------------------------------------------------- image sizes

// The largest skin images the program decodes, in pixels: the window's
// outline (the mask, which gives the window its size) at most twice what the
// skin's hot spots and controls span, and at least kMinSkinImageSide and at
// most kMaxSkinImageSide a side; every other skin image at most the window's
// size. A larger file is refused before it is decoded.
constexpr int32_t kMinSkinImageSide = 1024;
constexpr int32_t kMaxSkinImageSide = 4096;
struct ImageSizeLimit {
    int32_t width = 0;
    int32_t height = 0;
};
ImageSizeLimit SkinMaskLimit(const SkinLayout& skin);

// ---------------------------------------------------------------- reading

// The seven comma-separated fields of one value.
using SkinFields = std::array<std::string, 7>;

// Splits one value: fields 0 to 5 end at the first six commas, field 6 takes
// the rest (further commas included); without a comma field 0 is the whole
// value. tooManyCommas (when given) tells whether there were more than six.
SkinFields SplitSkinValue(std::string_view value, bool* tooManyCommas = nullptr);

// Reads key "%d" of index from section of file, cut at 259 characters, and
// splits it. A missing file shows SkinFileMissingMessage and gives nullopt:
// start-up must stop (the caller runs ShutDown). More than six commas show
// SkinValuesRefusedMessage and the value is used as split.
std::optional<SkinFields> ReadSkinFields(
    const Ports& ports, const std::string& file, std::string_view section, int index);

// Fields 1 to 4 as numbers, the way the INI values are read.
SkinRect SkinRectFromFields(const SkinFields& fields);

// Start-up steps. skinDir is the skins folder without a trailing '/'. Each
// returns false after the one missing-file message when a file is missing;
// the caller then shuts down and loads nothing more. A file with values of
// more than six commas gets one message with their count once it is read.
bool LoadSkinLayout(
    SkinLayout& skin, const Ports& ports, const std::string& skinDir);  // pages, function names, control places
void MakeControlRects(SkinLayout& skin);                                // places -> edge rectangles
bool LoadWarningLayout(SkinLayout& skin, const Ports& ports, const std::string& skinDir);
