/*
 * Turns a sweep into the few lines of text that the chosen analysis shows. `analysisText` rejects
 * an empty sweep and picks one builder by kind; the builder runs the numerical analysis, checks
 * whether its result is valid and formats the figures. The two best-match texts share `BestMatch`,
 * which prepares their common pieces. Only the summary and the message for an empty sweep go
 * through the translation; the other texts are in English in every language.
 */
#include "app/views/analysis_text.h"

#include "app/ui/translate.h"
#include "core/analysis/figures.h"
#include "core/analysis/marker.h"
#include "core/analysis/matching.h"
#include "core/analysis/trace_values.h"
#include "core/base/formatting.h"

namespace {

// The texts spell this limit out as "< 2", so they have to change with it.
constexpr double kVswrLimit = 2.0;
constexpr int kMaxResonances = 16;
constexpr char kTooFewPoints[] = "Not enough points.";
constexpr char kNoBand[] = "—";

QString formatFrequencyHz(double hz)
{
    return formatFrequencyCompact(hz) + "Hz";
}

QString engineering(double value, const QString& unit)
{
    return formatEngineering(value, unit, 3);
}

QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

/// The texts that the two best-match analyses share.
struct BestMatch
{
    // Needs at least one point, since the best one is read by index. `analysisText` sees to that.
    explicit BestMatch(const Sweep& data)
        : result(analyzeMatch(data, kVswrLimit))
    {
        const SweepPoint& best = data.at(result.bestIndex);
        const double db = formatValue(TraceFormat::ReturnLoss, best.s11, true, best.freq);
        frequency = formatFrequencyHz(best.freq);
        // Below 10 dB one decimal is kept, above it none: 9.54 gives "9.5" and 23.7 gives "24".
        returnLoss = fixed(db, db < 10 ? 1 : 0);
        impedance = engineering(std::abs(impedanceFromS(best.s11, true)), "Ω");
        // Filled even when no band was found, so check `result.valid` before using it.
        band = {formatFrequencyHz(result.bandLow), formatFrequencyHz(result.bandHigh),
                formatFrequencyHz(result.bandwidth), fixed(result.bandwidthPercent, 1)};
    }

    MatchResult result;
    QString frequency;
    QString returnLoss;
    QString impedance;
    QStringList band; ///< both edges, the width, and that in percent
};

QString summaryText(const Sweep& data)
{
    constexpr char kBandLine[] = "VSWR < 2: {0} – {1} ({2}, {3} %)";
    const BestMatch match(data);
    // Without a band, the part of the translated line before its first brace is reused, giving
    // "VSWR < 2: —" in English. Both cases thus need just one catalogue entry, and a translation
    // has to keep its label ahead of the first placeholder.
    return translateArgs("Best match: {0} · VSWR {1} · {2} · RL {3} dB",
                         {match.frequency, fixed(match.result.bestVswr, 3), match.impedance, match.returnLoss}) +
           '\n' +
           (match.result.valid ? translateArgs(kBandLine, match.band)
                               : translate(kBandLine).section('{', 0, 0) + kNoBand);
}

QString swrBandText(const Sweep& data)
{
    const BestMatch match(data);
    const QStringList& band = match.band;
    // The three-part and four-part `arg` calls replace all their placeholders at once, so inserted
    // text is not searched for further ones.
    return QString("Best match @ %1\nSWR %2  ·  RL %3 dB  ·  |Z| %4\nSWR < 2: %5")
        .arg(match.frequency, fixed(match.result.bestVswr, 2), match.returnLoss, match.impedance,
             match.result.valid ? QString("%1 – %2\nBW %3  (%4 %)").arg(band[0], band[1], band[2], band[3]) : kNoBand);
}

QString resonancesText(const Sweep& data)
{
    const QList<Resonance> resonances = findResonances(data, kMaxResonances);
    if (resonances.isEmpty())
        return "No S11 reactance zero crossings.";
    QString text = "Resonances (S11 X = 0):";
    for (const Resonance& resonance : resonances) {
        text += QString("\n%1  %2  R %3")
                    .arg(formatFrequencyHz(resonance.freq), QString(resonance.series ? "series" : "parallel"),
                         engineering(resonance.r, "Ω"));
    }
    return text;
}

QString lcMatchText(const Sweep& data, std::optional<double> matchHz)
{
    // The marker's frequency has priority; without one, the point of best match is used.
    const double hz = matchHz ? *matchHz : data.at(analyzeMatch(data, kVswrLimit).bestIndex).freq;
    // The impedance comes from a measured point, while the network and the heading use `hz`
    // itself. With points at 100 and 101 MHz and a marker at 100.3, the impedance is that of 100
    // MHz and the frequency shown is 100.3.
    const Complex z = impedanceFromS(data.at(nearestPointIndex(data, hz)).s11, true);
    // The imaginary part is printed as a sign and a magnitude, so that the sign can stand before
    // the "j": -12 gives "−" and then 12.
    QString text = QString("Z = %1 %2 j%3 @ %4")
                       .arg(engineering(z.real(), "Ω"), QString(z.imag() >= 0 ? "+" : "−"),
                            engineering(std::abs(z.imag()), "Ω"), formatFrequencyHz(hz));
    const QList<LNetworkSolution> solutions = lNetworkSolutions(z, hz);
    if (solutions.isEmpty())
        text += "\nNo L-network solution (R ≤ 0).";
    for (const LNetworkSolution& network : solutions) {
        // The topology's text decides which end carries the shunt element: if it starts with
        // "load", `loadShunt` is shown, otherwise `sourceShunt`.
        const QString& shunt = network.topology.startsWith("load") ? network.loadShunt : network.sourceShunt;
        text += QString("\n%1\n  shunt %2 · series %3").arg(network.topology, shunt, network.series);
    }
    return text;
}

QString filterText(const Sweep& data)
{
    // Indexed by the value of `filter.type`, so the order must match that enumeration, and a new
    // type needs a name here.
    constexpr const char* kTypeNames[] = {"bandpass", "bandstop", "lowpass", "highpass"};
    const FilterResult filter = analyzeFilter(data);
    if (!filter.valid)
        return kTooFewPoints;
    QString text = QString("%1  ·  IL %2 dB  ·  peak @ %3")
                       .arg(QString(kTypeNames[static_cast<int>(filter.type)]), fixed(filter.insertionLoss, 2),
                            formatFrequencyHz(filter.peakFreq));
    // From here on each figure is added only if it is above zero, so the text may have fewer
    // lines.
    if (filter.centre > 0) {
        text +=
            QString("\ncentre %1  ·  bw3 %2  ·  bw6 %3")
                .arg(formatFrequencyHz(filter.centre), formatFrequencyHz(filter.bw3), formatFrequencyHz(filter.bw6));
    }
    if (filter.q > 0)
        text += "\nQ " + fixed(filter.q, 1);
    // Has no line break of its own and continues whichever line came last, normally that of Q.
    if (filter.shapeFactor > 0)
        text += "  ·  60/6 dB shape " + fixed(filter.shapeFactor, 2);
    if (filter.bw60 > 0)
        text += "\nbw60 " + formatFrequencyHz(filter.bw60);
    return text;
}

QString crystalText(const Sweep& data)
{
    const CrystalResult crystal = analyzeCrystal(data);
    if (!crystal.valid)
        return "No crystal response (the -3 dB points must be inside the sweep).";
    // A parallel resonance that is not finite is shown as "…", while the other figures are still
    // given.
    QString text =
        QString("fs %1  ·  fp %2\nRm %3  ·  Lm %4  ·  Cm %5")
            .arg(formatFrequencyHz(crystal.fs), std::isfinite(crystal.fp) ? formatFrequencyHz(crystal.fp) : "…",
                 engineering(crystal.rm, "Ω"), engineering(crystal.lm, "H"), engineering(crystal.cm, "F"));
    // Cp and Q share one line, and both are left out when Cp is not finite.
    if (std::isfinite(crystal.cp))
        text += QString("\nCp %1  ·  Q %2").arg(engineering(crystal.cp, "F"), fixed(crystal.q, 0));
    return text;
}

QString cableText(const Sweep& data, double velocityFactor)
{
    const CableResult cable = analyzeCable(data, velocityFactor);
    if (!cable.valid)
        return kTooFewPoints;
    return QString("Delay %1  ·  length %2\nloss %3 dB  ·  %4 dB/100m")
        .arg(engineering(cable.delay, "s"), engineering(cable.physicalLength, "m"), fixed(cable.lossDb, 2),
             fixed(cable.lossPer100m, 2));
}

QString lcResonanceText(const Sweep& data, bool shunt)
{
    // `shunt` only selects how the sweep is evaluated; the layout of the text is the same for both
    // circuits.
    const LcResonanceResult lc = analyzeLcResonance(data, shunt);
    if (!lc.valid)
        return "No LC resonance found (the -3 dB points must be inside the sweep).";
    return QString("%1  ·  BW %2\nR %3  ·  L %4  ·  C %5  ·  Q %6")
        .arg(formatFrequencyHz(lc.f0), formatFrequencyHz(lc.bandwidth), engineering(lc.r, "Ω"), engineering(lc.l, "H"),
             engineering(lc.c, "F"), fixed(lc.q, 1));
}

} // namespace

QString analysisText(const Sweep& data, const AnalysisRequest& request)
{
    // Has to come first: the best-match and matching texts read a point by index and cannot work
    // on an empty sweep.
    if (data.isEmpty())
        return translate("No sweep data yet.");
    switch (request.kind) {
    case AnalysisKind::Off:
        return summaryText(data);
    case AnalysisKind::SwrBand:
        return swrBandText(data);
    case AnalysisKind::Resonances:
        return resonancesText(data);
    case AnalysisKind::LcMatch:
        return lcMatchText(data, request.matchHz);
    case AnalysisKind::Filter:
        return filterText(data);
    case AnalysisKind::Crystal:
        return crystalText(data);
    case AnalysisKind::Cable:
        return cableText(data, request.velocityFactor);
    case AnalysisKind::SeriesLc:
    case AnalysisKind::ShuntLc:
        return lcResonanceText(data, request.kind == AnalysisKind::ShuntLc);
    }
    // Reached only if no case matches the kind; the result is then an empty text.
    return {};
}
