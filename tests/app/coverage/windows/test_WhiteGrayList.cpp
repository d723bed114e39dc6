// The white/gray candidates as the user picks them: the selection window,
// its row texts, the station kinds and colours, the ".WGb" list file, and
// the analysis drawn on the map.
#include "app/coverage/windows/frmWG.h"
#include "app/coverage/modWhiteGrayList.h"
#include "app/coverage/modWhiteGrayMap.h"
#include "app/coverage/windows/modWhiteGrayStudy.h"

#include "app/core/AppFolders.h"
#include "app/core/BinHead.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/windows/modUtilForm.h"
#include "app/jobs/StationDbPacker.h"
#include "app/map/modMapState.h"
#include "platform/db/Database.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/GeoPlace.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DrawSurface.h"
#include "tests/integration/StoredPowerColumns.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QHeaderView>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using modWhiteGray::WGListEntry;
using modWhiteGray::WGStation_Type;

// fm_data rows: id, class, facility type, channel, the three powers (NaN: empty).
struct FmRow {
    int id;
    const char *call, *cls, *fac;
    int channel;
    double maxHoriz, horiz, vert;
    // Degrees here, north and east positive; FmDatabase converts them to the stored form.
    double lat, lon;
};

// Rows as the station databases hold them: seconds, longitude positive west.
QString FmDatabase(const QTemporaryDir& dir, const std::vector<FmRow>& rows)
{
    const QString path = dir.filePath(QStringLiteral("fm.db"));
    // Several tests build this database more than once in the same folder. A leftover file would
    // make the CREATE TABLE below fail.
    QFile::remove(path);
    db::Database d(path, db::OpenMode::ReadWriteCreate);
    // The INSERT below names no columns, so its values must follow this column order exactly.
    d.Exec(QStringLiteral(
        "CREATE TABLE fm_data (application_id integer, lat double, lon double, fac_callsign text, fm_dom_status text,"
        " station_class text, fac_type text, station_channel integer, max_horiz_erp double, horiz_erp double,"
        " vert_erp double, comm_city text, haat_horiz_rc_mtr double, antenna_id integer, app_service text);"));
    // NaN compares unequal even to itself, hence isnan rather than ==. An invalid QVariant stands
    // for the empty column.
    auto power = [](double v) { return std::isnan(v) ? QVariant() : QVariant(v); };
    // Degrees are scaled by 14400 and the longitude's sign is flipped: latitude 41 is stored as
    // 590400, longitude -71 as 1022400. Status, city, 150, 4711 and service are the same for each
    // row, and RowCellsFromTheStationRecord expects those very values.
    for (const FmRow& r : rows)
        d.Execute(QStringLiteral("INSERT INTO fm_data VALUES (?1, ?2, ?3, ?4, 'LIC', ?5, ?6, ?7, ?8, ?9, ?10, "
                                 "'PROVIDENCE', 150, 4711, 'FM')"),
                  r.id, r.lat * 14400, -r.lon * 14400, QString::fromLatin1(r.call), QString::fromLatin1(r.cls),
                  QString::fromLatin1(r.fac), r.channel, power(r.maxHoriz), power(r.horiz), power(r.vert));
    return path;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Gives each test its own temporary folder and a settings store inside it, so that remembered
// settings such as column widths and folders cannot leak from one test to the next.
class WhiteGrayList : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The globals outlive a single test, so what an earlier test left there is cleared before
        // anything reads it.
        ResetGlobals();
        store = std::make_unique<SettingsStore>(dir.filePath(QStringLiteral("settings")));
        // Only the raw pointer is handed over; the fixture stays the owner.
        SetSettingsStoreForTesting(store.get());
    }
    // GoogleTest destroys the fixture after TearDown, so the pointer is withdrawn while the store
    // still exists and is never left dangling.
    void TearDown() override { SetSettingsStoreForTesting(nullptr); }

    // Members are destroyed in reverse order, so the store goes before the folder holding its
    // files is removed. Keep dir declared first.
    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> store;
};

}  // namespace

TEST_F(WhiteGrayList, KindsTakeTheFacilityTypeFirst)
{
    // The classes are chosen to disagree with the facility types. Rows 1 and 3 share class L1 but
    // differ by type; row 2 is class DM yet counts as NCE because of its type ED. Row 4 has the
    // same DM with type X, and there the class decides. In row 5 neither settles it.
    const QString fm = FmDatabase(dir, {{1, "WCOM", "L1", "H", 201, 1, 1, 1, 41, -71},
                                        {2, "WNCE", "DM", "ED", 202, 1, 1, 1, 41, -71},
                                        {3, "WLPF", "L1", "L", 203, 1, 1, 1, 41, -71},
                                        {4, "WCLD", "DM", "X", 204, 1, 1, 1, 41, -71},
                                        {5, "WAAA", "A", "Z", 205, 1, 1, 1, 41, -71}});
    // Id 99 is in no row: a missing station gets the same kind and colour as one that cannot be
    // classified.
    const struct {
        int id;
        const char* kind;
        std::int32_t color;
    } cases[] = {{1, "Comm", RGB(0, 0, 255)},   {2, "NCE", RGB(0, 255, 0)},     {3, "Low-Power", RGB(0, 255, 255)},
                 {4, "Class D", RGB(255, 0, 255)}, {5, "Unknown", RGB(255, 0, 0)}, {99, "Unknown", RGB(255, 0, 0)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const QString kind = modWhiteGray::GetRecordType(fm, c.id);
        EXPECT_EQ(kind, QString::fromLatin1(c.kind));
        EXPECT_EQ(modWhiteGray::KindColor(kind), c.color);
    }
    // A database file that does not exist yields the fallback kind instead of an exception.
    EXPECT_EQ(modWhiteGray::GetRecordType(dir.filePath(QStringLiteral("none.db")), 1), QStringLiteral("Unknown"));
    // A kind name outside the known ones takes the colour of "Unknown".
    EXPECT_EQ(modWhiteGray::KindColor(QStringLiteral("Whatever")), RGB(255, 0, 0));
}

TEST(WhiteGrayGrid, OrderByChannelKeepingTiesAndDroppingEmptyIds)
{
    // By channel the order is 201, 210, 210, 250, 280. The 250 entry has id 0 and is dropped, and
    // the two on 210 keep their input order, 2 before 3, which needs a stable sort. That leaves
    // ids 4, 2, 3, 1.
    const std::vector<WGStation_Type> in = {
        {280, 1, "A", true}, {210, 2, "A", false}, {250, 0, "A", true}, {210, 3, "C3", true}, {201, 4, "B", true}};
    std::vector<int> ids;
    for (const WGStation_Type& s : modWhiteGray::GridOrder(in))
        ids.push_back(s.AppID);
    EXPECT_EQ(ids, (std::vector<int>{4, 2, 3, 1}));
    // No station at all: the list comes back as it was.
    const std::vector<WGStation_Type> empty = {{220, 0, "A", true}, {210, 0, "A", true}};
    // With only empty ids the list is neither filtered nor sorted: both entries remain and 220
    // stays ahead of 210.
    EXPECT_EQ(modWhiteGray::GridOrder(empty).size(), 2u);
    EXPECT_EQ(modWhiteGray::GridOrder(empty)[0].Channel, 220);
}

TEST(WhiteGrayGrid, DistancesShowOneDecimal)
{
    // 12.25 is exact in binary, so it is a true tie and shows that halves round up; rounding to
    // even would give 12.2. 359.96 becomes 360.0, so a bearing is not wrapped back to 0 after
    // rounding.
    const struct {
        double v;
        const char* text;
    } cases[] = {{5, "5.0"}, {0.04, "0.0"}, {1234.56, "1234.6"}, {359.96, "360.0"}, {12.25, "12.3"}};
    for (const auto& c : cases)
        EXPECT_EQ(modWhiteGray::FormatTenths(c.v), QString::fromLatin1(c.text)) << c.v;
}

TEST_F(WhiteGrayList, RowCellsFromTheStationRecord)
{
    // Station 1 lies 0.1 degree north and 0.0015 east of the centre, both in
    // NAD 27 (the database's datum; the centre is given in NAD 83): 11.1 km
    // at a bearing of 0.6 degree.
    const QString fm = FmDatabase(dir, {{1, " WAAA ", "A", "ED", 210, 2.5, 6.0, 3.0, 41.85, -71.3985},
                                        {2, "WBBB", "A", "ED", 220, 2.5, kNaN, 3.0, 41.85, -71.4},
                                        {3, "WCCC", "A", "ED", 230, kNaN, 1.5, 0.5, 41.85, -71.4}});
    // Converting the centre from the same NAD 27 frame keeps the offset between the two places at
    // the round figures. At this latitude 0.0015 degree of longitude is about 0.12 km, and 0.12 km
    // east over 11.1 km north gives the 0.6 degree.
    const GeoPlace centre = GeoPlace::Nad27(41.75, -71.4).ToNad83();
    const QStringList one = modWhiteGray::StationRowCells(fm, 1, centre);
    ASSERT_EQ(one.size(), 11);
    // Cell 0 belongs to the "Use" tick. The record has nothing for it, and the window fills it in.
    EXPECT_EQ(one[0], QString());
    // The call sign was stored with a blank on either side, so this also checks the trimming.
    EXPECT_EQ(one[1], QStringLiteral("WAAA"));
    EXPECT_EQ(one[2], QStringLiteral("LIC"));
    EXPECT_EQ(one[3], QStringLiteral("11.1"));
    EXPECT_EQ(one[4], QStringLiteral("0.6"));
    EXPECT_EQ(one[5], QStringLiteral("A"));
    EXPECT_EQ(one[6], QStringLiteral("210"));
    // The row holds three different powers, 2.5, 6.0 and 3.0, so a 6 can only come from the
    // horizontal column. It is written without a trailing ".0".
    EXPECT_EQ(one[7], QStringLiteral("6"));
    EXPECT_EQ(one[8], QStringLiteral("PROVIDENCE"));
    EXPECT_EQ(one[9], QStringLiteral("150"));
    EXPECT_EQ(one[10], QStringLiteral("4711"));
    // The other two powers, 2.5 and 3.0, are present but must not stand in for the empty one.
    EXPECT_EQ(modWhiteGray::StationRowCells(fm, 2, GeoPlace::Nad83(41.75, -71.4))[7], QString());  // no horizontal power
    // The reverse case: an empty maximum does not hide the horizontal power that is there.
    EXPECT_EQ(modWhiteGray::StationRowCells(fm, 3, GeoPlace::Nad83(41.75, -71.4))[7], QStringLiteral("1.5"));
    // An unknown id gives an empty list, not eleven blank cells, so callers must check before
    // indexing. A missing database file does the same.
    EXPECT_TRUE(modWhiteGray::StationRowCells(fm, 77, GeoPlace::Nad83(41.75, -71.4)).isEmpty());
    EXPECT_TRUE(modWhiteGray::StationRowCells(dir.filePath(QStringLiteral("none.db")), 1, GeoPlace::Nad83(41.75, -71.4)).isEmpty());
}

// A power another program left negative or no number, in any of the three
// columns, is shown as stored: never as a figure of the others, nor as 0.
TEST_F(WhiteGrayList, APowerNoStudyCanUseIsShownAsStored)
{
    // Counts the combinations actually tried. Without it the test would pass unnoticed if either
    // helper returned an empty list.
    int walked = 0;
    const std::vector<FmRow> rows = {{1, "WAAA", "A", "ED", 210, 2.5, 6.0, 3.0, 41.85, -71.3985}};
    // This first database only serves to find the power columns; the one under test is built
    // afresh inside the loops.
    for (const integration::PowerColumn& col : integration::PowerColumnsOf(FmDatabase(dir, rows))) {
        for (const integration::BadPower& bad : integration::BadPowers()) {
            SCOPED_TRACE(col.column.toStdString());
            // Rebuilt for each case so that exactly one column holds one bad value and the other
            // two keep their good figures.
            const QString fm = FmDatabase(dir, rows);
            // A column name cannot be bound as a parameter, so it is put into the text, while the
            // value is bound and keeps its type. The temporary connection closes at the end of the
            // statement, before the row is read.
            db::Database(fm).Execute(QStringLiteral("UPDATE fm_data SET %1 = ?1").arg(col.column), bad.value);
            // The expected text carries its own single quotes, so the cell is wrapped in them
            // before comparing. It must match even where the bad column is not the horizontal one,
            // although that one still holds 6.0.
            EXPECT_EQ("'" + modWhiteGray::StationRowCells(fm, 1, GeoPlace::Nad83(41.75, -71.4))[7].toStdString() + "'", bad.shown);
            ++walked;
        }
    }
    EXPECT_EQ(walked, 3 * 2);
}

TEST_F(WhiteGrayList, ListFileRoundTripsAndRefusesOtherFiles)
{
    const QString path = dir.filePath(QStringLiteral("study.WGb"));
    // The entries cover a positive, a negative and a zero relation, both tick states, and classes
    // of one, two and no characters, which makes each record a different length.
    const std::vector<WGListEntry> list = {
        {1, 100, 200, 3001, QStringLiteral("A"), true},
        {-2, 101, 201, 3002, QStringLiteral("C3"), false},
        {0, 102, 202, 3003, QString(), true},
    };
    modWhiteGray::SaveToBookFile(path, list);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    // Fatal on failure, because the header is read next through a span that views this array
    // without any bounds check of its own.
    ASSERT_GE(bytes.size(), 466);
    const BinHead_Type head = ReadBinHead(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(bytes.constData()), BinHead_Type::kSize));
    EXPECT_EQ(head.numRecs, 3);
    EXPECT_EQ(head.CoName.trimmed(), "Zorvane, Inc.");
    EXPECT_EQ(head.Memo.trimmed(), "WG List File.");
    // Each entry: 2 + 4 + 4 + 4 + (2 + class) + 2 bytes.
    EXPECT_EQ(bytes.size(), 466 + (18 + 1) + (18 + 2) + (18 + 0));

    std::vector<WGListEntry> back;
    ASSERT_TRUE(modWhiteGray::ReadFromBookFile(path, back));
    // Fatal, since the loop indexes three entries.
    ASSERT_EQ(back.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back[i].ChanRelation, list[i].ChanRelation);
        EXPECT_EQ(back[i].FacilityID, list[i].FacilityID);
        EXPECT_EQ(back[i].AntennaID, list[i].AntennaID);
        EXPECT_EQ(back[i].AppID, list[i].AppID);
        // Qt treats a null QString and an empty one as equal, so the third entry passes whichever
        // of the two the reader returns.
        EXPECT_EQ(back[i].StationClass, list[i].StationClass);
        EXPECT_EQ(back[i].Selected, list[i].Selected);
    }

    // Another file kind, an entry cut short or no file: the list stays as it is.
    QByteArray otherKind = bytes;
    // The replacement is 13 characters long, the same as "WG List File.", so the size and all
    // entries stay valid and only the text in the header gives a reason to refuse.
    otherKind.replace(210, 13, "Other File.  ");
    // One byte short, 522 instead of 523: the first two entries are complete and only the last one
    // is cut.
    QByteArray cut = bytes.left(bytes.size() - 1);
    // The third sample, 100 bytes, ends before the header does.
    for (const QByteArray& b : {otherKind, cut, bytes.left(100)}) {
        // Filled beforehand with a recognisable id, 42. A reader that cleared the list or appended
        // entries before it had checked the whole file would be caught here.
        std::vector<WGListEntry> kept = {{0, 0, 0, 42, QStringLiteral("B"), true}};
        EXPECT_FALSE(modWhiteGray::ReadBookBytes(b, kept));
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].AppID, 42);
    }
    std::vector<WGListEntry> kept;
    EXPECT_FALSE(modWhiteGray::ReadFromBookFile(dir.filePath(QStringLiteral("none.WGb")), kept));

    // Nothing to write, or too much: no file.
    const QString empty = dir.filePath(QStringLiteral("empty.WGb"));
    modWhiteGray::SaveToBookFile(empty, {});
    EXPECT_FALSE(QFile::exists(empty));
    const QString big = dir.filePath(QStringLiteral("big.WGb"));
    // An empty list returns quietly, but one that is too long throws, and it must leave no partly
    // written file behind.
    EXPECT_THROW(modWhiteGray::SaveToBookFile(big, std::vector<WGListEntry>(32768)), std::runtime_error);
    EXPECT_FALSE(QFile::exists(big));
}

// Every heading of the station list shown whole at the column widths the
// window opens with ("Azimuth" was cut at its 700 twips).
TEST_F(WhiteGrayList, SelectionWindowShowsEveryHeadingWhole)
{
    const QString fm = FmDatabase(dir, {{1, "WAAA", "A", "ED", 280, 1, 1, 1, 41.8, -71.4}});
    frmWG w({{280, 1, "A", true}}, fm, GeoPlace::Nad83(41.75, -71.4));
    QHeaderView* h = w.MSFlexGrid1->horizontalHeader();
    // Starts at 1 because column 0 holds only the tick. The size hint is the width Qt needs for
    // the heading's text, so a smaller section would cut it off.
    for (int c = 1; c < w.MSFlexGrid1->columnCount(); ++c)
        EXPECT_GE(h->sectionSize(c), h->sectionSizeHint(c))
            << w.MSFlexGrid1->horizontalHeaderItem(c)->text().toStdString();
}

// A station's call sign and city show in the list as names do: their control
// and format characters by code, isolated where they need it.
TEST_F(WhiteGrayList, NamesInTheListShowAsTheyAre)
{
    // The Unicode isolate pair: text between FSI and PDI sets its own direction without disturbing
    // what surrounds it.
    const QString fsi(QChar(0x2068)), pdi(QChar(0x2069));
    struct Case {
        QString call, city;
        QString callCell, cityCell;
    };
    // The first case hides a right-to-left override in the call sign, the second mixes Hebrew
    // letters, a tab and a Latin letter in the city. In each case the other name is plain and must
    // come through with neither codes nor isolates added.
    const Case cases[] = {
        {QStringLiteral("W\u202EAAA"), QStringLiteral("PROVIDENCE"), fsi + QStringLiteral("W<U+202E>AAA") + pdi,
         QStringLiteral("PROVIDENCE")},
        {QStringLiteral("WBBB"), QStringLiteral("\u05E2\u05D9\u05E8\tB"), QStringLiteral("WBBB"),
         fsi + QStringLiteral("\u05E2\u05D9\u05E8<U+0009>B") + pdi},
    };
    for (const Case& c : cases) {
        // Built with plain names first, because FmDatabase passes the call sign through Latin-1,
        // which cannot carry these characters, and has a fixed city. The real names are then bound
        // as QStrings.
        const QString fm = FmDatabase(dir, {{1, "WAAA", "A", "ED", 280, 1, 1, 1, 41.8, -71.4}});
        {
            // The inner scope closes the writing connection before the window opens the same file.
            db::Database d(fm, db::OpenMode::ReadWrite);
            d.Execute(QStringLiteral("UPDATE fm_data SET fac_callsign = ?1, comm_city = ?2"), c.call, c.city);
        }
        frmWG w({{280, 1, "A", true}}, fm, GeoPlace::Nad83(41.75, -71.4));
        ASSERT_EQ(w.MSFlexGrid1->rowCount(), 1);
        EXPECT_EQ(w.MSFlexGrid1->item(0, 1)->text(), c.callCell);
        // Ties column 8 to its heading, so a reordered grid fails here and not with a puzzling
        // city text.
        EXPECT_EQ(w.MSFlexGrid1->horizontalHeaderItem(8)->text(), QStringLiteral("City"));
        EXPECT_EQ(w.MSFlexGrid1->item(0, 8)->text(), c.cityCell);
    }
}

TEST_F(WhiteGrayList, SelectionWindowOkCancelAndClose)
{
    const QString fm = FmDatabase(dir, {{1, "WAAA", "A", "ED", 280, 1, 1, 1, 41.8, -71.4},
                                        {2, "WBBB", "A", "ED", 210, 1, 1, 1, 41.7, -71.4},
                                        {3, "WCCC", "A", "ED", 210, 1, 1, 1, 41.6, -71.4}});
    // The grid sorts by channel, so the rows show ids 2, 3, 1 although id 1 is handed in first.
    // The row numbers below refer to that order.
    const std::vector<WGStation_Type> in = {{280, 1, "A", true}, {210, 2, "A", true}, {210, 3, "A", true}};
    auto ids = [](const std::vector<WGStation_Type>& l) {
        std::vector<int> out;
        for (const auto& s : l)
            out.push_back(s.AppID);
        return out;
    };
    {
        frmWG w(in, fm, GeoPlace::Nad83(41.75, -71.4));
        EXPECT_EQ(w.windowTitle(), QStringLiteral("White Gray Select:"));
        ASSERT_EQ(w.MSFlexGrid1->rowCount(), 3);
        EXPECT_EQ(w.MSFlexGrid1->horizontalHeaderItem(6)->text(), QStringLiteral("Chan"));
        EXPECT_EQ(w.MSFlexGrid1->item(0, 1)->text(), QStringLiteral("WBBB"));
        EXPECT_EQ(w.MSFlexGrid1->item(0, 0)->text(), frmWG::TickText(true));
        // A left press in "Use" toggles; elsewhere, or with the right button, nothing.
        w.MSFlexGrid1_MouseDown(Qt::LeftButton, 2, 0);
        w.MSFlexGrid1_MouseDown(Qt::LeftButton, 1, 3);
        w.MSFlexGrid1_MouseDown(Qt::RightButton, 3, 0);
        w.MSFlexGrid1_MouseDown(Qt::LeftButton, 0, 0);  // the heading row
        EXPECT_EQ(w.MSFlexGrid1->item(1, 0)->text(), frmWG::TickText(false));
        // Closed by its close box: the list handed in, marked cancelled.
        EXPECT_TRUE(frmWG::Cancelled(w.Result()));
        EXPECT_EQ(w.Result().size(), 3u);
        w.cmdOK_Click();
        EXPECT_FALSE(frmWG::Cancelled(w.Result()));
        // OK returns the stations in grid order, not in the order they were handed in, and
        // includes the unticked ones.
        EXPECT_EQ(ids(w.Result()), (std::vector<int>{2, 3, 1}));
        std::vector<bool> ticks;
        for (const auto& s : w.Result())
            ticks.push_back(s.Selected);
        // Only station 3, in the middle, lost its tick. Any of the three ignored presses taking
        // effect would change this pattern.
        EXPECT_EQ(ticks, (std::vector<bool>{true, false, true}));
    }
    {
        frmWG w(in, fm, GeoPlace::Nad83(41.75, -71.4));
        w.cmdCancel_Click();
        // Cancel replaces the list by a single entry with id -1, unlike the close box, which
        // leaves the stations in place.
        ASSERT_EQ(w.Result().size(), 1u);
        EXPECT_EQ(w.Result()[0].AppID, -1);
    }
    {
        // A station the database does not hold keeps its row and tick.
        frmWG w({{230, 55, "A", true}}, fm, GeoPlace::Nad83(41.75, -71.4));
        ASSERT_EQ(w.MSFlexGrid1->rowCount(), 1);
        EXPECT_EQ(w.MSFlexGrid1->item(0, 1)->text(), QString());
        EXPECT_EQ(w.MSFlexGrid1->item(0, 0)->text(), frmWG::TickText(true));
        w.cmdOK_Click();
        // The id comes from the list handed in, so it survives OK even though no cell could be
        // filled from the database.
        EXPECT_EQ(ids(w.Result()), (std::vector<int>{55}));
    }
    // Column widths changed in one opening are used in the next.
    {
        // This window is destroyed before the next one is built, so the width has to be kept
        // outside the window object.
        frmWG w(in, fm, GeoPlace::Nad83(41.75, -71.4));
        w.MSFlexGrid1->setColumnWidth(1, 200);
        w.cmdOK_Click();
    }
    frmWG again(in, fm, GeoPlace::Nad83(41.75, -71.4));
    EXPECT_EQ(again.MSFlexGrid1->columnWidth(1), 200);
}

TEST_F(WhiteGrayList, AnalysisDrawsCountsDotsAndBox)
{
    // A 2 km square view of 200 pixels about the centre; blocks at the
    // centre (no server), 0.5 km north (one) and 0.5 km south (three).
    const double cLat = 41.75, cLon = -71.4;
    const GeoCalc& g = GeoCalc::Instance();
    // Half a kilometre as degrees of latitude. At 100 pixels per kilometre that moves a block 50
    // rows from the middle.
    const double dLat = 0.5 / g.KmPerDegreeLat(cLat);
    const QString path = dir.filePath(QStringLiteral("wg.mdb"));
    {
        db::Database d(path, db::OpenMode::ReadWriteCreate);
        d.Exec(QStringLiteral("CREATE TABLE CensusBlocks (RecNo int, Servers int, Lat double, Lon double, Pop integer);"
                              "CREATE TABLE Information (NLat double, SLat double, ELon double, WLon double);"));
        // The three blocks share the longitude ?2 and differ only in latitude and server count, so
        // the dots stand in one vertical line.
        d.Execute(QStringLiteral("INSERT INTO CensusBlocks VALUES (1, 0, ?1, ?2, NULL), (2, 1, ?3, ?2, NULL),"
                                 " (3, 3, ?4, ?2, NULL)"),
                  cLat, cLon, cLat + dLat, cLat - dLat);
        // The box reaches 0.9 km from the centre while the view reaches 1 km, so its sides run
        // about 10 pixels inside the image edge, clear of the dots.
        const double box = 0.9 / g.KmPerDegreeLat(cLat), boxLon = 0.9 / g.KmPerDegreeLon(cLat);
        d.Execute(QStringLiteral("INSERT INTO Information VALUES (?1, ?2, ?3, ?4)"), cLat + box, cLat - box,
                  cLon + boxLon, cLon - boxLon);
    }
    MapState().SetCentre(GeoPlace::Nad83(static_cast<float>(cLat), static_cast<float>(cLon)));
    MapState().MapWidth = 2;
    MapState().MapHeight = 2;
    // 2 km over 200 pixels is 0.01 km per pixel, which makes this 37,800. It has to agree with the
    // width, height and image size, or the dots miss the rows searched below.
    MapState().scaleDenominator = 2.0 / 200 * 56'700'000.0 / 15.0;

    struct Count {
        int green = 0, blue = 0, red = 0, black = 0;
    };
    // Draws once onto a fresh white image and counts the pixels of each colour, so results from
    // different slider and busy settings can be compared directly.
    auto draw = [&](int slider, bool busy) {
        QImage image(200, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        auto surface = std::make_shared<DrawSurface>(image);
        surface->Scale(1, 1, -1, -1);
        // The path and the busy flag reach the drawing through shared state, not as arguments, so
        // both are set again for each draw.
        modWhiteGray::State().analysisPath = path;
        modWhiteGray::State().busy = busy;
        modWhiteGray::ShowWGResults(surface, 2, 2, cLat, cLon, slider);
        // Drawing must be finished before the pixels are read.
        surface->End();
        Count c;
        // The dots lie in bands about rows 50 (north), 100 and 150 (south).
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                // An RGB32 pixel reads back with its alpha byte set to FF; the mask leaves the
                // bare colour.
                const QRgb p = image.pixel(x, y) & 0xFFFFFF;
                const bool band = x > 80 && x < 120;
                // Each condition is a bool added as 0 or 1. A coloured dot counts only near its
                // own row, so a right colour in the wrong place is not accepted.
                c.green += band && y > 85 && y < 115 && p == 0x00FF00;
                c.blue += band && y > 35 && y < 65 && p == 0x0000FF;
                c.red += band && y > 135 && y < 165 && p == 0xFF0000;
                // Black is counted over the whole image, as the box lies far outside the middle
                // band.
                c.black += p == 0x000000;
            }
        return c;
    };
    const Count dots = draw(7, false);
    EXPECT_GT(dots.green, 0);
    EXPECT_GT(dots.blue, 0);
    EXPECT_GT(dots.red, 0);
    // Drawn in full the sides come to about 4 x 180 x 2 = 1440 pixels, so 300 leaves ample room
    // for differences in line drawing.
    EXPECT_GT(dots.black, 300);  // the box: four 1.8 km sides, 2 pixels wide
    // One step lower on the slider, the coloured dots give way to written counts. The box's black
    // remains, so the text must add to it.
    const Count text = draw(6, false);
    EXPECT_EQ(text.green + text.blue + text.red, 0);
    EXPECT_GT(text.black, dots.black);  // the counts written in black
    const Count busy = draw(7, true);
    // While an analysis is busy nothing is drawn at all, not even the box.
    EXPECT_EQ(busy.green + busy.blue + busy.red + busy.black, 0);
    // Both states are shared by the whole process; left as they are, they would affect later
    // tests.
    modWhiteGray::ResetStateForTesting();
    ResetMapState();
}

// The list file's name: save or open dialog by mode, the job's name or the
// last list file proposed, and the folder remembered for the next window.
TEST_F(WhiteGrayList, ListFileNameDialog)
{
    AppFolders::SetUserFolderOverride(dir.filePath(QStringLiteral("user")).toStdString());
    QDir(dir.path()).mkpath(QStringLiteral("user"));
    auto dialogs = std::make_shared<ScriptedDialogService>();
    ScopedDialogService scoped(dialogs);
    const QString key = QStringLiteral("frmWG/GetBookFileName");
    // Seeds the remembered folder under the window's own key, so the first dialog has a known
    // place to start from.
    modUtilForm::SaveMRUFolder(key.toStdString(), dir.filePath(QStringLiteral("lists")).toStdString());
    // The dot inside the name matters: only the last suffix is exchanged, giving Hill.Top.WGb and
    // not Hill.WGb.
    Globals().gJobFilePath = dir.filePath(QStringLiteral("jobs/Hill.Top.fmj"));
    const QString a = dir.filePath(QStringLiteral("out/a.WGb")), b = dir.filePath(QStringLiteral("in/b.WGb"));
    using Kind = ScriptedDialogService::Kind;
    {
        frmWG w({{280, 1, "A", true}}, QString(), GeoPlace::Nad83(41.75, -71.4));
        // A cancelled dialog returns an empty name and must change nothing, so the second expected
        // entry equals the first.
        dialogs->QueueCancel();
        EXPECT_EQ(w.GetBookFileName(QStringLiteral("write")), QString());
        dialogs->Queue(a);
        // The mode is compared without regard to case, as "write", "Write" and "READ" show.
        EXPECT_EQ(w.GetBookFileName(QStringLiteral("Write")), a);
        dialogs->Queue(b);
        EXPECT_EQ(w.GetBookFileName(QStringLiteral("READ")), b);
        dialogs->Queue(a);
        // An empty mode opens a file as reading does. Its answer lies in "out", which is where the
        // next window starts.
        EXPECT_EQ(w.GetBookFileName(QString()), a);
    }
    {
        // A new window proposes the job's name again, in the folder last used.
        frmWG w({{280, 1, "A", true}}, QString(), GeoPlace::Nad83(41.75, -71.4));
        // Cleared after the window was built. The empty name expected for the last dialog shows
        // that the job path is read when the dialog is asked for, and that the earlier window's
        // list name is not carried over.
        Globals().gJobFilePath.clear();
        dialogs->Queue(b);
        EXPECT_EQ(w.GetBookFileName(QStringLiteral("write")), b);
    }
    const struct {
        Kind kind;
        const char *title, *fileName, *folder;
    } expected[] = {
        {Kind::SaveFile, "Destination of White Gray List File:", "Hill.Top.WGb", "lists"},
        {Kind::SaveFile, "Destination of White Gray List File:", "Hill.Top.WGb", "lists"},
        {Kind::OpenFile, "Source of White Gray List:", "a.WGb", "out"},
        {Kind::OpenFile, "Source of White Gray List:", "b.WGb", "in"},
        {Kind::SaveFile, "Destination of White Gray List File:", "", "out"},
    };
    // Fatal, because the loop indexes the recorded dialogs by the expected count.
    ASSERT_EQ(dialogs->asked().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const auto& asked = dialogs->asked()[i];
        EXPECT_EQ(asked.kind, expected[i].kind);
        EXPECT_EQ(asked.title, QString::fromLatin1(expected[i].title));
        EXPECT_EQ(asked.fileName, QString::fromLatin1(expected[i].fileName));
        EXPECT_EQ(asked.initial, dir.filePath(QString::fromLatin1(expected[i].folder)));
        EXPECT_EQ(asked.filter, QStringLiteral("Data File|*.WGb"));
    }
    // The last file chosen was in/b.WGb, so its folder is the one remembered, though a save dialog
    // picked it.
    EXPECT_EQ(QString::fromStdString(modUtilForm::GetMRUFolder(key.toStdString())), dir.filePath(QStringLiteral("in")));
    // The folder override is global and would otherwise point later tests at a deleted folder.
    AppFolders::ResetOverrides();
}

// The list shows each candidate's distance and bearing from the centre to the
// site its study contour stands on: the station's NAD 83 place, which the FM
// database files as NAD 27 (KRNU, Lincoln, from the shipped database, some
// 20 m apart). Measured from the NAD 27 figures the list disagreed with the
// contour drawn beside it; from a centre some 290 m south-west of the station
// that shows in both cells.
TEST_F(WhiteGrayList, DistanceAndBearingAreToTheSiteTheContourStandsOn)
{
    const QString fm = dir.filePath(QStringLiteral("fm.sqlite"));
    StationDbPacker::Unpack(QStringLiteral(ORBALYX_DATA_DIR "/Database/2025_Oct_29.fmd"), fm);
    std::int32_t appId = 0;
    std::int16_t channel = 0;
    GeoPlace filed;
    {
        db::Database d(fm, db::OpenMode::ReadOnly);
        db::Statement st = d.Prepare(QStringLiteral("SELECT application_id, lat, lon, station_channel FROM fm_data "
                                                    "WHERE TRIM(fac_callsign) = 'KRNU' AND fm_dom_status = 'LIC'"));
        // Stops the test if the station is not found, since the column reads below need a current
        // row.
        ASSERT_TRUE(st.Step());
        appId = static_cast<std::int32_t>(st.GetInt64(0));
        // Undoes the stored form: divided by 14400, with the longitude's sign turned back to east
        // positive.
        filed = GeoPlace::Nad27(st.GetDouble(1) / 14400.0, -st.GetDouble(2) / 14400.0);
        channel = static_cast<std::int16_t>(st.GetInt64(3));
    }
    const GeoPlace site = filed.ToNad83();
    // The centre is kept close on purpose. Seen from 290 m, a shift of 20 m can turn the bearing
    // by up to about 4 degrees, while from many kilometres away it would vanish in the rounding to
    // tenths.
    const double centreLat = site.Lat() - 0.00121, centreLon = site.Lon() - 0.00307;
    // Gives the distance and bearing from the centre to a place, formatted with the same
    // FormatTenths, so the texts compare directly with the grid's cells.
    const auto cells = [&](const GeoPlace& p) {
        double dist = 0, bearing = 0;
        GeoCalc::Instance().RangeBearing(centreLat, p.Lon(), p.Lat(), centreLon, dist, bearing);
        return QStringList{modWhiteGray::FormatTenths(dist), modWhiteGray::FormatTenths(bearing)};
    };
    // Checks the test's own premise: if both datums rounded to the same texts, the last comparison
    // would pass whichever one the window used.
    ASSERT_NE(cells(site), cells(filed)) << "the fixture's two datums should show apart";

    frmWG w({{channel, appId, "A", true}}, fm, GeoPlace::Nad83(centreLat, centreLon));
    ASSERT_EQ(w.MSFlexGrid1->rowCount(), 1);
    EXPECT_EQ(w.MSFlexGrid1->item(0, 1)->text(), QStringLiteral("KRNU"));
    EXPECT_EQ((QStringList{w.MSFlexGrid1->item(0, 3)->text(), w.MSFlexGrid1->item(0, 4)->text()}), cells(site));
}
