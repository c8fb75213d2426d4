/*
 * Turns a file picked by the user into sweep points, or into an empty optional when the choice is
 * cancelled or the reading or parsing fails.
 */
#include "app/ui/touchstone_import.h"

#include "app/ui/prompts.h"
#include "app/ui/user_files.h"
#include "core/files/touchstone.h"

#include <QFileInfo>

std::optional<ImportedTouchstone> importTouchstone(QWidget* parent, StatusLine& status, const QString& title)
{
    const QString path = prompts().openFile(parent, title, "Touchstone (*.s1p *.s2p)");
    if (path.isEmpty())
        return std::nullopt;

    const std::optional<QString> text = readTextFile(path, status);
    if (!text)
        return std::nullopt;

    ImportedTouchstone imported;
    imported.fileName = QFileInfo(path).fileName();
    // Only a parse error gets a box here, since `readTextFile` has already reported its own
    // failure.
    if (QString error; !readTouchstone(*text, &imported.points, &error, &imported.twoPort, imported.fileName)) {
        prompts().warn(parent, title, error);
        return std::nullopt;
    }
    return imported;
}
