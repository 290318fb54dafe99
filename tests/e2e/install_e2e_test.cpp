// The installed program, as a user meets it: `cmake --install` into a fresh
// prefix, started through its link in bin/ by an unprivileged user (nobody,
// when the tests run as root), under Xvfb with the virtual mouse. The install
// tree must carry everything the program needs; the program writes only its
// own folder.
#include "e2e_fixture.h"

#include "core/profile/ini_file.h"

#include <sys/stat.h>

#include <fstream>

namespace {

using namespace e2e;

class InstallE2E : public ProgramTest {};

constexpr uid_t kNobody = 65534;

// Gives a tree to a user, as a per-user install would have it.
void GiveTo(const fs::path& root, uid_t user)
{
    ASSERT_EQ(lchown(root.c_str(), user, user), 0) << root;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        ASSERT_EQ(lchown(entry.path().c_str(), user, user), 0) << entry.path();
}

// The real user id of a running process, or -1.
long RealUserOf(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Uid:", 0) == 0)
            return std::strtol(line.c_str() + 4, nullptr, 10);
    return -1;
}

TEST_F(InstallE2E, InstalledTreeRunsAsAnUnprivilegedUser)
{
    if (!Installed("cmake"))
        GTEST_SKIP() << "cmake is not installed";
    const fs::path build = fs::path(std::getenv("KVO_PROGRAM_DIR")).parent_path();
    const fs::path prefix = dir / "prefix";
    const pid_t install = Spawn({"cmake", "--install", build.string(), "--prefix", prefix.string()}, env,
                                (dir / "install.out").string());
    ASSERT_GT(install, 0);
    ASSERT_EQ(WaitFor(install, 60s), 0) << "cmake --install failed";

    const fs::path folder = prefix / "lib" / "kvo-tarvo";
    for (const char* name : {"kvo-tarvo", "config.ini", "Macro.dat", "skins/skin_main.ini", "skins/main_mask.jpg",
                             "skins/defMacro.dat", "skins/LBWarning.ini"})
        EXPECT_TRUE(fs::exists(folder / name)) << name << " is missing from the install tree";
    ASSERT_TRUE(fs::is_symlink(prefix / "bin" / "kvo-tarvo"));

    // The program's only data is its own folder; the X server and the
    // control socket are reached as any local user reaches them.
    std::vector<std::string> args = {(prefix / "bin" / "kvo-tarvo").string(), "--virtual-mouse=" + socketPath};
    const bool asRoot = geteuid() == 0;
    if (asRoot) {
        if (!Installed("setpriv"))
            GTEST_SKIP() << "setpriv (util-linux) is not installed";
        GiveTo(dir, kNobody);
        args.insert(args.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    }
    program = Spawn(args, env);
    ASSERT_GT(program, 0);
    ASSERT_TRUE(WaitUntil([&] { return MouseApplied(); }, 10s)) << "the start-up apply never reached the mouse";
    ASSERT_TRUE(WaitUntil([&] { return MainWindowVisible(); }, 10s)) << "the main window never showed";
    window = VisibleWindows("--name", kWindowTitle).front();
    if (asRoot) {
        EXPECT_EQ(RealUserOf(program), static_cast<long>(kNobody));
    }
    Screenshot("installed_program.png");

    // Profile 2 chosen and applied by clicks lands in the installed config.ini.
    const std::string installedConfig = (folder / "config.ini").string();
    ClickEntry(5);
    ClickEntry(3);
    EXPECT_TRUE(WaitUntil([&] { return ReadIniString(installedConfig, "Init", "CurConfig", "", 16) == "2"; }, 5s));

    CloseThroughWindowMenu();
    EXPECT_EQ(WaitForProgramEnd(), 0) << "the program ends through its shutdown";
}

}  // namespace
