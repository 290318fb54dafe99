#include "shell/app/script_command.h"

#include "adapters/files/file_io.h"
#include "adapters/files/user_folders.h"
#include "adapters/hidraw/hidraw_transport.h"
#include "adapters/sim/virtual_mouse.h"
#include "core/commands/remote_command.h"
#include "core/profile/file_locations.h"
#include "core/profile/language.h"
#include "core/profile/paths.h"
#include "core/program.h"
#include "core/session/driver_session.h"
#include "core/window/skin_files.h"
#include "shell/app/application.h"
#include "shell/app/qt_log.h"
#include "shell/app/single_instance.h"
#include "shell/app/translations.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// An apply of the running copy takes well under a second; this only ends a
// wait on a copy that hangs.
constexpr int kAnswerTimeoutMs = 30000;

// A function code by its name in names: a macro code by the macro's name.
FunctionNamer NamerOf(const Program& program, const ScriptNames& names)
{
    return [&program, &names](int code) -> std::string {
        if (code < 1 || code > kFunNameCount)
            return {};
        if (code >= FUNC_MACRO_FIRST) {
            const int m = code - FUNC_MACRO_FIRST;
            return m < program.macros.Count() ? program.macros.NameUtf8(m) : std::string();
        }
        return names[static_cast<size_t>(code - 1)];
    };
}

int Report(const RemoteAnswer& answer, bool status)
{
    if (!answer.ok) {
        std::fprintf(stderr, "kvo-tarvo: %s\n", answer.text.c_str());
        return 1;
    }
    if (status)
        std::printf("%s\n", answer.text.c_str());
    else if (!answer.text.empty())
        std::fprintf(stderr, "kvo-tarvo: %s\n", answer.text.c_str());
    return 0;
}

// No copy runs: this process opens the mouse, carries the command out on
// the user's files and ends. It sends no goodbye report, so the mouse keeps
// what it was given; the pointer speed is left to the program that runs.
RemoteAnswer CarryOutAlone(const AppOptions& options, const RemoteRequest& request)
{
    // A first start from a script makes the files the window would make.
    const FileLocations locations = FindFileLocations(InterfaceLanguage(options));
    if (const std::string problem = PrepareUserFolder(locations); !problem.empty())
        std::fprintf(stderr, "kvo-tarvo: %s\n", problem.c_str());

    TransportChoice hid = CreateTransport(options);
    LinuxFileSystem files;
    QtLog log(options.verbose);
    // Its messages (a failed save) in the scripts' language, as a running copy gives them.
    const std::unique_ptr<CatalogueTexts> scriptTexts = LoadScriptTexts();
    RemoteAnswer answer;
    {
        Program program({hid.transport.get(), nullptr, nullptr, nullptr, nullptr, &files, &log, scriptTexts.get()});
        program.paths = DeriveProgramPaths(locations.userFolder);
        program.paths.skinDir = locations.skinDir;
        const ScriptNames names = LoadScriptNames(files, FindFileLocations(std::string(kScriptLanguage)).skinDir);
        // The start-up the window program makes, without its threads and
        // without the start-up's profile: the command sends what it changes.
        DriverSession session(program);
        session.LoadFiles();
        const MouseStartUp mouse = session.OpenMouse(false, {});
        const bool changes = request.verb == RemoteVerb::Profile || request.verb == RemoteVerb::Import;
        if (changes && mouse.outcome != MouseStartUp::Outcome::Present && !mouse.deniedPath.empty()) {
            answer = {false,
                "the mouse at " + mouse.deniedPath + " may not be opened: " + std::strerror(mouse.deniedError)
                    + " (install the udev rule 60-kvo-tarvo.rules)"};
        } else {
            answer = CarryOutRequest(request, session.Parts(), {NamerOf(program, names), {}}).answer;
        }
        program.device.Close();
    }
    return answer;
}

}  // namespace

int RunScriptCommand(const AppOptions& options)
{
    std::string why;
    const auto request = ParseRequestLine(options.command, &why);
    if (!request) {
        std::fprintf(stderr, "kvo-tarvo: %s\n", why.c_str());
        return 2;
    }
    const bool status = request->verb == RemoteVerb::Status || request->verb == RemoteVerb::ReactionTimes;
    // While the command holds the lock no copy can start and drive the mouse beside it.
    SingleInstance channel(QStringLiteral("CKVO_TarvoApp"));
    switch (channel.Take(options.command, kAnswerTimeoutMs)) {
    case SingleInstance::Outcome::Answered:
        return Report(ParseAnswerLine(channel.Answer()), status);
    case SingleInstance::Outcome::Failed:
        std::fprintf(stderr, "kvo-tarvo: %s\n", qPrintable(channel.Problem()));
        return 1;
    case SingleInstance::Outcome::First:
        break;
    }
    return Report(CarryOutAlone(options, *request), status);
}

ScriptNames LoadScriptNames(FileSystem& files, const std::string& skinDir)
{
    // No message boxes: a missing skin leaves the names empty.
    SkinLayout skin;
    LoadSkinLayout(skin, Ports{.files = &files}, skinDir);
    return skin.functionNames;
}

std::unique_ptr<CatalogueTexts> LoadScriptTexts()
{
    auto texts = std::make_unique<CatalogueTexts>(std::string(kScriptLanguage));
    if (!texts->Problem().isEmpty())
        std::fprintf(stderr, "kvo-tarvo: %s; the commands' messages stay in Chinese\n", qPrintable(texts->Problem()));
    return texts;
}

std::string AnswerScriptRequest(
    DriverSession& session, const ScriptNames& names, const Texts& scriptTexts, const std::string& line)
{
    // The start-up's profile goes to the mouse before any command is carried out.
    session.FinishStartUp();
    const Program& program = session.State();
    std::string why;
    const auto request = ParseRequestLine(line, &why);
    if (!request)
        return AnswerLine({false, why});
    // The messages the command collects in the scripts' language, whatever the window speaks.
    const ApplyParts parts = session.Parts();
    Ports ports = parts.ports;
    ports.texts = &scriptTexts;
    const RemoteOutcome outcome = CarryOutRequest(
        *request, WithPorts(parts, ports), {NamerOf(program, names), session.StatusText(), &program.reactionTimes});
    return AnswerLine(outcome.answer);
}
