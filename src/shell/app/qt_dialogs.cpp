/*
 * Asks the user things in modal boxes and hands back plain values: a path, a yes or no, an enum.
 * The message box and the file dialog are built on the stack, styled and run until the user closes
 * them; the questions go through question_box, which answers with a button's index or a bool. The
 * event menu is the one object kept between calls.
 */
#include "shell/app/qt_dialogs.h"

#include "shell/app/dark_style.h"
#include "shell/app/question_box.h"
#include "shell/controls/menus.h"
#include "shell/controls/popup_menu.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

// Defined here, where PopupMenu is a complete type: the header only declares it, and the
// unique_ptr member needs the whole type to delete it.
QtDialogs::QtDialogs() = default;
QtDialogs::~QtDialogs() = default;

void QtDialogs::ShowMessage(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, parent);
    StyleMessageBox(box);
    box.exec();
}

std::optional<QString> QtDialogs::ChooseFile(QWidget* parent, const FileQuestion& question)
{
    // A folder that is not there would be taken for a file name in its parent.
    const QString folder = QFileInfo(question.folder).isDir() ? question.folder : QDir::homePath();
    QFileDialog dialog(parent, QString(), folder, question.filter);
    // Qt's own dialog, so that the program's dark style reaches it.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    StyleFileDialog(dialog);
    dialog.setAcceptMode(question.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile lets a save name a file that does not exist yet; opening takes only one that does.
    dialog.setFileMode(question.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!question.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(question.defaultSuffix);
    if (!question.fileName.isEmpty())
        dialog.selectFile(question.fileName);
    // Cancelling and accepting without a file both give nullopt, so first() is not reached with an
    // empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

bool QtDialogs::ConfirmReset(QWidget* parent)
{
    // Cancel is the default: Return and Esc keep the user's profiles.
    return AskToProceed(parent,
        QCoreApplication::translate(
            "MainWindow", "恢复默认将改写全部5个配置和宏文件 Macro.dat，当前的设置和宏将丢失。\n是否继续？"),
        QCoreApplication::translate("MainWindow", "继续(&C)"), QCoreApplication::translate("MainWindow", "恢复默认"));
}

UnsavedAnswer QtDialogs::AskAboutUnsavedEdits(QWidget* parent, int number)
{
    // Return saves: nothing is lost by the key pressed without looking.
    const int answer = AskQuestion(parent,
        QCoreApplication::translate("MainWindow", "配置 %1 有未保存的修改。\n是否保存？").arg(number),
        {{QCoreApplication::translate("MainWindow", "保存(&S)"), QMessageBox::AcceptRole},
            {QCoreApplication::translate("MainWindow", "不保存(&D)"), QMessageBox::DestructiveRole},
            {CancelAnswerLabel(), QMessageBox::RejectRole}},
        0, 2);
    // In the order of the buttons above, since AskQuestion returns a button's position: 1, the
    // second button, gives Discard, and Esc returns 2, so Cancel. Moving a button means moving its
    // entry here.
    constexpr UnsavedAnswer answers[] = {UnsavedAnswer::Save, UnsavedAnswer::Discard, UnsavedAnswer::Cancel};
    return answers[answer];
}

bool QtDialogs::ConfirmMacroDelete(QWidget* parent, const QString& question)
{
    return AskToProceed(parent, question, QCoreApplication::translate("AdvancedPage", "删除(&D)"));
}

MenuCommand QtDialogs::ChooseEventCommand(QWidget*, const QPoint& globalPos)
{
    if (!m_eventMenu) {
        m_eventMenu = std::make_unique<PopupMenu>();
        m_eventMenu->Load(EventListMenu());
        m_eventMenu->SetStyleSheet(DarkStyleSheet());
    }
    return m_eventMenu->Choose(0, globalPos);
}
