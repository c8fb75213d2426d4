/*
 * Exercises the real modal prompts, the file helpers and the saved toast. A modal call blocks its
 * caller, so each prompt test first queues an action with whenOpen() and then opens the dialog,
 * whose own event loop runs that action. The file helpers run under ScriptedPrompts instead, which
 * records the warnings they raise.
 */
#include "app/ui/panel_window.h"
#include "app/ui/saved_toast.h"
#include "app/ui/user_files.h"
#include "tests/support/log_capture.h"
#include "tests/support/printers.h"
#include "tests/support/scripted_prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

/// Acts on the real dialog that the next prompt opens.
template <typename Dialog>
void whenOpen(const std::function<void(Dialog*)>& act)
{
    // The zero timer fires once an event loop runs, which is the one the modal dialog starts, so
    // this has to be called before the prompt. The cast gives null if the active dialog is of
    // another type.
    QTimer::singleShot(0, [act] { act(qobject_cast<Dialog*>(QApplication::activeModalWidget())); });
}

TEST(Prompts, AQuestionIsPlainTextAndOnlyYesConfirms)
{
    // NoButton stands for closing the box without an answer, which has to count as a refusal.
    for (const QMessageBox::StandardButton answer : {QMessageBox::Yes, QMessageBox::No, QMessageBox::NoButton}) {
        whenOpen<QMessageBox>([answer](QMessageBox* box) {
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            if (answer == QMessageBox::NoButton)
                box->close();
            else
                box->button(answer)->click();
        });
        EXPECT_EQ(prompts().confirm(nullptr, "Title", "<img src=x>"), answer == QMessageBox::Yes);
    }
}

TEST(Prompts, TheSaveDialogProposesTheNameAndCancellingGivesNone)
{
    whenOpen<QDialog>([](QDialog* dialog) { dialog->accept(); });
    EXPECT_TRUE(prompts().saveFile(nullptr, "Save", "no such.s1p", "Touchstone (*.s1p)").endsWith("/no such.s1p"));
    whenOpen<QDialog>([](QDialog* dialog) { dialog->reject(); });
    EXPECT_EQ(prompts().saveFile(nullptr, "Save", "no such.s1p", "Touchstone (*.s1p)"), "");
    whenOpen<QDialog>([](QDialog* dialog) { dialog->reject(); });
    EXPECT_FALSE(prompts().chooseColor(nullptr, Qt::red).isValid());
}

TEST(Prompts, LosingTheParentCancels)
{
    auto* pane = new QWidget;
    // The parent dies while saveFile() is still waiting, and the call has to return an empty name
    // as if cancelled.
    whenOpen<QDialog>([pane](QDialog*) { delete pane; });
    EXPECT_EQ(prompts().saveFile(pane, "Save", "chart.png", "PNG (*.png)"), "");
}

TEST(UserFiles, RoundTripAndReportWhatFails)
{
    const ScriptedPrompts script;
    const QTemporaryDir folder;
    EXPECT_TRUE(writeTextFile(nullptr, folder.filePath("a"), "50 Ω\n", "Save"));
    // The two bytes are Ω in UTF-8, and the line feed is stored unchanged.
    EXPECT_EQ(readUserFile(nullptr, folder.filePath("a"), "Load"), QByteArray("50 \xce\xa9\n"));
    EXPECT_TRUE(script.shown.isEmpty());

    EXPECT_FALSE(writeTextFile(nullptr, folder.filePath("gone/a"), "x", "Save"));
    EXPECT_FALSE(readUserFile(nullptr, folder.filePath("b"), "Load"));
    EXPECT_EQ(script.warnings(), QStringList({"Save: No such file or directory", "Load: No such file or directory"}));
}

TEST(SavedToast, AppearsOnceInTheMainWindowsCornerAlsoFromAPanel)
{
    const LogCapture log;
    QWidget window;
    window.resize(800, 600);
    window.show();
    showSavedToast(&window, "/a");
    // A name with markup and a %1 shows that it is neither rendered nor taken as a place for an
    // argument.
    showSavedToast(new PanelWindow("Files", &window), "/<b>%1.s1p");

    const QList<QLabel*> toasts = window.findChildren<QLabel*>("savedToast");
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_TRUE(toasts[0]->isVisible());
    // QRect's bottom right is one pixel short of the edge: 800 − 20 − 1 = 779 and 600 − 28 − 1 =
    // 571, hence margins of 20 and 28 pixels.
    EXPECT_EQ(toasts[0]->geometry().bottomRight(), QPoint(779, 571));
    EXPECT_EQ(toasts[0]->textFormat(), Qt::PlainText);
    EXPECT_EQ(log.lines(LogLevel::Info), QStringList({"Saved to /a", "Saved to /<b>%1.s1p"}));
    EXPECT_EQ(toasts[0]->text(), "Saved to /<b>%1.s1p");
}

} // namespace
