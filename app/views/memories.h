#pragma once

#include <QObject>

class CalibrationState;

/// The four stored sweeps A to D that a trace can be combined with.
class Memories : public QObject
{
    Q_OBJECT

public:
    explicit Memories(const CalibrationState& calibration, QObject* parent = nullptr);

    void clearAll();

signals:
    void changed();
};
