// The Tools menu's station-table and contour-transfer items as the shell
// wires them: each asks for its file and hands it to the writer or reader of
// the format; nothing happens while busy or when the question is cancelled.
#include "app/am/AMContourGroup.h"
#include "app/contours/ContourEngine.h"
#include "app/contours/ContourGroup.h"
#include "app/contours/TVContourEngine.h"
#include "app/core/modGlobals.h"
#include "app/jobview/windows/FrmDispGridOnly.h"
#include "app/jobview/StationTableModel.h"
#include "app/jobview/windows/modStationGrid.h"
#include "app/shell/Registrations.h"
#include "app/shell/frmMain.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "tests/app/shell/ProgramTestState.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A failed open and an empty file both give an empty array, so a caller's check for non-empty
// content covers "the file was written" as well as "it holds something". The file is opened
// without text translation, so the CRLF line ends that the table tests compare arrive unchanged.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Records made here differ only in name, key and latitude. The name goes into the ID through
// MakeContourID and is read back with ContourName, and the latitude shows after an import that the
// right site came with it.
FMContourInfo Contour(const QString& name, std::int32_t key, double lat)
{
    FMContourInfo c;
    c.ID = MakeContourID(name, key);
    c.Site = GeoPlace::Nad83(lat, -96.5);
    c.dBu = 60;
    c.numRads = 360;
    c.ant = QStringLiteral("Omni");
    c.Visible = ContourVisible::kShown;
    c.Dist_to_Cont.fill(20.0f);
    return c;
}

AMContourInfo AmContour(const QString& id, float mVm, double lat)
{
    AMContourInfo c;
    c.ID = id;
    c.Freq = 1240;
    c.mVm = mVm;
    c.Site = GeoPlace::Nad83(lat, 96.65);
    c.PwrKW = 1;
    c.numRads = 360;
    c.Visible = -1;
    c.Cond_Rule = QStringLiteral("Const:2.0");
    // The distances run 20 to 26 and start again, so neighbouring radials differ: index 3 holds
    // 23, index 4 holds 24. A reader that shifts the radials by one is caught by looking at a
    // single index, which an even fill would hide.
    for (std::size_t i = 0; i < c.Dist_to_Cont.size(); ++i)
        c.Dist_to_Cont[i] = 20.0 + static_cast<double>(i % 7);
    return c;
}

// The fixture runs the real menu commands against scripted message boxes and file dialogs, and
// puts counters in place of both contour managers. A test queues the dialog answers first, runs
// the command, then checks the files, the contour state and the counters.
class ExportMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        run = programtest::StartProgramTest(QDir(root.path()), {"user", "work", "config", "out"}, 14400, ModeNone);
        // The contour state is reached through global accessors and outlives a fixture, so it is
        // emptied here and again in TearDown; groups of one test would otherwise be counted in the
        // next.
        ResetContourEngine();
        ResetTVContourEngine();
        ResetAMContoursForTests();
        RegisterExportMenu();
        // The entry reports itself as neither loaded nor visible, whatever was opened before, so
        // each showing has to go through open and is counted. The lambda holds this fixture's
        // address and must not be called after the fixture is gone.
        FormEntry manager;
        manager.open = [this](FormShow) { ++managerShown; };
        manager.isLoaded = [] { return false; };
        manager.unload = [] {};
        manager.isVisible = [] { return false; };
        frmMain::RegisterForm(QStringLiteral("frmContour"), manager);
        // A copy of the FM entry with only open replaced, so a manager shown in the wrong mode
        // raises the wrong counter.
        FormEntry amManager = manager;
        amManager.open = [this](FormShow) { ++amManagerShown; };
        frmMain::RegisterForm(QStringLiteral("frmContourAM"), amManager);
        main = std::make_unique<frmMain>();
    }
    void TearDown() override
    {
        stationgrid::ResetForTests();
        // The window is destroyed here by hand because the member's own destructor would run only
        // after EndProgramTest.
        main.reset();
        ResetContourEngine();
        ResetTVContourEngine();
        ResetAMContoursForTests();
        programtest::EndProgramTest();
    }
    QString Out(const QString& name) const { return root.filePath(QStringLiteral("out/") + name); }
    // A current FM group of the job holding the records.
    void FmGroup(const QString& name, const std::vector<FMContourInfo>& records)
    {
        // The records go in before the group is made current, and RefreshContours comes last so
        // that it works on the finished group.
        auto g = std::make_shared<ContourGroup>();
        g->Name = name;
        for (const FMContourInfo& r : records)
            g->PutInGroup(r);
        ContourEngine().gContourGroups.Add(g, name);
        ContourEngine().gContourGroup = g;
        RefreshContours();
    }

    QTemporaryDir root;
    programtest::ProgramTestRun run;
    // These are references to the pointers inside run, not copies. They bind while run is still
    // empty and see the services once SetUp assigns it, which requires run to be declared before
    // them.
    std::shared_ptr<ScriptedMsgBoxService>& boxes = run.boxes;
    std::shared_ptr<ScriptedDialogService>& dialogs = run.dialogs;
    std::unique_ptr<frmMain> main;
    int managerShown = 0;
    int amManagerShown = 0;
};

}  // namespace

TEST_F(ExportMenuTest, ContoursGoOutAndComeBackThroughTransferFiles)
{
    for (const char* key : {"mnuToolsExportGrid", "mnuToolsExportGridtoLatLon", "mnuToolsExportContours_xfr",
                            "mnuToolsImportContours_xfr"})
        EXPECT_TRUE(frmMain::CommandRegistered(QString::fromLatin1(key))) << key;

    // An empty group: said, and no file question, in FM, AM and TV modes alike.
    FmGroup(QStringLiteral("Study"), {});
    // The TV pass of the loop needs an engine without contours, just as the FM pass needs the
    // empty group above.
    ResetTVContourEngine();
    for (int mode : {ModeFM, ModeAM, ModeTV}) {
        Globals().gProgramMode = mode;
        main->RunItem(QStringLiteral("mnuToolsExportContours_xfr"));
    }
    // One message for each of the three modes. With no dialog asked, this shows that the emptiness
    // check comes before the file question.
    ASSERT_EQ(boxes->asked().size(), 3u);
    for (const auto& a : boxes->asked())
        EXPECT_EQ(a.text, QStringLiteral("No Contours Found!"));
    EXPECT_TRUE(dialogs->asked().empty());

    Globals().gProgramMode = ModeFM;
    // Clears the empty "Study" group so that the name can be used again, this time with two
    // records.
    ResetContourEngine();
    FmGroup(QStringLiteral("Study"), {Contour(QStringLiteral("WAAA"), 11, 40.0), Contour(QStringLiteral("WBBB"), 12, 41.0)});
    // Busy: nothing at all.
    Globals().gBusy = true;
    main->RunItem(QStringLiteral("mnuToolsExportContours_xfr"));
    EXPECT_TRUE(dialogs->asked().empty());
    Globals().gBusy = false;
    dialogs->Queue(Out("first.xfr"));
    main->RunItem(QStringLiteral("mnuToolsExportContours_xfr"));
    ASSERT_FALSE(ReadAll(Out("first.xfr")).isEmpty());
    // Makes "Other" current while "Study" stays in the engine. The export must write the current
    // group alone: if second.xfr also held WAAA and WBBB, the import below would give five
    // contours instead of three.
    FmGroup(QStringLiteral("Other"), {Contour(QStringLiteral("WCCC"), 13, 42.0)});
    dialogs->Queue(Out("second.xfr"));
    main->RunItem(QStringLiteral("mnuToolsExportContours_xfr"));
    // A cancelled question writes nothing.
    dialogs->QueueCancel();
    main->RunItem(QStringLiteral("mnuToolsExportContours_xfr"));

    // Three chosen files, the second gone: the first's and the third's
    // contours join the current group in that order, the manager after each.
    FmGroup(QStringLiteral("Imported"), {});
    dialogs->Queue(QStringList{Out("first.xfr"), Out("gone.xfr"), Out("second.xfr")});
    main->RunItem(QStringLiteral("mnuToolsImportContours_xfr"));
    const auto& got = ContourEngine().gContours;
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(ContourName(got[0].ID), QStringLiteral("WAAA"));
    EXPECT_EQ(ContourName(got[1].ID), QStringLiteral("WBBB"));
    EXPECT_EQ(ContourName(got[2].ID), QStringLiteral("WCCC"));
    EXPECT_EQ(got[2].Site.Lat(), 42.0);
    // One showing for each file that was read; the absent file adds none.
    EXPECT_EQ(managerShown, 2);
    // Only first.xfr and second.xfr exist, so neither the cancelled export nor the import left a
    // file.
    EXPECT_EQ(QDir(root.filePath("out")).entryList(QDir::Files).size(), 2);
}

// In an AM job the contours sent out come back into its current AM group, in
// file order, and the AM contour manager lists them. An FM transfer file holds
// no AM contour: said by its name, nothing added.
TEST_F(ExportMenuTest, AnAMJobsContoursComeBackIntoItsCurrentAMGroup)
{
    // The FM file has to be written while the program is in FM mode, since the same command
    // exports the AM group once the mode changes.
    FmGroup(QStringLiteral("Study"), {Contour(QStringLiteral("WAAA"), 11, 40.0)});
    Globals().gProgramMode = ModeFM;
    dialogs->Queue(Out("fm.xfr"));
    main->RunItem(QStringLiteral("mnuToolsExportContours_xfr"));
    ASSERT_FALSE(ReadAll(Out("fm.xfr")).isEmpty());

    Globals().gProgramMode = ModeAM;
    AMContourState& st = AMContours();
    const auto group = st.Add(QStringLiteral("Group_1"));
    const AMContourInfo night = AmContour(QStringLiteral("KFOR"), 0.5f, 40.82), far = AmContour(QStringLiteral("KLIN"), 0.025f, 40.91);
    group->PutInGroup(night);
    group->PutInGroup(far);
    st.gAMContourGroup = group;
    // The map's list is separate from the group and is set by hand here. It is cleared again
    // before the import, so the two entries found afterwards can only come from that command.
    st.gAMContours = group->GetGroup();
    dialogs->Queue(Out("am.xfr"));
    main->RunItem(QStringLiteral("mnuToolsExportContours_xfr"));
    ASSERT_FALSE(ReadAll(Out("am.xfr")).isEmpty());

    const auto imported = st.Add(QStringLiteral("Imported"));
    st.gAMContourGroup = imported;
    st.gAMContours.clear();
    // The unsuitable file comes first, which shows that refusing it does not stop the next one
    // from being read.
    dialogs->Queue(QStringList{Out("fm.xfr"), Out("am.xfr")});
    main->RunItem(QStringLiteral("mnuToolsImportContours_xfr"));
    const auto back = imported->GetGroup();
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].ID, QStringLiteral("KFOR"));
    EXPECT_FLOAT_EQ(back[0].mVm, 0.5f);
    EXPECT_EQ(back[1].ID, QStringLiteral("KLIN"));
    EXPECT_DOUBLE_EQ(back[1].Site.Lat(), 40.91);
    EXPECT_DOUBLE_EQ(back[1].Dist_to_Cont[3], far.Dist_to_Cont[3]);
    EXPECT_EQ(st.gAMContours.size(), 2u) << "the map's copy of the group was not taken again";
    EXPECT_EQ(amManagerShown, 1);
    EXPECT_EQ(managerShown, 0) << "the FM manager was shown in an AM job";
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_TRUE(boxes->asked()[0].text.contains(Out("fm.xfr"))) << boxes->asked()[0].text.toStdString();
    EXPECT_TRUE(boxes->asked()[0].text.contains(QStringLiteral("AM contour file"))) << boxes->asked()[0].text.toStdString();
}

TEST_F(ExportMenuTest, StationTableToCsvAndLatLon)
{
    // The job lies outside the "out" folder, so the file count at the end sees exports only.
    const QString job = root.filePath(QStringLiteral("job.tdb"));
    {
        db::Database d(job, db::OpenMode::ReadWriteCreate);
        d.Execute("CREATE TABLE tempdisplay (application_id INTEGER, fac_callsign TEXT, lat REAL, lon REAL, erp REAL)");
        d.Execute("INSERT INTO tempdisplay VALUES (7, 'KAAA', 40.25, -96.5, 6.5)");
        d.Execute("INSERT INTO tempdisplay VALUES (8, 'KBBB, Jr', 41, -97, 100)");
    }
    Globals().gJobDBPath = job;
    Globals().gProgramMode = ModeFM;
    auto* grid = stationgrid::CreateStationTable(ModeFM, nullptr);
    ASSERT_NE(grid, nullptr);
    {
        db::Database d(job, db::OpenMode::ReadOnly);
        // The alias "ERP, kW" and the call sign "KBBB, Jr" contain commas and so test quoting in
        // both header and data. Descending order puts 8 before 7, the reverse of insertion, so the
        // export must follow the grid's rows.
        grid->Adodc1->Fill(d, QStringLiteral("SELECT fac_callsign AS [Call], erp AS [ERP, kW], application_id "
                                             "FROM tempdisplay ORDER BY application_id DESC"));
    }
    // A name of blanks only ends the command.
    dialogs->Queue(QStringLiteral("     "));
    main->RunItem(QStringLiteral("mnuToolsExportGrid"));
    dialogs->Queue(Out("table.csv"));
    main->RunItem(QStringLiteral("mnuToolsExportGrid"));
    EXPECT_EQ(ReadAll(Out("table.csv")), QByteArray("Call,\"ERP, kW\",application_id\r\n"
                                                    "\"KBBB, Jr\",100,8\r\n"
                                                    "KAAA,6.5,7\r\n"));
    dialogs->Queue(Out("stations.txt"));
    main->RunItem(QStringLiteral("mnuToolsExportGridtoLatLon"));
    // The grid's query selects no coordinates, so the command has to get them from elsewhere in
    // the job. Commas inside the header and the call sign become semicolons here, whereas the CSV
    // keeps them within quotes.
    EXPECT_EQ(ReadAll(Out("stations.txt")), QByteArray("NAD 83 decimal degrees: latitude; longitude (west negative); "
                                                       "call sign\r\n"
                                                       "41,-97,\"KBBB; Jr\",12, 1, 1\r\n"
                                                       "40.25,-96.5,\"KAAA\",12, 1, 1\r\n"));
    // Two files for three commands: the blank name created nothing.
    EXPECT_EQ(QDir(root.filePath("out")).entryList(QDir::Files).size(), 2);
}

// In TV mode a chosen file that is no TV contour file, or a damaged one, is
// said in one plain message naming it (never the trap's question), and the
// next chosen file is still read.
TEST_F(ExportMenuTest, TvContourImportSaysWhatIsWrongWithAFile)
{
    Globals().gProgramMode = ModeTV;
    QByteArray noise;
    // A fixed pattern gives the same bytes on each run. As 37 is odd, 256 steps in a row pass
    // through all byte values once, beginning 11, 48, 85.
    for (int i = 0; i < 800; ++i)
        noise.append(static_cast<char>((i * 37 + 11) % 256));
    {
        // The inner block closes the file, so its bytes are on disk before the import opens it.
        QFile f(Out("noise.xfr"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(noise);
    }
    dialogs->Queue(QStringList{Out("noise.xfr")});
    main->RunItem(QStringLiteral("mnuToolsImportContours_xfr"));
    ASSERT_EQ(boxes->asked().size(), 1u);
    const QString text = boxes->asked()[0].text;
    EXPECT_TRUE(text.contains(Out("noise.xfr"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("TV contour file"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Attempt to Continue")));
    // The low four bits of a message box's flags hold its button set; the mask drops the icon
    // bits, so the test does not depend on the icon.
    EXPECT_EQ(boxes->asked()[0].buttons & 0xF, vbOKOnly);
    EXPECT_TRUE(TVContourEngine().gTVContours.empty());
}
