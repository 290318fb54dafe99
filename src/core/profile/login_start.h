// Starting the program at login: the XDG autostart entry that runs it in the
// background, and where that entry lives.
#pragma once

#include "core/profile/file_locations.h"

#include <string>

// <config home>/autostart/kvo-tarvo.desktop (XDG_CONFIG_HOME when it is an
// absolute path, else ~/.config).
std::string AutostartEntryPath(const LocationFacts& facts);

// The entry's text: a desktop file whose Exec starts executablePath (an
// absolute path) with --background, quoted and escaped as desktop files
// require, so that any path the program can be installed at starts it
// (a path holding % through nice -n 0, for GLib's loader).
std::string AutostartEntryText(const std::string& executablePath);
