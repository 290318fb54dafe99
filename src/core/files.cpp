#include "core/files.h"

#include <cerrno>

namespace {

bool Fail(int* error, int code)
{
    if (error)
        *error = code;
    errno = code;
    return false;
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path, size_t maxBytes, int* error)
{
    FileSystem* files = GetPorts().files;
    int code = ENOSYS;
    std::optional<std::string> bytes;
    if (files)
        bytes = files->ReadWholeFile(path, maxBytes, &code);
    if (!bytes) {
        Fail(error, code != 0 ? code : EIO);
        return std::nullopt;
    }
    if (error)
        *error = 0;
    return bytes;
}

bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, int* error)
{
    FileSystem* files = GetPorts().files;
    if (!files)
        return Fail(error, ENOSYS);
    int code = 0;
    if (!files->ReplaceFileAtomically(path, bytes, &code))
        return Fail(error, code != 0 ? code : EIO);
    if (error)
        *error = 0;
    return true;
}

void RemoveTemporaryFilesOf(const std::string& folder, std::string_view base)
{
    if (FileSystem* files = GetPorts().files)
        files->RemoveTemporaryFilesOf(folder, base);
}

PathState StateOf(const std::string& path)
{
    FileSystem* files = GetPorts().files;
    return files ? files->StateOf(path) : PathState::Unreadable;
}

std::optional<std::string> Gb18030ToUtf8(std::string_view bytes)
{
    FileSystem* files = GetPorts().files;
    return files ? files->Gb18030ToUtf8(bytes) : std::nullopt;
}

std::optional<std::string> Utf8ToGb18030(std::string_view text)
{
    FileSystem* files = GetPorts().files;
    return files ? files->Utf8ToGb18030(text) : std::nullopt;
}
