/*
 * Asks the program's modal questions with Qt dialogs, unless a replacement has been installed. The
 * questions and messages, except about(), build a dialog on the heap and pass it to run(), which
 * executes it, reads the answer and deletes it. prompts() chooses between the replacement and the
 * built-in object at each call, so a reference kept from earlier does not follow a later
 * setPrompts().
 */
#include "app/ui/prompts.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>

#include <utility>

namespace {

/// Runs the dialog, reads its answer and deletes it. Dialogs are on the heap because their parent can be deleted while
/// they are open, which counts as cancelling.
template <typename Dialog, typename Reader>
auto run(Dialog* dialog, Reader readAnswer)
{
    const QPointer<Dialog> alive(dialog);
    const int result = dialog->exec();
    using Answer = decltype(readAnswer(*dialog, result));
    // A dialog that died with its parent must not be read. The default answer then stands for
    // cancelling: an empty path, an invalid colour or false.
    Answer answer = alive ? readAnswer(*dialog, result) : Answer();
    // Harmless after the parent has deleted the dialog, as `alive` is null by then.
    delete alive;
    return answer;
}

// The result is checked first because a cancelled dialog can still name a file, such as the
// proposed one in saveFile().
QString askForPath(QFileDialog* dialog)
{
    return run(dialog, [](const QFileDialog& closed, int result) {
        return result == QDialog::Accepted ? closed.selectedFiles().value(0) : QString();
    });
}

/// True when the box was answered with Yes.
bool showBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
             QMessageBox::StandardButtons buttons = QMessageBox::Ok)
{
    // The box starts without text so that the plain format is in force before the real text
    // arrives. Otherwise Qt would guess the format, and a text containing "<b>" could be rendered
    // as markup.
    auto* box = new QMessageBox(icon, title, {}, buttons, parent);
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    return run(box, [](const QMessageBox&, int result) { return result == QMessageBox::Yes; });
}

class DialogPrompts : public Prompts
{
public:
    QString openFile(QWidget* parent, const QString& title, const QString& filter) override
    {
        auto* dialog = new QFileDialog(parent, title, {}, filter);
        dialog->setFileMode(QFileDialog::ExistingFile);
        return askForPath(dialog);
    }

    QString saveFile(QWidget* parent, const QString& title, const QString& proposedName, const QString& filter) override
    {
        auto* dialog = new QFileDialog(parent, title, {}, filter);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->selectFile(proposedName);
        return askForPath(dialog);
    }

    QString chooseFolder(QWidget* parent, const QString& title, const QString& startFolder) override
    {
        auto* dialog = new QFileDialog(parent, title, startFolder);
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        return askForPath(dialog);
    }

    QColor chooseColor(QWidget* parent, const QColor& initial) override
    {
        // Needs no look at the result, since selectedColor() is invalid unless the dialog was
        // accepted.
        return run(new QColorDialog(initial, parent),
                   [](const QColorDialog& closed, int) { return closed.selectedColor(); });
    }

    void inform(QWidget* parent, const QString& title, const QString& text) override
    {
        showBox(parent, QMessageBox::Information, title, text);
    }

    void warn(QWidget* parent, const QString& title, const QString& text) override
    {
        showBox(parent, QMessageBox::Warning, title, text);
    }

    bool confirm(QWidget* parent, const QString& title, const QString& text) override
    {
        return showBox(parent, QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No);
    }

    void about(QWidget* parent, const QString& title, const QString& html) override
    {
        QMessageBox::about(parent, title, html);
    }
};

Prompts* installed = nullptr;

} // namespace

Prompts& prompts()
{
    static DialogPrompts dialogs;
    return installed ? *installed : dialogs;
}

Prompts* setPrompts(Prompts* replacement)
{
    // Handing back the old pointer lets a caller restore it later. It is null when Qt's dialogs
    // were in use, and passing null brings them back.
    return std::exchange(installed, replacement);
}
