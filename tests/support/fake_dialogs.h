// The Dialogs port of the Qt tests: it answers every question and dialog
// from plain fields the test sets and records what was asked, so a test
// scripts the user without a modal box.
#pragma once

#include "shell/app/dialogs.h"

#include <QPoint>
#include <QString>

#include <optional>
#include <string>
#include <vector>

class FakeDialogs : public Dialogs {
public:
    void ShowMessage(QWidget*, const QString& text) override { messages.push_back(text.toStdString()); }
    std::optional<QString> ChooseFile(QWidget*, const FileQuestion& question) override
    {
        files.push_back(question);
        if (!fileAnswer)
            return std::nullopt;
        return QString::fromStdString(*fileAnswer);
    }
    bool ConfirmReset(QWidget*) override
    {
        ++resetQuestions;
        return resetAnswer;
    }
    UnsavedAnswer AskAboutUnsavedEdits(QWidget*, int number) override
    {
        unsavedEditsQuestions.push_back(number);
        return unsavedEditsAnswer;
    }
    bool ConfirmMacroDelete(QWidget*, const QString& question) override
    {
        deleteQuestions.push_back(question.toStdString());
        return deleteAnswer;
    }
    MenuCommand ChooseEventCommand(QWidget*, const QPoint& globalPos) override
    {
        menusAt.push_back(globalPos);
        return menuAnswer;
    }

    // The user's answers, until the test changes them; at first the user
    // cancels everything.
    std::optional<std::string> fileAnswer;  // the path chosen; nullopt: cancelled
    bool resetAnswer = false;
    UnsavedAnswer unsavedEditsAnswer = UnsavedAnswer::Cancel;
    bool deleteAnswer = false;
    MenuCommand menuAnswer = MenuCommand::None;

    // What was asked, in order.
    std::vector<std::string> messages;
    std::vector<FileQuestion> files;
    int resetQuestions = 0;
    std::vector<int> unsavedEditsQuestions;  // the profile numbers
    std::vector<std::string> deleteQuestions;
    std::vector<QPoint> menusAt;
};
