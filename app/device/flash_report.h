#pragma once

// What the two firmware windows have in common.

#include <QString>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QVBoxLayout;
class QWidget;

/// The progress bar, status line and log in which a firmware window reports. The widgets belong to the window.
struct FlashReport
{
    /// Appends the three to `layout`; the log takes the spare height.
    static FlashReport addTo(QVBoxLayout* layout);

    QProgressBar* progressBar = nullptr;
    QLabel* statusLabel = nullptr;
    QPlainTextEdit* logView = nullptr;
};

/// The layout for a firmware window's contents. It keeps its spacing when the window gets its chrome.
QVBoxLayout* makeFlashWindowBody(QWidget* window);

/// A word-wrapped instruction with room for at least two lines.
QLabel* makeFlashHint(const QString& english, int maxWidth);

/// Asks for a firmware file; empty when cancelled.
QString chooseFirmwareFile(QWidget* window, const QString& filter);
