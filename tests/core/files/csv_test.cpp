/*
 * Checks the exact text of writeCsv and the index it reports through its last argument: the first
 * written point with a value that is not finite, or -1 if there is none. Both tests start that
 * index at -2, which is neither answer, so a call that left it alone would fail.
 */
#include "core/files/csv.h"
#include "tests/support/comma_locale.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

TEST(Csv, HasTwoOrFourParametersAndIgnoresTheLocale)
{
    const CommaLocale locale;
    const Sweep sweep{{1e6, 0.5, {0.25, -0.1}, {1.0 / 3, 1e-7}, {-qQNaN(), -qInf()}}, {6000000000.5, -0.0, 1, 2, 3}};
    qsizetype nonFinite = -2;
    // The NaN and the infinity sit in S22, which the five-column layout leaves out, so they do not
    // count here. The nine-column layout below writes them and reports point 0.
    EXPECT_EQ(writeCsv(sweep, false, &nonFinite), "Frequency Hz,S11 Re,S11 Im,S21 Re,S21 Im\n"
                                                  "1000000,0.5,0,0.25,-0.1\n"
                                                  "6000000000.5,0,0,1,0\n");
    EXPECT_EQ(nonFinite, -1);
    EXPECT_EQ(writeCsv(sweep, true, &nonFinite),
              "Frequency Hz,S11 Re,S11 Im,S21 Re,S21 Im,S12 Re,S12 Im,S22 Re,S22 Im\n"
              "1000000,0.5,0,0.25,-0.1,0.333333333333,1e-07,nan,-inf\n"
              "6000000000.5,0,0,1,0,2,0,3,0\n");
    EXPECT_EQ(nonFinite, 0);
}

TEST(Csv, NamesTheFirstPointThatIsNotANumber)
{
    const Sweep sweep{{1e6, 0.5, 0.1, 0, 0}, {2e6, 0.5, {0.1, qInf()}, 0, 0}, {qInf(), 0.5, 0.1, 0, 0}};
    qsizetype nonFinite = -2;
    const QString text = writeCsv(sweep, false, &nonFinite);
    EXPECT_EQ(nonFinite, 1);
    EXPECT_EQ(text.section('\n', 2, 2), "2000000,0.5,0,0.1,inf");
    // The index still holds 1 from the call above, so the writer has to set it back to -1 itself.
    writeCsv(sweep.first(1), true, &nonFinite);
    EXPECT_EQ(nonFinite, -1);
}
