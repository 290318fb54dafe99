// Only one copy of the program may drive the mouse. The first copy listens on
// a local socket in the user's runtime folder; a second start connects, asks
// the first to show its window, and exits. Commands for scripts (--profile,
// --status, ...) go the same way: one request line, one answer line.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>
#include <optional>
#include <string>

class QLocalServer;
class QLocalSocket;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // name: a plain name (placed in the runtime folder) or an absolute path.
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the first copy (it now listens). False when
    // another copy answered; that copy has been asked to show its window.
    bool Claim();
    QString SocketPath() const { return m_path; }

    static QString DefaultSocketPath();

    // Sends one request line to the copy listening at path and waits up to
    // timeoutMs for its answer line. nullopt when no copy listens there; an
    // "error: ..." line when it took the request but gave no answer in time.
    static std::optional<std::string> Ask(const QString& path, const std::string& line, int timeoutMs);

    // Answers the request lines other than "show" (one at a time, in the
    // order they came, on this object's thread). Until one is set they are
    // refused.
    void SetRequestHandler(std::function<std::string(const std::string& line)> handler);

signals:
    // A second start asked this copy to show and restore its window.
    void showRequested();

private:
    void Accept();
    void ReadFrom(QLocalSocket* client);
    void AnswerQueued();

    QString m_path;
    QLocalServer* m_server = nullptr;
    std::function<std::string(const std::string&)> m_handler;
    // Requests wait here while one is carried out, since that may run an
    // event loop of its own during which the next one arrives.
    std::deque<std::pair<QPointer<QLocalSocket>, std::string>> m_queue;
    bool m_answering = false;
};
