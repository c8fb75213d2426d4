/*
 * Gives the read-out tests a window over scripted hardware whose readings they choose. The
 * script's hook fills every point from one replaceable function, so a test changes the device by
 * attaching another function and sweeping again. The calibrated `measure` attaches and captures
 * each standard in turn, applies the result and only then attaches and sweeps the model; the other
 * one sweeps a plain response without calibrating. The hook and `attach` share a mutex, so the
 * function cannot be swapped during a call of the hook.
 */
#include "tests/app/views/readout_bench.h"

#include "app/calibration/calibration_state.h"
#include "app/storage/profiles.h"
#include "app/sweep/sweep_control.h"
#include "app/views/chart_grid.h"
#include "core/device/simulator/sim_models.h"
#include "core/settings/settings_document.h"

#include <QAbstractButton>
#include <QJsonDocument>
#include <QTemporaryFile>

ReadoutTest::ReadoutTest()
{
    attach([](double hz) { return plainSimReading(SimDut::Load, hz); });
    // The whole point is replaced, so a reading function must also return the frequency it was
    // given.
    script_.edit = [this](int, Sweep& points, QString*) {
        const std::lock_guard guard(mutex_);
        for (SweepPoint& point : points)
            point = reading_(point.freq);
    };
}

void ReadoutTest::measure(SimDut model, double startMHz, double stopMHz, int points)
{
    connectAnalyser(startMHz, stopMHz, points);
    const auto attachModel = [this](SimDut dut) { attach([dut](double hz) { return plainSimReading(dut, hz); }); };
    // The error box has no source mismatch in S21, so a calibration that corrects one would distort the transmission.
    using Standards = QList<std::pair<SimDut, QString>>;
    const Standards reflection{
        {SimDut::Open, "openButton"}, {SimDut::Short, "shortButton"}, {SimDut::Load, "loadButton"}};
    const Standards transmission{{SimDut::Isolation, "isolationButton"}, {SimDut::Thru, "thruButton"}};
    // Filter and crystal are judged by what passes through them, so they get isolation and thru;
    // every other model gets open, short and load.
    for (const auto& [standard, button] :
         model == SimDut::Filter || model == SimDut::Crystal ? transmission : reflection) {
        attachModel(standard);
        rig.click(rig.get<QAbstractButton>(button));
        // The capture must have ended before the next standard is attached, or it could read the
        // wrong one. On a timeout this leaves `measure` only; the calling test goes on.
        ASSERT_TRUE(waitUntil([this] { return !rig.get<CalibrationState>().capturePending(); }));
    }
    rig.click(rig.get<QAbstractButton>("calDoneButton"));
    attachModel(model);
    rig.sweep();
}

void ReadoutTest::measure(const std::function<Complex(double)>& response, double startMHz, double stopMHz, int points)
{
    connectAnalyser(startMHz, stopMHz, points);
    attach([response](double hz) { return SweepPoint{hz, response(hz), response(hz), 0.0, 0.0}; });
    rig.sweep();
}

void ReadoutTest::importSettings(const QJsonObject& members)
{
    // Starting from the present settings keeps every member that the caller does not name.
    QJsonObject document = settingsToJson(rig.get<Profiles>().collectSettings());
    for (const QString& key : members.keys())
        document[key] = members[key];
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(QJsonDocument(document).toJson());
    // Closing writes out the buffer, so the import reads the full document. The file stays on disk
    // until `file` goes out of scope.
    file.close();
    rig.prompts.paths = {file.fileName()};
    rig.click("Files", "Import settings...");
    EXPECT_THAT(rig.prompts.warnings(), testing::IsEmpty());
}

void ReadoutTest::choose(const QString& comboName, const QString& text) const
{
    rig.choose(combo(comboName), text);
}

ChartPane& ReadoutTest::pane(int slot) const
{
    return *rig.get<ChartGrid>().panes().at(slot);
}

void ReadoutTest::connectAnalyser(double startMHz, double stopMHz, int points)
{
    // A test may measure several times over one connection.
    if (!rig.get<SweepControl>().deviceConnected())
        rig.connectDevice();
    rig.setStimulus(startMHz, stopMHz, points);
}

void ReadoutTest::attach(std::function<SweepPoint(double)> reading)
{
    const std::lock_guard guard(mutex_);
    reading_ = std::move(reading);
}
