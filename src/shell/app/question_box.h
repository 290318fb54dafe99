// A question before a step that cannot be undone, in the program's dark
// style and owned by the window it is about.
#pragma once

#include <QMessageBox>
#include <QString>

#include <initializer_list>

class QWidget;

// One answer of a question: its label (with a mnemonic) and where the box
// puts it.
struct QuestionAnswer {
    QString label;
    QMessageBox::ButtonRole role;
};

// Asks text with answers, in order: the one at defaultAnswer takes Return,
// the one at escapeAnswer Esc (and the window's close). An empty title gives
// the program's name. The index of the answer chosen.
int AskQuestion(QWidget* parent, const QString& text, std::initializer_list<QuestionAnswer> answers, int defaultAnswer,
    int escapeAnswer, const QString& title = {});

// The label of a question's cancel answer.
QString CancelAnswerLabel();

// Asks text with two answers: proceed (its label with a mnemonic) and
// cancel, which is the default, so Return and Esc keep things as they are.
// An empty title gives the program's name. True when the user chose to
// proceed.
bool AskToProceed(QWidget* parent, const QString& text, const QString& proceedLabel, const QString& title = {});
