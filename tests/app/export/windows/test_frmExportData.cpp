#include "app/core/AppFolders.h"
#include "tests/testmain/SystemWords.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/windows/modUtilForm.h"
#include "app/export/windows/frmExportData.h"
#include "platform/tools/FileTools.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "tests/testmain/FailingCalls.h"
#include "tests/testmain/DiskFaults.h"
#include "tests/testmain/KilledWriter.h"
#include "tests/testmain/SmallDisk.h"
#include "app/map/modMapState.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <sys/resource.h>

using namespace exportdata;

namespace {

QByteArray ReadExportData(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

FMContourInfo FmRecord(int radials = 8)
{
    FMContourInfo r;
    r.numRads = static_cast<std::int16_t>(radials);
    r.ID = MakeContourID(QStringLiteral("WFMX-FM"), 1234567);
    r.Site = GeoPlace::Nad83(40.0, -75.0);
    r.Dist_to_Cont.fill(25.0f);
    return r;
}

contourexport::ContourShape TvShape()
{
    std::array<float, 360> d{};
    d.fill(60.0f);
    return contourexport::FromTV(MakeContourID(QStringLiteral("WTVX-TV"), 7654321), GeoPlace::Nad83(35.0, -90.0), d, 255, 0);
}

Source FullSource()
{
    Source s;
    s.fmContour = [] { return std::optional<FMContourInfo>(FmRecord()); };
    s.tvContour = [] { return std::optional<contourexport::ContourShape>(TvShape()); };
    s.amContour = [] { return std::optional<contourexport::ContourShape>(TvShape()); };
    s.fmGroup = [] { return std::vector<contourexport::ContourShape>{contourexport::FromFM(FmRecord())}; };
    s.fmGroupName = [] { return QStringLiteral("North Group"); };
    s.fmGroups = [] {
        FMContourInfo shown = FmRecord();
        shown.Visible = ContourVisible::kShown;
        return std::vector<contourcsv::SummaryGroup>{{QStringLiteral("North Group"), {shown, FmRecord()}}};
    };
    s.lookups.service = [](std::int32_t) { return QStringLiteral("LIC"); };
    return s;
}

class ExportDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        AppFolders::SetUserFolderOverride(dir.path().toStdString());
        ResetGlobals();
        modUtilForm::ResetForTests();
        modErrorTrap::ResetForTests();
        modErrorTrap::SetEndProgramHook([](int) {});
        SetSource(FullSource());
    }
    void TearDown() override
    {
        SetSource({});
        AppFolders::ResetOverrides();
    }
    QStringList Files() const { return QDir(dir.path() + "/out").entryList(QDir::Files); }
    // An FM job at 40 N 75 W and its ZIP-code centroid database, its table
    // made and empty, for the test's centroids.
    db::Database AnFMJobWithAZipCodeTable()
    {
        Globals().gProgramMode = ModeFM;
        MapState().SetCentre(GeoPlace::Nad83(40.0, -75.0));
        Globals().gZipDBPath = dir.path() + "/ZipCents.mdb";
        db::Database d(Globals().gZipDBPath);
        d.Exec("CREATE TABLE Zipcodes (Zip INTEGER, Lat REAL, Lon REAL)");
        return d;
    }
    // The FM job, and ZIP-code centroids of two codes near it.
    void AnFMJobWithTwoZipCodesNearIt()
    {
        AnFMJobWithAZipCodeTable().Exec("INSERT INTO Zipcodes VALUES (19380, 40.01, -75.02), (19382, 39.97, -74.96)");
    }

    QTemporaryDir dir;
    std::shared_ptr<ScriptedMsgBoxService> boxes = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scope{boxes};
    std::shared_ptr<ScriptedDialogService> dialogs = std::make_shared<ScriptedDialogService>();
    ScopedDialogService dscope{dialogs};
};

}  // namespace

TEST(ExportDataOptions, EachModeOffersOnlyWhatItCanWriteOfItsOwnContour)
{
    struct Case {
        int mode;
        std::vector<int> on;
    };
    const Case cases[] = {
        {ModeFM, {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13}},
        {ModeNone, {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13}},   // any other mode is taken as FM
        {ModeAM, {4, 5, 7}},                  // never the FM record or the FM group
        {ModeTV, {4, 5}},
    };
    for (const Case& c : cases) {
        const auto on = EnabledOptions(c.mode, FullSource());
        for (int i = 0; i < kOptions; ++i) {
            const bool expected = std::find(c.on.begin(), c.on.end(), i) != c.on.end();
            EXPECT_EQ(on[i], expected) << "mode " << c.mode << " option " << i;
        }
    }
    // An editor that gave no contour of the mode offers nothing of it.
    Source fmOnly;
    fmOnly.fmContour = [] { return std::optional<FMContourInfo>(FmRecord()); };
    for (bool b : EnabledOptions(ModeTV, fmOnly))
        EXPECT_FALSE(b);
    // The radial details follow the HAAT's radial count: offered above six.
    for (const auto& [radials, offered] : {std::pair{8, true}, std::pair{12, true}, std::pair{6, false}}) {
        Source s;
        s.fmContour = [radials = radials] {
            FMContourInfo c = FmRecord();
            c.HAT_RadInfo[1].NumRadials = static_cast<std::int16_t>(radials);
            return std::optional<FMContourInfo>(c);
        };
        EXPECT_EQ(EnabledOptions(ModeFM, s)[2], offered) << radials;
    }
    EXPECT_EQ(TerrainSourceName(8), QStringLiteral("NED 3 Arc-Second"));
    EXPECT_EQ(TerrainSourceName(42), QStringLiteral("Unknown Database"));
}

TEST_F(ExportDataTest, OkWithTheDefaultWritesTheDetailsCsvAndCloses)
{
    Globals().gProgramMode = ModeFM;
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/out"));
    const QString path = dir.path() + "/out/details.csv";
    dialogs->Queue(path);
    frmExportData f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Export Data:"));
    EXPECT_EQ(f.optExport[13]->text(), QStringLiteral("Contour Radial Point Heights 0 to 359"));
    f.show();
    ASSERT_TRUE(f.optExport[0]->isChecked());
    f.OKButton->click();
    EXPECT_FALSE(f.isVisible());
    ASSERT_EQ(dialogs->asked().size(), 1u);
    EXPECT_TRUE(ReadExportData(path).contains("WFMX-FM"));

    // A writer's error is reported and leaves the window open with nothing written.
    Source broken;
    broken.fmContour = [] { return std::optional<FMContourInfo>(FmRecord(0)); };
    SetSource(broken);
    const QString refused = dir.path() + "/out/refused.csv";
    dialogs->Queue(refused);
    frmExportData g;
    g.show();
    g.OKButton->click();
    EXPECT_TRUE(g.isVisible());
    EXPECT_FALSE(QFile::exists(refused));
}

// The exports written over an older export (the details CSV, the contour as
// lat/lon pairs and as KML, the ZIP-code centroids) on a real small disk that
// is full or read-only, past the file-size limit, or meeting an I/O error at
// the sync (strace's fault injection into this process, as a failing disk
// refuses the writing back): the older file is left whole, nothing half
// written beside it, and the message names the file and the reason.
TEST_F(ExportDataTest, AnExportThatMeetsAFullDiskOrTheSizeLimitKeepsTheOldFileAndSaysWhy)
{
    // ZIP-code centroids in a grid over the contour: a report of some 20 KB.
    {
        db::Database d = AnFMJobWithAZipCodeTable();
        db::Transaction t(d);
        for (int i = 0; i < 2200; ++i)
            d.Execute("INSERT INTO Zipcodes VALUES (?1, ?2, ?3)", 10000 + i, 39.9 + 0.2 * (i % 47) / 47.0,
                      -75.1 + 0.2 * (i / 47) / 47.0);
        t.Commit();
    }
    const struct {
        const char* what;
        int option;
        const char* file;
    } exports[] = {{"the details CSV", 0, "details.csv"},
                   {"lat/lon pairs", 4, "pairs.csv"},
                   {"KML", 5, "contour.kml"},
                   {"ZIP-code centroids", 10, "zips.txt"}};
    // 360 radials: files of 10 KB and more, beyond the limit set below, where
    // the program's small files (the remembered folders, the log) are not.
    Source wide = FullSource();
    wide.fmContour = [] { return std::optional<FMContourInfo>(FmRecord(360)); };
    SetSource(wide);
    constexpr qint64 kLimit = 8000;
    for (const auto& e : exports) {
        SCOPED_TRACE(e.what);
        // Written where nothing fails, the export is larger than the limit.
        const QString measured = dir.path() + "/" + e.file;
        dialogs->Queue(measured);
        {
            frmExportData f;
            f.optExport[e.option]->setChecked(true);
            f.OKButton_Click();
        }
        ASSERT_GT(QFileInfo(measured).size(), kLimit);
        for (const DiskFaultCase& c : kDiskFaults) {
            SCOPED_TRACE(c.what);
            SmallDisk disk(dir.path() + "/out", 1024 * 1024);
            if (NeedsTheSmallDisk(c.fault) && !disk.mounted())
                GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
            QDir().mkpath(dir.path() + "/out");
            const QString path = dir.path() + "/out/" + e.file;
            const QByteArray old = "an older export the user keeps\r\n";
            FileTools::WriteFileAtomic(path, old);
            boxes->Clear();
            dialogs->Queue(path);
            frmExportData f;
            f.show();
            f.optExport[e.option]->setChecked(true);
            DiskFaultOn on(disk, c.fault, {0, kLimit, "fsync,fdatasync"});
            ASSERT_NE(on.laid(), DiskFaultOn::Failed);
            if (on.laid() == DiskFaultOn::NoStrace)
                GTEST_SKIP() << "strace cannot trace this process here";
            f.OKButton->click();
            ASSERT_TRUE(on.Lift());
            EXPECT_TRUE(ReadExportData(path) == old) << ReadExportData(path).left(200).toStdString();
            EXPECT_EQ(QDir(dir.path() + "/out").entryList(QDir::Files | QDir::Hidden).join(" | ").toStdString(), e.file);
            QStringList all;
            for (const auto& a : boxes->asked())
                all << a.text;
            ASSERT_EQ(all.size(), 1) << all.join(" | ").toStdString();
            const QString said = all[0];
            EXPECT_TRUE(said.contains(SystemWords(c.reason))) << said.toStdString();
            EXPECT_TRUE(said.contains("File: " + path)) << said.toStdString();
            EXPECT_FALSE(said.contains("Error Number")) << said.toStdString();
            QFile::remove(path);
        }
    }
}

// Each of the exports over an older export by a program killed (SIGKILL)
// in the middle of the write, held by strace at the rename that would put the
// finished export in place: the older file is left whole, the killed write's
// temporary beside it, and the next export of that file removes it and is
// whole.
TEST_F(ExportDataTest, AnExportKilledMidWriteLeavesTheOldFileAndItsTemporaryGoesAtTheNextExport)
{
    AnFMJobWithTwoZipCodesNearIt();
    const struct {
        const char* what;
        int option;
        const char* file;
        const char* holds;   // a piece of the new export
    } exports[] = {{"the details CSV", 0, "details.csv", "WFMX-FM"},
                   {"lat/lon pairs", 4, "pairs.csv", "40."},
                   {"KML", 5, "contour.kml", "<kml"},
                   {"ZIP-code centroids", 10, "zips.txt", "19380"}};
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/out"));
    for (const auto& e : exports) {
        SCOPED_TRACE(e.what);
        const QString path = dir.path() + "/out/" + e.file;
        const QByteArray old = "an older export the user keeps\r\n";
        FileTools::WriteFileAtomic(path, old);
        const auto exportOnce = [&] {
            dialogs->Queue(path);
            frmExportData f;
            f.optExport[e.option]->setChecked(true);
            f.OKButton_Click();
        };
        const KilledWrite killed = KillWriterAtItsRename(path, exportOnce);
        if (killed == KilledWrite::NoTrace)
            GTEST_SKIP() << "strace cannot trace a process here";
        ASSERT_EQ(killed, KilledWrite::Killed) << "the export never came to put its file in place";
        EXPECT_TRUE(ReadExportData(path) == old) << ReadExportData(path).left(200).toStdString();
        const QStringList left = FileTools::TemporariesOf(path);
        ASSERT_EQ(left.size(), 1);
        EXPECT_TRUE(ReadExportData(left[0]).contains(e.holds)) << "the killed export was not yet written whole";

        boxes->Clear();
        exportOnce();
        EXPECT_TRUE(ReadExportData(path).contains(e.holds)) << ReadExportData(path).left(200).toStdString();
        EXPECT_EQ(QDir(dir.path() + "/out").entryList(QDir::Files | QDir::Hidden).join(" | ").toStdString(),
                  QDir(dir.path() + "/out").entryList(QDir::Files).join(" | ").toStdString());
        EXPECT_TRUE(FileTools::TemporariesOf(path).isEmpty()) << FileTools::TemporariesOf(path).join(' ').toStdString();
        EXPECT_TRUE(boxes->asked().empty()) << boxes->asked()[0].text.toStdString();
    }
}

// Two programs export the details of two contours to one file at once (each
// in a process of its own, both held by strace at the rename of their
// finished export, with both temporaries beside the file): the file is
// afterwards the one export or the other, whole, and nothing is left beside it.
TEST_F(ExportDataTest, TwoProgramsExportingToOneFileAtOnceLeaveOneWholeExport)
{
    Globals().gProgramMode = ModeFM;
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/out"));
    const QString path = dir.path() + "/out/details.csv";
    FileTools::WriteFileAtomic(path, QByteArray("an older export the user keeps\r\n"));
    const auto exportOf = [&](const char* call, std::int32_t facility) {
        return [=, this] {
            Source s = FullSource();
            s.fmContour = [=] {
                FMContourInfo r = FmRecord(360);
                r.ID = MakeContourID(QString::fromLatin1(call), facility);
                return std::optional<FMContourInfo>(r);
            };
            SetSource(s);
            dialogs->Queue(path);
            frmExportData f;
            f.optExport[0]->setChecked(true);
            f.OKButton_Click();
        };
    };
    const TwoWrites w = TwoWritersAtOnce(path, exportOf("WAAA-FM", 1111111), exportOf("WBBB-FM", 2222222));
    if (!w.traced)
        GTEST_SKIP() << "strace cannot trace a process here";
    EXPECT_TRUE(w.together) << "the two exports were never held at once";
    EXPECT_TRUE(w.ended);
    const QByteArray after = ReadExportData(path);
    EXPECT_NE(after.contains("WAAA-FM"), after.contains("WBBB-FM")) << after.left(300).toStdString();
    // Whole: as the export alone writes it.
    const QString alone = dir.path() + "/alone.csv";
    {
        Source s = FullSource();
        const bool first = after.contains("WAAA-FM");
        s.fmContour = [=] {
            FMContourInfo r = FmRecord(360);
            r.ID = first ? MakeContourID(QStringLiteral("WAAA-FM"), 1111111) : MakeContourID(QStringLiteral("WBBB-FM"), 2222222);
            return std::optional<FMContourInfo>(r);
        };
        SetSource(s);
        dialogs->Queue(alone);
        frmExportData f;
        f.optExport[0]->setChecked(true);
        f.OKButton_Click();
    }
    EXPECT_TRUE(after == ReadExportData(alone));
    EXPECT_EQ(QDir(dir.path() + "/out").entryList(QDir::Files | QDir::Hidden).join(" | ").toStdString(), "details.csv");
}

// Each of the exports over an older export while another writer replaces that
// file (renames a whole file of its own over it, or rewrites it in place) as
// the export is held by strace at the rename of its finished file: each
// export renames a whole file in place, so the last rename wins: the file is
// afterwards the export whole, as it alone writes it, never a mix, nothing
// left beside it and nothing said.
TEST_F(ExportDataTest, AnExportWhoseFileAnotherWriterReplacesMeanwhileLeavesOneWholeFile)
{
    AnFMJobWithTwoZipCodesNearIt();
    const struct {
        const char* what;
        int option;
        const char* file;
    } exports[] = {{"the details CSV", 0, "details.csv"},
                   {"lat/lon pairs", 4, "pairs.csv"},
                   {"KML", 5, "contour.kml"},
                   {"ZIP-code centroids", 10, "zips.txt"}};
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/out"));
    // Longer than any of the exports, so that a rewrite in place left under the
    // export would show as its tail.
    const QByteArray theirs = QByteArray("another program's file under this name\r\n").repeated(1000);
    for (const auto& e : exports) {
        SCOPED_TRACE(e.what);
        const QString path = dir.path() + "/out/" + e.file;
        const QString alone = dir.path() + "/alone-" + e.file;
        const auto exportTo = [&](const QString& to) {
            dialogs->Queue(to);
            frmExportData f;
            f.optExport[e.option]->setChecked(true);
            f.OKButton_Click();
        };
        exportTo(alone);
        const QByteArray whole = ReadExportData(alone);
        ASSERT_FALSE(whole.isEmpty());
        ASSERT_LT(whole.size(), theirs.size());
        for (const OtherWriter& o : kOtherWriters) {
            SCOPED_TRACE(o.what);
            FileTools::WriteFileAtomic(path, QByteArray("an older export the user keeps\r\n"));
            const ReplacedWrite w = ReplaceTargetAtItsRename(
                path,
                [&] {
                    boxes->Clear();
                    exportTo(path);
                    if (!boxes->asked().empty())
                        ::_exit(1);
                },
                [&] { ASSERT_TRUE(ReplaceAsAnotherProgram(o, path, dir.path() + "/out/other-writer.part", theirs)); });
            if (!w.traced)
                GTEST_SKIP() << "strace cannot trace a process here";
            ASSERT_TRUE(w.replaced) << "the export never came to put its file in place";
            EXPECT_TRUE(w.ended) << "the export ended otherwise, or said something";
            EXPECT_TRUE(ReadExportData(path) == whole) << ReadExportData(path).left(200).toStdString();
            EXPECT_EQ(QDir(dir.path() + "/out").entryList(QDir::Files | QDir::Hidden).join(" | ").toStdString(), e.file);
            QFile::remove(path);
        }
    }
}

TEST_F(ExportDataTest, TvKmlIsTheTvContourAndGeoProposesTheNamePart)
{
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/out"));
    Globals().gProgramMode = ModeTV;
    {
        dialogs->Queue(dir.path() + "/out/tv.kml");
        frmExportData f;
        f.optExport[5]->setChecked(true);
        f.OKButton_Click();
        const QByteArray kml = ReadExportData(dir.path() + "/out/tv.kml");
        EXPECT_TRUE(kml.contains("WTVX-TV"));
        EXPECT_FALSE(kml.contains("WFMX-FM"));
    }
    Globals().gProgramMode = ModeFM;
    {
        dialogs->Queue(dir.path() + "/out/fm.geo");
        frmExportData f;
        f.optExport[7]->setChecked(true);
        f.OKButton_Click();
        ASSERT_EQ(dialogs->asked().size(), 2u);
        EXPECT_TRUE(dialogs->asked().back().fileName.startsWith(QStringLiteral("WFMX-FM")));
        EXPECT_FALSE(dialogs->asked().back().fileName.contains(QStringLiteral("1234567")));
        EXPECT_TRUE(ReadExportData(dir.path() + "/out/fm.geo").size() > 0);
    }
}

TEST_F(ExportDataTest, CancelledFileQuestionOrCancelButtonWritesNothing)
{
    Globals().gProgramMode = ModeFM;
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/out"));
    for (int option : {0, 1, 3, 4, 5, 6, 7, 8}) {
        dialogs->QueueCancel();
        frmExportData f;
        f.show();
        f.optExport[option]->setChecked(true);
        f.OKButton_Click();
        EXPECT_FALSE(f.isVisible()) << option;
    }
    frmExportData f;
    f.show();
    f.CancelButton->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(Files().isEmpty()) << Files().join(",").toStdString();
    EXPECT_EQ(dialogs->asked().size(), 8u);
}

TEST_F(ExportDataTest, SummaryOfAllContoursListsTheShownContoursOfEveryGroup)
{
    Globals().gProgramMode = ModeFM;
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/out"));
    const QString path = dir.path() + "/out/all.csv";
    dialogs->Queue(path);
    frmExportData f;
    f.show();
    ASSERT_TRUE(f.optExport[1]->isEnabled());
    EXPECT_EQ(f.optExport[1]->text(), QStringLiteral("Summary of all Contours to CSV."));
    f.optExport[1]->setChecked(true);
    f.OKButton->click();
    EXPECT_FALSE(f.isVisible());
    const QList<QByteArray> lines = ReadExportData(path).split('\n');
    ASSERT_EQ(lines.size(), 3);   // head, the one shown contour, and the end after the last CR LF
    EXPECT_TRUE(lines[0].startsWith("'Group', 'ID', "));
    EXPECT_EQ(lines[1], QByteArray("North Group, WFMX-FM, , , 0, 0, 0, , 0, F(50:50), 0, +040:00:00, -075:00:00, 0, 0, "
                                   "indeterminate fm record, Unknown, 1234567, LIC, \r"));
}

TEST_F(ExportDataTest, ZipCentroidsSayTheDatabaseIsMissingBeforeAskingForAFile)
{
    Globals().gProgramMode = ModeFM;
    Globals().gZipDBPath = dir.path() + "/ZipCents.mdb";   // not there
    frmExportData f;
    f.show();
    ASSERT_TRUE(f.optExport[10]->isEnabled());
    f.optExport[10]->setChecked(true);
    f.OKButton->click();
    EXPECT_TRUE(dialogs->asked().empty());
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_EQ(boxes->asked()[0].text, QStringLiteral("Zip Code Database Missing!"));
}

TEST_F(ExportDataTest, PatternCheckReadsTheEditedContoursPattern)
{
    Globals().gProgramMode = ModeFM;
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/out"));
    Source s = FullSource();
    s.fmContour = [] {
        FMContourInfo r = FmRecord();
        r.ant = QStringLiteral("99");
        r.APat.fill(1.0f);
        r.APat[180] = 0.1f;   // a deep null the report marks
        return std::optional<FMContourInfo>(r);
    };
    SetSource(s);
    for (const char* name : {"check.txt", "omni.txt"}) {
        dialogs->Queue(dir.path() + "/out/" + name);
        frmExportData f;
        f.show();
        ASSERT_TRUE(f.optExport[12]->isEnabled());
        f.optExport[12]->setChecked(true);
        f.OKButton->click();
        EXPECT_FALSE(f.isVisible());
        s.fmContour = [] {   // the second run: an omnidirectional contour
            FMContourInfo r = FmRecord();
            r.ant = QStringLiteral("Omni");
            return std::optional<FMContourInfo>(r);
        };
        SetSource(s);
    }
    const QByteArray check = ReadExportData(dir.path() + "/out/check.txt");
    QByteArray omni = ReadExportData(dir.path() + "/out/omni.txt");
    ASSERT_FALSE(check.isEmpty());
    ASSERT_FALSE(omni.isEmpty());
    EXPECT_NE(check, omni.replace("omni.txt", "check.txt"));
}

// ---- the white/gray population counts of a contour wider than the analysis ----

#include "app/core/Contour.h"
#include "app/core/modSettings.h"
#include "app/coverage/modCensus.h"
#include "app/coverage/modWhiteGray.h"
#include "app/coverage/modWhiteGrayState.h"
#include "app/map/modMapState.h"
#include "components/curves/TVFMFS.h"
#include "platform/tools/SettingsStore.h"

#include <zlib.h>

namespace {

// The shipped block groups (data/census/source, the 2020 census) whose centre lies in the box,
// summed from the source file itself: the figure the program's census should give there.
std::int64_t ShippedPopulationInBox(const modWhiteGray::WGBox& b)
{
    gzFile f = gzopen(ORBALYX_DATA_DIR "/census/source/us-2020-block-groups.csv.gz", "rb");
    EXPECT_NE(f, nullptr);
    if (!f)
        return -1;
    QByteArray all;
    char buf[1 << 16];
    for (int n; (n = gzread(f, buf, sizeof buf)) > 0;)
        all.append(buf, n);
    gzclose(f);
    std::int64_t sum = 0;
    for (const QByteArray& line : all.split('\n')) {
        const QList<QByteArray> f7 = line.split(',');   // STATEFP,COUNTYFP,TRACTCE,BLKGRPCE,POPULATION,LATITUDE,LONGITUDE
        if (f7.size() != 7 || f7[0] != "20")            // Kansas
            continue;
        const double lat = f7[5].toDouble(), lon = f7[6].toDouble();
        if (lat >= b.SLat && lat <= b.NLat && lon >= b.WLon && lon <= b.ELon)
            sum += f7[4].toLongLong();
    }
    return sum;
}

}  // namespace

// KSKU (Sterling KS, 94.7 MHz, channel 234, 50 kW at 148 m HAAT, 38-13-50 N 98-18-54.2 W, as the
// shipped station query gives it): its 60 dBu contour, 51.9 km out, is wider than a white/gray
// analysis of 20 km about the site, and the study counts the census only inside the analysis box.
// "Current Contour White/Gray Population Counts." through the Export Data window, OK pressed, on
// the shipped census: the total is the box's population (8,109), and the report says so under
// the contour's line, naming the box; the contour's own population is 96,573.
TEST_F(ExportDataTest, WhiteGrayCountsOfAWideContourNameTheAnalysisBoxTheyCount)
{
    SettingsStore store(dir.filePath(QStringLiteral("settings")));
    SetSettingsStoreForTesting(&store);
    struct Restore {
        ~Restore()
        {
            SetPopulationSource(nullptr);
            modCensus::ResetForTesting();
            SetSettingsStoreForTesting(nullptr);
            modWhiteGray::State().analysisPath.clear();
        }
    } restore;
    modCensus::ResetForTesting();
    Globals().gTempFolder = dir.filePath(QStringLiteral("tmp"));
    QDir().mkpath(Globals().gTempFolder);
    store.SaveSetting(Globals().AppTitle, QStringLiteral("Files"), QStringLiteral("CensusIndex2010"),
                      QStringLiteral(ORBALYX_BUILT_DATA_DIR "/census/c2010geo.mdb"));
    store.SaveSetting(Globals().AppTitle, QStringLiteral("Folders"), QStringLiteral("CensusP1_2010"),
                      QStringLiteral(ORBALYX_BUILT_DATA_DIR "/census/P1_2010"));
    modCensus::InstallCensus();
    ASSERT_TRUE(gCensusAvailable);

    const double lat = 38.0 + 13.0 / 60 + 50.0 / 3600, lon = -(98.0 + 18.0 / 60 + 54.2 / 3600);
    double dBu = 60;
    float km = 0;
    std::string flag;
    qvxFCCCurves02::TVFMFS_METRIC(50, 148, 234, dBu, km, qvxFCCCurves02::kModeDistance, 0, flag);
    ASSERT_GT(km, 40.0f);
    FMContourInfo ksku;
    ksku.numRads = 360;
    ksku.ID = MakeContourID(QStringLiteral("KSKU"), 1248492);
    ksku.Site = GeoPlace::Nad83(lat, lon);
    ksku.dBu = 60;
    ksku.Dist_to_Cont.fill(km);
    MapState().SetCentre(GeoPlace::Nad83(lat, lon));
    Contour shape;
    shape.Create(360, ksku.Dist_to_Cont, lon, lat, lon, lat);

    // The white/gray analysis: 20 km about the site, KSKU its one server.
    modWhiteGray::WGSettings s;
    s.centre = GeoPlace::Nad83(lat, lon);
    s.range_km = 20;
    const modWhiteGray::WGBox box = modWhiteGray::AnalysisBox(s.centre, s.range_km);
    const QString analysis = dir.filePath(QStringLiteral("KSKU-WG.mdb"));
    ASSERT_EQ(modWhiteGray::RunStudy(analysis, s, modCensus::GetCBlocksFromBox(box.NLat, box.SLat, box.ELon, box.WLon),
                                     {{QStringLiteral("KSKU"), 1248492, shape.MyPolygon}}),
              1);
    modWhiteGray::State().analysisPath = analysis;

    Source src = FullSource();
    src.fmContour = [ksku] { return std::optional<FMContourInfo>(ksku); };
    SetSource(src);
    Globals().gProgramMode = ModeFM;
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/out"));
    const QString path = dir.path() + "/out/KSKU-wg.txt";
    dialogs->Queue(path);
    frmExportData f;
    f.show();
    ASSERT_TRUE(f.optExport[9]->isEnabled());
    f.optExport[9]->click();
    f.OKButton->click();
    EXPECT_TRUE(boxes->asked().empty());
    const QStringList lines = QString::fromLocal8Bit(ReadExportData(path)).split(QStringLiteral("\r\n"));
    ASSERT_GT(lines.size(), 10);

    // The box, south to north and west to east, in the report's degrees-minutes-seconds.
    const auto dms = [](double deg) { return QString::fromStdString(GeoCalc::DegreesToDMS(deg)); };
    EXPECT_EQ(lines[2].toStdString(), QStringLiteral("Counted inside the white/gray analysis area only: latitude %1 to %2, longitude "
                                       "%3 to %4 (NAD 83).")
                            .arg(dms(box.SLat), dms(box.NLat), dms(box.WLon), dms(box.ELon))
                            .toStdString());
    const std::int64_t inBox = ShippedPopulationInBox(box);
    const std::int64_t whole = *modCensus::CensusPopulation().P1Total(shape.MyPolygon);
    ASSERT_GT(inBox, 0);
    EXPECT_EQ(whole, 96573);
    EXPECT_GT(whole, 2 * inBox);
    EXPECT_EQ(lines[6].toStdString(), " Total Population     No Servers          One Server");
    // Every person the box holds is inside the contour and served by KSKU alone.
    const QString total = QLocale().toString(static_cast<qlonglong>(inBox));
    EXPECT_TRUE(lines[9].trimmed().startsWith(total + QStringLiteral(" "))) << lines[9].toStdString() << " " << inBox
                                                                            << " of " << whole;
    // The shares in the desktop's own figures, as the report writes them.
    const auto share = [](double percent) { return QLocale().toString(percent, 'f', 1) + QStringLiteral("%)"); };
    EXPECT_TRUE(lines[9].contains(QStringLiteral("0 (") + share(0))) << lines[9].toStdString();
    EXPECT_TRUE(lines[9].contains(total + QStringLiteral(" (") + share(100))) << lines[9].toStdString();
}
