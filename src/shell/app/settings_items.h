// The items the window menu and the tray menu share: the start at login (the
// XDG autostart entry) and the dialog of the profiles that follow the program
// in front. Each view adds them to its own menu; neither knows the other.
#pragma once

#include <QObject>

#include <functional>
#include <string>

class QAction;
class QMenu;
class QWidget;
class Ui;

class SettingsItems : public QObject {
    Q_OBJECT
public:
    // ui tells a failed write of the autostart entry.
    explicit SettingsItems(Ui* ui, QObject* parent = nullptr);

    // The autostart entry the start-at-login item writes or removes.
    void SetLoginStart(std::string path, std::string entryText);
    bool LoginStartEnabled() const;
    // Writes or removes the entry; a failure is shown in a message box.
    void SetLoginStartEnabled(bool enabled);

    // Opens the dialog of the profiles that follow the program in front over
    // its parent (none: the item does nothing).
    void SetProgramRulesEditor(std::function<void(QWidget* parent)> edit);

    // Adds the two items to menu, the dialog opening over dialogParent;
    // the start-at-login item, for its mark.
    QAction* AddTo(QMenu& menu, QWidget* dialogParent);

private:
    Ui* m_ui;
    std::string m_loginStartPath;
    std::string m_loginStartText;
    std::function<void(QWidget*)> m_editProgramRules;
};
