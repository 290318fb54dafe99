// The installed program, as a user meets it: `cmake --install` into a fresh
// prefix, started from bin/ by an unprivileged user (nobody, when the tests
// run as root) from a tree nobody may write, under Xvfb with the virtual
// mouse. The install tree carries everything the program and the desktop
// need; the program writes only the user's config folder. The package's
// program also starts as the start at login does, before the mouse is there.
#include "e2e_fixture.h"
#include "support/test_ports.h"

#include "core/profile/ini_file.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>

namespace {

using namespace e2e;

class InstallE2E : public ProgramTest { };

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

// Everything an installed program needs, where desktops and tools look for it.
const char* const kInstalledFiles[] = {
    "bin/kvo-tarvo",
    "share/kvo-tarvo/config.ini",
    "share/kvo-tarvo/Macro.dat",
    "share/kvo-tarvo/skins/skin_main.ini",
    "share/kvo-tarvo/skins/main_mask.jpg",
    "share/kvo-tarvo/skins/defMacro.dat",
    "share/kvo-tarvo/skins/LBWarning.ini",
    "share/kvo-tarvo/skins/en/skin_main.ini",
    "share/kvo-tarvo/skins/en/main_mask.jpg",
    "share/kvo-tarvo/skins/en/defMacro.dat",
    "share/kvo-tarvo/skins/en/LBWarning.ini",
    "share/applications/kvo-tarvo.desktop",
    "share/metainfo/io.github.kvotarvo.KvoTarvo.metainfo.xml",
    "share/icons/hicolor/16x16/apps/kvo-tarvo.png",
    "share/icons/hicolor/24x24/apps/kvo-tarvo.png",
    "share/icons/hicolor/32x32/apps/kvo-tarvo.png",
    "share/icons/hicolor/48x48/apps/kvo-tarvo.png",
    "share/icons/hicolor/64x64/apps/kvo-tarvo.png",
    "share/icons/hicolor/128x128/apps/kvo-tarvo.png",
    "share/icons/hicolor/256x256/apps/kvo-tarvo.png",
    "share/icons/hicolor/scalable/apps/kvo-tarvo.svg",
    "share/man/man1/kvo-tarvo.1.gz",
    "share/doc/kvo-tarvo/copyright",
    "share/doc/kvo-tarvo/changelog.gz",
    "lib/udev/rules.d/60-kvo-tarvo.rules",
};

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Write bits off (on) for everything under root, as a package manager leaves
// an install tree to the users of the machine.
void SetWritable(const fs::path& root, bool writable)
{
    const auto bits = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    const auto how = writable ? fs::perm_options::add : fs::perm_options::remove;
    std::error_code ec;
    fs::permissions(root, writable ? fs::perms::owner_write : bits, how, ec);
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (!entry.is_symlink())
            fs::permissions(entry.path(), writable ? fs::perms::owner_write : bits, how, ec);
}

class InstalledTree : public InstallE2E {
protected:
    void TearDown() override
    {
        if (!prefix.empty() && fs::exists(prefix))
            SetWritable(prefix, true);
        InstallE2E::TearDown();
    }

    // cmake --install of the build into a fresh prefix.
    void Install()
    {
        if (!Installed("cmake"))
            GTEST_SKIP() << "cmake is not installed";
        const fs::path build = fs::path(std::getenv("KVO_PROGRAM_DIR")).parent_path();
        prefix = dir / "prefix";
        const pid_t install = Spawn(
            {"cmake", "--install", build.string(), "--prefix", prefix.string()}, env, (dir / "install.out").string());
        ASSERT_GT(install, 0);
        ASSERT_EQ(WaitFor(install, 60s), 0) << "cmake --install failed";
    }

    // The Debian package built from the build and unpacked into a fresh root.
    void UnpackPackage()
    {
        if (!Installed("cpack") || !Installed("dpkg-deb") || !Installed("dpkg-shlibdeps"))
            GTEST_SKIP() << "cpack or dpkg-dev is not installed";
        const fs::path build = fs::path(std::getenv("KVO_PROGRAM_DIR")).parent_path();
        const fs::path out = dir / "package";
        const pid_t pack
            = Spawn({"cpack", "--config", (build / "CPackConfig.cmake").string(), "-G", "DEB", "-B", out.string()}, env,
                (dir / "cpack.out").string());
        ASSERT_GT(pack, 0);
        ASSERT_EQ(WaitFor(pack, 120s), 0) << "cpack failed: " << ReadAll(dir / "cpack.out");
        fs::path deb;
        for (const auto& entry : fs::directory_iterator(out))
            if (entry.path().extension() == ".deb")
                deb = entry.path();
        ASSERT_FALSE(deb.empty()) << "cpack made no .deb";
        const pid_t unpack = Spawn({"dpkg-deb", "-x", deb.string(), (dir / "root").string()}, env);
        ASSERT_GT(unpack, 0);
        ASSERT_EQ(WaitFor(unpack, 60s), 0) << "dpkg-deb -x failed";
        prefix = dir / "root" / "usr";
        const pid_t fields = Spawn({"dpkg-deb", "-f", deb.string(), "Depends"}, env, (dir / "depends.out").string());
        ASSERT_GT(fields, 0);
        ASSERT_EQ(WaitFor(fields, 30s), 0);
        packageDepends = ReadAll(dir / "depends.out");
    }

    // Runs the installed tree's program as an unprivileged user with a home
    // of its own, from a tree nobody may write: the first start makes the
    // user's config folder, a save lands there and the installed files stay.
    void RunFromReadOnlyTree();
    // The same user starts the installed program as the start at login does,
    // before the mouse is plugged in: no window and no message box, the
    // profile reaches the mouse once it is plugged in, and SIGTERM ends the
    // program with the goodbye report.
    void RunInBackgroundUntilTheMouseArrives();

    fs::path prefix;
    // setpriv and its arguments when the tests run as root, else nothing.
    std::vector<std::string> runAsUser;
    std::string packageDepends;
};

TEST_F(InstalledTree, HoldsWhatDesktopsLookFor)
{
    Install();
    for (const char* name : kInstalledFiles)
        EXPECT_TRUE(fs::is_regular_file(prefix / name)) << name << " is missing from the install tree";
    if (!Installed("appstreamcli"))
        GTEST_SKIP() << "appstreamcli is not installed (bash scripts/setup.sh installs it)";
    const fs::path metainfo = prefix / "share/metainfo/io.github.kvotarvo.KvoTarvo.metainfo.xml";
    const pid_t validate
        = Spawn({"appstreamcli", "validate", "--no-net", metainfo.string()}, env, (dir / "validate.out").string());
    ASSERT_GT(validate, 0);
    EXPECT_EQ(WaitFor(validate, 60s), 0) << ReadAll(dir / "validate.out");
}

void InstalledTree::RunFromReadOnlyTree()
{
    SetWritable(prefix, false);
    const fs::path shippedConfig = prefix / "share/kvo-tarvo/config.ini";
    const std::string shippedBefore = ReadAll(shippedConfig);
    ASSERT_FALSE(shippedBefore.empty());

    // A home of the user's own; the X server and the control socket are
    // reached as any local user reaches them.
    const fs::path home = dir / "home";
    fs::create_directories(home);
    for (std::string& e : env)
        if (e.rfind("HOME=", 0) == 0)
            e = "HOME=" + home.string();
    std::vector<std::string> args = {(prefix / "bin" / "kvo-tarvo").string(), "--virtual-mouse=" + socketPath};
    const bool asRoot = geteuid() == 0;
    if (asRoot) {
        if (!Installed("setpriv"))
            GTEST_SKIP() << "setpriv (util-linux) is not installed";
        GiveTo(home, kNobody);
        GiveTo(dir / "run", kNobody);
        ASSERT_EQ(lchown(dir.c_str(), kNobody, kNobody), 0);  // the control socket is made here
        runAsUser = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        args.insert(args.begin(), runAsUser.begin(), runAsUser.end());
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

    // The first start made the user's folder from the shipped files (and
    // the start-up apply has since recorded what it sent, in "Config6").
    const fs::path userFolder = home / ".config" / "kvo-tarvo";
    EXPECT_NE(ReadAll(userFolder / "config.ini").find("[Config5]"), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(userFolder / "Macro.dat"));

    // Profile 2 chosen and applied by clicks lands in the user's config.ini;
    // the installed files stay as they were.
    const std::string userConfig = (userFolder / "config.ini").string();
    ClickEntry(5);
    ClickEntry(3);
    EXPECT_TRUE(
        WaitUntil([&] { return ReadIniString(RealFileSystem(), userConfig, "Init", "CurConfig", "", 16) == "2"; }, 5s));
    EXPECT_EQ(ReadAll(shippedConfig), shippedBefore);

    CloseThroughWindowMenu();
    EXPECT_EQ(WaitForProgramEnd(), 0) << "the program ends through its shutdown";
}

void InstalledTree::RunInBackgroundUntilTheMouseArrives()
{
    // The tray icon is how the test sees that the start-up is over.
    if (!Installed("trayer"))
        GTEST_SKIP() << "trayer is not installed (bash scripts/setup.sh installs it)";
    ASSERT_TRUE(StartTrayer()) << "trayer did not show its panel";
    std::vector<std::string> args = runAsUser;
    args.insert(args.end(),
        {(prefix / "bin" / "kvo-tarvo").string(), "--virtual-mouse=" + socketPath, "--virtual-mouse-unplugged",
            "--background"});
    const fs::path errors = dir / "background.err";
    window.clear();
    program = Spawn(args, env, {}, errors.string());
    ASSERT_GT(program, 0);
    ASSERT_TRUE(WaitUntil([&] { return !ProgramTrayIcon().empty(); }, 10s)) << "no tray icon appeared";
    // The icon is the program's only window: no main window, no message box.
    EXPECT_EQ(VisibleWindows("--class", "kvo-tarvo").size(), 1u);
    EXPECT_FALSE(MainWindowVisible());
    EXPECT_NE(Mouse("state").find("\"reports\":0,"), std::string::npos) << Mouse("state");
    EXPECT_EQ(waitpid(program, nullptr, WNOHANG), 0) << "the program ended without the mouse";

    ASSERT_EQ(Mouse("plug"), "ok");
    EXPECT_TRUE(WaitUntil([&] { return MouseApplied(); }, 10s)) << "the profile never reached the plugged-in mouse";
    EXPECT_FALSE(MainWindowVisible());

    kill(program, SIGTERM);
    EXPECT_EQ(WaitForProgramEnd(), 0) << "SIGTERM did not end the program through its shutdown";
    const std::string said = ReadAll(errors);
    EXPECT_NE(said.find("\"goodbye\":true"), std::string::npos) << said;
}

TEST_F(InstalledTree, RunsAsAnUnprivilegedUserFromAReadOnlyTree)
{
    Install();
    if (HasFatalFailure() || IsSkipped())
        return;
    RunFromReadOnlyTree();
}

TEST_F(InstalledTree, DebianPackageHoldsTheTreeAndRuns)
{
    UnpackPackage();
    if (HasFatalFailure() || IsSkipped())
        return;
    for (const char* name : kInstalledFiles)
        EXPECT_TRUE(fs::is_regular_file(prefix / name)) << name << " is missing from the package";
    // Stripped: the program without its debugging information.
    EXPECT_LT(fs::file_size(prefix / "bin/kvo-tarvo"), 2u << 20);
    for (const char* library : {"libqt6widgets6", "libudev1", "libxtst6"})
        EXPECT_NE(packageDepends.find(library), std::string::npos) << packageDepends;
    RunFromReadOnlyTree();
    if (HasFatalFailure() || IsSkipped())
        return;
    RunInBackgroundUntilTheMouseArrives();
}

}  // namespace
