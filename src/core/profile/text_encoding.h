// UTF-8 and UTF-16 for the whole program: the INI files, the macro names and
// the shell all convert through here, so every one of them treats a malformed
// byte or a lone surrogate the same way (as U+FFFD).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

constexpr char32_t kReplacementCharacter = 0xFFFD;

constexpr bool IsHighSurrogate(char32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
constexpr bool IsLowSurrogate(char32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Appends code point cp (at most 0x10FFFF) as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);

// Decodes one UTF-8 sequence at s[i] into cp; returns its length, or 0 when
// the bytes there are not a well-formed sequence (overlong, surrogate, cut).
size_t DecodeUtf8At(std::string_view s, size_t i, char32_t& cp);

bool IsValidUtf8(std::string_view s);

// Valid UTF-8 with every malformed byte replaced by U+FFFD.
std::string SanitizeUtf8(std::string_view s);

// Invalid UTF-8 bytes become one U+FFFD each; lone surrogates become U+FFFD
// on the way back.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
