#pragma once

#include <QDialog>
#include <QImage>

struct Screenshot;

/// Shows a picture of the device's screen and saves it as PNG. It deletes itself when it is closed.
class ScreenshotDialog : public QDialog
{
    Q_OBJECT

public:
    ScreenshotDialog(const Screenshot& shot, QWidget* parent);

private:
    void save();

    QImage image_;
};
