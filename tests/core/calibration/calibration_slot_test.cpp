/*
 * Checks what a calibration slot accepts and how a sweep is compared with its frequency grid.
 * validate reports one error by a fixed order of rules: points present, grid sound, lengths equal,
 * electronic standards complete. The grid tests answer two separate questions, whether the points
 * differ and whether the sweep leaves the calibrated range.
 */
#include "core/calibration/calibration_slot.h"
#include "tests/support/printers.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

TEST(CalibrationSlot, ValidationNamesTheFirstBrokenRule)
{
    const QString badGrid = "Calibration frequencies must be finite, positive, and increasing.";
    const QString badLength = "Calibration data vector length does not match the frequency grid.";
    const QString incomplete = "Electronic calibration requires Open, Short, and Load standards.";
    const QList<Complex> two(2);
    using Slot = CalibrationSlot;
    const struct
    {
        // Applied to a slot that has two frequencies and no measurements, which is itself valid.
        // Cases that break two rules fix the order: a stdShort of one point is both too short and
        // incomplete, and the length is what gets reported.
        std::function<void(Slot&)> change;
        QString error;
    } cases[] = {
        {[](Slot&) {}, ""},
        {[&](Slot& s) { s.stdThru = two; }, ""},
        {[&](Slot& s) { s.stdOpen = s.stdShort = s.stdLoad = two; }, ""},
        {[&](Slot& s) { s.freqs = {}, s.open = two; }, "Calibration has no frequency points."},
        {[](Slot& s) { s.freqs[1] = 1e6; }, badGrid},
        {[](Slot& s) { s.freqs[0] = 0; }, badGrid},
        {[](Slot& s) { s.freqs[1] = qInf(); }, badGrid},
        {[](Slot& s) { s.freqs[1] = qQNaN(); }, badGrid},
        {[](Slot& s) { s.thru11.resize(3); }, badLength},
        {[](Slot& s) { s.stdShort.resize(1); }, badLength},
        {[&](Slot& s) { s.stdOpen = s.stdShort = two; }, incomplete},
        {[&](Slot& s) { s.stdShort = two; }, incomplete},
    };
    for (const auto& c : cases) {
        Slot slot;
        slot.freqs = {1e6, 2e6};
        c.change(slot);
        // Success must clear an old message, not leave it standing.
        QString error = "stale";
        EXPECT_EQ(slot.validate(&error), c.error.isEmpty()) << "case " << &c - cases;
        EXPECT_EQ(error, c.error) << "case " << &c - cases;
    }
}

TEST(CalibrationSlot, GridTestsTolerateOneHertzOrOnePartInABillion)
{
    // The tolerance is 1 Hz at the lower point and 10 Hz at the upper one, so 10e9 + 9 still
    // matches and 10e9 + 11 does not.
    const QList<double> grid{1e6, 10e9};
    const struct
    {
        QList<double> freqs;
        bool differs;
        bool outside;
    } cases[] = {
        {{}, false, false},
        {{1e6 - 0.5, 10e9 + 9}, false, false},
        {{1e6 - 2, 10e9}, true, false}, // the range has one tolerance, that of its upper end
        {{1e6 - 11, 10e9}, true, true},
        {{1e6, 10e9 + 11}, true, true},
        {{1e6, 5e9, 10e9}, true, false},
    };
    for (const auto& c : cases) {
        Sweep sweep;
        for (const double f : c.freqs)
            sweep.append({f, {}, {}, {}, {}});
        EXPECT_EQ(frequencyGridDiffers(sweep, grid), c.differs) << "case " << &c - cases;
        EXPECT_EQ(sweepOutsideCalRange(sweep, grid), c.outside) << "case " << &c - cases;
        // Without a calibration grid there is nothing to differ from or to leave.
        EXPECT_FALSE(frequencyGridDiffers(sweep, {}) || sweepOutsideCalRange(sweep, {}));
    }
}

} // namespace
