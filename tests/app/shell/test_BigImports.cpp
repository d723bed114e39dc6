// Large and awkward imports in the running program (frmMain with every
// registration), as the user makes them: polygons through Manage >
// Polygons... > Add New, markers through Tools > Import > Markers from TXT.
// An import costs in proportion to its file (its work counted, not timed),
// keeps the windows repainting, can be cancelled leaving nothing behind, and
// keeps only names the job's files can hold, saying which it changed.
#include "app/allocation/modJobLayers.h"
#include "app/core/ImportProgress.h"
#include "app/core/modGlobals.h"
#include "app/core/modMainWindow.h"
#include "app/draw/DrawLayer.h"
#include "app/draw/modPolygonGroups.h"
#include "app/draw/windows/frmEditPolygon.h"
#include "app/draw/windows/frmPolyMgr.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/JobSchema.h"
#include "app/shell/Registrations.h"
#include "app/shell/frmMain.h"
#include "platform/db/Database.h"
#include "platform/db/StatementObserver.h"
#include "platform/tools/Archiver.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "tests/app/shell/ProgramTestState.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

void Settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// A KML of `count` placemarks, each a small quadrilateral of its own shape
// west of the job's site (no two alike, none crossing itself); `name` names
// placemark k.
template <class Name>
QByteArray ManyPlacemarks(int count, Name name)
{
    QByteArray kml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n"
                     "<Document>\n";
    for (int k = 0; k < count; ++k) {
        const double lon = -75.9 + (k % 200) * 0.004, lat = 40.1 + (k / 200) * 0.003;
        const double w = 0.001 + (k % 7) * 0.0001, h = 0.0012 + (k % 5) * 0.0001;
        kml += "<Placemark><name>" + name(k).toHtmlEscaped().toUtf8() + "</name><Polygon><outerBoundaryIs><LinearRing>"
               "<coordinates>\n";
        for (const auto& [x, y] : {std::pair{lon, lat}, {lon + w, lat + 0.0002}, {lon + w * 0.8, lat + h}, {lon, lat + h * 0.9},
                                   {lon, lat}})
            kml += QByteArray::number(x, 'f', 6) + ',' + QByteArray::number(y, 'f', 6) + ",0\n";
        kml += "</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark>\n";
    }
    return kml + "</Document>\n</kml>\n";
}

QString Numbered(int k)
{
    return QStringLiteral("Tract %1").arg(k + 1);
}

class BigImports : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir r(root.path());
        run = programtest::StartProgramTest(r, {"user", "work", "config", "res", "jobs", "build"}, 14400, ModeFM);
    }
    void TearDown() override
    {
        ImportProgress::ShowAfterMs() = 1000;
        programtest::EndProgramTest();
    }

    // An FM job at 40.5 N, 75.25 W with no station; `extra` files are packed
    // beside its database.
    QString MakeJob()
    {
        QDir r(root.path());
        const QString db = r.filePath("build/Alpha.tdb");
        QFile::remove(db);
        EXPECT_TRUE(CreateEmptyJobDB(db, true));
        {
            db::Database d(db, db::OpenMode::ReadWrite);
            d.Exec("INSERT INTO information (CDate, Comments, Source, TChan, TLat, TLon, TClass, TIClass, OffSetN, "
                   "OffSetW, ScanRange, iGUID) VALUES ('2024-01-02', 'c', 's', 250, 40.5, -75.25, 'A', 'A', 0, 0, "
                   "100, '{00000000-0000-0000-0000-000000000000}')");
        }
        const QString job = r.filePath("jobs/Alpha.fmj");
        QFile::remove(job);
        Archiver().Pack(job, QStringList{db});
        return job;
    }
    frmMain& Program()
    {
        RegisterEverything();
        EXPECT_NE(MainWindow(), nullptr);
        frmMain& w = *MainForm();
        w.initMainButtons();
        w.show();
        return w;
    }
    static void Menu(frmMain& w, const char* name)
    {
        QAction* a = w.findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
        QCoreApplication::processEvents();
    }
    QString Write(const char* name, const QByteArray& bytes)
    {
        const QString path = QDir(root.path()).filePath(QStringLiteral("user/") + QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    // Manage > Polygons..., then Add New on the file.
    QPointer<frmPolyMgr> AddNew(frmMain& w, const QString& file)
    {
        if (!frmPolyMgr::Instance() || !frmPolyMgr::Instance()->isVisible())
            Menu(w, "mnuToolsPolygonManager");
        QPointer<frmPolyMgr> polys = frmPolyMgr::Instance();
        EXPECT_FALSE(polys.isNull()) << "Manage > Polygons... did not open";
        if (polys.isNull())
            return polys;
        run.dialogs->Queue(file);
        polys->cmdAddNew->click();
        Settle();
        return polys;
    }
    static std::size_t InUser()
    {
        const auto user = modPolygon::FindPolyGroup(QStringLiteral("User"));
        return user ? user->Polygons.size() : 0;
    }
    QStringList Shown() const
    {
        QStringList out;
        for (const auto& a : run.boxes->asked())
            out << a.text;
        return out;
    }

    QTemporaryDir root;
    programtest::ProgramTestRun run;
};

}  // namespace

// Twice the placemarks cost twice the work, not four times: the line numbers
// of a KML's outlines and the adding of its polygons to "User" (and the
// manager's list of them) each run once over the file.
TEST_F(BigImports, AddNewCostsInProportionToTheKmlsSize)
{
    frmMain& w = Program();
    std::int64_t work[2] = {0, 0};
    const int sizes[2] = {4000, 8000};
    for (int i = 0; i < 2; ++i) {
        w.RunItem("OpenJob", MakeJob());
        const QString kml = Write(i == 0 ? "small.kml" : "large.kml", ManyPlacemarks(sizes[i], Numbered));
        const std::int64_t before = ImportWorkCount();
        QPointer<frmPolyMgr> polys = AddNew(w, kml);
        work[i] = ImportWorkCount() - before;
        ASSERT_FALSE(polys.isNull());
        ASSERT_EQ(InUser(), static_cast<std::size_t>(sizes[i]));
        EXPECT_EQ(polys->DataGrid->rowCount(), sizes[i]);
        EXPECT_EQ(polys->DataGrid->item(sizes[i] - 1, 0)->text(), Numbered(sizes[i] - 1));
        EXPECT_TRUE(polys->StatusBar1->text().startsWith(QStringLiteral("%1 polygons read").arg(sizes[i])))
            << polys->StatusBar1->text().toStdString();
        polys->close();
        run.boxes->QueueAnswer(vbNo);  // the imported polygons are not kept
        w.RunItem("CloseJob");
        Settle();
    }
    EXPECT_GT(work[0], 0);
    EXPECT_LE(work[1], work[0] * 5 / 2) << "work for " << sizes[0] << " placemarks " << work[0] << ", for "
                                        << sizes[1] << " " << work[1];
    EXPECT_TRUE(Shown().filter(QStringLiteral("Attempt to Continue")).isEmpty()) << Shown().join(" | ").toStdString();
}

// Cancel in the progress window part way leaves "User" as it was and the job
// unchanged; the manager repaints while the file is read.
TEST_F(BigImports, CancelInTheProgressWindowAddsNothing)
{
    frmMain& w = Program();
    w.RunItem("OpenJob", MakeJob());
    JobFiles().gJobChanged = false;
    Menu(w, "mnuToolsPolygonManager");
    QPointer<frmPolyMgr> polys = frmPolyMgr::Instance();
    ASSERT_FALSE(polys.isNull());
    ImportProgress::ShowAfterMs() = 0;
    int paints = 0, seenAt = -1;
    struct PaintCount : QObject {
        int* n;
        explicit PaintCount(int* count) : n(count) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                ++*n;
            return false;
        }
    } counter(&paints);
    polys->DataGrid->viewport()->installEventFilter(&counter);
    // The user watches the bar and presses Cancel once it is past a third.
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        polys->DataGrid->viewport()->update();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* bar = qobject_cast<QProgressDialog*>(top); bar && bar->isVisible() && bar->value() >= 333) {
                seenAt = bar->value();
                if (auto* cancel = bar->findChild<QPushButton*>())
                    cancel->click();
                watch.stop();
            }
    });
    watch.start();
    const int paintsBefore = paints;
    const QString kml = Write("towers.kml", ManyPlacemarks(6000, Numbered));
    AddNew(w, kml);
    watch.stop();
    ASSERT_FALSE(polys.isNull());
    EXPECT_GE(seenAt, 333) << "the progress window never showed";
    EXPECT_LT(seenAt, 1000);
    EXPECT_EQ(InUser(), 0u);
    EXPECT_FALSE(JobFiles().gJobChanged);
    EXPECT_GT(paints, paintsBefore) << "the manager did not repaint during the import";
    EXPECT_TRUE(polys->StatusBar1->text().startsWith(QStringLiteral("Import cancelled")))
        << polys->StatusBar1->text().toStdString();
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QProgressDialog*>(top) && top->isVisible()) << "the progress window stayed";
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(" | ").toStdString();

    // The same file again, not cancelled, is read whole.
    AddNew(w, kml);
    EXPECT_EQ(InUser(), 6000u);
    EXPECT_TRUE(JobFiles().gJobChanged);
    polys->close();
    run.boxes->QueueAnswer(vbNo);
    w.RunItem("CloseJob");
}

// Placemark names the group file cannot keep as they are: 30,000 CJK
// characters (under the length limit, but no Latin-1 byte can hold one) and
// 32,768 letters (one past it). Add New says which placemarks' names it
// changed and to what; a 20,000-"é" name (40,000 bytes in the KML's UTF-8)
// is kept whole. The job saved and opened again holds exactly the names the
// manager showed.
TEST_F(BigImports, NamesTheGroupFileCannotKeepAreChangedAtImportAndSaidSo)
{
    frmMain& w = Program();
    const QString job = MakeJob();
    w.RunItem("OpenJob", job);
    const QString cjk(30000, QChar(0x6771));
    const QString latin(20000, QChar(0x00E9));
    const QString ascii(32768, QLatin1Char('k'));
    const QString names[] = {QStringLiteral("Plain"), cjk, latin, ascii};
    const QString kml = Write("names.kml", ManyPlacemarks(4, [&](int k) { return names[k]; }));
    QPointer<frmPolyMgr> polys = AddNew(w, kml);
    ASSERT_FALSE(polys.isNull());
    ASSERT_EQ(InUser(), 4u);
    ASSERT_EQ(Shown().size(), 1) << Shown().join(" | ").toStdString();
    const QString told = Shown()[0];
    EXPECT_TRUE(told.contains(QStringLiteral("placemark \"\u2068") + cjk.left(40) + QStringLiteral("\u2069...\": 30000 character(s)")))
        << told.left(300).toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("placemark \"\u2068") + ascii.left(40) +
                              QStringLiteral("\u2069...\": it is 32768 characters long; a polygon holds a name of at most 32767")))
        << told.left(300).toStdString();
    EXPECT_FALSE(told.contains(latin.left(40))) << "the Latin-1 name was changed";
    EXPECT_TRUE(told.contains(kml));
    QStringList listed;
    for (int r = 0; r < 4; ++r)
        listed << polys->DataGrid->item(r, 0)->text();
    EXPECT_EQ(listed[0], names[0]);
    EXPECT_EQ(listed[1], QString(30000, QLatin1Char('?')));
    EXPECT_EQ(listed[2], latin);
    EXPECT_EQ(listed[3], ascii.left(32767));

    polys->close();
    Settle();
    run.boxes->Clear();
    run.boxes->QueueAnswer(vbYes);  // replace the job file
    Menu(w, "mnuFileSaveJob");
    Settle();
    EXPECT_EQ(Shown().value(1), QStringLiteral("Job Saved.")) << Shown().join(" | ").left(400).toStdString();
    w.RunItem("CloseJob");
    Settle();
    w.RunItem("OpenJob", job);
    Settle();
    const auto user = modPolygon::FindPolyGroup(QStringLiteral("User"));
    ASSERT_TRUE(user);
    QStringList reopened;
    for (const auto& p : user->Polygons)
        reopened << QString::fromStdString(p->Name.toText());
    EXPECT_EQ(reopened, listed);
    run.boxes->QueueAnswer(vbNo);
    w.RunItem("CloseJob");
}

// A name typed in Show/Edit Details that the group file cannot keep is not
// saved as another: the save is refused naming the polygon, and the job
// file keeps what it held.
TEST_F(BigImports, ANameTypedThatTheFileCannotKeepRefusesTheSaveByName)
{
    frmMain& w = Program();
    const QString job = MakeJob();
    w.RunItem("OpenJob", job);
    QPointer<frmPolyMgr> polys = AddNew(w, Write("one.kml", ManyPlacemarks(1, Numbered)));
    ASSERT_FALSE(polys.isNull());
    ASSERT_EQ(InUser(), 1u);
    polys->SelectRow(0);
    polys->mnuPolygonEdit->trigger();
    Settle();
    frmEditPolygon* edit = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<frmEditPolygon*>(top); e && e->isVisible())
            edit = e;
    ASSERT_NE(edit, nullptr) << "Show/Edit Details... did not open";
    edit->tbxID->setText(QStringLiteral("Tract \u6771"));
    edit->cmdOK->click();
    Settle();
    polys->close();
    Settle();
    const QByteArray before = [&] {
        QFile f(job);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    run.boxes->Clear();
    run.boxes->QueueAnswer(vbYes);  // replace the job file
    Menu(w, "mnuFileSaveJob");
    Settle();
    const QString all = Shown().join(QStringLiteral(" | "));
    EXPECT_FALSE(Shown().contains(QStringLiteral("Job Saved."))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("polygon 1 \"\u2068Tract \u6771\u2069\""))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("cannot keep"))) << all.toStdString();
    QFile f(job);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    run.boxes->QueueAnswer(vbNo);
    w.RunItem("CloseJob");
}

namespace {

QStringList MarkerNames()
{
    QStringList out;
    const auto& m = modJobLayers::Layers().gMarkers;
    for (std::size_t i = 1; i < m.size(); ++i)
        out << m[i].name;
    return out;
}

// `count` markers west of the site, each on its own line; line k (from 1)
// named by `name`.
template <class Name>
QByteArray ManyMarkers(int count, Name name)
{
    QByteArray txt;
    for (int k = 0; k < count; ++k)
        txt += QByteArray::number(40.1 + (k / 100) * 0.01, 'f', 4) + ", " +
               QByteArray::number(-75.9 + (k % 100) * 0.01, 'f', 4) + ", \"" + name(k + 1) + "\"\r\n";
    return txt;
}

}  // namespace

// Tools > Import > Markers from TXT...: a file of thousands of markers is
// checked against the job's markers and added in a fixed number of
// statements (not two a marker, each reading the whole table); control
// characters in a name (a tab, an escape code) become a space and the lines
// are named; a UTF-16 file is called UTF-16, not binary.
TEST_F(BigImports, MarkersFromTxtAreAddedAtOnceAndControlCharactersSaid)
{
    frmMain& w = Program();
    w.RunItem("OpenJob", MakeJob());
    const auto name = [](int line) -> QByteArray {
        if (line == 2)
            return "North\tTower";
        if (line == 3)
            return "Red\x1b\x1b" "Mast";
        return "zone " + QByteArray::number(line);
    };
    const QString txt = Write("towers.txt", ManyMarkers(3000, name) + "40.1000, -75.9000, \"ZONE 1\"\r\n");
    int prepared = 0;
    db::SetStatementObserverForTests([&](const QString&) { ++prepared; });
    run.dialogs->Queue(txt);
    Menu(w, "mnuToolsImportMarkerstoLatLon");
    db::SetStatementObserverForTests({});
    const QStringList names = MarkerNames();
    ASSERT_EQ(names.size(), 3000) << "the last line repeats line 1's marker, its name in capitals";
    EXPECT_EQ(names[1], QStringLiteral("North Tower"));
    EXPECT_EQ(names[2], QStringLiteral("Red Mast"));
    EXPECT_LE(prepared, 20) << "statements prepared for 3000 markers";
    ASSERT_EQ(Shown().size(), 1) << Shown().join(" | ").toStdString();
    EXPECT_TRUE(Shown()[0].contains(QStringLiteral("in the names of line(s) 2, 3 each run of them became one space")))
        << Shown()[0].toStdString();

    run.boxes->Clear();
    QByteArray wide("\xFF\xFE", 2);
    for (const char c : QByteArray("40.61, -75.37, \"North Tower\"\r\n")) {
        wide.append(c);
        wide.append('\0');
    }
    run.dialogs->Queue(Write("unicode.txt", wide));
    Menu(w, "mnuToolsImportMarkerstoLatLon");
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_TRUE(Shown()[0].contains(QStringLiteral("it is UTF-16 (little-endian) text"))) << Shown()[0].toStdString();
    EXPECT_FALSE(Shown()[0].contains(QStringLiteral("binary"))) << Shown()[0].toStdString();
    EXPECT_EQ(MarkerNames().size(), 3000);
    run.boxes->QueueAnswer(vbNo);
    w.RunItem("CloseJob");
}

// Cancel while the markers are being added leaves the job's markers as they
// were: none of the file's is kept.
TEST_F(BigImports, CancelOfAMarkerImportKeepsNone)
{
    frmMain& w = Program();
    w.RunItem("OpenJob", MakeJob());
    JobFiles().gJobChanged = false;
    ImportProgress::ShowAfterMs() = 0;
    int seenAt = -1;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* bar = qobject_cast<QProgressDialog*>(top); bar && bar->isVisible() && bar->value() >= 750) {
                seenAt = bar->value();
                if (auto* cancel = bar->findChild<QPushButton*>())
                    cancel->click();
                watch.stop();
            }
    });
    watch.start();
    run.dialogs->Queue(Write("many.txt", ManyMarkers(4000, [](int line) { return "M" + QByteArray::number(line); })));
    Menu(w, "mnuToolsImportMarkerstoLatLon");
    watch.stop();
    EXPECT_GE(seenAt, 750) << "the progress window never showed while the markers were added";
    EXPECT_TRUE(MarkerNames().isEmpty());
    db::Database d(Globals().gJobDBPath, db::OpenMode::ReadOnly);
    EXPECT_EQ(d.QueryValue("SELECT COUNT(*) FROM markers")->toInt(), 0);
    EXPECT_FALSE(JobFiles().gJobChanged);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(" | ").toStdString();
    w.RunItem("CloseJob");
}
