/*
 * Builds the proposed file name and writes the PNG, with a picture taken before the question as a
 * fallback.
 */
#include "app/charts/chart_export.h"

#include "app/ui/prompts.h"

#include <QDateTime>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

QString chartImageName(int slot, const QDateTime& time)
{
    // The slot -1 of a pane without one gives C0.
    return QString("vna-C%1-%2.png").arg(std::max(slot + 1, 0)).arg(time.toString("yyyy-MM-dd-HH-mm-ss"));
}

void saveChartImage(QWidget* chart, int slot)
{
    const QString title = "Save chart as PNG";
    // Both pointers turn null if their widget is deleted while the question is open.
    const QPointer<QWidget> source = chart;
    const QPointer<QWidget> window = chart->window();
    QPixmap picture = chart->grab();

    const QString path =
        prompts().saveFile(window, title, chartImageName(slot, QDateTime::currentDateTime()), "PNG (*.png)");
    if (path.isEmpty())
        return;
    if (source)
        picture = source->grab();
    if (!picture.save(path, "PNG"))
        prompts().warn(window, title, QString("Could not write %1.").arg(path));
}
