#pragma once

// Reads and writes files that the user has chosen. A failure is shown in a warning box headed `title`.

#include <QByteArray>
#include <QString>

#include <optional>

class QWidget;

/// Replaces the file as a whole or not at all.
bool writeUserFile(QWidget* parent, const QString& path, const QByteArray& bytes, const QString& title);

/// The same for text, as UTF-8.
bool writeTextFile(QWidget* parent, const QString& path, const QString& text, const QString& title);

std::optional<QByteArray> readUserFile(QWidget* parent, const QString& path, const QString& title);
