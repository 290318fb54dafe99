// Telling the user that a file could not be saved. The Windows program never
// noticed; here a failed save shows one message naming the file and the
// reason, and the old file stays as it was. A failure travels as a value
// (SaveFailure, Ui::SaveFailed); only the one who shows it makes it a text.
#pragma once

#include "core/ports.h"

#include <string>
#include <vector>

// "无法保存文件：<path>\n<reason>" in the language of texts (null: the
// source texts), the reason in words for the usual causes and the system's
// text after them.
std::string SaveFailureText(const Texts* texts, const SaveFailure& failure);

// The failures of one user action that writes several times (apply, reset,
// deleting a macro): handed down in the ports in place of the window's Ui
// (Batched), it keeps the first failure of each file and passes everything
// else on to the window at once. Its owner flushes it when the action ends,
// so that each file is named once however often it failed; what is left goes
// out when the batch goes. Belongs to the thread of the action.
class SaveFailureBatch : public Ui {
public:
    // target: the Ui the failures and everything else go to (none: nobody is told).
    explicit SaveFailureBatch(Ui* target) : m_target(target) { }
    ~SaveFailureBatch() override;
    SaveFailureBatch(const SaveFailureBatch&) = delete;
    SaveFailureBatch& operator=(const SaveFailureBatch&) = delete;

    // Reports the failures kept so far to the target, in the order they came.
    void Flush();

    void SaveFailed(const SaveFailure& failure) override;
    void MessageBox(const std::string& text) override;
    void Invalidate() override;
    void RunOnWindowThread(std::function<void()> work) override;

private:
    Ui* m_target;
    std::vector<SaveFailure> m_failures;  // the first failure of each file
};

// ports with batch in place of their Ui; ports without a Ui stay without.
Ports Batched(const Ports& ports, SaveFailureBatch& batch);

// Through ui, when there is one.
inline void ReportSaveFailure(Ui* ui, const SaveFailure& failure)
{
    if (ui)
        ui->SaveFailed(failure);
}
