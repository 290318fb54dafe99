// Builds the factory macro set with the table operations and writes it to
// every file named on the command line.
#include "adapters/files/file_io.h"
#include "core/macros/macro.h"
#include "core/macros/virtual_keys.h"
#include "core/ports.h"

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>

namespace {

struct Step {
    uint8_t key;
    uint8_t action;
    int delayAfter;
};

bool AddFactoryMacro(MacroTable& macros, const char* name, std::initializer_list<Step> steps, int repeatCount)
{
    auto added = macros.Add(Utf8ToUtf16(name));
    if (!added || !added->added)
        return false;
    int m = added->index;
    int k = 0;
    for (const Step& s : steps) {
        if (!macros.InsertEvent(m, k, s.key, s.action) || !macros.SetDelay(m, k, s.delayAfter))
            return false;
        ++k;
    }
    // A count of 1 also for macros that play once, so that switching their
    // repeat mode on does not show a count of 0.
    macros.SetRepeatCount(m, repeatCount);
    if (repeatCount > 1)
        macros.ToggleRepeatMode(m);
    return true;
}

bool BuildFactorySet(MacroTable& macros)
{
    constexpr uint8_t P = MACRO_ACTION_PRESS;
    constexpr uint8_t R = MACRO_ACTION_RELEASE;
    return AddFactoryMacro(macros, "左键连点", {{MACRO_KEY_LBUTTON, P, 20}, {MACRO_KEY_LBUTTON, R, 40}}, 10)
        && AddFactoryMacro(macros, "复制粘贴",
            {{VK_CONTROL, P, 30}, {VK_C, P, 30}, {VK_C, R, 30}, {VK_CONTROL, R, 200}, {VK_CONTROL, P, 30},
                {VK_V, P, 30}, {VK_V, R, 30}, {VK_CONTROL, R, 30}},
            1)
        && AddFactoryMacro(
            macros, "切换窗口", {{VK_MENU, P, 30}, {VK_TAB, P, 30}, {VK_TAB, R, 30}, {VK_MENU, R, 30}}, 1);
}

}  // namespace

int main(int argc, char** argv)
{
    LinuxFileSystem files;
    const Ports ports{.files = &files};
    if (argc < 2) {
        std::fprintf(stderr, "usage: gen-macros FILE...\n");
        return 2;
    }
    MacroTable macros;
    if (!BuildFactorySet(macros)) {
        std::fprintf(stderr, "gen-macros: the factory macros do not fit the table\n");
        return 1;
    }
    for (int i = 1; i < argc; ++i) {
        // Start from nothing: saving into an old file would keep its stale keys.
        std::error_code ec;
        std::filesystem::remove(argv[i], ec);
        if (!macros.Save(ports, argv[i])) {
            std::fprintf(stderr, "gen-macros: cannot write %s\n", argv[i]);
            return 1;
        }
    }
    return 0;
}
