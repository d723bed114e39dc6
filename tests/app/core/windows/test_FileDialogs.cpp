#include "app/core/AppFolders.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modFileDialogs.h"
#include "app/core/modGlobals.h"
#include "app/core/windows/modUtilForm.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

class FileDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        AppFolders::SetUserFolderOverride(dir.path().toStdString());
        modUtilForm::ResetForTests();
        modErrorTrap::ResetForTests();
        modErrorTrap::SetEndProgramHook([](int) {});
        ResetGlobals();
        Globals().gJobDIR = QStringLiteral("/jobs");
        Globals().CoverageFolder = dir.path();
    }
    void TearDown() override
    {
        SetFileQuestionStart(nullptr);
        ResetGlobals();
        modUtilForm::ResetForTests();
        modErrorTrap::ResetForTests();
        AppFolders::ResetOverrides();
    }
    const ScriptedDialogService::Asked& last() const { return dialogs->asked().back(); }

    QTemporaryDir dir;
    std::shared_ptr<ScriptedDialogService> dialogs = std::make_shared<ScriptedDialogService>();
    ScopedDialogService scope{dialogs};
};

}  // namespace

TEST_F(FileDialogsTest, EachSaveWrapperAsksItsKindAndRemembersItsOwnFolder)
{
    struct Case {
        std::function<QString()> ask;
        const char* title;
        const char* filter;
        const char* key;
        const char* extension;
        const char* firstStart;   // nothing remembered yet: the Jobs folder, without a job
    };
    using namespace modFileDialogs;
    const Case cases[] = {
        {GetBMPDialog, "Save to Bitmap File", "Bitmap File (*.bmp)|*.bmp", "frmMain/GetBMPDialog", ".bmp", "/jobs"},
        {GetCSVDialog, "Save to 'Comma Separated Value' File", "Comma Separated Value (*.csv)|*.csv",
         "frmMain/GetCSVDialog", ".csv", "/jobs"},
        {GetKMLDialog, "Save to Google Earth File", "Keyhole Markup Language (*.kml)|*.kml", "frmMain/GetKMLDialog",
         ".kml", "/jobs"},
        {GetMLFDialog, "Save to Map Label File", "Map Label File (*.mlf)|*.mlf", "frmMain/GetMLFDialog", ".mlf",
         "/jobs"},
        {[] { return GetTXTDialog(); }, "Save to Text File", "Text File (*.txt)|*.txt", "frmMain/GetTXTDialog", ".txt",
         "/jobs"},
        {GetCOVDialog, "Save to Coverage File", "Coverage File (*.cov)|*.cov", "frmMain/GetCOVDialog", ".cov", "/jobs"},
        {GetLWCDialog, "Save to Line Weight and Color File", "Line Weight and Color File (*.lwc)|*.lwc",
         "frmMain/GetLWCDialog", ".lwc", "/jobs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        dialogs->Queue(QStringLiteral("/data/out/name"));
        EXPECT_EQ(c.ask(), QStringLiteral("/data/out/name") + QString::fromLatin1(c.extension));
        EXPECT_EQ(last().kind, ScriptedDialogService::Kind::SaveFile);
        EXPECT_EQ(last().title, QString::fromLatin1(c.title));
        EXPECT_EQ(last().filter, QString::fromLatin1(c.filter));
        EXPECT_EQ(last().initial, QString::fromLatin1(c.firstStart));
        EXPECT_EQ(modUtilForm::GetMRUFolder(c.key), "/data/out");
        // The second question starts where the first one ended (a folder
        // that exists, for the wrappers that check).
        const QString real = dir.path() + QStringLiteral("/out");
        ASSERT_TRUE(QDir().mkpath(real));
        dialogs->Queue(real + QStringLiteral("/name"));
        c.ask();
        dialogs->QueueCancel();
        EXPECT_EQ(c.ask(), QString());
        EXPECT_EQ(last().initial, real);
    }
    // The open question of the same kind keeps its own folder: the job folder.
    dialogs->QueueCancel();
    EXPECT_EQ(PutCSVDialog(), QString());
    EXPECT_EQ(last().kind, ScriptedDialogService::Kind::OpenFile);
    EXPECT_EQ(last().title, QStringLiteral("Read From 'Comma Separated Value' File"));
    EXPECT_EQ(last().initial, QStringLiteral("/jobs"));
}

// With a job open, every save question nothing was remembered for starts in
// the job's folder and proposes the job's name with its kind's extension (the
// CSV, text, bitmap and transfer questions started wherever the program was started,
// with no name); a folder remembered for the kind, while it exists, still wins.
TEST_F(FileDialogsTest, ASaveQuestionStartsInTheOpenJobsFolderWithTheJobsName)
{
    const QString jobs = dir.path() + QStringLiteral("/Jobs/Watertown");
    ASSERT_TRUE(QDir().mkpath(jobs));
    Globals().gJobFilePath = jobs + QStringLiteral("/KWAT 94.5.fmj");
    struct Case {
        std::function<QString()> ask;
        const char* key;
        const char* name;
    };
    using namespace modFileDialogs;
    FileDialogOptions study;
    study.title = QStringLiteral("Save Analysis to File");
    study.filter = QStringLiteral("Data File (*.bin)|*.bin");
    study.defaultSuffix = QStringLiteral(".bin");
    const Case cases[] = {
        {GetCSVDialog, "frmMain/GetCSVDialog", "KWAT 94.5.csv"},
        {[] { return GetTXTDialog(); }, "frmMain/GetTXTDialog", "KWAT 94.5.txt"},
        {GetBMPDialog, "frmMain/GetBMPDialog", "KWAT 94.5.bmp"},
        {GetKMLDialog, "frmMain/GetKMLDialog", "KWAT 94.5.kml"},
        {GetCOVDialog, "frmMain/GetCOVDialog", "KWAT 94.5.cov"},
        {[] { return GetXFRDialog(QStringLiteral("Save")).value(0); }, "frmMain/GetXFRDialog", "KWAT 94.5.xfr"},
        {[study] { return GetSaveToDialog(study); }, "frmMain/GetSaveToDialog", "KWAT 94.5.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        dialogs->QueueCancel();
        EXPECT_EQ(c.ask(), QString());
        EXPECT_EQ(last().initial, jobs);
        EXPECT_EQ(last().fileName, QString::fromLatin1(c.name));
        modUtilForm::SaveMRUFolder(c.key, dir.path().toStdString());
        dialogs->QueueCancel();
        c.ask();
        EXPECT_EQ(last().initial, dir.path());
        EXPECT_EQ(last().fileName, QString::fromLatin1(c.name));
    }
}

// A window that asks its file question itself (the NIF list's save, a
// field file's, a study's) starts in a folder of the user's too: given none,
// or one gone, it starts in the job's folder and a save proposes the job's
// name with the question's extension; a folder given, or a file in a folder
// that is there, stands. Before any job, the Jobs folder.
TEST_F(FileDialogsTest, AQuestionAWindowAsksItselfStartsInTheJobsFolder)
{
    const QString jobs = dir.path() + QStringLiteral("/Jobs/Gorham");
    ASSERT_TRUE(QDir().mkpath(jobs));
    modFileDialogs::StartEveryFileQuestionInTheJobsFolder();
    struct Case {
        const char* given;     // under the test's folder; "" none
        const char* suffix;
        bool save;
        const char* job;       // the open job's file, "" none
        const char* starts;    // under the test's folder
        const char* named;
    } cases[] = {
        {"", "AM_NIF", true, "Jobs/Gorham/WMTW 870.amj", "Jobs/Gorham", "WMTW 870.AM_NIF"},
        {"gone/away", ".csv", true, "Jobs/Gorham/WMTW 870.amj", "Jobs/Gorham", "WMTW 870.csv"},
        {"Jobs", ".csv", true, "Jobs/Gorham/WMTW 870.amj", "Jobs", "WMTW 870.csv"},
        {"Jobs/Gorham/new.fld", ".fld", true, "Jobs/Gorham/WMTW 870.amj", "Jobs/Gorham/new.fld", "WMTW 870.fld"},
        {"", ".csv", false, "Jobs/Gorham/WMTW 870.amj", "Jobs/Gorham", ""},
        {"", ".csv", true, "", "Jobs", ""},
    };
    const QString root = dir.path() + QLatin1Char('/');
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.given) + " " + c.suffix + (c.save ? " save" : " open") + " job " + c.job);
        Globals().gJobFilePath = *c.job ? root + QString::fromLatin1(c.job) : QString();
        Globals().gJobDIR = root + QStringLiteral("Jobs");
        FileDialogOptions o;
        o.title = QStringLiteral("Destination of NIF List File:");
        o.initialFolder = *c.given ? root + QString::fromLatin1(c.given) : QString();
        o.defaultSuffix = QString::fromLatin1(c.suffix);
        dialogs->QueueCancel();
        if (c.save)
            CurrentDialogService().GetSaveFileName(o);
        else
            CurrentDialogService().GetOpenFileName(o);
        EXPECT_EQ(last().initial, root + QString::fromLatin1(c.starts));
        EXPECT_EQ(last().fileName, QString::fromLatin1(c.named));
    }
}

TEST_F(FileDialogsTest, CancelStoresNothingAndLongPathsComeBackWhole)
{
    dialogs->QueueCancel();
    EXPECT_EQ(modFileDialogs::GetTXTDialog(), QString());
    EXPECT_EQ(modUtilForm::GetMRUFolder("frmMain/GetTXTDialog"), "");

    // A cut to 200 characters could name a file other than the one the user
    // agreed to replace: the path stays as chosen.
    const QString longPath = QStringLiteral("/d/") + QString(194, QLatin1Char('a')) + QStringLiteral(".txt.txt");
    ASSERT_EQ(longPath.size(), 205);
    dialogs->Queue(longPath);
    EXPECT_EQ(modFileDialogs::GetTXTDialog(), longPath);

    FileDialogOptions o;
    o.title = QStringLiteral("Save Analysis to File");
    o.filter = QStringLiteral("Data File (*.bin)|*.bin");
    o.defaultSuffix = QStringLiteral(".bin");
    o.initialFolder = QStringLiteral("/caller/folder");
    const QString saved = dir.path() + QStringLiteral("/saved/a");
    ASSERT_TRUE(QDir().mkpath(saved));
    dialogs->Queue(saved + QStringLiteral("/study"));
    EXPECT_EQ(modFileDialogs::GetSaveToDialog(o), saved + QStringLiteral("/study.bin"));
    EXPECT_EQ(last().initial, QStringLiteral("/jobs"));   // the caller's folder is replaced: nothing remembered yet
    EXPECT_EQ(last().title, QStringLiteral("Save Analysis to File"));
    dialogs->QueueCancel();
    modFileDialogs::GetSaveToDialog(o);
    EXPECT_EQ(last().initial, saved);
}

TEST_F(FileDialogsTest, StartFoldersFollowEachWrappersRule)
{
    // GEO with a bare name: the job folder and the name proposed.
    dialogs->QueueCancel();
    modFileDialogs::GetGEODialog(QStringLiteral("Group 1"));
    EXPECT_EQ(last().initial, QStringLiteral("/jobs"));
    EXPECT_EQ(last().fileName, QStringLiteral("Group 1"));
    // With a full path: its folder, whatever is remembered.
    modUtilForm::SaveMRUFolder("frmMain/GetGEODialog", "/elsewhere");
    dialogs->QueueCancel();
    modFileDialogs::GetGEODialog(QStringLiteral("/a/b/c.geo"));
    EXPECT_EQ(last().initial, QStringLiteral("/a/b"));
    EXPECT_EQ(last().fileName, QStringLiteral("c.geo"));

    // The line file always starts in the job folder, even after a save elsewhere.
    dialogs->Queue(QStringLiteral("/other/lines.line.bin"));
    EXPECT_EQ(modFileDialogs::GetMLineFDialog(), QStringLiteral("/other/lines.line.bin"));
    dialogs->QueueCancel();
    modFileDialogs::GetMLineFDialog();
    EXPECT_EQ(last().initial, QStringLiteral("/jobs"));

    // The drawing layer's opens with nothing remembered, or a remembered
    // folder that was deleted: the job folder, never the program's current
    // directory. Propagation files: the coverage folder.
    struct OpenCase {
        std::function<QString()> ask;
        const char* key;
        const char* title;
    };
    const OpenCase opens[] = {
        {[] { return modFileDialogs::PutGEODialog(); }, "frmMain/PutGEODialog", "Get GEO Polygon File:"},
        {[] { return modFileDialogs::PutPolygonDialog(); }, "frmMain/PutPolygonDialog", "Get Polygon File:"},
        {[] { return modFileDialogs::PutTXTDialog(); }, "frmMain/PutTXTDialog", "Read Text From File:"},
        {modFileDialogs::PutMLFDialog, "frmMain/PutMLFDialog", "Read From Map Label File"},
        {modFileDialogs::PutMLineFDialog, "frmMain/PutMLineFDialog", "Read From Map Line/Arrow File"},
    };
    for (const OpenCase& c : opens) {
        SCOPED_TRACE(c.title);
        dialogs->QueueCancel();
        c.ask();
        EXPECT_EQ(last().initial, QStringLiteral("/jobs"));
        EXPECT_EQ(last().title, QString::fromLatin1(c.title));
        modUtilForm::SaveMRUFolder(c.key, "/no/such/folder");
        dialogs->QueueCancel();
        c.ask();
        EXPECT_EQ(last().initial, QStringLiteral("/jobs"));
        modUtilForm::SaveMRUFolder(c.key, dir.path().toStdString());
        dialogs->QueueCancel();
        c.ask();
        EXPECT_EQ(last().initial, dir.path());
    }
    modUtilForm::SaveMRUFolder("modMapping/GetPathLossDialog", "/no/such/folder");
    dialogs->QueueCancel();
    modFileDialogs::GetPathLossDialog(QString(), false);
    EXPECT_EQ(last().initial, dir.path());

    // PutTXTDialog: the argument first.
    dialogs->QueueCancel();
    modFileDialogs::PutTXTDialog(QStringLiteral("/given"), QString());
    EXPECT_EQ(last().initial, QStringLiteral("/given"));
    EXPECT_EQ(last().title, QStringLiteral("Read Text From File:"));
}

TEST_F(FileDialogsTest, TransferFileOpenKeepsOneEntryPerChosenFile)
{
    struct Case {
        QStringList chosen;
        QStringList expected;
    };
    const Case cases[] = {
        {{"/x/a.txt"}, {}},
        {{"/x/a.XFR"}, {"/x/a.XFR"}},
        {{"/x/a.xfr"}, {"/x/a.xfr"}},
        {{"/x/a.xfr", "/x/b.txt", "/x/c.XFR"}, {"/x/a.xfr", "", "/x/c.XFR"}},
    };
    for (const Case& c : cases) {
        dialogs->Queue(c.chosen);
        EXPECT_EQ(modFileDialogs::GetXFRDialog(QStringLiteral("Open")), c.expected);
        EXPECT_EQ(last().title, QStringLiteral("Get From Data Transfer File"));
        EXPECT_EQ(modUtilForm::GetMRUFolder("frmMain/GetXFRDialog"), "/x");
    }
    dialogs->QueueCancel();
    EXPECT_TRUE(modFileDialogs::GetXFRDialog(QStringLiteral("Save")).isEmpty());
    EXPECT_EQ(last().title, QStringLiteral("Save to Data Transfer File"));
    dialogs->Queue(QStringLiteral("/y/t"));
    EXPECT_EQ(modFileDialogs::GetXFRDialog(QStringLiteral("Save")), QStringList{QStringLiteral("/y/t.xfr")});

    // Several propagation files: the folder and the names joined by code 0.
    dialogs->Queue(QStringList{QStringLiteral("/p/one.qvprop"), QStringLiteral("/p/two.qvprop")});
    EXPECT_EQ(modFileDialogs::GetPathLossDialog(QString(), true),
              QStringLiteral("/p") + QChar(0) + QStringLiteral("one.qvprop") + QChar(0) + QStringLiteral("two.qvprop"));
    EXPECT_EQ(modUtilForm::GetMRUFolder("modMapping/GetPathLossDialog"), "/p");
}
