/*
 * Shows a picture received from the device and writes it to a file on request. The constructor
 * takes its own copy of the pixels, from which both the preview and the PNG are made.
 */
#include "app/device/screenshot_dialog.h"

#include "app/ui/controls.h"
#include "app/ui/prompts.h"
#include "app/ui/translate.h"
#include "app/ui/user_files.h"
#include "core/device/screenshot.h"

#include <QBuffer>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// This QImage constructor only refers to the bytes of shot.rgb, so copy() is needed for image_ to
// outlive the screenshot. The rows lie without padding, and the stride is given because QImage
// would otherwise expect rows aligned to 4 bytes: a width of 321 means 963 bytes, not 964.
ScreenshotDialog::ScreenshotDialog(const Screenshot& shot, QWidget* parent)
    : QDialog(parent)
    , image_(QImage(reinterpret_cast<const uchar*>(shot.rgb.constData()), shot.width, shot.height, 3 * shot.width,
                    QImage::Format_RGB888)
                 .copy())
{
    setAttribute(Qt::WA_DeleteOnClose);
    setTranslatedTitle(this, "Device screenshot");

    auto* picture = new QLabel;
    picture->setPixmap(QPixmap::fromImage(image_));
    QPushButton* saveButton = makeButton("Save PNG...");
    connect(saveButton, &QPushButton::clicked, this, &ScreenshotDialog::save);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picture, 1, Qt::AlignCenter);
    layout->addWidget(saveButton);
}

void ScreenshotDialog::save()
{
    QBuffer png;
    image_.save(&png, "PNG");
    QWidget* window = parentWidget(); // the dialog may be closed, and so deleted, under the prompt
    const QString title = translate("Save screenshot");
    // Once the prompt returns, only locals may be used, which is why the PNG is encoded
    // beforehand.
    if (const QString path = prompts().saveFile(window, title, "screenshot.png", "PNG (*.png)"); !path.isEmpty())
        writeUserFile(window, path, png.data(), title);
}
