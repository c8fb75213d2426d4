#pragma once

#include "app/charts/chart_tools.h"

/// The buttons that every pane has: save as PNG, maximise and full screen.
class PaneButtons : public ChartToolRow
{
    Q_OBJECT

public:
    explicit PaneButtons(QWidget* parent = nullptr);

    void setMaximized(bool on);
    void setFullscreen(bool on);

signals:
    void saveClicked();
    void maximizeClicked();
    void fullscreenClicked();

private:
    QToolButton* maximizeButton_ = nullptr;
    QToolButton* fullscreenButton_ = nullptr;
};
