#pragma once

// Decides whether the sweep that was to measure a calibration standard can be trusted.

#include "core/base/sweep_point.h"
#include "core/device/device_records.h"

#include <QStringList>

#include <optional>

/// What is known of a capture when its sweep is posted.
struct ExpectedCapture
{
    quint64 sweepId = 0;
    SweepRequest request;
    DeviceKind device = DeviceKind::None;
    Sweep before; ///< the sweep on screen, which a new measurement cannot repeat; empty where it can
};

/// An English template with "{0}" and its arguments.
struct CaptureFault
{
    QString text;
    QStringList args = {};
};

/// Empty when the result is the complete and fresh sweep that was asked for.
std::optional<CaptureFault> checkCapture(const ExpectedCapture& expected, quint64 sweepId, const Sweep& points,
                                         const QString& error);
