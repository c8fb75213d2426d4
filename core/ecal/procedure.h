#pragma once

// A whole electronic calibration: switch to each standard, sweep it, read what it really does, solve.

#include "core/calibration/calibration_slot.h"
#include "core/calibration/solt.h"
#include "core/ecal/module.h"
#include "core/ecal/settled_capture.h"

#include <functional>
#include <optional>

namespace ecal {

struct Config
{
    QString coefficientSet;
    int port1 = 1; ///< the module port wired to the analyser's port 1
    int port2 = 2; ///< likewise; only looked at with `twoPort`
    double startHz = 1e7;
    double stopHz = 1e8;
    int points = 21;
    bool twoPort = false;

    /// Success clears `error`.
    bool validate(QString* error = nullptr) const;
};

/// An English template with "{0}", "{1}" and its arguments, for the interface to translate.
struct StepText
{
    QString text;
    QStringList args;
};

using StepCallback = std::function<void(const StepText& step, int percent)>;

struct Result
{
    bool ok = false;
    QString error; ///< in English
    /// When the measured standards could not be solved: `error` as a template for translation, and its arguments.
    QString solverMessage;
    QStringList solverArgs;

    CalibrationSlot slot;                            ///< to be used only when `ok`
    std::optional<TwelveTermCalibration> twelveTerm; ///< from a successful two-port run
};

/// Calibrates with a connected module, blocking until it is done. `step` may be empty. The relays stay as the run
/// leaves them, whatever its outcome: call `resetRelays` afterwards.
Result run(Module& module, const Config& config, const SweepSource& sweep, const StepCallback& step = {});

} // namespace ecal
