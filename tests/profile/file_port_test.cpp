// The core reaches files only through the installed file system: a fake one
// serves the INI module from memory, and without one nothing is read or
// written (and nothing fails harder than a refused save).
#include "core/ports.h"
#include "core/profile/ini_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <unistd.h>

namespace {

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
    std::optional<std::string> Gb18030ToUtf8(std::string_view) override { return std::nullopt; }
    std::optional<std::string> Utf8ToGb18030(std::string_view) override { return std::nullopt; }

    std::map<std::string, std::string> files;
};

// Installs exactly these ports, with no file system filled in.
class ExactPorts {
public:
    explicit ExactPorts(const Ports& ports) : m_saved(GetPorts()) { SetPorts(ports); }
    ~ExactPorts() { SetPorts(m_saved); }

private:
    Ports m_saved;
};

TEST(FilePort, TheInstalledFileSystemServesTheIniModule)
{
    MemoryFileSystem memory;
    const std::string config = "/kvo-nowhere/config.ini";
    memory.files[config] = "[Init]\r\nCurConfig=2\r\n";
    ExactPorts ports(Ports{.files = &memory});

    EXPECT_EQ(ReadIniString(config, "Init", "CurConfig", "", 5), "2");
    int error = -1;
    EXPECT_TRUE(WriteIniString(config, "Init", "CurConfig", "4", &error));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(memory.files[config], "[Init]\r\nCurConfig=4\r\n");
    EXPECT_FALSE(std::filesystem::exists("/kvo-nowhere"));
}

TEST(FilePort, WithoutFileSystemNothingIsReadOrWritten)
{
    TempDir temp;
    ASSERT_TRUE(temp.Create("kvo_no_files_")) << temp.Error();
    const std::string path = temp.PathOf("config.ini");
    ExactPorts ports(Ports{});

    EXPECT_EQ(ReadIniString(path, "Init", "CurConfig", "none", 5), "none");
    int error = 0;
    EXPECT_FALSE(WriteIniString(path, "Init", "CurConfig", "4", &error));
    EXPECT_EQ(error, ENOSYS);
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
