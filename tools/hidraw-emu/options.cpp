// Parses the emulator's command line into its options.
#include "hidraw-emu/options.h"

#include <cstdlib>
#include <cstring>

namespace hidraw_emu {

namespace {

// Turns argv into an Options in one pass. ParseOptions matches an argument against the known
// prefixes and switches, and hands the two length options to ParseLength, which takes a decimal
// number from 2 to 256. The first bad argument ends the pass with false, and whatever was stored
// before it stays in options.
bool ParseLength(const std::string& text, size_t& value)
{
    char* end = nullptr;
    const unsigned long parsed = std::strtoul(text.c_str(), &end, 10);
    // "8x" leaves end on the x and is refused. A number too large for strtoul comes back as
    // ULONG_MAX and fails the upper bound.
    if (text.empty() || *end != '\0' || parsed < 2 || parsed > 256) {
        return false;
    }
    value = parsed;
    return true;
}

}  // namespace

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The pointer it returns leads into arg, so it is good for this turn of the loop only.
        // "--mount=" with nothing after it gives an empty string, not nullptr, and still takes its
        // branch.
        auto value = [&arg](const char* prefix) -> const char* {
            const size_t n = std::strlen(prefix);
            return arg.compare(0, n, prefix) == 0 ? arg.c_str() + n : nullptr;
        };
        if (const char* mount = value("--mount=")) {
            options.mount = mount;
        } else if (const char* links = value("--links=")) {
            options.links = links;
        } else if (const char* control = value("--control=")) {
            options.control = control;
        } else if (const char* node = value("--node=")) {
            options.node = node;
        } else if (const char* inputLength = value("--input-length=")) {
            if (!ParseLength(inputLength, options.inputLength))
                return false;
        } else if (const char* featureLength = value("--feature-length=")) {
            if (!ParseLength(featureLength, options.featureLength))
                return false;
        } else if (arg == "--allow-other") {
            options.allowOther = true;
        } else if (arg == "--deny-write") {
            options.denyWrite = true;
        } else if (arg == "--watch-stdin") {
            options.watchStdin = true;
        } else {
            return false;
        }
    }
    // Checked after the loop because the options may come in any order.
    const bool plainName = !options.node.empty() && options.node.find('/') == std::string::npos && options.node != "."
        && options.node != "..";
    return !options.mount.empty() && plainName;
}

}  // namespace hidraw_emu
