// A fresh private folder under the system's temporary folder, removed with
// everything in it when the object ends.
#pragma once

#include <filesystem>
#include <string>

class TempDir {
public:
    TempDir() = default;
    // Creates the folder at once (see Create).
    explicit TempDir(const std::string& prefix) { Create(prefix); }
    ~TempDir() { Remove(); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Makes <tmp>/<prefix>XXXXXX (a name no other process holds) after
    // removing the folder held before; false with error() set when it fails.
    bool Create(const std::string& prefix);
    void Remove();

    bool Exists() const { return !m_path.empty(); }
    const std::filesystem::path& Path() const { return m_path; }
    std::string String() const { return m_path.string(); }
    std::string PathOf(const std::string& name) const { return (m_path / name).string(); }
    const std::string& Error() const { return m_error; }

private:
    std::filesystem::path m_path;
    std::string m_error;
};
