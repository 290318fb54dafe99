// Writes one key into an arbitrary INI file and reads it back from the bytes
// the write left: every other key must read as before (the encoding the file
// was read in included), and the written one as written. The file lives in
// memory; GB18030 goes through iconv as in the program.
//
// Input: one byte for the operation (set, delete the key, delete the
// section), one that picks the key among the file's, one for the length of
// the value, the value, then the file's bytes.
#include "core/profile/ini_file.h"
#include "core/profile/text_encoding.h"
#include "fuzz_support.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

[[noreturn]] void Fail(const char* what, const std::string& section, const std::string& key)
{
    std::fprintf(stderr, "%s: [%s] %s\n", what, section.c_str(), key.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const int operation = data[0] % 3;
    const uint8_t pick = data[1];
    const size_t valueLength = std::min<size_t>(data[2], size - 3);
    const std::string value(reinterpret_cast<const char*>(data + 3), valueLength);
    const std::string path = "fuzz.ini";
    fuzz::MemoryFiles files;
    files.files[path].assign(reinterpret_cast<const char*>(data + 3 + valueLength), size - 3 - valueLength);

    const IniFile before = IniFile::Load(files, path);
    const auto names = before.Names();
    std::string section = "Fuzz", key = "Written";
    if (!names.empty() && pick < 0xF0) {
        section = names[pick % names.size()].first;
        // A key of the section, or a new one beside them.
        if (pick & 1)
            key = names[pick % names.size()].second;
    }
    // The program writes no key whose line could read as a section header,
    // and no name a NUL would cut short.
    if ((!key.empty() && key.front() == '[') || (section + key).find('\0') != std::string::npos)
        return 0;

    IniFile file = IniFile::Load(files, path);
    const std::string written = QuotedIniValue(value);
    if (operation == 0)
        file.Set(section, key, written);
    else if (operation == 1)
        file.Set(section, key, std::nullopt);
    else
        file.DeleteSection(section);
    if (!file.Save())
        Fail("the write failed", section, key);

    const IniFile after = IniFile::Load(files, path);
    for (const auto& [s, k] : names) {
        const bool touched = SameName(s, section) && (operation == 2 || SameName(k, key));
        if (!touched && before.Get(s, k, "\x01") != after.Get(s, k, "\x01"))
            Fail("a key the write did not touch reads differently", s, k);
    }
    // What was written reads back, where it can be one line of text.
    const bool oneLine = value.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
    if (operation == 0 && oneLine && IsValidUtf8(value) && after.Get(section, key) != value)
        Fail("the written key reads differently", section, key);
    if (operation == 1 && after.Get(section, key, "\x01") == before.Get(section, key, "\x01")
        && before.Get(section, key, "\x01") != "\x01" && names.size() > 0) {
        // A duplicate of the key further down may read the same: only a
        // single one must be gone.
        size_t count = 0;
        for (const auto& [s, k] : names)
            count += SameName(s, section) && SameName(k, key);
        if (count == 1)
            Fail("the deleted key is still there", section, key);
    }
    return 0;
}
