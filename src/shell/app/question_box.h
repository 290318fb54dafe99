// A question before a step that cannot be undone, in the program's dark
// style and owned by the window it is about.
#pragma once

#include <QString>

class QWidget;

// Asks text with two answers: proceed (its label with a mnemonic) and
// cancel, which is the default, so Return and Esc keep things as they are.
// An empty title gives the program's name. True when the user chose to
// proceed.
bool AskToProceed(QWidget* parent, const QString& text, const QString& proceedLabel, const QString& title = {});
