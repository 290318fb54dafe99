/*
 * Converts between the raw bytes of INI lines and UTF-8 text. Reading takes UTF-16 through Unit
 * and Utf16BytesToUtf8, and GB18030 through DecodeGbLine; writing goes through EncodeText, which
 * picks the conversion by encoding. The functions share no state, and byte-order marks are left to
 * the caller.
 */
#include "core/profile/ini_encoding.h"

#include "core/files.h"
#include "core/ports.h"
#include "core/profile/text_encoding.h"

namespace ini_encoding {

bool IsAscii(std::string_view s)
{
    // Where plain char is signed, a byte such as 0xE4 is negative and would pass for ASCII without
    // the cast.
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

uint16_t Unit(std::string_view bytes, size_t index, bool bigEndian)
{
    // The caller keeps index below bytes.size() / 2. Bytes 2D 4E give 0x4E2D in little-endian
    // order and 0x2D4E in big-endian.
    const auto a = static_cast<unsigned char>(bytes[2 * index]);
    const auto b = static_cast<unsigned char>(bytes[2 * index + 1]);
    return bigEndian ? static_cast<uint16_t>((a << 8) | b) : static_cast<uint16_t>((b << 8) | a);
}

std::string Utf16BytesToUtf8(std::string_view bytes, size_t begin, size_t end, bool bigEndian)
{
    std::u16string units;
    // Needs begin <= end, both counted in code units, not bytes; otherwise the unsigned difference
    // wraps.
    units.reserve(end - begin);
    for (size_t i = begin; i < end; ++i)
        units.push_back(static_cast<char16_t>(Unit(bytes, i, bigEndian)));
    return Utf16ToUtf8(units);
}

namespace {

void AppendUnit(std::string& out, uint16_t u, bool bigEndian)
{
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    if (bigEndian) {
        out += hi;
        out += lo;
    } else {
        out += lo;
        out += hi;
    }
}

}  // namespace

std::string Utf8ToUtf16Bytes(std::string_view text, bool bigEndian)
{
    std::string out;
    for (const char16_t unit : Utf8ToUtf16(text))
        AppendUnit(out, unit, bigEndian);
    return out;
}

// A GB18030 line that iconv refuses keeps its ASCII and shows the rest as
// U+FFFD; its bytes are still written back unchanged.
std::string DecodeGbLine(FileSystem& files, std::string_view raw)
{
    if (IsAscii(raw))
        return std::string(raw);
    if (auto text = Gb18030ToUtf8(files, raw))
        return std::move(*text);
    std::string out;
    // Works byte by byte, so a refused two-byte character shows as two U+FFFD.
    for (char c : raw) {
        if (static_cast<unsigned char>(c) < 0x80)
            out += c;
        else
            AppendUtf8(out, kReplacementCharacter);
    }
    return out;
}

std::string EncodeText(FileSystem& files, std::string_view text, Encoding enc)
{
    switch (enc) {
    // Both forms give the same bytes: a mark added here would be repeated on every encoded line.
    case Encoding::Utf8:
    case Encoding::Utf8Bom:
        return SanitizeUtf8(text);
    case Encoding::Utf16LE:
        return Utf8ToUtf16Bytes(text, false);
    case Encoding::Utf16BE:
        return Utf8ToUtf16Bytes(text, true);
    case Encoding::Gb18030: {
        const std::string clean = SanitizeUtf8(text);
        if (IsAscii(clean))
            return clean;
        if (auto bytes = Utf8ToGb18030(files, clean))
            return std::move(*bytes);
        std::string out;
        for (char c : clean)
            out += static_cast<unsigned char>(c) < 0x80 ? c : '?';
        return out;
    }
    }
    return std::string(text);
}

}  // namespace ini_encoding
