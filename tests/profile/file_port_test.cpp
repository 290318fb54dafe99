// The core reaches files only through the file system it is handed: a fake
// one serves the INI module from memory.
#include "core/ports.h"
#include "core/profile/ini_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>

namespace {

// Keeps files as a map from path to bytes. An unknown path reads as ENOENT, the size limit is
// ignored, and a replace succeeds for any path because there are no folders to be missing.
class MemoryFileSystem : public FileSystem {
public:
    std::optional<std::string> ReadWholeFile(const std::string& path, size_t, int* error) override
    {
        const auto it = files.find(path);
        if (it == files.end()) {
            *error = ENOENT;
            return std::nullopt;
        }
        return it->second;
    }
    // Leaves the error number untouched, so the 0 the test expects after a write has to be set by
    // the INI module.
    bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, int*) override
    {
        files[path] = std::string(bytes);
        return true;
    }
    void RemoveTemporaryFilesOf(const std::string&, std::string_view) override { }
    PathState StateOf(const std::string& path) override
    {
        return files.count(path) != 0 ? PathState::Present : PathState::Missing;
    }
    // The conversions have no result, so a test here has to use text that needs neither.
    std::optional<std::string> Gb18030ToUtf8(std::string_view) override { return std::nullopt; }
    std::optional<std::string> Utf8ToGb18030(std::string_view) override { return std::nullopt; }
    // Hands out real locks from PathLocks, so two updates of one path would wait for each other.
    PathLocks::Held LockForUpdate(const std::string& path) override { return updates.Lock(path); }

    std::map<std::string, std::string> files;
    PathLocks updates;
};

TEST(FilePort, TheGivenFileSystemServesTheIniModule)
{
    MemoryFileSystem memory;
    const std::string config = "/kvo-nowhere/config.ini";
    memory.files[config] = "[Init]\r\nCurConfig=2\r\n";

    EXPECT_EQ(ReadIniString(memory, config, "Init", "CurConfig", "", 5), "2");
    int error = -1;
    EXPECT_TRUE(WriteIniString(memory, config, "Init", "CurConfig", "4", &error));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(memory.files[config], "[Init]\r\nCurConfig=4\r\n");
    EXPECT_FALSE(std::filesystem::exists("/kvo-nowhere"));
}

}  // namespace
