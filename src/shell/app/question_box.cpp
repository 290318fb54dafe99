#include "shell/app/question_box.h"

#include "shell/app/dark_style.h"
#include "shell/app/qt_ui.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

bool AskToProceed(QWidget* parent, const QString& text, const QString& proceedLabel, const QString& title)
{
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::NoButton, parent);
    StyleMessageBox(box, title.isEmpty() ? ProgramName() : title);
    QPushButton* proceed = box.addButton(proceedLabel, QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QCoreApplication::translate("QuestionBox", "取消"), QMessageBox::RejectRole);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == proceed;
}
