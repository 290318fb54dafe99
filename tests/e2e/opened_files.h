// The names of the files a program opens in a folder, watched with inotify,
// for the whole-program tests that check what a program reads and when.
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <climits>
#include <set>
#include <string>

namespace e2e {

class OpenedFiles {
public:
    explicit OpenedFiles(const std::string& folder)
    {
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0 && inotify_add_watch(m_fd, folder.c_str(), IN_OPEN) < 0) {
            close(m_fd);
            m_fd = -1;
        }
    }
    ~OpenedFiles()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    OpenedFiles(const OpenedFiles&) = delete;
    OpenedFiles& operator=(const OpenedFiles&) = delete;

    bool Watching() const { return m_fd >= 0; }

    // The names of the files opened since the last look.
    std::set<std::string> Opened()
    {
        std::set<std::string> names;
        alignas(inotify_event) char buffer[sizeof(inotify_event) + NAME_MAX + 1];
        for (;;) {
            const ssize_t n = read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len)
                    names.insert(event->name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return names;
    }

    // The page images among them: the skin's pictures other than the
    // outlines.
    std::set<std::string> PageImages()
    {
        std::set<std::string> images;
        for (const std::string& name : Opened()) {
            const bool picture = name.ends_with(".jpg") || name.ends_with(".bmp") || name.ends_with(".png");
            if (picture && name.find("_mask") == std::string::npos)
                images.insert(name);
        }
        return images;
    }

private:
    int m_fd = -1;
};

}  // namespace e2e
