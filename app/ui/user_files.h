#pragma once

// Reads and writes files that the user has chosen. A failure is shown in a warning box headed `title`.

#include <QByteArray>
#include <QString>

#include <optional>

class QWidget;
class StatusLine;

/// For the status line, in English, when a file chosen for one profile arrives after another has become active.
inline constexpr char kProfileChangedMeanwhile[] =
    "Nothing was imported: another VNA profile became active while the file was chosen.";

/// Replaces the file as a whole or not at all.
bool writeUserFile(QWidget* parent, const QString& path, const QByteArray& bytes, const QString& title);

/// The same for text, as UTF-8.
bool writeTextFile(QWidget* parent, const QString& path, const QString& text, const QString& title);

std::optional<QByteArray> readUserFile(QWidget* parent, const QString& path, const QString& title);
/// The same for UTF-8 text, but a file that cannot be opened is named in the status line.
std::optional<QString> readTextFile(const QString& path, StatusLine& status);
