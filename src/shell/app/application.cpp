#include "shell/app/application.h"

#include "adapters/desktop/input_choice.h"
#include "adapters/desktop/system_shell.h"
#include "adapters/files/file_io.h"
#include "adapters/files/user_folders.h"
#include "adapters/hidraw/hidraw_transport.h"
#include "adapters/sim/virtual_mouse.h"
#include "adapters/system/system_clock.h"
#include "core/device/device.h"
#include "core/profile/language.h"
#include "core/profile/login_start.h"
#include "core/profile/paths.h"
#include "core/program.h"
#include "core/session/driver_session.h"
#include "shell/app/main_window.h"
#include "shell/app/power_watcher.h"
#include "shell/app/profile_follower.h"
#include "shell/app/qt_dialogs.h"
#include "shell/app/qt_log.h"
#include "shell/app/qt_ui.h"
#include "shell/app/quit_signals.h"
#include "shell/app/script_command.h"
#include "shell/app/settings_items.h"
#include "shell/app/single_instance.h"
#include "shell/app/start_up.h"
#include "shell/app/translations.h"
#include "shell/app/tray_icon.h"
#include "shell/app/vm_control.h"
#include "shell/app/window_on_demand.h"

#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTextStream>

#include <fontconfig/fontconfig.h>
#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

void PrepareDisplayConnection()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
}

void PrepareImageMemory()
{
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    constexpr std::size_t kReserve = std::size_t{12} << 20;
    // Window-sized blocks (Qt's backing store, its temporary images) come
    // from the heap instead of a fresh mapping each, and the heap keeps what
    // they give back instead of returning it at once.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
    // The heap grows by a block whose aligned part may be backed by huge
    // pages: a window-sized image touched for the first time then costs a
    // fault or two instead of hundreds.
    void* block = std::malloc(kReserve);
    if (!block)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(std::uintptr_t(kHugePage) - 1);
    const std::uintptr_t end = (start + kReserve) & ~(std::uintptr_t(kHugePage) - 1);
    if (end > aligned)
        madvise(reinterpret_cast<void*>(aligned), end - aligned, MADV_HUGEPAGE);
    std::free(block);
}

FontConfigWarmUp::FontConfigWarmUp()
{
    // Fontconfig loads its configuration once per process, whichever thread
    // asks first; Qt's own later call finds it loaded. A thread that cannot
    // start leaves the loading to Qt, as before.
    try {
        m_thread = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
    }
}

FontConfigWarmUp::~FontConfigWarmUp()
{
    if (m_thread.joinable())
        m_thread.join();
}

std::string InterfaceLanguage(const AppOptions& options)
{
    if (!options.language.empty())
        return options.language;
    std::vector<std::string> uiLanguages;
    for (const QString& tag : QLocale::system().uiLanguages())
        uiLanguages.push_back(tag.toStdString());
    return ChooseLanguage(uiLanguages);
}

FileLocations FindFileLocations(const std::string& language, bool* skinMissing)
{
    LocationFacts facts = GatherLocationFacts(QCoreApplication::applicationDirPath().toStdString());
    facts.language = language;
    FileLocations locations = ChooseFileLocations(facts);
    // A language whose skin was not installed still gets a window: the
    // source language's skin.
    const bool missing = locations.skinDir != locations.fallbackSkinDir
        && !QFileInfo::exists(QString::fromStdString(locations.skinDir + "/skin_main.ini"));
    if (skinMissing)
        *skinMissing = missing;
    if (missing)
        locations.skinDir = locations.fallbackSkinDir;
    return locations;
}

TransportChoice CreateTransport(const AppOptions& options)
{
    TransportChoice choice;
    if (options.virtualMouse) {
        auto mouse = std::make_unique<VirtualMouse>();
        choice.virtualMouse = mouse.get();
        if (options.virtualMouseUnplugged)
            mouse->Model().Unplug();
        choice.transport = std::move(mouse);
    } else {
        choice.transport = CreateHidrawTransport(options.deviceDir);
    }
    return choice;
}

void ConnectTrayAndWindow(TrayIcon& tray, WindowOnDemand& window)
{
    QObject::connect(&tray, &TrayIcon::showWindowRequested, &window, &WindowOnDemand::Show);
    QObject::connect(&tray, &TrayIcon::toggleWindowRequested, &window, &WindowOnDemand::Toggle);
    QObject::connect(&tray, &TrayIcon::profileChosen, &window, &WindowOnDemand::ApplyProfile);
    QObject::connect(&tray, &TrayIcon::exitRequested, &window, &WindowOnDemand::Exit);
    QObject::connect(&window, &WindowOnDemand::hidingToTray, &tray, &TrayIcon::Show);
}

Application::Application(AppOptions options) : m_options(std::move(options))
{
    m_language = InterfaceLanguage(m_options);
    bool skinMissing = false;
    m_locations = FindFileLocations(m_language, &skinMissing);
    if (skinMissing) {
        std::fprintf(
            stderr, "kvo-tarvo: no skin for language %s; using %s\n", m_language.c_str(), m_locations.skinDir.c_str());
    }
    m_scriptSkinDir = FindFileLocations(std::string(kScriptLanguage)).skinDir;
    m_autostartPath = AutostartEntryPath(GatherLocationFacts(QCoreApplication::applicationDirPath().toStdString()));
    // A first start copies the shipped profiles (into the user's folder of an
    // installed program) and the factory macros of the interface's language.
    // When that fails the start-up goes on and names each file it could not
    // copy, with the reason.
    const std::string problem = PrepareUserFolder(m_locations, &m_uncopied);
    if (!problem.empty())
        std::fprintf(stderr, "kvo-tarvo: %s\n", problem.c_str());
}

int Application::Run()
{
    // SIGTERM, SIGINT and SIGHUP (a logout, Ctrl+C) are watched before
    // anything can wait for the user: a message box of the start-up (a
    // missing file) would otherwise keep the program from ending. Until the
    // window runs its loop, a signal ends every loop there is (the box's
    // among them, and any later one at once) and the start-up closes the
    // program when it is through.
    QuitSignalWatcher quitSignals;
    int startUpQuitSignal = 0;
    QMetaObject::Connection startUpQuit
        = QObject::connect(&quitSignals, &QuitSignalWatcher::quitRequested, [&startUpQuitSignal](int signal) {
              startUpQuitSignal = signal;
              QCoreApplication::exit(1);
          });

    SingleInstance guard("CKVO_TarvoApp");
    switch (guard.Claim()) {
    case SingleInstance::Outcome::First:
        break;
    case SingleInstance::Outcome::Answered:
        // The first copy shows its window; say so, or a start from a terminal
        // would seem to do nothing.
        std::fprintf(stderr, "kvo-tarvo: already running; its window was brought to the front\n");
        return 0;
    case SingleInstance::Outcome::Failed:
        std::fprintf(stderr, "kvo-tarvo: %s\n", qPrintable(guard.Problem()));
        return 1;
    }

    // Every text the window, its messages and Qt's dialogs show from here on
    // is in the interface's language.
    const AppTranslations translations(m_language);
    if (!translations.Problem().isEmpty())
        std::fprintf(stderr, "kvo-tarvo: %s; the texts stay in Chinese\n", qPrintable(translations.Problem()));

    TransportChoice hid = CreateTransport(m_options);
    HidTransport* const transport = hid.transport.get();
    VirtualMouse* const virtualMouse = hid.virtualMouse;

    // Whoever asked for the control socket drives the program through it, so
    // running on without it would leave them waiting: a path that cannot be
    // taken ends the program as a bad command line does.
    std::unique_ptr<VirtualMouseControl> control;
    if (virtualMouse && !m_options.controlSocket.empty()) {
        control = std::make_unique<VirtualMouseControl>(
            [virtualMouse](const std::string& line) { return virtualMouse->HandleCommand(line); });
        // A relative path is taken from the current folder, as any file
        // argument is (the socket layer would put a bare name in /tmp).
        std::error_code ec;
        const std::string path = std::filesystem::absolute(m_options.controlSocket, ec).string();
        const std::string error = control->Listen(ec ? m_options.controlSocket : path);
        if (!error.empty()) {
            std::fprintf(stderr, "kvo-tarvo: no control socket: %s\n", error.c_str());
            return 2;
        }
    }

    const bool wayland = IsWaylandSession(std::getenv("XDG_SESSION_TYPE"), std::getenv("WAYLAND_DISPLAY"));
    InputSinkChoice input = CreateInputSink(m_options.input, m_options.uinputPath, wayland, &translations);
    LinuxSystemShell shell({}, PointerSpeedPlaceOf(wayland, std::getenv("XDG_CURRENT_DESKTOP")));
    SystemClock clock;
    QtDialogs dialogs;
    QtUi ui(dialogs, &translations);
    LinuxFileSystem files;
    QtLog log(m_options.verbose);
    Program program({transport, input.sink.get(), &shell, &clock, &ui, &files, &log, &translations});
    // config.ini and Macro.dat are in the user's folder; the skin is where
    // the locations found it.
    program.paths = DeriveProgramPaths(m_locations.userFolder);
    program.paths.skinDir = m_locations.skinDir;
    program.inputProblem = input.problem;
    // A file the first start could not copy (a full disk) is named with the
    // reason, instead of only being missing later.
    for (const UncopiedFile& file : m_uncopied) {
        ui.SaveFailed({file.path, file.error});
        program.uncopiedFiles.push_back(file.path);
    }

    // Imports and exports of an installed program start among the user's
    // documents, not in a hidden config folder.
    ui.SetStartFolder(m_locations.portable ? QString::fromStdString(program.paths.appDir)
                                           : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // The run prompt's blink and the LED preview run on this thread's
    // timers, whatever window there is.
    QtPhaseScheduler animationScheduler;
    program.animations.SetScheduler(&animationScheduler);

    int exitCode = 0;
    {
        DriverSession session(program);
        // Calls posted to the window thread for the session die with this.
        QObject sessionThread;
        SettingsItems settings(&ui);
        // The window is made at once in the foreground, at the first show in
        // the background.
        WindowOnDemand window(session, ui, &settings);
        // The tray icon: a view of the session beside the window.
        TrayIcon tray(session, settings);
        ConnectTrayAndWindow(tray, window);
        // Device nodes come and go on the transport's thread; the mouse
        // connection is followed on the window's thread.
        transport->SetChangeCallback([&session, &sessionThread](const std::string& path, bool arrived) {
            QMetaObject::invokeMethod(
                &sessionThread, [&session, path, arrived] { session.DeviceNodeChanged(path, arrived); },
                Qt::QueuedConnection);
        });
        QObject::connect(&guard, &SingleInstance::showRequested, &window, &WindowOnDemand::Show);
        // Scripts' commands are carried out by the session, so the window and
        // the driver see what they changed.
        // The scripts' names and language, read at the first request.
        std::optional<ScriptNames> scriptNames;
        std::unique_ptr<CatalogueTexts> scriptTexts;
        guard.SetRequestHandler([this, &session, &scriptNames, &scriptTexts](const std::string& line) {
            if (!scriptNames)
                scriptNames = LoadScriptNames(*session.State().ports.files, m_scriptSkinDir);
            if (!scriptTexts)
                scriptTexts = LoadScriptTexts();
            return AnswerScriptRequest(session, *scriptNames, *scriptTexts, line);
        });
        // The profile follows the program in front when the user's rules say so.
        ProfileFollower follower(session, wayland);
        // Over the window when there is one; on its own from the tray of a
        // program that has none.
        settings.SetProgramRulesEditor(
            [&follower, &window](QWidget* parent) { follower.EditRules(parent ? parent : window.Window()); });
        PowerWatcher power;
        QObject::connect(&power, &PowerWatcher::resumed, &sessionThread, [&session] { session.ResumeAfterSleep(); });
        // Sleep is watched once the start-up is through, not in the way of
        // the first frame.
        const std::size_t powerStart = session.Subscribe([&power](const SessionEvent& event) {
            if (event.kind == SessionEvent::Kind::DriverStateChanged && event.phase == DriverPhase::Running)
                power.Start();
        });
        int finishedCode = 1;
        QObject::connect(&window, &WindowOnDemand::finished, qApp, [&finishedCode](int code) {
            finishedCode = code;
            QCoreApplication::exit(code);
        });
        // The start at login names the program by the path it runs from now.
        settings.SetLoginStart(m_autostartPath,
            AutostartEntryText(QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath().toStdString()));
        // In the background the program waits for the mouse instead of
        // asking for it, and no window is made until one is asked for.
        const bool started
            = m_options.background ? StartSession(session, ui, true) : StartWithWindow(session, window.Make(), ui);
        // From here on the signals close the program as its close command does.
        QObject::disconnect(startUpQuit);
        QObject::connect(&quitSignals, &QuitSignalWatcher::quitRequested, &window, &WindowOnDemand::ShutDown);
        if (started && startUpQuitSignal != 0) {
            window.ShutDown();
            exitCode = finishedCode;
        } else if (started) {
            follower.Start();
            if (m_options.background) {
                // No frame is coming to wait for: the start-up's profile goes
                // to the mouse at once.
                session.FinishStartUp();
                // Shown even without a tray: Qt embeds the icon when a tray
                // appears later, as it may at login; until then a second
                // start shows the window.
                tray.Show();
            } else
                window.Window()->show();
            // Waiting in the background for the mouse: no start-up apply follows.
            if (!session.StartUpPending())
                power.Start();
            exitCode = QApplication::exec();
        } else {
            exitCode = 1;
        }
        session.Unsubscribe(powerStart);
        guard.SetRequestHandler(nullptr);
        settings.SetProgramRulesEditor(nullptr);
        follower.Stop();
        // Every worker stops before the ports go, whatever way the program ended.
        session.StopWorkers();
        transport->SetChangeCallback(nullptr);
    }
    program.animations.SetScheduler(nullptr);
    // What the virtual mouse ended with (the goodbye report among it), since
    // its control socket goes with the program.
    if (virtualMouse)
        std::fprintf(stderr, "kvo-tarvo: the virtual mouse at exit: %s\n", virtualMouse->Model().StateJson().c_str());
    return exitCode;
}
