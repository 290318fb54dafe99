// Only one copy of the program may drive the mouse. The copy that takes an
// exclusive lock on a file in the user's private runtime folder is the one;
// it holds the lock for its whole life and listens on a local socket beside
// it. A second start (and a command for scripts) reaches that copy over the
// socket, after checking that the process listening there runs as this user,
// asks it to show its window (or to carry out the command), and exits. One
// request line, one answer line.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>

class QSocketNotifier;

// The folder for the socket and the lock: $XDG_RUNTIME_DIR when it is a
// folder of this user's that nobody else may enter, else <temp>/kvo-tarvo-<uid>,
// made with mode 0700 when missing and checked to be this user's private
// folder (never a link). Empty with *problem set when there is none.
QString PrivateRuntimeFolder(QString* problem);

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // name: a plain name (placed in the private runtime folder) or an
    // absolute path. The lock file is the socket's path with ".lock".
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    enum class Outcome {
        First,     // this process holds the lock and listens
        Answered,  // another copy holds the lock and answered
        Failed,    // neither: Problem() says why
    };

    // Takes the lock and listens (First), or asks the copy that holds the
    // lock to show its window (Answered). Failed when the socket cannot be
    // made (something else at its path: only a socket of this user's that
    // nobody listens on is replaced), when the lock cannot be had, or when
    // the copy holding it does not answer in a few seconds.
    Outcome Claim();
    // Takes the lock without listening (First: no copy runs, and none can
    // start while this object lives), or hands line to the copy that holds
    // the lock once that copy answers, waiting up to answerTimeoutMs for its
    // answer (Answered). A copy that holds the lock but does not listen yet
    // is given a few seconds.
    Outcome Take(const std::string& line, int answerTimeoutMs);
    // The answer line of the copy that answered Claim.
    const std::string& Answer() const { return m_answer; }
    // Why Claim failed, or why the socket could not be made.
    const QString& Problem() const { return m_problem; }
    QString SocketPath() const { return m_path; }

    // Sends one request line to the copy listening at path and waits up to
    // timeoutMs for its answer line. nullopt when no copy listens there; an
    // "error: ..." line when it took the request but gave no answer in time,
    // or when the process listening there is another user's (nothing is
    // sent to it then).
    static std::optional<std::string> Ask(const QString& path, const std::string& line, int timeoutMs);

    // Answers the request lines other than "show" (one at a time, in the
    // order they came, on this object's thread). Until one is set they wait
    // (a command given while the program starts is answered once it can be).
    void SetRequestHandler(std::function<std::string(const std::string& line)> handler);

signals:
    // A second start asked this copy to show and restore its window.
    void showRequested();

private:
    struct Connection;

    bool TakeLock();
    bool Listen();
    void ScheduleAnswer();
    void Accept();
    void Admit(int fd);
    void ReadFrom(quint64 id);
    Connection* Find(quint64 id);
    void Close(Connection* connection);
    void AnswerNext();

    QString m_path;
    QString m_problem;
    std::string m_answer;
    int m_lockFd = -1;
    int m_listenFd = -1;
    QSocketNotifier* m_notifier = nullptr;
    std::list<std::unique_ptr<Connection>> m_connections;
    std::function<std::string(const std::string&)> m_handler;
    // Requests wait here while one is carried out, since that may run an
    // event loop of its own during which the next one arrives.
    std::deque<std::pair<quint64, std::string>> m_queue;  // by connection id
    quint64 m_nextId = 1;
    bool m_answering = false;
    bool m_answerScheduled = false;
};
