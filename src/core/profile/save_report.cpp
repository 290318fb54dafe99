#include "core/profile/save_report.h"

#include "core/ports.h"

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

thread_local Pending t_pending;

std::mutex g_showingMutex;
std::set<std::string> g_showing;  // messages open right now

const char* ReasonInWords(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return "没有写入权限";
    case EROFS:
        return "文件系统只读";
    case ENOSPC:
        return "磁盘已满";
    case EDQUOT:
        return "超出磁盘配额";
    case ENOENT:
    case ENOTDIR:
        return "文件夹不存在";
    case EISDIR:
        return "同名文件夹已存在";
    case ELOOP:
        return "符号链接过多";
    case EFBIG:
        return "文件太大";
    case EIO:
        return "读写错误";
    default:
        return nullptr;
    }
}

void Show(Ui* ui, const std::string& text)
{
    if (!ui)
        return;
    {
        std::lock_guard<std::mutex> lock(g_showingMutex);
        if (!g_showing.insert(text).second)
            return;
    }
    ui->MessageBox(text);
    std::lock_guard<std::mutex> lock(g_showingMutex);
    g_showing.erase(text);
}

}  // namespace

std::string SaveFailureText(const std::string& path, int error)
{
    std::string reason;
    if (const char* words = ReasonInWords(error))
        reason = std::string(words) + " (" + std::strerror(error) + ")";
    else
        reason = error != 0 ? std::strerror(error) : "未知错误";
    return "无法保存文件：" + path + "\n" + reason;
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
