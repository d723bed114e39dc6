/*
 * Drives the propagation manager window as a user would, by setting texts, calling click handlers
 * and answering dialogs, and then checks the boxes, the records behind them and the files on disk.
 * Fixture gives each test its own folder and puts scripted message boxes and dialogs in place of
 * real ones. Answers are queued before the click that needs them, and the questions asked can be
 * read afterwards. The window reads its folder when it is constructed, so grids are written, and
 * global settings made, before that. Other tests cover archiving, number formats, census captions
 * and settings that have to survive one window and show in the next.
 */
#include "components/propmanager/windows/frmPropManager.h"
#include "components/propmanager/modPropMgrMain.h"
#include "platform/tools/SettingsStore.h"
#include "app/core/IPopulationSource.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modSettings.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "platform/tools/FileTools.h"
#include "tests/components/propmanager/GridFixture.h"
#include "tests/testmain/WidgetTree.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QListWidget>
#include <QTemporaryDir>
#include <QDir>

#include <gtest/gtest.h>

using namespace propmgr;
using propmgr::testing::GridShape;
using propmgr::testing::WriteGrid;

namespace {

// The order of the members matters: the two scopes are built from the services declared above
// them, and destruction runs in reverse, so the scopes end before the folder is removed.
struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<ScriptedMsgBoxService> boxes = std::make_shared<ScriptedMsgBoxService>();
    std::shared_ptr<ScriptedDialogService> dialogs = std::make_shared<ScriptedDialogService>();
    ScopedMsgBoxService boxScope{boxes};
    ScopedDialogService dialogScope{dialogs};

    // The manager's settings are shared by the whole process, so they are reset first and then
    // pointed at the temporary folder.
    Fixture()
    {
        ResetPropMgrForTesting();
        PropMgr().pathLossFolder = dir.path();
    }
    // Runs before the members are destroyed and keeps the temporary folder's path from reaching
    // the next test.
    ~Fixture() { ResetPropMgrForTesting(); }
};

}  // namespace

TEST(frmPropManager, ListsGridsNewestFirstAndOnlyLowerCasePathloss)
{
    Fixture fx;
    GridShape older, newer, caps;
    older.base = QStringLiteral("_older");
    newer.base = QStringLiteral("_newer");
    caps.base = QStringLiteral("_caps");
    // The date is set explicitly, because two files written one right after the other could carry
    // nearly the same time and leave the order open.
    FileTools::SetFileDate(WriteGrid(fx.dir.path(), older), -3600);
    WriteGrid(fx.dir.path(), newer);
    WriteGrid(fx.dir.path(), caps, QStringLiteral("_caps.PATHLOSS"));
    frmPropManager w;
    ASSERT_EQ(w.Files().size(), 2u);
    EXPECT_EQ(QFileInfo(w.Files()[0].path).fileName(), QStringLiteral("_newer.pathloss"));
    EXPECT_EQ(QFileInfo(w.Files()[1].path).fileName(), QStringLiteral("_older.pathloss"));
    EXPECT_EQ(w.Files()[0].id, QStringLiteral("WTST-FM"));
    // The newest grid is selected as soon as the window opens, without a click.
    EXPECT_EQ(w.gSelFile, 0);
}

TEST(frmPropManager, RefusesABuildWithoutGridPowerOrFileName)
{
    Fixture fx;
    {
        // Opened while the folder is still empty. The grid is written only after this window is
        // gone, and the second window finds it when it opens.
        frmPropManager empty;
        EXPECT_FALSE(empty.cmdBitMap_Click());
        ASSERT_EQ(fx.boxes->asked().size(), 1u);
        EXPECT_EQ(fx.boxes->asked()[0].text, QStringLiteral("No Propagation Selected!"));
    }
    WriteGrid(fx.dir.path(), GridShape{});
    frmPropManager w;
    // A power the box does not hold whole ("2.5kW", "5abc") is no power either.
    for (const char* erp : {"0", "-5", "", "abc", "2.5kW", "5abc", "2OOO", "1e400", "1e-400"}) {
        // Cleared for each text, so the count of one belongs to this click alone.
        fx.boxes->Clear();
        w.tbxMaxERP->setText(QString::fromLatin1(erp));
        EXPECT_FALSE(w.cmdBitMap_Click());
        ASSERT_EQ(fx.boxes->asked().size(), 1u) << erp;
        EXPECT_EQ(fx.boxes->asked()[0].text, QStringLiteral("Invalid Power Setting!"));
    }
    fx.boxes->Clear();
    // Blanks around the number and a plus sign are accepted. The power passes, so the click gets
    // as far as the file dialog, which is answered with a cancel.
    w.tbxMaxERP->setText(QStringLiteral(" +2.5 "));
    fx.dialogs->QueueCancel();
    EXPECT_FALSE(w.cmdBitMap_Click());  // a cancelled dialog builds nothing
    EXPECT_TRUE(fx.boxes->asked().empty());
    EXPECT_FALSE(QFileInfo::exists(fx.dir.filePath(QStringLiteral("_fixture.bmp"))));
}

// A folder without grids, and one that is not there: the list says so in
// a greyed line nothing can pick, and the build still asks for a grid.
TEST(frmPropManager, AnEmptyFolderIsToldInTheListAndNothingActsOnIt)
{
    Fixture fx;
    // Only the path is formed; nothing creates the folder.
    const QString missing = fx.dir.filePath(QStringLiteral("gone"));
    const std::pair<QString, QString> cases[] = {
        {fx.dir.path(), QStringLiteral("No path loss files in ") + QDir::toNativeSeparators(fx.dir.path())},
        {missing, QStringLiteral("No path loss files: ") + QDir::toNativeSeparators(missing) + QStringLiteral(" was not found")},
    };
    for (const auto& [folder, said] : cases) {
        // Set before the window is made, since the constructor fills the list from it.
        PropMgr().pathLossFolder = folder;
        fx.boxes->Clear();
        frmPropManager w;
        w.show();
        ASSERT_EQ(w.List_Prop->count(), 1) << folder.toStdString();
        QListWidgetItem* line = w.List_Prop->item(0);
        EXPECT_EQ(line->text(), said);
        EXPECT_FALSE(line->flags() & (Qt::ItemIsEnabled | Qt::ItemIsSelectable));
        // Made current all the same: no grid is taken.
        w.List_Prop->setCurrentRow(0);
        // The greyed line is a row of the list widget but not an entry of Files, so the selected
        // index has to stay at -1 even when the row is made current.
        EXPECT_EQ(w.gSelFile, -1);
        EXPECT_TRUE(w.Files().empty());
        // Archive and delete return without a word when no grid is selected; only the build tells
        // the user.
        w.mnuPUToArchive_Click();
        w.mnuPUDeleteFile_Click();
        EXPECT_TRUE(fx.boxes->asked().empty());
        EXPECT_FALSE(w.cmdBitMap_Click());
        ASSERT_EQ(fx.boxes->asked().size(), 1u);
        EXPECT_EQ(fx.boxes->asked()[0].text, QStringLiteral("No Propagation Selected!"));
    }
}

TEST(frmPropManager, BuildsThePropagationFileTheUserNamed)
{
    Fixture fx;
    WriteGrid(fx.dir.path(), GridShape{});
    frmPropManager w;
    w.tbxMaxERP->setText(QStringLiteral("1"));
    const QString first = fx.dir.filePath(QStringLiteral("jobs/first.qvprop"));
    QDir().mkpath(fx.dir.filePath(QStringLiteral("jobs")));
    fx.dialogs->Queue(first);
    ASSERT_TRUE(w.cmdBitMap_Click());
    EXPECT_TRUE(QFileInfo::exists(first));
    ASSERT_FALSE(fx.dialogs->asked().empty());
    // The title and the suggested name both come from the station ID in the grid's header, not
    // from the name of the grid file.
    EXPECT_EQ(fx.dialogs->asked()[0].title, QStringLiteral("Save WTST-FM File As:"));
    EXPECT_EQ(fx.dialogs->asked()[0].fileName, QStringLiteral("WTST-FM.qvprop"));
    // The second dialog opens where the first file went.
    fx.dialogs->QueueCancel();
    w.cmdBitMap_Click();
    // The folder of the first saved file is remembered, and the cancelled dialog is used only to
    // see where it would open.
    EXPECT_EQ(fx.dialogs->asked().back().initial, fx.dir.filePath(QStringLiteral("jobs")));
    // Unpacks the finished file, so the levels checked are those that really reached the archive
    // and not those in the window.
    const auto key = ReadCoverageKeyFile(UnpackPropFile(first, fx.dir.filePath(QStringLiteral("u"))).key);
    EXPECT_EQ(key.key.Level, (std::array<float, 7>{100, 80, 70, 60, 54, 48, 40}));
    EXPECT_EQ(key.key.LevelColor[0], 65280);
}

TEST(frmPropManager, UnitSwitchShowsLevelsInDbmW)
{
    Fixture fx;
    GridShape g;
    // The frequency in the grid decides the conversion; at 98.1 MHz dBu and dBmW are about 114.93
    // apart.
    g.freq = 98.1f;
    WriteGrid(fx.dir.path(), g);
    frmPropManager w;
    // 60 - 114.93 = -54.93, shown as -54.9; switching back has to show 60.0 again.
    w.tbxGreaterThan[3]->setText(QStringLiteral("60"));
    w.optUnits_Click(1);
    EXPECT_EQ(w.tbxGreaterThan[3]->text(), QStringLiteral("-54.9"));
    w.optUnits_Click(0);
    EXPECT_EQ(w.tbxGreaterThan[3]->text(), QStringLiteral("60.0"));
    w.tbxGreaterThan[1]->setText(QStringLiteral("85"));
    // The upper end of the next band is the lower bound of this one less a hundredth, so 85 gives
    // 84.99.
    EXPECT_EQ(w.lbGreaterThan[2]->text(), QStringLiteral("84.99"));
    w.tbxGreaterThan[1]->setText(QStringLiteral("141"));  // out of range: not stored
    // Choosing the unit already in use fills the boxes from the stored levels, which replaces the
    // refused 141 with the last good value.
    w.optUnits_Click(0);
    EXPECT_EQ(w.tbxGreaterThan[1]->text(), QStringLiteral("85.0"));
}

TEST(frmPropManager, SetFileCarriesUnitsLevelsAndFrequency)
{
    Fixture fx;
    GridShape g;
    g.freq = 98.1f;
    WriteGrid(fx.dir.path(), g);
    const QString set = fx.dir.filePath(QStringLiteral("summer.bin"));
    {
        frmPropManager w;
        w.optUnits_Click(1);
        w.tbx1stModerate->setText(QStringLiteral("5.5"));
        // The answer has to be waiting before SaveSettings opens its dialog.
        fx.dialogs->Queue(set);
        w.SaveSettings();
    }
    const auto saved = ReadPropSetFile(set);
    EXPECT_EQ(saved.key.Units, 1);
    // The file holds the rounded level that was on the screen, not the exact -54.93.
    EXPECT_NEAR(saved.key.Level[3], -54.9f, 1e-4);  // 60 dBu at 98.1 MHz, as shown
    EXPECT_EQ(saved.key.IntModerate[1], 5.5f);      // kept as typed
    EXPECT_NEAR(saved.key.Freq[0], 98.1f, 1e-4);

    frmPropManager r;
    // Frequency and units are first set to something else, so the checks after the read can pass
    // only if the file really changed them.
    r.tbxFreq->setText(QStringLiteral("100"));
    r.optUnits_Click(0);
    fx.dialogs->Queue(set);
    r.ReadSettings();
    EXPECT_TRUE(r.optUnits[1]->isChecked());
    // Reading the set switches two unit buttons, indexes 1 and 2, not just the one that was
    // clicked before saving.
    EXPECT_TRUE(r.optUnits[2]->isChecked());
    EXPECT_EQ(r.tbxGreaterThan[3]->text(), QStringLiteral("-54.9"));
    EXPECT_EQ(r.tbxFreq->text(), QStringLiteral("98.1"));
    EXPECT_EQ(r.tbx1stModerate->text(), QStringLiteral("5.5"));

    // A file of another kind changes nothing.
    const QString foreign = fx.dir.filePath(QStringLiteral("other.bin"));
    QFile f(foreign);
    f.open(QIODevice::WriteOnly);
    // 700 bytes is more than the 604 of a settings file, so it cannot be refused for being short;
    // the contents have to give it away.
    f.write(QByteArray(700, 'z'));
    f.close();
    fx.boxes->Clear();
    fx.dialogs->Queue(foreign);
    r.ReadSettings();
    // The refused file must leave the values of the earlier read in place, and the single message
    // has to name the file.
    EXPECT_EQ(r.tbxFreq->text(), QStringLiteral("98.1"));
    ASSERT_EQ(fx.boxes->asked().size(), 1u);
    EXPECT_TRUE(fx.boxes->asked()[0].text.contains(foreign));
}

TEST(frmPropManager, ArchivesRestoresAndDeletesGrids)
{
    Fixture fx;
    // This folder does not exist yet, so archiving has to create it.
    PropMgr().archiveFolder = fx.dir.filePath(QStringLiteral("Archive"));
    GridShape a, b;
    a.base = QStringLiteral("_a");
    b.base = QStringLiteral("_b");
    const QString pa = WriteGrid(fx.dir.path(), a);
    WriteGrid(fx.dir.path(), b);
    // Empty companion files are enough, because the test looks only at which of them disappear.
    for (const char* ext : {".index", ".bmp", ".pop"}) {
        QFile f(fx.dir.filePath(QStringLiteral("_a") + QLatin1String(ext)));
        f.open(QIODevice::WriteOnly);
    }
    frmPropManager w;
    ASSERT_EQ(w.Files().size(), 2u);
    // Both grids were written at nearly the same time, so either may be listed first; the index is
    // looked up by name.
    const int ia = QFileInfo(w.Files()[0].path).fileName() == QStringLiteral("_a.pathloss") ? 0 : 1;
    w.SelectFile(ia);
    w.mnuPUToArchive_Click();
    // The archive is named after the station ID and a number, not after the grid file.
    const QString archive = fx.dir.filePath(QStringLiteral("Archive/WTST-FM_1.Archive"));
    EXPECT_TRUE(QFileInfo::exists(archive));
    EXPECT_FALSE(QFileInfo::exists(pa));
    EXPECT_FALSE(QFileInfo::exists(fx.dir.filePath(QStringLiteral("_a.index"))));
    EXPECT_FALSE(QFileInfo::exists(fx.dir.filePath(QStringLiteral("_a.bmp"))));
    // The index and the picture go away with the grid, but the population file stays in the
    // folder.
    EXPECT_TRUE(QFileInfo::exists(fx.dir.filePath(QStringLiteral("_a.pop"))));
    EXPECT_EQ(w.Files().size(), 1u);
    // The archived grid has left the list, and no neighbour is selected in its place, so the next
    // command cannot hit a grid the user did not pick.
    EXPECT_EQ(w.gSelFile, -1);

    fx.dialogs->Queue(archive);
    w.mnuPUFromArchive_Click();
    EXPECT_TRUE(QFileInfo::exists(pa));
    // A successful restore removes the archive, so the grid exists in one place only.
    EXPECT_FALSE(QFileInfo::exists(archive));
    EXPECT_EQ(w.Files().size(), 2u);

    // Delete asks about the selected grid; No keeps it, Yes removes a read-only grid too.
    w.SelectFile(0);
    const QString sel = w.Files()[0].path;
    // Removes the write permission, to show that a confirmed delete also works on a read-only
    // file.
    QFile::setPermissions(sel, QFileDevice::ReadOwner);
    // Queued before the call, since the question is answered from the script while the handler
    // runs.
    fx.boxes->QueueAnswer(vbNo);
    w.mnuPUDeleteFile_Click();
    EXPECT_TRUE(QFileInfo::exists(sel));
    EXPECT_EQ(fx.boxes->asked().back().text, QStringLiteral("Are you SURE you wish to permanently delete WTST-FM?"));
    // The grid is selected again before the second question, so the check does not depend on what
    // a refused delete does to the selection.
    w.SelectFile(0);
    fx.boxes->QueueAnswer(vbYes);
    w.mnuPUDeleteFile_Click();
    EXPECT_FALSE(QFileInfo::exists(sel));
    EXPECT_EQ(w.Files().size(), 1u);
}

TEST(PropMgrFiles, RestoreRefusesToOverwriteAndKeepsTheArchive)
{
    QTemporaryDir dir;
    const QString grid = WriteGrid(dir.path(), GridShape{});
    PLFile_Type f{grid, QStringLiteral("WTST-FM")};
    // Archiving takes the grid out of the folder and returns the path of the archive it made.
    const QString archive = SendToArchive(f, dir.filePath(QStringLiteral("Archive")));
    WriteGrid(dir.path(), GridShape{});  // a grid of the same name is back meanwhile
    // The grid now in the folder has the same name as the archived one. The restore has to stop
    // before it writes, and the archive must remain because it is still the only copy of the first
    // grid.
    EXPECT_THROW(RestoreFromArchive(archive, dir.path()), PropFileError);
    EXPECT_TRUE(QFileInfo::exists(archive));
    QFile junk(dir.filePath(QStringLiteral("junk.Archive")));
    junk.open(QIODevice::WriteOnly);
    junk.write("not a zip");
    junk.close();
    // A file that cannot be unpacked is refused with the same error type, and it is not deleted
    // either.
    EXPECT_THROW(RestoreFromArchive(junk.fileName(), dir.path()), PropFileError);
    EXPECT_TRUE(QFileInfo::exists(junk.fileName()));
}

TEST(frmPropManager, PowerBoxesAndPatternFeedTheBuild)
{
    Fixture fx;
    WriteGrid(fx.dir.path(), GridShape{});
    frmPropManager w;
    // Each power box rewrites the other: 1 kW ERP shows 1.64 EIRP, and 1 kW EIRP shows 1 / 1.64 =
    // 0.6098 ERP.
    w.tbxMaxERP->setText(QStringLiteral("1"));
    EXPECT_EQ(w.tbxMaxEiRP->text(), QStringLiteral("1.64"));
    w.tbxMaxEiRP->setText(QStringLiteral("1"));
    EXPECT_EQ(w.tbxMaxERP->text(), QStringLiteral("0.6098"));

    // A pattern of 0.5 at 90 degrees, rotated by 30, is used at 120 degrees.
    QByteArray rec(454, '\0');
    // Packs four 10-bit fields into five bytes, the lowest azimuth in the lowest bits. Azimuth 90
    // is the third value of group 22, since 4 x 22 + 2 = 90. The record number in the first four
    // bytes stays 0.
    for (int g = 0; g < 90; ++g) {
        std::uint64_t bits = 0;
        for (int k = 0; k < 4; ++k)
            bits |= static_cast<std::uint64_t>(4 * g + k == 90 ? 500 : 1000) << (10 * k);
        for (int b = 0; b < 5; ++b)
            rec[4 + 5 * g + b] = static_cast<char>((bits >> (8 * b)) & 0xFF);
    }
    const QString apf = fx.dir.filePath(QStringLiteral("user.apf"));
    QFile f(apf);
    f.open(QIODevice::WriteOnly);
    f.write(rec);
    f.close();
    // The page is switched to the pattern choice before a file is selected, as a user would do it.
    w.optAntPat_Click(1);
    fx.dialogs->Queue(apf);
    w.cmdSelectPat_Click();
    EXPECT_DOUBLE_EQ(w.Shown()[90], 0.5);
    w.tbxRotation->setText(QStringLiteral("30"));
    // The notch moves clockwise from 90 to 90 + 30 = 120, and 90 now shows the field loaded for 60
    // degrees.
    EXPECT_DOUBLE_EQ(w.Shown()[120], 0.5);
    EXPECT_DOUBLE_EQ(w.Shown()[90], 1.0);
    // The build has to get the rotated pattern that is on the screen, not the one loaded from the
    // file.
    EXPECT_DOUBLE_EQ(w.Inputs().pattern[120], 0.5);
    w.tbxRotation->setText(QStringLiteral("400"));  // refused: the last accepted rotation returns
    EXPECT_EQ(w.tbxRotation->text(), QStringLiteral("30"));
    w.tbxRotation->setText(QStringLiteral("45x"));  // no number: refused, not read as 45
    EXPECT_EQ(w.tbxRotation->text(), QStringLiteral("30"));
    EXPECT_DOUBLE_EQ(w.Shown()[120], 0.5);
    w.tbxRotation->setText(QStringLiteral("-"));  // on the way to a number: left as typed
    EXPECT_EQ(w.tbxRotation->text(), QStringLiteral("-"));
    EXPECT_DOUBLE_EQ(w.Shown()[120], 0.5);
    w.optAntPat_Click(0);
    // With the first choice selected the build gets full field at 120 degrees, although a pattern
    // has been loaded.
    EXPECT_DOUBLE_EQ(w.Inputs().pattern[120], 1.0);

    // The file is missing, so the read fails; the user gets an error box, and the pattern and
    // rotation from before stay on the page.
    fx.dialogs->Queue(fx.dir.filePath(QStringLiteral("missing.apf")));
    w.optAntPat_Click(1);
    w.cmdSelectPat_Click();
    ASSERT_FALSE(fx.boxes->asked().empty());
    EXPECT_EQ(fx.boxes->asked().back().title, QStringLiteral("File Read Error"));
    EXPECT_DOUBLE_EQ(w.Shown()[120], 0.5);  // the page keeps its pattern
}

TEST(PropMgrFiles, ListsMoreGridsThanAByteCounts)
{
    QTemporaryDir dir;
    // 300 is more than the 255 a byte can hold, so a counter of that size would wrap round and
    // lose files.
    for (int i = 0; i < 300; ++i) {
        GridShape g;
        g.base = QStringLiteral("_g%1").arg(i);
        WriteGrid(dir.path(), g);
    }
    EXPECT_EQ(GetFileNamesFromDisk(dir.path()).size(), 300u);
    // A folder that does not exist gives an empty list and no error.
    EXPECT_TRUE(GetFileNamesFromDisk(dir.filePath(QStringLiteral("none"))).empty());
}

TEST(PropManagerPages, DisplayPatternsAndResolutionCycle)
{
    struct Case {
        double value;
        const char* pattern;
        const char* text;
    };
    // A # shows a digit only if there is one, so 0 under "###" is empty, while a 0 in the pattern
    // forces the digit. The decimal point is written even with nothing after it, which gives "50."
    // and ".". Halves round away from zero here: 2.5 gives 3 and -2.5 gives -3.
    const Case cases[] = {
        {0.005, "0.000", "0.005"}, {5, "0.000", "5.000"},        {15, "###", "15"},
        {301.4, "###", "301"},     {0, "###", ""},               {50, "###.##", "50."},
        {99.5, "###.##", "99.5"},  {0, "###.##", "."},           {1234, "#,###", "1,234"},
        {0, "#,###", ""},          {98.1, "##,###", "98"},       {1000, "##,###", "1,000"},
        {98.1, "##,###.#", "98.1"}, {1000, "##,###.#", "1,000."}, {14.76, "##", "15"},
        {0, "##", ""},             {60, "##0.0", "60.0"},        {-54.94, "##0.0", "-54.9"},
        {0, "##0.0", "0.0"},       {2.5, "###", "3"},            {-2.5, "###", "-3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatPattern(c.value, QString::fromLatin1(c.pattern)), QString::fromLatin1(c.text))
            << c.value << " " << c.pattern;
    // The steps run 1, 2, 0 and back to 1. A value outside the cycle, such as 7, leads to 0.
    EXPECT_EQ(latlonRes(1), 2);
    EXPECT_EQ(latlonRes(2), 0);
    EXPECT_EQ(latlonRes(0), 1);
    EXPECT_EQ(latlonRes(7), 0);
}

TEST(PropManagerPages, TheSelectedGridFillsTheStationAndModelPages)
{
    Fixture fx;
    GridShape g;
    // Nothing but the default grid is in the folder, so the values below come from its header.
    WriteGrid(fx.dir.path(), g);
    frmPropManager w;
    ASSERT_EQ(w.gSelFile, 0);
    EXPECT_EQ(w.tbxID->text(), QStringLiteral("WTST-FM"));
    EXPECT_EQ(w.tbxRadius->text(), QStringLiteral("60"));
    EXPECT_EQ(w.tbxTermHt->text(), QStringLiteral("9"));
    EXPECT_EQ(w.tbxStationHt->text(), QStringLiteral("300"));
    EXPECT_EQ(w.cboBinSize->currentText(), QStringLiteral("15 Second"));
    EXPECT_NEAR(w.QVXLatLon1->LatDDeg(), g.siteLat, 1e-6);
    EXPECT_NEAR(w.QVXLatLon1->LonDDeg(), g.siteLon, 1e-6);
    EXPECT_EQ(w.CboRadioClimate->currentText(), QStringLiteral("Continental Temperate"));  // climate 5
    EXPECT_EQ(w.tbxCond->text(), QStringLiteral("0.005"));
    // 0.005 is one of the preset conductivities, so its own button is checked and not the one for
    // free entry.
    EXPECT_TRUE(w.optCond[1]->isChecked());
    EXPECT_TRUE(w.optDie[1]->isChecked());
    EXPECT_EQ(w.tbxConf->text(), QStringLiteral("50."));
    EXPECT_EQ(w.cmdAntPol->text(), QStringLiteral("Horizontal"));
    // The records behind the page are checked as well as the texts, since a box could show the
    // right value while the record kept an old one.
    EXPECT_EQ(w.ITMInfo.Conductivity, 0.005);
    EXPECT_EQ(w.ITMInfo.Confidence, 50.0);
    // The record holds the bin size in degrees, while the list shows it in seconds: 15 / 3600.
    EXPECT_NEAR(w.SiteInfo.BinSize, 15.0 / 3600.0, 1e-12);
    // The parameters are shown, not edited.
    EXPECT_FALSE(w.tbxID->isEnabled());
    EXPECT_FALSE(w.tbxCond->isEnabled());
    EXPECT_TRUE(w.List_Prop->isEnabled());
    // Three terrain entries, however often the window is filled.
    EXPECT_EQ(w.cboTRes->count(), 3);
    // Fills the window a second time; entries added without clearing the list first would make
    // six.
    w.Init();
    EXPECT_EQ(w.cboTRes->count(), 3);
}

TEST(PropManagerPages, HandlersKeepTheRecordsInStepWithTheText)
{
    Fixture fx;
    frmPropManager w;

    // Typing a value equal to a preset selects that preset, which then rewrites the text with
    // three decimals. The record must hold 0.02 after this round of events.
    w.tbxCond->setText(QStringLiteral("0.02"));
    EXPECT_TRUE(w.optCond[3]->isChecked());
    EXPECT_EQ(w.tbxCond->text(), QStringLiteral("0.020"));  // the preset's own form
    EXPECT_EQ(w.ITMInfo.Conductivity, 0.02);
    // The match with a preset is exact. A value just beside it selects the free-entry button, and
    // the typed number is kept in full.
    w.tbxCond->setText(QStringLiteral("0.0200001"));
    EXPECT_TRUE(w.optCond[5]->isChecked());
    EXPECT_EQ(w.ITMInfo.Conductivity, 0.0200001);

    w.tbxDie->setText(QStringLiteral("25"));
    EXPECT_TRUE(w.optDie[2]->isChecked());
    // Text that is no number moves the choice to free entry but leaves the 25 from the step before
    // in the record.
    w.tbxDie->setText(QStringLiteral("abc"));
    EXPECT_TRUE(w.optDie[4]->isChecked());
    EXPECT_EQ(w.ITMInfo.Dielectric, 25.0);  // not a number: kept

    // The slider has whole steps and stops at 50. That move must not write back to the text box,
    // or the typed 50.5 would be lost.
    w.tbxConf->setText(QStringLiteral("50.5"));
    EXPECT_EQ(w.sldrConf->value(), 50);
    EXPECT_EQ(w.ITMInfo.Confidence, 50.5);
    EXPECT_EQ(w.tbxConf->text(), QStringLiteral("50.5"));
    // The slider stays where it was, but the record takes the 150 as typed.
    w.tbxConf->setText(QStringLiteral("150"));
    EXPECT_EQ(w.sldrConf->value(), 50);
    EXPECT_EQ(w.ITMInfo.Confidence, 150.0);
    // In this direction the slider does write the text and the record; only a move caused by
    // typing must not.
    w.sldrRel->setValue(90);  // the user moves the slider
    EXPECT_EQ(w.tbxRel->text(), QStringLiteral("90"));
    EXPECT_EQ(w.ITMInfo.Reliability, 90.0);

    // Thirty characters are typed and the record keeps the first 26.
    w.tbxID->setText(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234"));
    EXPECT_EQ(w.SiteInfo.ID.raw(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    struct Num {
        QLineEdit* box;
        const char* text;
        double expected;
    };
    // A text that is not one number ("2,400", "12 m") leaves the record as it was.
    for (const Num& n : {Num{w.tbxFreq, "98.1", 98.1}, Num{w.tbxFreq, "2,400", 98.1}, Num{w.tbxFreq, "", 0},
                         Num{w.tbxRadius, "2.5", 2}, Num{w.tbxRadius, "3.5", 4}, Num{w.tbxTermHt, "12", 12},
                         Num{w.tbxTermHt, "12 m", 12}, Num{w.tbxTermHt, "+9", 9}}) {
        // The rows build on one another: "2,400" is refused, so the 98.1 of the row before is
        // still expected, while an empty text counts as 0. Radius is rounded to a whole number
        // with halves going to the even one, so 2.5 gives 2 and 3.5 gives 4.
        n.box->setText(QString::fromLatin1(n.text));
        const double got = n.box == w.tbxFreq ? w.SiteInfo.Frequency
                           : n.box == w.tbxRadius ? w.SiteInfo.Radius
                                                  : w.SiteInfo.RxHeightAGL;
        EXPECT_NEAR(got, n.expected, 1e-4) << n.text;
    }
    // Index 3 is the 15-second entry, stored as 15 / 3600 of a degree.
    w.cboBinSize->setCurrentIndex(3);
    EXPECT_NEAR(w.SiteInfo.BinSize, 15.0 / 3600.0, 1e-12);

    // Each click switches between the two polarizations; the caption and the number in the record
    // have to change together.
    w.cmdAntPol_Click();
    EXPECT_EQ(w.cmdAntPol->text(), QStringLiteral("Vertical"));
    EXPECT_EQ(w.ITMInfo.Polarization, 1);
    w.cmdAntPol_Click();
    EXPECT_EQ(w.ITMInfo.Polarization, 0);

    // Starts from a known resolution, so two double clicks show both the step from 1 to 2 and the
    // return to 0.
    w.QVXLatLon1->setResolution(1);
    w.QVXLatLon1_DblClick();
    EXPECT_EQ(w.QVXLatLon1->Resolution(), 2);
    w.QVXLatLon1_DblClick();
    EXPECT_EQ(w.QVXLatLon1->Resolution(), 0);
}

TEST(PropManagerPages, TheWindowOpensWhereItWasClosed)
{
    Fixture fx;
    {
        frmPropManager w;
        w.move(160, 80);
        // Closing with this button stores the position. The block then destroys the window, so the
        // second one can know it only from what was saved.
        w.cmdCancel->click();
    }
    frmPropManager again;
    EXPECT_EQ(again.pos(), QPoint(160, 80));
}

namespace {

// A census source that only names its data.
class TitledCensus final : public IPopulationSource {
public:
    explicit TitledCensus(QString title) : title_(std::move(title)) {}
    // The data queries answer with nothing, so a test that used this source for counting would get
    // no people; only the title is of use.
    std::optional<std::vector<CensusBlock_Type>> CensusBlocks(const Polygon&) override { return std::nullopt; }
    std::optional<std::int32_t> P1Total(const Polygon&) override { return std::nullopt; }
    std::optional<std::vector<P4_Type>> P4Data(const Polygon&) override { return std::nullopt; }
    std::optional<std::vector<P4_Type>> P2Data(const Polygon&) override { return std::nullopt; }
    QString DataTitle() override { return title_; }

private:
    QString title_;
};

}  // namespace

TEST(frmPropManager, TheCensusChoiceNamesTheYearOfTheDataThatShip)
{
    struct Case {
        const char* title;
        const char* caption;
    } cases[] = {
        {"Data from the 2020 US Census Redistricting Files", "2020"},  // what ships
        {"Data from the 2010 US Census Redistricting Files", "2010"},
        {"not available", "2010"},  // no data: the layout's own year
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(CensusYearOf(QString::fromLatin1(c.title), QStringLiteral("2010")), QString::fromLatin1(c.caption));
        // A new fixture for each title, so that neither the manager's settings nor the folder
        // carry over between cases.
        Fixture fx;
        // Has to be set before the window is made, because the caption is taken from the source's
        // title at that point.
        SetPopulationSource(std::make_shared<TitledCensus>(QString::fromLatin1(c.title)));
        {
            frmPropManager w;
            EXPECT_EQ(w.OpCensusYear[1]->text(), QString::fromLatin1(c.caption));
            // The other choice keeps its fixed year whatever the title says.
            EXPECT_EQ(w.OpCensusYear[0]->text(), QStringLiteral("2000"));
        }
        // The source is shared by the whole process; taking it away keeps later tests from seeing
        // this one, and it happens only after the window has been destroyed.
        SetPopulationSource(nullptr);
    }
}

// The pages, captions, states, tab order and wiring as built, with one grid
// selected, held against the copy kept beside this test.
TEST(frmPropManager, WindowMakeUpStaysAsBuilt)
{
    Fixture fx;
    WriteGrid(fx.dir.path(), GridShape{});
    frmPropManager w;
    // Turns the whole window into text, so that a changed caption, state or tab order shows up as
    // a difference in a line.
    const QString tree = testutil::WidgetTree(&w);
    EXPECT_EQ(tree.toStdString(),
              testutil::Golden(QStringLiteral(ORBALYX_TEST_DIR "/golden/frmPropManager.txt"), tree).toStdString());
}

// Save colors keeps the levels for the next opening: a level typed in dBm is kept as the
// dBu it converts to, a number of more digits than six, and a typed dBu level of seven
// digits; each reads back as the very level saved.
TEST(frmPropManager, SavedLevelsReadBackAsSaved)
{
    Fixture fx;
    GridShape g;
    g.freq = 98.1f;
    WriteGrid(fx.dir.path(), g);
    for (const int units : {1, 0}) {
        frmPropManager w;
        w.optUnits_Click(units);
        // The typed values have to fit the unit chosen just before: at 98.1 MHz, -47.31 dBmW is
        // about 67.62 dBu.
        w.tbxGreaterThan[2]->setText(units == 1 ? QStringLiteral("-47.31") : QStringLiteral("68.12345"));
        w.tbxGreaterThan[5]->setText(units == 1 ? QStringLiteral("-61.07") : QStringLiteral("47.00001"));
        // Taken from the window before saving and converted here to dBu, so it is the value that
        // the store has to give back.
        PropJobInputs expected = w.Inputs();
        ConvertLevels(expected.levels, expected.units, expected.freq_mhz);
        w.cmdSavecolors->click();
        const PropJobInputs back = LoadCoverageSettings(SettingsStore::instance(), PropMgr().ownTitle);
        // Compared for exact equality, not within a tolerance. Six digits would turn 47.00001 into
        // 47 and fail here.
        for (std::size_t i = 0; i < 7; ++i)
            EXPECT_EQ(back.levels[i][0], expected.levels[i][0]) << "units " << units << ", level " << i;
    }
}

// Every number box the build reads is its whole text or the build refuses it by the box's name
// and makes nothing; before, each was read by the number it begins with ("5abc" a 5 dB class).
TEST(frmPropManager, ABuildRefusesABoxThatIsNotOneNumberByName)
{
    Fixture fx;
    WriteGrid(fx.dir.path(), GridShape{});
    struct Case {
        const char* typed;
        bool taken;
    };
    const Case cases[] = {{"2OOO", false}, {"00x10", false}, {"5abc", false}, {"+9", true},   {" \t9 ", true},
                          {"1e-400", false}, {"1e400", false}, {"", false},    {"12,5", false}, {"9.0", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        frmPropManager w;
        // The power is valid, so the isolation box is the only one that can stop the build.
        w.tbxMaxERP->setText(QStringLiteral("1"));
        w.tbx2ndModerate->setText(QString::fromLatin1(c.typed));
        fx.boxes->Clear();
        const QString file = fx.dir.filePath(QStringLiteral("built.qvprop"));
        // The name is the same in each case, so a file left by an accepted one must not be
        // mistaken for the work of a refused one.
        QFile::remove(file);
        if (c.taken)
            fx.dialogs->Queue(file);
        EXPECT_EQ(w.cmdBitMap_Click(), c.taken);
        if (c.taken) {
            EXPECT_TRUE(fx.boxes->asked().empty());
            ASSERT_TRUE(QFileInfo::exists(file));
            const auto key = ReadCoverageKeyFile(UnpackPropFile(file, fx.dir.filePath(QStringLiteral("u"))).key);
            // The box for the second adjacent channel is index 2 of the moderate levels, and each
            // accepted spelling has to arrive there as 9.
            EXPECT_EQ(key.key.IntModerate[2], 9.0f);
        } else {
            ASSERT_EQ(fx.boxes->asked().size(), 1u);
            const QString said = fx.boxes->asked()[0].text;
            // A comma gets its own message, which points the user to the decimal point; the other
            // refusals begin with the name of the box.
            if (QString::fromLatin1(c.typed).contains(QLatin1Char(',')))
                EXPECT_TRUE(said.contains(QStringLiteral("decimal point"))) << said.toStdString();
            else
                EXPECT_TRUE(said.startsWith(QStringLiteral("2nd Adjacent Isolation (dB)"))) << said.toStdString();
            EXPECT_FALSE(QFileInfo::exists(file));
        }
    }
}

// A stored level is its whole text or it keeps its default, and the error log names the setting;
// before, "5abc" was a level of 5 dBu and "2OOO" one of 2.
TEST(frmPropManager, AStoredLevelThatIsNotOneNumberKeepsItsDefault)
{
    Fixture fx;
    modErrorTrap::ResetForTests();
    ResetSettingRangeLog();
    // Read from the defaults and not written as a number, so the test still holds if the default
    // level changes.
    const float def = DefaultInputs().levels[0][0];
    struct Case {
        const char* stored;
        float read;
        bool logged;
    };
    // An empty text also keeps the default but counts as nothing stored, so it is the one case
    // with the default and no log entry.
    const Case cases[] = {{"5abc", def, true},  {"2OOO", def, true},  {"00x10", def, true}, {"+95", 95, false},
                          {" \t95 ", 95, false}, {"1e-400", def, true}, {"1e400", def, true}, {"12,5", def, true},
                          {"", def, false}};
    SettingsStore& store = SettingsStore::instance();
    const QString app = PropMgr().ownTitle;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Reset before each case, so that nothing noted for the same setting in an earlier case
        // can decide whether this one is logged.
        ResetSettingRangeLog();
        // Makes a new QFileInfo at each call, because an existing one may keep the old size. A log
        // that does not exist yet counts as size 0.
        const auto logSize = [] { return QFileInfo(QString::fromStdString(modErrorTrap::ErrorLogPath())).size(); };
        const qint64 before = logSize();
        // Written straight to the store, since the window would not let a text such as "5abc"
        // through.
        store.SaveSetting(app, QStringLiteral("Coverage"), QStringLiteral("SS0"), QString::fromLatin1(c.stored));
        EXPECT_EQ(LoadCoverageSettings(store, app).levels[0][0], c.read);
        // Only the growth of the log is checked, so whatever it held before does not matter.
        EXPECT_EQ(logSize() > before, c.logged);
    }
    // The store is shared with the other tests, and a level left behind would replace the default
    // they expect.
    store.DeleteSetting(app, QStringLiteral("Coverage"), QStringLiteral("SS0"));
}
