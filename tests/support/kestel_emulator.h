#pragma once

#include "tests/support/emulator.h"
#include "tests/support/measurement_rig.h"

#include <QStringList>

#include <map>

/// What tells one KestelVNA from another.
struct KestelModel
{
    QString board = "KestelVNA-R";
    QString version = "1.2.0"; ///< The emulator knows every sweep command, whatever this says.
    int maxPoints = 101;
    int ifBaseHz = 4000; ///< 0: old firmware that takes the bandwidth in Hz and does not report it.
    int screenWidth = 320;
    int screenHeight = 240;

    static KestelModel large() { return {"KestelVNA-R9", "1.2.0", 401, 8000, 480, 320}; }
};

/// The text console of a KestelVNA. It delivers the rig's raw reading, except that a masked scan which leaves the
/// device's own calibration on delivers the true network.
class KestelEmulator : public Emulator
{
public:
    /// Changes the lines of a reply before they are sent.
    using Tamper = std::function<void(QStringList& lines)>;

    /// The device's settings as the commands have left them.
    struct State
    {
        bool paused = false;
        int power = 255;
        int ifBandwidthHz = 1000;
        std::map<QString, int> clock;
    };

    explicit KestelEmulator(MeasurementRig& rig, KestelModel model = {});

    State state() const;
    /// The command lines received so far, empty ones left out.
    QStringList commands() const;

    /// Garbles the reply to every command that starts with `prefix`.
    void tamperWith(const QString& prefix, Tamper tamper);
    /// Makes the firmware hang for good, without even an echo, at the first command that starts with `prefix`.
    void hangAt(const QString& prefix);
    /// What "capture" sends in place of the test picture.
    void setCapture(const QByteArray& bytes);

    /// The test picture, in RGB565: red in the left half and blue in the right, with a green top row.
    static quint16 pixel(int x, int y, int width);

private:
    QByteArray receive(const QByteArray& bytes) override;
    QByteArray execute(const QString& line);
    QStringList answer(const QStringList& words);
    QStringList bandwidth(const QStringList& words);
    QStringList scan(const QStringList& words);
    QStringList dump(int columns) const;

    MeasurementRig& rig_;
    const KestelModel model_;
    State state_;
    QStringList commands_;
    QByteArray typed_;
    Sweep measured_;
    QByteArray capture_;
    std::map<QString, Tamper> tampers_;
    QString hangPrefix_;
    bool hung_ = false;
};
