#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

#include <complex>

using Complex = std::complex<double>;

/// The impedance that every S-parameter in the program refers to.
inline constexpr double kReferenceOhms = 50.0;

/// An S-parameter. The values are stored in settings files.
enum class SParam { S11 = 0, S21 = 1, S12 = 2, S22 = 3 };

/// "S11", "S21", "S12" or "S22".
QString sParamName(SParam param);

constexpr bool isReflection(SParam param)
{
    return param == SParam::S11 || param == SParam::S22;
}

/// One measured point. One-port devices leave `s12` and `s22` zero.
struct SweepPoint
{
    double freq = 0.0; ///< Hz
    Complex s11;
    Complex s21;
    Complex s12;
    Complex s22;

    Complex value(SParam param) const
    {
        switch (param) {
        case SParam::S21:
            return s21;
        case SParam::S12:
            return s12;
        case SParam::S22:
            return s22;
        case SParam::S11:
            break;
        }
        return s11;
    }

    bool operator==(const SweepPoint&) const = default;
};
Q_DECLARE_TYPEINFO(SweepPoint, Q_RELOCATABLE_TYPE);
Q_DECLARE_METATYPE(SweepPoint)

/// Points in strictly rising frequency, or all at the CW frequency in zero span. Copies share their data, so passing
/// a sweep on is free and `isSharedWith` tells a cache that its input is unchanged.
using Sweep = QList<SweepPoint>;

/// The frequency of each point.
QList<double> sweepFrequencies(const Sweep& sweep);

/// One S-parameter of each point.
QList<Complex> sweepValues(const Sweep& sweep, SParam param);
