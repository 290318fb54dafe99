// The dialog of the profiles that follow the program in front: what it was
// given comes back, rules are added from the running programs or by name and
// removed, and where the feature cannot work it says so and stays off.
#include "shell/app/program_rules_dialog.h"
#include "support/qt_app.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

QPushButton* Button(QWidget& dialog, const QString& prefix)
{
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->text().startsWith(prefix))
            return b;
    return nullptr;
}

TEST(ProgramRulesDialog, AddsChoosesAndRemovesRules)
{
    EnsureQtApp();
    ProgramRules rules;
    rules.enabled = true;
    rules.otherProfile = 4;
    rules.rules = {{"steam", 3}};
    const std::vector<ActiveProgram> running
        = {{"Navigator", "firefox", "/usr/lib/firefox-esr/firefox-esr", "firefox-esr", "Mozilla Firefox"},
            {"xterm", "XTerm", "", "", "xterm"}};
    ProgramRulesDialog dialog(rules, "", running);
    ProgramRules shown = dialog.Rules();
    EXPECT_TRUE(shown.enabled);
    EXPECT_EQ(shown.otherProfile, 4);
    ASSERT_EQ(shown.rules.size(), 1u);
    EXPECT_EQ(shown.rules[0].program, "steam");
    EXPECT_EQ(shown.rules[0].profile, 3);

    auto* profile = dialog.findChild<QComboBox*>("Profile");
    auto* list = dialog.findChild<QTreeWidget*>("Rules");
    ASSERT_TRUE(profile && list);
    list->setCurrentItem(nullptr);
    profile->setCurrentIndex(profile->findData(2));
    Button(dialog, QString::fromUtf8("添加运行中的程序"))->click();  // the first running program
    auto* name = dialog.findChild<QLineEdit*>("ProgramName");
    QTest::keyClicks(name, " mygame ");
    QTest::keyClick(name, Qt::Key_Return);
    shown = dialog.Rules();
    ASSERT_EQ(shown.rules.size(), 3u);
    EXPECT_EQ(shown.rules[1].program, "firefox-esr");
    EXPECT_EQ(shown.rules[2].program, "mygame");
    EXPECT_EQ(shown.rules[2].profile, 2);
    // The rule just added is the selected one, whose profile the box shows and changes.
    EXPECT_EQ(list->currentItem(), list->topLevelItem(2));
    profile->setCurrentIndex(profile->findData(4));
    EXPECT_EQ(dialog.Rules().rules[2].profile, 4);

    // The profile box changes the selected rule; remove takes it away.
    list->setCurrentItem(list->topLevelItem(0));
    profile->setCurrentIndex(profile->findData(5));
    EXPECT_EQ(dialog.Rules().rules[0].profile, 5);
    Button(dialog, QString::fromUtf8("删除"))->click();
    shown = dialog.Rules();
    ASSERT_EQ(shown.rules.size(), 2u);
    EXPECT_EQ(shown.rules[0].program, "firefox-esr");
}

TEST(ProgramRulesDialog, SaysWhyItCannotWorkAndStaysOff)
{
    EnsureQtApp();
    ProgramRules rules;
    rules.enabled = true;
    ProgramRulesDialog dialog(rules, "Wayland 会话无法得知前台程序，按程序切换配置不可用", {});
    auto* note = dialog.findChild<QLabel*>("Unavailable");
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->text().startsWith("Wayland"));
    auto* enabled = dialog.findChild<QCheckBox*>();
    ASSERT_TRUE(enabled);
    EXPECT_FALSE(enabled->isEnabled());
    EXPECT_FALSE(dialog.Rules().enabled);
    EXPECT_FALSE(Button(dialog, QString::fromUtf8("添加运行中的程序"))->isEnabled()) << "nothing running is known";
}

}  // namespace
