/*
 * Holds the calibration in force, the standards being staged and the settings around them, and
 * derives from these the correction for raw sweeps. A capture goes from `captureStandard` through
 * the sweep control to `onCaptureFinished`, which stages it; `applyCalStaged` then solves what is
 * staged and commits it. Stored, recalled and electronic calibrations join the same path at
 * `installCalibration`. Changes end in `publish`, which rebuilds the correction and tells the
 * listeners, so the state has to be complete before it is called.
 */
#include "app/calibration/calibration_state.h"

#include "app/sweep/sweep_control.h"
#include "app/ui/status_line.h"
#include "app/ui/translate.h"
#include "core/analysis/port_extension_fit.h"
#include "core/base/error_text.h"
#include "core/base/log.h"
#include "core/calibration/correction.h"
#include "core/device/device_service.h"
#include "core/settings/settings.h"

#include <tuple>
#include <utility>

namespace {

constexpr char kIncomplete[] = "Calibration incomplete. Check the measured standards.";
constexpr qsizetype kMinStoredPoints = 2;

} // namespace

// The terms are computed from the member `slot`, since `measured` has been moved from by then.
// This relies on `slot` being declared before `onePort` in the class.
CalibrationState::Solved::Solved(CalibrationSlot measured, std::optional<TwelveTermCalibration> twelveTermSet)
    : slot(std::move(measured))
    , twelveTerm(std::move(twelveTermSet))
    , onePort(computeOnePortCalibration(slot))
{
}

CalibrationState::CalibrationState(DeviceService& service, SweepControl& sweeps, StatusLine& status, QObject* parent)
    : QObject(parent)
    , service_(service)
    , sweeps_(sweeps)
    , status_(status)
{
    // The state of a capture is part of what the panel shows, so a start or an end of one is
    // passed on as `changed`, with no new correction.
    connect(&sweeps, &SweepControl::capturePendingChanged, this, &CalibrationState::changed);
    connect(&sweeps, &SweepControl::captureFinished, this, &CalibrationState::onCaptureFinished);
}

Sweep CalibrationState::correctedData() const
{
    const Sweep& raw = sweeps_.lastSweep();
    // The raw sweep and the whole correction form the key of the cache, so no setter has to clear
    // it. The extension is always included here; callers that want it left out use
    // `correctedSweep`.
    return corrected_.get({{raw}, correction_}, [&] { return correctedSweep(raw, true); });
}

Sweep CalibrationState::correctedSweep(const Sweep& raw, bool withPortExtension) const
{
    const PortExtension& extension = withPortExtension ? correction_.extension : noPortExtension();
    // Valid one-port terms decide the path. Otherwise the twelve-term set is used, which is a
    // default one when no calibration applies, and the extension is still added after it.
    if (correction_.onePort.valid)
        return applyOnePortCalibration(raw, correction_.onePort, extension);
    return applyPortExtension(applyTwelveTermCalibration(correction_.twelveTerm, raw), extension);
}

CalibrationSummary CalibrationState::summary() const
{
    // While a draft exists, the slot is the draft but `termFreqs`, `available` and `twelveTerm`
    // still describe the calibration in force. A reader must not assume that the measured
    // standards and the terms belong together.
    return {.slot = staging_.draft.value_or(applied_.slot),
            .staged = staging_.standards.value_or(StagedStandards()),
            .termFreqs = applied_.onePort.freqs,
            .available = applied_.available(),
            .twelveTerm = applied_.twelveTerm.has_value(),
            .staging = staging_.underWay(),
            .switches = switches_};
}

// Storing and restoring

std::optional<StoredCalibration> CalibrationState::storedCalibration() const
{
    if (lastUsable_.freqs.size() < kMinStoredPoints)
        return std::nullopt;
    // The two parts match: a twelve-term set counts as available, so `setApplied` has copied its
    // slot into `lastUsable_` at the same time.
    return StoredCalibration{lastUsable_, portExtension_, applied_.twelveTerm};
}

std::optional<StoredCalibration> CalibrationState::profileCalibration() const
{
    if (std::optional<StoredCalibration> stored = storedCalibration()) {
        // The kit never changes a twelve-term set: it is kept for the next calibration.
        if (stored->twelveTerm)
            stored->slot.kit = kit_;
        return stored;
    }
    // Without a usable calibration, a kit or extension that differs from its default is still
    // worth keeping. It goes out with an empty grid, which `restoreCalibration` recognises.
    if (kit_ == idealKit() && portExtension_ == PortExtension())
        return std::nullopt;
    StoredCalibration settingsOnly;
    settingsOnly.slot.kit = kit_;
    settingsOnly.correction = portExtension_;
    return settingsOnly;
}

void CalibrationState::restoreCalibration(Profile profile, const std::optional<StoredCalibration>& stored)
{
    // Set before anything is installed, because `publish` looks at the profile to decide whether a
    // twelve-term set may be used.
    profile_ = profile;
    if (!stored)
        installStored({}, idealKit(), {});
    else if (stored->slot.freqs.isEmpty())
        installStored({}, stored->slot.kit, stored->correction);
    else
        installStored(Solved(stored->slot, stored->twelveTerm), stored->slot.kit, stored->correction);
}

bool CalibrationState::recallCalibration(const StoredCalibration& stored, QString* error)
{
    if (stored.twelveTerm && profile_ != Profile::Sabrel)
        return fail(error, translate("This two-port calibration requires the SabrelVNA profile."));
    // Solved on the side first. Both checks come before `installStored`, so a refusal leaves the
    // present calibration, the kit and a running staging cycle untouched.
    Solved calibration(stored.slot, stored.twelveTerm);
    if (!calibration.available())
        return fail(error, translate(kIncomplete));
    installStored(std::move(calibration), stored.slot.kit, stored.correction);
    emit committed();
    return true;
}

void CalibrationState::installElectronicCalibration(const CalibrationSlot& slot,
                                                    const std::optional<TwelveTermCalibration>& twelveTerm)
{
    commit(Solved(withPresentKit(slot), twelveTerm));
}

/// The one way in which a calibration replaces another. It ends the staging cycle.
void CalibrationState::installCalibration(Solved calibration)
{
    staging_ = {};
    // Cleared so that an unusable or empty newcomer does not leave the replaced calibration behind
    // to be stored. `setApplied` fills it again if the new one yields terms.
    lastUsable_ = {};
    setApplied(std::move(calibration));
    // A standard still being swept belongs to the cycle that has just ended.
    sweeps_.cancelCapture();
    publish();
}

/// A stored calibration brings the settings with it under which its terms were solved.
void CalibrationState::installStored(Solved calibration, const CalKit& kit, const PortExtension& extension)
{
    kit_ = kit;
    portExtension_ = extension;
    // Written directly, as `setSwitches` would publish while the old calibration is still in
    // place. A twelve-term set leaves the switch alone, and so does a slot that yields no terms.
    if (calibration.available() && !calibration.twelveTerm)
        switches_.enhanced = calibration.slot.enhanced;
    installCalibration(std::move(calibration));
}

void CalibrationState::commit(Solved calibration)
{
    installCalibration(std::move(calibration));
    emit committed();
}

void CalibrationState::setApplied(Solved calibration)
{
    // Does not publish; the caller does. When a new kit yields no terms, `lastUsable_` keeps the
    // slot that last did, and `storedCalibration` goes on returning that one.
    applied_ = std::move(calibration);
    if (applied_.available())
        lastUsable_ = applied_.slot;
}

CalibrationSlot CalibrationState::withPresentKit(CalibrationSlot slot) const
{
    slot.kit = kit_;
    slot.enhanced = switches_.enhanced;
    return slot;
}

/// Ends every change of the state.
void CalibrationState::publish()
{
    Correction correction;
    correction.extension = portExtension_;
    // With the device calibrating itself, or with apply off, the port extension is all that
    // remains. A twelve-term set under another profile falls back to the one-port terms solved
    // from its slot.
    if (switches_.apply && !switches_.device) {
        if (applied_.twelveTerm && profile_ == Profile::Sabrel)
            correction.twelveTerm = *applied_.twelveTerm;
        else
            correction.onePort = applied_.onePort;
    }
    // The new correction is in place before either signal goes out, so a listener that calls
    // `correctedData` gets the new result. Staging a standard changes the panel but not the
    // correction, and then only `changed` is sent.
    const bool different = correction != correction_;
    if (different)
        correction_ = std::move(correction);
    emit changed();
    if (different)
        emit correctionChanged();
}

// Calibrating by hand

bool CalibrationState::twoPortDevice() const
{
    return (service_.isConnected() && service_.isSabrel()) || twoPortDemo();
}

bool CalibrationState::twoPortDemo() const
{
    return service_.isConnected() && service_.isSimulator() && service_.isTwoPortDemo();
}

bool CalibrationState::capturePending() const
{
    return sweeps_.capturePending();
}

CalibrationSlot& CalibrationState::draft()
{
    // The draft starts as a copy of the applied slot, so one standard can be measured again
    // without the others. After an applied calibration with Open, Short and Load, capturing Open
    // leaves the earlier Short and Load in the draft.
    return staging_.draft ? *staging_.draft : staging_.draft.emplace(applied_.slot);
}

void CalibrationState::captureStandard(StandardIndex standard)
{
    // Asked once, so that the choice of staging area here and the one recorded for the returning
    // sweep agree.
    const bool twoPort = twoPortDevice();
    if (!sweeps_.deviceReady() || (isOnPort2(standard) && !twoPort))
        return;

    if (!twoPort)
        forgetStandard(draft(), standard);
    else if (staging_.standards)
        staging_.standards->remove(standard);

    // The demonstration has no noise, so it may well measure the same thing twice.
    const bool demo = twoPortDemo();
    // The simulated standard has to be connected before the sweep starts, or the sweep would
    // measure the previous part.
    if (demo)
        service_.setSimDut(simulatedStandard(standard));
    const auto [request, sweepId] = sweeps_.startCapture();
    // Keeps what the returning sweep is checked against: its ids, the kind of device and the sweep
    // before it. The demonstration gets an empty sweep there.
    pendingCapture_ = {
        standard, twoPort, {sweepId, request, service_.deviceKind(), demo ? Sweep() : sweeps_.lastSweep()}};
    logMessage(LogLevel::Info, QString("Queued standard capture sweep %1").arg(sweepId));
    publish();
}

void CalibrationState::onCaptureFinished(quint64 sweepId, const Sweep& points, const QString& error)
{
    // Taken out and reset in one step, so a finished capture cannot be used twice. After a fault
    // the standard stays unmeasured, because `captureStandard` has already dropped its earlier
    // measurement.
    const PendingCapture capture = std::exchange(pendingCapture_, {});
    if (const auto fault = checkCapture(capture.expected, sweepId, points, error))
        status_.warn(fault->text, fault->args);
    else
        stageCapturedStandard(capture, points);
}

void CalibrationState::stageCapturedStandard(const PendingCapture& capture, const Sweep& points)
{
    // Follows the kind recorded at the start. Two-port standards are collected as whole sweeps for
    // the solver, one-port standards go into the draft slot.
    if (capture.twoPort) {
        StagedStandards& standards = staging_.standards ? *staging_.standards : staging_.standards.emplace();
        standards.insert(capture.standard, points);
    } else {
        stageStandard(draft(), capture.standard, points);
        logMessage(LogLevel::Info, QString("Staged %1 (%2 points) — press Done (apply)")
                                       .arg(standardName(capture.standard))
                                       .arg(points.size()));
    }
    publish();
}

void CalibrationState::applyCalStaged()
{
    // A capture under way blocks the solving, as its standard would be missing. Two-port standards
    // go before a draft if both exist, and with nothing staged the call does nothing.
    if (capturePending())
        status_.show("Wait for the current sweep before capturing a standard.");
    else if (staging_.hasTwoPortStandards())
        applyTwoPort();
    else if (staging_.draft)
        applyDraft();
}

void CalibrationState::applyTwoPort()
{
    const SoltInput input = soltInput(staging_.standards.value_or(StagedStandards()), kit_);
    SoltError error;
    std::optional<TwelveTermCalibration> twelveTerm = solveTwoPortSolt(input, &error);
    // Returning before `commit` keeps the staged standards, so the user can measure the missing or
    // faulty one and try again.
    if (!twelveTerm) {
        const SoltErrorText message = soltErrorMessage(error);
        status_.warn(message.text, message.args);
        return;
    }
    // Replaces the last simulated standard by the filter, so that the sweeps after calibrating
    // have something to show.
    if (twoPortDemo())
        service_.setSimDut(SimDut::Filter);
    commit(Solved(twoPortSlot(input, kit_), std::move(twelveTerm)));
}

void CalibrationState::applyDraft()
{
    // Works on a copy of the draft with the present kit and "Enhanced response" put in, since both
    // may have changed after the draft was begun. If this yields no terms, the draft stays as it
    // was.
    Solved calibration(withPresentKit(draft()));
    if (!calibration.available()) {
        status_.warn(kIncomplete);
        return;
    }
    commit(std::move(calibration));
    logMessage(LogLevel::Info, QString("Calibration applied (%1 points)").arg(applied_.slot.freqs.size()));
}

void CalibrationState::discardCalStaged()
{
    staging_ = {};
    sweeps_.cancelCapture();
    logMessage(LogLevel::Info, "Discarded the staged standards");
    // The kit and "Enhanced response" stay as the panel shows them. What was changed during the cycle waited for its
    // end: now it acts on the calibration in force, and is stored with it.
    const bool deferred = !applied_.twelveTerm && withPresentKit(applied_.slot) != applied_.slot;
    if (deferred)
        setApplied(Solved(withPresentKit(applied_.slot)));
    publish();
    if (deferred)
        emit edited();
}

void CalibrationState::clearCal()
{
    // An empty calibration is committed like any other, which also ends the staging.
    // `storedCalibration` is empty afterwards, while `profileCalibration` still returns a kit or
    // extension that is not the default.
    commit({});
    logMessage(LogLevel::Info, "Calibration reset");
}

// What the terms depend on

void CalibrationState::setKit(const CalKit& kit)
{
    // `std::exchange` stores the new kit and hands back the old one for the comparison. `edited`
    // comes last, so whoever stores the calibration on it finds the terms already solved.
    const bool different = std::exchange(kit_, kit) != kit;
    recomputeCalibration();
    if (different)
        emit edited();
}

void CalibrationState::recomputeCalibration()
{
    // A twelve-term set cannot be solved again: the measurements of port 2 are not kept.
    if (!staging_.draft && !applied_.twelveTerm)
        setApplied(Solved(withPresentKit(applied_.slot)));
    publish();
}

void CalibrationState::toggleApply(bool on)
{
    // The three values are given by position: apply, enhanced, device. They are all `bool`, so a
    // swapped pair would compile without complaint.
    setSwitches({on, switches_.enhanced, switches_.device});
}

void CalibrationState::toggleEnhanced(bool on)
{
    // Does not use `setSwitches`, which would publish the new switch together with terms solved
    // under the old one.
    const bool different = std::exchange(switches_.enhanced, on) != on;
    recomputeCalibration();
    if (different)
        emit edited();
}

void CalibrationState::toggleDeviceCalibration(bool on)
{
    // Only switching on is checked. Switching off works without a connection too, so the user can
    // always get back to the app's calibration.
    if (on && !(service_.isConnected() && service_.deviceCalibrationAvailable())) {
        status_.show("This device cannot report its own calibration");
        switches_.device = false;
        // Published even if the switch was off before, because the box already shows the user's
        // tick and has to be set back.
        publish();
        return;
    }
    // The service is told before the new sweep is asked for, so that the sweep is measured in the
    // chosen way.
    service_.setUseDeviceCalibration(on);
    setSwitches({switches_.apply, switches_.enhanced, on});
    // The sweep on screen and one under way were measured the other way, and would be corrected twice or not at all.
    sweeps_.sweepAfresh();
}

void CalibrationState::followDevice()
{
    // A lost connection says nothing about the next device, so the switch is kept until a
    // connected one is known to lack the feature.
    if (service_.isConnected() && !service_.deviceCalibrationAvailable())
        setSwitches({switches_.apply, switches_.enhanced, false});
}

void CalibrationState::collectSettings(Settings& settings) const
{
    settings.calApply = switches_.apply;
    settings.calEnhanced = switches_.enhanced;
    settings.calDevice = switches_.device;
}

void CalibrationState::applySettings(const Settings& settings)
{
    setSwitches({settings.calApply, settings.calEnhanced, settings.calDevice});
}

void CalibrationState::setSwitches(const CalibrationSwitches& switches)
{
    // Setting the same switches again sends no signal, so repeated calls cost no redraw.
    if (std::exchange(switches_, switches) != switches)
        publish();
}

// Port extension

void CalibrationState::setPortExtension(const PortExtension& wanted)
{
    // Applied as the boxes show it and as the profile can store it.
    const PortExtension extension = wanted.clampedToLimits();
    // The clamped value is compared, so pushing further against a limit already reached neither
    // publishes nor marks anything as edited.
    if (std::exchange(portExtension_, extension) != extension) {
        publish();
        emit edited();
    }
}

void CalibrationState::addDelay(SParam param, double seconds)
{
    // Changes a copy and passes it on, so the sum is clamped like a typed value. With 100 ps on
    // S11, adding 20 ps gives 120 ps. A parameter other than S11 and S22 ends up in the S21 delay.
    PortExtension extension = portExtension_;
    if (param == SParam::S11)
        extension.s11Delay += seconds;
    else if (param == SParam::S22)
        extension.s22Delay += seconds;
    else
        extension.s21Delay += seconds;
    setPortExtension(extension);
}

void CalibrationState::measurePortExtension(StandardIndex termination)
{
    QString error;
    // Corrected without the extension, because the fit replaces the present values instead of
    // adding to them. If 100 ps is set and the line has 120 ps, the fit has to see all 120; with
    // the extension applied it would find 20 and overwrite the 100 with it.
    const Sweep points = correctedSweep(measureTermination(termination, &error), false);
    if (!error.isEmpty()) {
        status_.show("Error: {0}", {error});
        return;
    }
    // The size is tested first, as `first` and `last` need a list that is not empty. A zero span
    // gives the fit no change of phase over frequency to work from.
    if (points.size() < 2 || points.first().freq >= points.last().freq) {
        status_.show("Port extension requires a sweep with a nonzero span.");
        return;
    }

    const bool port2 = isOnPort2(termination);
    const PortExtensionFit fit =
        fitPortExtension(sweepValues(points, port2 ? SParam::S22 : SParam::S11), sweepFrequencies(points));
    PortExtension e = portExtension_;
    // `std::tie` makes a tuple of references, so the assignment below writes into `e`. Both ties
    // and the fitted values must keep the same order: delay, DC loss, loss, loss frequency. The
    // fields of the other port and the S21 delay stay as they are.
    auto fields = port2 ? std::tie(e.s22Delay, e.s22DcLossDb, e.s22LossDb, e.s22LossFreq)
                        : std::tie(e.s11Delay, e.s11DcLossDb, e.s11LossDb, e.s11LossFreq);
    fields = std::tie(fit.delay, fit.dcLossDb, fit.lossDb, fit.lossFreq);
    setPortExtension(e);
}

/// The simulator has the termination connected for just this sweep.
Sweep CalibrationState::measureTermination(StandardIndex termination, QString* error)
{
    // Remembers the simulated part to put it back afterwards. It is empty without a connection,
    // and then nothing is switched.
    const std::optional<SimDut> dut = service_.isConnected() ? service_.simDut() : std::nullopt;
    if (dut) {
        const bool open = termination == StandardIndex::Open || termination == StandardIndex::OpenPort2;
        const SimDut onOnlyPort = open ? SimDut::Open : SimDut::Short;
        service_.setSimDut(twoPortDemo() ? simulatedStandard(termination) : onOnlyPort);
    }
    // Waits for the sweep and reports a failure through `error`, so the former part is put back
    // below in that case as well.
    Sweep points = sweeps_.measureBlocking(error);
    if (dut)
        service_.setSimDut(*dut);
    return points;
}
