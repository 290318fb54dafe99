// The dialog of the profiles that follow the program in front: the rules as
// a list (program -> profile), adding one from the running programs or by
// name, the profile for other programs, and the on/off switch.
#pragma once

#include "core/profile/program_rules.h"

#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

class ProgramRulesDialog : public QDialog {
    Q_OBJECT
public:
    // unavailable: why the feature cannot work here (Wayland); the dialog
    // then says so and the switch stays off. running: the programs offered.
    ProgramRulesDialog(const ProgramRules& rules, const std::string& unavailable, std::vector<ActiveProgram> running,
        QWidget* parent = nullptr);

    // The rules as the dialog shows them now.
    ProgramRules Rules() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The new rule's line; null when the name is empty or the list is full.
    QTreeWidgetItem* AddRule(const QString& program, int profile);
    void AddAndSelect(const QString& program);
    void AddTyped();
    void AddRunning();
    void RemoveSelected();

    QCheckBox* m_enabled = nullptr;
    QTreeWidget* m_list = nullptr;
    QComboBox* m_running = nullptr;
    QLineEdit* m_name = nullptr;
    QComboBox* m_profile = nullptr;
    QComboBox* m_other = nullptr;
    std::vector<ActiveProgram> m_programs;
};
