#include "shell/app/qt_ui.h"

#include "core/profile/save_report.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>

#include <memory>

QtUi::QtUi(Dialogs& dialogs, const Texts* texts, QObject* parent) : QObject(parent), m_dialogs(dialogs), m_texts(texts)
{ }

void QtUi::SetWindow(QWidget* window)
{
    m_window = window;
}

void QtUi::RunOnGuiThread(const std::function<void()>& work)
{
    if (QThread::currentThread() == thread()) {
        work();
        return;
    }
    // Worker threads (apply from the action thread) wait for the box to close,
    // as a modal box makes its caller wait. They stop waiting when shutdown
    // begins, unless the work has already started on the window thread.
    struct Task {
        bool started = false;
        bool done = false;
        bool abandoned = false;
    };
    auto task = std::make_shared<Task>();
    QMetaObject::invokeMethod(
        this,
        [this, task, &work] {
            {
                std::lock_guard<std::mutex> lock(m_waitMutex);
                if (task->abandoned)
                    return;
                task->started = true;
            }
            work();
            std::lock_guard<std::mutex> lock(m_waitMutex);
            task->done = true;
            m_waitCv.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(m_waitMutex);
    m_waitCv.wait(lock, [&] { return task->done || (m_closing && !task->started); });
    if (!task->done)
        task->abandoned = true;
}

void QtUi::ReleaseWaiters()
{
    std::lock_guard<std::mutex> lock(m_waitMutex);
    m_closing = true;
    m_waitCv.notify_all();
}

void QtUi::MessageBox(const std::string& text)
{
    const QString message = QString::fromStdString(text);
    RunOnGuiThread([&] { m_dialogs.ShowMessage(m_window.data(), message); });
}

void QtUi::SaveFailed(const SaveFailure& failure)
{
    const QString message = QString::fromStdString(SaveFailureText(m_texts, failure));
    RunOnGuiThread([&] {
        if (!m_openSaveFailures.insert(message).second)
            return;
        m_dialogs.ShowMessage(m_window.data(), message);
        m_openSaveFailures.erase(message);
    });
}

std::optional<std::string> QtUi::ChooseFile(const FileRequest& request)
{
    FileQuestion question;
    question.save = request.save;
    // The core names its filters in the source language.
    question.filter = QCoreApplication::translate("FileDialog", request.filter.c_str());
    question.defaultSuffix = QString::fromStdString(request.defaultExt);
    question.fileName = QString::fromStdString(request.fileName);
    question.folder = m_startFolder;
    const std::optional<QString> path = m_dialogs.ChooseFile(m_window.data(), question);
    if (!path)
        return std::nullopt;
    return path->toStdString();
}

void QtUi::Invalidate()
{
    // QWidget::update is for the window's thread only; queue it from elsewhere.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_refresh)
                m_refresh();
            else if (m_window)
                m_window->update();
        },
        Qt::QueuedConnection);
}

void QtUi::RunOnWindowThread(std::function<void()> work)
{
    // Queued even on the window thread itself, so the order of handed-over
    // work is the order it was handed over in.
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

struct QtPhaseScheduler::Run {
    std::function<int()> phase;
    std::function<void()> done;
    QTimer* timer = nullptr;
    // Deadlines follow one another, so the phases do not drift.
    std::chrono::steady_clock::time_point next;
};

QtPhaseScheduler::QtPhaseScheduler(QObject* parent) : QObject(parent)
{ }

QtPhaseScheduler::~QtPhaseScheduler()
{
    Stop();
}

void QtPhaseScheduler::Start(std::function<int()> phase, std::function<void()> done)
{
    auto run = std::make_shared<Run>();
    run->phase = std::move(phase);
    run->done = std::move(done);
    // Queued from any thread, the window thread included: a start inside a
    // pointer rule must not paint in the middle of it.
    QMetaObject::invokeMethod(
        this, [this, run] { Begin(run); }, Qt::QueuedConnection);
}

void QtPhaseScheduler::Begin(const std::shared_ptr<Run>& run)
{
    if (m_stopped)
        return;
    run->timer = new QTimer(this);
    run->timer->setSingleShot(true);
    connect(run->timer, &QTimer::timeout, this, [this, run] { Step(run); });
    run->next = std::chrono::steady_clock::now();
    m_runs.push_back(run);
    Step(run);
}

void QtPhaseScheduler::Step(const std::shared_ptr<Run>& run)
{
    const int ms = run->phase();
    if (ms < 0) {
        run->timer->deleteLater();
        run->timer = nullptr;
        std::erase(m_runs, run);
        run->done();
        return;
    }
    using namespace std::chrono;
    run->next += milliseconds(ms);
    const auto wait = duration_cast<milliseconds>(run->next - steady_clock::now()).count();
    run->timer->start(static_cast<int>(std::clamp<long long>(wait, 0, ms)));
}

void QtPhaseScheduler::Stop()
{
    m_stopped = true;
    for (const std::shared_ptr<Run>& run : m_runs) {
        delete run->timer;
        run->timer = nullptr;
    }
    m_runs.clear();
}
