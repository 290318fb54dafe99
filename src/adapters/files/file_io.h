// The FileSystem port on Linux: whole-file reads, atomic replaces through a
// temporary file, fsync and rename, and the GB18030 encoding through iconv.
#pragma once

#include "core/ports.h"

class LinuxFileSystem : public FileSystem {
public:
    // maxBytes bounds what is read (a larger file is refused with EFBIG).
    std::optional<std::string> ReadWholeFile(const std::string& path, size_t maxBytes, int* error) override;
    // Writes to <file>.kvo-tmp-XXXXXX beside the file, flushes it to disk and
    // renames it over the file. A symbolic link is followed: its final target
    // is replaced (the temporary file goes into the target's folder) and the
    // link stays. A file the user may not write is refused (EACCES), even
    // where the folder would allow the rename. The replacement keeps the old
    // file's mode; a new file gets 0666 less the umask.
    bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, int* error) override;
    // Removes base + ".kvo-tmp-" + six letters or digits: only this user's
    // regular files, never a link or a folder of such a name.
    void RemoveTemporaryFilesOf(const std::string& folder, std::string_view base) override;
    PathState StateOf(const std::string& path) override;
    std::optional<std::string> Gb18030ToUtf8(std::string_view bytes) override;
    std::optional<std::string> Utf8ToGb18030(std::string_view text) override;
    PathLocks::Held LockForUpdate(const std::string& path) override { return m_updates.Lock(path); }

private:
    PathLocks m_updates;
};
