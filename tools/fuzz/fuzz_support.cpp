#include "fuzz_support.h"

#include "adapters/files/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

namespace {

FileSystem& Converter()
{
    static LinuxFileSystem files;
    return files;
}

}  // namespace

std::optional<std::string> MemoryFiles::ReadWholeFile(const std::string& path, size_t maxBytes, int* error)
{
    const auto it = files.find(path);
    // The limit is inclusive: a file of exactly maxBytes is still returned. Success leaves *error
    // untouched.
    if (it == files.end() || it->second.size() > maxBytes) {
        if (error)
            *error = it == files.end() ? ENOENT : EFBIG;
        return std::nullopt;
    }
    return it->second;
}

bool MemoryFiles::ReplaceFileAtomically(const std::string& path, std::string_view bytes, int* error)
{
    files[path] = std::string(bytes);
    if (error)
        *error = 0;
    return true;
}

PathState MemoryFiles::StateOf(const std::string& path)
{
    return files.count(path) != 0 ? PathState::Present : PathState::Missing;
}

std::optional<std::string> MemoryFiles::Gb18030ToUtf8(std::string_view bytes)
{
    return Converter().Gb18030ToUtf8(bytes);
}

std::optional<std::string> MemoryFiles::Utf8ToGb18030(std::string_view text)
{
    return Converter().Utf8ToGb18030(text);
}

void HeldInputSink::SendKey(InputKey key, InputAction action)
{
    // The cast keeps the index within 0 to 255, so set() cannot throw on the 256 bits.
    m_keys.set(static_cast<uint8_t>(key), action == InputAction::Press);
}

void HeldInputSink::SendButton(MouseButton button, InputAction action)
{
    const auto index = static_cast<size_t>(button);
    // bitset::set throws on an index past the end, so other buttons are ignored.
    if (index < m_buttons.size())
        m_buttons.set(index, action == InputAction::Press);
}

std::string HeldInputSink::Describe() const
{
    std::string out;
    for (size_t k = 0; k < m_keys.size(); ++k)
        if (m_keys.test(k))
            out += " key " + std::to_string(k);
    for (size_t b = 0; b < m_buttons.size(); ++b)
        if (m_buttons.test(b))
            out += " mouse button " + std::to_string(b);
    // Every entry starts with a space, so callers can append the result right after a colon.
    return out.empty() ? " nothing" : out;
}

std::vector<std::string_view> SplitParts(std::string_view data)
{
    // Both newlines belong to the separator: "a\n=====\nb" gives "a" and "b", but a "====="
    // opening the data stays text.
    constexpr std::string_view separator = "\n=====\n";
    std::vector<std::string_view> parts;
    for (;;) {
        const size_t at = data.find(separator);
        if (at == std::string_view::npos) {
            parts.push_back(data);
            return parts;
        }
        // The parts are views into the caller's bytes, which must outlive them; empty parts are
        // kept.
        parts.push_back(data.substr(0, at));
        data.remove_prefix(at + separator.size());
    }
}

void Fail(const std::string& what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::abort();
}

}  // namespace fuzz
