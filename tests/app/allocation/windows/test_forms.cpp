// The What-If and LPFM grid windows, created offscreen and driven through
// their handlers; message boxes answered by the scripted service.
#include "app/allocation/windows/frmLPFMGrid.h"
#include "app/allocation/windows/frmWhatIf.h"
#include "app/core/FmZones.h"
#include "app/core/windows/modUtilForm.h"
#include "platform/db/Database.h"
#include "platform/tools/DatumShift.h"
#include "platform/tools/GeoPlace.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/ui/MsgBox.h"
#include "tests/integration/StoredPowerColumns.h"
#include "tests/testmain/ButtonsPressed.h"
#include "tests/testmain/PublishedPairs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include <QComboBox>
#include <QLineEdit>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {

QString MakeJob(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("job.tdb"));
    db::Database d(path);
    d.Exec(QStringLiteral(
        "CREATE TABLE fm_data (application_id INTEGER, station_channel INTEGER, fac_callsign TEXT, comm_city TEXT, "
        "comm_state TEXT, vert_erp REAL, max_horiz_erp REAL, horiz_erp REAL, facility_id INTEGER, app_service TEXT, "
        "fm_dom_status TEXT, haat_horiz_rc_mtr REAL, hag_horiz_rc_mtr REAL, rcamsl_horiz_mtr REAL, station_class TEXT, "
        "rule_73_215_req_ind TEXT, da_ind TEXT, bt_ind TEXT, intl_class TEXT, intl_status TEXT, border_code TEXT, "
        "border_dist REAL, elev_amsl REAL, ant_rotation REAL, antenna_id INTEGER, asrn INTEGER, app_arn TEXT, "
        "file_prefix TEXT, docket_num TEXT, cutoff_date TEXT, cp_exp_date TEXT, party_id INTEGER, lat INTEGER, lon INTEGER);"
        "CREATE TABLE information (Comments VARCHAR(255)); INSERT INTO information VALUES ('');"
        // KOLD at 30 N 97 W: 1/14400 degree, longitude positive west.
        "INSERT INTO fm_data (application_id, station_channel, fac_callsign, station_class, intl_class, lat, lon, "
        "max_horiz_erp, horiz_erp, vert_erp, haat_horiz_rc_mtr, rcamsl_horiz_mtr, app_service) "
        "VALUES (500, 240, 'KOLD', 'C3', 'B1', 432000, 1396800, 25, 25, 25, 100, 300, 'FM');"));
    return path;
}

// What-If opened on a point clicked on the job's map (31 N, 98 W, channel 260).
WhatIfContext MapPointContext(const QTemporaryDir& dir)
{
    WhatIfContext ctx;
    ctx.jobDbPath = MakeJob(dir);
    ctx.selectKey = QStringLiteral("frmDispJobMap|Map");
    ctx.click = GeoPlace::Nad83(31.0, -98.0);
    ctx.jobChan = 260;
    return ctx;
}

int Count(const QString& path)
{
    db::Database d(path, db::OpenMode::ReadOnly);
    return d.QueryValue(QStringLiteral("SELECT COUNT(*) FROM fm_data;"))->toInt();
}

}  // namespace

TEST(frmWhatIf, MapPointOpeningAddsAStation)
{
    QTemporaryDir dir;
    WhatIfContext ctx = MapPointContext(dir);
    ctx.panelClass = QStringLiteral("A");
    ctx.panelIClass = QStringLiteral("A");
    int notified = 0;
    modWhatIf::SetJobStationsChangedHook([&] { ++notified; });
    frmWhatIf f(ctx);
    EXPECT_FALSE(f.cmdReplace->isEnabled());
    EXPECT_EQ(f.station().channel, QStringLiteral("260"));
    EXPECT_EQ(f.station().stationClass, QStringLiteral("A"));
    EXPECT_EQ(f.txtHAAT->text(), QStringLiteral("unknown"));
    EXPECT_EQ(f.QVXLatLon1->LatText(), QStringLiteral("N 31 00 00.0"));
    EXPECT_EQ(f.QVXLatLon1->LonText(), QStringLiteral("W 98 00 00.0"));
    f.QVXLatLon1_DblClick();  // seconds -> minutes
    EXPECT_TRUE(f.res[1]->isChecked());
    EXPECT_EQ(f.QVXLatLon1->LatText(), QStringLiteral("N 31 00.0000"));
    f.res[2]->setChecked(true);
    EXPECT_EQ(f.QVXLatLon1->LonText(), QStringLiteral("W 98.00000"));
    f.res[0]->setChecked(true);
    f.QVXLatLon1->txtLatM->setText(QStringLiteral("30"));  // typed: 31 30 00
    EXPECT_DOUBLE_EQ(f.station().site.Lat(), 31.5);
    f.cboClass->setCurrentIndex(f.cboClass->findText(QStringLiteral("C3")));
    EXPECT_EQ(f.cboIClass->currentText(), QStringLiteral("B1"));
    f.txtERP->setText(QStringLiteral("25"));
    // The row holds whole metres: a fraction is refused by name at Add, not rounded.
    auto box = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scoped(box);
    f.txtAMSL->setText(QStringLiteral("313.5"));
    f.cmdAdd_Click();
    ASSERT_EQ(box->asked().size(), 1u);
    EXPECT_TRUE(box->asked()[0].text.startsWith(QStringLiteral("AMSL (meters)")));
    EXPECT_NE(f.result(), QDialog::Accepted);
    EXPECT_EQ(Count(ctx.jobDbPath), 1);
    f.txtAMSL->setText(QStringLiteral("314"));
    EXPECT_EQ(f.station().amsl, 314);
    EXPECT_TRUE(modUtilForm::IsFormLoaded("frmWhatIf"));
    f.cmdAdd_Click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    const auto& list = modUtilForm::FormList();
    EXPECT_EQ(std::count(list.begin(), list.end(), std::string("frmWhatIf")), 0);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(Count(ctx.jobDbPath), 2);
    {
        // The clicked 98 W reaches the table as 98 degrees positive west.
        db::Database d(ctx.jobDbPath, db::OpenMode::ReadOnly);
        EXPECT_EQ(d.QueryValue(QStringLiteral("SELECT lon FROM fm_data WHERE application_id = 100000001;"))->toLongLong(),
                  98 * 14400);
    }
    modWhatIf::SetJobStationsChangedHook(nullptr);
}

// The window shown in NAD 27 (the map's datum setting), opened on a clicked map point at the
// NADCON grid's published pair: the control shows the point's published NAD 27 figures and Add
// stores its NAD 83 place. A place typed then in NAD 27 has its terrain read at its NAD 83 place
// and is stored there. Taken as NAD 83, each stands 90 m off.
TEST(frmWhatIf, ASiteShownInNad27IsReadForTheTerrainAndStoredAtItsNad83Place)
{
    if (DatumShift::Instance().GridFolder() != std::filesystem::path(ORBALYX_DATA_DIR "/nadcon"))
        DatumShift::Instance().SetGridFolder(ORBALYX_DATA_DIR "/nadcon");
    const published::Pair& pair = published::kPairs[0];
    struct Asked : modWhatIf::TerrainSource {
        std::vector<GeoPlace> places;
        std::optional<double> AverageTerrain(double lat, double lon, int, int, int) override
        {
            places.push_back(GeoPlace::Nad83(lat, lon));
            return 200.0;
        }
    };
    const auto terrain = std::make_shared<Asked>();
    modWhatIf::SetTerrainSource(terrain);
    // Metres between two places (flat over the metres that matter).
    const auto apart = [](const GeoPlace& a, const published::Point& b) {
        return std::hypot((a.Lat() - b.lat) * 111132.0, (a.Lon() - b.lon) * 111320.0 * std::cos(b.lat * M_PI / 180.0));
    };
    const auto stored = [](const QString& job, std::int32_t id) {
        db::Database d(job, db::OpenMode::ReadOnly);
        const auto lat = d.QueryValue(QStringLiteral("SELECT lat FROM fm_data WHERE application_id = ?1;"), id);
        const auto lon = d.QueryValue(QStringLiteral("SELECT lon FROM fm_data WHERE application_id = ?1;"), id);
        return GeoPlace::Nad83(lat->toDouble() / 14400, -lon->toDouble() / 14400);
    };
    constexpr double kUnit_m = 111132.0 / 14400;  // the table's 1/14400 degree of latitude

    QTemporaryDir dir;
    WhatIfContext ctx = MapPointContext(dir);
    ctx.click = GeoPlace::Nad83(pair.at83.lat, pair.at83.lon);
    ctx.datum = Datum::NAD27;
    ctx.panelClass = QStringLiteral("A");
    ctx.panelIClass = QStringLiteral("A");
    {
        frmWhatIf f(ctx);
        EXPECT_TRUE(f.fraLatLon->title().endsWith(QLatin1String("NAD-27"))) << f.fraLatLon->title().toStdString();
        const std::optional<GeoPlace> shown = f.QVXLatLon1->Place();
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->GetDatum(), Datum::NAD27);
        EXPECT_LT(apart(*shown, pair.at27), 3.0) << "shown at " << shown->Lat() << " " << shown->Lon();  // a tenth of a second
        f.txtERP->setText(QStringLiteral("6"));
        f.txtAMSL->setText(QStringLiteral("300"));
        f.cmdAdd_Click();
        ASSERT_EQ(f.result(), QDialog::Accepted);
        EXPECT_LT(apart(stored(ctx.jobDbPath, 100000001), pair.at83), 3.0 + kUnit_m);
    }
    {
        // Opened on another point, the published NAD 27 figures typed to a tenth of a second:
        // 46 03 56.3 N, 120 04 01.0 W.
        WhatIfContext elsewhere = ctx;
        elsewhere.click = GeoPlace::Nad83(46.5, -120.5);
        frmWhatIf f(elsewhere);
        f.QVXLatLon1->txtLatM->setText(QStringLiteral("03"));
        f.QVXLatLon1->txtLatS->setText(QStringLiteral("56.3"));
        f.QVXLatLon1->txtLonM->setText(QStringLiteral("04"));
        f.QVXLatLon1->txtLonS->setText(QStringLiteral("01.0"));
        ASSERT_TRUE(f.QVXLatLon1->Place().has_value());
        EXPECT_LT(apart(*f.QVXLatLon1->Place(), pair.at27), 1.5);
        f.txtERP->setText(QStringLiteral("6"));
        f.txtAMSL->setText(QStringLiteral("300"));
        f.cmdAdd_Click();
        ASSERT_EQ(f.result(), QDialog::Accepted);
        ASSERT_FALSE(terrain->places.empty()) << "the typed site's terrain was not read";
        EXPECT_LT(apart(terrain->places.back(), pair.at83), 3.0)
            << "the terrain read at " << terrain->places.back().Lat() << " " << terrain->places.back().Lon();
        EXPECT_LT(apart(stored(ctx.jobDbPath, 100000002), pair.at83), 3.0 + kUnit_m);
    }
    modWhatIf::SetTerrainSource(nullptr);
}

// At a site in Texas (Zone II) a class B1 is refused naming the zone, on the
// pick (the class before stays) and at Add (no station is added); a class of
// Zone II is taken without a word.
TEST(frmWhatIf, ClassOfAnotherZoneIsRefusedNamingTheZone)
{
    constexpr int kTexas = 48;
    FmZones::SetStateAtHook([](double lat, double lon) { return lat > 25.8 && lat < 36.5 && lon < -94.0 ? kTexas : 0; });
    QTemporaryDir dir;
    WhatIfContext ctx = MapPointContext(dir);
    ctx.panelClass = QStringLiteral("B1");
    ctx.panelIClass = QStringLiteral("B1");
    frmWhatIf f(ctx);
    EXPECT_EQ(f.station().stationClass, QStringLiteral("B1"));
    auto box = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scoped(box);
    f.txtERP->setText(QStringLiteral("25"));
    f.txtAMSL->setText(QStringLiteral("314"));
    f.cmdAdd_Click();
    ASSERT_EQ(box->asked().size(), 1u);
    EXPECT_EQ(box->asked()[0].text, QStringLiteral("Class B1 is not allowed in Zone II."));
    EXPECT_NE(f.result(), QDialog::Accepted);
    EXPECT_EQ(Count(ctx.jobDbPath), 1);

    f.cboClass->setCurrentIndex(f.cboClass->findText(QStringLiteral("C3")));
    EXPECT_EQ(box->asked().size(), 1u);
    EXPECT_EQ(f.station().stationClass, QStringLiteral("C3"));
    f.cboClass->setCurrentIndex(f.cboClass->findText(QStringLiteral("B")));
    ASSERT_EQ(box->asked().size(), 2u);
    EXPECT_EQ(box->asked()[1].text, QStringLiteral("Class B is not allowed in Zone II."));
    EXPECT_EQ(f.cboClass->currentText(), QStringLiteral("C3"));
    EXPECT_EQ(f.station().stationClass, QStringLiteral("C3"));
    EXPECT_EQ(f.cboIClass->currentText(), QStringLiteral("B1"));
    f.cmdAdd_Click();
    EXPECT_EQ(box->asked().size(), 2u);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(Count(ctx.jobDbPath), 2);
    FmZones::SetStateAtHook({});
}

// Add reads the site, the ERP and the AMSL through the one refusal: a bad
// number is refused naming its box and no station is added; the ends of each
// range are taken.
TEST(frmWhatIf, AddRefusesABadSiteErpOrAmslByTheBoxsName)
{
    enum Box { LatD, LonS, ERP, AMSL };
    struct Case {
        Box box;
        const char* text;
        const char* named;   // nullptr: added
    };
    const Case cases[] = {
        {LatD, "", "Site latitude degrees"},  {LatD, "91", "Site latitude degrees"},
        {LatD, "nan", "Site latitude degrees"}, {LonS, "60", "Site longitude seconds"},
        {ERP, "-5", "ERP (kW)"},              {ERP, "0", "ERP (kW)"},
        {ERP, "", "ERP (kW)"},                {ERP, "1e309", "ERP (kW)"},
        {ERP, "nan", "ERP (kW)"},             {ERP, "99999999", "ERP (kW)"},
        {AMSL, "-101", "AMSL (meters)"},      {AMSL, "", "AMSL (meters)"},
        {AMSL, "1e309", "AMSL (meters)"},     {AMSL, "nan", "AMSL (meters)"},
        {AMSL, "99999999", "AMSL (meters)"},  {AMSL, "12.5", "AMSL (meters)"},
        // Past what the station's writer takes.
        {ERP, "100.5", "ERP (kW)"},           {AMSL, "7001", "AMSL (meters)"},
        {ERP, "100", nullptr},                {AMSL, "-86", nullptr},
        {AMSL, "7000", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in box " + std::to_string(c.box));
        QTemporaryDir dir;
        const WhatIfContext ctx = MapPointContext(dir);
        auto box = std::make_shared<ScriptedMsgBoxService>();
        ScopedMsgBoxService scoped(box);
        frmWhatIf f(ctx);
        f.txtERP->setText(QStringLiteral("25"));
        f.txtAMSL->setText(QStringLiteral("300"));
        QLineEdit* const boxes[] = {f.QVXLatLon1->txtLatD, f.QVXLatLon1->txtLonS, f.txtERP, f.txtAMSL};
        boxes[c.box]->setText(QString::fromLatin1(c.text));
        f.cmdAdd_Click();
        if (c.named) {
            ASSERT_EQ(box->asked().size(), 1u);
            EXPECT_TRUE(box->asked()[0].text.startsWith(QLatin1String(c.named))) << box->asked()[0].text.toStdString();
            EXPECT_NE(f.result(), QDialog::Accepted);
            EXPECT_EQ(Count(ctx.jobDbPath), 1);
        } else {
            EXPECT_TRUE(box->asked().empty());
            EXPECT_EQ(f.result(), QDialog::Accepted);
            EXPECT_EQ(Count(ctx.jobDbPath), 2);
        }
    }
}

TEST(frmWhatIf, ReplaceAsksFirst)
{
    QTemporaryDir dir;
    WhatIfContext ctx;
    ctx.jobDbPath = MakeJob(dir);
    ctx.selectKey = QStringLiteral("frmDispJobMap:FM|Grid");
    ctx.selectAppId = 500;
    auto box = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scoped(box);
    frmWhatIf f(ctx);
    EXPECT_EQ(f.station().callSign, QStringLiteral("KOLD"));
    EXPECT_EQ(f.cboClass->currentText(), QStringLiteral("C3"));
    EXPECT_EQ(f.txtHAAT->text(), QStringLiteral("100"));
    EXPECT_EQ(f.QVXLatLon1->LatText(), QStringLiteral("N 30 00 00.0"));
    EXPECT_EQ(f.QVXLatLon1->LonText(), QStringLiteral("W 97 00 00.0"));  // west shown as W

    box->QueueAnswer(vbNo);
    f.cmdReplace_Click();
    EXPECT_NE(f.result(), QDialog::Accepted);
    box->QueueAnswer(vbYes);
    f.cmdReplace_Click();
    ASSERT_EQ(box->asked().size(), 2u);
    EXPECT_EQ(box->asked()[0].text, QStringLiteral("Replace Current Record with Modified Data?"));
    EXPECT_EQ(f.result(), QDialog::Accepted);
    db::Database d(ctx.jobDbPath, db::OpenMode::ReadOnly);
    EXPECT_EQ(d.QueryValue(QStringLiteral("SELECT application_id FROM fm_data;"))->toLongLong(), 100000001);
}

// What-If on a station whose ERP another program left negative or no number:
// the box shows it as stored, in whichever power column it stands, and Replace
// refuses it by the box's name, the row left as it was, until a power is typed.
TEST(frmWhatIf, APowerNoStudyCanUseShowsAsStoredAndReplaceAsksForOne)
{
    int walked = 0;
    QTemporaryDir schemaDir;
    for (const integration::PowerColumn& col : integration::PowerColumnsOf(MakeJob(schemaDir))) {
        for (const integration::BadPower& bad : integration::BadPowers()) {
            SCOPED_TRACE(col.column.toStdString() + " " + bad.shown);
            QTemporaryDir dir;
            WhatIfContext ctx;
            ctx.jobDbPath = MakeJob(dir);
            ctx.selectKey = QStringLiteral("frmDispJobMap:FM|Grid");
            ctx.selectAppId = 500;
            db::Database(ctx.jobDbPath).Execute(QStringLiteral("UPDATE %1 SET %2 = ?1").arg(col.table, col.column),
                                                bad.value);
            auto box = std::make_shared<ScriptedMsgBoxService>();
            ScopedMsgBoxService scoped(box);
            frmWhatIf f(ctx);
            EXPECT_EQ("'" + f.txtERP->text().toStdString() + "'", bad.shown);
            box->QueueAnswer(vbYes);
            f.cmdReplace_Click();
            ASSERT_FALSE(box->asked().empty());
            EXPECT_TRUE(box->asked().back().text.startsWith(QLatin1String("ERP (kW)"))) << box->asked().back().text.toStdString();
            EXPECT_NE(f.result(), QDialog::Accepted);
            {
                db::Database d(ctx.jobDbPath, db::OpenMode::ReadOnly);
                EXPECT_EQ(d.QueryValue(QStringLiteral("SELECT application_id FROM fm_data;"))->toLongLong(), 500);
            }
            f.txtERP->setText(QStringLiteral("6"));
            box->QueueAnswer(vbYes);
            f.cmdReplace_Click();
            EXPECT_EQ(f.result(), QDialog::Accepted);
            db::Database d(ctx.jobDbPath, db::OpenMode::ReadOnly);
            EXPECT_DOUBLE_EQ(d.QueryValue(QStringLiteral("SELECT %1 FROM fm_data;").arg(col.column))->toDouble(), 6.0);
            ++walked;
        }
    }
    EXPECT_EQ(walked, 3 * 2);
}

TEST(frmLPFMGrid, LoadsMarketsAddsAndDraws)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("LPFM_Official_Coordinates.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("1|1|Far|45-00-00|70-00-00|x\n2|2|Close|35-10-00|80-00-00|x\n");
    file.close();
    {
        frmLPFMGrid shortLived(GeoPlace::Nad83(35.0, -80.0), path);
        EXPECT_TRUE(modUtilForm::IsFormLoaded("frmLPFMGrid"));
    }
    EXPECT_FALSE(modUtilForm::IsFormLoaded("frmLPFMGrid"));
    frmLPFMGrid f(GeoPlace::Nad83(35.0, -80.0), path);
    // The two markets read, nearest first; no nameless entries of the
    // file's unread lines.
    ASSERT_EQ(f.Combo1->count(), 4);
    EXPECT_EQ(f.Combo1->currentIndex(), 1);
    ASSERT_TRUE(f.shown());
    EXPECT_DOUBLE_EQ(f.shown()->Lat(), 35.0);
    EXPECT_EQ(f.Combo1->itemText(2), QStringLiteral("2 - Close"));
    f.cmdAdd_Click();
    f.Combo1->setCurrentIndex(0);  // Manual keeps the map centre
    EXPECT_DOUBLE_EQ(f.shown()->Lat(), 35.0);
    f.cmdAdd_Click();              // same point: kept once
    f.Combo1->setCurrentIndex(3);
    EXPECT_NEAR(f.shown()->Lat(), 45.0, 1e-9);
    f.Grid[0]->setChecked(true);
    f.cmdAdd_Click();
    ASSERT_EQ(f.grids().entries().size(), 3u);
    struct Canvas : modLPFMGrid::LPFMGridCanvas {
        int lines = 0, outlines = 0;
        void DrawLineOnMap(double, double, double, double, int, int) override { ++lines; }
        void DrawDistFromRectangle(double, double, double, double, double, int, int) override { ++outlines; }
    } canvas;
    f.cmdDraw_Click(canvas);
    EXPECT_EQ(canvas.lines, 62 + 42);
    EXPECT_EQ(canvas.outlines, 2);
    // The map draws what the window lays out, about the centre it opened at,
    // and nothing once the window is gone.
    const modLPFMGrid::GridsOnMap* shown = modLPFMGrid::Shown();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->grids.entries().size(), 3u);
    EXPECT_DOUBLE_EQ(shown->centreLat, 35.0);
    EXPECT_DOUBLE_EQ(shown->centreLon, -80.0);
    EXPECT_EQ(f.QVXLatLon1->LatText(), QStringLiteral("N 45 00 00.0"));
    EXPECT_TRUE(f.QVXLatLon1->Locked());
}

// The window handed the map centre in NAD 27 shows it, and lays its grid, at
// the place's NAD 83 figures (the grids' and the market file's datum): taken
// as figures, the centre stands tens of metres off.
TEST(frmLPFMGrid, ACentreHandedInNad27IsShownAndGriddedAtItsNad83Place)
{
    if (DatumShift::Instance().GridFolder() != std::filesystem::path(ORBALYX_DATA_DIR "/nadcon"))
        DatumShift::Instance().SetGridFolder(ORBALYX_DATA_DIR "/nadcon");
    QTemporaryDir dir;
    const QString markets = dir.filePath(QStringLiteral("LPFM_Official_Coordinates.csv"));
    QFile file(markets);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    for (const published::Pair& pair : published::kPairs) {
        SCOPED_TRACE(pair.name);
        frmLPFMGrid f(GeoPlace::Nad27(pair.at27.lat, pair.at27.lon), markets);
        ASSERT_TRUE(f.shown());
        EXPECT_NEAR(f.shown()->Lat(), pair.at83.lat, 2e-6);
        EXPECT_NEAR(f.shown()->Lon(), pair.at83.lon, 2e-6);
        const std::optional<GeoPlace> shown = f.QVXLatLon1->Place();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->GetDatum(), Datum::NAD83);
        EXPECT_NEAR(shown->Lat(), pair.at83.lat, 1.5e-5);  // the control's tenth of a second
        EXPECT_NEAR(shown->Lon(), pair.at83.lon, 1.5e-5);
        const std::size_t before = f.grids().entries().size();
        f.cmdAdd_Click();
        ASSERT_EQ(f.grids().entries().size(), before + 1);
        EXPECT_NEAR(f.grids().entries().back().Lat, pair.at83.lat, 2e-6);
        EXPECT_NEAR(f.grids().entries().back().Lon, pair.at83.lon, 2e-6);
    }
}

// A market file that cannot be read gives a list that says so, not 156
// nameless markets at 0 N 0 E; and no grid is added at 0 N 0 E.
TEST(frmLPFMGrid, AnUnreadableMarketFileIsToldInTheListAndNoGridGoesTo0N0E)
{
    auto boxes = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scoped(boxes);
    QTemporaryDir dir;
    frmLPFMGrid f(GeoPlace::Nad83(0.0, 0.0), dir.filePath(QStringLiteral("LPFM_Official_Coordinates.csv")));
    ASSERT_EQ(f.Combo1->count(), 3);
    EXPECT_EQ(f.Combo1->itemText(2), QStringLiteral("No markets: LPFM_Official_Coordinates.csv could not be read"));
    for (int i = 0; i < f.Combo1->count(); ++i)
        EXPECT_FALSE(f.Combo1->itemText(i).trimmed().endsWith(QLatin1Char('-'))) << i;
    f.Combo1->setCurrentIndex(2);
    const std::size_t before = f.grids().entries().size();
    f.cmdAdd->click();
    EXPECT_EQ(f.grids().entries().size(), before);
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_TRUE(boxes->asked()[0].text.contains(QStringLiteral("0 N 0 E")));
}

TEST(frmLPFMGrid, ClosingTakesTheGridsOffTheMap)
{
    {
        frmLPFMGrid f(GeoPlace::Nad83(35.0, -80.0), QString());
        f.cmdAdd_Click();
        ASSERT_NE(modLPFMGrid::Shown(), nullptr);
    }
    EXPECT_EQ(modLPFMGrid::Shown(), nullptr);
}

// Neither window has a button to press unasked: Return in a box presses
// none ("Move to Map Center" or "Add", the first ones, least of all).
TEST(AllocationWindows, ReturnInABoxPressesNoButton)
{
    auto boxes = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scoped(boxes);
    QTemporaryDir dir;
    frmWhatIf whatIf(MapPointContext(dir));
    frmLPFMGrid grid(GeoPlace::Nad83(35.0, -80.0), QString());
    const struct Case {
        const char* what;
        QWidget* window;
        QWidget* box;
    } cases[] = {{"what-if", &whatIf, whatIf.txtERP}, {"LPFM grid", &grid, grid.Combo1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.window->show();
        c.box->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(ButtonsPressed(c.window, c.box, Qt::Key_Return), QStringList());
    }
}
