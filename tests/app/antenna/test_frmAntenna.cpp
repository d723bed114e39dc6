/*
 * Tests the pattern picker, the pattern editor and the store of the current antenna that both of
 * them use. The picker lists the record numbers of a database named in the settings and publishes
 * its choice on OK, while the editor works directly on the contour in gPatternContour and has to
 * restore it on Cancel. Settings, globals, the current pattern and that contour outlive a single
 * window, so tests set or reset what they depend on before constructing one. Message boxes and
 * file dialogs are answered from scripts queued before the call that asks.
 */
#include "app/antenna/frmAntPattern.h"
#include "app/antenna/frmEditAnt.h"
#include "app/antenna/modAntPick.h"
#include "app/contours/manager/ContourManager.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/jobs/modDbState.h"
#include "app/terrain/patterns/AntPatterns.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <cmath>
#include <stdexcept>

#include <gtest/gtest.h>

namespace {

// Each record is flat at 1.0 except at azimuth 90, so reading the field there is enough to tell
// which record was loaded.
void WriteRecords(const QString& path, const std::vector<std::pair<std::int32_t, float>>& pats)
{
    std::vector<std::array<std::uint8_t, antpat::kRecordSize>> recs;
    for (auto [n, v] : pats) {
        std::vector<float> values(360, 1.0f);
        values[90] = v;
        recs.push_back(antpat::PackAntPatRecord(n, values));
    }
    antpat::WritePatternFile(path, recs);
}

// The picker finds its pattern database and description file through this section, so the values
// must be in place before Activate is called.
void SetContourSetting(const QString& key, const QString& value)
{
    Settings().SaveSetting(Globals().AppTitle, QStringLiteral("Contour"), key, value);
}

}  // namespace

TEST(modAntPick, PatternNumbersOfWholeRecordsOnly)
{
    QTemporaryDir dir;
    const QString lpf = dir.filePath("local.lpf");
    WriteRecords(lpf, {{11, 0.5f}, {12, 0.4f}, {13, 0.3f}});
    EXPECT_EQ(antpick::PatternNumbers(lpf, false), (std::vector<std::int32_t>{11, 12, 13}));
    {
        QFile f(lpf);
        f.open(QIODevice::Append);
        // These 100 bytes are less than one record, and a tail like that must be neither counted
        // nor read as a pattern number.
        f.write(QByteArray(100, '\x07'));  // a partial record
    }
    EXPECT_EQ(antpick::PatternNumbers(lpf, false).size(), 3u);
    // The extension alone decides whether a database is a local one, in either letter case. The
    // file does not have to exist for this call, whereas listing the numbers of a missing file
    // throws instead of returning an empty list.
    EXPECT_TRUE(antpick::IsLocalPatternFile(dir.filePath("X.LPF")));
    EXPECT_FALSE(antpick::IsLocalPatternFile(dir.filePath("fcc.pat")));
    EXPECT_THROW(antpick::PatternNumbers(dir.filePath("none.pat"), false), std::runtime_error);
}

TEST(frmAntPattern, ListsPicksAndPublishesOnOK)
{
    QTemporaryDir dir;
    const QString lpf = dir.filePath("local.lpf");
    WriteRecords(lpf, {{11, 0.5f}, {12, 0.4f}, {13, 0.3f}});
    const QString fam = dir.filePath("local.fam");
    modPropagation::PutAntDescript(fam, 12, "ERI", "SHPX-2AC");
    SetContourSetting(QStringLiteral("Con_PatternDatabase"), lpf);
    SetContourSetting(QStringLiteral("Con_AntDescript"), fam);
    Globals().gProgramMode = ModeFM;
    // The choice is kept for the whole process. Without the reset, a number picked by an earlier
    // test could still be there and the check for 0 before OK would fail.
    antpick::ResetChoiceForTests();

    frmAntPattern w;
    ASSERT_TRUE(w.Activate());
    ASSERT_EQ(w.ddlbAntPat->count(), 3);
    EXPECT_EQ(w.ddlbAntPat->itemText(2), QStringLiteral("13"));
    // The window is never shown in this test, so isVisible would be false for every child.
    // isVisibleTo asks whether the button would appear once the window does.
    EXPECT_TRUE(w.cmdDelete->isVisibleTo(&w));
    w.ddlbAntPat->setCurrentIndex(1);
    w.ddlbAntPat_Click();
    EXPECT_EQ(w.lblMfg->text(), QStringLiteral("ERI"));
    EXPECT_EQ(w.lblModelNum->text().trimmed(), QStringLiteral("SHPX-2AC"));
    // Record 12 was written with 0.4 at azimuth 90, so this proves that the second entry's own
    // data was drawn and not that of a neighbour.
    EXPECT_NEAR(w.qvXAntDisp1->Field(90), 0.4, 1e-6);
    EXPECT_EQ(antpick::Choice().gAntPatNum, 0);  // published on OK only
    w.cmdExit_Click();
    EXPECT_EQ(w.Result(), QStringLiteral("OK"));
    EXPECT_EQ(antpick::Choice().gAntPatNum, 12);
    EXPECT_EQ(antpick::Choice().gAntPatName, QStringLiteral("Database Pattern"));

    // Letters pick the omni pattern.
    w.ddlbAntPat->setEditText(QStringLiteral("abc"));
    w.ddlbAntPat_Click();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Omni : 0"));
    EXPECT_EQ(w.lblModelNum->text(), QStringLiteral("omni"));
    w.close();  // the close box is Cancel, not the earlier OK
    EXPECT_EQ(w.Result(), QStringLiteral("Cancel"));
}

// The picker's number box read on OK: a number it cannot take, or one the
// database lacks, is refused by the box's caption and nothing is published;
// 0 (omni) and a listed number are taken. A database with no pattern says so
// in its list, greyed.
TEST(frmAntPattern, OKReadsThePatternNumberAndAnEmptyDatabaseSaysSo)
{
    QTemporaryDir dir;
    const QString lpf = dir.filePath("local.lpf");
    WriteRecords(lpf, {{11, 0.5f}, {12, 0.4f}});
    const QString fam = dir.filePath("local.fam");
    modPropagation::PutAntDescript(fam, 11, "ERI", "SHPX-2AC");
    modPropagation::PutAntDescript(fam, 12, "JAM", "JSCP");
    SetContourSetting(QStringLiteral("Con_PatternDatabase"), lpf);
    SetContourSetting(QStringLiteral("Con_AntDescript"), fam);
    Globals().gProgramMode = ModeFM;
    struct Case {
        const char* text;
        const char* said;   // the start of the refusal; nullptr: taken
        std::int32_t published;
    };
    // "13" is a well-formed number that the database lacks, so its message names the file as well.
    // "12.5" is refused rather than cut down to 12, and "0" is taken although no record carries
    // that number.
    const Case cases[] = {
        {"-5", "Pattern Number \"-5\"", 0},   {"", "Pattern Number is empty", 0},
        {"1e309", "Pattern Number", 0},        {"nan", "Pattern Number", 0},
        {"99999999", "Pattern Number", 0},     {"12.5", "Pattern Number", 0},
        {"13", "Pattern Number 13 is not in local.lpf", 0},
        {"12", nullptr, 12},                   {"0", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        antpick::ResetChoiceForTests();
        // None of the cases types 11. A refusal is therefore proven by 11 still standing
        // afterwards, and a taken number by 11 having been replaced.
        antpick::Choice().gAntPatNum = 11;
        // A new script for each case makes asked() start empty, so the checks can use absolute
        // counts.
        auto script = std::make_shared<ScriptedMsgBoxService>();
        ScopedMsgBoxService scoped(script);
        frmAntPattern w;
        ASSERT_TRUE(w.Activate());
        EXPECT_EQ(w.ddlbAntPat->currentText(), QStringLiteral("11"));   // the box shows the pattern shown
        w.show();
        w.ddlbAntPat->setEditText(QString::fromLatin1(c.text));
        w.cmdExit->click();
        if (c.said) {
            ASSERT_EQ(script->asked().size(), 1u);
            EXPECT_TRUE(script->asked().front().text.startsWith(QLatin1String(c.said)))
                << script->asked().front().text.toStdString();
            EXPECT_TRUE(w.isVisible());
            EXPECT_NE(w.Result(), QStringLiteral("OK"));
            EXPECT_EQ(antpick::Choice().gAntPatNum, 11);
        } else {
            EXPECT_TRUE(script->asked().empty());
            EXPECT_EQ(w.Result(), QStringLiteral("OK"));
            EXPECT_EQ(antpick::Choice().gAntPatNum, c.published);
        }
    }

    const QString empty = dir.filePath("empty.lpf");
    // Opening for writing creates the file with length zero, and the temporary QFile closes it at
    // the end of the statement.
    QFile(empty).open(QIODevice::WriteOnly);
    SetContourSetting(QStringLiteral("Con_PatternDatabase"), empty);
    antpick::ResetChoiceForTests();
    frmAntPattern w;
    ASSERT_TRUE(w.Activate());
    ASSERT_EQ(w.ddlbAntPat->count(), 1);
    EXPECT_EQ(w.ddlbAntPat->itemText(0), QStringLiteral("No patterns: empty.lpf holds none"));
    // QComboBox has no call that tells whether an entry is enabled. Its default model is a
    // QStandardItemModel, whose items do.
    const auto* items = qobject_cast<const QStandardItemModel*>(w.ddlbAntPat->model());
    ASSERT_NE(items, nullptr);
    EXPECT_FALSE(items->item(0)->isEnabled());
    // The greyed entry is only a notice: the edit box must not take over its text, because OK
    // reads that box as a pattern number.
    EXPECT_EQ(w.ddlbAntPat->currentText(), QStringLiteral("0"));   // omni, as OK would take it

    // No setting names the user's database and the program's own does not
    // ship: it reads as one that holds none, asking nothing.
    SetContourSetting(QStringLiteral("Con_PatternDatabase"), QString());
    // The "res" folder is never created, so the program's own database is looked for in a place
    // where it cannot be found.
    Globals().gResourceFolder = dir.filePath("res");
    antpick::ResetChoiceForTests();
    auto script = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scoped(script);
    frmAntPattern own;
    ASSERT_TRUE(own.Activate());
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(script->asked().empty()) << script->asked().front().text.toStdString();
    ASSERT_EQ(own.ddlbAntPat->count(), 1);
    EXPECT_EQ(own.ddlbAntPat->itemText(0), QStringLiteral("No patterns: fcc.pat holds none"));
}

TEST(frmAntPattern, DeleteAsksFirstAndKeepsTheBackup)
{
    QTemporaryDir dir;
    const QString lpf = dir.filePath("local.lpf");
    WriteRecords(lpf, {{11, 0.5f}, {12, 0.4f}, {13, 0.3f}});
    const QString fam = dir.filePath("local.fam");
    modPropagation::PutAntDescript(fam, 12, "ERI", "SHPX-2AC");
    modPropagation::PutAntDescript(fam, 13, "JAM", "JSCP");
    SetContourSetting(QStringLiteral("Con_PatternDatabase"), lpf);
    SetContourSetting(QStringLiteral("Con_AntDescript"), fam);
    Globals().gProgramMode = ModeFM;
    antpick::ResetChoiceForTests();

    auto script = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scoped(script);
    frmAntPattern w;
    ASSERT_TRUE(w.Activate());
    // Typing a number does not load it by itself in this test; the handler called next reads the
    // edit box and makes 12 the pattern that Delete acts on.
    w.ddlbAntPat->setEditText(QStringLiteral("12"));
    w.ddlbAntPat_Click();
    // The question is asked inside cmdDelete_Click, so its answer has to be queued first. After No
    // the file must still hold all three records.
    script->QueueAnswer(vbNo);
    w.cmdDelete_Click();
    EXPECT_EQ(antpick::PatternNumbers(lpf, false).size(), 3u);
    script->QueueAnswer(vbYes);
    w.cmdDelete_Click();
    EXPECT_EQ(antpick::PatternNumbers(lpf, false), (std::vector<std::int32_t>{11, 13}));
    // Deleting changes two files, the database and its descriptions, and each must leave its own
    // backup next to it.
    EXPECT_TRUE(QFile::exists(lpf + ".bak"));
    EXPECT_TRUE(QFile::exists(fam + ".bak"));
    // The number goes in as the record to look for and is changed by the call when no description
    // is found, so it has to be set to 12 first.
    std::int32_t n = 12;
    std::string make, model;
    modPropagation::GetAntDescript(fam, n, make, model);
    EXPECT_NE(n, 12);  // the description went with the pattern
    EXPECT_EQ(w.ddlbAntPat->count(), 2);
}

TEST(frmEditAnt, TypedValueOKAndCancel)
{
    // The editor reads these settings, so they are fixed before it is constructed. A step of 5
    // degrees makes the 18 boxes of a group cover 90 degrees, which the azimuths below rely on.
    Settings().SaveSetting(Globals().AppTitle, QStringLiteral("EditAnt"), QStringLiteral("ForceFCC"), QStringLiteral("False"));
    Settings().SaveSetting(Globals().AppTitle, QStringLiteral("EditAnt"), QStringLiteral("iDegStep"), QStringLiteral("5"));
    FMContourInfo start;
    start.ant = QStringLiteral("FCC Pattern #7");
    start.APat.fill(1.0f);
    start.ant_rot = 0;
    start.Color = 0x123456;
    // The editor takes its pattern from this shared contour, so it must be filled before the
    // window is constructed.
    contourmgr::gPatternContour() = start;

    {
        frmEditAnt w;
        // Groups wrap round: from 0 back to 270, forward to 0 and 90, then back again to 0 and
        // 270.
        w.cmdPreviousGroup_Click();  // group 270..355: pair 17 is azimuth 355
        w.cmdNextGroup_Click();
        w.cmdNextGroup_Click();      // group 90..175
        w.cmdPreviousGroup_Click();
        w.cmdPreviousGroup_Click();  // back to 270
        // Moving the start to 315 puts box 17 at 315 + 17 * 5 = 400, which wraps to azimuth 40.
        // The edit therefore crosses north.
        w.model.GroupStart = 315;
        w.tbxAttn[17]->setText(QStringLiteral("0.5"));
        w.tbxAttn_Validate(17);
        EXPECT_FLOAT_EQ(w.model.Field()[40], 0.5f);
        // Azimuths between two boxes are filled in a straight line. From 1.0 at 35 to 0.5 at 40,
        // azimuth 38 gets 1.0 - 0.5 * 3 / 5 = 0.7.
        EXPECT_NEAR(w.model.Field()[38], 0.7f, 1e-6);
        EXPECT_NE(w.tbxRMS->text(), QStringLiteral("1.000"));
        w.tbxRotation->setText(QStringLiteral("90"));
        w.tbxRotation_Change();
        EXPECT_NEAR(w.qvXAntDisp1->Field(130), 0.5, 1e-6);  // antenna azimuth 40 shown at 130
        w.cmdExit_Click();
        EXPECT_EQ(w.Result, QStringLiteral("OK"));
    }
    const FMContourInfo& ok = contourmgr::gPatternContour();
    // The rotation is stored next to the pattern and not worked into it: the 0.5 stays at azimuth
    // 40 although the plot showed it at 130.
    EXPECT_FLOAT_EQ(ok.APat[40], 0.5f);
    EXPECT_EQ(ok.ant_rot, 90);
    EXPECT_EQ(ok.ant, QStringLiteral("FCC Pattern #7"));
    EXPECT_EQ(ok.Color, 0x123456);

    // The Cancel button and the close box must give the same result and the same restored pattern,
    // so both go through one body.
    for (bool closeBox : {false, true}) {
        contourmgr::gPatternContour() = start;
        frmEditAnt w;
        // A new editor opens on the group that starts at 0, so box 8 is azimuth 40.
        w.tbxAttn[8]->setText(QStringLiteral("0.2"));
        w.tbxAttn_Validate(8);
        EXPECT_FLOAT_EQ(contourmgr::gPatternContour().APat[40], 0.2f);  // redraws write through
        if (closeBox)
            w.close();
        else
            w.cmdCancel_Click();
        EXPECT_EQ(w.Result, QStringLiteral("Cancel"));
        // Since the edit has already reached the shared contour, Cancel cannot simply drop the
        // window; it has to put back the pattern that was there at opening.
        EXPECT_EQ(contourmgr::gPatternContour().APat, start.APat) << closeBox;
    }
}

// The user types into a box of the editor and presses OK without leaving
// the box: a level or rotation outside what the pattern can hold is refused
// by a message naming the box, the editor stays open and the contour's
// pattern is handed back untouched; a level at the edge of the range is
// taken as typed.
TEST(frmEditAnt, TypedBoxesAreReadOnOKAndBadOnesRefused)
{
    Settings().SaveSetting(Globals().AppTitle, QStringLiteral("EditAnt"), QStringLiteral("ForceFCC"), QStringLiteral("False"));
    Settings().SaveSetting(Globals().AppTitle, QStringLiteral("EditAnt"), QStringLiteral("iDegStep"), QStringLiteral("5"));
    Settings().SaveSetting(Globals().AppTitle, QStringLiteral("EditAnt"), QStringLiteral("iTopType"), QStringLiteral("0"));
    FMContourInfo start;
    start.ant = QStringLiteral("FCC Pattern #7");
    start.APat.fill(0.9f);
    // Azimuth 15 differs from its surroundings and lies within the accepted range, so both a lost
    // value and one filled in from its neighbours would show.
    start.APat[15] = 0.8f;
    start.ant_rot = 25;
    // Level and LevelDb type into the same box; they differ only in the unit that is selected
    // before typing.
    enum Box { Level, Rotation, LevelDb };
    struct Case {
        Box box;
        const char* text;
        const char* named;   // nullptr: taken
    };
    // Fields from 0.001 to 1.023 are taken and rotations from 0 to 359. In dB, 3 stands for a
    // field of 10^(3/20), about 1.41, and is too high, while -6 gives about 0.501 and passes.
    const Case cases[] = {
        {Level, "-5", "Field at azimuth 015"},     {Level, "0", "Field at azimuth 015"},
        {Level, "", "Field at azimuth 015"},       {Level, "1e309", "Field at azimuth 015"},
        {Level, "nan", "Field at azimuth 015"},    {Level, "99999999", "Field at azimuth 015"},
        {Level, "1.5", "Field at azimuth 015"},    {Rotation, "", "Rotation"},
        {Rotation, "360", "Rotation"},             {LevelDb, "3", "dB at azimuth 015"},
        {LevelDb, "-101", "dB at azimuth 015"},    {Level, "1.023", nullptr},
        {Level, "0.001", nullptr},                 {Rotation, "359", nullptr},
        {Rotation, "0", nullptr},                  {LevelDb, "-6", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in box " + std::to_string(c.box));
        contourmgr::gPatternContour() = start;
        auto script = std::make_shared<ScriptedMsgBoxService>();
        ScopedMsgBoxService scoped(script);
        frmEditAnt w;
        w.show();
        // The unit is switched by a click so that its handler runs before anything is typed; a
        // refusal then names the box as "dB at azimuth" instead of "Field at azimuth".
        w.OptTopType[c.box == LevelDb ? 1 : 0]->click();
        QLineEdit* box = c.box == Rotation ? w.tbxRotation : w.tbxAttn[3];   // control 3: azimuth 15
        box->setFocus();
        // Inserting over a full selection replaces the old text as typing would. The rows with
        // empty text depend on it, since inserting nothing then clears the box.
        box->selectAll();
        box->insert(QString::fromLatin1(c.text));
        // A click made from code does not move the keyboard focus, so the box has not been left
        // and OK has to read it itself.
        w.cmdExit->click();
        const FMContourInfo& got = contourmgr::gPatternContour();
        if (c.named) {
            ASSERT_EQ(script->asked().size(), 1u);
            EXPECT_TRUE(script->asked().front().text.contains(QLatin1String(c.named)))
                << script->asked().front().text.toStdString();
            EXPECT_TRUE(w.isVisible());
            // Result stays empty while the editor is open, which tells a refusal apart from both
            // "OK" and "Cancel".
            EXPECT_TRUE(w.Result.isEmpty());
            EXPECT_EQ(got.APat, start.APat);
            EXPECT_EQ(got.ant_rot, start.ant_rot);
        } else {
            EXPECT_TRUE(script->asked().empty());
            EXPECT_FALSE(w.isVisible());
            EXPECT_EQ(w.Result, QStringLiteral("OK"));
            if (c.box == Rotation) {
                EXPECT_EQ(got.ant_rot, QString::fromLatin1(c.text).toInt());
            } else {
                // The expected field is worked out separately from the typed text, with dB taken
                // as 20 times the logarithm of the field.
                const double field =
                    c.box == LevelDb ? std::pow(10.0, QString::fromLatin1(c.text).toDouble() / 20) : QString::fromLatin1(c.text).toDouble();
                EXPECT_NEAR(got.APat[15], field, 1e-5);
                EXPECT_EQ(got.ant_rot, start.ant_rot);
            }
        }
    }
}

// A box left for OK with the mouse is refused once, by OK: leaving it does
// not tell the user a second time.
TEST(frmEditAnt, ABoxLeftForOKIsRefusedOnce)
{
    FMContourInfo start;
    start.ant = QStringLiteral("FCC Pattern #7");
    start.APat.fill(0.9f);
    contourmgr::gPatternContour() = start;
    auto script = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scoped(script);
    frmEditAnt w;
    w.OptTopType[0]->click();
    w.show();
    // A widget reports focus only while its window is the active one, so without this call the
    // check two lines down could fail.
    QApplication::setActiveWindow(&w);
    w.tbxAttn[5]->setFocus(Qt::MouseFocusReason);
    // The test is about leaving a box. If the focus never arrived there, a single message would
    // prove nothing, so it stops here.
    ASSERT_TRUE(w.tbxAttn[5]->hasFocus());
    w.tbxAttn[5]->selectAll();
    w.tbxAttn[5]->insert(QStringLiteral("-5"));
    w.cmdExit->setFocus(Qt::MouseFocusReason);   // the press on OK takes the focus
    w.cmdExit->click();
    // Both the loss of focus and OK look at the same bad text. Exactly one message means that
    // leaving the box for OK stayed silent, and box 5 is named as azimuth 025.
    ASSERT_EQ(script->asked().size(), 1u);
    EXPECT_TRUE(script->asked().front().text.startsWith(QLatin1String("Field at azimuth 025")));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(contourmgr::gPatternContour().APat, start.APat);
}

TEST(frmEditAnt, SaveExportAndOpenOfPatternFiles)
{
    QTemporaryDir dir;
    GlobalState& g = Globals();
    // Save writes to the paths held in the globals, so they point into the temporary folder during
    // the test and are put back at its end.
    const QString keepLpf = g.gLocalAntDataPath, keepFam = g.gLocalAntDescPath;
    g.gLocalAntDataPath = dir.filePath("LocalAntData.lpf");
    g.gLocalAntDescPath = dir.filePath("LocalAntData.fam");
    FMContourInfo start;
    start.ant = QStringLiteral("Omni");
    start.APat.fill(1.0f);
    contourmgr::gPatternContour() = start;

    // Message boxes and file dialogs have separate queues. Within each queue the order must follow
    // the order in which the editor asks.
    auto boxes = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scopedBoxes(boxes);
    auto files = std::make_shared<ScriptedDialogService>();
    ScopedDialogService scopedFiles(files);
    {
        frmEditAnt w;
        w.tbxAntMake->setText(QStringLiteral("USR"));
        w.tbxAntModel->setText(QStringLiteral("Mine"));

        // Save answered Cancel: nothing written, the name is the number that would have been used.
        boxes->QueueAnswer(vbCancel);
        w.cmdSaveAs_Click();
        EXPECT_EQ(w.PatternFile, QStringLiteral("2000000001"));
        EXPECT_FALSE(QFile::exists(g.gLocalAntDataPath));
        EXPECT_TRUE(boxes->asked().back().text.startsWith(QStringLiteral("Save Mine antenna pattern to \r\n")));

        // A successful save shows two boxes, the question and then the report, and each one needs
        // an answer in the queue.
        boxes->QueueAnswer(vbOK);
        boxes->QueueAnswer(vbOK);  // "Pattern Saved"
        w.cmdSaveAs_Click();
        // One saved pattern makes a file of 454 bytes, a size that is used again below to show
        // that a refused save added nothing.
        EXPECT_EQ(QFileInfo(g.gLocalAntDataPath).size(), 454);
        EXPECT_EQ(boxes->asked().back().text, QStringLiteral("Pattern Saved"));

        // Exports: csv by a capital extension, none without one.
        w.model.TypeField(3, 0.5f);
        const editant::Pattern exported = w.model.Field();
        // The later comparison with the reopened table means something only if the pattern is no
        // longer flat, so the edit is confirmed before exporting.
        ASSERT_NE(exported[w.model.AzimuthOf(3)], 1.0f);
        files->Queue(dir.filePath("PAT.CSV"));
        w.cmdExport_Click();
        EXPECT_EQ(w.PatternFile, QStringLiteral("PAT.CSV"));
        EXPECT_EQ(contourmgr::gPatternContour().ant, QStringLiteral("PAT.CSV"));
        files->Queue(dir.filePath("noext"));
        // A name without an extension gives no format to write in: no file is made and the pattern
        // name is cleared.
        w.cmdExport_Click();
        EXPECT_TRUE(w.PatternFile.isEmpty());
        EXPECT_FALSE(QFile::exists(dir.filePath("noext")));

        // A field above what a pattern record holds is refused with a message, nothing written.
        editant::Pattern high = w.model.Field();
        high[17] = 1.5f;  // the editor takes fields up to 10 with the rule off
        w.model.Load(high);
        // Three more boxes are expected from here: one from the refused export, then the question
        // and the refusal from the save.
        const int before = static_cast<int>(boxes->asked().size());
        boxes->QueueAnswer(vbOK);
        files->Queue(dir.filePath("high.apf"));
        w.cmdExport_Click();
        EXPECT_FALSE(QFile::exists(dir.filePath("high.apf")));
        boxes->QueueAnswer(vbOK);
        boxes->QueueAnswer(vbOK);
        w.cmdSaveAs_Click();
        // A second record would have doubled the file to 908 bytes.
        EXPECT_EQ(QFileInfo(g.gLocalAntDataPath).size(), 454);
        EXPECT_EQ(static_cast<int>(boxes->asked().size()), before + 3);
        EXPECT_TRUE(boxes->asked().back().text.contains(QStringLiteral("1.023")));

        // Open reads the exported table back.
        w.cmdResetAll_Click();
        // The reset just before removes the edited pattern, so matching values can only come from
        // the file.
        files->Queue(dir.filePath("PAT.CSV"));
        w.cmdOpen_Click();
        for (int a = 0; a < 360; ++a)
            ASSERT_NEAR(w.model.Field()[a], exported[a], 1e-6) << a;
        EXPECT_EQ(w.PatternFile, QStringLiteral("PAT.CSV"));
        // Opening a file leaves something to undo.
        EXPECT_EQ(w.model.UndoDepth() > 0, true);

        // Text files: a START list is read; a file of unknown layout is refused and changes nothing.
        QFile txt(dir.filePath("user.txt"));
        ASSERT_TRUE(txt.open(QIODevice::WriteOnly));
        txt.write("START\r\n0,1\r\n180,0.5\r\nEND\r\n");
        txt.close();
        files->Queue(dir.filePath("user.txt"));
        w.cmdOpen_Click();
        // The list gives only 1 at azimuth 0 and 0.5 at 180. Azimuth 90 lies halfway and is filled
        // in as 0.75.
        EXPECT_FLOAT_EQ(w.model.Field()[90], 0.75f);
        QFile bad(dir.filePath("bad.txt"));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("nothing to see\r\n");
        bad.close();
        boxes->QueueAnswer(vbOK);
        files->Queue(dir.filePath("bad.txt"));
        w.cmdOpen_Click();
        EXPECT_EQ(boxes->asked().back().text, QStringLiteral("Unknown File Type!"));
        EXPECT_FLOAT_EQ(w.model.Field()[90], 0.75f);
        EXPECT_EQ(w.PatternFile, QStringLiteral("user.txt"));
        // Every file dialog must have found a queued path; one that opened without would be
        // counted here.
        EXPECT_EQ(files->unscripted(), 0);
        w.cmdCancel_Click();
    }
    g.gLocalAntDataPath = keepLpf;
    g.gLocalAntDescPath = keepFam;
}

TEST(frmEditAnt, EriPatternIsRescaledAndTheContoursERPFollows)
{
    Settings().SaveSetting(Globals().AppTitle, QStringLiteral("EditAnt"), QStringLiteral("ForceFCC"), QStringLiteral("True"));
    QTemporaryDir dir;
    auto fig = [&](const QString& name, int badLine) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ERI\r\nSHP-1\r\nHORIZONTAL\r\nRELATIVE FIELD\r\n");
        for (int a = 0; a < 360; ++a) {
            const double v = 2.0 * (0.8 + 0.2 * std::cos(a * M_PI / 180.0));  // peak 2.0 at 0
            f.write(5 + a == badLine ? QByteArray("n/a\r\n") : QByteArray::number(v, 'f', 4) + "\r\n");
        }
        return f.fileName();
    };
    const QString good = fig(QStringLiteral("two.fig"), 0);
    const QString bad = fig(QStringLiteral("bad.fig"), 104);

    FMContourInfo start;
    start.ant = QStringLiteral("Omni");
    start.APat.fill(1.0f);
    start.mERP = 10.0f;
    contourmgr::gPatternContour() = start;
    auto boxes = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scopedBoxes(boxes);
    auto files = std::make_shared<ScriptedDialogService>();
    ScopedDialogService scopedFiles(files);

    frmEditAnt w;
    // The setting written at the top must have ticked the box, otherwise clearing it would not be
    // a change that the import could undo.
    ASSERT_TRUE(w.chkFCC->isChecked());
    w.chkFCC->setChecked(false);  // the user's choice outlives an import
    // setChecked does not emit clicked, so the handler is called by hand.
    w.chkFCC_Click();

    // A faulty file names the file and line; pattern, names and ERP stay.
    const QString fileBefore = w.PatternFile, makeBefore = w.tbxAntMake->text();
    boxes->QueueAnswer(vbOK);
    files->Queue(bad);
    w.cmdOpen_Click();
    ASSERT_FALSE(boxes->asked().empty());
    EXPECT_TRUE(boxes->asked().back().text.contains(QStringLiteral("bad.fig, line 104"))) << boxes->asked().back().text.toStdString();
    EXPECT_EQ(w.model.Field()[0], 1.0f);
    EXPECT_FLOAT_EQ(contourmgr::gPatternContour().mERP, 10.0f);
    EXPECT_EQ(w.PatternFile, fileBefore);
    EXPECT_EQ(w.tbxAntMake->text(), makeBefore);

    // Field 2.0 becomes 1.0 and the ERP four times as much: ERP x field^2 is kept.
    files->Queue(good);
    w.cmdOpen_Click();
    EXPECT_NEAR(w.model.Field()[0], 1.0f, 1e-6);
    // The file holds 2.0 * (0.8 - 0.2) = 1.2 at azimuth 180, and dividing by the peak of 2.0
    // leaves 0.6.
    EXPECT_NEAR(w.model.Field()[180], 0.6f, 1e-4);
    // The import changes the contour's ERP at once, from 10 to 10 * 2.0^2 = 40, without waiting
    // for OK. That is why Cancel has to restore the ERP as well as the pattern.
    EXPECT_NEAR(contourmgr::gPatternContour().mERP, 40.0f, 1e-3);
    EXPECT_EQ(w.tbxERP->text(), QStringLiteral("40"));
    EXPECT_EQ(w.PatternFile, QStringLiteral("two.fig"));
    EXPECT_FALSE(w.chkFCC->isChecked());

    // Cancel hands back the ERP the editor was opened with.
    w.cmdCancel_Click();
    EXPECT_FLOAT_EQ(contourmgr::gPatternContour().mERP, 10.0f);
    EXPECT_EQ(contourmgr::gPatternContour().APat, start.APat);
}

TEST(CurrentAntenna, PickerManagerAndEnginesShareOneStore)
{
    // The store is shared by the whole process, so the default values checked next hold only after
    // a reset.
    antpat::ResetCurrentPatternForTests();
    antpat::CurrentAntenna& cur = antpat::CurrentPattern();
    // Valid indexes run from -1 to 359: the slot at -1 holds the pattern number, 0 by default, and
    // the others hold a field for each degree, 1.0 by default.
    EXPECT_EQ(cur.gAntPat(-1), 0.0f);
    EXPECT_EQ(cur.gAntPat(359), 1.0f);
    cur.gAntPat(-1) = 12.0f;
    cur.gAntPat(90) = 0.25f;
    // gAntPattern shows the same memory shifted by one, so azimuth a is at index a + 1. Code that
    // mixes the two ways of counting is off by one degree.
    EXPECT_EQ(contourmgr::gAntPattern()[0], 12.0f);   // the pattern number
    EXPECT_EQ(contourmgr::gAntPattern()[91], 0.25f);  // azimuth 90
    antpick::Choice().gAntPatNum = 12;
    antpick::Choice().gAntDescFile = QStringLiteral("local.fam");
    // Comparing addresses proves that the picker's choice is the same object and not a copy kept
    // in step.
    EXPECT_EQ(&antpick::Choice(), &cur);
    EXPECT_THROW(cur.gAntPat(360), std::out_of_range);
    // Resetting through the picker's function must clear the fields, the number and the
    // description file for every user of the store.
    antpick::ResetChoiceForTests();
    EXPECT_EQ(contourmgr::gAntPattern()[91], 1.0f);
    EXPECT_EQ(cur.gAntPatNum, 0);
    EXPECT_TRUE(cur.gAntDescFile.isEmpty());
}

// Open of a pattern database: the picker lists the chosen database (the
// local one for ".lpf", the open TV azimuth database for ".azd") while it is
// shown, the settings naming the databases are put back after, and the
// picked number names the pattern; fields are held to 0.00001 .. 10.
TEST(frmEditAnt, OpenOfAPatternDatabaseGoesThroughThePicker)
{
    struct Case {
        const char* file;
        const char* name;
        const char* make;
        bool picked;
    };
    const Case cases[] = {
        {"fcc.pat", "FCC Pattern #217", "FCC", true},
        {"mine.lpf", "User Pattern #217", "USR", true},
        {"tv.azd", "User Pattern #217", "USR", true},
        {"fcc.pat", nullptr, nullptr, false},  // the picker cancelled
    };
    QTemporaryDir dir;
    auto& g = Globals();
    const QString keepResource = g.gResourceFolder, keepAzm = DbState().gTVAzimuthDBPath;
    g.gResourceFolder = dir.path();
    // An ".azd" file is not listed itself: this path, that of the open azimuth database, must be
    // given to the picker in its place.
    DbState().gTVAzimuthDBPath = dir.filePath(QStringLiteral("2015_Oct_16.azm"));
    auto files = std::make_shared<ScriptedDialogService>();
    ScopedDialogService scopedFiles(files);
    const QString app = g.AppTitle, section = QStringLiteral("Contour");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Marker values that no case would choose make it visible whether the settings were put
        // back, also when the picker is cancelled.
        Settings().SaveSetting(app, section, QStringLiteral("Con_PatternDatabase"), QStringLiteral("/before.pat"));
        Settings().SaveSetting(app, section, QStringLiteral("Con_AntDescript"), QStringLiteral("/before.fam"));
        FMContourInfo start;
        start.ant = QStringLiteral("Omni");
        start.APat.fill(1.0f);
        contourmgr::gPatternContour() = start;
        frmEditAnt w;
        const QString chosen = dir.filePath(QString::fromLatin1(c.file));
        QString listed, family;
        // Stands in for the picker and runs in the middle of cmdOpen_Click, the only time at which
        // the temporary settings can be seen. It notes them and then fills the shared pattern as a
        // pick would.
        w.showPicker = [&] {
            listed = Settings().GetSetting(app, section, QStringLiteral("Con_PatternDatabase"), QString());
            family = Settings().GetSetting(app, section, QStringLiteral("Con_AntDescript"), QString());
            auto& p = contourmgr::gAntPattern();
            // The ramp gives every azimuth a value of its own, so a shift by one degree would
            // show: azimuth 77 must read 0.3 + 0.002 * 77 = 0.454.
            for (int a = 0; a < 360; ++a)
                p[std::size_t(a) + 1] = 0.3f + 0.002f * float(a);
            p[1 + 40] = 0.0f;    // below the floor
            p[1 + 123] = 12.0f;  // above the ceiling
            antpick::Choice().gAntPatNum = 217;
            return c.picked;
        };
        files->Queue(chosen);
        w.cmdOpen_Click();
        const QString expectListed = QString::fromLatin1(c.file).endsWith(QLatin1String(".lpf"))
                                         ? dir.filePath(QStringLiteral("LocalAntData.lpf"))
                                     : QString::fromLatin1(c.file).endsWith(QLatin1String(".azd"))
                                         ? DbState().gTVAzimuthDBPath
                                         : chosen;
        EXPECT_EQ(listed, expectListed);
        if (QString::fromLatin1(c.file) == QLatin1String("fcc.pat")) {
            // The description file is expected beside the database under the same base name.
            EXPECT_EQ(family, dir.filePath(QStringLiteral("fcc.fam")));
        }
        EXPECT_EQ(Settings().GetSetting(app, section, QStringLiteral("Con_PatternDatabase"), QString()),
                  QStringLiteral("/before.pat"));
        EXPECT_EQ(Settings().GetSetting(app, section, QStringLiteral("Con_AntDescript"), QString()),
                  QStringLiteral("/before.fam"));
        if (!c.picked) {
            // The lambda fills the shared pattern even when it reports a cancel, so a flat 1.0
            // shows that the editor ignored it.
            EXPECT_EQ(w.model.Field()[77], 1.0f);
            EXPECT_NE(w.PatternFile, QStringLiteral("FCC Pattern #217"));
            continue;
        }
        EXPECT_EQ(w.PatternFile, QString::fromLatin1(c.name));
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Antenna Pattern Editor -- ") + QString::fromLatin1(c.name));
        EXPECT_EQ(w.tbxAntMake->text(), QString::fromLatin1(c.make));
        // The model box gets the path the user chose, even where another database was listed in
        // its place.
        EXPECT_EQ(w.tbxAntModel->text(), chosen);
        EXPECT_FLOAT_EQ(w.model.Field()[77], 0.3f + 0.002f * 77);
        // The 0.0 and 12.0 planted by the lambda come out as the two limits instead of causing a
        // refusal.
        EXPECT_FLOAT_EQ(w.model.Field()[40], 0.00001f);
        EXPECT_FLOAT_EQ(w.model.Field()[123], 10.0f);
        w.cmdCancel_Click();
    }
    g.gResourceFolder = keepResource;
    DbState().gTVAzimuthDBPath = keepAzm;
}
