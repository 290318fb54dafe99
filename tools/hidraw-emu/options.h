// The emulator's command-line options.
#pragma once

#include <cstddef>
#include <string>

namespace hidraw_emu {

struct Options {
    std::string mount;
    std::string links;
    std::string control;
    std::string node = "hidraw0";
    size_t inputLength = 8;
    size_t featureLength = 8;
    bool allowOther = false;
    // Opens for writing are refused with EACCES, as a node without the udev
    // rule refuses them to the logged-in user.
    bool denyWrite = false;
    bool watchStdin = false;
};

// False for an unknown option, a length out of range, no mount folder or a
// node name that is not a plain file name.
bool ParseOptions(int argc, char** argv, Options& options);

}  // namespace hidraw_emu
