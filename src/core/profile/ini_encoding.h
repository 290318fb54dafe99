// The byte forms of the encodings an INI file may be in (UTF-8 with or
// without a mark, UTF-16 in either byte order, GB18030), line by line: the
// INI model keeps every line's bytes and turns only the lines it reads or
// writes into text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class FileSystem;

namespace ini_encoding {

enum class Encoding {
    Utf8,
    Utf8Bom,
    Utf16LE,
    Utf16BE,
    Gb18030
};

bool IsAscii(std::string_view s);
// Code unit index of UTF-16 bytes in the given byte order.
uint16_t Unit(std::string_view bytes, size_t index, bool bigEndian);
// UTF-16 code units [begin, end) of bytes to UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf16BytesToUtf8(std::string_view bytes, size_t begin, size_t end, bool bigEndian);
std::string Utf8ToUtf16Bytes(std::string_view text, bool bigEndian);
// A GB18030 line as UTF-8; what iconv refuses keeps its ASCII and shows the
// rest as U+FFFD (its bytes are still written back unchanged).
std::string DecodeGbLine(FileSystem& files, std::string_view raw);
// UTF-8 text in the file's encoding; what GB18030 cannot hold becomes '?'.
std::string EncodeText(FileSystem& files, std::string_view text, Encoding enc);

}  // namespace ini_encoding
