#pragma once

#include <QList>
#include <QWidget>

class PanelWindow;
class QPushButton;

/// The big buttons at the window's right edge. Each opens its panel beside the column and closes the others.
class SideColumn : public QWidget
{
    Q_OBJECT

public:
    /// The buttons stand in the order of `panels`, which must outlive the column.
    explicit SideColumn(const QList<PanelWindow*>& panels, QWidget* parent = nullptr);

    /// What a click on the panel's button does.
    void togglePanel(PanelWindow& panel);
    /// Leaves a panel that is open as it is.
    void openPanel(PanelWindow& panel);
    void hidePanels();

    /// Lines the buttons up with the header's window buttons, which take the window's last `widthPx` pixels. The
    /// column stays wide enough for its titles.
    void alignWithWindowButtons(int widthPx);

private:
    struct Tab
    {
        QPushButton* button;
        PanelWindow* panel;
    };

    QList<Tab> tabs_;
};
