/*
 * Drives the calibration panel and its collaborators the way the main window would, against a
 * simulator or an emulated Sabrel. Connecting opens a device through the service and then adopts
 * it, which brings sweeps, calibration, limits and panel into line and ends with a sweep. Buttons
 * and fields are found by object name and used as a user would. Waits and failed preconditions
 * throw, so a test stops at the step that went wrong.
 */
#include "tests/app/calibration/calibrate_rig.h"

#include "app/ui/language.h"
#include "core/device/sabrel/sabrel_transport.h"
#include "tests/support/emulated_devices.h"
#include "tests/support/sabrel_hosts.h"

#include <QAbstractButton>
#include <QtTest/qtestkeyboard.h>

namespace {

// Throws instead of using a fatal assertion, which could only leave a function that returns void.
// GoogleTest reports the exception as a failure of the test.
void require(bool condition, const QString& problem)
{
    if (!condition)
        throw std::runtime_error(problem.toStdString());
}

// Reports no ports, so a module plugged into the machine that runs the tests cannot affect them.
ECalAccess noModules()
{
    ECalAccess access;
    access.listPorts = [] { return QStringList(); };
    return access;
}

} // namespace

CalibrateRig::CalibrateRig()
    : service(emulatedDevices(
          {PtyHost::linkOptions(), [this] { return std::make_unique<EmulatedSabrelTransport>(sabrel); }}))
    , ecal(service, stimulus, sweeps, calibration, status, noModules(), &window)
{
    QObject::connect(&calibration, &CalibrationState::committed, [this] { ++commits; });
    panel.loadCalSlotStore();
    // Shown because `click` refuses a button that is not visible.
    panel.show();
}

CalibrateRig::~CalibrateRig()
{
    // The language is shared by the whole process, so a test that changes it would otherwise
    // affect the next one.
    setLanguage(kEnglish);
}

void CalibrateRig::connectSimulator(SimDut model, bool twoPortDemo)
{
    bool opened = false;
    // Ends the connection when this function returns; the lambda refers to a local variable.
    const QObject listener;
    QObject::connect(&service, &DeviceService::opened, &listener, [&] { opened = true; });
    service.requestOpenSimulator(model, twoPortDemo);
    require(waitUntil([&] { return opened; }), "The simulator does not open");
    adopt(twoPortDemo ? Profile::Sabrel : Profile::Morva);
}

void CalibrateRig::connectPort(const QString& port, Profile profile)
{
    QString error;
    const bool opened = service.openPort(port, &error);
    require(opened, error);
    adopt(profile);
}

void CalibrateRig::connectSabrel()
{
    connectPort(usbPortText(sabrel.model().serial), Profile::Sabrel);
}

void CalibrateRig::adopt(Profile profile)
{
    sweeps.adoptDevice();
    // A device of the same profile keeps the calibration in place, so a test can reconnect without
    // losing it.
    if (profile != calibration.profile())
        calibration.restoreCalibration(profile, std::nullopt);
    stimulus.applyStimulusLimits();
    calibration.followDevice();
    service.setUseDeviceCalibration(calibration.calDevice());
    panel.followDevice();
    sweep();
}

void CalibrateRig::disconnectDevice()
{
    sweeps.releaseDevice();
    service.close();
    calibration.followDevice();
    panel.followDevice();
}

void CalibrateRig::setStimulus(double startMHz, double stopMHz, int points)
{
    stimulus.setStimulusRange(startMHz, stopMHz);
    stimulus.setPoints(points);
}

Sweep CalibrateRig::sweep()
{
    // Lets a sweep that is already running end first, so the data returned comes from the one
    // started here.
    awaitIdle();
    sweeps.runSweep();
    awaitIdle();
    return calibration.correctedData();
}

Sweep CalibrateRig::sweep(SimDut model)
{
    service.setSimDut(model);
    return sweep();
}

void CalibrateRig::awaitIdle()
{
    require(waitUntil([this] { return !sweeps.sweepInFlight(); }), "A sweep does not end");
}

void CalibrateRig::click(const QString& name)
{
    auto& button = get<QAbstractButton>(name);
    // Qt ignores a click on a disabled button without a word and accepts one on a hidden button.
    // Either would let a test go on from a state that no user could reach.
    require(button.isVisible() && button.isEnabled(), name + " cannot be clicked");
    button.click();
}

void CalibrateRig::measure(const QString& name)
{
    click(name);
    awaitIdle();
}

void CalibrateRig::measureOnSimulator(const QString& name, SimDut model)
{
    service.setSimDut(model);
    measure(name);
}

void CalibrateRig::calibrateSimulator()
{
    measureOnSimulator("openButton", SimDut::Open);
    measureOnSimulator("shortButton", SimDut::Short);
    measureOnSimulator("loadButton", SimDut::Load);
    click("calDoneButton");
}

void CalibrateRig::type(const QString& name, const QString& text)
{
    QWidget& field = get(name);
    // Selects the old text so that the first key replaces it.
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&field, text);
    QTest::keyClick(&field, Qt::Key_Return);
}

StoredCalibration CalibrateRig::benchCalibration()
{
    CalibrationSlot slot = CalibrationBench().slot();
    slot.kit.name = "Bench kit";
    slot.enhanced = true;
    return {slot, {.s11Delay = 1e-9, .s21OffsetDb = 0.5}, std::nullopt};
}

StoredCalibration CalibrateRig::twoPortCalibration()
{
    StoredCalibration stored = benchCalibration();
    stored.twelveTerm = solveTwoPortSolt(CalibrationBench().soltInput());
    return stored;
}

QString CalibrateRig::writeFile(const QString& name, const QByteArray& bytes) const
{
    QFile file(folder.filePath(name));
    // A short write counts as a failure too. The file is closed, and with that flushed, when the
    // function returns.
    require(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(), "Cannot write " + name);
    return file.fileName();
}

QByteArray CalibrateRig::readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
