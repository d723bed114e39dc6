// A saved job whose own record (its Information row: site, frequency or
// channel, scan, offsets, identity) another program edited, opened as the
// user opens it, with File > Open Job. What the program then holds is judged,
// not only that its windows came up: the job in its service at the centre and
// on the frequency its file holds, with its station table, or the job
// refused by a message naming the field, and the program back at no job.
#include "app/allocation/modStationList.h"
#include "app/am/windows/frmContourAM.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/database/windows/frmNewJob.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/JobRecordSettings.h"
#include "app/jobview/StationTableModel.h"
#include "app/jobview/windows/FrmDispGridOnly.h"
#include "app/jobview/windows/frmDispJobControl.h"
#include "app/jobview/windows/modStationGrid.h"
#include "app/map/modMapState.h"
#include "app/map/windows/frmDispJobMap.h"
#include "app/shell/frmMain.h"
#include "components/am/station/AMStation.h"
#include "components/am/station/frmAMCreate.h"
#include "platform/db/Database.h"
#include "platform/db/Statement.h"
#include "platform/tools/Archiver.h"
#include "platform/ui/MsgBox.h"
#include "tests/integration/ProgramFixture.h"
#include "tests/testmain/BadValueWalk.h"
#include "tests/testmain/ErrorTrapSeen.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <functional>
#include <optional>
#include <sstream>

namespace integration {
namespace {

// A service's job as the walk builds it: its wizard site, its file, the
// record's field that holds its channel (an AM job's frequency), whether its
// site's longitude is stored positive west, and whether the open offers to
// repair a channel off the service's band.
struct WalkedService {
    int mode;
    TypedSite site;
    const char* file;
    const char* channel;
    bool westPositive;
    bool channelRepaired;
};

class JobRecordOpen : public ProgramFixture {
protected:
    // A job of the program's mode built with the wizard at `site`, as
    // `file`, `fill` run on it, saved and closed; its members kept in saved/
    // for every case.
    void BuildAndKeep(frmMain& w, const TypedSite& site, const QString& file,
                      const std::function<void()>& fill = {})
    {
        frmNewJob* wizard = OpenNewJobWizard(w);
        ASSERT_NE(wizard, nullptr);
        ASSERT_NO_FATAL_FAILURE(FillTypedJob(*wizard, site));
        BuildWizardJob(*wizard, file);
        ASSERT_FALSE(Globals().gJobDBPath.isEmpty()) << Asked().join(" | ").toStdString();
        if (fill) {
            ASSERT_NO_FATAL_FAILURE(fill());
            w.menuItem(QStringLiteral("mnuFileSaveJob"))->trigger();
            Settle(300);
            ASSERT_FALSE(JobFiles().gJobChanged) << Asked().join(" | ").toStdString();
        }
        ASSERT_NO_FATAL_FAILURE(Close(w));
        job = file;
        saved = path(QStringLiteral("saved/") + site.name);
        edited = path(QStringLiteral("edited/") + site.name);
        ASSERT_TRUE(QDir().mkpath(saved) && QDir().mkpath(edited));
        members = Archiver().Unpack(job, saved);
        database.clear();
        for (const QString& m : members)
            if (m.endsWith(QLatin1String(".tdb")))
                database = m;
        ASSERT_FALSE(database.isEmpty()) << "no job database in " << job.toStdString();
    }

    // The job file written anew as another program leaves it: the saved
    // members, the database with `sql` run on it. False where the edit
    // changed nothing (no case).
    bool EditedJob(const QString& sql, const QVariant& value, bool bind)
    {
        const QString db = EditedDatabase();
        if (!testutil::EditedCopy(database, db, sql, value, bind))
            return false;
        QStringList files;
        for (const QString& m : members)
            files << (m == database ? db : m);
        QFile::remove(job);
        EXPECT_EQ(Archiver().Pack(job, files), files.size());
        return true;
    }

    // File > Open Job on the job file: true once the job is open with its
    // map and station list made, false when it was not opened.
    bool OpenThroughTheMenu(frmMain& w)
    {
        dialogs->Queue(job);
        w.menuItem(QStringLiteral("mnuFileOpenJob"))->trigger();
        if (Globals().gJobDBPath.isEmpty())
            return false;
        WaitFor([] { return frmDispJobMap::Instance() && StationTable() && modStationList::Current().NewDataCurrent; },
                60000);
        Settle(200);
        return !Globals().gJobDBPath.isEmpty();
    }

    void Close(frmMain& w)
    {
        if (Globals().gJobDBPath.isEmpty())
            return;
        // A job set right at its open is changed: its file is left as it is.
        if (JobFiles().gJobChanged)
            boxes->QueueAnswer(vbNo);
        w.menuItem(QStringLiteral("mnuFileCloseJob"))->trigger();
        Settle(200);
        ASSERT_TRUE(Globals().gJobDBPath.isEmpty()) << Asked().join(" | ").toStdString();
    }

    // The station table of the program's mode, when it is up.
    static QAbstractItemModel* StationTable()
    {
        FrmDispGridOnly* t = stationgrid::GridOfMode(Globals().gProgramMode).data();
        return t ? t->Adodc1 : nullptr;
    }
    static int StationRows()
    {
        QAbstractItemModel* t = StationTable();
        return t ? t->rowCount() : -1;
    }

    // The first Information row's `columns` in the database at `file`.
    static std::vector<QVariant> Record(const QString& file, const QStringList& columns)
    {
        db::Database d(file, db::OpenMode::ReadOnly);
        db::Statement st = d.Prepare(QStringLiteral("SELECT %1 FROM Information ORDER BY rowid LIMIT 1")
                                         .arg(columns.join(QStringLiteral(", "))));
        std::vector<QVariant> v;
        if (st.Step())
            for (int i = 0; i < columns.size(); ++i)
                v.push_back(st.GetValue(i));
        return v;
    }
    QString EditedDatabase() const { return QDir(edited).filePath(QFileInfo(database).fileName()); }

    static std::string ErrorLog()
    {
        std::ifstream in(modErrorTrap::ErrorLogPath());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Each column of the record of a job of `s`, each bad value, and the row
    // gone: one open per case, from a job file written anew.
    void WalkTheRecord(const WalkedService& s);

    QString job, saved, edited, database;
    QStringList members;
};

// A field of the record as stored: its number where it reads as one.
std::optional<double> Number(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

// Great-circle distance on the mean sphere (R = 6371.0 km), km.
double Km(double lat1, double lon1, double lat2, double lon2)
{
    const double r = M_PI / 180, a = std::sin((lat2 - lat1) * r / 2), b = std::sin((lon2 - lon1) * r / 2);
    return 2 * 6371.0 * std::asin(std::sqrt(a * a + std::cos(lat1 * r) * std::cos(lat2 * r) * b * b));
}

// What the open holds against the record its file holds: the site as stored
// (it is the job), the channel as stored or repaired after a question naming
// it, every setting as stored or set aside with its field named; the map's
// centre at the setting's offsets from the site, on the globe.
void ExpectTheJobItsFileHolds(const WalkedService& s, const std::vector<QVariant>& file,
                              const std::vector<QVariant>& open, const QStringList& columns, const QString& said)
{
    ASSERT_EQ(file.size(), columns.size());
    ASSERT_EQ(open.size(), columns.size());
    for (int i = 0; i < columns.size(); ++i) {
        const bool same = file[i].isNull() == open[i].isNull() && file[i].toString() == open[i].toString();
        const bool named = said.contains(QStringLiteral("information.") + columns[i] + QStringLiteral(":"),
                                         Qt::CaseInsensitive);
        if (i < 2 || (i == 2 && !s.channelRepaired)) {
            EXPECT_TRUE(same) << columns[i].toStdString() << " stored " << file[i].toString().toStdString()
                              << ", opened " << open[i].toString().toStdString();
        } else if (!same) {
            EXPECT_TRUE(named) << columns[i].toStdString() << " set otherwise than stored, unnamed: "
                               << said.toStdString();
        }
    }
    const auto lat = Number(open[0]), lon = Number(open[1]), channel = Number(open[2]), north = Number(open[3]),
               west = Number(open[4]), scan = Number(open[5]);
    ASSERT_TRUE(lat && lon && channel && north && west && scan) << "opened on a record that does not read";
    EXPECT_TRUE(*scan >= 1 && *scan <= 32767) << *scan;
    const auto& m = MapState();
    EXPECT_DOUBLE_EQ(m.Site().Lat(), *lat);
    EXPECT_DOUBLE_EQ(m.Site().Lon(), s.westPositive ? -*lon : *lon);
    ASSERT_TRUE(std::fabs(m.Site().Lat()) <= 90 && std::fabs(m.Site().Lon()) <= 180) << "the site " << m.Site().Lat() << " " << m.Site().Lon();
    ASSERT_TRUE(std::fabs(m.Centre().Lat()) <= 90 && std::fabs(m.Centre().Lon()) <= 180) << "the centre " << m.Centre().Lat() << " " << m.Centre().Lon();
    const double offset = std::hypot(*north, *west);
    EXPECT_NEAR(Km(m.Site().Lat(), m.Site().Lon(), m.Centre().Lat(), m.Centre().Lon()), offset, 0.01 * offset + 0.01) << *north << " " << *west;
    if (s.mode == ModeAM) {
        EXPECT_FLOAT_EQ(m.JobFreq, static_cast<float>(*channel));
    }
    EXPECT_EQ(JobChan(), static_cast<int>(*channel));
}

// An FM job's class and international class: the ones the panel offers and
// shows and the open job keeps, as the file holds them or, where it holds
// none the panel offers, named.
void ExpectTheClassesItsFileHolds(const std::vector<QVariant>& file, const std::vector<QVariant>& open,
                                  const QString& said)
{
    frmDispJobControl* panel = frmDispJobControl::Instance();
    ASSERT_NE(panel, nullptr);
    const struct {
        const char* column;
        QComboBox* box;
        QString held;
    } classes[] = {{"TClass", panel->cboClass, MapState().JobClass}, {"TIClass", panel->cboIClass, MapState().JobIClass}};
    for (std::size_t i = 0; i < std::size(classes); ++i) {
        const auto& c = classes[i];
        SCOPED_TRACE(c.column);
        EXPECT_EQ(c.box->currentText(), c.held);
        EXPECT_GE(c.box->findText(c.held), 0) << c.held.toStdString();
        EXPECT_EQ(c.held.trimmed(), open[i].toString().trimmed());
        if (c.held.trimmed() != file[i].toString().trimmed()) {
            EXPECT_TRUE(said.contains(QStringLiteral("information.") + QLatin1String(c.column) + QLatin1Char(':')))
                << "stored " << file[i].toString().toStdString() << ", held " << c.held.toStdString() << ": "
                << said.toStdString();
        }
    }
}

// The job's notes: its creation date, comments and the database it was built
// from. They are not the job, so none costs it: the open holds each as the
// file holds it or, where an FM or TV job's is no date or no text, named with
// what a new job has (today, "No Comments", no source) and the job changed.
// An AM job's open takes them as stored.
const QStringList kNotes{QStringLiteral("CDate"), QStringLiteral("Comments"), QStringLiteral("Source")};

void ExpectTheNotesItsFileHolds(const WalkedService& s, const std::vector<QVariant>& file,
                                const std::vector<QVariant>& open, const QString& said)
{
    ASSERT_EQ(file.size(), kNotes.size());
    ASSERT_EQ(open.size(), kNotes.size());
    const QString newJobs[] = {QDate::currentDate().toString(Qt::ISODate), QStringLiteral("No Comments"), QString()};
    for (int i = 0; i < kNotes.size(); ++i) {
        SCOPED_TRACE(kNotes[i].toStdString());
        if (file[i].isNull() == open[i].isNull() && file[i].toString() == open[i].toString())
            continue;
        EXPECT_NE(s.mode, ModeAM);
        EXPECT_TRUE(said.contains(QStringLiteral("information.") + kNotes[i] + QLatin1Char(':'), Qt::CaseInsensitive))
            << "stored " << file[i].toString().toStdString() << ", held " << open[i].toString().toStdString() << ": "
            << said.toStdString();
        EXPECT_FALSE(open[i].isNull());
        EXPECT_EQ(open[i].toString(), newJobs[i]);
        EXPECT_TRUE(JobFiles().gJobChanged);
    }
    if (s.mode != ModeAM) {
        EXPECT_FALSE(open[0].isNull() || open[1].isNull() || open[2].isNull());
    }
    EXPECT_EQ(MapState().JobComments, open[1].toString());
}

void JobRecordOpen::WalkTheRecord(const WalkedService& s)
{
    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(PressModeButtonUntil(*w, s.mode));
    // A built AM job lists no station: the manager's "Map Center" station
    // is its first.
    const auto mapCentreStation = [&] {
        w->menuItem(QStringLiteral("mnuToolsContourManager"))->trigger();
        QPointer<frmContourAM> manager = frmContourAM::Instance();
        ASSERT_FALSE(manager.isNull());
        manager->cmdAddCenter->click();
        amstation::frmAMCreate* editor = amstation::AMStation::Editor();
        ASSERT_NE(editor, nullptr);
        AnswerAmContourTypeWithTwoMvAlone([editor] { editor->cmdApply->click(); }, [] { Settle(1000); });
        if (manager)
            manager->close();
        Settle(300);
    };
    ASSERT_NO_FATAL_FAILURE(BuildAndKeep(*w, s.site, path(QString::fromLatin1(s.file)),
                                         s.mode == ModeAM ? std::function<void()>(mapCentreStation) : nullptr));
    QStringList columns;
    {
        db::Database d(database, db::OpenMode::ReadOnly);
        db::Statement st = d.Prepare(QStringLiteral("PRAGMA table_info(Information);"));
        while (st.Step())
            columns << st.GetText(1);
    }
    ASSERT_GE(columns.size(), 10);
    // The job as saved: its station table's rows.
    ASSERT_TRUE(OpenThroughTheMenu(*w)) << Asked().join(" | ").toStdString();
    const int rows = StationRows();
    ASSERT_GT(rows, 0);
    // What the open reads of the record: the site and channel (the job),
    // then its settings.
    const QStringList read{QStringLiteral("TLat"),    QStringLiteral("TLon"),    QString::fromLatin1(s.channel),
                           QStringLiteral("OffSetN"), QStringLiteral("OffSetW"), QStringLiteral("ScanRange")};
    // An FM job's proposed station's classes, which choose its station list.
    const auto classesOf = [&s](const QString& file) {
        return s.mode == ModeFM ? Record(file, {QStringLiteral("TClass"), QStringLiteral("TIClass")})
                                : std::vector<QVariant>{};
    };
    const std::vector<QVariant> pristine = Record(Globals().gJobDBPath, read),
                                pristineClasses = classesOf(Globals().gJobDBPath);
    ASSERT_NO_FATAL_FAILURE(Close(*w));

    int walked = 0;
    const QString first = QStringLiteral("rowid = (SELECT min(rowid) FROM Information)");
    testutil::EachBadEdit(QStringLiteral("Information"), columns, first, [&](const std::string& what, const QString& sql,
                                                                              const QVariant& value, bool bind) {
        if (HasFatalFailure() || !EditedJob(sql, value, bind))
            return;
        ++walked;
        SCOPED_TRACE(what);
        boxes->Clear();
        modErrorTrap::ResetForTests();
        const QString column = QString::fromStdString(what).section(QLatin1Char(' '), 0, 0).section(QLatin1Char('.'), 1);
        const std::size_t loggedBefore = ErrorLog().size();
        const bool opened = OpenThroughTheMenu(*w);
        const QString said = Asked().join(QStringLiteral(" | "));
        EXPECT_TRUE(testutil::NoErrorTrap(said));
        const auto logged = [&](const QString& field) {
            const std::string log = ErrorLog();
            return log.size() > loggedBefore && log.find(field.toStdString(), loggedBefore) != std::string::npos;
        };
        const bool setting = column.compare(QLatin1String("ScanRange"), Qt::CaseInsensitive) == 0 ||
                             column.startsWith(QLatin1String("OffSet"), Qt::CaseInsensitive);
        const bool note = kNotes.contains(column, Qt::CaseInsensitive);
        if (!opened) {
            // A setting or a note costs itself, not the job.
            EXPECT_FALSE(setting || note) << said.toStdString();
            EXPECT_TRUE(Globals().gJobFilePath.isEmpty());
            EXPECT_EQ(frmDispJobMap::Instance(), nullptr);
            EXPECT_EQ(StationTable(), nullptr);
            EXPECT_TRUE(said.contains(QStringLiteral("information.") + column + QStringLiteral(":"), Qt::CaseInsensitive) ||
                        (column.isEmpty() && said.contains(QLatin1String("information table has no row"))))
                << said.toStdString();
            if (!column.isEmpty()) {
                EXPECT_TRUE(logged(QStringLiteral("information.") + column + QStringLiteral(":")));
            }
            // The centre is the job: the user is told what to do.
            if (column.startsWith(QLatin1String("TL"))) {
                EXPECT_TRUE(said.contains(QLatin1String("File > New Job"))) << said.toStdString();
            }
            return;
        }
        EXPECT_EQ(Globals().gProgramMode, s.mode);
        ASSERT_NE(frmDispJobMap::Instance(), nullptr);
        ASSERT_NE(StationTable(), nullptr);
        const std::vector<QVariant> open = Record(Globals().gJobDBPath, read);
        ExpectTheJobItsFileHolds(s, Record(EditedDatabase(), read), open, read, said);
        const std::vector<QVariant> openClasses = classesOf(Globals().gJobDBPath);
        if (s.mode == ModeFM) {
            ExpectTheClassesItsFileHolds(classesOf(EditedDatabase()), openClasses, said);
        }
        ExpectTheNotesItsFileHolds(s, Record(EditedDatabase(), kNotes), Record(Globals().gJobDBPath, kNotes), said);
        // Where the centre and the proposed station are the saved ones, so is
        // the station table.
        if (open == pristine && openClasses == pristineClasses) {
            EXPECT_EQ(StationRows(), rows) << said.toStdString();
        }
        if (said.contains(QStringLiteral("information.") + column + QStringLiteral(":"), Qt::CaseInsensitive)) {
            EXPECT_TRUE(logged(QStringLiteral("information.") + column + QStringLiteral(":")));
        }
        ASSERT_NO_FATAL_FAILURE(Close(*w));
    });
    EXPECT_GE(walked, 7 * columns.size());
}

// The record of a job of each service. A walk of its own each, so that no
// one run grows long.
TEST_F(JobRecordOpen, EachBadValueOfAnAMJobsRecordOpensTheJobAsItsFileHoldsItOrIsRefusedByName)
{
    WalkTheRecord({ModeAM, {QStringLiteral("Conway"), QStringLiteral("N43:58:51.0"), QStringLiteral("W071:07:12.0"), 1050},
                   "jobs/Conway.amj", "TFreq", false, false});
}

TEST_F(JobRecordOpen, EachBadValueOfAnFMJobsRecordOpensTheJobAsItsFileHoldsItOrIsRefusedByName)
{
    WalkTheRecord({ModeFM, {QStringLiteral("Sebring"), QStringLiteral("N27:29:44.2"), QStringLiteral("W081:26:27.2"), 298},
                   "jobs/Sebring.fmj", "TChan", true, true});
}

TEST_F(JobRecordOpen, EachBadValueOfATVJobsRecordOpensTheJobAsItsFileHoldsItOrIsRefusedByName)
{
    WalkTheRecord({ModeTV, {QStringLiteral("Bath"), QStringLiteral("N44:09:52.0"), QStringLiteral("W071:58:03.0"), 31},
                   "jobs/Bath.tvj", "TChan", true, true});
}

// An FM and a TV job whose scan range another program made a text and whose
// centre it moved beyond the globe: the job opens in its service on its
// channel with its station table, the scan range the one the program gives a
// new job and the map centred on the site, both named and logged. A site made
// empty still costs the job, named with what to do.
TEST_F(JobRecordOpen, ABadScanRangeOrCentreOffsetCostsTheSettingAndAnEmptySiteTheJob)
{
    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    const struct {
        int mode;
        TypedSite site;
        const char* file;
    } jobs[] = {
        {ModeFM, {QStringLiteral("Sebring"), QStringLiteral("N27:29:44.2"), QStringLiteral("W081:26:27.2"), 298},
         "jobs/Sebring.fmj"},
        {ModeTV, {QStringLiteral("Bath"), QStringLiteral("N44:09:52.0"), QStringLiteral("W071:58:03.0"), 31},
         "jobs/Bath.tvj"},
    };
    for (const auto& j : jobs) {
        SCOPED_TRACE(j.file);
        ASSERT_NO_FATAL_FAILURE(PressModeButtonUntil(*w, j.mode));
        ASSERT_NO_FATAL_FAILURE(BuildAndKeep(*w, j.site, path(QString::fromLatin1(j.file))));
        ASSERT_TRUE(OpenThroughTheMenu(*w)) << Asked().join(" | ").toStdString();
        const int rows = StationRows();
        const int channel = JobChan();
        // The scan range the program gives a new job of the service; a fresh
        // user's first job was offered it by the wizard.
        const int offered = DefaultScanRange_km(j.mode);
        if (&j == &jobs[0]) {
            EXPECT_EQ(Record(Globals().gJobDBPath, {QStringLiteral("ScanRange")}).at(0).toInt(), offered);
        }
        ASSERT_GT(rows, 0) << Asked().join(" | ").toStdString();
        ASSERT_NO_FATAL_FAILURE(Close(*w));

        ASSERT_TRUE(EditedJob(QStringLiteral("UPDATE information SET ScanRange = 'abc', OffSetW = 1e300"), QVariant(),
                              false));
        boxes->Clear();
        modErrorTrap::ResetForTests();
        ASSERT_TRUE(OpenThroughTheMenu(*w)) << Asked().join(" | ").toStdString();
        QString said = Asked().join(QStringLiteral(" | "));
        EXPECT_TRUE(testutil::NoErrorTrap(said));
        const QString named = QStringLiteral("information.ScanRange: 'abc' is not a number; the program's default "
                                             "scan range, %1 km, is used.")
                                  .arg(offered);
        const QString centred = QStringLiteral("information.OffSetW: '1e+300' km is farther than half the globe; the "
                                               "map's centre is taken 0 km west of the site.");
        EXPECT_TRUE(said.contains(job + QStringLiteral("\r\n") + named + QStringLiteral("\r\n") + centred))
            << said.toStdString();
        EXPECT_NE(ErrorLog().find(named.toStdString()), std::string::npos);
        EXPECT_NE(ErrorLog().find(centred.toStdString()), std::string::npos);
        EXPECT_DOUBLE_EQ(MapState().Centre().Lat(), MapState().Site().Lat());
        EXPECT_DOUBLE_EQ(MapState().Centre().Lon(), MapState().Site().Lon());
        EXPECT_EQ(Globals().gProgramMode, j.mode);
        EXPECT_EQ(JobChan(), channel);
        EXPECT_EQ(StationRows(), rows);
        EXPECT_EQ(Record(Globals().gJobDBPath, {QStringLiteral("ScanRange")}).at(0).toInt(), offered);
        EXPECT_TRUE(JobFiles().gJobChanged);
        ASSERT_NO_FATAL_FAILURE(Close(*w));

        ASSERT_TRUE(EditedJob(QStringLiteral("UPDATE information SET TLat = NULL"), QVariant(), false));
        boxes->Clear();
        EXPECT_FALSE(OpenThroughTheMenu(*w));
        said = Asked().join(QStringLiteral(" | "));
        EXPECT_TRUE(testutil::NoErrorTrap(said));
        EXPECT_TRUE(said.contains(job + QStringLiteral("\r\ninformation.TLat: the field is empty.\r\n")))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QLatin1String("File > New Job"))) << said.toStdString();
        EXPECT_EQ(frmDispJobMap::Instance(), nullptr);
        EXPECT_EQ(StationTable(), nullptr);
    }
}

}  // namespace
}  // namespace integration
