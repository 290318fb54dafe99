// The core's file access, through the FileSystem port its caller hands in,
// with errno and *error set the same way on every failure.
#pragma once

#include "core/ports.h"

#include <cerrno>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The error of a read or replace of something that is no regular file (a
// FIFO, a device, a socket): such a path is refused, never waited on.
constexpr int kNotARegularFile = ENXIO;

// Why a file could not be read or written, for a caller's message: the
// system's text, or "not a regular file".
std::string FileErrorText(int error);

// The whole file, or nullopt when it cannot be read; *error (when given) and
// errno then tell why. A file over maxBytes is refused with EFBIG.
std::optional<std::string> ReadWholeFile(
    FileSystem& files, const std::string& path, size_t maxBytes = 64u << 20, int* error = nullptr);

// Replaces the file atomically (see FileSystem); false with *error set on
// failure, the old file then untouched.
bool ReplaceFileAtomically(FileSystem& files, const std::string& path, std::string_view bytes, int* error = nullptr);

// Removes the temporary files a kill during a replace of folder/base left.
void RemoveTemporaryFilesOf(FileSystem& files, const std::string& folder, std::string_view base);

PathState StateOf(FileSystem& files, const std::string& path);

// GB18030 <-> UTF-8; nullopt when the text cannot be converted.
std::optional<std::string> Gb18030ToUtf8(FileSystem& files, std::string_view bytes);
std::optional<std::string> Utf8ToGb18030(FileSystem& files, std::string_view text);
