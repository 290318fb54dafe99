#include "shell/app/question_box.h"

#include "shell/app/dark_style.h"
#include "shell/app/qt_ui.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

bool AskToProceed(QWidget* parent, const QString& text, const QString& proceedLabel)
{
    QMessageBox box(QMessageBox::Warning, QtUi::Caption(), text, QMessageBox::NoButton, parent);
    box.setStyleSheet(DarkStyleSheet());
    QPushButton* proceed = box.addButton(proceedLabel, QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QCoreApplication::translate("QuestionBox", "取消"), QMessageBox::RejectRole);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == proceed;
}
