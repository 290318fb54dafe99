// Whole-file reads and atomic replaces, and the text encodings of the INI
// files. Plain C++ on the outside so the core can use them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The whole file, or nullopt when it cannot be opened or read (errno then
// tells why). maxBytes bounds what is read (a larger file is refused with
// nullopt and EFBIG).
std::optional<std::string> ReadWholeFile(const std::string& path, size_t maxBytes = 64u << 20);

// Writes bytes to a temporary file beside the file (<file>.kvo-tmp-XXXXXX),
// flushes it to disk and renames it over the file. A symbolic link is
// followed: its final target is replaced (the temporary file goes into the
// target's folder) and the link stays. A file the user may not write is
// refused (EACCES), even where the folder would allow the rename. The
// replacement keeps the old file's mode; a new file gets 0666 less the umask.
// On any failure the old file is left untouched, false is returned and
// *error (when given) holds the errno value.
bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, int* error = nullptr);

// Removes from folder the temporary files ReplaceFileAtomically makes for the
// file named base (base + ".kvo-tmp-" + six letters or digits) that a kill
// between writing and renaming left behind: only this user's regular files,
// never a link or a folder of such a name.
void RemoveTemporaryFilesOf(const std::string& folder, std::string_view base);

// GB18030 <-> UTF-8. nullopt when the input is not valid in the source
// encoding (or a character has no form in the target).
std::optional<std::string> Gb18030ToUtf8(std::string_view bytes);
std::optional<std::string> Utf8ToGb18030(std::string_view text);
