/*
 * Drives an EditableListBox inside a real, active dialog with key presses, clicks, wheel events
 * and direct calls, then checks the lines, the editor's state and the signals sent. Make builds
 * the window and must run before a test touches list or other, which are null until then. Both
 * signals of the list are written as strings into one log, so a single comparison covers their
 * arguments, order and number. Most ways of ending an edit share one parameterized test, while
 * sorting, missing selection and removed lines have tests of their own.
 */
#include "shell/controls/editable_list_box.h"
#include "support/qt_app.h"

#include <QDialog>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

class EditableListTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureQtApp(); }

    // A dialog (so that a stray Escape or Return would close it) with the
    // list and a second widget to take the focus.
    void Make(const QStringList& lines, bool sorted = false, bool notifyChanges = true)
    {
        // The dialog owns list and other as child widgets, so the raw pointers stay valid only as
        // long as window does.
        window = std::make_unique<QDialog>();
        window->resize(300, 300);
        list = new EditableListBox(window.get(), notifyChanges, sorted);
        list->setGeometry(10, 10, 200, 100);
        other = new QLineEdit(window.get());
        other->setGeometry(10, 150, 100, 24);
        // The lines go in before the signals are connected, so filling the list can leave nothing
        // in log.
        for (const QString& line : lines)
            list->AddLine(line);
        QObject::connect(list, &EditableListBox::rowEditChanged, [this](int index, const QString& old) {
            log.push_back("changed " + std::to_string(index) + " " + old.toStdString());
        });
        QObject::connect(list, &EditableListBox::rowEditDone, [this] { log.push_back("done"); });
        window->show();
        window->activateWindow();
        // Keyboard focus takes effect only in an active window, and the tests rely on hasFocus()
        // and QApplication::focusWidget(), so the wait comes before setFocus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        list->setFocus();
    }

    static QStringList Numbered(int n)
    {
        QStringList lines;
        for (int i = 0; i < n; ++i)
            lines << QString("line %1").arg(i);
        return lines;
    }

    // The index must name an existing row, because the item is dereferenced directly.
    QString Line(int i) const { return list->item(i)->text(); }

    std::unique_ptr<QDialog> window;
    EditableListBox* list = nullptr;
    QLineEdit* other = nullptr;
    std::vector<std::string> log;
};

TEST_F(EditableListTest, CtrlAOpensTheEditorOverTheSelectedLine)
{
    Make(Numbered(20));
    list->setCurrentRow(3);
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);

    ASSERT_TRUE(list->IsEditing());
    RowEditor* edit = list->Editor();
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(list->EditItem(), 3);
    // The editor keeps the item's left edge and width but reaches 2 pixels further up and down, so
    // a 16-pixel row gets a 20-pixel editor. The rectangles compare directly because the viewport
    // is the editor's parent.
    EXPECT_EQ(edit->geometry(), list->visualItemRect(list->item(3)).adjusted(0, -2, 0, 2));
    EXPECT_EQ(edit->parentWidget(), list->viewport());
    EXPECT_EQ(edit->text(), "line 3");
    EXPECT_EQ(edit->selectedText(), "line 3");
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_TRUE(log.empty());
}

TEST_F(EditableListTest, OtherCharactersAndClicksOpenNoEditor)
{
    Make({"apple", "banana", "cherry"});
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_C);
    EXPECT_EQ(list->currentRow(), 2);  // selects by first letter as a plain list does
    QTest::keyClick(list, Qt::Key_B, Qt::ControlModifier);
    // 2 is the control character of Ctrl+B, as 1 is that of Ctrl+A, so this tries the same refusal
    // without a key event.
    list->TypeCharacter(2);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    EXPECT_FALSE(list->IsEditing());
    EXPECT_FALSE(list->Editor()->isVisible());
    EXPECT_EQ(Line(1), "banana");
    EXPECT_TRUE(log.empty());
}

// How an edit of line 3 ends: the typed text, the line afterwards and the
// signals, in order. An end that takes the focus from the editor brings the
// second "done".
struct EndCase {
    const char* name;
    const char* typed;  // null: type nothing
    std::function<void(EditableListTest&, EditableListBox*, QLineEdit*)> end;
    const char* line3;
    // Compared as a whole, so order and repeats count: the case that clicks into the other widget
    // expects one "done", the others two.
    std::vector<std::string> expectedSignals;
};

// GoogleTest finds this overload through the namespace of EndCase and prints the case's name when
// a test fails, instead of the raw bytes of the struct.
void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << c.name;
}

class EditEndTest : public EditableListTest, public ::testing::WithParamInterface<EndCase> { };

TEST_P(EditEndTest, EndsAsExpected)
{
    const EndCase& c = GetParam();
    Make(Numbered(20));
    list->setCurrentRow(3);
    list->TypeCharacter(1);
    ASSERT_TRUE(list->IsEditing());
    if (c.typed)
        QTest::keyClicks(list->Editor(), c.typed);
    // The case performs only the closing action; the checks below are the same for every way of
    // ending, whether the text was kept or dropped.
    c.end(*this, list, other);

    EXPECT_EQ(Line(3).toStdString(), c.line3);
    EXPECT_EQ(log, c.expectedSignals);
    EXPECT_FALSE(list->IsEditing());
    EXPECT_FALSE(list->Editor()->isVisible());
    EXPECT_EQ(list->EditItem(), -1);
    // Still 20 lines: the edit replaced a line in place of adding or losing one.
    EXPECT_EQ(list->count(), 20);
    EXPECT_EQ(list->SelectedLine(), 3);
    EXPECT_TRUE(window->isVisible()) << "a key of the editor reached the dialog";
}

// One change followed by two "done", not two changes.
const std::vector<std::string> kChangedTwice = {"changed 3 line 3", "done", "done"};

INSTANTIATE_TEST_SUITE_P(Ends, EditEndTest,
    ::testing::Values(EndCase{"ReturnKeeps", "250",
                          [](auto&, auto*, auto*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); },
                          "250", kChangedTwice},
        EndCase{"EscapeCancels", "250",
            [](auto&, auto*, auto*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }, "line 3",
            {"done", "done"}},
        EndCase{"ReturnWithoutChange", nullptr,
            [](auto&, auto*, auto*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }, "line 3",
            {"done", "done"}},
        EndCase{"FocusLossKeeps", "250",
            [](auto&, auto*, QLineEdit* other) { QTest::mouseClick(other, Qt::LeftButton); }, "250",
            {"changed 3 line 3", "done"}},
        EndCase{"ScrollBarKeeps", "250",
            [](auto&, EditableListBox* list, auto*) {
                list->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            },
            "250", kChangedTwice},
        EndCase{"WheelKeeps", "250",
            [](auto&, EditableListBox* list, auto*) {
                const QPointF at(20, 20);
                // An angle delta of -120 is one wheel notch downwards. sendEvent delivers the
                // event before it returns, so the event can live on the stack.
                QWheelEvent wheel(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(list->viewport(), &wheel);
            },
            "250", kChangedTwice},
        EndCase{"ResizeKeeps", "250", [](auto&, EditableListBox* list, auto*) { list->resize(220, 120); }, "250",
            kChangedTwice}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(EditableListTest, ScrollingMovesTheListAfterTheEditEnds)
{
    Make(Numbered(20));
    list->setCurrentRow(3);
    list->TypeCharacter(1);
    QTest::keyClicks(list->Editor(), "x");
    // Read after the editor has opened and taken its text, so the difference comes from the page
    // step alone. The step must both end the edit, keeping "x", and still scroll the list.
    const int before = list->verticalScrollBar()->value();
    list->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_GT(list->verticalScrollBar()->value(), before);
    EXPECT_EQ(Line(3), "x");
}

TEST_F(EditableListTest, SortedListPlacesTheEditedLineWhereItSorts)
{
    // The expected order ignores case: "apple" comes before "Banana", although by character code
    // "B" (66) would precede "a" (97).
    Make({"date", "Banana", "apple", "cherry"}, true);
    ASSERT_EQ(list->item(0)->text(), "apple");
    ASSERT_EQ(list->item(1)->text(), "Banana");
    list->setCurrentRow(1);
    list->TypeCharacter(1);
    QTest::keyClicks(list->Editor(), "zebra");
    QTest::keyClick(list->Editor(), Qt::Key_Return);

    const QStringList expected = {"apple", "cherry", "date", "zebra"};
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(Line(i), expected[i]);
    EXPECT_EQ(list->SelectedLine(), 3);
    // The index is the line's new place and the text its old one: "Banana" was edited in row 1,
    // and "zebra" sorts behind "apple", "cherry" and "date" into row 3.
    EXPECT_EQ(log, (std::vector<std::string>{"changed 3 Banana", "done", "done"}));
}

TEST_F(EditableListTest, WithoutNotifyStyleOnlyDoneIsSent)
{
    // The second false turns off notifyChanges. The new text must still be stored; only the
    // "changed" entry disappears from the log.
    Make(Numbered(5), false, false);
    list->setCurrentRow(1);
    list->TypeCharacter(1);
    QTest::keyClicks(list->Editor(), "new");
    QTest::keyClick(list->Editor(), Qt::Key_Return);
    EXPECT_EQ(Line(1), "new");
    EXPECT_EQ(log, (std::vector<std::string>{"done", "done"}));
}

TEST_F(EditableListTest, NoSelectionOpensAnEmptyEditorThatChangesNothing)
{
    Make(Numbered(5));
    list->setCurrentRow(-1);
    ASSERT_EQ(list->SelectedLine(), -1);
    // Without a current row the editor still opens, but with zero width and EditItem() at -1, so
    // the text typed below has no line to go to.
    list->TypeCharacter(1);
    ASSERT_TRUE(list->IsEditing());
    EXPECT_EQ(list->EditItem(), -1);
    EXPECT_EQ(list->Editor()->width(), 0);
    EXPECT_EQ(list->Editor()->text(), "");
    QTest::keyClicks(list->Editor(), "x");
    QTest::keyClick(list->Editor(), Qt::Key_Return);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Line(i), QString("line %1").arg(i));
    EXPECT_EQ(log, (std::vector<std::string>{"done", "done"}));
}

TEST_F(EditableListTest, EndWithoutEditorSendsNothing)
{
    Make(Numbered(3));
    // Both arguments are tried, since neither may send "done" when no edit is open.
    list->EndEdit(true);
    list->EndEdit(false);
    EXPECT_TRUE(log.empty());
}

TEST_F(EditableListTest, LinesRemovedDuringTheEditAreNotTouched)
{
    Make(Numbered(5));
    list->setCurrentRow(4);
    list->TypeCharacter(1);
    QTest::keyClicks(list->Editor(), "x");
    // takeItem hands the item to the caller, hence the delete. With rows 4 and 3 gone, the edited
    // row 4 lies past the end of the remaining three, so ending the edit must report no change and
    // still send its "done" signals.
    delete list->takeItem(4);
    delete list->takeItem(3);
    list->EndEdit(true);
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(log, (std::vector<std::string>{"done", "done"}));
}

}  // namespace
