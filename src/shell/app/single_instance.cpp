#include "shell/app/single_instance.h"

#include "shell/app/local_connection.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kConnectTimeoutMs = 500;
constexpr int kShowAnswerTimeoutMs = 5000;
// A copy that holds the lock makes its socket at once; this only ends the
// wait on one that hangs.
constexpr auto kHolderWait = std::chrono::seconds(10);
constexpr auto kRetryStep = std::chrono::milliseconds(20);
// No request is longer (a path is at most PATH_MAX); more is no request.
constexpr qsizetype kMaxRequestBytes = 8192;
// What one copy serves at once: a few scripts and starts. Beyond it the
// connection idle the longest makes way for a new one.
constexpr size_t kMaxConnections = 32;
// Requests of one connection waiting for their answer; a client that sends
// more before it reads is closed.
constexpr int kMaxQueuedPerConnection = 8;
// Answers a client has not read yet, beyond the one being written.
constexpr qint64 kMaxUnreadAnswerBytes = 256 * 1024;
// A connection with nothing to do is closed after this.
constexpr int kIdleMs = 5000;
constexpr int kBacklog = 64;

QString FromErrno(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Empty when path is a folder of this user's that nobody else may enter
// (checked without following a link); else what it is instead.
QString WhyNotPrivate(const QByteArray& path)
{
    struct stat st { };
    if (::lstat(path.constData(), &st) != 0)
        return FromErrno(errno);
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("it is a symbolic link");
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("it is not a folder");
    if (st.st_uid != ::geteuid())
        return QStringLiteral("it belongs to user id %1").arg(st.st_uid);
    if ((st.st_mode & 077) != 0)
        return QStringLiteral("other users may enter it (mode %1)").arg(st.st_mode & 0777, 3, 8, QLatin1Char('0'));
    return {};
}

// The user id of the process at the other end of a connected socket.
std::optional<uid_t> PeerUser(int fd)
{
    ucred cred{};
    socklen_t length = sizeof cred;
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
        return std::nullopt;
    return cred.uid;
}

bool IsShow(const std::string& line)
{
    return line == "show" || line == "show\r";
}

enum class Reply {
    NoListener,
    OtherUser,
    Answered
};

// Milliseconds from now to end, at least 0.
int MsLeft(Clock::time_point end)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits until fd is ready for events or end passes; false when it passed.
bool WaitFor(int fd, short events, Clock::time_point end)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, MsLeft(end));
        if (n > 0)
            return true;
        if (n == 0)
            return false;
        if (errno != EINTR)
            return true;  // the next read or write says what is wrong
    }
}

// A connected socket to path, or -1 when nobody listens there. A copy whose
// backlog is full is given until end.
int ConnectTo(const QString& path, Clock::time_point end)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.isEmpty() || static_cast<size_t>(name.size()) >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
    for (;;) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return fd;
        const int error = errno;
        ::close(fd);
        if ((error != EAGAIN && error != EINTR) || Clock::now() >= end)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Sends all of bytes by end; false when the peer does not take them.
bool SendAll(int fd, const std::string& bytes, Clock::time_point end)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd, POLLOUT, end) && Clock::now() < end)
            continue;
        return false;
    }
    return true;
}

// Connects to path, checks who listens there, sends line and waits for one
// answer line. text: the answer, or why there is none.
Reply Exchange(const QString& path, const std::string& line, int timeoutMs, std::string& text)
{
    const int fd = ConnectTo(path, Clock::now() + std::chrono::milliseconds(kConnectTimeoutMs));
    if (fd < 0)
        return Reply::NoListener;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // Before anything is sent: only this user's own copy may get a request
    // (a path to import) or give an answer (a status).
    const auto peer = PeerUser(fd);
    if (!peer || *peer != ::geteuid()) {
        text = "error: the process listening on " + path.toStdString()
            + (peer ? " runs as user id " + std::to_string(*peer) + ", not as this user" : " cannot be identified")
            + "; nothing was sent to it";
        return Reply::OtherUser;
    }
    if (!SendAll(fd, line + "\n", Clock::now() + std::chrono::milliseconds(kConnectTimeoutMs))) {
        text = "error: the running copy of the program did not take the command";
        return Reply::Answered;
    }
    // Bounded by the whole timeout, however the answer arrives in pieces;
    // an answer is one line, so what follows it is not read.
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string answer;
    char chunk[4096];
    while (answer.find('\n') == std::string::npos) {
        if (Clock::now() >= end || !WaitFor(fd, POLLIN, end)) {
            text = "error: the running copy of the program gave no answer in time";
            return Reply::Answered;
        }
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0) {
            answer.append(chunk, static_cast<size_t>(n));
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
            text = "error: the running copy of the program closed the connection without an answer";
            return Reply::Answered;
        }
    }
    text = answer.substr(0, answer.find('\n'));
    return Reply::Answered;
}

}  // namespace

QString PrivateRuntimeFolder(QString* problem)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && WhyNotPrivate(runtime).isEmpty())
        return QString::fromLocal8Bit(runtime);
    // No runtime folder of the user's own: a folder of the program's in the
    // temporary folder, never the shared folder itself.
    const QString folder = QDir::tempPath() + QStringLiteral("/kvo-tarvo-%1").arg(::geteuid());
    const QByteArray path = QFile::encodeName(folder);
    QString why;
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        why = FromErrno(errno);
    else
        why = WhyNotPrivate(path);
    if (why.isEmpty())
        return folder;
    if (problem)
        *problem = QStringLiteral("no private folder for the program's socket: %1: %2 (remove it, or set "
                                  "XDG_RUNTIME_DIR to a folder of your own)")
                       .arg(folder, why);
    return {};
}

struct SingleInstance::Connection {
    quint64 id = 0;
    LocalConnection* socket = nullptr;  // deleted later, since it may be in one of its signals;
                                        // its input: a request line not complete yet
    QTimer* idle = nullptr;             // a child of the socket
    int queued = 0;                     // its requests waiting for an answer
    Clock::time_point lastActive;
};

SingleInstance::SingleInstance(const QString& name, QObject* parent) : QObject(parent)
{
    if (QDir::isAbsolutePath(name)) {
        m_path = name;
    } else {
        const QString folder = PrivateRuntimeFolder(&m_problem);
        if (!folder.isEmpty())
            m_path = folder + "/" + name;
    }
}

SingleInstance::~SingleInstance()
{
    while (!m_connections.empty())
        Close(m_connections.front().get());
    if (m_listenFd >= 0) {
        // Only the copy holding the lock listens, so the socket is its own.
        ::unlink(QFile::encodeName(m_path).constData());
        ::close(m_listenFd);
    }
    if (m_lockFd >= 0)
        ::close(m_lockFd);  // lets go of the lock
}

std::optional<std::string> SingleInstance::Ask(const QString& path, const std::string& line, int timeoutMs)
{
    std::string text;
    if (Exchange(path, line, timeoutMs, text) == Reply::NoListener)
        return std::nullopt;
    return text;
}

void SingleInstance::SetRequestHandler(std::function<std::string(const std::string&)> handler)
{
    m_handler = std::move(handler);
    ScheduleAnswer();
}

bool SingleInstance::TakeLock()
{
    if (m_lockFd < 0) {
        const QByteArray lockPath = QFile::encodeName(m_path + ".lock");
        m_lockFd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
        if (m_lockFd < 0) {
            m_problem = QStringLiteral("cannot open the lock file %1: %2").arg(m_path + ".lock", FromErrno(errno));
            return false;
        }
    }
    if (::flock(m_lockFd, LOCK_EX | LOCK_NB) == 0)
        return true;
    if (errno != EWOULDBLOCK && errno != EINTR)
        m_problem = QStringLiteral("cannot lock %1: %2").arg(m_path + ".lock", FromErrno(errno));
    return false;
}

SingleInstance::Outcome SingleInstance::Take(const std::string& line, int answerTimeoutMs)
{
    if (m_path.isEmpty())
        return Outcome::Failed;
    const auto end = Clock::now() + kHolderWait;
    for (;;) {
        if (TakeLock())
            return Outcome::First;
        if (!m_problem.isEmpty())
            return Outcome::Failed;
        // The lock is held: by a copy that listens, or soon will, or by a
        // command carried out alone, which lets go of it when done.
        switch (Exchange(m_path, line, answerTimeoutMs, m_answer)) {
        case Reply::Answered:
            return Outcome::Answered;
        case Reply::OtherUser:
            m_problem = QString::fromStdString(m_answer.substr(7));
            return Outcome::Failed;
        case Reply::NoListener:
            break;
        }
        if (Clock::now() >= end) {
            m_problem = QStringLiteral("another copy of the program holds %1 but does not answer on %2")
                            .arg(m_path + ".lock", m_path);
            return Outcome::Failed;
        }
        std::this_thread::sleep_for(kRetryStep);
    }
}

SingleInstance::Outcome SingleInstance::Claim()
{
    const Outcome outcome = Take("show", kShowAnswerTimeoutMs);
    if (outcome != Outcome::First || Listen())
        return outcome;
    ::close(m_lockFd);
    m_lockFd = -1;
    return Outcome::Failed;
}

bool SingleInstance::Listen()
{
    const QByteArray path = QFile::encodeName(m_path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (static_cast<size_t>(path.size()) >= sizeof address.sun_path) {
        m_problem = QStringLiteral("the socket path %1 is too long").arg(m_path);
        return false;
    }
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    // This process holds the lock, so no copy listens: a socket of this
    // user's left there by a crashed run is replaced; anything else is not
    // the program's to remove.
    struct stat st { };
    if (::lstat(path.constData(), &st) == 0) {
        QString what;
        if (S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid()) {
            if (::unlink(path.constData()) != 0)
                what = QStringLiteral("a socket that cannot be removed (%1)").arg(FromErrno(errno));
        } else if (S_ISSOCK(st.st_mode)) {
            what = QStringLiteral("a socket of user id %1").arg(st.st_uid);
        } else if (S_ISDIR(st.st_mode)) {
            what = QStringLiteral("a folder");
        } else if (S_ISREG(st.st_mode)) {
            what = QStringLiteral("a regular file");
        } else if (S_ISLNK(st.st_mode)) {
            what = QStringLiteral("a symbolic link");
        } else {
            what = QStringLiteral("a special file");
        }
        if (!what.isEmpty()) {
            m_problem = QStringLiteral("%1 is %2, not the program's socket; remove it to start the program")
                            .arg(m_path, what);
            return false;
        }
    } else if (errno != ENOENT) {
        m_problem = QStringLiteral("cannot look at %1: %2").arg(m_path, FromErrno(errno));
        return false;
    }
    std::string problem;
    const int fd = ListenLocal(path, kBacklog, &problem);
    if (fd < 0) {
        m_problem = QString::fromLocal8Bit(problem);
        return false;
    }
    m_listenFd = fd;
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SingleInstance::Accept);
    return true;
}

void SingleInstance::Accept()
{
    AcceptLocal(m_listenFd, m_notifier, [this](int fd) { Admit(fd); });
}

void SingleInstance::Admit(int fd)
{
    // The socket file is the user's only, in a folder nobody else enters;
    // each caller is checked all the same.
    const auto peer = PeerUser(fd);
    if (!peer || *peer != ::geteuid()) {
        ::close(fd);
        return;
    }
    if (m_connections.size() >= kMaxConnections) {
        Connection* oldest = nullptr;
        for (const auto& c : m_connections)
            if (c->queued == 0 && (!oldest || c->lastActive < oldest->lastActive))
                oldest = c.get();
        if (!oldest) {
            static const char kBusy[] = "error: the program is busy with other commands; try again\n";
            [[maybe_unused]] const ssize_t sent = ::send(fd, kBusy, sizeof kBusy - 1, MSG_DONTWAIT | MSG_NOSIGNAL);
            ::close(fd);
            return;
        }
        Close(oldest);
    }
    auto connection = std::make_unique<Connection>();
    Connection* c = connection.get();
    c->id = m_nextId++;
    c->lastActive = Clock::now();
    // No more than this is read ahead of what ReadFrom took.
    c->socket = new LocalConnection(fd, 4 * kMaxRequestBytes, this);
    c->idle = new QTimer(c->socket);
    c->idle->setSingleShot(true);
    c->idle->setInterval(kIdleMs);
    const quint64 id = c->id;
    connect(c->idle, &QTimer::timeout, this, [this, id] {
        if (Connection* idle = Find(id)) {
            if (idle->queued == 0)
                Close(idle);
            else
                idle->idle->start();
        }
    });
    connect(c->socket, &LocalConnection::readyRead, this, [this, id] { ReadFrom(id); });
    connect(c->socket, &LocalConnection::closed, this, [this, id] {
        if (Connection* gone = Find(id))
            Close(gone);
    });
    c->idle->start();
    m_connections.push_back(std::move(connection));
    // What came with the connection is read at once.
    c->socket->ReadNow();
}

SingleInstance::Connection* SingleInstance::Find(quint64 id)
{
    for (const auto& c : m_connections)
        if (c->id == id)
            return c.get();
    return nullptr;
}

void SingleInstance::Close(Connection* connection)
{
    const quint64 id = connection->id;
    std::erase_if(m_queue, [id](const auto& request) { return request.first == id; });
    LocalConnection* socket = connection->socket;
    connection->idle->stop();
    socket->disconnect(this);
    socket->Abort();
    socket->deleteLater();
    m_connections.remove_if([connection](const auto& c) { return c.get() == connection; });
}

void SingleInstance::ReadFrom(quint64 id)
{
    Connection* c = Find(id);
    if (!c)
        return;
    QByteArray& buffer = c->socket->Input();
    c->lastActive = Clock::now();
    c->idle->start();
    auto refuse = [this, c](const char* why) {
        c->socket->Write(why);
        Close(c);
    };
    qsizetype end;
    while ((end = buffer.indexOf('\n')) >= 0) {
        if (end > kMaxRequestBytes)
            return refuse("error: the request is too long\n");
        if (c->queued >= kMaxQueuedPerConnection)
            return refuse("error: too many requests at once; send the next after the answer\n");
        m_queue.emplace_back(id, buffer.left(end).toStdString());
        ++c->queued;
        buffer.remove(0, end + 1);
    }
    if (buffer.size() > kMaxRequestBytes)
        return refuse("error: the request is too long\n");
    ScheduleAnswer();
}

void SingleInstance::ScheduleAnswer()
{
    if (m_answering || m_answerScheduled || m_queue.empty() || (!m_handler && !IsShow(m_queue.front().second)))
        return;
    // One request per turn of the event loop, so that the window paints and
    // takes input between the answers of a flood.
    m_answerScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_answerScheduled = false;
            AnswerNext();
        },
        Qt::QueuedConnection);
}

void SingleInstance::AnswerNext()
{
    if (m_answering || m_queue.empty())
        return;
    // A command that came while the program starts waits for it (within
    // its caller's time), as does what came after it.
    if (!m_handler && !IsShow(m_queue.front().second))
        return;
    auto [id, line] = std::move(m_queue.front());
    m_queue.pop_front();
    std::string answer;
    if (IsShow(line)) {
        answer = "ok";
        emit showRequested();
    } else {
        m_answering = true;
        answer = m_handler(line);
        m_answering = false;
    }
    // The caller may have given up meanwhile.
    if (Connection* c = Find(id)) {
        --c->queued;
        const QByteArray bytes = QByteArray::fromStdString(answer + "\n");
        if (c->socket->Unsent() > 0 && c->socket->Unsent() + bytes.size() > kMaxUnreadAnswerBytes) {
            Close(c);  // it does not read what it asked for
        } else {
            c->socket->Write(bytes);
            c->lastActive = Clock::now();
            c->idle->start();
        }
    }
    ScheduleAnswer();
}
