// The Ui port on Qt: message boxes owned by the main window (asked through
// the window's Dialogs), repaint requests and work handed to the window
// thread, safe from any thread.
#pragma once

#include "core/ports.h"
#include "core/window/animation.h"
#include "shell/app/dialogs.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <vector>

class QTimer;

class QtUi : public QObject, public Ui {
    Q_OBJECT
public:
    // dialogs asks the user (the program's QtDialogs, a test's fake); texts:
    // the language of the save failures' messages (null: the source texts).
    explicit QtUi(Dialogs& dialogs, const Texts* texts = nullptr, QObject* parent = nullptr);

    void SetWindow(QWidget* window);
    // What a repaint request does on the window thread; without one the whole
    // window is repainted.
    void SetRefresh(std::function<void()> refresh) { m_refresh = std::move(refresh); }
    // Folder the file dialogs start in; the home folder while it does not exist.
    void SetStartFolder(const QString& folder) { m_startFolder = folder; }
    // The window's questions and dialogs.
    Dialogs& WindowDialogs() { return m_dialogs; }
    // The file dialog a window rule asked for, in the start folder, owned by
    // the window (its thread only); nullopt when the user cancels.
    std::optional<std::string> ChooseFile(const FileRequest& request);

    void MessageBox(const std::string& text) override;
    // A burst of the same failure (DPI presses against a read-only file)
    // gives one box, not a queue of them: while a message is open, the same
    // message is not shown again; once it is closed, it is.
    void SaveFailed(const SaveFailure& failure) override;
    void Invalidate() override;
    void RunOnWindowThread(std::function<void()> work) override;

    void ReleaseWaiters() override;

private:
    void RunOnGuiThread(const std::function<void()>& work);

    Dialogs& m_dialogs;
    QPointer<QWidget> m_window;
    std::function<void()> m_refresh;
    std::mutex m_waitMutex;
    std::condition_variable m_waitCv;
    bool m_closing = false;
    QString m_startFolder;
    const Texts* m_texts = nullptr;
    // Window thread: the save failures' messages open right now.
    std::set<QString> m_openSaveFailures;
};

// Animation phases on the window thread's timers: the thread that paints a
// phase is the only one it wakes. Lives on the window thread.
class QtPhaseScheduler : public QObject, public PhaseScheduler {
    Q_OBJECT
public:
    explicit QtPhaseScheduler(QObject* parent = nullptr);
    ~QtPhaseScheduler() override;

    void Start(std::function<int()> phase, std::function<void()> done) override;
    void Stop() override;

private:
    struct Run;
    void Begin(const std::shared_ptr<Run>& run);
    void Step(const std::shared_ptr<Run>& run);

    std::vector<std::shared_ptr<Run>> m_runs;
    bool m_stopped = false;
};
