#include "shell/app/question_box.h"

#include "shell/app/dark_style.h"
#include "shell/app/qt_ui.h"

#include <QCoreApplication>
#include <QPushButton>

#include <vector>

int AskQuestion(QWidget* parent, QMessageBox::Icon icon, const QString& text,
    std::initializer_list<QuestionAnswer> answers, int defaultAnswer, int escapeAnswer)
{
    QMessageBox box(icon, QtUi::Caption(), text, QMessageBox::NoButton, parent);
    box.setStyleSheet(DarkStyleSheet());
    std::vector<QPushButton*> buttons;
    for (const QuestionAnswer& answer : answers)
        buttons.push_back(box.addButton(answer.label, answer.role));
    box.setDefaultButton(buttons.at(static_cast<size_t>(defaultAnswer)));
    box.setEscapeButton(buttons.at(static_cast<size_t>(escapeAnswer)));
    box.exec();
    for (size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i])
            return static_cast<int>(i);
    return escapeAnswer;
}

QString CancelAnswerLabel()
{
    return QCoreApplication::translate("QuestionBox", "取消");
}

bool AskToProceed(QWidget* parent, const QString& text, const QString& proceedLabel)
{
    return AskQuestion(parent, QMessageBox::Warning, text,
               {{proceedLabel, QMessageBox::AcceptRole}, {CancelAnswerLabel(), QMessageBox::RejectRole}}, 1, 1)
        == 0;
}
