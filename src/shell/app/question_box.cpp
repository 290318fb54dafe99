/*
 * Runs a question as a modal box and reports the chosen answer by its position in the caller's
 * list. AskToProceed is the two-answer case, with proceed at 0 and cancel at 1.
 */
#include "shell/app/question_box.h"

#include "shell/app/dark_style.h"
#include "shell/app/qt_ui.h"

#include <QCoreApplication>
#include <QPushButton>

#include <vector>

int AskQuestion(QWidget* parent, const QString& text, std::initializer_list<QuestionAnswer> answers, int defaultAnswer,
    int escapeAnswer, const QString& title)
{
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::NoButton, parent);
    StyleMessageBox(box, title.isEmpty() ? ProgramName() : title);
    // Kept in the caller's order, because the box arranges its buttons by role and platform.
    std::vector<QPushButton*> buttons;
    for (const QuestionAnswer& answer : answers)
        buttons.push_back(box.addButton(answer.label, answer.role));
    // Both indexes must be positions in answers: at() throws on others, a negative one included.
    box.setDefaultButton(buttons.at(static_cast<size_t>(defaultAnswer)));
    box.setEscapeButton(buttons.at(static_cast<size_t>(escapeAnswer)));
    box.exec();
    for (size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i])
            return static_cast<int>(i);
    // No button of the list was clicked, which counts as Esc.
    return escapeAnswer;
}

QString CancelAnswerLabel()
{
    return QCoreApplication::translate("QuestionBox", "取消");
}

bool AskToProceed(QWidget* parent, const QString& text, const QString& proceedLabel, const QString& title)
{
    return AskQuestion(parent, text,
               {{proceedLabel, QMessageBox::AcceptRole}, {CancelAnswerLabel(), QMessageBox::RejectRole}}, 1, 1, title)
        == 0;
}
