/*
 * Drives the calibration panel's slot controls as a user would and checks what reaches the list,
 * the slot file, the prompts and the applied calibration. Tests put a calibration in place with
 * restoreCalibration, act through type, click and scripted file paths, then compare
 * storedCalibration with what went in. Entering a name with type already attempts a save, so a
 * refusal appears as a prompt without a button being clicked. The commits counter tells a recall
 * or an import from restoreCalibration, which leaves it alone.
 */
#include "app/ui/translate.h"
#include "core/base/units.h"
#include "core/settings/named_slots.h"
#include "tests/app/calibration/calibrate_rig.h"

#include <QDir>
#include <QJsonDocument>
#include <QLabel>

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::SizeIs;

const QString kNotApplied = "Apply the calibration before saving it.";

class SlotsSectionTest : public CalibrateRig
{
protected:
    QStringList listed() const
    {
        QCoreApplication::processEvents();
        // processEvents does not carry out deleteLater requests made at this loop level, so they
        // are delivered by hand. Otherwise labels that only wait for their deletion would still be
        // found as children and listed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList names;
        for (const QLabel* label : get("calSlotListWidget").findChildren<QLabel*>())
            names.append(label->text());
        return names;
    }

    void exportTo(const QString& path)
    {
        // The path has to be scripted before the click, because the file dialog is answered while
        // the click is being handled.
        prompts.paths = {path};
        click("exportSlotButton");
    }

    void importFrom(const QString& path)
    {
        prompts.paths = {path};
        click("importSlotButton");
    }

    // The bare document of one calibration, without a slot name: the form that import reads.
    static QByteArray documentOf(const StoredCalibration& stored)
    {
        return QJsonDocument(calibrationToJson(stored.slot, stored.correction, stored.twelveTerm)).toJson();
    }

    static QString slotsPath() { return NamedSlots::defaultFolder() + "/cal-slots.json"; }
};

TEST_F(SlotsSectionTest, ASavedSlotComesBackWithItsKitExtensionAndResponse)
{
    calibration.restoreCalibration(Profile::Morva, benchCalibration());
    // A name of blanks counts as none, so not even the file is created. The next name is stored
    // without its outer blanks, and the box is emptied once the save has succeeded.
    type("calSlotNameEdit", "   ");
    EXPECT_FALSE(QFile::exists(slotsPath()));
    type("calSlotNameEdit", " Open ");
    EXPECT_EQ(text("calSlotNameEdit"), "");
    get("calSlotNameEdit").setProperty("text", "a <b>&</b>");
    // Setting the property does not save, unlike type, so this slot comes from the button. Its
    // name holds markup to show that the list keeps it as typed.
    click("saveSlotButton");

    // Slots are listed per profile: what was saved under Morva must not appear under Kestel.
    calibration.restoreCalibration(Profile::Kestel, std::nullopt);
    EXPECT_EQ(listed(), QStringList());
    calibration.restoreCalibration(Profile::Morva, std::nullopt);
    click("enhancedCheck");
    panel.loadCalSlotStore();
    // "Open" is also a word of the interface. Retranslating the panel must leave it alone where it
    // is the name of a slot.
    setLanguage(languageFromCode("zh"));
    retranslateWidgets(&panel);
    EXPECT_THAT(listed(), ElementsAre("Open", "a <b>&</b>"));

    connectSimulator(SimDut::Open);
    click("openButton");
    // The recall is clicked without waiting for the capture just asked for. It has to win over
    // that capture and leave nothing staged.
    click("recallSlotButton");
    awaitIdle();
    EXPECT_EQ(calibration.storedCalibration(), benchCalibration());
    EXPECT_FALSE(calibration.summary().staging);
    EXPECT_TRUE(checked("enhancedCheck"));
    EXPECT_EQ(text("kitLabel"), "Coefficients: Bench kit");
    EXPECT_EQ(value("s21OffsetSpin"), 0.5);
    EXPECT_EQ(commits, 1);
    EXPECT_THAT(log.lines(LogLevel::Info), Contains("Loaded named calibration slot 'Open' for profile 1"));

    click("deleteSlotButton");
    EXPECT_THAT(listed(), ElementsAre("a <b>&</b>"));
    // A new NamedSlots reads the file again, so this shows that the deletion reached the disk and
    // not just the list.
    EXPECT_EQ(NamedSlots().names(Profile::Morva), listed());
    EXPECT_EQ(prompts.warnings(), QStringList());
}

TEST_F(SlotsSectionTest, SlotsOfBothOlderLayoutsCanBeRecalled)
{
    const QByteArray document = documentOf(benchCalibration());
    // One layout maps names to documents without any profile; the other is a single document with
    // no name.
    const std::pair<QString, QByteArray> layouts[] = {{"cal-slots.json", R"({"Old": )" + document + "}"},
                                                      {"cal-slot.json", document}};
    for (const auto& [name, bytes] : layouts) {
        QDir data(NamedSlots::defaultFolder());
        // The folder is emptied so that the slot listed can come from this layout's file alone,
        // and made again because the copy needs it.
        ASSERT_TRUE(data.removeRecursively() && data.mkpath(data.path()));
        ASSERT_TRUE(QFile::copy(writeFile(name, bytes), data.filePath(name)));
        calibration.restoreCalibration(Profile::Morva, std::nullopt);
        panel.loadCalSlotStore();
        ASSERT_THAT(listed(), SizeIs(1));
        click("recallSlotButton");
        EXPECT_EQ(calibration.storedCalibration(), benchCalibration());
        // Recalling reads the old file but must not rewrite it.
        EXPECT_EQ(readFile(data.filePath(name)), bytes);
    }
}

TEST_F(SlotsSectionTest, WhatCouldNotBeRecalledIsNeitherSavedNorExported)
{
    // The target exists beforehand, so an export that opened it for writing before refusing would
    // be seen to have destroyed its content.
    const QString path = writeFile("good.json", "a good calibration");
    const auto expectRefused = [&](const QString& reason) {
        prompts.shown.clear();
        // Typing the name attempts the save, which gives the first of the two warnings; the export
        // gives the second.
        type("calSlotNameEdit", "Bench");
        exportTo(path);
        EXPECT_THAT(prompts.warnings(),
                    ElementsAre("Save calibration slot: " + reason, "Export calibration slot: " + reason));
        EXPECT_EQ(readFile(path), "a good calibration");
        EXPECT_FALSE(QFile::exists(slotsPath()));
    };
    expectRefused(kNotApplied);

    calibration.restoreCalibration(Profile::Morva, benchCalibration());
    // A delay beyond the boxes is held to them; one that is no number at all cannot be stored.
    calibration.addDelay(SParam::S21, kNaN);
    expectRefused("Invalid complex coefficient in calibration slot.");
}

TEST_F(SlotsSectionTest, WhileStagingSaveRefusesAndExportWritesWhatWasApplied)
{
    calibration.restoreCalibration(Profile::Morva, benchCalibration());
    connectSimulator(SimDut::Open);
    // A capture on top of an applied calibration starts staging. Saving is then refused, while
    // exporting still has the applied calibration to write.
    measure("openButton");
    type("calSlotNameEdit", "Bench");
    EXPECT_THAT(prompts.warnings(), ElementsAre("Save calibration slot: " + kNotApplied));

    // The calibration is removed while the file dialog is open. The import below still yields the
    // bench calibration, so the export must take its copy before asking for the path.
    prompts.whileOpen = [this] { calibration.restoreCalibration(Profile::Kestel, std::nullopt); };
    exportTo(folder.filePath("out.json"));
    EXPECT_THAT(log.lines(LogLevel::Info), Contains("Saved to " + folder.filePath("out.json")));
    importFrom(folder.filePath("out.json"));
    EXPECT_EQ(calibration.storedCalibration(), benchCalibration());
    EXPECT_EQ(commits, 1);
}

TEST_F(SlotsSectionTest, ATwoPortFileBelongsToTheSabrelProfile)
{
    const QString path = folder.filePath("two-port.json");
    calibration.restoreCalibration(Profile::Sabrel, twoPortCalibration());
    exportTo(path);
    // Puts a different calibration in place, so that the last comparison depends on the second
    // import. It also shows that this profile accepts a one-port file.
    importFrom(writeFile("one-port.json", documentOf(benchCalibration())));
    EXPECT_EQ(calibration.storedCalibration(), benchCalibration());
    importFrom(path);
    EXPECT_EQ(calibration.storedCalibration(), twoPortCalibration());
}

TEST_F(SlotsSectionTest, AFileThatCannotBeUsedLeavesTheCalibrationAlone)
{
    // Well-formed but without an open or a short, so no error terms can be computed from it.
    StoredCalibration withoutTerms;
    withoutTerms.slot.freqs = {1e6, 2e6};
    withoutTerms.slot.load = {0.0, 0.0};
    const std::pair<QByteArray, QString> cases[] = {
        {documentOf(benchCalibration()).chopped(100), "Not a calibration slot file."},
        {R"({"stimulus": {}})", "Not a calibration slot file."},
        {documentOf(withoutTerms), "Calibration incomplete. Check the measured standards."},
        {documentOf(twoPortCalibration()), "This two-port calibration requires the SabrelVNA profile."}};

    calibration.restoreCalibration(Profile::Morva, benchCalibration());
    for (const auto& [bytes, reason] : cases) {
        prompts.shown.clear();
        importFrom(writeFile("in.json", bytes));
        EXPECT_THAT(prompts.warnings(), ElementsAre("Load calibration slot: " + reason));
        EXPECT_EQ(calibration.storedCalibration(), benchCalibration());
    }
    EXPECT_EQ(commits, 0);
}

TEST_F(SlotsSectionTest, AFailedWriteIsReportedAndKeepsTheList)
{
    calibration.restoreCalibration(Profile::Morva, benchCalibration());
    type("calSlotNameEdit", "Kept");
    // A folder in place of the slot file makes each later write to that path fail.
    ASSERT_TRUE(QFile::remove(slotsPath()) && QDir().mkdir(slotsPath()));

    type("calSlotNameEdit", "Lost");
    listed();
    click("deleteSlotButton");
    exportTo(folder.filePath("no/such/folder.json"));
    QStringList titles = prompts.warnings();
    // Keeps the part before the first colon, since the reason after it may depend on the system.
    for (QString& title : titles)
        title = title.section(':', 0, 0);
    EXPECT_THAT(titles, ElementsAre("Save calibration slot", "Delete calibration slot", "Export calibration slot"));
    EXPECT_THAT(listed(), ElementsAre("Kept"));
    // After a failed save the name stays in the box, ready for another attempt.
    EXPECT_EQ(text("calSlotNameEdit"), "Lost");
}

} // namespace
