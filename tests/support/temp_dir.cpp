/*
 * Makes a uniquely named folder with mkdtemp and later deletes it; m_path is non-empty only while
 * a folder is held.
 */
#include "support/temp_dir.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

bool TempDir::Create(const std::string& prefix)
{
    Remove();
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec)
        base = "/tmp";
    std::string pattern = (base / (prefix + "XXXXXX")).string();
    // mkdtemp writes the chosen name over the six X characters, so pattern then holds the real
    // path.
    if (::mkdtemp(pattern.data()) == nullptr) {
        m_error = std::string("mkdtemp ") + pattern + ": " + std::strerror(errno);
        return false;
    }
    m_error.clear();
    m_path = pattern;
    return true;
}

void TempDir::Remove()
{
    if (m_path.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
    m_path.clear();
}
