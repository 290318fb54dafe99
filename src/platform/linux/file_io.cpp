/*
 * Reads whole files, replaces files through a temporary sibling and converts text with iconv.
 * ReplaceFileAtomically depends on its order of write, fsync, close and rename, so that path is
 * not switched to the new content before that content is on disk. The functions share no state and
 * close their own descriptors or handles on failure too.
 */
#include "platform/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iconv.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

std::optional<std::string> ReadWholeFile(const std::string& path, size_t maxBytes)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    // Opening a directory read-only succeeds, so it has to be refused here.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string out;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        // Checked before appending, so a file of exactly maxBytes is accepted and one byte more is
        // refused.
        if (out.size() + static_cast<size_t>(n) > maxBytes) {
            ::close(fd);
            return std::nullopt;
        }
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

bool ReplaceFileAtomically(const std::string& path, std::string_view bytes)
{
    std::string dir = ".";
    // "a.ini" gives ".", "/a.ini" gives "/" and "/x/a.ini" gives "/x".
    if (auto slash = path.find_last_of('/'); slash != std::string::npos)
        dir = slash == 0 ? "/" : path.substr(0, slash);
    std::string tmpl = path + ".XXXXXX";
    // mkostemp writes the chosen name into its argument, so it needs a writable, terminated copy.
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    // Keep the permissions of the file we replace; a new file gets 0644.
    struct stat st {};
    ::fchmod(fd, ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);

    const char* p = bytes.data();
    size_t left = bytes.size();
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (ok && ::fsync(fd) != 0)
        ok = false;
    // close can still report a write error, so its result counts before the rename.
    if (::close(fd) != 0)
        ok = false;
    if (ok && ::rename(name.data(), path.c_str()) != 0)
        ok = false;
    if (!ok) {
        ::unlink(name.data());
        return false;
    }
    // Make the rename itself durable.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place, so a failure here does not change the result.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

namespace {

std::optional<std::string> Convert(const char* to, const char* from, std::string_view in)
{
    iconv_t cd = ::iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string out;
    // The extra 16 bytes give even empty input a usable buffer; 10 bytes start with 36.
    out.resize(in.size() * 2 + 16);
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    size_t used = 0;
    for (;;) {
        // Recomputed each round because the resize below may move the buffer.
        char* outPtr = out.data() + used;
        size_t outLeft = out.size() - used;
        size_t r = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        used = out.size() - outLeft;
        if (r != static_cast<size_t>(-1))
            break;
        // iconv has advanced inPtr past what it converted, so the next round continues from there.
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        ::iconv_close(cd);
        return std::nullopt;
    }
    ::iconv_close(cd);
    out.resize(used);
    return out;
}

} // namespace

std::optional<std::string> Gb18030ToUtf8(std::string_view bytes) { return Convert("UTF-8", "GB18030", bytes); }
std::optional<std::string> Utf8ToGb18030(std::string_view text) { return Convert("GB18030", "UTF-8", text); }
