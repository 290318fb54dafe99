// The application: the single-instance guard, the ports of real use (or the
// virtual mouse), the main window and its event loop.
#pragma once

#include "adapters/files/user_folders.h"
#include "core/profile/file_locations.h"
#include "shell/app/options.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

// Settings of the display connection, made before the QApplication exists:
// the window's repaints go to the X server as plain image requests. With
// shared memory, each repaint of an area the last one touched first waits
// for the server to have read it (a round trip that wakes two threads), so
// the run prompt's blink woke the program several times a phase. A setting
// the user made in the environment stays.
void PrepareDisplayConnection();

// Sets up the heap, before anything large is made, so that window-sized
// images (Qt's backing store among them) reuse memory and get huge pages:
// each first touch of fresh memory is a page fault, and the first frame
// touches several megabytes of it.
void PrepareImageMemory();

// Reads the font configuration on a thread of its own while Qt connects to
// the display and the window is made: the first paint needs the skin's font,
// and the configuration's dozens of files would otherwise be parsed in the
// way of the first frame. The thread is joined when the object goes.
class FontConfigWarmUp {
public:
    FontConfigWarmUp();
    ~FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp&) = delete;
    FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

private:
    std::thread m_thread;
};

// The interface's language: --lang, else the first shipped one of the
// locale's languages, else English.
std::string InterfaceLanguage(const AppOptions& options);

// Where the files are for a program of the given language, from the
// executable's folder and the environment. A language whose skin is not
// installed gets the source language's (skinMissing, when given, says so).
FileLocations FindFileLocations(const std::string& language, bool* skinMissing = nullptr);

class HidTransport;
class TrayIcon;
class VirtualMouse;
class WindowOnDemand;

// The tray's commands carried out by the window, made when it is first shown
// (show, toggle, a profile, exit), and the icon shown when the window goes
// to the tray.
void ConnectTrayAndWindow(TrayIcon& tray, WindowOnDemand& window);

// The mouse the options name: the virtual one (unplugged when told), else
// the hidraw nodes of the device folder. virtualMouse is the virtual one's
// model, when it is that.
struct TransportChoice {
    std::unique_ptr<HidTransport> transport;
    VirtualMouse* virtualMouse = nullptr;
};
TransportChoice CreateTransport(const AppOptions& options);

class Application {
public:
    // Finds where the files are from the executable's folder.
    explicit Application(AppOptions options);
    // Runs the program; the process's exit code. Needs a QApplication.
    int Run();
    // The interface's language: --lang, else the locale's (a shipped tag).
    const std::string& Language() const { return m_language; }

private:
    AppOptions m_options;
    std::string m_language;
    // Where the user's files are (see core/profile/file_locations.h).
    FileLocations m_locations;
    // The XDG autostart entry that starts the program at login.
    std::string m_autostartPath;
    // The skin whose function names the commands for scripts answer with.
    std::string m_scriptSkinDir;
    // What the first start could not copy into the user's folder.
    std::vector<UncopiedFile> m_uncopied;
};
