// Telling the user that a file could not be saved. The Windows program never
// noticed; here a failed save shows one message naming the file and the
// reason, and the old file stays as it was.
#pragma once

#include <string>

class Ui;

// "无法保存文件：<path>\n<reason>" in the interface's language, the reason in
// words for the usual causes and the system's text after them.
std::string SaveFailureText(const std::string& path, int error);

// Whether text is a SaveFailureText (of the same language).
bool IsSaveFailureText(const std::string& text);

// Tells the user through ui (none: nobody is told) that path could not be written. Inside a
// SaveReportScope on the same thread the message waits for the outermost
// scope to end, and each file is named once however often it failed. The
// same message is not shown again on the same ui while it is still open (a
// burst of DPI presses against a read-only file gives one box, not a queue of
// them); another ui, such as the one that hands a command's failures to its
// caller, still gets it.
void ReportSaveFailure(Ui* ui, const std::string& path, int error);

// One user action that writes several times (apply, reset): its failures are
// reported together when the outermost scope ends.
class SaveReportScope {
public:
    explicit SaveReportScope(Ui* ui);
    ~SaveReportScope();
    SaveReportScope(const SaveReportScope&) = delete;
    SaveReportScope& operator=(const SaveReportScope&) = delete;

private:
    Ui* m_ui;
};
