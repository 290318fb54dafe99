/*
 * Turns a failed save into a message and keeps repeated failures of one file from being reported
 * twice. SaveFailureText looks up words for the error number and fills them into one translated
 * sentence with the path. Batched swaps a SaveFailureBatch into a copy of the ports, so failures
 * reported through that copy collect in m_failures until Flush or the destructor hands them to the
 * target.
 */
#include "core/profile/save_report.h"

#include "core/files.h"
#include "core/texts.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// The whole sentence, so that a translation can put the name and the reason
// where its language wants them.
constexpr const char* kSaveFailurePattern = KVO_TR_NOOP("SaveReport", "无法保存文件：%1\n%2");

// The cause in words; empty for a cause without words of its own.
std::string ReasonInWords(const Texts* texts, int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return Translated(texts, KVO_TR("SaveReport", "没有写入权限"));
    case EROFS:
        return Translated(texts, KVO_TR("SaveReport", "文件系统只读"));
    case ENOSPC:
        return Translated(texts, KVO_TR("SaveReport", "磁盘已满"));
    case EDQUOT:
        return Translated(texts, KVO_TR("SaveReport", "超出磁盘配额"));
    case ENOENT:
    case ENOTDIR:
        return Translated(texts, KVO_TR("SaveReport", "文件夹不存在"));
    case EISDIR:
        return Translated(texts, KVO_TR("SaveReport", "同名文件夹已存在"));
    case ELOOP:
        return Translated(texts, KVO_TR("SaveReport", "符号链接过多"));
    case EFBIG:
        return Translated(texts, KVO_TR("SaveReport", "文件太大"));
    case EIO:
        return Translated(texts, KVO_TR("SaveReport", "读写错误"));
    case kNotARegularFile:
        return Translated(texts, KVO_TR("SaveReport", "不是普通文件"));
    // The empty result sends SaveFailureText to the system's own text.
    default:
        return {};
    }
}

}  // namespace

std::string SaveFailureText(const Texts* texts, const SaveFailure& failure)
{
    const int error = failure.error;
    // ENOSPC gives "磁盘已满" plus the system text in brackets, an errno without a case gives the
    // system text alone, and 0 gives "未知错误".
    std::string reason = ReasonInWords(texts, error);
    if (reason.empty())
        reason = error != 0 ? std::string(std::strerror(error)) : Translated(texts, KVO_TR("SaveReport", "未知错误"));
    else if (error != kNotARegularFile)  // whose system text names a missing device
        reason += std::string(" (") + std::strerror(error) + ")";
    return FillText(Translated(texts, {"SaveReport", kSaveFailurePattern}), {failure.path, reason});
}

SaveFailureBatch::~SaveFailureBatch()
{
    // The target must still exist here, as kept failures go out to it.
    Flush();
}

void SaveFailureBatch::Flush()
{
    // Emptied before reporting, so a failure arriving during the loop joins a fresh list instead
    // of disturbing the iteration. Without a target they are dropped.
    std::vector<SaveFailure> failures = std::exchange(m_failures, {});
    if (!m_target)
        return;
    for (const SaveFailure& failure : failures)
        m_target->SaveFailed(failure);
}

void SaveFailureBatch::SaveFailed(const SaveFailure& failure)
{
    // Only the path counts: EACCES and then ENOSPC for one file reports EACCES. After a Flush the
    // same path can be kept again.
    const bool named = std::any_of(
        m_failures.begin(), m_failures.end(), [&](const SaveFailure& kept) { return kept.path == failure.path; });
    if (!named)
        m_failures.push_back(failure);
}

void SaveFailureBatch::MessageBox(const std::string& text)
{
    if (m_target)
        m_target->MessageBox(text);
}

void SaveFailureBatch::Invalidate()
{
    if (m_target)
        m_target->Invalidate();
}

void SaveFailureBatch::RunOnWindowThread(std::function<void()> work)
{
    if (m_target)
        m_target->RunOnWindowThread(std::move(work));
}

Ports Batched(const Ports& ports, SaveFailureBatch& batch)
{
    Ports batched = ports;
    // A plain pointer, so batch must outlive the returned ports.
    if (ports.ui)
        batched.ui = &batch;
    return batched;
}
