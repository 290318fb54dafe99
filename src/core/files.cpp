/*
 * Each call is forwarded to the FileSystem port. Reads and replaces also get a uniform error
 * report, while the other calls return the port's answer unchanged.
 */
#include "core/files.h"
#include "core/ports.h"

#include <cerrno>
#include <cstring>

namespace {

// Always returns false, so a bool caller can return it directly; errno is set even when error is
// null.
bool Fail(int* error, int code)
{
    if (error)
        *error = code;
    errno = code;
    return false;
}

}  // namespace

std::string FileErrorText(int error)
{
    return error == kNotARegularFile ? std::string("not a regular file") : std::string(std::strerror(error));
}

std::optional<std::string> ReadWholeFile(FileSystem& files, const std::string& path, size_t maxBytes, int* error)
{
    int code = 0;
    std::optional<std::string> bytes = files.ReadWholeFile(path, maxBytes, &code);
    if (!bytes) {
        // A port that fails without giving a code would otherwise report 0, which reads as
        // success, so EIO takes its place.
        Fail(error, code != 0 ? code : EIO);
        return std::nullopt;
    }
    // Success clears only *error; errno is not reset here.
    if (error)
        *error = 0;
    return bytes;
}

bool ReplaceFileAtomically(FileSystem& files, const std::string& path, std::string_view bytes, int* error)
{
    int code = 0;
    if (!files.ReplaceFileAtomically(path, bytes, &code))
        return Fail(error, code != 0 ? code : EIO);
    if (error)
        *error = 0;
    return true;
}

void RemoveTemporaryFilesOf(FileSystem& files, const std::string& folder, std::string_view base)
{
    files.RemoveTemporaryFilesOf(folder, base);
}

PathState StateOf(FileSystem& files, const std::string& path)
{
    return files.StateOf(path);
}

std::optional<std::string> Gb18030ToUtf8(FileSystem& files, std::string_view bytes)
{
    return files.Gb18030ToUtf8(bytes);
}

std::optional<std::string> Utf8ToGb18030(FileSystem& files, std::string_view text)
{
    return files.Utf8ToGb18030(text);
}
