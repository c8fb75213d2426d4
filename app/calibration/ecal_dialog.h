#pragma once

#include "app/calibration/ecal_access.h"
#include "core/ecal/procedure.h"

#include <QDialog>

class DeviceService;
class PanelForm;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QProgressBar;
class QPushButton;

/// Connects to a SabrelCAL module and runs a calibration with it, on the UI thread. It accepts itself when a run has
/// succeeded; after a failed one it stays open for another try.
class ECalDialog : public QDialog
{
    Q_OBJECT

public:
    ECalDialog(DeviceService& service, double startHz, double stopHz, int points, const ECalAccess& access,
               QWidget* parent = nullptr);

    /// The result, once the dialog has been accepted. Only a two-port run has twelve terms.
    const CalibrationSlot& calibration() const { return calibration_; }
    const std::optional<TwelveTermCalibration>& twelveTerm() const { return twelveTerm_; }

private:
    void addModuleSection(PanelForm& form);
    void addCalibrationSection(PanelForm& form);
    void addRunSection(PanelForm& form);

    void fillPorts();
    QString selectedPort() const;
    void refreshPorts();
    void toggleConnect();
    void connectIfClosed();
    void showLinkState();
    void refreshSets();

    ecal::Config configuration() const;
    void runCalibration();
    ecal::Result runProcedure(const ecal::Config& config);
    void setStep(const QString& english, const QStringList& args = {});
    void showStatus(const QString& text);

    DeviceService& service_;
    double startHz_;
    double stopHz_;
    int points_;
    std::function<QStringList()> listPorts_;
    ecal::Module module_;
    CalibrationSlot calibration_;
    std::optional<TwelveTermCalibration> twelveTerm_;
    bool busy_ = false;

    QComboBox* moduleCombo_ = nullptr;
    QPushButton* connectButton_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QComboBox* setCombo_ = nullptr;
    QComboBox* port1Combo_ = nullptr;
    QComboBox* port2Combo_ = nullptr;
    QDoubleSpinBox* powerSpin_ = nullptr; ///< Only with a SabrelVNA.
    QProgressBar* progressBar_ = nullptr;
};
