// The Add Stations dialog and its templates, driven offscreen over a temporary queue.
#include "tests/server/pathloss/PathLossFixture.h"

#include "app/core/modGlobals.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"
#include "server/pathloss/QueueControl.h"
#include "server/pathloss/RequestInfo.h"
#include "server/pathloss/TerrainNames.h"
#include "server/pathloss/windows/frmAdd.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QWheelEvent>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstring>

using namespace pathloss;

namespace {

const QString kApp = QStringLiteral("AddTest");

struct AddStationsTest : ::testing::Test {
    ServerFolders f;
    QTemporaryDir settingsDir;
    SettingsStore store{settingsDir.path()};
    std::shared_ptr<ScriptedMsgBoxService> boxes = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scope{boxes};
    std::vector<std::pair<double, double>> looked;  // every site whose ground was looked up
    ElevationLookup lookup = [this](double lat, double lon, int& code) {
        looked.emplace_back(lat, lon);
        code = 2;
        return std::optional<double>(1842.0);
    };

    void SetUp() override { UpdateCurrentInfo(store, kApp, Request(46.5, -121.5, 10, 98.1f, "KAAA")); }
    std::unique_ptr<frmAdd> Open(std::optional<QueueFile_Type> edit = std::nullopt, bool drop = false)
    {
        return std::make_unique<frmAdd>(f.queue, f.output, kApp, store, lookup, edit, drop);
    }
    static void Type(QLineEdit* box, const char* text)
    {
        box->setText(QString::fromLatin1(text));
        emit box->textEdited(box->text());
    }
    // Types a latitude row of a lat/lon control box by box, as the user would (degrees-minutes-seconds).
    static void TypeLatitude(QVXLatLon* c, const char* deg, const char* min, const char* sec)
    {
        c->txtLatD->setText(QString::fromLatin1(deg));
        c->txtLatM->setText(QString::fromLatin1(min));
        c->txtLatS->setText(QString::fromLatin1(sec));
    }
};

}  // namespace

TEST_F(AddStationsTest, ANewJobShowsTheRequestAndOkQueuesIt)
{
    auto d = Open();
    EXPECT_EQ(d->tbxID->text(), QStringLiteral("KAAA"));
    EXPECT_EQ(d->tbxFreq->text(), QStringLiteral("98.1"));
    EXPECT_EQ(d->cmdStationHt->text(), QStringLiteral("2000 m AMSL"));
    EXPECT_EQ(d->tbxRadius->text(), QStringLiteral("10"));
    EXPECT_EQ(d->cboBinSize->currentText(), QStringLiteral("15 Second"));
    EXPECT_EQ(d->cmdAntPol->text(), QStringLiteral("Vertical"));
    EXPECT_EQ(d->tbxConf->text(), QStringLiteral("50"));
    EXPECT_FALSE(d->tbxNumBins->text().isEmpty());
    d->OK();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    const auto queued = GetFileNamesFromDisk(f.queue, "queued");
    ASSERT_EQ(queued.size(), 1u);
    const auto h = ReadHeaderFile(queued[0].Path);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->Site.ID.trimmed(), "KAAA");
    EXPECT_FLOAT_EQ(h->Site.TxHeightAMSL, 2000.0f);
    EXPECT_EQ(h->Site.Radius, 10);
}

TEST_F(AddStationsTest, ModelsBeyondTheFirstTwoAreRefused)
{
    auto d = Open();
    d->TabStrip1->setCurrentIndex(1);
    d->UpdateModelParms(3);
    EXPECT_EQ(boxes->asked().back().text, QStringLiteral("This area under construction"));
    EXPECT_EQ(d->cboModel->currentIndex(), 0);
    d->UpdateModelParms(1);
    EXPECT_EQ(d->fraModelParms->currentIndex(), 1);
    ASSERT_TRUE(d->Apply());
    EXPECT_EQ(store.GetSetting(kApp, QStringLiteral("SITE"), QStringLiteral("Model")), QStringLiteral("1"));
}

TEST_F(AddStationsTest, ParameterBoxesSelectTheirPresetsAndSaveTheirValues)
{
    auto d = Open();
    struct Case {
        QLineEdit* box;
        const char* text;
        QRadioButton* selected;
    };
    for (const Case& c : {Case{d->tbxCond, "0.02", d->optCond[3]}, Case{d->tbxCond, "0.03", d->optCond[5]},
                          Case{d->tbxDie, "81", d->optDie[3]}, Case{d->tbxDie, "30", d->optDie[4]}}) {
        Type(c.box, c.text);
        EXPECT_TRUE(c.selected->isChecked()) << c.text;
    }
    const int slider = d->sldrSurfRefract->value();
    Type(d->tbxSurfRefract, "400");
    EXPECT_EQ(d->sldrSurfRefract->value(), slider);
    Type(d->tbxSurfRefract, "320");
    EXPECT_EQ(d->sldrSurfRefract->value(), 320);
    Type(d->tbxSurfRefract, "400");
    Type(d->tbxConf, "90");
    Type(d->tbxRel, "abc");  // not a number: refused by its name, and the job is not saved
    EXPECT_FALSE(d->Apply());
    ASSERT_FALSE(boxes->asked().empty());
    EXPECT_TRUE(boxes->asked().back().text.startsWith(QStringLiteral("Reliability (%) \"abc\" is not taken")));
    Type(d->tbxRel, "50");
    ASSERT_TRUE(d->Apply());
    const PathLossHead_Type h = GetCurrentInfo(store, kApp);
    EXPECT_DOUBLE_EQ(h.ITM.SurfRef, 400.0);
    EXPECT_DOUBLE_EQ(h.ITM.Confidence, 90.0);
    EXPECT_DOUBLE_EQ(h.ITM.Reliability, 50.0);
    EXPECT_DOUBLE_EQ(h.ITM.Dielectric, 30.0);
    EXPECT_NEAR(h.ITM.Conductivity, 0.03, 1e-12);
    EXPECT_EQ(store.GetSetting(kApp, QStringLiteral("ITM"), QStringLiteral("dConfidence")).toDouble(), 0.9);
}

TEST_F(AddStationsTest, EscCancelsAndSavesNothing)
{
    auto d = Open();
    Type(d->tbxID, "CHANGED");
    d->show();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(d.get(), &esc);
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_EQ(GetCurrentInfo(store, kApp).Site.ID.trimmed(), "KAAA");
    EXPECT_TRUE(GetFileNamesFromDisk(f.queue, "queued").empty());
}

// The server's windows take the wheel as the main program's do: the model
// page's combo boxes and slider turn only while they hold the focus.
TEST_F(AddStationsTest, TheWheelTurnsAModelControlOnlyWhileItHoldsTheFocus)
{
    auto d = Open();
    d->show();
    d->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
    d->TabStrip1->setCurrentIndex(1);
    d->CboRadioClimate->setCurrentIndex(2);   // room to turn both ways
    const auto valueOf = [](const QWidget* w) {
        if (auto* s = qobject_cast<const QSlider*>(w))
            return QString::number(s->value());
        return qobject_cast<const QComboBox*>(w)->currentText();
    };
    for (QWidget* control : {static_cast<QWidget*>(d->CboRadioClimate), static_cast<QWidget*>(d->sldrSurfRefract)}) {
        SCOPED_TRACE(control->objectName().toStdString());
        ASSERT_TRUE(control->isVisible());
        const auto wheel = [control](int notches) {
            const QPointF at(control->rect().center());
            QWheelEvent e(at, control->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(control, &e);
        };
        d->TabStrip1->tabBar()->setFocus();
        const QString before = valueOf(control);
        wheel(1);
        wheel(-1);
        wheel(-1);
        EXPECT_EQ(valueOf(control), before);
        control->setFocus(Qt::MouseFocusReason);
        wheel(-1);
        EXPECT_NE(valueOf(control), before);
    }
    d->hide();
}

TEST_F(AddStationsTest, TheHeightDialogsResultSetsOrClearsTheTransmitterHeight)
{
    auto d = Open();
    d->site.SiteElevation = 100.0f;
    d->site.AntAMSL = 120.6f;
    d->StationHeightClosed();
    EXPECT_EQ(d->cmdStationHt->text(), QStringLiteral("121 m AMSL"));
    ASSERT_TRUE(d->Apply());
    EXPECT_FLOAT_EQ(GetCurrentInfo(store, kApp).Site.TxHeightAMSL, 121.0f);
    d->site.SiteElevation = -999.0f;
    d->StationHeightClosed();
    EXPECT_EQ(d->cmdStationHt->text(), QStringLiteral("Set"));
    EXPECT_FALSE(d->cmdOK->isEnabled());
    EXPECT_FALSE(d->cmdApply->isEnabled());
}

TEST_F(AddStationsTest, ABadBoxIsRefusedAndNothingIsSaved)
{
    auto d = Open();
    d->optBound[0]->click();
    TypeLatitude(d->QVXLatLonNE, "46", "0", "0");
    d->QVXLatLonSW->UserSetPosition(46.5, d->QVXLatLonSW->LonDDeg());
    d->OK();
    ASSERT_GE(boxes->asked().size(), 2u);
    EXPECT_EQ(boxes->asked()[boxes->asked().size() - 2].text, QStringLiteral("North must be North of South!"));
    EXPECT_EQ(boxes->asked().back().text, QStringLiteral("Failed to Create File."));
    EXPECT_NE(d->result(), QDialog::Accepted);
    EXPECT_TRUE(GetFileNamesFromDisk(f.queue, "queued").empty());
}

TEST_F(AddStationsTest, EditReplacesTheQueuedJobAndARefusalKeepsIt)
{
    const fs::path old = f.Queue(Request(46.5, -121.5, 10, 98.1f, "OLD"));
    const QueueFile_Type entry{old, "OLD", 0};
    auto d = Open(entry);
    EXPECT_EQ(d->tbxID->text(), QStringLiteral("OLD"));
    Type(d->tbxID, "NEW");
    d->OK();
    auto queued = GetFileNamesFromDisk(f.queue, "queued");
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(ReadHeaderFile(queued[0].Path)->Site.ID.trimmed(), "NEW");

    // Edited into a job whose result exists: refused, and the queued job stays.
    const fs::path other = f.Queue(Request(46.5, -121.5, 10, 99.1f, "DONE"));
    fs::rename(other, f.output / (other.stem().string() + ".pathloss"));
    auto e = Open(QueueFile_Type{queued[0].Path, "NEW", 0});
    Type(e->tbxFreq, "99.1");
    e->OK();
    EXPECT_EQ(e->result(), QDialog::Accepted);  // the dialog closes all the same
    EXPECT_EQ(boxes->asked().back().text, QStringLiteral("The Pathloss file DONE contains the same information."));
    queued = GetFileNamesFromDisk(f.queue, "queued");
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(ReadHeaderFile(queued[0].Path)->Site.ID.trimmed(), "NEW");
}

TEST_F(AddStationsTest, TheSiteIsEnteredThroughTheLatLonControl)
{
    auto d = Open();
    EXPECT_DOUBLE_EQ(d->QVXLatLon1->LatDDeg(), 46.5);
    EXPECT_DOUBLE_EQ(d->QVXLatLon1->LonDDeg(), -121.5);
    EXPECT_EQ(d->QVXLatLon1->LatText(), QStringLiteral("N 46 30 00.0"));
    EXPECT_EQ(d->QVXLatLon1->LonText(), QStringLiteral("W 121 30 00.0"));
    using Sites = std::vector<std::pair<double, double>>;
    EXPECT_EQ(looked, (Sites{{46.5, -121.5}}));  // the loaded site, once

    // A position entered whole (a map pick) raises two changes but asks for the ground once,
    // with both halves in place.
    looked.clear();
    d->QVXLatLon1->UserSetPosition(46.25, -121.75);
    EXPECT_DOUBLE_EQ(d->head.Site.Lat, 46.25);
    EXPECT_DOUBLE_EQ(d->head.Site.Lon, -121.75);
    EXPECT_DOUBLE_EQ(d->site.SiteLat, 46.25);
    EXPECT_DOUBLE_EQ(d->site.SiteLon, -121.75);
    QCoreApplication::processEvents();
    EXPECT_EQ(looked, (Sites{{46.25, -121.75}}));

    // The hemisphere button is the user's change too.
    d->QVXLatLon1->btnLatDir->click();
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(d->site.SiteLat, -46.25);
    EXPECT_EQ(looked, (Sites{{46.25, -121.75}, {-46.25, -121.75}}));
    d->QVXLatLon1->btnLatDir->click();

    // Typed box by box, the value follows every box.
    TypeLatitude(d->QVXLatLon1, "47", "15", "36.0");
    EXPECT_DOUBLE_EQ(d->head.Site.Lat, 47.26);
    ASSERT_TRUE(d->Apply());
    EXPECT_DOUBLE_EQ(GetCurrentInfo(store, kApp).Site.Lat, 47.26);
    EXPECT_DOUBLE_EQ(GetCurrentInfo(store, kApp).Site.Lon, -121.75);

    // Cancel drops a lookup still waiting: no terrain question after the dialog is gone.
    looked.clear();
    d->QVXLatLon1->UserSetPosition(46.0, -121.0);
    d->Cancel();
    QCoreApplication::processEvents();
    EXPECT_TRUE(looked.empty());
}

TEST_F(AddStationsTest, ASiteBeingTypedIsLookedUpWhenTheEntryIsDone)
{
    auto d = Open();
    d->show();
    d->activateWindow();
    QCoreApplication::processEvents();
    d->QVXLatLon1->txtLatD->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), d->QVXLatLon1->txtLatD);
    looked.clear();
    TypeLatitude(d->QVXLatLon1, "4", "", "");
    TypeLatitude(d->QVXLatLon1, "47", "15", "");
    QCoreApplication::processEvents();
    EXPECT_TRUE(looked.empty());  // no lookup (nor "Terrain Not Found") for a half-typed position
    EXPECT_DOUBLE_EQ(d->site.SiteLat, 47.25);
    d->tbxFreq->setFocus();
    QCoreApplication::processEvents();
    using Sites = std::vector<std::pair<double, double>>;
    EXPECT_EQ(looked, (Sites{{47.25, -121.5}}));
    d->tbxID->setFocus();  // leaving again without a change asks nothing
    QCoreApplication::processEvents();
    EXPECT_EQ(looked.size(), 1u);
}

TEST_F(AddStationsTest, TheCornerControlsShowAndEditTheCornerBox)
{
    const PathLossHead_Type req = Request(46.5, -121.5, 10, 98.1f, "KAAA");
    auto d = Open();
    ASSERT_TRUE(d->optBound[0]->isChecked());
    EXPECT_NEAR(d->QVXLatLonNE->LatDDeg(), req.North, 1e-9);
    EXPECT_NEAR(d->QVXLatLonNE->LonDDeg(), req.East, 1e-9);
    EXPECT_NEAR(d->QVXLatLonSW->LatDDeg(), req.South, 1e-9);
    EXPECT_NEAR(d->QVXLatLonSW->LonDDeg(), req.West, 1e-9);

    // The cells the job's grid is stored as, its edges included: 0.2 by 0.4 degree at 15"
    // bins, 48 by 96 bins between its edges, is 49 rows by 97 columns.
    d->QVXLatLonNE->UserSetPosition(46.6, -121.3);
    d->QVXLatLonSW->UserSetPosition(46.4, -121.7);
    EXPECT_EQ(d->tbxNumBins->text(), QStringLiteral("4,753"));
    // The estimate in hours and minutes, as a clock shows them: 14.8 + 7 lg 4.753 = 19.5 s,
    // shown as the least whole minute.
    EXPECT_EQ(d->lblTime->text(), QStringLiteral("Hours:Minutes"));
    EXPECT_EQ(d->tbxEstTime->text(), QStringLiteral("00:01"));
    // 1.0 by 2.0 degrees: 241 by 481, 115,921: 125.9 + 7 lg 115.9 = 140.4 s, 2.34 minutes.
    d->QVXLatLonNE->UserSetPosition(47.1, -120.3);
    d->QVXLatLonSW->UserSetPosition(46.1, -122.3);
    EXPECT_EQ(d->tbxNumBins->text(), QStringLiteral("115,921"));
    EXPECT_EQ(d->tbxEstTime->text(), QStringLiteral("00:02"));
    // Edges off the bin grid (bins of 1/240 degree): North 38.9 is row 9336 of the bins,
    // South 51.5 bins below it, so rows at 0 to 51 bins down: 52; West -23904.3 bins and East
    // -23838.3 snap to 66 bins apart: columns 0 to 66, 67. The grid holds 67 x 52 = 3,484.
    d->QVXLatLonNE->UserSetPosition(38.9, -99.32625);
    d->QVXLatLonSW->UserSetPosition(38.9 - 51.5 / 240.0, -99.60125);
    EXPECT_EQ(d->tbxNumBins->text(), QStringLiteral("3,484"));
    EXPECT_EQ(d->head.LastColumn, 66);
    d->QVXLatLonNE->UserSetPosition(46.6, -121.3);
    d->QVXLatLonSW->UserSetPosition(46.4, -121.7);

    // Centre and radius: the corner frame is disabled and shows the box around the site
    // (a 10 km half side: about 0.09 degree of latitude).
    d->optBound[1]->click();
    EXPECT_FALSE(d->QVXLatLonNE->isEnabledTo(d.get()));
    EXPECT_NEAR(d->QVXLatLonNE->LatDDeg(), 46.5 + 10.0 / 111.2, 0.005);
    EXPECT_NEAR(d->QVXLatLonSW->LatDDeg(), 46.5 - 10.0 / 111.2, 0.005);
    // Back to corner values: the corners typed before, and they are what is saved.
    d->optBound[0]->click();
    EXPECT_TRUE(d->QVXLatLonNE->isEnabledTo(d.get()));
    EXPECT_DOUBLE_EQ(d->QVXLatLonNE->LatDDeg(), 46.6);
    EXPECT_DOUBLE_EQ(d->QVXLatLonSW->LonDDeg(), -121.7);
    ASSERT_TRUE(d->Apply());
    const PathLossHead_Type h = GetCurrentInfo(store, kApp);
    EXPECT_DOUBLE_EQ(h.North, 46.6);
    EXPECT_DOUBLE_EQ(h.South, 46.4);
    EXPECT_DOUBLE_EQ(h.East, -121.3);
    EXPECT_DOUBLE_EQ(h.West, -121.7);
}

// The road of a second station: ST1 with a 12 km radius, then ST2 about 15 km north-east with
// the radius left as it was. ST2's job is computed over ST2's own box, never over ST1's.
TEST_F(AddStationsTest, TheBoxRoundTheStationFollowsTheSiteIntoTheNextJob)
{
    auto first = Open();
    Type(first->tbxID, "ST1");
    first->optBound[1]->click();
    Type(first->tbxRadius, "12");
    first->OK();
    ASSERT_EQ(first->result(), QDialog::Accepted);

    auto second = Open();
    ASSERT_TRUE(second->optBound[1]->isChecked());
    ASSERT_EQ(second->tbxRadius->text(), QStringLiteral("12"));
    Type(second->tbxID, "ST2");
    TypeLatitude(second->QVXLatLon1, "46", "35", "43.0");
    second->QVXLatLon1->txtLonD->setText(QStringLiteral("121"));
    second->QVXLatLon1->txtLonM->setText(QStringLiteral("21"));
    second->QVXLatLon1->txtLonS->setText(QStringLiteral("41.0"));
    ASSERT_NEAR(second->site.SiteLat, 46.595278, 1e-6);
    ASSERT_NEAR(second->site.SiteLon, -121.361389, 1e-6);

    // Hand figures at 46.5953 N: 12 km is 12 / 111.16 = 0.1080 degree of latitude and
    // 12 / (111.32 cos 46.5953) = 0.1569 degree of longitude. ST1's box (north edge 46.608)
    // is a tenth of a degree south-west of these.
    struct Corner { const char* name; double shown, saved_expected; };
    const double north = 46.5953 + 0.1080, south = 46.5953 - 0.1080;
    const double east = -121.3614 + 0.1569, west = -121.3614 - 0.1569;
    for (const Corner& c : {Corner{"NE lat", second->QVXLatLonNE->LatDDeg(), north},
                            Corner{"NE lon", second->QVXLatLonNE->LonDDeg(), east},
                            Corner{"SW lat", second->QVXLatLonSW->LatDDeg(), south},
                            Corner{"SW lon", second->QVXLatLonSW->LonDDeg(), west}})
        EXPECT_NEAR(c.shown, c.saved_expected, 0.002) << c.name;
    second->OK();
    ASSERT_EQ(second->result(), QDialog::Accepted);

    std::optional<PathLossHead_Type> st2;
    for (const QueueFile_Type& q : GetFileNamesFromDisk(f.queue, "queued"))
        if (const auto h = ReadHeaderFile(q.Path); h && h->Site.ID.trimmed() == "ST2") st2 = h;
    ASSERT_TRUE(st2);
    EXPECT_NEAR(st2->North, north, 0.002);
    EXPECT_NEAR(st2->South, south, 0.002);
    EXPECT_NEAR(st2->East, east, 0.002);
    EXPECT_NEAR(st2->West, west, 0.002);
    EXPECT_EQ(st2->Site.Radius, 12);
}

TEST_F(AddStationsTest, TheResolutionGroupsMoveTogetherAndADoubleClickStepsOneControl)
{
    for (auto [from, to] : {std::pair{0, 1}, std::pair{1, 2}, std::pair{2, 0}}) EXPECT_EQ(latlonRes(from), to);
    auto d = Open();
    EXPECT_TRUE(d->Res[0]->isChecked());
    EXPECT_TRUE(d->Res[3]->isChecked());
    d->Res[5]->click();
    EXPECT_TRUE(d->Res[2]->isChecked());
    for (QVXLatLon* c : {d->QVXLatLon1, d->QVXLatLonNE, d->QVXLatLonSW}) EXPECT_EQ(c->Resolution(), 2);
    EXPECT_DOUBLE_EQ(d->QVXLatLon1->LatDDeg(), 46.5);  // the form changes, not the value
    emit d->QVXLatLonSW->DblClick();
    EXPECT_EQ(d->QVXLatLonSW->Resolution(), 0);
    EXPECT_EQ(d->QVXLatLonNE->Resolution(), 2);
    EXPECT_EQ(d->QVXLatLon1->Resolution(), 2);
    EXPECT_TRUE(d->Res[2]->isChecked());
    d->Res[1]->click();
    EXPECT_TRUE(d->Res[4]->isChecked());
    for (QVXLatLon* c : {d->QVXLatLon1, d->QVXLatLonNE, d->QVXLatLonSW}) EXPECT_EQ(c->Resolution(), 1);
}

TEST_F(AddStationsTest, TemplatesAreSavedLoadedAndDeleted)
{
    auto d = Open();
    d->askTemplateName = [](const QString& suggested) {
        EXPECT_EQ(suggested, QStringLiteral("KAAA"));
        return std::optional<QString>(QStringLiteral("Ten km FM"));
    };
    d->AddTemplate();
    ASSERT_EQ(d->List_Templates->count(), 1);
    EXPECT_EQ(d->List_Templates->item(0)->text().trimmed(), QStringLiteral("Ten km FM"));
    // The same settings again: asked, and on Yes the newer name replaces the older.
    d->askTemplateName = [](const QString&) { return std::optional<QString>(); };
    boxes->QueueAnswer(vbYes);
    d->AddTemplate();
    ASSERT_EQ(d->List_Templates->count(), 1);
    EXPECT_EQ(d->List_Templates->item(0)->text().trimmed(), QString());

    auto e = Open();
    Type(e->tbxID, "OTHER");
    Type(e->tbxFreq, "101.5");
    e->List_Templates->setCurrentRow(0);
    e->UseTemplate();
    EXPECT_EQ(e->tbxFreq->text(), QStringLiteral("98.1"));
    Type(e->tbxID, "FROMTPL");
    e->OK();
    EXPECT_EQ(GetFileNamesFromDisk(f.queue, "queued").size(), 1u);
    EXPECT_EQ(GetFileNamesFromDisk(f.queue, "template").size(), 1u);  // the template stays

    auto g = Open();
    g->List_Templates->setCurrentRow(0);
    boxes->QueueAnswer(vbNo);
    g->DelTemplate();
    EXPECT_EQ(g->List_Templates->count(), 1);
    g->List_Templates->setCurrentRow(0);
    boxes->QueueAnswer(vbYes);
    g->DelTemplate();
    EXPECT_EQ(g->List_Templates->count(), 0);
}

namespace {

// A definitions file whose records 0..9 are named "Source k", with the resource folder
// pointed at it for the life of the object.
struct Definitions {
    QTemporaryDir dir;
    QString before = Globals().gResourceFolder;
    explicit Definitions(bool write)
    {
        Globals().gResourceFolder = dir.path();
        if (!write) return;
        BinHead_Type h;
        h.numRecs = 10;
        const auto head = WriteBinHead(h);
        QFile f(dir.filePath(QStringLiteral("dbdefn.bin")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(head.data()), static_cast<qint64>(head.size()));
        for (int k = 0; k < 10; ++k) {
            DBDefn d;
            d.DBName = ("Source " + std::to_string(k)).c_str();
            const auto rec = WriteDBDefn(d);
            f.write(reinterpret_cast<const char*>(rec.data()), static_cast<qint64>(rec.size()));
        }
    }
    ~Definitions() { Globals().gResourceFolder = before; }
};

std::vector<std::pair<QString, int>> TerrainChoices(const frmAdd& d)
{
    std::vector<std::pair<QString, int>> out;
    for (int i = 0; i < d.cboTRes->count(); ++i) out.emplace_back(d.cboTRes->itemText(i), d.cboTRes->itemData(i).toInt());
    return out;
}

}  // namespace

TEST_F(AddStationsTest, TerrainChoicesAreNamedByTheTerrainDefinitions)
{
    using Choices = std::vector<std::pair<QString, int>>;
    {
        Definitions defs(true);
        auto d = Open();
        const Choices named = {{QStringLiteral("Source 9"), 9}, {QStringLiteral("Source 2"), 2},
                               {QStringLiteral("Source 1"), 1}, {QStringLiteral("Source 3"), 3}};
        EXPECT_EQ(TerrainChoices(*d), named);
        // Loading a template or job again refills the list rather than adding to it.
        d->askTemplateName = [](const QString&) { return std::optional<QString>(QStringLiteral("T")); };
        d->AddTemplate();
        d->List_Templates->setCurrentRow(0);
        d->UseTemplate();
        d->UseTemplate();
        EXPECT_EQ(TerrainChoices(*d), named);
    }
    {
        // Without the file every definition would read "Unknown Database": each source keeps a
        // name of its own and its code.
        Definitions none(false);
        auto d = Open();
        const Choices plain = {{QStringLiteral("SRTM 1 Second"), 9}, {QStringLiteral("USGS 3 Second"), 2},
                               {QStringLiteral("GLOBE 30 Second"), 1}, {QStringLiteral("FCC 30 Second"), 3}};
        EXPECT_EQ(TerrainChoices(*d), plain);
    }
}

TEST(TerrainDefinitions, CodeZeroIsUndefinedEvenWhenTheFileHoldsARecordZero)
{
    Definitions defs(true);
    QString path;
    DBDefn d = modQBXMain::GetDBDefn(0, path);
    EXPECT_EQ(d.DBName.trimmed(), "Unknown Database");
    EXPECT_EQ(d.DBText1.trimmed(), "Database Undefined");
    d = modQBXMain::GetDBDefn(9, path);
    EXPECT_EQ(d.DBName.trimmed(), "Source 9");
    EXPECT_EQ(path, QDir(defs.dir.path()).filePath(QStringLiteral("dbdefn.bin")));
    EXPECT_EQ(modQBXMain::GetDBDefn(10, path).DBText1.trimmed(), "Data Record Missing");
}

// Adding a job over missing terrain says which tiles and where they go: at once for the site,
// and when the job is queued for its box.
TEST_F(AddStationsTest, AJobOverMissingTerrainSaysWhichTilesAndWhere)
{
    const TerrainOpener open = FolderOpener({{2, f.TerrainFolder()}}, f.cache);
    const std::map<int, fs::path> folders{{2, f.TerrainFolder()}};
    auto notice = [&](const PathLossHead_Type& h) { return MissingTerrainNotice(h, open, folders); };
    struct Case { const char* what; PathLossHead_Type request; bool siteCovered; const char* tiles; };
    const Case cases[] = {
        {"a box over the west edge", Request(46.4, -121.98, 5, 98.1f, "EDGE"), true, "N46W123"},
        {"a site without terrain", Request(40.5, -100.5, 3, 98.1f, "AWAY"), false, "N40W101"},
        {"a box on the tile", Request(46.5, -121.5, 5, 98.1f, "HOME"), true, ""},
    };
    for (const Case& c : cases) {
        UpdateCurrentInfo(store, kApp, c.request);
        boxes->Clear();
        ElevationLookup ground = [&](double lat, double lon, int& code) -> std::optional<double> {
            code = 2;
            if (auto r = open(2)) return r->ValueAt(lat, lon);
            return std::nullopt;
        };
        frmAdd d(f.queue, f.output, kApp, store, ground, std::nullopt, false, nullptr, notice);
        if (!c.siteCovered) {
            ASSERT_EQ(boxes->asked().size(), 1u) << c.what;
            const QString text = boxes->asked()[0].text;
            EXPECT_TRUE(text.startsWith("Terrain Not Found: ")) << text.toStdString();
            EXPECT_TRUE(text.contains(c.tiles) && text.contains(QString::fromStdString(f.TerrainFolder().string())))
                << text.toStdString();
            continue;
        }
        EXPECT_TRUE(boxes->asked().empty()) << c.what;
        d.OK();
        ASSERT_EQ(d.result(), QDialog::Accepted) << c.what;
        if (!*c.tiles) {
            EXPECT_TRUE(boxes->asked().empty()) << c.what;
            continue;
        }
        ASSERT_EQ(boxes->asked().size(), 1u) << c.what;
        const QString text = boxes->asked()[0].text;
        EXPECT_TRUE(text.contains(c.tiles) && text.contains(QString::fromStdString(f.TerrainFolder().string())))
            << text.toStdString();
    }
}

// A site typed to the second is a number 15 digits do not carry (100 46 00.0 W is
// -100.76666666666667): the request the dialog keeps for its next opening brings back the
// very site and corners the user left.
TEST_F(AddStationsTest, ASiteTypedToTheSecondComesBackExactlyWhenTheDialogIsOpenedAgain)
{
    auto d = Open();
    TypeLatitude(d->QVXLatLon1, "41", "07", "29.7");
    d->QVXLatLon1->txtLonD->setText(QStringLiteral("100"));
    d->QVXLatLon1->txtLonM->setText(QStringLiteral("46"));
    d->QVXLatLon1->txtLonS->setText(QStringLiteral("00.0"));
    QCoreApplication::processEvents();
    const PathLossHead_Type typed = d->head;
    ASSERT_EQ(d->QVXLatLon1->LonText(), QStringLiteral("W 100 46 00.0"));
    // The awkward case: 15 digits read back as another number.
    ASSERT_NE(QString::number(typed.Site.Lon, 'g', 15).toDouble(), typed.Site.Lon);
    d->OK();
    ASSERT_EQ(d->result(), QDialog::Accepted);
    const PathLossHead_Type left = d->head;

    auto again = Open();
    EXPECT_EQ(again->head.Site.Lat, typed.Site.Lat);
    EXPECT_EQ(again->head.Site.Lon, typed.Site.Lon);
    EXPECT_EQ(again->head.North, left.North);
    EXPECT_EQ(again->head.South, left.South);
    EXPECT_EQ(again->head.East, left.East);
    EXPECT_EQ(again->head.West, left.West);
    EXPECT_EQ(again->QVXLatLon1->LonText(), QStringLiteral("W 100 46 00.0"));
    // Applied again unchanged, the stored request is the first one.
    ASSERT_TRUE(again->Apply());
    const PathLossHead_Type stored = GetCurrentInfo(store, kApp);
    EXPECT_EQ(stored.Site.Lon, typed.Site.Lon);
    EXPECT_EQ(stored.Site.Lat, typed.Site.Lat);
    EXPECT_EQ(stored.West, left.West);
}

// The conductivity a request hands over is the one the job is queued with: the box shows
// three decimals where they hold the value, and the value whole where they do not
// (0.5 mS/m ground, a conductivity read to four places).
TEST_F(AddStationsTest, TheRequestsConductivityIsQueuedAsHandedOver)
{
    struct Case {
        double cond;
        const char* shown;
    };
    for (const Case& c : {Case{0.0005, "0.0005"}, Case{0.0123, "0.0123"}, Case{0.01, "0.010"},
                          Case{static_cast<double>(0.0051f), nullptr}, Case{0.005, "0.005"}}) {
        PathLossHead_Type r = Request(46.5, -121.5, 10, 98.1f, "KAAA");
        r.ITM.Conductivity = c.cond;
        UpdateCurrentInfo(store, kApp, r);
        auto d = Open();
        if (c.shown) {
            EXPECT_EQ(d->tbxCond->text(), QString::fromLatin1(c.shown)) << c.cond;
        }
        EXPECT_EQ(d->head.ITM.Conductivity, c.cond);
        ASSERT_TRUE(d->Apply());
        EXPECT_EQ(GetCurrentInfo(store, kApp).ITM.Conductivity, c.cond);
        d->OK();
        const auto queued = GetFileNamesFromDisk(f.queue, "queued");
        ASSERT_FALSE(queued.empty());
        const auto h = ReadHeaderFile(queued.back().Path);
        ASSERT_TRUE(h);
        EXPECT_EQ(h->ITM.Conductivity, c.cond) << c.cond;
        for (const auto& q : queued)
            fs::remove(q.Path);
    }
}

// The window's other filled boxes read back into the job as well: a dielectric constant,
// a refractivity or a receiver height that is not whole is shown, and kept, as it is.
TEST_F(AddStationsTest, NumbersThatAreNotWholeAreKeptByTheirBoxes)
{
    struct Case {
        double dielectric, surfRef;
        float rxHeight;
    };
    for (const Case& c : {Case{15.5, 301.5, 9.5f}, Case{4.0, 280.0, 9.0f}, Case{12.25, 333.3, 1.5f}}) {
        PathLossHead_Type r = Request(46.5, -121.5, 10, 98.1f, "KAAA");
        r.ITM.Dielectric = c.dielectric;
        r.ITM.SurfRef = c.surfRef;
        r.Site.RxHeightAGL = c.rxHeight;
        UpdateCurrentInfo(store, kApp, r);
        auto d = Open();
        EXPECT_EQ(d->head.ITM.Dielectric, c.dielectric);
        EXPECT_EQ(d->head.ITM.SurfRef, c.surfRef);
        EXPECT_EQ(d->head.Site.RxHeightAGL, c.rxHeight);
        ASSERT_TRUE(d->Apply());
        const PathLossHead_Type back = GetCurrentInfo(store, kApp);
        EXPECT_EQ(back.ITM.Dielectric, c.dielectric);
        EXPECT_EQ(back.ITM.SurfRef, c.surfRef);
        EXPECT_EQ(back.Site.RxHeightAGL, c.rxHeight);
        d->Cancel();
    }
}

// A number box's whole text is the number or OK refuses it by the box's name and queues nothing;
// a "+" and blanks round it are taken. Before, "2OOO" queued 2 m (or a 2 MHz job the check
// called impossible), "00x10" 0 and "5abc" 5.
TEST_F(AddStationsTest, ANumberBoxIsItsWholeTextOrRefusedByName)
{
    struct Case {
        const char* typed;
        double taken;      // the queued value; -1: refused
        const char* said;  // how the refusal begins after the box's name ("" none)
    };
    const Case cases[] = {{"2OOO", -1, " \"2OOO\" is not taken"}, {"00x10", -1, " \"00x10\" is not taken"},
                          {"5abc", -1, " \"5abc\" is not taken"}, {"+95", 95, ""},
                          {" \t95 ", 95, ""},                      {"1e-400", -1, " \"1e-400\" is not taken"},
                          {"1e400", -1, " \"1e400\" is not taken"}, {"12,5", -1, ","},
                          {"9.5e1", 95, ""}};
    // The frequency box holds five characters, so a longer text goes through the reliability box only.
    for (const char* boxName : {"tbxFreq", "tbxRel"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(boxName) + " " + c.typed);
            for (const auto& e : fs::directory_iterator(f.queue)) fs::remove(e.path());
            boxes->Clear();
            auto d = Open();
            auto* box = d->findChild<QLineEdit*>(QString::fromLatin1(boxName));
            ASSERT_TRUE(box);
            if (box->maxLength() < static_cast<int>(std::strlen(c.typed))) continue;
            Type(box, c.typed);
            d->cmdOK->click();
            const auto queued = GetFileNamesFromDisk(f.queue, "queued");
            if (c.taken < 0) {
                ASSERT_EQ(boxes->asked().size(), 1u);
                const QString said = boxes->asked()[0].text;
                if (QString::fromLatin1(c.said) == QLatin1String(","))
                    EXPECT_TRUE(said.contains(QStringLiteral("decimal point"))) << said.toStdString();
                else
                    EXPECT_EQ(said.left(said.indexOf(QLatin1Char(':'))).toStdString(),
                              (box == d->tbxFreq ? "Frequency (MHz)" : "Reliability (%)") + std::string(c.said));
                EXPECT_NE(d->result(), QDialog::Accepted);
                EXPECT_TRUE(queued.empty());
            } else {
                EXPECT_TRUE(boxes->asked().empty());
                ASSERT_EQ(queued.size(), 1u);
                const auto h = ReadHeaderFile(queued[0].Path);
                ASSERT_TRUE(h);
                EXPECT_DOUBLE_EQ(box == d->tbxFreq ? h->Site.Frequency : h->ITM.Reliability, c.taken);
            }
        }
    }
    // An empty receiver height is the 0 it shows; an empty frequency is refused.
    for (const char* boxName : {"tbxFreq", "tbxTermHt"}) {
        for (const auto& e : fs::directory_iterator(f.queue)) fs::remove(e.path());
        boxes->Clear();
        auto d = Open();
        auto* box = d->findChild<QLineEdit*>(QString::fromLatin1(boxName));
        Type(box, "");
        d->cmdOK->click();
        const auto queued = GetFileNamesFromDisk(f.queue, "queued");
        if (box == d->tbxFreq) {
            ASSERT_EQ(boxes->asked().size(), 1u);
            EXPECT_TRUE(boxes->asked()[0].text.startsWith(QStringLiteral("Frequency (MHz) is empty")));
            EXPECT_TRUE(queued.empty());
        } else {
            ASSERT_EQ(queued.size(), 1u);
            EXPECT_FLOAT_EQ(ReadHeaderFile(queued[0].Path)->Site.RxHeightAGL, 0.0f);
        }
    }
}
