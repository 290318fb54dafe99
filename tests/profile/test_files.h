// A fresh folder per test and byte-exact file helpers.
#pragma once

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes the test framework skip the test body, so no test runs with
        // an empty m_dir.
        ASSERT_TRUE(m_temp.Create("kvo_profile_")) << m_temp.Error();
        m_dir = m_temp.String();
    }
    void TearDown() override { m_temp.Remove(); }
    std::string PathOf(const std::string& name) const { return m_dir + "/" + name; }

    static void WriteBytes(const std::string& path, const std::string& bytes)
    {
        // Binary mode keeps line ends and zero bytes as given, and truncation drops what an
        // earlier write left. The stream closes on return, so the file can be read at once.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    static std::string ReadBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    TempDir m_temp;
    std::string m_dir;
};
