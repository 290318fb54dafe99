#include "device_fixture.h"

#include "core/files.h"

class TransferTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        ASSERT_TRUE(m_device.Open());
    }

    static void SetSampleProfile() {
        SetButtons({1, 31, 42, 5, 17, 6});
        g_nDpiLevel = 2;
        g_nWheelStatus = 1;
        g_nMacroMode2 = 1;
        const uint8_t steps[] = {4, 0, 3, 2};
        const uint8_t enabled[] = {1, 0, 1, 1};
        for (int j = 0; j < 4; ++j) {
            g_abyDpiSet[j] = steps[j];
            g_abyDpiValue[j] = steps[j];
            g_abDpiEnabled[j] = enabled[j];
            g_anDpiSlider[j] = 45 + 5 * j + steps[j];
        }
        g_byLedStatus = 2;
        g_byDpiSpeed = 9;
    }

    // Every stored profile variable, as one text.
    static std::string Snapshot() {
        std::string s;
        for (int b = 1; b <= 6; ++b) s += std::to_string(g_anButtonFunc[b].load()) + ",";
        s += std::to_string(g_nDpiLevel.load()) + "," + std::to_string(g_nWheelStatus.load()) + "," +
             std::to_string(g_nMacroMode2.load()) + ",";
        for (int j = 0; j < 4; ++j)
            s += std::to_string(g_abyDpiSet[j].load()) + "/" + std::to_string(g_abyDpiValue[j].load()) + "/" +
                 std::to_string(g_abDpiEnabled[j].load()) + "/" + std::to_string(g_anDpiSlider[j].load()) + ",";
        s += std::to_string(g_byLedStatus.load()) + "," + std::to_string(g_byDpiSpeed.load());
        return s;
    }

    void WritePreset(int number, int k1, int macroMode) {
        UpdateIniFile(g_strConfigPath, [&](IniFile& ini) {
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

TEST_F(TransferTest, ExportThenImportGivesTheSameProfile) {
    SetSampleProfile();
    const std::string before = Snapshot();
    m_ui.saveAnswer = Exchange();
    ASSERT_TRUE(ExportProfile());
    EXPECT_EQ(ReadIniString(Exchange(), "Config7", "K3"), "42");
    EXPECT_FALSE(ReadWholeFile(g_strConfigPath));  // config.ini untouched
    EXPECT_EQ(m_ui.Invalidations(), 1);

    ResetProfileState();
    DeriveProgramPaths(m_dir);
    m_ui.openAnswer = Exchange();
    ASSERT_TRUE(ImportProfile());
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(Model().AcceptedCount(), 0);  // nothing sent
}

TEST_F(TransferTest, ExportKeepsOtherSectionsAndCancelDoesNothing) {
    ASSERT_TRUE(WriteIniString(Exchange(), "Other", "Key", "kept"));
    ASSERT_TRUE(WriteIniString(Exchange(), "Config7", "K1", "44"));
    SetSampleProfile();
    m_ui.saveAnswer = Exchange();
    ASSERT_TRUE(ExportProfile());
    EXPECT_EQ(ReadIniString(Exchange(), "Other", "Key"), "kept");
    EXPECT_EQ(ReadIniString(Exchange(), "Config7", "K1"), "1");

    m_ui.saveAnswer.reset();
    m_ui.openAnswer.reset();
    const std::string before = Snapshot();
    EXPECT_FALSE(ExportProfile());
    EXPECT_FALSE(ImportProfile());
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(TransferTest, ImportIntoProfileThreeThenApply) {
    SetSampleProfile();
    m_ui.saveAnswer = Exchange();
    ASSERT_TRUE(ExportProfile());
    ResetProfileState();
    DeriveProgramPaths(m_dir);
    g_nCurConfig = 3;
    ImportProfileFrom(Exchange());
    EXPECT_EQ(g_nCurConfig.load(), 3);
    ApplyProfile(m_device, m_blink);
    EXPECT_EQ(Ini("Config3", "K3"), "42");
    EXPECT_EQ(Ini("Config6", "K3"), "42");
    EXPECT_EQ(Model().DeviceFunction(3), 31);

    // A file without the exchange section imports the factory profile.
    ImportProfileFrom(g_strConfigPath);
    EXPECT_EQ(g_anButtonFunc[3].load(), 3);
    EXPECT_EQ(g_byDpiSpeed.load(), 10);
}

TEST_F(TransferTest, ResetWithProfileFourCurrent) {
    for (int n = 2; n <= 5; ++n) WritePreset(n, 30 + n, 0);
    // The factory macro file holds one macro; the table in memory holds none.
    MacroTable factory;
    ASSERT_TRUE(factory.Add(u"出厂宏"));
    ASSERT_TRUE(factory.InsertEvent(0, 0, 0x41, 1));
    ASSERT_TRUE(factory.Save(g_strSkinDir + "/defMacro.dat"));
    SetSampleProfile();
    g_nCurConfig = 4;
    ResetToDefaults(m_device, m_blink, m_macros);

    for (int n = 2; n <= 5; ++n) {
        const std::string section = "Config" + std::to_string(n);
        EXPECT_EQ(Ini(section, "K1"), std::to_string(30 + n));
        EXPECT_EQ(Ini(section, "DPI_SET1"), std::to_string(n % 5));
    }
    const char* const keys[] = {"K1", "K2", "K3", "K4", "K5", "K6", "DPI_SET1", "DPI_SET2", "DPI_SET3", "DPI_SET4",
                                "DPI_SET_EN1", "DPI_SET_EN4", "DPI_LEVEL", "WHEEL_STATUS", "LED_STATUS"};
    const char* const values[] = {"1", "2", "3", "5", "4", "6", "1", "2", "4", "0", "1", "1", "0", "0", "0"};
    for (size_t i = 0; i < std::size(keys); ++i) EXPECT_EQ(Ini("Config1", keys[i]), values[i]) << keys[i];

    // Profile 4's preset is in memory, applied and written.
    EXPECT_EQ(g_anButtonFunc[1].load(), 34);
    EXPECT_EQ(Model().DeviceFunction(1), 31);
    EXPECT_EQ(Ini("Init", "CurConfig"), "4");
    EXPECT_EQ(Ini("Config6", "K1"), "34");
    EXPECT_EQ(m_macros.Count(), 1);
    EXPECT_EQ(ReadWholeFile(g_strMacroFile), ReadWholeFile(g_strSkinDir + "/defMacro.dat"));
}

TEST_F(TransferTest, ResetKeepsMacroModeAndSpeedOfProfileOneFromMemory) {
    WritePreset(2, 2, 1);
    g_nCurConfig = 2;
    LoadProfile(g_strConfigPath, 2, LOAD_PRESET);  // profile 2 current, its macro mode 1
    g_byDpiSpeed = 8;
    ResetToDefaults(m_device, m_blink, m_macros);
    EXPECT_EQ(Ini("Config1", "MACRO_MODE2"), "1");
    EXPECT_EQ(Ini("Config1", "DPI_SPEED"), "8");
    // A missing preset saves its profile with the factory values of profile 1.
    EXPECT_EQ(Ini("Config3", "K1"), "1");
    EXPECT_EQ(Ini("Config3", "K4"), "5");
}
