// INI files with the semantics of the Windows private-profile functions, so
// that files written by either program load in the other. Text in the
// program is UTF-8; files keep the encoding and line endings they had.
#pragma once

#include "core/profile/ini_values.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class FileSystem;

// One file held in memory. Edits touch only their own line; Save() replaces
// the file atomically and only when something changed.
class IniFile {
public:
    // A missing or unreadable file loads as an empty document. A file that
    // exists but cannot be read is never overwritten: Save() then fails.
    static IniFile Load(FileSystem& files, const std::string& path);

    // Reads at most bufferChars - 1 characters (UTF-16 code units, as the
    // Windows functions count them; a surrogate pair is never split).
    std::string Get(std::string_view section, std::string_view key, std::string_view defaultValue = "",
        size_t bufferChars = 4096) const;
    bool HasSection(std::string_view section) const;
    // Every key as (section, key) in file order, spelt as the file has them,
    // duplicates included (the lists the Windows functions give for a null
    // section or key name).
    std::vector<std::pair<std::string, std::string>> Names() const;

    // A nullopt value deletes the first matching key. Line breaks in a name
    // or value become blanks (and a NUL ends it), so a write stays one line.
    // Keys before the first header form the section "".
    void Set(std::string_view section, std::string_view key, std::optional<std::string_view> value);
    void DeleteSection(std::string_view section);

    bool Changed() const;
    // Writes the file back in its encoding; a new file is UTF-8 without BOM
    // with CRLF line ends. Returns false when the file could not be written
    // (the old file is then left as it was); *error then holds the errno value.
    bool Save(int* error = nullptr);

    const std::string& Path() const;

    IniFile(IniFile&&) noexcept;
    IniFile& operator=(IniFile&&) noexcept;
    ~IniFile();

private:
    explicit IniFile(FileSystem& files);
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// One-shot forms of GetPrivateProfileStringW / WritePrivateProfileStringW.
std::string ReadIniString(FileSystem& files, const std::string& path, std::string_view section, std::string_view key,
    std::string_view defaultValue = "", size_t bufferChars = 4096);
bool WriteIniString(FileSystem& files, const std::string& path, std::string_view section, std::string_view key,
    std::optional<std::string_view> value, int* error = nullptr);

// Read-modify-write of one file under the file's lock: one read, one atomic
// replace however many keys the function sets. Returns Save()'s result.
bool UpdateIniFile(
    FileSystem& files, const std::string& path, const std::function<void(IniFile&)>& edit, int* error = nullptr);
