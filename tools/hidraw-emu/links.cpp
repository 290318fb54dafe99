// The links folder: a symbolic link that follows the node, so that an inotify watch sees the mouse arrive and leave.
#include "hidraw-emu/emulator.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace hidraw_emu {

void Emulator::CreateLink()
{
    if (m_options.links.empty()) {
        return;
    }
    const std::string link = m_options.links + "/" + m_options.node;
    const std::string target = m_options.mount + "/" + m_options.node;
    unlink(link.c_str());
    if (symlink(target.c_str(), link.c_str()) != 0) {
        std::fprintf(stderr, "kvo-hidraw-emu: cannot link %s: %s\n", link.c_str(), std::strerror(errno));
    }
}

void Emulator::RemoveLink()
{
    if (!m_options.links.empty()) {
        unlink((m_options.links + "/" + m_options.node).c_str());
    }
}

}  // namespace hidraw_emu
