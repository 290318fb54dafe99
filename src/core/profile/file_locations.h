// Where the program's files are. A program folder that holds config.ini and
// that the user may write (the build folder, an unpacked copy) is used as it
// is: everything lives beside the executable. An installed program keeps the
// user's config.ini and Macro.dat in the XDG config folder, made from the
// shipped copies on the first start, and takes its skin from the user's data
// folder when one was put there, else the installed one of the interface's
// language: skins/ holds the source language's skin and skins/<language>/
// each other language's.
#pragma once

#include <string>

// What the start-up finds on the machine; gathered by the Linux adapter.
struct LocationFacts {
    std::string executableFolder;         // without a trailing '/'
    bool configBesideExecutable = false;  // <executableFolder>/config.ini is a file
    bool executableFolderWritable = false;
    bool skinsBesideExecutable = false;  // <executableFolder>/skins is a folder
    std::string xdgConfigHome;           // the variables as set (empty when unset)
    std::string xdgDataHome;
    std::string home;
    bool userSkinPresent = false;  // <data home>/kvo-tarvo/skins/skin_main.ini is a file
    std::string language;          // the interface's language (empty: the source language)
};

struct FileLocations {
    bool portable = false;
    std::string userFolder;  // config.ini, Macro.dat and their temporary files
    std::string skinDir;     // the skin in use
    // The source language's shipped skin, for a language whose skin folder
    // is missing (equal to skinDir otherwise).
    std::string fallbackSkinDir;
    std::string shippedFolder;  // the shipped config.ini and Macro.dat, and skins/
    std::string userSkinDir;    // where a skin of the user's own goes
};

// The XDG base folders: the variable when it holds an absolute path (the
// standard ignores relative ones), else the default under home.
std::string ConfigHomeOf(const LocationFacts& facts);
std::string DataHomeOf(const LocationFacts& facts);

FileLocations ChooseFileLocations(const LocationFacts& facts);
