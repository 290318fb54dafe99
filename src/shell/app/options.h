// The program's command line. The original tool had none; these options exist
// so the program can run without the mouse and against an emulated hidraw
// folder. Parsing needs no display: --help and --version are answered before
// the application object is built.
#pragma once

#include <string>
#include <vector>

struct AppOptions {
    bool help = false;
    bool version = false;
    // Start hidden in the tray and wait for the mouse instead of asking
    // for it (the start at login).
    bool background = false;
    // Discovery, reports, apply and actions on standard error.
    bool verbose = false;
    // Run against the in-process virtual mouse instead of hidraw.
    bool virtualMouse = false;
    // The virtual mouse starts unplugged (plugged later through its socket).
    bool virtualMouseUnplugged = false;
    // With --virtual-mouse=PATH: the control socket's path (empty: none).
    std::string controlSocket;
    // Folder the hidraw transport scans (default /dev).
    std::string deviceDir = "/dev";
    // --input=xtest|uinput: how keys and clicks are synthesised (empty: by
    // the session, uinput on Wayland).
    std::string input;
    // The uinput device file (tests point it at an emulated one).
    std::string uinputPath = "/dev/uinput";
    // --lang=zh_CN|en: the interface's language (empty: from the locale).
    std::string language;
    // --profile N, --status, --export FILE, --import FILE: the one command
    // line of the channel's form ("profile 3", "export /abs/path"), empty
    // without one. A file name is made absolute here, from the caller's folder.
    std::string command;
    // Set when the command line could not be understood.
    std::string error;
};

// args excludes the program name.
AppOptions ParseAppOptions(const std::vector<std::string>& args);
std::string AppHelpText(const std::string& programName);
// "kvo-tarvo 1.0" and a line on what it is.
std::string AppVersionText(const std::string& programName);
// The program's version, as the build names it ("1.0").
std::string ProgramVersion();
