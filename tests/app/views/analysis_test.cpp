/*
 * Compares the analysis text with figures worked out from known circuits. A test measures a
 * simulated or computed device, picks an analysis through the combo box and reads numbers out of
 * the displayed text with figure(). The last test calls analysisText() directly, to cover sweeps
 * from which nothing can be derived.
 */
#include "app/views/analysis_text.h"
#include "app/views/analysis_view.h"
#include "core/base/units.h"
#include "tests/app/views/readout_bench.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>

using testing::HasSubstr;
using testing::StartsWith;

namespace {

class AnalysisTest : public ReadoutTest
{
protected:
    std::string shown() const { return rig.get<AnalysisView>().toPlainText().toStdString(); }

    std::string analyse(const QString& kind) const
    {
        choose("analysisCombo", kind);
        return shown();
    }

    /// The number that stands for "#" in the shown text; NaN when there is no such place.
    double figure(QString pattern) const
    {
        // Only "#" is replaced, so the rest still acts as a regular expression: the dot in "L #
        // .H" accepts any unit prefix. Without a match the NaN makes EXPECT_NEAR fail.
        const auto match = QRegularExpression(pattern.replace("#", "([0-9.]+)")).match(QString::fromStdString(shown()));
        return match.hasMatch() ? match.captured(1).toDouble() : kNaN;
    }
};

// 38 Ω + j532 Ω × (f/f0 − f0/f): SWR 50/38 at f0, and 2 where |X| = 28.4 Ω.
TEST_F(AnalysisTest, FindsTheMatchOfTheAntenna)
{
    EXPECT_EQ(shown(), "No sweep data yet.");
    measureAntenna();
    // The reflection is (50 − 38) / (50 + 38) = 0.136, a return loss of 17.3 dB that is shown as
    // 17.
    EXPECT_THAT(shown(), StartsWith("Best match: 435MHz · VSWR 1.316 · 38.0 Ω · RL 17 dB\nVSWR < 2: "));
    EXPECT_NEAR(figure("2: #MHz"), 423.6, 0.1);
    EXPECT_NEAR(figure("– #MHz"), 446.8, 0.1);

    EXPECT_THAT(analyse("SWR band"),
                StartsWith("Best match @ 435MHz\nSWR 1.32  ·  RL 17 dB  ·  |Z| 38.0 Ω\nSWR < 2: "));
    // The width follows from the same circuit: 435 MHz × 28.4 / 532 = 23.2 MHz.
    EXPECT_NEAR(figure("BW #MHz"), 23.2, 0.1);
    EXPECT_EQ(analyse("Resonances"), "Resonances (S11 X = 0):\n435MHz  series  R 38.0 Ω");
}

TEST_F(AnalysisTest, MatchesAtTheSelectedMarkerOrElseAtTheBestPoint)
{
    measureAntenna();
    // With no marker left, the match is computed at the point of lowest SWR.
    rig.click("Markers", "All off");
    // Q = √(50/38 − 1) = 0.562, so the series part needs 38 × 0.562 = 21.4 Ω, or 7.81 nH at 435
    // MHz, and the shunt part 50 / 0.562 = 89 Ω, or 4.11 pF. The second network swaps the signs of
    // both reactances.
    EXPECT_THAT(analyse("L/C match"),
                testing::AllOf(HasSubstr("@ 435MHz\n"), HasSubstr("shunt C 4.11 pF · series L 7.81 nH"),
                               HasSubstr("shunt L 32.6 nH · series C 17.1 pF")));

    // f/f0 − f0/f is −0.0463 here, and times 532 Ω that gives the −24.7 Ω.
    rig.type(rig.get<QLineEdit>("markerFreqEdit"), "425.04");
    EXPECT_THAT(shown(), StartsWith("Z = 38.0 Ω − j24.7 Ω @ 425.04MHz\n"));
}

TEST_F(AnalysisTest, MeasuresTheCrystal)
{
    // The points are 50 Hz apart, and the tolerance on the resonance is two such steps.
    measure(SimDut::Crystal, 9.99, 10.04, 1001);
    analyse("Crystal (S21)");
    EXPECT_NEAR(figure("fs #MHz"), 10, 1e-4);
    EXPECT_NEAR(figure("Rm # Ω"), 20, 0.2);
    EXPECT_NEAR(figure("Lm # mH"), 10, 0.1);
    EXPECT_NEAR(figure("Cp # pF"), 4, 0.04);
}

TEST_F(AnalysisTest, MeasuresTheFilter)
{
    measure(SimDut::Filter, 50, 350, 1001);
    EXPECT_THAT(analyse("Filter (S21)"), StartsWith("bandpass  ·  IL "));
    // The points are 0.3 MHz apart, so the tolerance asks for edges located between them.
    EXPECT_NEAR(figure("centre #MHz"), 145, 0.05);
    EXPECT_NEAR(figure("bw3 #MHz"), 12, 0.05);
}

TEST_F(AnalysisTest, MeasuresTheCableWithItsVelocityFactor)
{
    auto& velocityFactor = rig.get<QDoubleSpinBox>("cableVfSpin");
    measure(SimDut::Cable, 10, 500, 401);
    // The factor can only be edited once the cable analysis is chosen.
    EXPECT_FALSE(velocityFactor.isEnabled());
    EXPECT_THAT(analyse("Cable (S11)"), HasSubstr("length 3.00 m"));
    // The length is proportional to the velocity factor, so halving the length from 3.00 m to 1.50
    // m means a previous factor of about 0.66.
    rig.type(velocityFactor, "0.33");
    EXPECT_THAT(shown(), HasSubstr("length 1.50 m"));

    rig.restart();
    EXPECT_EQ(combo("analysisCombo").currentText(), "Cable (S11)");
    EXPECT_EQ(rig.get<QDoubleSpinBox>("cableVfSpin").value(), 0.33);
}

TEST_F(AnalysisTest, MeasuresAResonatorInSeriesAndInShunt)
{
    // 2 Ω, 2 µH and 20 pF in series, which resonate at 1 / (2π√(LC)) = 25.165 MHz.
    const auto ohms = [](double hz) { return Complex(2, kTwoPi * hz * 2e-6 - 1 / (kTwoPi * hz * 20e-12)); };
    // In a 50 Ω system a series impedance Z passes 100 / (100 + Z), and a shunt one, used below, Z
    // / (25 + Z).
    measure([=](double hz) { return 100.0 / (100.0 + ohms(hz)); }, 15, 40, 1001);
    analyse("Series LC (S21)");
    EXPECT_NEAR(figure("L # .H"), 2, 0.04);
    EXPECT_NEAR(figure("C # pF"), 20, 0.4);

    measure([=](double hz) { return ohms(hz) / (25.0 + ohms(hz)); }, 20, 30, 1001);
    analyse("Shunt LC (S21)");
    EXPECT_NEAR(figure("^#MHz"), 25.165, 0.01);
    EXPECT_NEAR(figure("R # Ω"), 2, 0.04);
}

TEST_F(AnalysisTest, KeepsItsScrollPositionWhenTheTextChanges)
{
    // A pure delay turns the reflection's phase: 100 ns over 100 MHz makes ten turns with two zero
    // crossings of X each, enough lines to need scrolling.
    const auto line = [](double seconds) { return [=](double hz) { return std::polar(0.5, -kTwoPi * hz * seconds); }; };
    measure(line(100e-9), 100, 200, 401);
    const std::string before = analyse("Resonances");
    QScrollBar& bar = *rig.get<AnalysisView>().verticalScrollBar();
    // The scroll range has to exceed 3 first, since setValue() clamps to the maximum.
    ASSERT_TRUE(waitUntil([&] { return bar.maximum() > 3; }));
    bar.setValue(3);
    measure(line(110e-9), 100, 200, 401);
    EXPECT_NE(shown(), before);
    EXPECT_EQ(bar.value(), 3);
}

TEST(AnalysisText, SaysWhatCannotBeFound)
{
    using enum AnalysisKind;
    // A reflection above 1 means a negative resistance, so there is neither an SWR band nor an
    // L-network, and two points are too few for the filter and cable analyses.
    const Sweep active{{1e6, 1.5, 0.5, 0.0, 0.0}, {2e6, 1.5, 0.5, 0.0, 0.0}};
    for (const auto& [kind, ending] :
         {std::pair{Off, "\nVSWR < 2: —"},
          {SwrBand, "\nSWR < 2: —"},
          {LcMatch, "\nNo L-network solution (R ≤ 0)."},
          {Filter, "Not enough points."},
          {Cable, "Not enough points."},
          {Crystal, "No crystal response (the -3 dB points must be inside the sweep)."},
          {SeriesLc, "No LC resonance found (the -3 dB points must be inside the sweep)."}}) {
        AnalysisRequest request;
        request.kind = kind;
        EXPECT_THAT(analysisText(active, request).toStdString(), testing::EndsWith(ending));
        // An empty sweep gives the same message for each of these kinds.
        EXPECT_EQ(analysisText({}, request), "No sweep data yet.");
    }
}

} // namespace
