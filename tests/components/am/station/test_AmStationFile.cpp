// The station editor's ".amsd": the head written byte by byte, a station read
// back field for field and type code for type code, and the files refused.
#include "components/am/records/AmVariantCodec.h"
#include "components/am/station/AmStationFile.h"

#include <gtest/gtest.h>

using namespace amstation;

namespace {

// Between them the fields carry text, Single, Double, Int16, Int32, Bool and Null values, so a
// round trip of this station exercises each of those type codes. The counts in sta are plain
// fields that do not follow the vectors: a test that changes augs or twrs has to set aug_count or
// tower_count as well.
StationRecords Sample()
{
    StationRecords r;
    r.fac.fac_callsign = AmVariant::FromText(QStringLiteral("WXYZ"));
    r.fac.fac_frequency = AmVariant::FromSingle(1000.0f);
    r.fac.facility_id = AmVariant::FromInt32(-1);
    r.sta.aug_count = AmVariant::FromInt16(2);
    r.sta.tower_count = AmVariant::FromInt32(3);
    r.sta.Power = AmVariant::FromDouble(5.5);
    r.sta.ant_dir_ind = AmVariant::FromText(QStringLiteral("Y"));
    r.sta.grandfathered_ind = AmVariant::FromBool(true);
    r.sta.reserved_8 = AmVariant::MakeNull();
    for (int i = 0; i < 2; ++i) {
        AmAug_Type a;
        a.azimuth_deg = AmVariant::FromDouble(45.0 * (i + 1));
        a.radiation_aug = AmVariant::FromSingle(120.5f);
        a.span_deg = AmVariant::FromInt16(20);
        r.augs.push_back(a);
    }
    for (int i = 0; i < 3; ++i) {
        AmTower_Type t;
        t.tower_num = AmVariant::FromInt16(static_cast<std::int16_t>(i + 1));
        t.spacing_deg = AmVariant::FromDouble(90.0 * i);
        // Text in a field whose neighbours hold numbers; RoundTripKeepsEveryFieldAndKind relies on
        // it to see that it is not turned into a number on the way.
        t.phasing_deg = AmVariant::FromText(QStringLiteral("-45.5"));
        t.top_loaded_switch = AmVariant::FromInt16(2);
        r.twrs.push_back(t);
    }
    return r;
}

}  // namespace

TEST(AmStationFile, TowerTablesOfNoneAndOfSixtyFour)
{
    // 64 towers come back whole, in order; a file of none is refused.
    StationRecords in = Sample();
    in.twrs.clear();
    for (int i = 0; i < 64; ++i) {
        AmTower_Type t;
        t.tower_num = AmVariant::FromInt16(static_cast<std::int16_t>(i + 1));
        // Spacing and orientation differ from tower to tower (0 and 0, 90 and 5, up to 5670 and
        // 315), so a swapped or repeated row shows in the comparison.
        t.spacing_deg = AmVariant::FromDouble(90.0 * i);
        t.orientation_deg = AmVariant::FromDouble(5.0 * i);
        in.twrs.push_back(t);
    }
    in.sta.tower_count = AmVariant::FromInt16(64);
    StationRecords out;
    // The second argument is a blank station, so the towers that match below can only have come
    // out of the encoded bytes.
    ASSERT_TRUE(DecodeEditorStation(EncodeEditorStation(in, QStringLiteral("/x.amsd")), StationRecords{}, out));
    ASSERT_EQ(out.twrs.size(), 64u);
    EXPECT_EQ(out.twrs, in.twrs);
    in.sta.tower_count = AmVariant::FromInt16(0);
    in.twrs.clear();
    try {
        DecodeEditorStation(EncodeEditorStation(in, QStringLiteral("/x.amsd")), StationRecords{}, out);
        ADD_FAILURE();
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("holds no tower"), std::string::npos) << e.what();
    }
}

TEST(AmStationFile, HeadBytes)
{
    const QByteArray b = EncodeEditorStation(Sample(), QStringLiteral("/st/WXYZ.amsd"));
    // Each text is a two-byte count, low byte first, then its characters: 0x0D is 13 for the
    // company and for the path, 0x1C is 28 for the title. The sizes are passed explicitly because
    // a C string would end at the first zero byte.
    QByteArray head("\x0D\x00", 2);
    head += "Zorvane, Inc.";
    head += QByteArray("\x00\x00\x01\x00\x00\x00", 6);
    head += QByteArray(64, '\0');
    head += QByteArray("\x0D\x00", 2) + "/st/WXYZ.amsd";
    head += QByteArray("\x1C\x00", 2) + "AM Station Information File.";
    EXPECT_EQ(b.left(head.size()), head);
    EXPECT_EQ(amcodec::AmStationFileKindOf(b), amcodec::AmStationFileKind::Editor);
}

TEST(AmStationFile, RoundTripKeepsEveryFieldAndKind)
{
    const StationRecords in = Sample();
    StationRecords out;
    ASSERT_TRUE(DecodeEditorStation(EncodeEditorStation(in, QStringLiteral("/x.amsd")), StationRecords{}, out));
    EXPECT_EQ(out.fac, in.fac);
    EXPECT_EQ(out.sta, in.sta);
    EXPECT_EQ(out.twrs, in.twrs);
    EXPECT_EQ(out.augs, in.augs);
    // The type codes are looked at directly as well: the text "-45.5" must come back as String and
    // the frequency as Single, not merely as equal numbers.
    EXPECT_EQ(out.twrs[1].phasing_deg.vt, AmVariant::String);
    EXPECT_EQ(out.fac.fac_frequency.vt, AmVariant::Single);
}

TEST(AmStationFile, NoAugmentationsReplacesEarlierOnes)
{
    StationRecords in = Sample();
    in.sta.aug_count = AmVariant::FromInt16(0);
    in.augs.clear();
    StationRecords out;
    // The station passed in has two augmentations here; the file's count of none must win over
    // them.
    ASSERT_TRUE(DecodeEditorStation(EncodeEditorStation(in, QStringLiteral("/x.amsd")), Sample(), out));
    EXPECT_TRUE(out.augs.empty());
}

TEST(AmStationFile, HeadsThatAreNotAccepted)
{
    QByteArray b = EncodeEditorStation(Sample(), QStringLiteral("/x.amsd"));
    // Version 2 is read like 1.
    QByteArray v2 = b;
    // Offset 17 is the low byte of the version: 2 bytes of count, 13 of company name and the 2
    // bytes of the word before it.
    v2[2 + 13 + 2] = 2;
    StationRecords out;
    EXPECT_TRUE(DecodeEditorStation(v2, StationRecords{}, out));
    // A company differing only in case is no station file of ours: nothing changes.
    QByteArray lower = b;
    // The replacement is also 13 characters long, so the count before it and the offsets after it
    // still hold and only the letter case differs.
    lower.replace(2, 13, "ZORVANE, INC.");
    StationRecords kept = Sample();
    EXPECT_FALSE(DecodeEditorStation(lower, StationRecords{}, kept));
    EXPECT_EQ(kept.sta, Sample().sta);
}

TEST(AmStationFile, DamagedFilesAreRefusedWithAMessage)
{
    const QByteArray good = EncodeEditorStation(Sample(), QStringLiteral("/x.amsd"));
    // Where the records begin, 124 bytes in. The 7 is the length of "/x.amsd", so encoding with
    // another path moves this offset and the bytes spoiled below.
    const qsizetype records = 2 + 13 + 2 + 2 + 2 + 64 + 2 + 7 + 2 + 28;
    QByteArray unknownType = good;
    unknownType[records] = 9;  // type code 9 is no kind of value
    QByteArray longText = good;
    // With the next byte this makes a count of 0x7FFF, or 32767 characters.
    longText[records + 6] = '\xff';  // the call sign's count runs past the end
    longText[records + 7] = '\x7f';
    // Only the count is set to 0; the three towers stay in the vector.
    QByteArray noTower = EncodeEditorStation(
        [] {
            StationRecords r = Sample();
            r.sta.tower_count = AmVariant::FromInt16(0);
            return r;
        }(),
        QStringLiteral("/x.amsd"));
    // The company name stands here without the two-byte count that opens the editor's own file.
    QByteArray jobFile("Zorvane, Inc.");
    jobFile += QByteArray(500, '\0');
    const std::pair<const char*, QByteArray> cases[] = {{"count beyond the file", good.left(good.size() - 5)},
                                                        {"unknown type code", unknownType},
                                                        {"text longer than the file", longText},
                                                        {"no tower", noTower},
                                                        {"the job's station file", jobFile}};
    for (const auto& [what, bytes] : cases) {
        // Starting from a filled station lets the check after the catch see that a refused file
        // leaves the caller's towers alone.
        StationRecords out = Sample();
        try {
            DecodeEditorStation(bytes, StationRecords{}, out);
            ADD_FAILURE() << what << " was read";
        } catch (const StationFileRefused& e) {
            EXPECT_FALSE(std::string(e.what()).empty());
        }
        EXPECT_EQ(out.twrs, Sample().twrs) << what;
    }
    // The loop above already fails if this file is read, so only the wording of the refusal is
    // looked at here.
    try {
        StationRecords ignored;
        DecodeEditorStation(jobFile, StationRecords{}, ignored);
    } catch (const StationFileRefused& e) {
        EXPECT_NE(std::string(e.what()).find("of a job"), std::string::npos);
    }
}

TEST(AmStationFile, ReportBesideTheStationFile)
{
    EXPECT_EQ(RmsStudyReportPath(QStringLiteral("/stations/WXYZ.amsd")),
              QStringLiteral("/stations/WXYZ_RMS-Study.txt"));
}
