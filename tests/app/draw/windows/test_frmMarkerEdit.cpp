// "Edit Markers" over a job and a master database built in the test.
#include "app/draw/windows/frmMarkerEdit.h"

#include "components/tools/latlon/QVXLatLon.h"

#include "platform/db/Database.h"
#include "tests/app/draw/DrawTestSupport.h"
#include "tests/testmain/ButtonsPressed.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Drives the marker editor form against two throwaway databases, a job and a master, and checks
// both what the form shows and what reaches the markers tables. A test first inserts its rows,
// then opens the form, then calls its click handlers or presses its buttons. The fixture points
// the global paths at the two files before the form loads and counts reload requests through a
// hook. Message box answers are queued ahead of the call that asks. Add and Edit work in two
// presses: the first turns the button into Save, the second stores.
class MarkerEditTest : public DrawTest {
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        job = Make(QStringLiteral("job.tdb"));
        master = Make(QStringLiteral("local.fmd"));
        Globals().gJobDBPath = job;
        Globals().gLocalWorkDBPath = master;
        Globals().gHiddenMark = QString(QChar(0xA4));
        // The hook captures this fixture, so TearDown has to reset it before the fixture is
        // destroyed.
        modMarkers::Hooks().reloadMarkers = [this] { ++reloads; };
    }
    void TearDown() override
    {
        // The form goes first, while the paths and the hook it may use are still in place.
        // Instance() is null when no form is open.
        if (frmMarkerEdit* f = frmMarkerEdit::Instance())
            f->close();
        Globals().gJobDBPath.clear();
        Globals().gLocalWorkDBPath.clear();
        modMarkers::Hooks() = {};
        DrawTest::TearDown();
    }
    // Creates a database holding an empty markers table and returns its path. The columns carry no
    // NOT NULL, so rows may lack a jdate or a radius.
    QString Make(const QString& name)
    {
        const QString p = Path(name);
        db::Database d(p);
        d.Exec(QStringLiteral("CREATE TABLE markers (name varchar(128), jdate char(5), lat int, lon int, "
                              "ShowDot Bit, ShowRing Bit, RingRadius int)"));
        return p;
    }
    // Stores one row with its dot on and its ring off, so a test about rings must tick ckRing
    // itself. An empty QVariant as radius stores NULL.
    static void Insert(const QString& p, const QString& name, int lat, int lon, const QVariant& radius)
    {
        db::Database d(p);
        d.Execute(QStringLiteral("INSERT INTO markers (name, lat, lon, ShowDot, ShowRing, RingRadius) VALUES (?1, ?2, ?3, 1, 0, ?4)"),
                  name, lat, lon, radius);
    }
    // Calls Form_Load directly without showing the window. Rows, paths and any answer to a message
    // raised while loading must be set up beforehand.
    static frmMarkerEdit* Open()
    {
        auto* f = new frmMarkerEdit;
        f->Form_Load();
        return f;
    }
    QString job, master;
    int reloads = 0;
};

TEST_F(MarkerEditTest, BrowsesTheJobMarkersInTableOrder)
{
    // Positions are stored at 14400 units per degree, a quarter of a second each: 439200 / 14400 =
    // 30.5 and -1213200 / 14400 = -84.25. The radius is in hundredths of a kilometre, so 1250
    // shows as 12.5.
    Insert(job, QStringLiteral("Tower"), 439200, -1213200, 1250);
    Insert(job, QStringLiteral("Old"), 1, 2, QVariant());
    frmMarkerEdit* f = Open();
    EXPECT_TRUE(f->optJob->isChecked());
    EXPECT_EQ(f->Adodc1->text(), QStringLiteral("1 Of 2 Records"));
    EXPECT_EQ(f->tbxName->text(), QStringLiteral("Tower"));
    EXPECT_EQ(f->tbxRingRad->text(), QStringLiteral("12.5"));
    EXPECT_EQ(f->cmdCopy->text(), QStringLiteral("Copy to Master"));
    // MoveTo counts from zero, so 1 is the second record.
    f->MoveTo(1);
    EXPECT_EQ(f->tbxRingRad->text(), QStringLiteral("0.00"));   // a null radius
    EXPECT_FALSE(f->tbxName->isEnabled());
}

// Return away from the buttons presses none: the editor has no button that
// takes what it shows (neither the first record's arrow nor Add); on a
// button it presses that one.
TEST_F(MarkerEditTest, ReturnPressesOnlyTheFocusedButton)
{
    Insert(job, QStringLiteral("Tower"), 439200, -1213200, 1250);
    Insert(job, QStringLiteral("Old"), 1, 2, QVariant());
    frmMarkerEdit* f = Open();
    f->show();
    // Starts from the second record so that a stray press of the first-record arrow would show up
    // as "1 Of 2 Records".
    f->MoveTo(1);
    f->optJob->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(ButtonsPressed(f, f->optJob, Qt::Key_Return), QStringList());
    EXPECT_EQ(f->Adodc1->text(), QStringLiteral("2 Of 2 Records"));
    f->nav[0]->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(ButtonsPressed(f, f->nav[0], Qt::Key_Return), QStringList{QStringLiteral("|<")});
    EXPECT_EQ(f->Adodc1->text(), QStringLiteral("1 Of 2 Records"));
}

TEST_F(MarkerEditTest, ResolutionButtonsSetTheLocationDisplayAndEachMoveShowsDms)
{
    Insert(job, QStringLiteral("Tower"), 439200, -1213200, 1250);
    Insert(job, QStringLiteral("Mast"), 439200, -1213200, 0);
    frmMarkerEdit* f = Open();
    EXPECT_TRUE(f->res[0]->isChecked());
    EXPECT_EQ(f->res[0]->text(), QStringLiteral("DMS"));
    struct Case {
        int index;
        int resolution;
    };
    // DMS comes last because the form opens with it; this way each step has to change the
    // resolution to pass.
    for (const Case& c : {Case{2, QVXLatLon::Deg}, Case{1, QVXLatLon::DegMin}, Case{0, QVXLatLon::DegMinSec}}) {
        f->res[c.index]->setChecked(true);
        // setChecked() does not emit clicked(), so the handler is called by hand.
        f->res_Click(c.index);
        EXPECT_EQ(f->QVXLatLon1->Resolution(), c.resolution) << c.index;
    }
    // A move shows the position in degrees, minutes and seconds again; the
    // buttons keep their choice.
    f->res[2]->setChecked(true);
    f->res_Click(2);
    f->MoveTo(1);
    EXPECT_EQ(f->QVXLatLon1->Resolution(), QVXLatLon::DegMinSec);
    EXPECT_TRUE(f->res[2]->isChecked());
    EXPECT_DOUBLE_EQ(f->QVXLatLon1->LatDDeg(), 30.5);
}

TEST_F(MarkerEditTest, AddRefusesADuplicateAndStaysOnTheMarker)
{
    Insert(job, QStringLiteral("TOWER"), 439200, -1213200, 0);
    frmMarkerEdit* f = Open();
    f->cmdAdd_Click();
    EXPECT_EQ(f->cmdClose->text(), QStringLiteral("Cancel"));
    // The position boxes are left as they were, so after trimming and ignoring case this entry
    // matches TOWER in both name and place.
    f->tbxName->setText(QStringLiteral("  tower "));
    msg->QueueAnswer(vbOK);
    f->cmdAdd_Click();   // same name but for case, same place
    ASSERT_EQ(msg->asked().size(), 1u);
    EXPECT_EQ(f->RowCount(), 1);
    f->cmdAdd_Click();
    // The percent sign is a wildcard in SQL LIKE; the name must still be stored and shown back
    // literally.
    f->tbxName->setText(QStringLiteral("50% off"));
    f->cmdAdd_Click();
    EXPECT_EQ(f->RowCount(), 2);
    EXPECT_EQ(f->tbxName->text(), QStringLiteral("50% off"));
    EXPECT_EQ(f->cmdAdd->text(), QStringLiteral("Add"));
    EXPECT_GE(reloads, 1);
    EXPECT_GE(jobChanged, 1);
}

TEST_F(MarkerEditTest, HideMarkIsStrippedAndNothingElse)
{
    const QString mark = Globals().gHiddenMark;
    Insert(job, mark + QStringLiteral("KXYZ site"), 10, 20, 0);
    frmMarkerEdit* f = Open();
    EXPECT_EQ(f->tbxName->text(), QStringLiteral("KXYZ site"));
    f->cmdEdit_Click();
    // Two leading marks are typed to show that saving strips repeated marks, not just one.
    f->tbxName->setText(mark + mark + QStringLiteral("KXYZ site"));
    f->cmdEdit_Click();
    const auto rows = modMarkers::ReadMarkers(job);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].m.name, QStringLiteral("KXYZ site"));
    // 10 and 20 units are 2.5 and 5 seconds, so an edit that rounded to whole seconds or minutes
    // would change the stored latitude.
    EXPECT_EQ(rows[0].m.lat, 10);
    EXPECT_EQ(rows[0].m.lon, 20);
}

TEST_F(MarkerEditTest, DeleteAsksAndCopyGoesToTheOtherDatabaseOnce)
{
    Insert(job, QStringLiteral("A"), 10, 20, QVariant());
    Insert(job, QStringLiteral("B"), 30, 40, 500);
    frmMarkerEdit* f = Open();
    f->cmdCopy_Click();
    f->cmdCopy_Click();   // already there: nothing more
    auto copied = modMarkers::ReadMarkers(master);
    ASSERT_EQ(copied.size(), 1u);
    // The missing radius must arrive as NULL rather than turn into 0.
    EXPECT_TRUE(copied[0].radiusNull);
    msg->QueueAnswer(vbCancel);
    f->cmdDelete_Click();
    EXPECT_EQ(f->RowCount(), 2);
    msg->QueueAnswer(vbOK);
    f->cmdDelete_Click();
    EXPECT_EQ(f->RowCount(), 1);
    EXPECT_EQ(f->tbxName->text(), QStringLiteral("B"));
    // A was deleted from the job above, yet its copy in the master remains, and the copy button
    // now points the other way.
    f->optMDB_Click();
    EXPECT_EQ(f->cmdCopy->text(), QStringLiteral("Copy to Job"));
    EXPECT_EQ(f->tbxName->text(), QStringLiteral("A"));
}

TEST_F(MarkerEditTest, MissingMasterDatabaseIsSaid)
{
    Globals().gJobDBPath.clear();
    // This path names a file that is never created. With the job path empty as well, the message
    // comes up during Form_Load, so its answer is queued before Open().
    Globals().gLocalWorkDBPath = Path(QStringLiteral("none.fmd"));
    msg->QueueAnswer(vbOK);
    frmMarkerEdit* f = Open();
    ASSERT_EQ(msg->asked().size(), 1u);
    EXPECT_EQ(msg->asked()[0].text, QStringLiteral("Missing Local Database!"));
    EXPECT_FALSE(f->cmdAdd->isEnabled());
    EXPECT_FALSE(f->optJob->isEnabled());
}

}  // namespace

// Add's Save and Edit's Save with a ring shown and a radius the map cannot
// draw: refused naming the box, nothing stored or changed, the window left in
// Save with what was typed; 420 km itself is taken.
TEST_F(MarkerEditTest, SaveRefusesARingRadiusOutOfRangeNamingTheBox)
{
    Insert(job, QStringLiteral("TOWER"), 439200, -1213200, 1250);
    frmMarkerEdit* f = Open();
    // Covers a negative, an empty box, a non-number, a value too large for a double (1e309
    // overflows to infinity) and a finite one above the 420 km limit.
    for (const char* typed : {"-5", "", "nan", "1e309", "500"}) {
        SCOPED_TRACE(typed);
        for (QPushButton* save : {f->cmdAdd, f->cmdEdit}) {
            msg->Clear();
            save->click();
            ASSERT_EQ(save->text(), QStringLiteral("Save"));
            // A new name keeps Add from being refused as a duplicate, so the single message
            // expected below can be put down to the radius.
            f->tbxName->setText(QStringLiteral("Other"));
            f->ckRing->setChecked(true);
            f->tbxRingRad->setText(QString::fromLatin1(typed));
            save->click();
            ASSERT_EQ(msg->asked().size(), 1u);
            EXPECT_TRUE(msg->asked()[0].text.startsWith(QStringLiteral("Ring Radius (km)")));
            EXPECT_EQ(save->text(), QStringLiteral("Save"));
            EXPECT_EQ(f->tbxRingRad->text(), QString::fromLatin1(typed));
            EXPECT_EQ(f->RowCount(), 1);
            // Leaves Save mode, so that the first click of the next pass starts a new entry
            // instead of storing this one.
            f->cmdClose->click();   // Cancel
        }
    }
    // Reads the file through its own connection, independent of what the form displays. It stays
    // open to see the accepted edit below too.
    db::Database d(job, db::OpenMode::ReadOnly);
    EXPECT_EQ(d.QueryValue(QStringLiteral("SELECT RingRadius FROM markers"))->toInt(), 1250);
    EXPECT_EQ(d.QueryValue(QStringLiteral("SELECT name FROM markers"))->toString(), QStringLiteral("TOWER"));
    msg->Clear();
    f->cmdEdit->click();
    f->ckRing->setChecked(true);
    f->tbxRingRad->setText(QStringLiteral("420"));
    f->cmdEdit->click();
    EXPECT_TRUE(msg->asked().empty());
    // 420 km times 100 is 42000, the largest radius tried here that is accepted.
    EXPECT_EQ(d.QueryValue(QStringLiteral("SELECT RingRadius FROM markers"))->toInt(), 42000);
}
