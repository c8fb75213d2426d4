/*
 * Computes what calibration standards reflect or transmit at a frequency in Hz, from the model
 * values of a kit. standardGamma finds the reflection of the bare open, short or load against the
 * reference impedance, then moves it behind the standard's offset line. The thru is such a line
 * passed once.
 */
#include "core/calibration/cal_kit.h"

#include "core/base/units.h"

#include <cmath>

namespace {

Complex reflectionOf(Complex impedance)
{
    // 0 Ω gives -1, the reference gives 0, and 100 Ω gives 1/3.
    return (impedance - kReferenceOhms) / (impedance + kReferenceOhms);
}

Complex inParallel(Complex a, Complex b)
{
    return a * b / (a + b);
}

/// e^(−γl) of an offset line passed `passes` times. The skin effect adds as many radians of phase as nepers of loss.
Complex linePropagation(double f, double delayPs, double loss, int passes)
{
    const double tau = delayPs * 1e-12;
    // `loss` is in GΩ/s at 1 GHz and grows with the root of the frequency. A loss of 2 over 30 ps
    // gives 0.0006 nepers at 1 GHz and twice that at 4 GHz.
    const double nepers = loss * 1e9 * tau / (2.0 * kReferenceOhms) * std::sqrt(f / 1e9);
    return std::exp(Complex(nepers, kTwoPi * f * tau + nepers) * double(-passes));
}

Complex openReflection(const CalStandard& open, double f)
{
    // A cubic in f, evaluated from the highest term inwards; c0 is in femtofarads.
    const double farads = 1e-15 * open.c0 + f * (1e-27 * open.c1 + f * (1e-36 * open.c2 + f * 1e-45 * open.c3));
    // Without a positive capacitance the open is ideal and reflects 1. With 50 fF at 1 GHz the
    // impedance is about -j3183 Ω.
    return farads > 0.0 ? reflectionOf({0.0, -1.0 / (farads * kTwoPi * f)}) : 1.0;
}

Complex shortReflection(const CalStandard& model, double f)
{
    const double henries = 1e-12 * model.l0 + f * (1e-24 * model.l1 + f * (1e-33 * model.l2 + f * 1e-42 * model.l3));
    return reflectionOf({0.0, henries * kTwoPi * f});
}

Complex loadReflection(const CalStandard& load, double f)
{
    const Complex inductor(0.0, kTwoPi * f * load.lPh * 1e-12);
    // A capacitor of zero would have infinite impedance, so it is left out of the circuit instead.
    if (!(load.cParallel > 0.0))
        return reflectionOf(load.r + inductor);
    const Complex capacitor(0.0, -1.0 / (kTwoPi * f * load.cParallel * 1e-12));
    // `cFirst` puts the capacitor across resistor and inductor together; otherwise it lies across
    // the resistor alone, behind the inductor.
    return reflectionOf(load.cFirst ? inParallel(load.r + inductor, capacitor)
                                    : inductor + inParallel(load.r, capacitor));
}

Complex behindOffset(Complex gamma, const CalStandard& model, double f)
{
    // The shortcut also matters at 0 Hz, where applyOffsetLine would compute 0/0 for a line
    // without loss.
    return model.delayPs == 0.0 && model.loss == 0.0 ? gamma : applyOffsetLine(gamma, f, model.delayPs, model.loss);
}

} // namespace

const CalKit& idealKit()
{
    static const CalKit kit{QStringLiteral("Ideal"), {}, {}, {}, {}};
    return kit;
}

const CalKit& genericSmaKit()
{
    static const CalKit kit{QStringLiteral("Generic SMA"), {.c0 = 50.0}, {}, {}, {}};
    return kit;
}

Complex standardGamma(const CalKit& kit, ReflectStandard which, double f)
{
    switch (which) {
    case ReflectStandard::Open:
        return behindOffset(openReflection(kit.open, f), kit.open, f);
    case ReflectStandard::Short:
        return behindOffset(shortReflection(kit.shortStd, f), kit.shortStd, f);
    case ReflectStandard::Load:
        break;
    }
    return behindOffset(loadReflection(kit.load, f), kit.load, f);
}

Complex thruTransmission(const CalKit& kit, double f)
{
    return linePropagation(f, kit.thru.delayPs, kit.thru.loss, 1);
}

Complex applyOffsetLine(Complex gammaLoad, double f, double delayPs, double loss)
{
    // The loss moves the line's own impedance away from the reference, which makes a small step at its input.
    const double x = loss * 1e9 / (2.0 * kTwoPi * f) * std::sqrt(f / 1e9);
    const Complex step = reflectionOf({kReferenceOhms + x, -x});
    // A reflected wave crosses the line twice. At 10 GHz a lossless 25 ps line turns it by half a
    // turn, so e is -1 and a short looks like an open.
    const Complex e = linePropagation(f, delayPs, loss, 2);
    // Without loss, `step` is 0 and this reduces to e · gammaLoad.
    return (step * (1.0 - e - step * gammaLoad) + e * gammaLoad) / (1.0 - step * (e * step + gammaLoad * (1.0 - e)));
}
