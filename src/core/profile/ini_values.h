// The rules of one INI value or name, as the Windows profile functions read
// and write them: numbers, the blanks and quotes a read takes away, names
// that match whatever their case, and what a write keeps to one line and to
// the functions' length. The file itself, held as lines, is ini_file.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The number reader of the INI values: leading blanks, optional sign, digits
// up to the first other character; no digits give 0; saturates at the int
// range instead of overflowing.
int WtoI(std::string_view text);

// The text to write as a value so that a read gives back exactly text: text
// itself, or text in a pair of quotes where the read rules would take blanks
// at either end or a pair of quotes away. Every INI reader that follows those
// rules (the Windows functions too) reads it back the same.
std::string QuotedIniValue(std::string_view text);

// A blank as a read of a value or name takes it away at either end.
bool IsBlank(char c);
// s without the blanks at either end.
std::string_view Trim(std::string_view s);
// Names (sections and keys) match whatever the case of their ASCII letters.
bool EqualsNoCase(std::string_view a, std::string_view b);
// v without one pair of matching outer quotes ("..." or '...').
std::string_view Unquote(std::string_view v);
// s up to a NUL, with every line break a blank: a value or name must stay on
// its own line.
std::string OneLine(std::string_view s);
// s cut to at most maxUnits UTF-16 code units without splitting a character.
std::string_view CutToUnits(std::string_view s, size_t maxUnits);
