// The shell's small parts: options, the single-instance guard, the font,
// the catalogues of a language.
#include "core/profile/ini_file.h"
#include "core/profile/language.h"
#include "core/profile/save_report.h"
#include "core/texts.h"
#include "core/window/key_names.h"
#include "core/window/paint_plan.h"
#include "shell/app/application.h"
#include "shell/app/options.h"
#include "shell/app/qt_ui.h"
#include "shell/app/single_instance.h"
#include "shell/app/translations.h"
#include "shell/controls/menus.h"
#include "shell/controls/popup_menu.h"
#include "shell/painting/skin_painter.h"
#include "support/fake_dialogs.h"
#include "support/qt_app.h"
#include "support/test_ports.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <optional>

namespace {

TEST(AppOptions, CommandLines)
{
    // One command line and what parsing it should give. A bare --virtual-mouse is valid and leaves
    // the socket empty, while an option followed by "=" and nothing is an error; --device-dir
    // takes its value after "=" or as the next argument.
    struct Case {
        std::vector<std::string> args;
        bool virtualMouse;
        std::string socket;
        std::string deviceDir;
        bool help;
        bool version;
        bool error;
    } cases[] = {
        {{}, false, "", "/dev", false, false, false},
        {{"--virtual-mouse"}, true, "", "/dev", false, false, false},
        {{"--virtual-mouse=/tmp/s"}, true, "/tmp/s", "/dev", false, false, false},
        {{"--virtual-mouse="}, false, "", "/dev", false, false, true},
        {{"--device-dir=/tmp/emu"}, false, "", "/tmp/emu", false, false, false},
        {{"--device-dir", "/tmp/emu"}, false, "", "/tmp/emu", false, false, false},
        {{"--device-dir"}, false, "", "/dev", false, false, true},
        {{"--device-dir="}, false, "", "/dev", false, false, true},
        {{"--help"}, false, "", "/dev", true, false, false},
        {{"-h"}, false, "", "/dev", true, false, false},
        {{"--version"}, false, "", "/dev", false, true, false},
        {{"--frobnicate"}, false, "", "/dev", false, false, true},
        {{"--virtual-mouse-socket=/tmp/s"}, false, "", "/dev", false, false, true},
        {{"stray"}, false, "", "/dev", false, false, true},
    };
    for (const Case& c : cases) {
        const AppOptions o = ParseAppOptions(c.args);
        const std::string what = c.args.empty() ? "(none)" : c.args.front();
        EXPECT_EQ(!o.error.empty(), c.error) << what << ": " << o.error;
        // The other fields are not compared for a refused command line: they mean nothing once
        // error is set.
        if (c.error)
            continue;
        EXPECT_EQ(o.virtualMouse, c.virtualMouse) << what;
        EXPECT_EQ(o.controlSocket, c.socket) << what;
        EXPECT_EQ(o.deviceDir, c.deviceDir) << what;
        EXPECT_EQ(o.help, c.help) << what;
        EXPECT_EQ(o.version, c.version) << what;
    }
    EXPECT_NE(AppHelpText("kvo-tarvo").find("--virtual-mouse=SOCKET"), std::string::npos);

    // The start at login, and a virtual mouse that starts unplugged (only
    // with the virtual mouse).
    EXPECT_TRUE(ParseAppOptions({"--background"}).background);
    EXPECT_FALSE(ParseAppOptions({}).background);
    // The unplugged start is accepted together with the virtual mouse; alone it is refused with a
    // text that names the option it needs.
    const AppOptions unplugged = ParseAppOptions({"--virtual-mouse=/tmp/s", "--virtual-mouse-unplugged"});
    EXPECT_TRUE(unplugged.error.empty()) << unplugged.error;
    EXPECT_TRUE(unplugged.virtualMouseUnplugged);
    EXPECT_NE(ParseAppOptions({"--virtual-mouse-unplugged"}).error.find("needs --virtual-mouse"), std::string::npos);
    EXPECT_NE(AppHelpText("kvo-tarvo").find("--background"), std::string::npos);

    // The language: a shipped tag exactly, which wins over the locale.
    EXPECT_EQ(ParseAppOptions({"--lang=en"}).language, "en");
    EXPECT_EQ(InterfaceLanguage(ParseAppOptions({"--lang=zh_CN"})), "zh_CN");
    // "zh" is just the beginning of a shipped tag and "../en" contains one, so the whole value has
    // to match. The error names the option.
    for (const char* refused : {"--lang=de", "--lang=", "--lang=zh", "--lang=../en"})
        EXPECT_NE(ParseAppOptions({refused}).error.find("--lang="), std::string::npos) << refused;
}

TEST(AppOptions, ScriptCommands)
{
    // A relative file is resolved against the folder of the caller, because the copy that carries
    // the command out may run in another one.
    const std::string here = QDir::currentPath().toStdString();
    // The options become one line: a word, a blank and the argument. The file name is not quoted,
    // so "/b c.ini" keeps its blank and runs to the end of the line; "/a/../b c.ini" is shortened
    // to it on the way.
    struct Case {
        std::vector<std::string> args;
        std::string command;  // empty: refused, error names `says`
        const char* says;
    } cases[] = {
        {{"--profile", "3"}, "profile 3", ""},
        {{"--profile=5", "--virtual-mouse"}, "profile 5", ""},
        {{"--status"}, "status", ""},
        {{"--export", "out.ini"}, "export " + here + "/out.ini", ""},
        {{"--import=/a/../b c.ini"}, "import /b c.ini", ""},
        {{"--profile", "0"}, "", "1 to 5, not \"0\""},
        {{"--profile", "x"}, "", "not \"x\""},
        {{"--profile=12"}, "", "not \"12\""},
        {{"--profile"}, "", "profile"},
        {{"--export="}, "", "--export needs a file"},
        {{"--status", "--profile", "1"}, "", "one at a time"},
        {{"--background", "--status"}, "", "one at a time"},
    };
    for (const Case& c : cases) {
        const AppOptions o = ParseAppOptions(c.args);
        EXPECT_EQ(o.command, c.command) << c.args.front() << ": " << o.error;
        // A refusal shows as an empty command together with an error, which has to contain the
        // case's text.
        if (c.command.empty()) {
            EXPECT_NE(o.error.find(c.says), std::string::npos) << c.args.front() << ": " << o.error;
        }
    }
    // An option that just starts the program gives no command, which is how the two uses are told
    // apart.
    EXPECT_TRUE(ParseAppOptions({"--virtual-mouse"}).command.empty());
    for (const char* option : {"--profile=N", "--status", "--export=FILE", "--import=FILE"})
        EXPECT_NE(AppHelpText("kvo-tarvo").find(option), std::string::npos) << option;
}

// A connection to path that sends bytes; the socket's descriptor (-1 when
// nothing listens).
int ConnectAndSend(const QString& path, const std::string& bytes)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Zeroed, so that the path copied in below without its end mark is still terminated. The path
    // has to be shorter than sun_path.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    // MSG_NOSIGNAL turns a connection that the other side has closed into an error here; without
    // it the signal would end the whole test program.
    if (!bytes.empty() && ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) < 0) {
        ::close(fd);
        return -1;
    }
    // The caller owns the descriptor and has to close it.
    return fd;
}

// What the program sent on fd until it closed the connection (or 5 s passed),
// while this thread runs the running copy's event loop.
std::string ReadUntilClosed(int fd)
{
    std::string got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
        // The copy being tested runs in this same thread, so it can read and answer during this
        // wait and at no other time. A blocking recv would wait for an answer that could not be
        // written.
        QTest::qWait(5);
        char buffer[4096];
        // 0 means that the other side has closed the connection and everything has been read. -1,
        // usually because nothing has come yet, goes round again until the deadline.
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0)
            break;
        if (n > 0)
            got.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return got;
}

// The caller blocks, as a script's command does, while this thread runs the
// running copy's event loop.
std::optional<std::string> AskWhileServing(const QString& path, const std::string& line)
{
    // Ask blocks until the answer is there, so it gets a thread of its own. The path can be
    // captured by reference because this function does not return before the thread is done.
    auto answer = std::async(std::launch::async, [&path, line] { return SingleInstance::Ask(path, line, 5000); });
    // Polls without blocking, so that the event loop keeps running between two looks.
    while (answer.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QTest::qWait(10);
    return answer.get();
}

// One guard takes a request before its handler is set, normal ones, one that is too long and the
// "show" request, which it answers itself.
TEST(SingleInstanceGuard, RequestsGetTheRunningCopysAnswer)
{
    EnsureQtApp();
    QTemporaryDir dir;
    const QString path = dir.filePath("guard");
    // Without a listener there is no answer at all, which differs from an answer that is an error.
    EXPECT_FALSE(SingleInstance::Ask(path, "status", 2000)) << "nobody listens yet";

    SingleInstance first(path);
    ASSERT_EQ(first.Claim(), SingleInstance::Outcome::First) << first.Problem().toStdString();
    // A command that comes before the program can carry it out waits for it.
    auto early = std::async(std::launch::async, [&path] { return SingleInstance::Ask(path, "status", 5000); });
    // The connection is taken in while the loop runs here, yet nothing is answered because there
    // is no handler so far.
    QTest::qWait(200);
    EXPECT_EQ(early.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout) << "answered too early";

    std::vector<std::string> seen;
    // Setting the handler also serves the request that has been waiting. The handler gets the line
    // without its line end, and what it returns is the answer.
    first.SetRequestHandler([&](const std::string& line) {
        seen.push_back(line);
        return "ok " + line;
    });
    while (early.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QTest::qWait(10);
    EXPECT_EQ(early.get(), std::optional<std::string>("ok status"));
    EXPECT_EQ(AskWhileServing(path, "profile 2"), std::optional<std::string>("ok profile 2"));
    // 9000 bytes are over the limit for a request. The guard answers by itself, so this line is
    // not among those the handler has seen.
    const auto tooLong = AskWhileServing(path, std::string(9000, 'x'));
    EXPECT_TRUE(tooLong == std::optional<std::string>("error: the request is too long")) << tooLong->substr(0, 40);
    // "show" does not go to the handler: the guard emits its signal and answers "ok". So seen
    // holds two lines after four answered requests.
    QSignalSpy shown(&first, &SingleInstance::showRequested);
    EXPECT_EQ(AskWhileServing(path, "show"), std::optional<std::string>("ok"));
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"status", "profile 2"}));
}

TEST(SingleInstanceGuard, ClientsThatDoNotPlayByTheRulesAreClosed)
{
    EnsureQtApp();
    QTemporaryDir dir;
    const QString path = dir.filePath("guard");
    SingleInstance first(path);
    ASSERT_EQ(first.Claim(), SingleInstance::Outcome::First);
    // Shared with the handler by reference and set back for each case, so it counts the requests
    // of one connection.
    int answered = 0;
    first.SetRequestHandler([&](const std::string&) {
        ++answered;
        return std::string("ok");
    });

    std::string flood;
    // 1000 requests of 7 bytes each, 7000 bytes sent in one go before one answer is read.
    for (int i = 0; i < 1000; ++i)
        flood += "status\n";
    struct Case {
        const char* what;
        std::string sent;
        const char* closesWith;
    } cases[] = {
        {"many requests before reading one answer", flood, "error: too many requests at once"},
        {"a line without end", std::string(20000, 's'), "error: the request is too long"},
    };
    for (const Case& c : cases) {
        answered = 0;
        // The whole text is sent before this thread runs the event loop again, so the copy finds
        // it waiting all at once.
        const int fd = ConnectAndSend(path, c.sent);
        ASSERT_GE(fd, 0) << c.what;
        const std::string got = ReadUntilClosed(fd);
        EXPECT_NE(got.find(c.closesWith), std::string::npos) << c.what << ": " << got.substr(0, 200);
        // Of the 1000 requests fewer than 10 may reach the handler. The connection is cut off, and
        // the rest is not worked through first.
        EXPECT_LT(answered, 10) << c.what << ": the rest of its requests were dropped";
        // The copy goes on listening and answering.
        EXPECT_EQ(AskWhileServing(path, "status"), std::optional<std::string>("ok")) << c.what;
    }

    // Idle connections beyond the bound make way: the oldest are closed, and
    // a caller that comes after them is answered at once.
    std::vector<int> idle;
    // The pauses come after 16, 32 and so on up to 96 connections; the last four are taken in
    // during the wait after the loop.
    for (int i = 0; i < 100; ++i) {
        idle.push_back(ConnectAndSend(path, ""));
        if (i % 16 == 15)
            QTest::qWait(20);  // the copy takes them in while the backlog has room
    }
    QTest::qWait(50);
    EXPECT_EQ(AskWhileServing(path, "status"), std::optional<std::string>("ok"));
    char byte;
    // recv gives 0 when the other side has closed the connection; on one still open with nothing
    // to read it would give -1.
    EXPECT_EQ(::recv(idle.front(), &byte, 1, MSG_DONTWAIT), 0) << "the first idle connection was closed";
    for (const int fd : idle)
        ::close(fd);
}

TEST(SingleInstanceGuard, SecondStartAsksTheFirstToShow)
{
    EnsureQtApp();
    QTemporaryDir dir;
    const QString path = dir.filePath("guard");
    SingleInstance first(path);
    ASSERT_EQ(first.Claim(), SingleInstance::Outcome::First);
    QSignalSpy shown(&first, &SingleInstance::showRequested);

    // The second guard claims in another thread because its Claim waits for the first, which can
    // answer while this thread runs its event loop.
    auto second = std::async(std::launch::async, [&path] { return SingleInstance(path).Claim(); });
    while (second.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QTest::qWait(10);
    EXPECT_EQ(second.get(), SingleInstance::Outcome::Answered);
    // The signal may have come during the loop above or may still be on its way. The count is
    // looked at first, since wait looks for a further signal and would time out after one already
    // received.
    EXPECT_TRUE(shown.count() == 1 || shown.wait(2000));
}

TEST(SingleInstanceGuard, OnlyAStaleSocketOfThisUserIsReplaced)
{
    EnsureQtApp();
    // make puts something at the guard's path; claimed says whether the guard may take its place.
    struct Case {
        const char* what;
        std::function<void(const QString&)> make;
        bool claimed;
    } cases[] = {
        {"a socket nobody listens on",
            [](const QString& path) {
                // bind creates the socket's file and closing the descriptor does not remove it.
                // What stays behind is what a program that died leaves: a socket that refuses
                // connections.
                const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                sockaddr_un address{};
                address.sun_family = AF_UNIX;
                std::strcpy(address.sun_path, QFile::encodeName(path).constData());
                ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
                ::close(fd);
            },
            true},
        {"a regular file",
            [](const QString& path) {
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("notes");
            },
            false},
        {"a folder", [](const QString& path) { ASSERT_TRUE(QDir().mkdir(path)); }, false},
        {"a link to a missing file", [](const QString& path) { ASSERT_TRUE(QFile::link(path + "-missing", path)); },
            false},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so that nothing left by the one before stands in the way.
        QTemporaryDir dir;
        const QString path = dir.filePath("guard");
        c.make(path);
        SingleInstance guard(path);
        const auto outcome = guard.Claim();
        if (c.claimed) {
            EXPECT_EQ(outcome, SingleInstance::Outcome::First) << c.what << ": " << guard.Problem().toStdString();
            continue;
        }
        EXPECT_EQ(outcome, SingleInstance::Outcome::Failed) << c.what;
        // The message starts with the path and goes on to say what is there, so that the user can
        // find the thing and decide about it.
        EXPECT_TRUE(guard.Problem().startsWith(path + " is ")) << c.what << ": " << guard.Problem().toStdString();
        // exists() follows a link and is false when the target is missing, so the link itself has
        // to be asked for as well.
        EXPECT_TRUE(QFileInfo(path).exists() || QFileInfo(path).isSymLink()) << c.what << " was removed";
        // The lock went with the failure: a later start may try again.
        QFile::remove(path);
        // One of the two calls fits what the case made: remove takes a file or a link, rmdir an
        // empty folder. The other fails without effect.
        QDir().rmdir(path);
        // The first guard is still alive here, so its lock must have been given up by the failed
        // Claim and not by its destructor.
        EXPECT_EQ(SingleInstance(path).Claim(), SingleInstance::Outcome::First) << c.what;
    }
}

TEST(SingleInstanceGuard, TheSocketGoesIntoAPrivateFolderOnly)
{
    QTemporaryDir dir;
    // A temporary folder of the test's own, so that the real one is not touched. The program's
    // folder in it carries the user id in its name.
    const QString tmp = dir.filePath("tmp");
    ASSERT_TRUE(QDir().mkdir(tmp));
    const QString own = tmp + QStringLiteral("/kvo-tarvo-%1").arg(::geteuid());
    // Both variables are changed for the whole process and are put back at the end, so that later
    // tests find them as they were.
    const QByteArray runtimeBefore = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray tmpBefore = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tmp));
    const QString privateRuntime = dir.filePath("run");
    ASSERT_TRUE(QDir().mkdir(privateRuntime));
    ::chmod(QFile::encodeName(privateRuntime).constData(), 0700);
    // The mode is set by chmod after the folder is made, because the one mkdir gives depends on
    // the umask.
    const QString openRuntime = dir.filePath("open-run");
    ASSERT_TRUE(QDir().mkdir(openRuntime));
    ::chmod(QFile::encodeName(openRuntime).constData(), 0755);
    const bool root = ::geteuid() == 0;

    // The cases run in order and share the program's own folder: the second makes it, the third
    // uses it again, the fourth opens it to others, the fifth puts a link in its place and the
    // sixth a folder of another user.
    struct Case {
        const char* what;
        QString runtime;  // XDG_RUNTIME_DIR; empty: unset
        std::function<void()> before;
        QString folder;  // empty: refused
        const char* why;
    } cases[] = {
        {"the runtime folder", privateRuntime, [] {}, privateRuntime, ""},
        {"no runtime folder: one of the program's is made", {}, [] {}, own, ""},
        {"a runtime folder others may enter", openRuntime, [] {}, own, ""},
        {"an own folder others may enter", {}, [&] { ::chmod(QFile::encodeName(own).constData(), 0755); }, {},
            "other users may enter it"},
        {"a link where the own folder goes", {},
            [&] {
                // A link cannot be made where something already stands, so the folder of the
                // earlier cases goes first.
                QDir(own).removeRecursively();
                QFile::link(privateRuntime, own);
            },
            {}, "symbolic link"},
        {"another user's folder", {},
            [&] {
                // Removes the link of the case before and not the folder it points to.
                QFile::remove(own);
                QDir().mkdir(own);
                ::chmod(QFile::encodeName(own).constData(), 0700);
                // Just root can give a folder away, so the loop below skips this case for other
                // users. The result is named because ignoring that of chown can give a warning.
                if (root) [[maybe_unused]]
                    const int changed = ::chown(QFile::encodeName(own).constData(), 65534, 65534);
            },
            {}, "belongs to user id 65534"},
    };
    for (const Case& c : cases) {
        if (std::string(c.what) == "another user's folder" && !root) {
            std::printf("not root: a folder cannot be given to another user; that case is skipped\n");
            continue;
        }
        if (c.runtime.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(c.runtime));
        c.before();
        QString problem;
        // Looks at XDG_RUNTIME_DIR first. A folder there that others may enter is passed over for
        // the program's own one, but a fault in the own one is a refusal, since there is nothing
        // further to fall back on.
        const QString folder = PrivateRuntimeFolder(&problem);
        EXPECT_EQ(folder.toStdString(), c.folder.toStdString()) << c.what;
        if (!c.folder.isEmpty()) {
            // Qt's permission flags use one hex digit for each class of users, so 0x0077 covers
            // group and others. A folder with mode 0755 would leave 0x0055 here.
            EXPECT_EQ(QFileInfo(folder).permissions() & 0x0077, 0) << c.what;
            continue;
        }
        EXPECT_TRUE(problem.contains(own)) << c.what << ": " << problem.toStdString();
        EXPECT_TRUE(problem.contains(QString::fromLatin1(c.why))) << c.what << ": " << problem.toStdString();
        // Nothing is put there, and the path holds no socket.
        EXPECT_TRUE(SingleInstance(QStringLiteral("guard")).SocketPath().isEmpty()) << c.what;
    }
    // qgetenv gives an empty value for a variable that is not set, so empty is put back as unset.
    for (const auto& [name, value] : {std::pair{"XDG_RUNTIME_DIR", runtimeBefore}, std::pair{"TMPDIR", tmpBefore}})
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
}

TEST(SkinFontLookup, ChineseRendersAtTenPoints)
{
    EnsureQtApp();
    const QFont font = SkinFont();
    EXPECT_EQ(font.pointSize(), 10);
    const QFontMetrics metrics(font);
    // The size alone says nothing about the face that was found: it is the size asked for. Whether
    // Chinese can be drawn has to be asked with a character.
    EXPECT_TRUE(metrics.inFont(QChar(0x9A71))) << "no CJK font resolves for the skin's texts";
}

// A language's catalogues, and what installing them changes: the window's
// texts, the core's (through the lookup it is handed) and Qt's own buttons;
// taken back, every text is the source text again.
// A page switch flushes only the tiles where the pages differ; a difference
// anywhere in a tile, the last partial ones included, must bring that tile.
TEST(SkinFontLookup, DifferingAreaCoversEveryChangedPixel)
{
    // Neither side is a multiple of the 32-pixel tile: the last column is 100 - 96 = 4 wide and
    // the last row 70 - 64 = 6 high.
    QImage base(100, 70, QImage::Format_RGB32);
    base.fill(Qt::black);
    // Pixel (40, 5) lies in the tile that starts at x = 32. The pixels at x = 31 and x = 32 lie on
    // both sides of a tile border, so two tiles come back, joined to a width of 64. Pages of
    // different sizes are not compared: the whole new one is returned.
    struct Case {
        const char* what;
        std::vector<QPoint> changed;
        QSize size;
        QRegion expected;
    } cases[] = {
        {"same pages", {}, QSize(100, 70), QRegion()},
        {"one pixel", {{40, 5}}, QSize(100, 70), QRegion(32, 0, 32, 32)},
        {"neighbouring tiles join", {{31, 33}, {32, 33}}, QSize(100, 70), QRegion(0, 32, 64, 32)},
        {"the partial last tiles", {{99, 69}}, QSize(100, 70), QRegion(96, 64, 4, 6)},
        {"another size", {}, QSize(90, 70), QRegion(0, 0, 90, 70)},
    };
    for (const Case& c : cases) {
        // A copy, so that the white pixels of one case do not get into base and the next case.
        QImage after = base.copy(QRect(QPoint(0, 0), c.size));
        for (const QPoint& p : c.changed)
            after.setPixel(p, qRgb(255, 255, 255));
        EXPECT_EQ(DifferingArea(base, after), c.expected) << c.what;
    }
}

// The program's own texts, the core's and Qt's are looked up in different ways, so one text of
// each is checked while the translations are installed and again, for the first two, after they
// are gone.
TEST(AppTranslations, CataloguesOfALanguageTranslateShellCoreAndQt)
{
    EnsureQtApp();
    struct Case {
        const char* language;
        const char* program;
        const char* qt;
        const char* status;
        const char* prompt;
        const char* menu;
        const char* qtOk;
    } cases[] = {
        {"zh_CN", "", "qtbase_zh_CN", "驱动运行中...", "配置完成，请点击鼠标第[3]键运行驱动", "退出驱动(&X)", "确定"},
        {"en", ":/i18n/kvo-tarvo_en.qm", "qtbase_en", "Driver running...",
            "Setup done: press mouse button [3] to run the driver", "E&xit driver", "OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // Chinese has no catalogue of the program's own, because the source texts are Chinese
        // already, but it still needs Qt's.
        const CatalogueFiles files = CataloguesOf(c.language);
        EXPECT_EQ(files.program, QString::fromUtf8(c.program));
        EXPECT_EQ(files.qt, QString::fromUtf8(c.qt));
        {
            // The translations are installed for as long as this object lives. The inner block
            // ends before the last two checks, which expect the source texts.
            const AppTranslations translations(c.language);
            EXPECT_TRUE(translations.Problem().isEmpty()) << translations.Problem().toStdString();
            // The core does not ask Qt: it gets the lookup as an argument. The same call with the
            // driver not running gives the prompt with the button's number in it.
            EXPECT_EQ(StatusText(&translations, true, 3, true), c.status);
            EXPECT_EQ(StatusText(&translations, false, 3, true), c.prompt);
            EXPECT_EQ(QCoreApplication::translate("MainWindow", "退出驱动(&X)").toStdString(), c.menu);
            EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "OK").toStdString(), c.qtOk)
                << "Qt's catalogues come with qt6-translations-l10n (bash scripts/setup.sh)";
            // A catalogue of its own (the script commands') speaks its
            // language whatever the installed one speaks.
            for (const Case& other : cases) {
                // Is not installed and answers just through the pointer handed to StatusText, so
                // an English text can be had while Chinese is installed, and the other way round.
                const CatalogueTexts own(other.language);
                EXPECT_TRUE(own.Problem().isEmpty()) << own.Problem().toStdString();
                EXPECT_EQ(StatusText(&own, true, 3, true), other.status) << other.language;
            }
        }
        // Without a lookup the core falls back to the source text.
        EXPECT_EQ(StatusText(nullptr, true, 3, true), "驱动运行中...");
        EXPECT_EQ(QCoreApplication::translate("MainWindow", "退出驱动(&X)").toStdString(), "退出驱动(&X)");
    }
}

// The event list names keys as they are printed on them, in each language's
// words where it has its own; English leaves no Chinese name behind.
TEST(AppTranslations, KeyNamesInEachLanguage)
{
    EnsureQtApp();
    // General codes stand beside the side-specific ones, such as 0x12 and 0xA4, because just the
    // latter name a side. In some rows both languages share a name, since that is what the key
    // itself says.
    struct Case {
        uint8_t code;
        const char* chinese;
        const char* english;
    } cases[] = {
        {0x12, "Alt", "Alt"},
        {0xA4, "左Alt", "Left Alt"},
        {0x11, "Ctrl", "Ctrl"},
        {0xA1, "右Shift", "Right Shift"},
        {0x5B, "左Win", "Left Win"},
        {0x0D, "Enter", "Enter"},
        {0x26, "上方向键", "Up arrow"},
        {0x28, "下方向键", "Down arrow"},
        {0x20, "空格", "Space"},
        {0x65, "小键盘 5", "Num 5"},
        {0x6B, "小键盘 +", "Num +"},
        {0xF0, "鼠标左键", "Left button"},
        {0x16, "不可录制", "Not recordable"},
    };
    for (const std::string& language : ShippedLanguages()) {
        const AppTranslations translations(language);
        // The source language is compared with the Chinese column and any other shipped language
        // with the English one.
        const bool chinese = language == kSourceLanguage;
        for (const Case& c : cases)
            EXPECT_EQ(GetKeyName(&translations, c.code), chinese ? c.chinese : c.english)
                << language << " 0x" << std::hex << int(c.code);
        if (chinese)
            continue;
        // All 256 codes are tried, also those without a key. In UTF-8 a Chinese character consists
        // of bytes from 0x80 up, so a name with smaller bytes alone has none left in it.
        for (int code = 0; code <= 0xFF; ++code) {
            const std::string name = GetKeyName(&translations, static_cast<uint8_t>(code));
            EXPECT_TRUE(
                std::all_of(name.begin(), name.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; }))
                << language << " 0x" << std::hex << code << ": " << name;
        }
    }
}

// The status line is painted in the skin's font into its box on the main
// page; each of its texts fits there in every language.
TEST(AppTranslations, StatusTextsFitTheStatusBoxInEveryLanguage)
{
    EnsureQtApp();
    // The skin's ini file is read from the source tree, so the test needs this variable in its
    // environment and fails without it.
    const char* source = std::getenv("KVO_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::string box
        = ReadIniString(RealFileSystem(), std::string(source) + "/data/skins/skin_main.ini", "BUTTONPOS", "1", "", 256);
    // The box is a list of numbers separated by commas, and the width is taken from the fourth, so
    // fewer than four fields end the test here.
    const QStringList fields = QString::fromStdString(box).split(',');
    ASSERT_GE(fields.size(), 4) << box;
    const int width = fields[3].toInt();
    // toInt gives 0 for text that is no number, so this also catches a field that cannot be read.
    ASSERT_GT(width, 0) << box;
    const QFontMetrics metrics(SkinFont());
    for (const std::string& language : ShippedLanguages()) {
        const AppTranslations translations(language);
        const Texts* in = &translations;
        // Built through each language's own lookup, with the notices for a missing mouse, for
        // recording and for uinput beside the two status texts, as all of them are held to the
        // width of this one box.
        const std::string texts[] = {StatusText(in, true, 6, true), StatusText(in, false, 6, true),
            StatusNotice(in, MouseAbsence::Unplugged, false, true),
            StatusNotice(in, MouseAbsence::Awaited, false, true), StatusNotice(in, MouseAbsence::None, true, true),
            RecordingNotice(in, true, true),
            Translated(
                in, KVO_TR("InputChoice", "无法打开 uinput，按键无法发出：请安装 udev 规则 60-kvo-tarvo.rules"))};
        // The advance is the width in pixels of the text on a single line, measured with the font
        // it is painted in.
        for (const std::string& text : texts)
            EXPECT_LE(metrics.horizontalAdvance(QString::fromStdString(text)), width) << language << ": " << text;
    }
}

// A burst of the same failed save (DPI presses against a read-only file)
// gives one box in the interface's language: while it is open the same
// failure shows nothing more, another file's does; once it is closed the
// same failure shows again.
TEST(QtUi, TheSameSaveFailureIsNotShownAgainWhileItsMessageIsOpen)
{
    EnsureQtApp();
    const AppTranslations english("en");
    // A failure is a file and an error number. These two share the error and differ in the file,
    // which is enough to make them different failures.
    const SaveFailure config{"/p/config.ini", EACCES};
    const SaveFailure macros{"/p/Macro.dat", EACCES};
    // The user's first box is still open while the same failure and another
    // one come in.
    struct OpenBoxDialogs : FakeDialogs {
        // Runs inside the first ShowMessage, in place of the events that arrive while a real box
        // is open.
        std::function<void()> whileFirstOpen;
        void ShowMessage(QWidget* owner, const QString& text) override
        {
            // The message is recorded first, so the size is 1 in the first box alone. The box for
            // the second file makes it 2 and does not start the callback again.
            FakeDialogs::ShowMessage(owner, text);
            if (messages.size() == 1 && whileFirstOpen)
                whileFirstOpen();
        }
    } dialogs;
    QtUi ui(dialogs, &english);
    // The failure of config.ini is already on screen and is swallowed; that of Macro.dat gets a
    // box of its own.
    dialogs.whileFirstOpen = [&] {
        ui.SaveFailed(config);
        ui.SaveFailed(macros);
    };
    ui.SaveFailed(config);
    // The first box has been closed by now, as the call before has returned, so the same failure
    // is shown once more.
    ui.SaveFailed(config);
    const std::string configText = SaveFailureText(&english, config);
    // Makes sure that the English text differs from the source text; otherwise the comparison
    // below could not tell which language was used.
    EXPECT_NE(configText, SaveFailureText(nullptr, config));
    // Four calls of SaveFailed give three messages: config.ini, Macro.dat from inside the first
    // box, and config.ini again.
    EXPECT_EQ(dialogs.messages, (std::vector<std::string>{configText, SaveFailureText(&english, macros), configText}));
}

// The texts of a menu and its sub-menus, depth first.
void MenuTexts(const QMenu& menu, QStringList& texts)
{
    for (const QAction* action : menu.actions()) {
        // An item's own text goes in ahead of those of its sub-menu. The texts are added to what
        // the list already holds.
        texts << action->text();
        if (action->menu())
            MenuTexts(*action->menu(), texts);
    }
}

// The event list's menu is built from the source texts and read in the
// interface's language; Chinese keeps them as they were.
TEST(AppTranslations, MenusSpeakTheInterfacesLanguage)
{
    EnsureQtApp();
    for (const char* language : {"zh_CN", "en"}) {
        SCOPED_TRACE(language);
        // Installed before the menu is loaded and kept until its texts have been read.
        const AppTranslations translations(language);
        PopupMenu menu;
        ASSERT_TRUE(menu.Load(EventListMenu()));
        ASSERT_NE(menu.SubMenu(0), nullptr);
        QStringList texts;
        MenuTexts(*menu.SubMenu(0), texts);
        ASSERT_FALSE(texts.isEmpty());
        for (const QString& text : texts) {
            // Looks for one character from 0x3000 to 0x9FFF, which takes in Chinese characters and
            // their punctuation, or from 0xFF00 up, where the full-width forms are.
            const bool chinese = std::any_of(text.begin(), text.end(),
                [](QChar c) { return (c.unicode() >= 0x3000 && c.unicode() <= 0x9FFF) || c.unicode() >= 0xFF00; });
            // One comparison for both languages: in Chinese each text must have such a character,
            // in English none may.
            EXPECT_EQ(chinese, std::string(language) == "zh_CN") << text.toStdString();
        }
    }
}

}  // namespace
