// The Line & Polygon Tool: what it reads and writes in section "Map", and the
// user polygon from "Start Poly" to the group "User".
#include "app/draw/windows/frmDrawing.h"

#include "app/core/IPopulationSource.h"
#include "app/core/Polygon.h"
#include "app/core/modDegreesText.h"
#include "app/draw/modArrows.h"
#include "app/draw/modPolygonExchange.h"
#include "app/draw/modPolygonGroups.h"
#include "app/jobs/modDbState.h"
#include "platform/db/Database.h"
#include "platform/tools/DatumShift.h"
#include "tests/app/draw/DrawTestSupport.h"
#include "tests/platform/tools/NadconPair.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace {

class DrawingToolTest : public DrawTest {
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        DrawHost().mapCentre = [] { return std::optional<GeoPlace>(GeoPlace::Nad83(41.0, -96.0)); };
        DrawHost().getGEODialog = [this](const QString&) {
            ++geoDialogs;
            return QString();
        };
    }
    void TearDown() override
    {
        if (frmDrawing* f = frmDrawing::Instance())
            f->close();
        ResetDbState();
        DrawTest::TearDown();
    }
    static QString MapSetting(const char* key)
    {
        return SettingsStore::instance().GetSetting(Globals().AppTitle, QStringLiteral("Map"), QLatin1String(key),
                                                    QStringLiteral("<none>"));
    }
    static frmDrawing* Open()
    {
        auto* f = new frmDrawing;
        f->Form_Load();
        return f;
    }
    int geoDialogs = 0;
};

TEST_F(DrawingToolTest, OpensWithDefaultsAndWritesNothing)
{
    frmDrawing* f = Open();
    EXPECT_EQ(f->IC1->currentRow(), 4);   // solid
    EXPECT_EQ(f->tbxLineWeight[0]->text(), QStringLiteral("1"));
    EXPECT_EQ(f->tbxHeadSize->text(), QStringLiteral("2"));
    EXPECT_TRUE(f->cbxArrowHead[1]->isChecked());
    EXPECT_FALSE(f->cbxArrowHead[0]->isChecked());
    EXPECT_EQ(f->Color(0), 0xFFFFFF);   // the inverse of the black default background
    for (const char* k : {"ArrowStyle", "ArrowWeight", "ArrowPoly", "ArrowPolyCreate"})
        EXPECT_EQ(MapSetting(k), QStringLiteral("<none>")) << k;
    EXPECT_FALSE(f->CmdCalcPop->isEnabled());
    EXPECT_FALSE(f->cmdPolyExport->isEnabled());
    EXPECT_TRUE(f->cmdPolyImport->isEnabled());
}

TEST_F(DrawingToolTest, StoredValuesAreKeptWithinTheirLimits)
{
    struct Case {
        const char* weight;
        const char* head;
        const char* style;
        const char* shownWeight;
        const char* shownHead;
        int row;
    };
    for (const Case& c : {Case{"12", "5", "1", "8", "3", 3}, Case{"0.5", "-1", "4", "1", "0", 0},
                          // not one number: the default weight, not the 3 it begins with
                          Case{"3abc", "1", "5", "1", "1", 4}, Case{"+3", "1", "5", "3", "1", 4}}) {
        SCOPED_TRACE(c.weight);
        SetMapSetting("ArrowWeight", QString::fromLatin1(c.weight));
        SetMapSetting("ArrowHead", QString::fromLatin1(c.head));
        SetMapSetting("ArrowStyle", QString::fromLatin1(c.style));
        frmDrawing* f = Open();
        EXPECT_EQ(f->tbxLineWeight[0]->text(), QString::fromLatin1(c.shownWeight));
        EXPECT_EQ(f->tbxHeadSize->text(), QString::fromLatin1(c.shownHead));
        EXPECT_EQ(f->IC1->currentRow(), c.row);   // row r is style 4 - r
        f->close();
    }
}

// The arrow head ticks the tool shows are the heads the next line drawn
// gets, whatever text the settings hold: the tool and the map read the same
// word the same way.
TEST_F(DrawingToolTest, TheArrowHeadsShownAreTheHeadsTheNextLineGets)
{
    struct Case {
        const char* start;
        const char* end;
    };
    for (const Case& c : {Case{"True", "False"}, Case{"yes", "0"}, Case{"1", "no"}, Case{" false ", "0.4"},
                          Case{"-1", "2.6"}}) {
        SCOPED_TRACE(std::string(c.start) + " / " + c.end);
        SetMapSetting("ArrowStart", QString::fromLatin1(c.start));
        SetMapSetting("ArrowEnd", QString::fromLatin1(c.end));
        frmDrawing* f = Open();
        const bool start = f->cbxArrowHead[0]->isChecked(), end = f->cbxArrowHead[1]->isChecked();
        f->close();
        const std::shared_ptr<clsArrow> line = modArrows::GetDefaultArrow();
        ASSERT_TRUE(line);
        EXPECT_EQ(line->HeadBack() > 0, start);
        EXPECT_EQ(line->HeadPct() > 0, end);
    }
}

TEST_F(DrawingToolTest, ChangesAreWrittenAtOnceAndClosingEmptiesArrowPoly)
{
    frmDrawing* f = Open();
    f->IC1->setCurrentRow(0);
    EXPECT_EQ(MapSetting("ArrowStyle"), QStringLiteral("4"));   // dash-dot-dot
    f->IC1->setCurrentRow(4);
    EXPECT_EQ(MapSetting("ArrowStyle"), QStringLiteral("0"));
    f->TabStrip1_Click(1);
    EXPECT_EQ(MapSetting("ArrowPoly"), QStringLiteral("Poly"));
    EXPECT_EQ(f->cmdClearAll->text(), QStringLiteral("Clear Polygon"));
    f->close();
    EXPECT_EQ(MapSetting("ArrowPoly"), QString());
}

TEST_F(DrawingToolTest, PolygonFromStartToGroupUser)
{
    frmDrawing* f = Open();
    f->TabStrip1_Click(1);
    f->cmdPolyNew_Click();
    EXPECT_EQ(MapSetting("ArrowPolyCreate"), QStringLiteral("True"));
    EXPECT_EQ(f->cmdPolyNew->text(), QStringLiteral("End Poly"));
    ASSERT_TRUE(gUserPolygon());
    EXPECT_DOUBLE_EQ(gUserPolygon()->ZeroLat(), 41.0);
    // The map's clicks: a 10 km square.
    for (auto [x, y] : {std::pair{0.f, 0.f}, {10.f, 0.f}, {10.f, 10.f}, {0.f, 10.f}})
        gUserPolygon()->AddPoint(x, y);
    f->cmdPolyNew_Click();
    EXPECT_EQ(MapSetting("ArrowPolyCreate"), QStringLiteral("False"));
    EXPECT_TRUE(f->CmdCalcPop->isEnabled());
    EXPECT_TRUE(f->cmdPolyExport->isEnabled());
    EXPECT_EQ(geoDialogs, 1);
    const auto group = modPolygon::FindPolyGroup(QStringLiteral("User"));
    ASSERT_TRUE(group);
    ASSERT_EQ(group->Polygons.size(), 1u);
    EXPECT_EQ(group->Polygons[0]->Name.toText(), "User Polygon");
    // Calc: the area and the population source's count inside the outline.
    struct FixedPopulation final : IPopulationSource {
        std::optional<std::vector<CensusBlock_Type>> CensusBlocks(const Polygon&) override { return std::nullopt; }
        std::optional<std::int32_t> P1Total(const Polygon& p) override
        {
            return p.pointcount() == 4 ? std::optional<std::int32_t>(12345) : std::nullopt;
        }
        std::optional<std::vector<P4_Type>> P4Data(const Polygon&) override { return std::nullopt; }
        std::optional<std::vector<P4_Type>> P2Data(const Polygon&) override { return std::nullopt; }
    };
    SetPopulationSource(std::make_shared<FixedPopulation>());
    f->CmdCalcPop_Click();
    SetPopulationSource(nullptr);
    // On the WGS-84 ellipsoid its 73.208 points lie on: the 10 km plane square
    // north-west of 41 N, each corner's flat-earth offset run at its own mean
    // latitude and taken back to its latitude and longitude, is 99.96 km² (by
    // hand, the ellipsoid's area element integrated over the corners' outline).
    EXPECT_EQ(f->lbArea->text(), QStringLiteral("Area = 100.0km^2"));
    EXPECT_EQ(f->lbPop->text(), QStringLiteral("Pop  = 12345"));

    // Start and End with no click: the empty polygon joins too, no file offered.
    f->cmdPolyNew_Click();
    f->cmdPolyNew_Click();
    EXPECT_EQ(geoDialogs, 1);
    EXPECT_EQ(group->Polygons.size(), 2u);
}

TEST_F(DrawingToolTest, ClearingThePolygonWhileDrawingLeavesNothingToEnd)
{
    frmDrawing* f = Open();
    f->TabStrip1_Click(1);
    f->cmdPolyNew_Click();
    gUserPolygon()->AddPoint(1, 1);
    f->cmdClearAll_Click();
    EXPECT_FALSE(gUserPolygon());
    f->cmdPolyNew_Click();   // End Poly
    f->CmdCalcPop_Click();
    f->cmdRecenter_Click();
    EXPECT_EQ(f->cmdPolyNew->text(), QStringLiteral("Start Poly"));
    EXPECT_FALSE(modPolygon::FindPolyGroup(QStringLiteral("User")));
    EXPECT_EQ(geoDialogs, 0);
    EXPECT_TRUE(ErrorLog().empty());
}

TEST_F(DrawingToolTest, ClearAllLinesAsksFirst)
{
    gUserLines() = std::make_shared<ArrowCollection>();
    gUserLines()->Add(std::make_shared<clsArrow>(), QStringLiteral("k1"));
    frmDrawing* f = Open();
    msg->QueueAnswer(vbNo);
    f->cmdClearAll_Click();
    EXPECT_EQ(gUserLines()->Count(), 1);
    msg->QueueAnswer(vbYes);
    f->cmdClearAll_Click();
    EXPECT_EQ(gUserLines()->Count(), 0);
    EXPECT_EQ(repaints, 1);
}

// A GEO file of n corners of a 10 km square about the map centre.
QString WriteGeo(const QString& path, int corners)
{
    Polygon p;
    p.SetZeroLat(41.0);
    p.SetZeroLon(-96.0);
    const std::pair<float, float> all[] = {{-5.f, -5.f}, {5.f, -5.f}, {5.f, 5.f}, {-5.f, 5.f}};
    for (int i = 0; i < corners; ++i)
        p.AddPoint(all[i].first, all[i].second);
    modPolygon::ExportPolyToGEO(path, p, false, QStringLiteral("Square"));
    return path;
}

bool Asked(const ScriptedMsgBoxService& msg, const QString& text)
{
    for (const auto& a : msg.asked())
        if (a.text == text)
            return true;
    return false;
}

TEST_F(DrawingToolTest, ImportGivesAFinishedPolygonShownMeasuredAndInGroupUser)
{
    frmDrawing* f = Open();
    f->TabStrip1_Click(1);
    dialogs->Queue(WriteGeo(Path(QStringLiteral("in.geo")), 4));
    const int repaintsBefore = repaints;
    f->cmdPolyImport_Click();
    ASSERT_TRUE(gUserPolygon());
    EXPECT_EQ(gUserPolygon()->pointcount(), 4);
    // Not left "being drawn": ended, measured and ready to export.
    EXPECT_EQ(f->cmdPolyNew->text(), QStringLiteral("Start Poly"));
    EXPECT_FALSE(f->cmdPolyUndo->isEnabled());
    EXPECT_TRUE(f->cmdPolyExport->isEnabled());
    EXPECT_TRUE(f->CmdCalcPop->isEnabled());
    EXPECT_TRUE(f->cmdPolyImport->isEnabled());
    // The 10 km square about 41 N on the WGS-84 ellipsoid: 100.00 km² by hand.
    EXPECT_EQ(f->lbArea->text(), QStringLiteral("Area = 100.0km^2"));
    EXPECT_EQ(MapSetting("ArrowPolyCreate"), QStringLiteral("False"));
    EXPECT_GT(repaints, repaintsBefore);
    const auto group = modPolygon::FindPolyGroup(QStringLiteral("User"));
    ASSERT_TRUE(group);
    ASSERT_EQ(group->Polygons.size(), 1u);
    EXPECT_EQ(group->Polygons[0], gUserPolygon());
    // Nothing was drawn by hand: no offer to save the outline again.
    EXPECT_EQ(geoDialogs, 0);

    // A polygon started by hand afterwards is drawn as before, and Undo
    // keeps its first vertex.
    f->cmdPolyNew_Click();
    EXPECT_EQ(f->cmdPolyNew->text(), QStringLiteral("End Poly"));
    EXPECT_TRUE(f->cmdPolyUndo->isEnabled());
    for (auto [x, y] : {std::pair{0.f, 0.f}, {4.f, 0.f}, {4.f, 3.f}})
        gUserPolygon()->AddPoint(x, y);
    const int beforeUndo = repaints;
    f->cmdPolyUndo_Click();
    EXPECT_EQ(gUserPolygon()->pointcount(), 2);
    for (int i = 0; i < 3; ++i)
        f->cmdPolyUndo_Click();
    EXPECT_EQ(gUserPolygon()->pointcount(), 1);
    EXPECT_EQ(repaints, beforeUndo + 2);
    EXPECT_TRUE(ErrorLog().empty());
}

TEST_F(DrawingToolTest, ImportRefusesAFileWithTooFewPointsAndKeepsTheTool)
{
    frmDrawing* f = Open();
    f->TabStrip1_Click(1);
    dialogs->Queue(WriteGeo(Path(QStringLiteral("two.geo")), 2));
    f->cmdPolyImport_Click();
    EXPECT_FALSE(gUserPolygon());
    EXPECT_EQ(f->cmdPolyNew->text(), QStringLiteral("Start Poly"));
    ASSERT_FALSE(msg->asked().empty());
    EXPECT_EQ(msg->asked().back().title, QStringLiteral("Import Error:"));
    EXPECT_TRUE(f->cmdPolyImport->isEnabled());
}

TEST_F(DrawingToolTest, ExportSaysCompleteOnlyWhenAFileWasWritten)
{
    frmDrawing* f = Open();
    f->TabStrip1_Click(1);
    f->cmdPolyNew_Click();
    for (auto [x, y] : {std::pair{-5.f, -5.f}, {5.f, -5.f}, {5.f, 5.f}, {-5.f, 5.f}})
        gUserPolygon()->AddPoint(x, y);
    f->cmdPolyNew_Click();
    ASSERT_TRUE(f->cmdPolyExport->isEnabled());
    const QString complete = QStringLiteral("Polygon Export Complete!");

    QString geoPath = Path(QStringLiteral("out.geo"));
    DrawHost().getGEODialog = [&geoPath](const QString&) { return geoPath; };
    f->optPolyReport[4]->setChecked(true);
    f->cmdPolyExport_Click();
    EXPECT_TRUE(QFile::exists(geoPath));
    EXPECT_TRUE(Asked(*msg, complete));

    msg->Clear();
    geoPath = Path(QStringLiteral("no/such/folder/out.geo"));
    f->cmdPolyExport_Click();
    EXPECT_FALSE(Asked(*msg, complete));

    // Stations with no database in use and both choices cancelled: no file.
    msg->Clear();
    const QString csv = Path(QStringLiteral("stations.csv"));
    f->optPolyReport[5]->setChecked(true);
    dialogs->Queue(csv);
    dialogs->QueueCancel();
    dialogs->QueueCancel();
    f->cmdPolyExport_Click();
    EXPECT_FALSE(QFile::exists(csv));
    EXPECT_TRUE(Asked(*msg, QStringLiteral("No FM or AM station database was chosen: nothing was exported.")));

    // With the FM database in use: written, and the message says the AM
    // section is left out.
    msg->Clear();
    {
        db::Database d(Path(QStringLiteral("fm.db")));
        d.Exec(QStringLiteral("CREATE TABLE fm_data (app_arn, file_prefix, lat, lon, party_id, comm_state, "
                              "fm_dom_status, fac_callsign, station_channel, comm_city, station_class, app_service);"
                              "CREATE TABLE party (party_id, party_name);"
                              "INSERT INTO party VALUES (1, 'Owner');"
                              // W 96: fm_data keeps longitudes positive west.
                              "INSERT INTO fm_data VALUES ('1', 'BL', 590400, 1382400, 1, 'NE', 'LIC', 'KTST', 201, "
                              "'Town', 'A', 'FM');"));
    }
    DbState().gFMWorkDBPath = Path(QStringLiteral("fm.db"));
    dialogs->Queue(csv);
    dialogs->QueueCancel();
    f->cmdPolyExport_Click();
    EXPECT_TRUE(QFile::exists(csv));
    // The site in NAD 83, as the head says, in the station table's form.
    double lat83 = 0, lon83 = 0;
    ASSERT_TRUE(nadcon::Nad27ToNad83(DatumShift::Instance(), -96.0, 41.0, lon83, lat83));
    const QString line = QStringLiteral("KTST,BL-1,") + modMapping::LatDMS(lat83) + QLatin1Char(',') +
                         modMapping::LonDMS(lon83) + QStringLiteral(",Town,NE,201,A,LIC,Owner\r\n");
    EXPECT_TRUE(line.startsWith(QStringLiteral("KTST,BL-1,N41:00:0"))) << line.toStdString();
    EXPECT_TRUE(ReadAll(csv).contains(line.toLatin1())) << ReadAll(csv).toStdString();
    EXPECT_TRUE(ReadAll(csv).contains("Latitude (NAD83),Longitude (NAD83)"));
    EXPECT_TRUE(Asked(*msg, QStringLiteral("Export Complete!\nNo AM database was chosen: the AM section is left out.")));

    // The summary of a polygon without vertices.
    msg->Clear();
    gUserPolygon() = std::make_shared<Polygon>();
    f->optPolyReport[0]->setChecked(true);
    f->cmdPolyExport_Click();
    ASSERT_FALSE(msg->asked().empty());
    EXPECT_EQ(msg->asked().back().text, QStringLiteral("No Polygon Data!"));
    EXPECT_EQ(msg->asked().back().title, QStringLiteral("Output Error:"));
}

}  // namespace

// The tool's Import reads the KML the program writes and names the format it
// found; a file that is neither GEO nor KML is refused with its name.
TEST_F(DrawingToolTest, ImportReadsTheProgramsKmlAndNamesTheFormat)
{
    frmDrawing* f = Open();
    f->TabStrip1_Click(1);
    // A KML ring of four vertices written by the program, under a .geo name.
    auto box = std::make_shared<Polygon>();
    box->SetZeroLat(41.0);
    box->SetZeroLon(-96.0);
    for (auto [x, y] : {std::pair{-7.f, -3.f}, {6.f, -3.f}, {6.f, 4.f}, {-7.f, 4.f}})
        box->AddPoint(x, y);
    const QString kml = Path(QStringLiteral("box.geo"));
    ASSERT_TRUE(modPolygon::ExportPolyToKML(kml, *box, true, 255, QStringLiteral("Box"), 0, 0));
    dialogs->Queue(kml);
    f->cmdPolyImport_Click();
    ASSERT_TRUE(gUserPolygon());
    EXPECT_EQ(gUserPolygon()->pointcount(), 4);
    EXPECT_EQ(gUserPolygon()->Name, VariantValue(std::string("Box")));
    EXPECT_EQ(f->cmdPolyNew->text(), QStringLiteral("Start Poly"));
    // 13 km by 7 km about 41 N, on the WGS-84 ellipsoid 91.00 km² by hand.
    EXPECT_EQ(f->lbArea->text(), QStringLiteral("Area = 91.0km^2"));
}

// A KML of several parts: every part joins "User" in the file's order, the
// tool holds the first, and the user hears both that and the hole left out.
TEST_F(DrawingToolTest, ImportOfAMultiPartKmlKeepsEveryPartInUser)
{
    frmDrawing* f = Open();
    f->TabStrip1_Click(1);
    const QString kml = Path(QStringLiteral("parts.kml"));
    {
        QFile out(kml);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("<kml><Placemark><name>Area</name><MultiGeometry>"
                  "<Polygon><outerBoundaryIs><LinearRing><coordinates>-96.2,40.9 -95.9,40.9 -95.9,41.1 -96.2,41.1"
                  "</coordinates></LinearRing></outerBoundaryIs><innerBoundaryIs><LinearRing><coordinates>"
                  "-96.1,41.0 -96.0,41.0 -96.0,41.05</coordinates></LinearRing></innerBoundaryIs></Polygon>"
                  "<Polygon><outerBoundaryIs><LinearRing><coordinates>-96.6,41.2 -96.4,41.2 -96.5,41.35"
                  "</coordinates></LinearRing></outerBoundaryIs></Polygon></MultiGeometry></Placemark></kml>");
    }
    dialogs->Queue(kml);
    f->cmdPolyImport_Click();
    ASSERT_TRUE(gUserPolygon());
    EXPECT_EQ(gUserPolygon()->Name, VariantValue(std::string("Area part 1")));
    EXPECT_EQ(gUserPolygon()->pointcount(), 4);
    const auto group = modPolygon::FindPolyGroup(QStringLiteral("User"));
    ASSERT_TRUE(group);
    ASSERT_EQ(group->Polygons.size(), 2u);
    EXPECT_EQ(group->Polygons[0], gUserPolygon());
    EXPECT_EQ(group->Polygons[1]->Name, VariantValue(std::string("Area part 2")));
    ASSERT_FALSE(msg->asked().empty());
    const QString told = msg->asked().back().text;
    EXPECT_TRUE(told.contains(QStringLiteral("holds 2 polygons"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("inner ring"))) << told.toStdString();
}

TEST_F(DrawingToolTest, ImportOfATooShortKmlNamesKml)
{
    frmDrawing* f = Open();
    f->TabStrip1_Click(1);
    // A KML of two points: refused, naming KML (not GEO).
    auto two = std::make_shared<Polygon>();
    two->SetZeroLat(41.0);
    two->SetZeroLon(-96.0);
    two->AddPoint(-7.f, -3.f);
    two->AddPoint(6.f, 4.f);
    ASSERT_TRUE(modPolygon::ExportPolyToKML(Path(QStringLiteral("two.kml")), *two, false, 255, QString(), 0, 0));
    msg->Clear();
    dialogs->Queue(Path(QStringLiteral("two.kml")));
    f->cmdPolyImport_Click();
    ASSERT_FALSE(msg->asked().empty());
    EXPECT_TRUE(msg->asked().back().text.startsWith(QStringLiteral("The KML file holds 2 point(s)")))
        << msg->asked().back().text.toStdString();
}

namespace {

// The tool's Import of a file of two parts into a "User" of `there`
// polygons: at the group file's 32767 it joins whole, one past it nothing
// joins and the limit is said.
TEST_F(DrawingToolTest, ImportIntoAFullUserGroupAddsNothingPastTheLimit)
{
    const QByteArray parts = "<kml><Placemark><name>Pair</name><MultiGeometry>"
                             "<Polygon><outerBoundaryIs><LinearRing><coordinates>-96.2,40.9 -95.9,40.9 -95.9,41.1"
                             "</coordinates></LinearRing></outerBoundaryIs></Polygon>"
                             "<Polygon><outerBoundaryIs><LinearRing><coordinates>-96.6,41.2 -96.4,41.2 -96.5,41.35"
                             "</coordinates></LinearRing></outerBoundaryIs></Polygon></MultiGeometry></Placemark></kml>";
    for (const std::size_t there : {std::size_t{32765}, std::size_t{32766}}) {
        SCOPED_TRACE(there);
        if (frmDrawing* old = frmDrawing::Instance())
            old->close();
        ResetDrawLayer();
        auto user = std::make_shared<PolyGroup>(QStringLiteral("User"));
        for (std::size_t i = 0; i < there; ++i) {
            auto p = std::make_shared<Polygon>();
            p->Name = VariantValue("kept " + std::to_string(i));
            user->Polygons.push_back(p);
        }
        gPolyGroups().Add(user, user->Name);
        frmDrawing* f = Open();
        f->TabStrip1_Click(1);
        const QString kml = Path(QStringLiteral("pair.kml"));
        WriteAll(kml, parts);
        msg->Clear();
        dialogs->Queue(kml);
        f->cmdPolyImport_Click();
        const auto group = modPolygon::FindPolyGroup(QStringLiteral("User"));
        ASSERT_TRUE(group);
        ASSERT_FALSE(msg->asked().empty());
        const QString told = msg->asked().back().text;
        if (there + 2 <= 32767) {
            EXPECT_EQ(group->Polygons.size(), there + 2);
            EXPECT_EQ(group->Polygons.back()->Name, VariantValue(std::string("Pair part 2")));
            continue;
        }
        EXPECT_EQ(group->Polygons.size(), there);
        EXPECT_TRUE(told.contains(QStringLiteral("would hold 32768"))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("at most 32767"))) << told.toStdString();
    }
}

}  // namespace

// Start Poly and Import with a polygon line weight no pen has: refused naming
// the box (not clamped into 1..8 without a word), no polygon started or file
// asked for; the weights 1 and 8 themselves are taken as typed.
TEST_F(DrawingToolTest, PolygonLineWeightOutOfRangeIsRefusedNamingTheBox)
{
    struct Case {
        const char* typed;
        int taken;   // 0: refused
    };
    const Case cases[] = {{"-5", 0}, {"0", 0}, {"", 0}, {"1e309", 0}, {"nan", 0}, {"99999999", 0}, {"2.5", 0},
                          {"1", 1},  {"8", 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        frmDrawing* f = Open();
        f->TabStrip1_Click(1);
        gUserPolygon().reset();
        f->tbxLineWeight[1]->setText(QString::fromLatin1(c.typed));
        msg->Clear();
        f->cmdPolyNew->click();
        if (c.taken == 0) {
            ASSERT_EQ(msg->asked().size(), 1u);
            EXPECT_TRUE(msg->asked()[0].text.startsWith(QStringLiteral("Line Weight")));
            EXPECT_FALSE(gUserPolygon());
            EXPECT_EQ(f->cmdPolyNew->text(), QStringLiteral("Start Poly"));
            // Import asks for no file either.
            msg->Clear();
            const std::size_t files = dialogs->asked().size();
            f->cmdPolyImport_Click();
            EXPECT_EQ(msg->asked().size(), 1u);
            EXPECT_FALSE(gUserPolygon());
            EXPECT_EQ(dialogs->asked().size(), files);
        } else {
            EXPECT_TRUE(msg->asked().empty());
            ASSERT_TRUE(gUserPolygon());
            EXPECT_EQ(gUserPolygon()->DrawWeight.toInt32(), c.taken);
            f->cmdPolyNew->click();   // End Poly
        }
        f->close();
    }
}

// An arrow weight no pen has or a head size the map cannot draw, typed and
// left (for the map, where the line is drawn with what is stored): refused
// naming the box, never stored, so the map does not clamp or round it without
// a word; the ends of each range are stored as typed.
TEST_F(DrawingToolTest, ArrowLineWeightOrHeadOutOfRangeIsRefusedNamingTheBox)
{
    struct Case {
        bool head;   // the head size box, else the line weight
        const char* typed;
        const char* stored;   // nullptr: refused, the number before kept
    };
    const Case cases[] = {{false, "-5", nullptr},  {false, "0", nullptr},  {false, "", nullptr},
                          {false, "1e309", nullptr}, {false, "nan", nullptr}, {false, "99999999", nullptr},
                          {false, "12", nullptr},  {false, "2.5", nullptr}, {false, "3 px", nullptr},
                          {false, "1", "1"},       {false, "8", "8"},       {true, "-5", nullptr},
                          {true, "", nullptr},     {true, "nan", nullptr},  {true, "5", nullptr},
                          {true, "1.5", nullptr},  {true, "0", "0"},        {true, "3", "3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.head ? "head " : "weight ") + c.typed);
        const char* key = c.head ? "ArrowHead" : "ArrowWeight";
        SetMapSetting(key, QStringLiteral("2"));
        frmDrawing* f = Open();
        QLineEdit* box = c.head ? f->tbxHeadSize : f->tbxLineWeight[0];
        msg->Clear();
        box->setText(QString::fromLatin1(c.typed));
        emit box->editingFinished();   // the user leaves the box
        if (!c.stored) {
            ASSERT_EQ(msg->asked().size(), 1u);
            EXPECT_TRUE(msg->asked()[0].text.startsWith(c.head ? QStringLiteral("Arrow Head") : QStringLiteral("Line Weight")))
                << msg->asked()[0].text.toStdString();
            EXPECT_EQ(MapSetting(key), QStringLiteral("2"));
            EXPECT_EQ(box->text(), QString::fromLatin1(c.typed));
        } else {
            EXPECT_TRUE(msg->asked().empty());
            EXPECT_EQ(MapSetting(key), QString::fromLatin1(c.stored));
        }
        f->close();
    }
}
