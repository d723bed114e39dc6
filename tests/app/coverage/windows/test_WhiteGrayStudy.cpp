// The white/gray study's windows and driver, run offscreen: the setup window
// is answered by pressing its buttons from the event loop it runs.
#include "app/coverage/windows/frmWGask.h"
#include "app/coverage/windows/modWhiteGrayStudy.h"

#include "app/contours/ContourEngine.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/coverage/modCensus.h"
#include "app/jobs/StationDbPacker.h"
#include "app/jobs/windows/frmProcessing.h"
#include "app/terrain/modPropagation.h"
#include "platform/db/Database.h"
#include "platform/geodata/TerrainReader.h"
#include "platform/tools/DatumShift.h"
#include "platform/tools/GeoPlace.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"
#include "tools/censusdb/Builder.h"
#include "tests/testmain/FlatTile.h"
#include "tests/testmain/PublishedPairs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QCheckBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>

namespace {

Polygon Circle(double lat, double lon, double radius_km)
{
    Polygon p;
    p.SetZeroLat(lat);
    p.SetZeroLon(lon);
    for (int i = 0; i < 180; ++i) {
        const double a = 2 * std::numbers::pi * i / 180;
        p.AddPoint(static_cast<float>(radius_km * std::cos(a)), static_cast<float>(radius_km * std::sin(a)));
    }
    return p;
}

// Presses the setup window's buttons once its modal loop runs.
void Answer(std::function<void(frmWGask&)> press)
{
    QTimer::singleShot(0, [press] { press(frmWGask::Shared()); });
}

// Eleven blocks on 71.4 W from 41.5 N, 0.05 degree apart, 100.. people; the
// map centre at 41.75 N; a recording set of hooks.
class WhiteGrayStudy : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        modCensus::ResetForTesting();
        modWhiteGray::ResetStateForTesting();
        store = std::make_unique<SettingsStore>(dir.filePath(QStringLiteral("settings")));
        SetSettingsStoreForTesting(store.get());
        std::vector<censusdb::CensusPoint> pts;
        for (int i = 0; i < 11; ++i)
            pts.push_back({QStringLiteral("44"), 41.5 + 0.05 * i, -71.4, 100 + i});
        censusdb::BuildCensusData(pts, dir.filePath(QStringLiteral("census")), census::kTitle2020);
        store->SaveSetting(Globals().AppTitle, QStringLiteral("Files"), QStringLiteral("CensusIndex2010"),
                           dir.filePath(QStringLiteral("census/c2010geo.mdb")));
        store->SaveSetting(Globals().AppTitle, QStringLiteral("Folders"), QStringLiteral("CensusP1_2010"),
                           dir.filePath(QStringLiteral("census/P1_2010")));
        store->SaveSetting(Globals().AppTitle, QStringLiteral("Map"), QStringLiteral("gMapOptWGStudy"),
                           QStringLiteral("1"));
        modCensus::ReInit();
        ASSERT_TRUE(gCensusAvailable);

        frmWGask& ask = frmWGask::Shared();
        ask.tbxContourValue->setText(QStringLiteral("60"));
        ask.ckNCE->setChecked(true);
        ask.ckComm->setChecked(false);
        ask.chooseExisting = [this](QWidget*) { return existingAnswer; };
        ask.cancelled = [this] { ++deselected; };

        modWhiteGray::WGStudyHooks h;
        h.mapRange = [] { return 30.0f; };
        h.mapCentre = [this] { return centre; };
        h.pickStations = [this](const modWhiteGray::WGSettings& s, bool, float& range) {
            ++queries;
            asked = s;
            if (cancelSelection)
                range = -1;
            return stations;
        };
        h.saveAnalysisTo = [this] { return saveAnswer; };
        h.contourGroups = [] { return QStringList{QStringLiteral("Study_1")}; };
        h.addContourGroup = [this](const QString& name) { groups << name; };
        h.runProcessing = [] { RunSharedProcessingTask(modWhiteGray::kWGTask); };
        h.updateDisplay = [this] { ++updates; };
        modWhiteGray::SetStudyHooks(h);
        RegisterProcessingTask(modWhiteGray::kWGTask, [this](frmProcessing& r) {
            EXPECT_TRUE(modWhiteGray::State().busy);
            modWhiteGray::P_ProcessWG(r);
            barAtEnd = r.ProgressBar1->value();
        });
        stations = {{QStringLiteral("WAAA"), 1001, Circle(41.75, -71.4, 17.5)},
                    {QStringLiteral("WBBB"), 1002, Circle(41.875, -71.4, 14.5)}};
        saveAnswer = dir.filePath(QStringLiteral("Study.mdb"));
    }
    void TearDown() override
    {
        RegisterProcessingTask(modWhiteGray::kWGTask, {});
        modWhiteGray::SetStudyHooks({});
        frmWGask::Shared().chooseExisting = nullptr;
        frmWGask::Shared().cancelled = nullptr;
        SetSettingsStoreForTesting(nullptr);
        modCensus::ResetForTesting();
    }
    QString MapOption() const
    {
        return store->GetSetting(Globals().AppTitle, QStringLiteral("Map"), QStringLiteral("gMapOptWGStudy"),
                                 QStringLiteral("?"));
    }

    // A station database `name` holding the one FM row `row` (its columns those of a shipped
    // database's fm_data with `extraColumns` after them), which the study's station search reads.
    QString StudyStationsFrom(const char* name, const QString& extraColumns, const QString& row)
    {
        const QString fm = dir.filePath(QString::fromLatin1(name));
        {
            db::Database d(fm, db::OpenMode::ReadWriteCreate);
            d.Exec(QStringLiteral("CREATE TABLE information (creation_date integer);"
                                  "INSERT INTO information VALUES (25302);"
                                  "CREATE TABLE fm_data (application_id integer, lat double, lon double, station_class"
                                  " text, station_channel integer, horiz_erp double, vert_erp double, fac_type text,"
                                  " fm_dom_status text, asd_service text, app_service text%1);"
                                  "INSERT INTO fm_data VALUES (%2);")
                       .arg(extraColumns, row));
        }
        modWhiteGray::WGStudyHooks h = modWhiteGray::StudyHooks();
        h.pickStations = [fm](const modWhiteGray::WGSettings& s, bool, float& range) {
            return modWhiteGray::PickStudyStations(fm, s, {QStringLiteral("LIC")}, false, range);
        };
        modWhiteGray::SetStudyHooks(h);
        return fm;
    }

    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> store;
    std::vector<modWhiteGray::WGStation> stations;
    modWhiteGray::WGSettings asked;
    // The map centre the study is handed, with its datum.
    std::optional<GeoPlace> centre = GeoPlace::Nad83(41.75, -71.4);
    QString existingAnswer, saveAnswer;
    QStringList groups;
    bool cancelSelection = false;
    int queries = 0, updates = 0, deselected = 0, barAtEnd = -1;
};

}  // namespace

TEST_F(WhiteGrayStudy, NewStudyRunsInTheRunnerAndCountsServers)
{
    QString shownRange;
    Answer([&](frmWGask& ask) {
        shownRange = ask.tbxRange->text();
        ask.cmdOK->click();
    });
    modWhiteGray::ProcessWG();

    EXPECT_EQ(shownRange, QStringLiteral("30.0"));  // the panel's range
    EXPECT_EQ(queries, 1);
    EXPECT_DOUBLE_EQ(asked.centre.Lat(), 41.75);
    EXPECT_FLOAT_EQ(asked.contour_dBu, 60.0f);
    EXPECT_FLOAT_EQ(asked.range_km, 30.0f);
    EXPECT_EQ(groups, QStringList{QStringLiteral("Study_2")});  // "Study_1" is taken
    const auto& st = modWhiteGray::State();
    EXPECT_EQ(st.groupName, QStringLiteral("Study_2"));
    EXPECT_EQ(st.analysisPath, saveAnswer);
    EXPECT_EQ(st.maxServers, 2);
    EXPECT_FALSE(st.busy);
    EXPECT_EQ(barAtEnd, 100);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(MapOption(), QStringLiteral("1"));

    db::Database d(saveAnswer, db::OpenMode::ReadOnly);
    EXPECT_EQ(d.QueryValue(QStringLiteral("SELECT COUNT(*) FROM CensusBlocks WHERE Servers = 2"))->toInt(), 4);
    EXPECT_EQ(d.QueryValue(QStringLiteral("SELECT COUNT(*) FROM Servers"))->toInt(), 2);
}

// The map's centre handed in NAD 27 (the NADCON grid's published example): the study asks for
// its stations about the published NAD 83 place, the datum the stations' contours and the
// census stand in. Taken as NAD 83 figures, the study would stand 90 m off.
TEST_F(WhiteGrayStudy, ACentreHandedInNad27IsStudiedAtItsNad83Place)
{
    if (DatumShift::Instance().GridFolder() != std::filesystem::path(ORBALYX_DATA_DIR "/nadcon"))
        DatumShift::Instance().SetGridFolder(ORBALYX_DATA_DIR "/nadcon");
    const published::Pair& pair = published::kPairs[0];
    centre = GeoPlace::Nad27(pair.at27.lat, pair.at27.lon);
    cancelSelection = true;  // the study ends at its station list
    Answer([](frmWGask& ask) { ask.cmdOK->click(); });
    modWhiteGray::ProcessWG();
    ASSERT_EQ(queries, 1);
    const GeoPlace& studied = asked.centre.Place();
    EXPECT_EQ(studied.GetDatum(), Datum::NAD83);
    const double north_m = (studied.Lat() - pair.at83.lat) * 111132.0;
    const double east_m = (studied.Lon() - pair.at83.lon) * 111320.0 * std::cos(pair.at83.lat * std::numbers::pi / 180.0);
    EXPECT_LT(std::hypot(north_m, east_m), 0.15) << "studied at " << studied.Lat() << " " << studied.Lon();
}

// A ticked station whose contour could not be computed: the user is told
// which, and no analysis is saved that would show its places unserved.
TEST_F(WhiteGrayStudy, AStudyOverAnUnknownContourIsNamedAndNotSaved)
{
    modWhiteGray::WGStation khcd{QStringLiteral("KHCD"), 1003, Polygon(), true};
    khcd.contourUnknown = true;
    stations.push_back(khcd);
    auto box = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scoped(box);
    Answer([](frmWGask& ask) { ask.cmdOK->click(); });
    modWhiteGray::ProcessWG();

    ASSERT_EQ(box->asked().size(), 1u);
    const QString text = box->asked()[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("No contour could be computed for KHCD "))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("WAAA"))) << text.toStdString();
    EXPECT_TRUE(groups.isEmpty());
    EXPECT_FALSE(QFile::exists(saveAnswer));
    EXPECT_EQ(barAtEnd, -1);  // the runner never ran
    EXPECT_FALSE(modWhiteGray::State().busy);
    EXPECT_EQ(updates, 1);
}

TEST_F(WhiteGrayStudy, CancelAsksNothingAndSwitchesTheLayerOff)
{
    Answer([](frmWGask& ask) { ask.cmdCancel->click(); });
    modWhiteGray::ProcessWG();
    EXPECT_EQ(queries, 0);
    EXPECT_TRUE(groups.isEmpty());
    EXPECT_FLOAT_EQ(frmWGask::Shared().Range(), -1.0f);
    EXPECT_EQ(MapOption(), QStringLiteral("0"));
    EXPECT_EQ(deselected, 1);
    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(modWhiteGray::State().busy);
    EXPECT_FALSE(QFile::exists(saveAnswer));
}

// The setup lasts for the program's run: Cancel gives back what it held as
// it came up, OK keeps what was typed and ticked for the next study.
TEST_F(WhiteGrayStudy, CancelGivesBackWhatTheSetupHeldAndOkKeepsWhatWasTyped)
{
    auto box = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scoped(box);
    frmWGask ask;
    ask.SetRange(30);   // as the study gives it the map's range
    ask.show();
    const QString contour = ask.tbxContourValue->text();
    const bool nce = ask.ckNCE->isChecked(), lp = ask.ckLP->isChecked();
    ask.tbxContourValue->setText(QStringLiteral("63"));
    ask.ckNCE->setChecked(!nce);
    ask.ckLP->setChecked(!lp);
    ask.cmdCancel->click();
    ASSERT_FALSE(ask.isVisible());
    ask.SetRange(30);
    ask.show();
    EXPECT_EQ(ask.tbxContourValue->text(), contour);
    EXPECT_EQ(ask.ckNCE->isChecked(), nce);
    EXPECT_EQ(ask.ckLP->isChecked(), lp);

    ask.tbxContourValue->setText(QStringLiteral("63"));
    ask.ckNCE->setChecked(!nce);
    ask.cmdOK->click();
    ASSERT_FALSE(ask.isVisible()) << (box->asked().empty() ? std::string() : box->asked()[0].text.toStdString());
    ask.show();
    EXPECT_EQ(ask.tbxContourValue->text(), QStringLiteral("63"));
    EXPECT_NE(ask.ckNCE->isChecked(), nce);
    EXPECT_DOUBLE_EQ(ask.ContourVal(), 63);
    ask.cmdCancel->click();
}

// Esc pressed in a box of the setup is its Cancel: the window goes and gives
// back what it held as it came up, the range left at -1.
TEST_F(WhiteGrayStudy, EscInABoxIsTheSetupsCancel)
{
    frmWGask ask;
    ask.SetRange(30);
    ask.show();
    const QString contour = ask.tbxContourValue->text();
    ask.tbxContourValue->setText(QStringLiteral("63"));
    ask.tbxContourValue->setFocus();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(ask.tbxContourValue, &esc);
    EXPECT_FALSE(ask.isVisible());
    EXPECT_FLOAT_EQ(ask.Range(), -1.0f);
    EXPECT_EQ(ask.tbxContourValue->text(), contour);
    ask.hide();
}

// A contour value typed with a decimal comma is refused with a message and
// the window stays; the study runs only on a value written with a point.
TEST_F(WhiteGrayStudy, AContourValueWithADecimalCommaIsRefused)
{
    auto box = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scoped(box);
    bool stayedOpen = false;
    Answer([&](frmWGask& ask) {
        ask.tbxContourValue->setText(QStringLiteral("60,5"));
        ask.cmdOK->click();
        stayedOpen = ask.isVisible();
        ask.cmdCancel->click();
    });
    modWhiteGray::ProcessWG();
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(box->asked().size(), 1u);
    EXPECT_TRUE(box->asked()[0].text.startsWith(QStringLiteral("\"60,5\" is not a number here")));
    EXPECT_EQ(queries, 0);
    frmWGask::Shared().tbxContourValue->setText(QStringLiteral("60"));
}

// An Analysis Range that is no range ("-1" once read as "cancelled", "-5"
// closed the window without a word) is refused naming the box; the window
// stays and nothing is searched until the user mends it or cancels.
TEST_F(WhiteGrayStudy, AnAnalysisRangeThatIsNoRangeIsRefusedNamingTheBox)
{
    for (const char* typed : {"-5", "-1", "-0.5", "0", "", "1e309", "nan", "99999", "2000.5"}) {
        SCOPED_TRACE(typed);
        auto box = std::make_shared<ScriptedMsgBoxService>();
        ScopedMsgBoxService scoped(box);
        queries = 0;
        bool stayedOpen = false;
        Answer([&](frmWGask& ask) {
            ask.tbxRange->setText(QString::fromLatin1(typed));
            emit ask.tbxRange->textEdited(QString::fromLatin1(typed));
            ask.cmdOK->click();
            stayedOpen = ask.isVisible();
            ask.cmdCancel->click();
        });
        modWhiteGray::ProcessWG();
        EXPECT_TRUE(stayedOpen);
        ASSERT_EQ(box->asked().size(), 1u);
        EXPECT_TRUE(box->asked()[0].text.contains(QStringLiteral("Analysis Range"))) << box->asked()[0].text.toStdString();
        EXPECT_EQ(queries, 0);
        EXPECT_TRUE(groups.isEmpty());
    }
}

// What the setup holds of its boxes as they are typed, before OK reads them: a box that is not
// one number holds no value (0), never the number its text begins with, so an existing analysis
// opened over "12abc" or "-1x" in the range box is opened, not taken as 12 km or as cancelled.
TEST_F(WhiteGrayStudy, ABoxThatIsNotOneNumberHoldsNoValueAsItIsTyped)
{
    const QString old = dir.filePath(QStringLiteral("Old.mdb"));
    modWhiteGray::RunStudy(old, {}, {}, {});
    existingAnswer = old;
    const struct {
        const char* typed;
        double range, contour;   // the range box also takes the form the panel's range is shown in
    } cases[] = {
        {"12abc", 0, 0},      {"2OOO", 0, 0},  {"+95", 95, 95},    {" \t95", 95, 95},
        {"1e-400", 0, 0},     {"1,5", 0, 0},   {"", 0, 0},         {"-1x", 0, 0},
        {"1,200.0", 1200, 0}, {"1,200", 0, 0}, {"45.5", 45.5, 45.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        auto box = std::make_shared<ScriptedMsgBoxService>();
        ScopedMsgBoxService scoped(box);
        float range = -2;
        double contour = -2;
        Answer([&](frmWGask& ask) {
            const QString typed = QString::fromLatin1(c.typed);
            ask.tbxRange->setText(typed);
            emit ask.tbxRange->textEdited(typed);
            ask.tbxContourValue->setText(typed);
            emit ask.tbxContourValue->textEdited(typed);
            range = ask.Range();
            contour = ask.ContourVal();
            ask.cmdOpen->click();
        });
        modWhiteGray::ProcessWG();
        EXPECT_FLOAT_EQ(range, static_cast<float>(c.range));
        EXPECT_DOUBLE_EQ(contour, c.contour);
        EXPECT_EQ(modWhiteGray::State().analysisPath, old);
        EXPECT_EQ(modWhiteGray::State().maxServers, -1);
        EXPECT_TRUE(box->asked().empty());
    }
    frmWGask::Shared().tbxContourValue->setText(QStringLiteral("60"));
}

TEST_F(WhiteGrayStudy, OpenExistingStaysUntilAFileIsChosen)
{
    const QString old = dir.filePath(QStringLiteral("Old.mdb"));
    modWhiteGray::RunStudy(old, {}, {}, {});
    bool stayedOpen = false;
    Answer([&](frmWGask& ask) {
        existingAnswer.clear();
        ask.cmdOpen->click();  // the file dialog cancelled
        stayedOpen = ask.isVisible();
        existingAnswer = old;
        ask.cmdOpen->click();
    });
    modWhiteGray::ProcessWG();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(modWhiteGray::State().analysisPath, old);
    EXPECT_EQ(modWhiteGray::State().maxServers, -1);
    EXPECT_EQ(queries, 0);
    EXPECT_EQ(updates, 1);
}

// The ways a new study ends before any processing, table-driven.
TEST_F(WhiteGrayStudy, AbandonedNewStudiesWriteNothing)
{
    struct Case {
        const char* name;
        QString typedRange;
        bool noKinds, cancelSelection, noStations, saveCancelled, saveExisting;
        int queries;
        bool message;
    };
    const Case cases[] = {
        {"no kind ticked", {}, true, false, false, false, false, 0, true},
        {"nothing found", {}, false, false, true, false, false, 1, true},
        {"selection cancelled", {}, false, true, false, false, false, 1, false},
        {"database refused", {}, false, true, true, false, false, 1, true},
        {"save cancelled", {}, false, false, false, true, false, 1, false},
        {"existing file chosen", {}, false, false, false, false, true, 1, false},
    };
    const QString existing = dir.filePath(QStringLiteral("There.mdb"));
    modWhiteGray::RunStudy(existing, {}, {}, {});
    const qint64 existingSize = QFileInfo(existing).size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto box = std::make_shared<ScriptedMsgBoxService>();
        ScopedMsgBoxService scoped(box);
        queries = 0;
        groups.clear();
        cancelSelection = c.cancelSelection;
        const auto kept = stations;
        if (c.noStations)
            stations.clear();
        saveAnswer = c.saveCancelled ? QString() : c.saveExisting ? existing : dir.filePath(QStringLiteral("New.mdb"));
        Answer([&](frmWGask& ask) {
            ask.ckNCE->setChecked(!c.noKinds);
            if (!c.typedRange.isEmpty()) {
                ask.tbxRange->setText(c.typedRange);
                emit ask.tbxRange->textEdited(c.typedRange);
            }
            ask.cmdOK->click();
        });
        modWhiteGray::ProcessWG();
        stations = kept;
        frmWGask::Shared().ckNCE->setChecked(true);

        EXPECT_EQ(queries, c.queries);
        ASSERT_EQ(box->asked().size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(box->asked()[0].text, QStringLiteral("No Stations Found."));
        }
        EXPECT_TRUE(groups.isEmpty());
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("New.mdb"))));
        EXPECT_EQ(QFileInfo(existing).size(), existingSize);
        EXPECT_FALSE(modWhiteGray::State().busy);
        EXPECT_EQ(MapOption(), QStringLiteral("1"));  // the layer stays chosen
        if (c.saveExisting) {
            EXPECT_EQ(modWhiteGray::State().analysisPath, existing);
        }
    }
}

// The station search on a database without facility types says why it found
// nothing, once, and not "No Stations Found.".
TEST_F(WhiteGrayStudy, ADatabaseWithoutFacilityTypesIsNamedNotNoStations)
{
    const QString fm =
        StudyStationsFrom("untyped.db", QString(), QStringLiteral("1, 601200, 1028160, 'A', 210, 1.0, 1.0, NULL, 'LIC', 'FM', 'FM'"));
    auto box = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scoped(box);
    Answer([](frmWGask& ask) { ask.cmdOK->click(); });
    modWhiteGray::ProcessWG();
    ASSERT_EQ(box->asked().size(), 1u);
    EXPECT_TRUE(box->asked()[0].text.startsWith(QStringLiteral("The station database has no facility types")))
        << box->asked()[0].text.toStdString();
    EXPECT_TRUE(groups.isEmpty());
    EXPECT_FALSE(QFile::exists(saveAnswer));

    // The next search on a typed database is told as before.
    {
        db::Database d(fm, db::OpenMode::ReadWrite);
        d.Exec(QStringLiteral("UPDATE fm_data SET fac_type = 'H';"));
    }
    box->Clear();
    Answer([](frmWGask& ask) { ask.cmdOK->click(); });
    modWhiteGray::ProcessWG();
    ASSERT_EQ(box->asked().size(), 1u);
    EXPECT_EQ(box->asked()[0].text, QStringLiteral("No Stations Found."));
}

// A station whose power another program left negative: the study, asked as
// the user asks it, names the station, field, value and why, and goes on
// without it.
TEST_F(WhiteGrayStudy, AStationWhosePowerNoStudyCanUseIsNamedAndLeftOut)
{
    StudyStationsFrom("edited.db", QStringLiteral(", fac_callsign text"),
                      QStringLiteral("1, 601200, 1028160, 'A', 210, -5.5, 1.0, 'ED', 'LIC', 'FM', 'FM', 'KNEG'"));
    auto box = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scoped(box);
    Answer([](frmWGask& ask) { ask.cmdOK->click(); });
    modWhiteGray::ProcessWG();
    ASSERT_FALSE(box->asked().empty());
    EXPECT_TRUE(box->asked()[0].text.contains(QStringLiteral("KNEG: horiz_erp '-5.5' is a negative power (kW)")))
        << box->asked()[0].text.toStdString();
    EXPECT_EQ(box->asked().back().text, QStringLiteral("No Stations Found."));
}

// The study's contours stand on the stations' NAD 83 sites. Its stations come
// from the FM station database, which gives its sites in NAD 27 as the FCC
// files them; the study's centre, its census blocks and the map are NAD 83.
// KRNU, Lincoln, from the shipped database: its contour was centred on the
// NAD 27 figures, some 20 m from the station.
TEST(WhiteGrayStudySites, AStudyContourIsCentredOnTheStationsNad83Site)
{
    ResetGlobals();
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("settings")));
    SetSettingsStoreForTesting(&store);
    const QString fm = dir.filePath(QStringLiteral("fm.sqlite"));
    StationDbPacker::Unpack(QStringLiteral(ORBALYX_DATA_DIR "/Database/2025_Oct_29.fmd"), fm);
    std::int32_t appId = 0;
    GeoPlace filed;
    {
        db::Database d(fm, db::OpenMode::ReadOnly);
        db::Statement st = d.Prepare(QStringLiteral(
            "SELECT application_id, lat, lon FROM fm_data WHERE TRIM(fac_callsign) = 'KRNU' AND fm_dom_status = 'LIC'"));
        ASSERT_TRUE(st.Step());
        appId = static_cast<std::int32_t>(st.GetInt64(0));
        // Quarter seconds, longitude positive west.
        filed = GeoPlace::Nad27(st.GetDouble(1) / 14400.0, -st.GetDouble(2) / 14400.0);
    }
    // Flat ground under every radial.
    const QString tiles = dir.filePath(QStringLiteral("terrain"));
    QDir().mkpath(tiles);
    for (const char* name : {"N39W097.hgt", "N39W098.hgt", "N40W097.hgt", "N40W098.hgt", "N41W097.hgt", "N41W098.hgt"})
        flattile::Write(tiles + "/" + name, 350);
    auto reader = std::make_shared<TerrainReader2>();
    ASSERT_TRUE(reader->Open(tiles.toStdString(), {}));
    modPropagation::SetTerrainReader(2, reader);
    SaveContourSetting(QStringLiteral("Con_TRes"), QStringLiteral("2"));

    const auto got = modWhiteGray::GetContourInfoForWtGry(appId, fm, GeoPlace::Nad83(40.8136, -96.7026), 60.0f);
    modPropagation::SetTerrainReader(2, nullptr);
    SetSettingsStoreForTesting(nullptr);
    ASSERT_TRUE(got.has_value());
    const GeoPlace site = filed.ToNad83();
    constexpr double kDeg = 3.14159265358979323846 / 180.0;
    const auto apart = [&](const GeoPlace& p) {
        return std::hypot((got->record.Site.Lat() - p.Lat()) * 111132.0,
                          (got->record.Site.Lon() - p.Lon()) * 111320.0 * std::cos(p.Lat() * kDeg));
    };
    EXPECT_LT(apart(site), 0.1);
    ASSERT_GT(apart(filed), 5.0) << "the fixture's two datums should lie apart";
}
