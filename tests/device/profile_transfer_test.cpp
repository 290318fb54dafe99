#include "device_fixture.h"
#include "support/test_ports.h"

#include "core/files.h"

class TransferTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        ASSERT_TRUE(m_device.Open());
    }

    void SetSampleProfile()
    {
        SetButtons({1, 31, 42, 5, 17, 6});
        profile.dpiLevel = 2;
        profile.wheel = 1;
        profile.macroMode = 1;
        const uint8_t steps[] = {4, 0, 3, 2};
        const uint8_t enabled[] = {1, 0, 1, 1};
        for (int j = 0; j < 4; ++j) {
            profile.dpiSteps[j] = steps[j];
            profile.readoutSteps[j] = steps[j];
            profile.dpiEnabled[j] = enabled[j];
            profile.dpiSliders[j] = DpiSliderEntry(static_cast<int>(j), steps[j]);
        }
        profile.lighting = 2;
        profile.pointerSpeed = 9;
    }

    // Every stored profile variable, as one text.
    std::string Snapshot()
    {
        // The profile's number is left out, since it says which profile is current and an import
        // does not change it.
        std::string s;
        for (int b = 1; b <= 6; ++b)
            s += std::to_string(profile.buttonFunctions[b]) + ",";
        s += std::to_string(profile.dpiLevel) + "," + std::to_string(profile.wheel) + ","
            + std::to_string(profile.macroMode) + ",";
        for (int j = 0; j < 4; ++j)
            s += std::to_string(profile.dpiSteps[j]) + "/" + std::to_string(profile.readoutSteps[j]) + "/"
                + std::to_string(profile.dpiEnabled[j]) + "/" + std::to_string(profile.dpiSliders[j]) + ",";
        s += std::to_string(profile.lighting) + "," + std::to_string(profile.pointerSpeed);
        return s;
    }

    // Writes one preset section. K1 tells the presets apart, and K2 holds the primary click:
    // without one, the apply would put code 1 on button 1 and overwrite the K1 under test.
    void WritePreset(int number, int k1, int macroMode)
    {
        UpdateIniFile(RealFileSystem(), paths.configPath, [&](IniFile& ini) {
            const std::string section = "CfgReset" + std::to_string(number);
            ini.Set(section, "K1", std::to_string(k1));
            ini.Set(section, "K2", "1");
            ini.Set(section, "DPI_SET1", std::to_string(number % 5));
            ini.Set(section, "DPI_SET_EN1", "1");
            ini.Set(section, "DPI_LEVEL", "0");
            ini.Set(section, "MACRO_MODE2", std::to_string(macroMode));
            ini.Set(section, "DPI_SPEED", "10");
        });
    }

    std::string Exchange() const { return m_dir + "/exchange.ini"; }
};

TEST_F(TransferTest, ExportThenImportGivesTheSameProfile)
{
    SetSampleProfile();
    const std::string before = Snapshot();
    // The status line names the file; the dialog offers a name for the profile.
    EXPECT_EQ(ExportProfileTo(profile, m_ports, Exchange()), "配置已导出到 exchange.ini");
    EXPECT_EQ(ExportFileNameOf(profile, nullptr), "配置" + std::to_string(profile.number) + ".ini");
    EXPECT_EQ(ReadIniString(RealFileSystem(), Exchange(), "Config7", "K3"), "42");
    EXPECT_FALSE(ReadWholeFile(RealFileSystem(), paths.configPath));  // config.ini untouched

    profile = Profile{};
    EXPECT_EQ(ImportExportedProfile(profile, m_ports, Exchange()), "已从 exchange.ini 导入配置（未保存）");
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(Model().AcceptedCount(), 0);  // nothing sent
}

TEST_F(TransferTest, ExportKeepsOtherSectionsAndAFileWithoutAProfileImportsNothing)
{
    ASSERT_TRUE(WriteIniString(RealFileSystem(), Exchange(), "Other", "Key", "kept"));
    ASSERT_TRUE(WriteIniString(RealFileSystem(), Exchange(), "Config7", "K1", "44"));
    SetSampleProfile();
    ASSERT_NE(ExportProfileTo(profile, m_ports, Exchange()), "");
    EXPECT_EQ(ReadIniString(RealFileSystem(), Exchange(), "Other", "Key"), "kept");
    EXPECT_EQ(ReadIniString(RealFileSystem(), Exchange(), "Config7", "K1"), "1");

    // A file that holds no exported profile is named in a message and changes nothing.
    const std::string before = Snapshot();
    ASSERT_TRUE(WriteIniString(RealFileSystem(), paths.configPath, "Config1", "K1", "44"));
    EXPECT_EQ(ImportExportedProfile(profile, m_ports, paths.configPath), "");
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(m_ui.Messages(), std::vector<std::string>{"config.ini 中没有导出的配置"});
}

TEST_F(TransferTest, ImportIntoProfileThreeThenApply)
{
    SetSampleProfile();
    ASSERT_NE(ExportProfileTo(profile, m_ports, Exchange()), "");
    profile = Profile{};
    profile.number = 3;
    ImportProfileFrom(profile, m_ports, Exchange());
    EXPECT_EQ(profile.number, 3);
    ApplyProfile(parts);
    EXPECT_EQ(Ini("Config3", "K3"), "42");
    EXPECT_EQ(Ini("Config6", "K3"), "42");
    EXPECT_EQ(Model().DeviceFunction(3), 31);

    // A file without the exchange section imports the factory profile.
    ImportProfileFrom(profile, m_ports, paths.configPath);
    EXPECT_EQ(profile.buttonFunctions[3], 3);
    EXPECT_EQ(profile.pointerSpeed, 10);
}

TEST_F(TransferTest, ResetWithProfileFourCurrent)
{
    // K1 becomes 32 to 35, so each profile can be traced to its own preset.
    for (int n = 2; n <= 5; ++n)
        WritePreset(n, 30 + n, 0);
    // The factory macro file holds one macro; the table in memory holds none.
    MacroTable factory;
    ASSERT_TRUE(factory.Add(u"出厂宏"));
    ASSERT_TRUE(factory.InsertEvent(0, 0, 0x41, 1));
    // The reset is expected to load this file into the table and copy it byte for byte to the
    // macro file in use.
    ASSERT_TRUE(factory.Save(m_ports, paths.skinDir + "/defMacro.dat"));
    SetSampleProfile();
    profile.number = 4;
    ResetToDefaults(parts);

    for (int n = 2; n <= 5; ++n) {
        const std::string section = "Config" + std::to_string(n);
        EXPECT_EQ(Ini(section, "K1"), std::to_string(30 + n));
        EXPECT_EQ(Ini(section, "DPI_SET1"), std::to_string(n % 5));
    }
    // Profile 1 has no preset section here and gets built-in values. The two arrays are read in
    // parallel, so a key and its value must keep the same position.
    const char* const keys[] = {"K1", "K2", "K3", "K4", "K5", "K6", "DPI_SET1", "DPI_SET2", "DPI_SET3", "DPI_SET4",
        "DPI_SET_EN1", "DPI_SET_EN4", "DPI_LEVEL", "WHEEL_STATUS", "LED_STATUS"};
    const char* const values[] = {"1", "2", "3", "5", "4", "6", "1", "2", "4", "0", "1", "1", "0", "0", "0"};
    for (size_t i = 0; i < std::size(keys); ++i)
        EXPECT_EQ(Ini("Config1", keys[i]), values[i]) << keys[i];

    // Profile 4's preset is in memory, applied and written.
    EXPECT_EQ(profile.buttonFunctions[1], 34);
    // Code 34 is a software function, which the mouse knows as device function 31.
    EXPECT_EQ(Model().DeviceFunction(1), 31);
    EXPECT_EQ(Ini("Init", "CurConfig"), "4");
    EXPECT_EQ(Ini("Config6", "K1"), "34");
    EXPECT_EQ(m_macros.Count(), 1);
    EXPECT_EQ(ReadWholeFile(RealFileSystem(), paths.macroFile),
        ReadWholeFile(RealFileSystem(), paths.skinDir + "/defMacro.dat"));
}

// Macro mode and pointer speed of profile 1 are taken from whatever profile is in memory when the
// reset starts, not from fixed defaults.
TEST_F(TransferTest, ResetKeepsMacroModeAndSpeedOfProfileOneFromMemory)
{
    WritePreset(2, 2, 1);
    profile.number = 2;
    LoadProfile(profile, m_ports, paths.configPath, 2, LOAD_PRESET);  // profile 2 current, its macro mode 1
    // Differs from the 10 in the preset, so an 8 in Config1 can only come from memory.
    profile.pointerSpeed = 8;
    ResetToDefaults(parts);
    EXPECT_EQ(Ini("Config1", "MACRO_MODE2"), "1");
    EXPECT_EQ(Ini("Config1", "DPI_SPEED"), "8");
    // A missing preset saves its profile with the factory values of profile 1.
    EXPECT_EQ(Ini("Config3", "K1"), "1");
    EXPECT_EQ(Ini("Config3", "K4"), "5");
}
