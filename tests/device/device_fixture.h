// A program folder of its own, the fakes and a virtual mouse behind the
// ports, and fresh program parts for each test.
#pragma once

#include "adapters/sim/virtual_mouse.h"
#include "core/device/apply.h"
#include "core/device/device.h"
#include "core/device/driver_state.h"
#include "core/device/listener.h"
#include "core/device/profile_transfer.h"
#include "core/device/reaction_times.h"
#include "core/device/reports.h"
#include "core/device/run_prompt.h"
#include "core/macros/macro.h"
#include "core/profile/ini_file.h"
#include "core/profile/paths.h"
#include "core/profile/profile.h"
#include "support/fakes.h"
#include "support/temp_dir.h"
#include "support/test_ports.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.Create("kvo-device-")) << m_temp.Error();
        m_dir = m_temp.String();
        std::filesystem::create_directories(m_dir + "/skins");
        paths = DeriveProgramPaths(m_dir);
        UseMouse(VirtualMouse::Options{});
    }

    void TearDown() override
    {
        m_device.Close();
        m_transport.target = nullptr;
        m_mouse.reset();
        m_temp.Remove();
    }

    // Replaces the virtual mouse (forgetting handles of the old one first).
    void UseMouse(const VirtualMouse::Options& options)
    {
        m_device.Close();
        m_mouse = std::make_unique<VirtualMouse>(options);
        m_transport.target = m_mouse.get();
    }

    VirtualMouseModel& Model() { return m_mouse->Model(); }

    // Feature reports of 8 bytes as the tests write them: the four bytes, then zeros.
    static Bytes Report(uint8_t command, uint8_t first, uint8_t second, size_t length = 8)
    {
        Bytes bytes(length, 0);
        bytes[0] = 0x07;
        bytes[1] = command;
        bytes[2] = first;
        bytes[3] = second;
        return bytes;
    }

    // A profile in memory, buttons 1 to 6.
    void SetButtons(std::initializer_list<int> codes)
    {
        int button = 1;
        for (int code : codes)
            profile.buttonFunctions[static_cast<size_t>(button++)] = code;
    }

    std::string Ini(const std::string& section, const std::string& key) const
    {
        return ReadIniString(RealFileSystem(), paths.configPath, section, key);
    }

    FakeUi m_ui;
    FakeSystemShell m_shell;
    ForwardingTransport m_transport;
    const Ports m_ports = TestPorts({.hid = &m_transport, .shell = &m_shell, .ui = &m_ui});
    // The device layer's parts of the program state, fresh for every test.
    Profile profile;
    ProgramPaths paths;
    AppliedProfileStore applied;
    DriverHandover handover;
    MouseConnection m_device{&m_transport};
    RunPromptBlink m_blink;
    MacroTable m_macros;
    // What apply, resend and reset work on, and what the listener works on.
    const ApplyParts parts{m_ports, profile, paths, applied, handover, m_device, m_blink, m_macros};
    ReactionTimes reactionTimes;
    const ListenerParts listenerParts{m_ports, m_device, handover, m_blink, applied, reactionTimes};
    TempDir m_temp;
    std::string m_dir;
    std::unique_ptr<VirtualMouse> m_mouse;
};
