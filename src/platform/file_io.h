// Whole-file reads and atomic replaces, and the text encodings of the INI
// files. Plain C++ on the outside so the core can use them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The whole file, or nullopt when it cannot be opened or read. maxBytes
// bounds what is read (a larger file is refused with nullopt).
std::optional<std::string> ReadWholeFile(const std::string& path, size_t maxBytes = 64u << 20);

// Writes bytes to a temporary file in the same folder, flushes it to disk and
// renames it over path. On any failure the old file is left untouched and
// false is returned.
bool ReplaceFileAtomically(const std::string& path, std::string_view bytes);

// GB18030 <-> UTF-8. nullopt when the input is not valid in the source
// encoding (or a character has no form in the target).
std::optional<std::string> Gb18030ToUtf8(std::string_view bytes);
std::optional<std::string> Utf8ToGb18030(std::string_view text);
