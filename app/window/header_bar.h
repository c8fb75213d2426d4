#pragma once

#include <QTimer>
#include <QToolBar>

class Appearance;
class CalibrationState;
class DeviceService;
class QLabel;
class QMenu;
class QPushButton;
class SweepControl;

/// The top edge of the frameless window: the connection, the main actions, the calibration badge, theme, language, menu
/// and window buttons. It drags the window, and drops its least important items when it gets narrow.
class HeaderBar : public QToolBar
{
    Q_OBJECT

public:
    HeaderBar(const DeviceService& service, SweepControl& sweeps, const CalibrationState& calibration,
              Appearance& appearance, QMenu& menu, QWidget* window);

    /// Names the connected device and offers the actions that it can take.
    void followDevice();

    /// The width of the window buttons at the bar's right end, also before the bar is first shown.
    int windowButtonsPx() const;

signals:
    void aboutRequested();
    void connectClicked();
    void simulatorClicked();
    void badgeClicked();
    /// The bar has been laid out; its window buttons take the last `windowButtonsPx` pixels.
    void fitted(int windowButtonsPx);

protected:
    bool event(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void addDeviceItems();
    void addSweepButtons();
    void addWindowButtons();
    void showSweepInfo();
    void toggleMaximized();
    void fitHeaderBar();
    bool hasUseFor(const QAction* item) const;

    const DeviceService& service_;
    SweepControl& sweeps_;

    QLabel* state_ = nullptr;
    QPushButton* connectButton_ = nullptr;
    QLabel* info_ = nullptr;
    QList<QWidget*> windowButtons_; ///< minimise, maximise, close

    QAction* stateItem_ = nullptr;
    QAction* connectItem_ = nullptr;
    QAction* simulatorItem_ = nullptr;
    QAction* sweepItem_ = nullptr;
    QAction* runItem_ = nullptr;
    QAction* infoItem_ = nullptr;
    QList<QAction*> overflow_; ///< in the order in which they give way

    QTimer fitTimer_;
    int fittedWidthHint_ = 0; ///< what the bar asked for after the last fit
};
