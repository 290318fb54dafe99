// A program folder of its own, the fakes and a virtual mouse behind the
// ports, and every process-wide state reset before and after each test.
#pragma once

#include "support/temp_dir.h"
#include "core/device/apply.h"
#include "core/device/device.h"
#include "core/device/driver_state.h"
#include "core/device/profile_transfer.h"
#include "core/device/reports.h"
#include "core/device/run_prompt.h"
#include "core/macros/macro.h"
#include "adapters/sim/virtual_mouse.h"
#include "core/profile/ini_file.h"
#include "core/profile/paths.h"
#include "core/profile/profile.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAll();
        ASSERT_TRUE(m_temp.Create("kvo-device-")) << m_temp.Error();
        m_dir = m_temp.String();
        std::filesystem::create_directories(m_dir + "/skins");
        DeriveProgramPaths(m_dir);
        UseMouse(VirtualMouse::Options{});
    }

    void TearDown() override {
        m_device.Close();
        ResetAll();
        SetTestPorts(Ports{});
        m_mouse.reset();
        m_temp.Remove();
    }

    static void ResetAll() {
        ResetDriverState();
        ResetApplyState();
        ResetProfileState();
    }

    // Replaces the virtual mouse (forgetting handles of the old one first).
    void UseMouse(const VirtualMouse::Options& options) {
        m_device.Close();
        m_mouse = std::make_unique<VirtualMouse>(options);
        Ports ports;
        ports.hid = m_mouse.get();
        ports.ui = &m_ui;
        ports.shell = &m_shell;
        SetTestPorts(ports);
    }

    VirtualMouseModel& Model() { return m_mouse->Model(); }

    // Feature reports of 8 bytes as the tests write them: the four bytes, then zeros.
    static Bytes Report(uint8_t command, uint8_t first, uint8_t second, size_t length = 8) {
        Bytes bytes(length, 0);
        bytes[0] = 0x07;
        bytes[1] = command;
        bytes[2] = first;
        bytes[3] = second;
        return bytes;
    }

    // A profile in memory, buttons 1 to 6.
    static void SetButtons(std::initializer_list<int> codes) {
        int button = 1;
        for (int code : codes) g_anButtonFunc[button++] = code;
    }

    std::string Ini(const std::string& section, const std::string& key) const {
        return ReadIniString(g_strConfigPath, section, key);
    }

    // The device layer's parts of the program state, fresh for every test.
    MouseConnection m_device;
    RunPromptBlink m_blink;
    MacroTable m_macros;
    TempDir m_temp;
    std::string m_dir;
    FakeUi m_ui;
    FakeSystemShell m_shell;
    std::unique_ptr<VirtualMouse> m_mouse;
};
