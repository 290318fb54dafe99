#include "core/profile/save_report.h"

#include "core/files.h"
#include "core/ports.h"
#include "core/texts.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace {

struct Pending {
    int depth = 0;
    std::vector<std::pair<std::string, int>> failures;  // first failure of each file
};

// The whole sentence, so that a translation can put the name and the reason
// where its language wants them.
constexpr const char* kSaveFailurePattern = KVO_TR_NOOP("SaveReport", "无法保存文件：%1\n%2");

thread_local Pending t_pending;

std::mutex g_showingMutex;
// Messages open right now, with the Ui each shows on: another Ui (a
// command's, which hands the failure to its caller) is told all the same.
std::set<std::pair<const Ui*, std::string>> g_showing;

// The cause in words; empty for a cause without words of its own.
std::string ReasonInWords(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return KVO_TR("SaveReport", "没有写入权限");
    case EROFS:
        return KVO_TR("SaveReport", "文件系统只读");
    case ENOSPC:
        return KVO_TR("SaveReport", "磁盘已满");
    case EDQUOT:
        return KVO_TR("SaveReport", "超出磁盘配额");
    case ENOENT:
    case ENOTDIR:
        return KVO_TR("SaveReport", "文件夹不存在");
    case EISDIR:
        return KVO_TR("SaveReport", "同名文件夹已存在");
    case ELOOP:
        return KVO_TR("SaveReport", "符号链接过多");
    case EFBIG:
        return KVO_TR("SaveReport", "文件太大");
    case EIO:
        return KVO_TR("SaveReport", "读写错误");
    case kNotARegularFile:
        return KVO_TR("SaveReport", "不是普通文件");
    default:
        return {};
    }
}

void Show(Ui* ui, const std::string& text)
{
    if (!ui)
        return;
    const std::pair<const Ui*, std::string> shown(ui, text);
    {
        std::lock_guard<std::mutex> lock(g_showingMutex);
        if (!g_showing.insert(shown).second)
            return;
    }
    ui->MessageBox(text);
    std::lock_guard<std::mutex> lock(g_showingMutex);
    g_showing.erase(shown);
}

}  // namespace

std::string SaveFailureText(const std::string& path, int error)
{
    std::string reason = ReasonInWords(error);
    if (reason.empty())
        reason = error != 0 ? std::string(std::strerror(error)) : KVO_TR("SaveReport", "未知错误");
    else if (error != kNotARegularFile)  // whose system text names a missing device
        reason += std::string(" (") + std::strerror(error) + ")";
    return FillText(KVO_TR("SaveReport", kSaveFailurePattern), {path, reason});
}

bool IsSaveFailureText(const std::string& text)
{
    return TextFitsPattern(KVO_TR("SaveReport", kSaveFailurePattern), text);
}

void ReportSaveFailure(Ui* ui, const std::string& path, int error)
{
    if (t_pending.depth > 0) {
        for (const auto& failure : t_pending.failures)
            if (failure.first == path)
                return;
        t_pending.failures.emplace_back(path, error);
        return;
    }
    Show(ui, SaveFailureText(path, error));
}

SaveReportScope::SaveReportScope(Ui* ui) : m_ui(ui)
{
    ++t_pending.depth;
}

SaveReportScope::~SaveReportScope()
{
    if (--t_pending.depth > 0)
        return;
    auto failures = std::move(t_pending.failures);
    t_pending.failures.clear();
    for (const auto& [path, error] : failures)
        Show(m_ui, SaveFailureText(path, error));
}
