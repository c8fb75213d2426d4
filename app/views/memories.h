#pragma once

#include "core/base/sweep_point.h"

#include <QObject>

class CalibrationState;

/// The four stored sweeps A to D that a trace can be combined with. A slot outside 0..3 is ignored.
class Memories : public QObject
{
    Q_OBJECT

public:
    explicit Memories(const CalibrationState& calibration, QObject* parent = nullptr);

    /// Always `kMemorySlotCount` of them; an unused one is empty.
    const QList<Sweep>& memories() const { return memories_; }

    /// Stores the last sweep as the charts show it: corrected, like the data that it will be combined with.
    void storeMemory(int slot);
    void clearMemory(int slot);
    void clearAll();

signals:
    void changed();

private:
    void set(int slot, const Sweep& points);

    const CalibrationState& calibration_;
    QList<Sweep> memories_;
};
