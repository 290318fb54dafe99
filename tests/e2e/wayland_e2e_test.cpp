// The real program on Qt's Wayland platform under a private headless weston,
// as on a Wayland session: no X display in its environment, the emulated
// hidraw mouse, and its keys sent through the uinput emulator. Headless
// weston has no seat, so the program is driven through AT-SPI
// (tests/e2e/atspi_probe.py); where the compositor placed the picker is read
// from weston's protocol log, and each page is photographed through weston's
// screenshooter. Skips where weston, Qt's Wayland plugin, D-Bus, at-spi2-core,
// pyatspi or /dev/fuse are missing.
#include "atspi_fixture.h"
#include "core/profile/ini_file.h"
#include "uinput/emulated_uinput.h"

#include <QImage>
#include <QLibraryInfo>

#include <linux/input-event-codes.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <regex>

namespace {

using namespace e2e;

constexpr const char* kWestonSocket = "kvo-e2e-wayland";
// The label of the right button's function, the one the picker opens under.
constexpr int kRightButtonEntry = 18;

// A pop-up weston was asked for: its surface, the surface it belongs to, and
// where weston put it relative to that surface.
struct Popup {
    std::string surface, parent;
    int x = 0, y = 0, width = 0, height = 0;
};

class WaylandE2E : public AtSpiTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const fs::path plugin = fs::path(QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString())
            / "platforms/libqwayland-generic.so";
        if (!Installed("weston") || !Installed("weston-screenshooter") || !fs::exists(plugin))
            GTEST_SKIP() << "weston or Qt's Wayland platform plugin is missing (bash scripts/setup.sh installs them)";
        if (const std::string missing = AccessibilityMissing(); !missing.empty())
            GTEST_SKIP() << missing;
        if (std::string reason = UseEmulatedMouse(); !reason.empty())
            GTEST_SKIP() << reason;
        if (std::string reason = EmulatedUinput::SkipReason(); !reason.empty())
            GTEST_SKIP() << reason;
        std::string reason;
        ASSERT_TRUE(uinput.Start(reason)) << reason;

        // The program's world is the compositor's: no X display at all, so
        // anything that would reach for one has to do without.
        std::erase_if(env, [](const std::string& e) { return e.rfind("DISPLAY=", 0) == 0; });
        env.insert(env.end(),
            {std::string("WAYLAND_DISPLAY=") + kWestonSocket, "XDG_SESSION_TYPE=wayland", "QT_QPA_PLATFORM=wayland"});
        westonLog = dir / "weston.log";
        // --debug opens the screenshooter; the proto scope logs every request
        // and event, where the pop-ups' places show.
        ASSERT_GT(StartHelper({"weston", "--backend=headless-backend.so", std::string("--socket=") + kWestonSocket,
                      "--width=1024", "--height=768", "--use-pixman", "--no-config", "--idle-time=0", "--debug",
                      "--log=" + westonLog.string(), "--logger-scopes=log,proto"}),
            0);
        ASSERT_TRUE(WaitUntil([&] { return fs::exists(dir / "run" / kWestonSocket); }, 15s))
            << "weston never opened its socket";
        StartAccessibilityBuses();
        if (HasFatalFailure())
            return;
        extraArgs = {"--input=uinput", "--uinput-path=" + uinput.Path()};
    }

    void TearDown() override
    {
        ProgramTest::TearDown();
        uinput.Stop();
    }

    std::string Do(const std::string& role, const std::string& name) { return Probe({"do", role, name}); }

    // The whole output of the compositor, with weston's own screenshooter
    // client, kept as an artefact.
    void Screenshot(const std::string& name)
    {
        const fs::path shots = dir / "shots";
        fs::remove_all(shots);
        fs::create_directories(shots);
        // The client writes into its current folder.
        Tool({"env", "--chdir=" + shots.string(), "weston-screenshooter"});
        for (const auto& entry : fs::directory_iterator(shots)) {
            fs::copy_file(entry.path(), artefacts / name, fs::copy_options::overwrite_existing);
            return;
        }
        ADD_FAILURE() << "weston-screenshooter saved nothing for " << name;
    }

    // The compositor blends the window with alpha, and two decodings of one
    // JPEG may differ a little: the face matches within a few steps.
    static bool Near(QRgb a, QRgb b)
    {
        return std::abs(qRed(a) - qRed(b)) <= 12 && std::abs(qGreen(a) - qGreen(b)) <= 12
            && std::abs(qBlue(a) - qBlue(b)) <= 12;
    }

    // Where the window's face is in a screenshot: the place of a patch of the
    // skin's painted logo, which the program draws 1:1 and never over.
    static std::optional<QPoint> FindFace(const QImage& shot, const QImage& face)
    {
        const QRect patch(20, 10, 40, 30);
        for (int y = 0; y + face.height() <= shot.height(); ++y) {
            for (int x = 0; x + face.width() <= shot.width(); ++x) {
                bool same = true;
                for (int py = patch.top(); same && py <= patch.bottom(); ++py)
                    for (int px = patch.left(); same && px <= patch.right(); ++px)
                        same = Near(shot.pixel(x + px, y + py), face.pixel(px, py));
                if (same)
                    return QPoint(x, y);
            }
        }
        return std::nullopt;
    }

    // The pop-ups of weston's protocol log, in the order they were made.
    std::vector<Popup> Popups()
    {
        std::ifstream in(westonLog);
        const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        static const std::regex made(R"((xdg_surface@\d+)\.get_popup\(new id (xdg_popup@\d+), (xdg_surface@\d+))");
        std::vector<std::pair<std::string, Popup>> byPopup;
        for (auto it = std::sregex_iterator(log.begin(), log.end(), made); it != std::sregex_iterator(); ++it)
            byPopup.push_back({(*it)[2], Popup{(*it)[1], (*it)[3]}});
        std::vector<Popup> popups;
        for (auto& [id, popup] : byPopup) {
            const std::regex placed(id + R"(\.configure\((-?\d+), (-?\d+), (\d+), (\d+)\))");
            std::smatch m;
            if (std::regex_search(log, m, placed)) {
                popup.x = std::stoi(m[1]);
                popup.y = std::stoi(m[2]);
                popup.width = std::stoi(m[3]);
                popup.height = std::stoi(m[4]);
            }
            popups.push_back(popup);
        }
        return popups;
    }

    bool IsToplevel(const std::string& surface)
    {
        std::ifstream in(westonLog);
        const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return log.find(surface + ".get_toplevel(") != std::string::npos;
    }

    EmulatedUinput uinput;
    fs::path westonLog;
};

TEST_F(WaylandE2E, WindowPickerRecordingAndApplyUnderACompositor)
{
    // Button 4 mutes, button 6 only starts the driver.
    ASSERT_TRUE(WriteIniString(RealFileSystem(), config, "Init", "CurConfig", "1"));
    ASSERT_TRUE(WriteIniString(RealFileSystem(), config, "Config1", "K4", "26"));
    ASSERT_TRUE(WriteIniString(RealFileSystem(), config, "Config1", "K6", "27"));
    const fs::path err = dir / "stderr.txt";
    program = Spawn(ProgramArgs(), env, {}, err.string());
    ASSERT_GT(program, 0);
    ASSERT_TRUE(WaitUntil([&] { return MouseApplied(); }, 15s)) << "the start-up apply never reached the mouse";
    ASSERT_TRUE(TreeShows("frame|" + std::string(kWindowTitle) + "|")) << "the window never showed\n"
                                                                       << Probe({"tree"});
    ASSERT_TRUE(TreeShows("page tab|按键设置|selected"));

    // Where the face shows in a new screenshot. Weston fades its whole output
    // in after it starts (and a busy machine stretches the fade), and the
    // first frames may come late: each check takes screenshots until the
    // logo patch, which nothing the program animates covers, is there.
    const QImage face = QImage(QString::fromStdString((dir / "skins/main_normal.jpg").string()))
                            .convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(face.isNull());
    QImage shot;
    auto faceIn = [&](const char* name) {
        Screenshot(name);
        shot = QImage(QString::fromStdString((artefacts / name).string())).convertToFormat(QImage::Format_RGB32);
        return FindFace(shot, face);
    };
    auto faceShows = [&](const char* name) { return faceIn(name).has_value(); };

    // The compositor takes the mask only as the input area: the window's
    // corners outside its outline must show the desktop, not the face's
    // square corners.
    {
        std::optional<QPoint> at;
        ASSERT_TRUE(WaitUntil([&] { return (at = faceIn("wayland_main.png")).has_value(); }, 15s, 200ms))
            << "the window's face is not in the screenshot";
        EXPECT_FALSE(Near(shot.pixel(*at + QPoint(1, 1)), face.pixel(1, 1)))
            << "the corner outside the outline is painted";
    }

    // The picker's first level lands under the label it was opened from, and
    // its second level beside the first: pop-ups of those surfaces.
    ASSERT_EQ(Do("push button", "右键"), "done\n");
    ASSERT_TRUE(TreeShows("menu item|鼠标与DPI|")) << Probe({"tree"});
    ASSERT_EQ(Do("menu item", "鼠标与DPI"), "done\n");
    ASSERT_TRUE(TreeShows("menu item|DPI增加|")) << Probe({"tree"});
    ASSERT_TRUE(WaitUntil([&] { return Popups().size() >= 2 && Popups()[1].width > 0; }, 10s))
        << "weston placed no second pop-up";
    Screenshot("wayland_picker.png");
    const std::vector<Popup> popups = Popups();
    const SkinRect& label = skin.mainRects[kRightButtonEntry];
    EXPECT_TRUE(IsToplevel(popups[0].parent)) << "the first level does not belong to the main window";
    EXPECT_EQ(popups[0].x, label.x);
    EXPECT_EQ(popups[0].y, label.y + label.height);
    EXPECT_EQ(popups[1].parent, popups[0].surface) << "the second level does not belong to the first";
    EXPECT_EQ(popups[1].x, popups[0].width) << "the second level is not beside the first";

    // The choice, then apply: config.ini gets DPI增加 (17) on button 2, and
    // the mouse reports that button to the program (its function 31).
    ASSERT_EQ(Do("menu item", "DPI增加"), "done\n");
    ASSERT_EQ(Do("push button", "应用"), "done\n");
    EXPECT_TRUE(
        WaitUntil([&] { return ReadIniString(RealFileSystem(), config, "Config6", "K2", "", 16) == "17"; }, 10s))
        << "apply did not write the profile";
    EXPECT_TRUE(WaitUntil([&] { return Mouse("state").find("\"functions\":[1,31,") != std::string::npos; }, 10s))
        << Mouse("state");

    // The mute key leaves through uinput once the driver runs.
    ASSERT_EQ(Mouse("press 6"), "ok");
    ASSERT_EQ(Mouse("release 6"), "ok");
    ASSERT_TRUE(TreeShows("status bar|驱动运行中")) << Probe({"tree"});
    ASSERT_EQ(Mouse("press 4"), "ok");
    ASSERT_EQ(Mouse("release 4"), "ok");
    const std::vector<std::string> mute
        = {"1:" + std::to_string(KEY_MUTE) + ":1", "0:0:0", "1:" + std::to_string(KEY_MUTE) + ":0", "0:0:0"};
    EXPECT_TRUE(WaitUntil([&] { return uinput.Events() == mute; }, 10s)) << uinput.Command("events");

    // No keyboard grab on Wayland: a recording takes the keys typed into the
    // window, and the status line says so while it runs.
    ASSERT_EQ(Do("page tab", "宏设置"), "done\n");
    ASSERT_TRUE(TreeShows("page tab|宏设置|selected"));
    ASSERT_EQ(Do("push button", "录制"), "done\n");
    EXPECT_TRUE(TreeShows("status bar|录制中：只记录在本窗口中按下的键|")) << Probe({"tree"});
    Screenshot("wayland_advanced.png");
    // The record entry keeps its name while its face reads 停止.
    ASSERT_EQ(Do("push button", "录制"), "done\n");
    EXPECT_TRUE(TreeShows("status bar|驱动运行中")) << Probe({"tree"});

    ASSERT_EQ(Do("page tab", "灯光设置"), "done\n");
    ASSERT_TRUE(TreeShows("page tab|灯光设置|selected"));
    Screenshot("wayland_colour.png");

    // Without a tray the close entry minimises the window; a second start
    // brings it back, which a Wayland client can do only by mapping it anew.
    ASSERT_EQ(Do("push button", "×"), "done\n");
    EXPECT_TRUE(WaitUntil([&] { return !faceShows("wayland_minimised.png"); }, 10s)) << "the window stayed on screen";
    const pid_t second = Spawn(ProgramArgs(), env, {}, (dir / "second-stderr.txt").string());
    ASSERT_GT(second, 0);
    int status = 0;
    EXPECT_EQ(waitpid(second, &status, 0), second);
    EXPECT_TRUE(WaitUntil([&] { return faceShows("wayland_restored.png"); }, 10s))
        << "a second start did not bring the window back";

    // The close command ends it as on X11, tray or none.
    kill(program, SIGTERM);
    EXPECT_EQ(WaitForProgramEnd(), 0);
    std::ifstream in(err);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("cannot open"), std::string::npos) << text;
}

}  // namespace
