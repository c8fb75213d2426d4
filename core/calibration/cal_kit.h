#pragma once

#include "core/base/sweep_point.h"

#include <QString>

/// The model of one calibration standard, in the units of kit data sheets. Each kind of standard reads its own group
/// of fields and the offset line; the default is an ideal standard of every kind.
struct CalStandard
{
    // Open: fringing capacitance c0 + c1·f + c2·f² + c3·f³.
    double c0 = 0.0; ///< 1e-15 F
    double c1 = 0.0; ///< 1e-27 F/Hz
    double c2 = 0.0; ///< 1e-36 F/Hz²
    double c3 = 0.0; ///< 1e-45 F/Hz³

    // Short: inductance l0 + l1·f + l2·f² + l3·f³.
    double l0 = 0.0; ///< 1e-12 H
    double l1 = 0.0; ///< 1e-24 H/Hz
    double l2 = 0.0; ///< 1e-33 H/Hz²
    double l3 = 0.0; ///< 1e-42 H/Hz³

    // Load.
    double r = kReferenceOhms; ///< Ω
    double lPh = 0.0;          ///< series inductance, pH
    double cParallel = 0.0;    ///< parallel capacitance, pF
    bool cFirst = true;        ///< the capacitance lies across resistor and inductance, else across the resistor only

    // The offset line in front of the standard. A thru is nothing but this line.
    double delayPs = 0.0; ///< one way
    double loss = 0.0;    ///< GΩ/s

    bool operator==(const CalStandard&) const = default;
};

/// The four standards of a mechanical calibration kit.
struct CalKit
{
    QString name;
    CalStandard open;
    CalStandard shortStd;
    CalStandard load;
    CalStandard thru;

    bool operator==(const CalKit&) const = default;
};

/// The standards that terminate a single port.
enum class ReflectStandard { Open = 0, Short = 1, Load = 2 };

/// "Ideal": the open reflects 1, the short −1, the load 0 and the thru transmits 1.
const CalKit& idealKit();

/// "Generic SMA": the ideal kit with a 50 fF open.
const CalKit& genericSmaKit();

/// The actual reflection of one of the kit's standards at `f` Hz.
Complex standardGamma(const CalKit& kit, ReflectStandard which, double f);

/// The actual transmission (S21 = S12) of the kit's thru at `f` Hz. The thru is taken to be matched.
Complex thruTransmission(const CalKit& kit, double f);

/// The reflection seen at `f` Hz through a lossy coaxial offset line (`loss` in GΩ/s) that ends in `gammaLoad`.
Complex applyOffsetLine(Complex gammaLoad, double f, double delayPs, double loss);
