/*
 * Runs an automatic calibration: for each standard it switches the relay, captures a sweep, and
 * reads what that standard really does from the chosen coefficient set, interpolated onto the
 * sweep's frequencies. Readings and true values gather in one solver input. A one-port run checks
 * that they solve to plausible terms; a two-port run adds the second port and the THROUGH and
 * solves for the twelve-term result. Steps are chained so that the first failure ends the run,
 * with its reason already stored in the result.
 */
#include "core/ecal/procedure.h"

#include "core/base/error_text.h"
#include "core/base/log.h"
#include "core/calibration/port_terms.h"
#include "core/ecal/coefficient_transfer.h"

#include <cmath>

namespace ecal {

namespace {

// Progress is added as each step starts: three steps of 25 reach 75, and seven steps of 12 reach
// 84. The jump to 100 is kept for "Done".
constexpr int kOnePortStepPercent = 25;
constexpr int kTwoPortStepPercent = 12;

bool isModulePort(int port)
{
    return port >= 1 && port <= kPortCount;
}

/// The checks that the twelve-term solve makes of each port.
SoltError checkPortStandards(const CalibrationSlot& slot)
{
    for (qsizetype i = 0; i < slot.freqs.size(); ++i) {
        const std::optional<PortTerms> terms = solvePortTerms({slot.open[i], slot.shortStd[i], slot.load[i]},
                                                              {slot.stdOpen[i], slot.stdShort[i], slot.stdLoad[i]});
        // The first bad frequency point ends the check, and its index goes into the error. Terms
        // that cannot be computed are `Degenerate`; computed ones that fail the check are
        // `Implausible`.
        if (!terms || !isPlausible(*terms))
            return {terms ? SoltErrorCode::Implausible : SoltErrorCode::Degenerate, nullptr, i};
    }
    return {};
}

/// The state of one calibration. Each step returns false once it has put the reason into the result.
class Run
{
public:
    // Keeps references to the module, the configuration and the step callback, which must outlive
    // the object. One object serves one calibration, since readings, true values and progress add
    // up in its members.
    Run(Module& module, const Config& config, const SweepSource& sweep, const StepCallback& step)
        : module_(module)
        , config_(config)
        , step_(step)
        , capture_(sweep, config.startHz, config.stopHz, config.points, module.timing.wait)
    {
    }

    Result perform()
    {
        // A failed run may already have filled the slot, so `ok` has to be tested before the slot
        // is used.
        result_.ok = config_.twoPort ? calibrateTwoPorts() : calibrateOnePort();
        if (result_.ok && step_)
            step_({"Done", {}}, 100);
        return result_;
    }

private:
    bool calibrateOnePort()
    {
        if (!measurePort1())
            return false;
        // Validation and the check of the terms both work on the slot, so it is filled before it
        // is known to be good.
        fillSlot();
        if (!result_.slot.validate(&result_.error))
            return false;
        // A stuck relay, a loose cable, or relays a sweep behind (each standard then holds the reading of the one
        // before) solve to terms that no port has, even when every reading changed as a new standard should.
        const SoltError error = checkPortStandards(result_.slot);
        return error.code == SoltErrorCode::Ok || failToSolve(error);
    }

    bool calibrateTwoPorts()
    {
        // Each port ends in LOAD, which terminates it while the other is measured.
        if (!switchPort(config_.port2, Standard::Load) || !measurePort1() || !measurePort2() || !measureThrough())
            return false;
        SoltError error;
        input_.separateP2 = true;
        // The second port's reflection standards reach the result only through this solve; the
        // slot takes the reflection standards of port 1 alone.
        result_.twelveTerm = solveTwoPortSolt(input_, &error);
        if (!result_.twelveTerm)
            return failToSolve(error);
        fillSlot();
        return true;
    }

    bool measurePort1()
    {
        // The order matters: LOAD comes last, so that port 1 is terminated when a two-port run
        // goes on to port 2.
        return measureStandard(config_.port1, Standard::Open, input_.openP1, input_.actualOpenP1) &&
               measureStandard(config_.port1, Standard::Short, input_.shortP1, input_.actualShortP1) &&
               measureStandard(config_.port1, Standard::Load, input_.loadP1, input_.actualLoadP1);
    }

    bool measurePort2()
    {
        return measureStandard(config_.port2, Standard::Open, input_.openP2, input_.actualOpenP2) &&
               measureStandard(config_.port2, Standard::Short, input_.shortP2, input_.actualShortP2) &&
               measureStandard(config_.port2, Standard::Load, input_.loadP2, input_.actualLoadP2);
    }

    bool measureStandard(int port, Standard standard, Sweep& measured, QList<Complex>& actual)
    {
        const QString text = standardText(standard);
        report(config_.twoPort ? StepText{"Reading P{0} {1}...", {QString::number(port), text}}
                               : StepText{"Reading {0}...", {text}});
        // The relay must be in place before the sweep starts. The coefficients come last, so a
        // failed switch or sweep costs no block transfer.
        return switchPort(port, standard) && capture(measured) && standardCoefficients(port, standard, actual);
    }

    bool standardCoefficients(int port, Standard standard, QList<Complex>& actual)
    {
        const Block block = readCoefficients(module_, config_.coefficientSet, standardName(standard, port));
        if (block.status != BlockStatus::Ok)
            return failWith(block.error);
        // One value for each grid point, so that index i means the same frequency here and in the
        // sweep. With rows of 1.0 at 1 GHz and 0.8 at 2 GHz, a point at 1.5 GHz gets 0.9.
        for (const double f : capture_.grid())
            actual.append(block.coefficients.interpolate(block.coefficients.columns[0], f));
        return true;
    }

    bool measureThrough()
    {
        report({"Reading THROUGH...", {}});
        // One command to port 1 makes the connection, with port 2 named as the partner.
        if (!switchPort(config_.port1, Standard::Through, config_.port2) || !capture(input_.thru))
            return false;

        const Block block = readThroughCoefficients(module_, config_.coefficientSet, config_.port1, config_.port2);
        // `hasThruTrue` stays false and the list of true values stays empty. This is the only
        // missing block that does not end the calibration; one that was damaged in transfer still
        // does.
        if (block.status == BlockStatus::Empty) {
            logMessage(LogLevel::Warning, "SabrelCAL THROUGH coefficients unavailable; using an ideal THROUGH");
            return true;
        }
        if (block.status != BlockStatus::Ok)
            return failWith(block.error);

        const Coefficients& table = block.coefficients;
        for (const double f : capture_.grid()) {
            const auto column = [&](size_t k) { return table.interpolate(table.columns[k], f); };
            // The columns are already as seen from port 1, whichever direction the set stores, so
            // they go in as S11, S21, S12 and S22.
            input_.thruTrue.append({f, column(0), column(1), column(2), column(3)});
        }
        input_.hasThruTrue = true;
        return true;
    }

    bool switchPort(int port, Standard standard, int partner = 0)
    {
        QString error;
        return setPort(module_, port, standard, partner, &error) ||
               failWith(QString("SabrelCAL port %1 %2: %3").arg(QString::number(port), standardText(standard), error));
    }

    bool capture(Sweep& measured)
    {
        // An absent sweep becomes an empty one, so a failed capture and a capture without points
        // are both refused by the one test below.
        measured = capture_.captureSweep(&result_.error).value_or(Sweep());
        return !measured.isEmpty();
    }

    void fillSlot()
    {
        CalibrationSlot& slot = result_.slot;
        slot.name = QString(config_.twoPort ? "ECAL %1 (2-port)" : "ECAL %1 (1-port)").arg(config_.coefficientSet);
        slot.freqs = capture_.grid();
        slot.kit = idealKit();
        slot.open = sweepValues(input_.openP1, SParam::S11);
        slot.shortStd = sweepValues(input_.shortP1, SParam::S11);
        slot.load = sweepValues(input_.loadP1, SParam::S11);
        // A one-port run captures no THROUGH, so `input_.thru` is still empty here. `stdThru`
        // below likewise has no source values when an ideal THROUGH was assumed.
        slot.thru = sweepValues(input_.thru, SParam::S21);
        slot.thru11 = sweepValues(input_.thru, SParam::S11);
        slot.stdOpen = input_.actualOpenP1;
        slot.stdShort = input_.actualShortP1;
        slot.stdLoad = input_.actualLoadP1;
        slot.stdThru = sweepValues(input_.thruTrue, SParam::S21);
    }

    void report(const StepText& text)
    {
        percent_ += config_.twoPort ? kTwoPortStepPercent : kOnePortStepPercent;
        if (step_)
            step_(text, percent_);
    }

    bool failWith(const QString& error)
    {
        logMessage(LogLevel::Warning, error);
        return fail(&result_.error, error);
    }

    bool failToSolve(const SoltError& error)
    {
        auto [text, args] = soltErrorMessage(error);
        // The text is stored with its placeholders and arguments apart, before they are merged
        // below for the log and the plain error. With "7" as the first argument, "{0}" turns into
        // "7".
        result_.solverMessage = text;
        result_.solverArgs = args;
        for (qsizetype i = 0; i < args.size(); ++i)
            text.replace(QString("{%1}").arg(i), args[i]);
        return failWith(text);
    }

    Module& module_;
    const Config& config_;
    const StepCallback& step_;
    SettledCapture capture_;
    SoltInput input_; ///< A one-port run fills only port 1.
    int percent_ = 0;
    Result result_;
};

} // namespace

bool Config::validate(QString* error) const
{
    if (coefficientSet.trimmed().isEmpty())
        return fail(error, "No SabrelCAL coefficient set selected.");
    if (!isModulePort(port1))
        return fail(error, "SabrelCAL port 1 must be in 1..4.");
    // The second port is checked only for a two-port run; a one-port run may leave any value in
    // it.
    if (twoPort && (!isModulePort(port2) || port2 == port1))
        return fail(error, "SabrelCAL ports must be two distinct ports in 1..4.");
    // Written as a negated condition so that NaN is refused: each comparison with NaN is false. A
    // finite stop above a start of at least 0 also bounds the start.
    if (!(startHz >= 0.0 && startHz < stopHz && std::isfinite(stopHz)))
        return fail(error, "The calibration sweep needs a finite, non-zero span.");
    if (points < 2)
        return fail(error, "The calibration needs at least two frequency points.");
    if (error)
        error->clear();
    return true;
}

Result run(Module& module, const Config& config, const SweepSource& sweep, const StepCallback& step)
{
    Result refusal;
    if (!config.validate(&refusal.error))
        return refusal;
    // The temporary `Run` ends with this statement, so the references it keeps to the arguments
    // stay valid throughout.
    if (module.link.isOpen() && sweep)
        return Run(module, config, sweep, step).perform();
    refusal.error =
        module.link.isOpen() ? "No sweep source was supplied for the calibration." : "SabrelCAL is not connected.";
    return refusal;
}

} // namespace ecal
