#include "app/ui/touchstone_import.h"

#include "app/ui/prompts.h"
#include "app/ui/status_line.h"
#include "core/files/touchstone.h"

#include <QFile>
#include <QFileInfo>

std::optional<ImportedTouchstone> importTouchstone(QWidget* parent, StatusLine& status, const QString& title)
{
    const QString path = prompts().openFile(parent, title, "Touchstone (*.s1p *.s2p)");
    if (path.isEmpty())
        return std::nullopt;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        status.show("Cannot open {0}", {path});
        return std::nullopt;
    }
    ImportedTouchstone imported;
    imported.fileName = QFileInfo(path).fileName();
    if (QString error;
        !readTouchstone(QString::fromUtf8(file.readAll()), &imported.points, &error, &imported.twoPort)) {
        prompts().warn(parent, title, error);
        return std::nullopt;
    }
    return imported;
}
