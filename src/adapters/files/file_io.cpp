#include "adapters/files/file_io.h"

#include "core/files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Temporary files are named <file>.kvo-tmp-XXXXXX: a plain <file>.XXXXXX could
// not be told from a user's own "config.ini.backup", and the start-up clean-up
// must never remove one of those.
constexpr const char* kTemporaryMark = ".kvo-tmp-";

// Closes fd without letting close() change the errno a caller reports.
void CloseKeepingErrno(int fd)
{
    const int saved = errno;
    ::close(fd);
    errno = saved;
}

bool Fail(int* error, int code)
{
    if (error)
        *error = code;
    errno = code;
    return false;
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows a chain of symbolic links to the file a write must replace. A
// dangling link gives the path it points to, so the write creates it there.
bool ResolveLinks(const std::string& path, std::string& target, int* error)
{
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st { };
        if (::lstat(current.c_str(), &st) != 0) {
            if (errno == ENOENT) {
                target = current;
                return true;
            }
            return Fail(error, errno);
        }
        if (!S_ISLNK(st.st_mode)) {
            target = current;
            return true;
        }
        std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 2);
        const ssize_t n = ::readlink(current.c_str(), buf.data(), buf.size() - 1);
        if (n < 0)
            return Fail(error, errno);
        std::string link(buf.data(), static_cast<size_t>(n));
        if (link.empty())
            return Fail(error, ENOENT);
        current = link.front() == '/' ? link : FolderOf(current) + "/" + link;
    }
    return Fail(error, ELOOP);
}

// The whole file, or nullopt with errno telling why.
std::optional<std::string> ReadFile(const std::string& path, size_t maxBytes)
{
    // Without blocking: a FIFO would wait in open() for a writer. What was
    // opened is looked at through the descriptor, so the file read is the
    // file checked.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat st { };
    if (::fstat(fd, &st) != 0) {
        CloseKeepingErrno(fd);
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = S_ISDIR(st.st_mode) ? EISDIR : kNotARegularFile;
        return std::nullopt;
    }
    std::string out;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            CloseKeepingErrno(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        if (out.size() + static_cast<size_t>(n) > maxBytes) {
            ::close(fd);
            errno = EFBIG;
            return std::nullopt;
        }
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

// The process's file-creation mask, read without changing it (umask() would
// change it for every thread for a moment).
mode_t CurrentUmask()
{
    if (auto status = ReadFile("/proc/self/status", 1 << 16)) {
        const auto at = status->find("\nUmask:");
        if (at != std::string::npos)
            return static_cast<mode_t>(std::strtoul(status->c_str() + at + 7, nullptr, 8) & 0777);
    }
    return 022;
}

}  // namespace

std::optional<std::string> LinuxFileSystem::ReadWholeFile(const std::string& path, size_t maxBytes, int* error)
{
    auto bytes = ReadFile(path, maxBytes);
    if (error)
        *error = bytes ? 0 : errno;
    return bytes;
}

bool LinuxFileSystem::ReplaceFileAtomically(const std::string& path, std::string_view bytes, int* error)
{
    std::string target;
    if (!ResolveLinks(path, target, error))
        return false;

    struct stat st { };
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists) {
        if (S_ISDIR(st.st_mode))
            return Fail(error, EISDIR);
        if (!S_ISREG(st.st_mode))
            return Fail(error, kNotARegularFile);
        // The folder's permission would let the rename replace a file the
        // user has made read-only; root passes access(), so its own
        // read-only files are checked by their mode.
        if (::access(target.c_str(), W_OK) != 0)
            return Fail(error, errno);
        if (st.st_uid == ::geteuid() && (st.st_mode & S_IWUSR) == 0)
            return Fail(error, EACCES);
    }

    std::string tmpl = target + kTemporaryMark + "XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return Fail(error, errno);
    // mkstemp makes the file 0600: the replacement keeps the old file's mode
    // (and, where allowed, its owner); a new file follows the umask as one
    // made by open() would.
    if (exists) {
        if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
            // Only root may give a file away; the user's own file is theirs already.
        }
        ::fchmod(fd, st.st_mode & 07777);
    } else {
        ::fchmod(fd, 0666 & ~CurrentUmask());
    }

    const char* p = bytes.data();
    size_t left = bytes.size();
    int failure = 0;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failure = errno;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (failure == 0 && ::fsync(fd) != 0)
        failure = errno;
    if (::close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure == 0 && ::rename(name.data(), target.c_str()) != 0)
        failure = errno;
    if (failure != 0) {
        ::unlink(name.data());
        return Fail(error, failure);
    }
    // Make the rename itself durable.
    int dfd = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    if (error)
        *error = 0;
    return true;
}

namespace {

bool IsTemporaryNameOf(std::string_view name, std::string_view base)
{
    // mkstemp fills its six X with letters and digits only.
    const std::string_view mark = kTemporaryMark;
    if (name.size() != base.size() + mark.size() + 6 || name.substr(0, base.size()) != base
        || name.substr(base.size(), mark.size()) != mark)
        return false;
    for (char c : name.substr(base.size() + mark.size()))
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

}  // namespace

void LinuxFileSystem::RemoveTemporaryFilesOf(const std::string& folder, std::string_view base)
{
    DIR* dir = ::opendir(folder.empty() ? "/" : folder.c_str());
    if (!dir)
        return;
    const std::string prefix = folder + "/";
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!IsTemporaryNameOf(name, base))
            continue;
        const std::string path = prefix + std::string(name);
        struct stat st { };
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
            ::unlink(path.c_str());
    }
    ::closedir(dir);
}

namespace {

std::optional<std::string> Convert(const char* to, const char* from, std::string_view in)
{
    iconv_t cd = ::iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string out;
    out.resize(in.size() * 2 + 16);
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    size_t used = 0;
    for (;;) {
        char* outPtr = out.data() + used;
        size_t outLeft = out.size() - used;
        size_t r = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        used = out.size() - outLeft;
        if (r != static_cast<size_t>(-1))
            break;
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

}  // namespace

PathState LinuxFileSystem::StateOf(const std::string& path)
{
    struct stat st { };
    if (::stat(path.c_str(), &st) == 0)
        return PathState::Present;
    // A dangling link, or a file where a folder should be on the way, leaves
    // nothing there to keep.
    return errno == ENOENT || errno == ENOTDIR ? PathState::Missing : PathState::Unreadable;
}

std::optional<std::string> LinuxFileSystem::Gb18030ToUtf8(std::string_view bytes)
{
    return Convert("UTF-8", "GB18030", bytes);
}

std::optional<std::string> LinuxFileSystem::Utf8ToGb18030(std::string_view text)
{
    return Convert("GB18030", "UTF-8", text);
}
