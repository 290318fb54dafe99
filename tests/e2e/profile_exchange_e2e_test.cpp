// Exporting and importing a profile through the real program's dialogs, as
// an installed program does it (config.ini in the user's XDG folder): with no
// documents folder the save dialog starts in the home folder and offers a
// file named for the profile, and the status line (read through AT-SPI, as
// a screen reader reads it) names the file each worked with.
#include "atspi_fixture.h"

#include "core/files.h"
#include "core/profile/ini_file.h"

#include <map>
#include <optional>

namespace {

using namespace e2e;

class ProfileExchangeE2E : public AtSpiTest {
protected:
    // The program as installed: no config.ini beside it, the user's files in
    // a home of its own that has no documents folder.
    void RunAsInstalled()
    {
        home = dir / "home";
        const fs::path userFolder = home / ".config" / "kvo-tarvo";
        fs::create_directories(userFolder);
        fs::rename(config, userFolder / "config.ini");
        fs::rename(dir / "Macro.dat", userFolder / "Macro.dat");
        config = (userFolder / "config.ini").string();
        for (std::string& e : env)
            if (e.rfind("HOME=", 0) == 0)
                e = "HOME=" + home.string();
    }

    // The file dialog the program opened: its window other than the main one.
    std::string FileDialog()
    {
        std::string found;
        WaitUntil(
            [&] {
                for (const std::string& id : VisibleWindows("--class", "kvo-tarvo"))
                    if (id != window)
                        found = id;
                return !found.empty();
            },
            10s);
        return found;
    }

    bool DialogClosed()
    {
        return WaitUntil([&] { return VisibleWindows("--class", "kvo-tarvo").size() == 1; }, 10s);
    }

    // Every file under the home folder with its bytes, but Qt's own
    // settings, where its file dialog keeps the folders it visited.
    std::map<std::string, std::optional<std::string>> HomeFiles()
    {
        std::map<std::string, std::optional<std::string>> files;
        for (const auto& entry : fs::recursive_directory_iterator(home))
            if (entry.is_regular_file() && entry.path().filename() != "QtProject.conf")
                files[entry.path().string()] = ReadWholeFile(RealFileSystem(), entry.path().string());
        return files;
    }

    fs::path home;
};

TEST_F(ProfileExchangeE2E, ExportStartsAtHomeWithTheProfilesNameAndTheStatusLineNamesTheFile)
{
    RunAsInstalled();
    ASSERT_TRUE(WriteIniString(RealFileSystem(), config, "Init", "CurConfig", "2"));
    StartProgram();

    // Enter takes what the save dialog offers.
    ClickEntry(kMainExport);
    const std::string save = FileDialog();
    ASSERT_FALSE(save.empty()) << "no save dialog";
    std::this_thread::sleep_for(500ms);  // the folder is read
    Screenshot("export_dialog.png");
    Tool({"xdotool", "windowfocus", "--sync", save});
    Tool({"xdotool", "key", "Return"});
    ASSERT_TRUE(DialogClosed());
    EXPECT_FALSE(fs::exists(home / "Documents.ini")) << "the export took the missing folder for a file name";
    const fs::path exported = home / "配置2.ini";
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(exported); })) << "no file named for profile 2 in the home folder";
    EXPECT_EQ(ReadIniString(RealFileSystem(), exported.string(), "Config7", "K1", "", 16),
        ReadIniString(RealFileSystem(), config, "Config2", "K1", "", 16));
    EXPECT_TRUE(TreeShows("status bar|配置已导出到 配置2.ini|")) << Probe({"tree"});

    // An import names its file too; the next click gives the line back.
    fs::copy_file(exported, home / "shared.ini");
    ClickEntry(kMainImport);
    const std::string open = FileDialog();
    ASSERT_FALSE(open.empty()) << "no open dialog";
    std::this_thread::sleep_for(500ms);
    Tool({"xdotool", "windowfocus", "--sync", open});
    Tool({"xdotool", "type", "shared.ini"});
    Tool({"xdotool", "key", "Return"});
    ASSERT_TRUE(DialogClosed());
    EXPECT_TRUE(TreeShows("status bar|已从 shared.ini 导入配置（未保存）|")) << Probe({"tree"});
    ClickEntry(kMainWheelOn);
    EXPECT_TRUE(TreeShows("status bar|配置完成，请点击鼠标第[")) << Probe({"tree"});
}

// Each file dialog of the window, cancelled with Escape, leaves every file
// as it was and the window working.
TEST_F(ProfileExchangeE2E, ACancelledFileDialogChangesNoFile)
{
    RunAsInstalled();
    StartProgram();
    std::this_thread::sleep_for(300ms);  // the start-up's saves are through
    const auto before = HomeFiles();
    auto cancel = [&](const SkinRect& r, const char* what) {
        Tool({"xdotool", "mousemove", "--window", window, std::to_string(r.x + r.width / 2),
            std::to_string(r.y + r.height / 2), "click", "1"});
        const std::string dialog = FileDialog();
        ASSERT_FALSE(dialog.empty()) << "no dialog: " << what;
        std::this_thread::sleep_for(300ms);
        Tool({"xdotool", "windowfocus", "--sync", dialog});
        Tool({"xdotool", "key", "Escape"});
        ASSERT_TRUE(DialogClosed()) << what;
        EXPECT_EQ(HomeFiles(), before) << what;
    };
    cancel(skin.mainRects[kMainExport], "profile export");
    cancel(skin.mainRects[kMainImport], "profile import");
    ClickEntry(kMainTabAdvanced);
    cancel(skin.advancedRects[kAdvancedImport], "macro file load");
    cancel(skin.advancedRects[kAdvancedExport], "macro file save");
    ClickEntry(kMainTabMain);
    EXPECT_TRUE(TreeShows("page tab|按键设置|selected")) << Probe({"tree"});
    EXPECT_FALSE(Has(Tree(), "status bar|已从")) << "a cancelled import named a file";
}

}  // namespace
