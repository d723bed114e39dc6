// The AM station file ".amsd": round trip, the head check, the blank station
// and the file dialog's two directions.
#include "JobFileFixture.h"

#include "app/jobs/JobHooks.h"
#include "app/jobs/modAMStationFile.h"
#include "platform/ui/MsgBox.h"

#include <QDir>
#include <QFile>

#include <optional>

namespace {

// Bundles the four parts that the encode, save and read calls take as separate arguments. A
// default Station leaves its variant fields Empty and its arrays without elements, so a test sees
// whatever a read put there.
struct Station {
    AmFacility_Type fac;
    AmAntSys_Type sta;
    AmTowerArray twrs;
    AmAugArray augs;
};

// Builds the directional station most tests start from. Its counts must agree with its arrays:
// tower_count is 2 for two towers and aug_count is 0 for no augmentations. A test that changes one
// side alone gets a station the writer turns down.
Station TwoTowers()
{
    Station s;
    s.fac.fac_callsign = AmVariant::FromText("WAAA");
    s.fac.fac_frequency = AmVariant::FromSingle(1230.0f);
    s.fac.facility_id = AmVariant::FromInt32(12345);
    // Null is not the same as a field never set: Null is stored with type code 1, while untouched
    // fields such as comm_city stay Empty with code 0. The round trip therefore covers both.
    s.fac.fac_status = AmVariant::MakeNull();
    s.sta.ant_mode = AmVariant::FromText("DAN");
    s.sta.aug_count = AmVariant::FromInt16(0);
    s.sta.tower_count = AmVariant::FromInt32(2);   // a database Long: kept as a Long
    s.sta.dLat = AmVariant::FromDouble(40.123456789);
    s.sta.Power = AmVariant::FromSingle(1.0f);
    s.sta.grandfathered_ind = AmVariant::FromBool(true);
    // Tower numbers start at 1. Tower 1 is the reference with field ratio 1.0 and tower 2 gets
    // 0.85, so swapped towers would show up in the comparison.
    for (int i = 1; i <= 2; ++i) {
        AmTower_Type t;
        t.tower_num = AmVariant::FromInt16(static_cast<std::int16_t>(i));
        t.field_ratio = AmVariant::FromDouble(i == 1 ? 1.0 : 0.85);
        t.elec_hgt_deg = AmVariant::FromInt16(90);
        s.twrs.push_back(t);
    }
    return s;
}

}  // namespace

class AMStationFileTest : public JobFileTest {
protected:
    void SetUp() override
    {
        JobFileTest::SetUp();
        // The module keeps its editor hooks and active flag outside any object, so they outlive a
        // test. Resetting here stops one test's state from reaching the next.
        modAMStationFile::ResetForTests();
    }
};

TEST_F(AMStationFileTest, StationRoundTripsAndLeavesAnEmptyAugmentationArrayAlone)
{
    const Station out = TwoTowers();
    const QString file = path("two.amsd");
    modAMStationFile::SaveToAMStationFile(out.fac, out.sta, out.twrs, out.augs, file);
    const QByteArray bytes = FileTools::ReadFile(file);
    // Head: CoName padded with blanks, numRecs 1, Memo padded with blanks.
    EXPECT_EQ(bytes.left(36), QByteArray("Zorvane, Inc.").leftJustified(36, ' '));
    // numRecs is a 16-bit integer with the low byte first, so 1 is stored as 01 00. The length is
    // passed because the literal holds a zero byte that would otherwise end it.
    EXPECT_EQ(bytes.mid(52, 2), QByteArray("\x01\x00", 2));
    // The memo fills bytes 210 to 465, which is why the facility record starts at 466.
    EXPECT_EQ(bytes.mid(210, 256), QByteArray("AM Station Information File.").leftJustified(256, ' '));
    // Facility's first field is Empty: type code 0 and no value bytes.
    EXPECT_EQ(bytes.mid(466, 2), QByteArray("\x00\x00", 2));

    // The read target already holds one augmentation with span 7. As the file's aug_count is 0,
    // finding that marker afterwards shows the reader neither cleared nor resized the array.
    Station in;
    AmAug_Type marker;
    marker.span_deg = AmVariant::FromInt16(7);
    in.augs = {marker};
    modAMStationFile::ReadFromAMStationFile(in.fac, in.sta, in.twrs, in.augs, file);
    EXPECT_EQ(in.fac, out.fac);
    EXPECT_EQ(in.sta, out.sta);
    EXPECT_EQ(in.twrs, out.twrs);
    ASSERT_EQ(in.augs.size(), 1u);   // count 0: the caller's array untouched
    EXPECT_EQ(in.augs[0], marker);
    // The path names an existing file, so the read must not fall back to the source dialog.
    EXPECT_TRUE(dialogs->asked().empty());
}

TEST_F(AMStationFileTest, VariantFieldsAreWrittenWithTheirTypeCodes)
{
    struct Case {
        AmVariant v;
        QByteArray bytes;
    };
    // Each value is a two-byte type code followed by its data, low byte first. For example 70000
    // is hex 11170, giving 03 00 and then 70 11 01 00. True is stored as the 16-bit value -1, and
    // text carries a two-byte length before its characters. "AB" is a separate literal because A
    // and B are hex digits and would be taken into the \x00 escape before them.
    const Case cases[] = {
        {AmVariant{}, QByteArray("\x00\x00", 2)},
        {AmVariant::MakeNull(), QByteArray("\x01\x00", 2)},
        {AmVariant::FromInt16(-2), QByteArray("\x02\x00\xfe\xff", 4)},
        {AmVariant::FromInt32(70000), QByteArray("\x03\x00\x70\x11\x01\x00", 6)},
        {AmVariant::FromSingle(1.0f), QByteArray("\x04\x00\x00\x00\x80\x3f", 6)},
        {AmVariant::FromBool(true), QByteArray("\x0b\x00\xff\xff", 4)},
        {AmVariant::FromText("AB"), QByteArray("\x08\x00\x02\x00" "AB", 6)},
    };
    for (const Case& c : cases) {
        Station s;
        // comm_city is the first facility field written, so its bytes land at offset 466, straight
        // after the head. Both counts are set to 0 to match the empty arrays passed below.
        s.fac.comm_city = c.v;
        s.sta.aug_count = AmVariant::FromInt16(0);
        s.sta.tower_count = AmVariant::FromInt16(0);
        const QByteArray b = modAMStationFile::EncodeStation(s.fac, s.sta, {}, {}, "/x.amsd");
        EXPECT_EQ(b.mid(466, c.bytes.size()), c.bytes);
    }
}

TEST_F(AMStationFileTest, ForeignHeadYieldsTheBlankStation)
{
    Station s = TwoTowers();
    QByteArray b = modAMStationFile::EncodeStation(s.fac, s.sta, s.twrs, s.augs, "/x.amsd");
    // The replacement is exactly 12 characters, so only the memo text changes and every later
    // offset stays put.
    b.replace(210, 12, "Some Other F");
    const QString file = path("other.amsd");
    FileTools::WriteFileAtomic(file, b);
    // Starting from an empty station proves that the values checked below were filled in by the
    // read.
    Station in;
    modAMStationFile::ReadFromAMStationFile(in.fac, in.sta, in.twrs, in.augs, file);
    EXPECT_EQ(in.sta.ant_mode.ToText(), "ND1");
    EXPECT_EQ(in.fac.fac_callsign.ToText(), "New Proposed");
    ASSERT_EQ(in.twrs.size(), 1u);
    EXPECT_EQ(in.twrs[0].elec_hgt_deg.ToInt16(), 90);
}

TEST_F(AMStationFileTest, TheStationEditorsFileIsRefusedByName)
{
    auto boxes = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scoped(boxes);
    // The editor's head: the company as a counted text.
    QByteArray b("\x0D\x00", 2);
    b += "Zorvane, Inc.";
    // The zeros bring the file to 615 bytes, longer than the 466-byte head, so it isn't turned
    // away just for being short.
    b += QByteArray(600, '\0');
    const QString file = path("editor.amsd");
    FileTools::WriteFileAtomic(file, b);
    // A filled station is used here because refusal must leave the caller's data as it was, unlike
    // a foreign head, which replaces it with the blank station.
    Station in = TwoTowers();
    modAMStationFile::ReadFromAMStationFile(in.fac, in.sta, in.twrs, in.augs, file);
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_TRUE(boxes->asked()[0].text.contains(QStringLiteral("AM station editor file")));
    EXPECT_EQ(in.fac.fac_callsign.ToText(), "WAAA");
    EXPECT_EQ(in.twrs.size(), 2u);
}

TEST_F(AMStationFileTest, LongPathIsCutInTheHeadAndTooFewTowersWriteNothing)
{
    Station s = TwoTowers();
    // The path is 105 characters long, and its head field has room for 72 (bytes 138 to 209). What
    // remains is the slash and 71 p's, and the memo at 210 is not overrun.
    const QString longPath = "/" + QString(99, 'p') + ".amsd";
    const QByteArray b = modAMStationFile::EncodeStation(s.fac, s.sta, s.twrs, s.augs, longPath);
    EXPECT_EQ(b.mid(138, 72), longPath.toLatin1().left(72));

    // Now tower_count still says 2 but the array holds one tower.
    s.twrs.pop_back();
    const QString file = path("short.amsd");
    modAMStationFile::SaveToAMStationFile(s.fac, s.sta, s.twrs, s.augs, file);
    EXPECT_FALSE(QFileInfo::exists(file));   // whole or not at all
}

TEST_F(AMStationFileTest, DialogDirectionFollowsTheWordAndACancelGivesTheBlankStation)
{
    // Each scripted answer has to be queued before the call that opens its dialog. The asked()
    // list keeps growing through the test, hence index 1 for the second dialog and a size of 3 at
    // the end.
    dialogs->QueueCancel();
    EXPECT_EQ(modAMStationFile::GetAMStationFileName("write"), QString());
    ASSERT_EQ(dialogs->asked().size(), 1u);
    EXPECT_EQ(dialogs->asked()[0].kind, ScriptedDialogService::Kind::SaveFile);
    EXPECT_EQ(dialogs->asked()[0].title, "Destination of AM Station Data:");

    dialogs->QueueCancel();
    EXPECT_EQ(modAMStationFile::GetAMStationFileName("read"), QString());
    EXPECT_EQ(dialogs->asked()[1].kind, ScriptedDialogService::Kind::OpenFile);
    EXPECT_EQ(dialogs->asked()[1].title, "Source of AM Station Data:");
    EXPECT_EQ(dialogs->asked()[1].filter, "Data File|*.amsd");

    // A path that names no file opens the source dialog; cancelling gives the blank station.
    dialogs->QueueCancel();
    Station in;
    modAMStationFile::ReadFromAMStationFile(in.fac, in.sta, in.twrs, in.augs, path("none.amsd"));
    EXPECT_EQ(dialogs->asked().size(), 3u);
    EXPECT_EQ(in.sta.ant_mode.ToText(), "ND1");
}

TEST_F(AMStationFileTest, EditorSaveStoresRefreshesAndBringsTheShortListBack)
{
    int stored = 0, repaints = 0, shortLists = 0;
    QString caller = "frmShortList";
    auto& h = modAMStationFile::AMEditor();
    h.addEditedRecordToAMJob = [&](const QString&, const AmFacility_Type&, const AmAntSys_Type&, const AmTowerArray&,
                                   const AmAugArray&) { return ++stored; };
    // Counts a repaint only when it is asked for with 100 ms and the grid flag on, so a call with
    // other arguments leaves the total at 0.
    h.updateDisplay = [&](int ms, bool grid) { repaints += ms == 100 && grid; };
    h.showShortList = [&] { ++shortLists; };
    // The hook reads the local variable at call time, so assigning caller later in the test
    // changes which form the module believes opened the editor.
    h.caller = [&] { return caller; };
    const Station s = TwoTowers();
    // Set beforehand so that the false result below shows the save itself ended the active state.
    modAMStationFile::SetAMstaActive(true);
    modAMStationFile::AMsta_Save(s.fac, s.sta, s.twrs, s.augs);
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(repaints, 1);
    EXPECT_EQ(shortLists, 1);
    EXPECT_FALSE(modAMStationFile::AMstaActive());

    // With a caller other than the short list, cancelling must neither store the record nor show
    // the list, so both counts stay at 1.
    caller = "frmMain";
    modAMStationFile::AMsta_Cancel();
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(shortLists, 1);
}

// The station file Map Center and Add New Station read from the resources
// folder ships with the program: the blank new station, written by the
// program's own writer, so the AM roads ask for no file.
TEST_F(AMStationFileTest, TheShippedDefaultStationIsTheBlankNewStation)
{
    const QString shipped = QDir(QStringLiteral(ORBALYX_DATA_DIR)).filePath(QStringLiteral("Default.amsd"));
    QFile f(shipped);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << shipped.toStdString();
    const QByteArray bytes = f.readAll();
    Station blank;
    modAMStationFile::InitNewAMAnt(blank.sta, blank.twrs, blank.augs);
    modAMStationFile::InitNewAMFac(blank.fac);
    // The comparison is byte for byte, and the head contains the path, so the bare name must be
    // passed exactly as it was when the file was written. A change to the blank station's defaults
    // or to the encoding means the shipped file has to be written again.
    EXPECT_EQ(bytes, modAMStationFile::EncodeStation(blank.fac, blank.sta, blank.twrs, blank.augs,
                                                     QStringLiteral("Default.amsd")));
    Station read;
    ASSERT_TRUE(modAMStationFile::DecodeStation(bytes, read.fac, read.sta, read.twrs, read.augs));
}

// A blank new station stands at the map centre in the AM records' NAD 27: the centre at a tower whose
// figures in both datums are published (WUFT, NAD 83 29.709689, -82.394274; NAD 27 29 42 34, 82 23 40 W).
TEST_F(AMStationFileTest, TheBlankNewStationStandsAtTheMapCentreInNad27)
{
    // The provider must be in place before InitNewAMAnt runs, since that call takes the
    // coordinates from the map centre.
    SetJobMapValuesProvider([] {
        JobMapValues v;
        v.centre = GeoPlace::Nad83(29.709689, -82.394274);
        return std::optional<JobMapValues>(v);
    });
    Station blank;
    modAMStationFile::InitNewAMAnt(blank.sta, blank.twrs, blank.augs);
    // Removed before the checks so that later tests don't inherit this centre.
    SetJobMapValuesProvider(nullptr);
    // The tolerance is 0.15 m turned into degrees, at about 111000 m per degree of latitude and
    // 97000 m per degree of longitude here. The two datums differ by about 27 m north-south and 16
    // m east-west at this tower, so a skipped conversion fails both checks. West longitude is
    // negative.
    EXPECT_NEAR(blank.sta.dLat.ToDouble(), 29 + 42 / 60.0 + 34 / 3600.0, 0.15 / 111000.0);
    EXPECT_NEAR(blank.sta.dLon.ToDouble(), -(82 + 23 / 60.0 + 40 / 3600.0), 0.15 / 97000.0);
}
