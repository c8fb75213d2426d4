/*
 * Finds the three error terms of a port from three known reflections and their readings. The
 * readings become three linear equations, which elimination solves in place. One entry point
 * returns whatever comes out, the other also checks the inputs, the pivots and how well the terms
 * reproduce the readings. Two further tests judge whether terms are physically credible and
 * whether a transmission is strong enough.
 */
#include "core/calibration/port_terms.h"

#include "core/base/units.h"

#include <algorithm>
#include <cmath>

// Magnitudes are compared as their squares, `std::norm`: `std::abs` would cost more than the solve itself.

namespace {

constexpr double kMinStandardDistance = 1e-9;
constexpr double kMinRelativePivot = 1e-13;
constexpr double kMaxRelativeResidual = 1e-7;
constexpr double kMinTransmissionTracking = 0.001;

/// The error model is linear in e00, e11 and Δ = e00·e11 − e10e01: each standard gives e00 + Γ·m·e11 − Γ·Δ = m.
using Equation = std::array<Complex, 4>;
using Equations = std::array<Equation, 3>;

Equations equationsFor(const SolReflections& measured, const SolReflections& actual)
{
    Equations rows;
    for (size_t k = 0; k < rows.size(); ++k)
        rows[k] = {1.0, actual[k] * measured[k], -actual[k], measured[k]};
    return rows;
}

/// Gaussian elimination with partial pivoting. The pivots are left on the diagonal.
PortTerms eliminate(Equations& rows)
{
    for (size_t column = 0; column < 2; ++column) {
        const auto pivot = std::ranges::max_element(rows.begin() + column, rows.end(), {},
                                                    [column](const Equation& row) { return std::norm(row[column]); });
        // The swap is needed even for perfect readings: with 1, −1 and 0 both measured and actual,
        // the first step leaves 0 as the second row's pivot, and the third row has to take its
        // place.
        std::swap(rows[column], *pivot);
        for (size_t k = column + 1; k < 3; ++k) {
            const Complex factor = rows[k][column] / rows[column][column];
            // Entries below the diagonal are not cleared, as nothing reads them again.
            for (size_t j = column + 1; j < 4; ++j)
                rows[k][j] -= factor * rows[column][j];
        }
    }
    const Complex delta = rows[2][3] / rows[2][2];
    const Complex e11 = (rows[1][3] - rows[1][2] * delta) / rows[1][1];
    const Complex e00 = (rows[0][3] - rows[0][1] * e11 - rows[0][2] * delta) / rows[0][0];
    // This follows from the definition of Δ. In the perfect case Δ = −1 and e00 = e11 = 0, so the
    // tracking is 1.
    return {e00, e11, e00 * e11 - delta};
}

bool areDistinct(const SolReflections& actual)
{
    constexpr double limit = kMinStandardDistance * kMinStandardDistance;
    return std::norm(actual[0] - actual[1]) > limit && std::norm(actual[0] - actual[2]) > limit &&
           std::norm(actual[1] - actual[2]) > limit;
}

double largestNorm(const Equations& rows)
{
    double largest = 1.0;
    for (const Equation& row : rows) {
        for (const Complex entry : row)
            largest = std::max(largest, std::norm(entry));
    }
    return largest;
}

/// False for a residual that is not a number, too.
bool reproduces(const PortTerms& terms, Complex measured, Complex actual)
{
    const Complex modelled = terms.directivity + terms.reflectionTracking * actual / (1.0 - terms.sourceMatch * actual);
    // The limit is absolute for small readings and relative for large ones: 1e-7 for a reading of
    // 0.5, but 1e-6 for a reading of 10.
    return std::norm(modelled - measured) <=
           kMaxRelativeResidual * kMaxRelativeResidual * std::max(1.0, std::norm(measured));
}

} // namespace

PortTerms solveOnePort(const SolReflections& measured, const SolReflections& actual)
{
    // Nothing is checked here, so a caller has to test the terms itself, as
    // `computeOnePortCalibration` does for finite values and zero tracking.
    Equations rows = equationsFor(measured, actual);
    return eliminate(rows);
}

std::optional<PortTerms> solvePortTerms(const SolReflections& measured, const SolReflections& actual)
{
    if (!allFinite(measured) || !allFinite(actual) || !areDistinct(actual))
        return std::nullopt;

    Equations rows = equationsFor(measured, actual);
    // The scale must be taken now, because the elimination overwrites the rows.
    const double pivotLimit = kMinRelativePivot * kMinRelativePivot * largestNorm(rows);
    const PortTerms terms = eliminate(rows);
    for (size_t k = 0; k < rows.size(); ++k) {
        // The negated comparison rejects a NaN pivot too. A zero pivot has already been divided by
        // at this point, but its terms are dropped here.
        if (!(std::norm(rows[k][k]) > pivotLimit) || !reproduces(terms, measured[k], actual[k]))
            return std::nullopt;
    }
    return terms;
}

bool isPlausible(const PortTerms& terms)
{
    return std::norm(terms.directivity) <= 1.0 && std::norm(terms.sourceMatch) <= 1.0;
}

bool isUsableTracking(Complex tracking)
{
    return std::norm(tracking) >= kMinTransmissionTracking * kMinTransmissionTracking;
}
