// The map label file (.mlf) and the line file (.ldf / .line.bin): heads,
// record layouts built by hand, round trips, old layouts, foreign titles.
#include "DrawTestSupport.h"

#include "app/draw/modArrows.h"
#include "app/draw/modLineFile.h"
#include "app/draw/modMapLabelFile.h"

#include "tests/testmain/GrowthRatio.h"

using namespace modMapping;

// The tests count labels from zero, so they depend on the draw layer holding none when a test
// starts.
class LabelFile : public DrawTest {};

namespace {

// One version 3.1 record, field by field from the layout table.
Bytes& LabelRecord(Bytes& b, const char* text, const char* font, bool withBox)
{
    // Without text and font name the fields up to FontWeight take 52 bytes, and the box fields
    // bring that to 64. Flags are 16-bit, with -1 for true and 0 for false, and both strings carry
    // a 16-bit length in front.
    b.i32(0x00FFFF)                 // BackColor
        .i32(0x0000FF)              // ForeColor
        .i16(8)                     // Text: kind 8 (text)
        .i16(static_cast<int>(std::strlen(text)))
        .raw(QByteArray(text))
        .i16(0)                     // Transparent
        .i16(-1)                    // Visible
        .f64(-77.5)                 // XLon
        .f64(38.25)                 // YLat
        .i16(static_cast<int>(std::strlen(font)))
        .raw(QByteArray(font))
        .i16(-1)                    // FontBold
        .i16(0)                     // FontCharset
        .i16(-1)                    // FontItalic
        .f32(12.0f)                 // FontSize
        .i16(0)                     // FontStrikethrough
        .i16(-1)                    // FontUnderline
        .i32(700);                  // FontWeight
    // These 12 bytes exist only in the 3.1 layout; the title in the head tells the reader whether
    // to expect them.
    if (withBox)
        b.f32(0.75f).f32(3.0f).i32(-255);  // BoxHeight, BoxWidth, BorderColor
    return b;
}

}  // namespace

TEST_F(LabelFile, AJobWithoutLabelsGivesABareHead)
{
    const QString path = Path(QStringLiteral("job.mlf"));
    ASSERT_TRUE(PutMapLabelsInFile(path, false));
    const QByteArray f = ReadAll(path);
    // The head alone is 466 bytes, so records start at that offset.
    ASSERT_EQ(f.size(), 466);
    EXPECT_EQ(f.mid(0, 36), QByteArray("Zorvane,Inc.").append(QByteArray(24, ' ')));
    EXPECT_EQ(f.mid(52, 2), QByteArray(2, '\0'));  // numRecs 0
    // The path field is 72 bytes wide, so a longer path is cut to its first 72 characters.
    // Trimming both sides takes the fill out of the comparison.
    EXPECT_EQ(f.mid(138, 72).trimmed(), path.toLatin1().left(72).trimmed());
    EXPECT_TRUE(f.mid(210).startsWith(kInternalLabelTitle));
    GetMapLabelsFromFile(path);
    EXPECT_EQ(gMapLabels().Count(), 0);

    // The same path is written again; the flag changes the title from internal to external.
    ASSERT_TRUE(PutMapLabelsInFile(path, true));
    EXPECT_TRUE(ReadAll(path).mid(210).startsWith(kExternalLabelTitle));
}

TEST_F(LabelFile, ReadsAFileBuiltByHand)
{
    Bytes b;
    b.head("Internal Map Label file: Orbalyx version 3.1 and later.  Created:12/1/2026", 2);
    LabelRecord(b, "Tower\r\nSite", "Arial", true);
    LabelRecord(b, "", "Arial", true);
    const QString path = Path(QStringLiteral("hand.mlf"));
    WriteAll(path, b.b);
    // Labels get new keys from this counter as they are read, so starting at 10 makes the first
    // label's key "11".
    gJobKeyCounter() = 10;
    GetMapLabelsFromFile(path);
    ASSERT_EQ(gMapLabels().Count(), 2);
    const auto& l = gMapLabels().Item(1);
    EXPECT_EQ(l->Key(), QStringLiteral("11"));
    EXPECT_EQ(l->Text(), QStringLiteral("Tower\r\nSite"));
    EXPECT_EQ(l->BackColor(), 0x00FFFF);
    EXPECT_EQ(l->ForeColor(), 0x0000FF);
    EXPECT_FALSE(l->Transparent());
    EXPECT_TRUE(l->Visible());
    EXPECT_EQ(l->XLon(), -77.5);
    EXPECT_EQ(l->YLat(), 38.25);
    EXPECT_EQ(l->Font()->Name(), QStringLiteral("Arial"));
    EXPECT_TRUE(l->Font()->Bold());
    EXPECT_EQ(l->Font()->Weight(), 700);
    EXPECT_TRUE(l->Font()->Italic());
    EXPECT_TRUE(l->Font()->Underline());
    EXPECT_EQ(l->Font()->Size(), 12.0);
    EXPECT_EQ(l->BoxHeight(), 0.75f);
    EXPECT_EQ(l->BoxWidth(), 3.0f);
    EXPECT_EQ(l->BorderColor(), -255);
    // A text of length 0 is a valid record and must not put the reading of the fields after it out
    // of step.
    EXPECT_TRUE(gMapLabels().Item(2)->Text().isEmpty());
}

TEST_F(LabelFile, WrittenBytesMatchTheLayout)
{
    // Transparent, charset and strikethrough are not set here, so the byte comparison at the end
    // also holds them to their defaults of 0. Bold is not set either: it follows from the weight
    // of 700.
    auto l = std::make_shared<clsMapLabel>();
    l->SetText(QStringLiteral("AB"));
    l->SetKey(QStringLiteral("1"));
    l->Font()->SetName(QStringLiteral("Arial"));
    l->Font()->SetSize(12);
    l->Font()->SetWeight(700);
    l->Font()->SetItalic(true);
    l->Font()->SetUnderline(true);
    l->SetBackColor(0x00FFFF);
    l->SetForeColor(0x0000FF);
    l->SetVisible(true);
    l->SetXLon(-77.5);
    l->SetYLat(38.25);
    l->SetBoxHeight(0.75f);
    l->SetBoxWidth(3.0f);
    l->SetBorderColor(-255);
    gMapLabels().Add(l, l->Key());
    const QString path = Path(QStringLiteral("w.mlf"));
    ASSERT_TRUE(PutMapLabelsInFile(path, false));
    const QByteArray f = ReadAll(path);
    ASSERT_EQ(f.size(), 466 + 64 + 2 + 5);  // 64 + L + M
    // The record count is a 16-bit number with its low byte first.
    EXPECT_EQ(f.mid(52, 2), QByteArray("\x01\x00", 2));
    Bytes rec;
    LabelRecord(rec, "AB", "Arial", true);
    EXPECT_EQ(f.mid(466), rec.b);
}

TEST_F(LabelFile, RoundTripKeepsEveryFieldButTheKey)
{
    for (int i = 0; i < 3; ++i) {
        // Values change with i, so a field that is swapped, skipped or written as a constant shows
        // up. The fractions, such as 30.0625 and 8.25, are exact in binary and survive the file
        // unchanged.
        auto l = std::make_shared<clsMapLabel>();
        l->SetKey(modArrows::NextJobKey());
        l->SetText(QStringLiteral("Label %1").arg(i));
        l->SetBackColor(100 + i);
        l->SetForeColor(200 + i);
        l->SetTransparent(i == 1);
        l->SetVisible(i != 2);
        l->SetXLon(-90.125 + i);
        l->SetYLat(30.0625 + i);
        l->Font()->SetName(QStringLiteral("Face%1").arg(i));
        l->Font()->SetSize(8.25 + i);
        l->Font()->SetBold(i == 0);
        l->Font()->SetCharset(static_cast<std::int16_t>(i));
        l->Font()->SetStrikethrough(i == 2);
        l->SetBoxHeight(1.5f * static_cast<float>(i + 1));
        l->SetBoxWidth(2.5f);
        l->SetBorderColor(i == 1 ? -16711680 : 65280);
        gMapLabels().Add(l, l->Key());
    }
    const QString path = Path(QStringLiteral("rt.mlf"));
    ASSERT_TRUE(PutMapLabelsInFile(path, true));
    // Holds on to the written collection while the layer drops it, so the reader fills a new one
    // and the two can be compared item by item.
    const auto before = DrawLayer().mapLabels;
    DrawLayer().mapLabels.reset();
    GetMapLabelsFromFile(path);
    ASSERT_EQ(gMapLabels().Count(), 3);
    for (int i = 1; i <= 3; ++i) {
        const auto& a = before->Item(i);
        const auto& b = gMapLabels().Item(i);
        // Keys are not stored in the file; a label gets a new one on reading, different from the
        // one it was saved with.
        EXPECT_NE(b->Key(), a->Key());
        EXPECT_EQ(b->Text(), a->Text());
        EXPECT_EQ(b->BackColor(), a->BackColor());
        EXPECT_EQ(b->ForeColor(), a->ForeColor());
        EXPECT_EQ(b->Transparent(), a->Transparent());
        EXPECT_EQ(b->Visible(), a->Visible());
        EXPECT_EQ(b->XLon(), a->XLon());
        EXPECT_EQ(b->YLat(), a->YLat());
        EXPECT_EQ(b->Font()->Name(), a->Font()->Name());
        EXPECT_EQ(b->Font()->Size(), a->Font()->Size());
        EXPECT_EQ(b->Font()->Bold(), a->Font()->Bold());
        EXPECT_EQ(b->Font()->Weight(), a->Font()->Weight());
        EXPECT_EQ(b->Font()->Charset(), a->Font()->Charset());
        EXPECT_EQ(b->Font()->Strikethrough(), a->Font()->Strikethrough());
        EXPECT_EQ(b->BoxHeight(), a->BoxHeight());
        EXPECT_EQ(b->BoxWidth(), a->BoxWidth());
        EXPECT_EQ(b->BorderColor(), a->BorderColor());
    }
}

TEST_F(LabelFile, ReadingAppendsAfterTheLabelsThereAndTwiceDoubles)
{
    // A label that was there before, to show that reading adds to the collection and does not
    // replace it.
    auto own = std::make_shared<clsMapLabel>();
    own->SetKey(QStringLiteral("own"));
    gMapLabels().Add(own, own->Key());
    Bytes b;
    b.head("External Map Label file: Orbalyx version 3.1 and later.  Created:x", 1);
    LabelRecord(b, "A", "Arial", true);
    const QString path = Path(QStringLiteral("a.mlf"));
    WriteAll(path, b.b);
    GetMapLabelsFromFile(path);
    // The second reading appends the same record again: 1 own + 1 + 1 = 3 labels, the last two
    // under different keys.
    GetMapLabelsFromFile(path);
    ASSERT_EQ(gMapLabels().Count(), 3);
    EXPECT_EQ(gMapLabels().Item(1)->Key(), QStringLiteral("own"));
    EXPECT_NE(gMapLabels().Item(2)->Key(), gMapLabels().Item(3)->Key());
}

TEST_F(LabelFile, EarlierLayoutAndForeignTitles)
{
    Bytes old;
    // The version in the title selects the layout without box fields. Read as a 3.1 record, this
    // one would run 12 bytes past the end of the file.
    old.head("External Map Label file: Orbalyx version 2.9 and later.  Created:x", 1);
    LabelRecord(old, "Old", "Arial", false);
    const QString oldPath = Path(QStringLiteral("old.mlf"));
    WriteAll(oldPath, old.b);
    GetMapLabelsFromFile(oldPath);
    ASSERT_EQ(gMapLabels().Count(), 1);
    // Fields missing from the earlier layout get default values: height 1, width 2.5 and border
    // colour 0.
    EXPECT_EQ(gMapLabels().Item(1)->BoxHeight(), 1.0f);
    EXPECT_EQ(gMapLabels().Item(1)->BoxWidth(), 2.5f);
    EXPECT_EQ(gMapLabels().Item(1)->BorderColor(), 0);

    Bytes lower;
    // The title differs from a known one by its small first letter. Titles are compared with case,
    // so the file is passed over although its record is well formed.
    lower.head("internal map label file: Orbalyx version 3.1 and later.  Created:x", 1);
    LabelRecord(lower, "x", "Arial", true);
    const QString lowerPath = Path(QStringLiteral("lower.mlf"));
    WriteAll(lowerPath, lower.b);
    GetMapLabelsFromFile(lowerPath);
    // A missing file and an empty one are also passed over: no label is added and nothing goes to
    // the error log.
    GetMapLabelsFromFile(Path(QStringLiteral("missing.mlf")));
    WriteAll(Path(QStringLiteral("empty.mlf")), QByteArray());
    GetMapLabelsFromFile(Path(QStringLiteral("empty.mlf")));
    EXPECT_EQ(gMapLabels().Count(), 1);
    EXPECT_TRUE(ErrorLog().empty());
}

TEST_F(LabelFile, AFileEndingInsideARecordKeepsTheCompleteOnes)
{
    Bytes b;
    // The head promises three records, but two follow and the second is cut.
    b.head("Internal Map Label file: Orbalyx version 3.1 and later.  Created:x", 3);
    LabelRecord(b, "one", "Arial", true);
    LabelRecord(b, "two", "Arial", true);
    const QString path = Path(QStringLiteral("short.mlf"));
    // Dropping 5 bytes takes the second record's BorderColor and the last byte of its BoxWidth.
    // That record is discarded whole and the first one stays.
    WriteAll(path, b.b.left(b.b.size() - 5));
    GetMapLabelsFromFile(path);
    EXPECT_EQ(gMapLabels().Count(), 1);
    // The failure goes to the log under the routine's name, and the user is not asked anything.
    EXPECT_NE(ErrorLog().find("modMapping:GetMapLabelsFromFile:"), std::string::npos);
    EXPECT_TRUE(msg->asked().empty());
}

TEST_F(LabelFile, AFailedWriteKeepsTheEarlierFile)
{
    const QString path = Path(QStringLiteral("keep.mlf"));
    ASSERT_TRUE(PutMapLabelsInFile(path, false));
    const QByteArray before = ReadAll(path);
    // 32768 labels are one more than the head's signed 16-bit count can hold, so the write must
    // fail.
    for (int i = 0; i < 32768; ++i) {
        auto l = std::make_shared<clsMapLabel>();
        gMapLabels().Add(l);
    }
    EXPECT_FALSE(PutMapLabelsInFile(path, false));
    // A refused write leaves the file byte for byte as it was, so a failed save does not cost the
    // user the earlier one.
    EXPECT_EQ(ReadAll(path), before);
}

// A label text a drawing file cannot keep is refused at save by its text,
// wherever the character stands in it (just past the part a message shows,
// or at the end of a long text), and the file keeps what it held.
TEST_F(LabelFile, ATextItCannotKeepIsRefusedWhereverTheCharacterStands)
{
    const QString path = Path(QStringLiteral("keep.mlf"));
    ASSERT_TRUE(PutMapLabelsInFile(path, false));
    const QByteArray before = ReadAll(path);
    // The accented letters can be kept; the last character of each text cannot. In the first text
    // it is the 42nd character, just past the 40 that the message quotes, and in the second it is
    // the 3007th.
    const QString texts[] = {QString(41, QChar(u'\u00E9')) + QStringLiteral("\u6771"),
                             QStringLiteral("Tract ") + QString(3000, QChar(u'\u00FC')) + QStringLiteral("\u4EAC")};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.size());
        // Removes the label of the previous round, so the message can only be about this text.
        gMapLabels().Clear();
        auto l = std::make_shared<clsMapLabel>();
        l->SetText(text);
        gMapLabels().Add(l);
        QString problem;
        EXPECT_FALSE(PutMapLabelsInFile(path, false, &problem));
        // The message quotes the first 40 characters between the Unicode marks U+2068 and U+2069,
        // which isolate the text's writing direction from the sentence around it.
        EXPECT_TRUE(problem.contains(QStringLiteral("\"\u2068") + text.left(40) + QStringLiteral("\u2069...\" holds characters "
                                                                                              "a drawing file cannot keep")))
            << problem.toStdString();
        EXPECT_EQ(ReadAll(path), before);
    }
}

// ---- line file ----

class LineFile : public DrawTest {};

namespace {

Bytes& LineRecord(Bytes& b, const char* weight, bool visible, std::int32_t colour, float headPct, float headBack)
{
    // Without the weight text a record has 48 bytes: 2 for the length, 32 for the four
    // coordinates, 2 for the flag and 4 each for colour, HeadPct and HeadBack. A weight of "1"
    // therefore makes 49.
    b.i16(static_cast<int>(std::strlen(weight)))
        .raw(QByteArray(weight))
        .f64(-80.0)   // XStartLon
        .f64(40.0)    // YStartLat
        .f64(-84.0)   // XEndLon
        .f64(42.0)    // YEndLat
        .i16(visible ? -1 : 0)
        .i32(colour)
        .f32(headPct)
        .f32(headBack);
    return b;
}

// Uses the same coordinates as LineRecord, so a line made here and written to a file can be
// compared with the bytes built by hand.
std::shared_ptr<clsArrow> MakeLine(const char* weight, bool visible, std::int32_t colour, float pct, float back)
{
    auto a = std::make_shared<clsArrow>();
    a->SetKey(modArrows::NextJobKey());
    a->SetWeight(QString::fromLatin1(weight));
    a->SetXStartLon(-80.0);
    a->SetYStartLat(40.0);
    a->SetXEndLon(-84.0);
    a->SetYEndLat(42.0);
    a->SetVisible(visible);
    a->SetColor(colour);
    a->SetHeadPct(pct);
    a->SetHeadBack(back);
    // The style has no place in the record. Setting it to something other than 0 lets the round
    // trip show that it comes back as 0.
    a->SetDrawStyle(4);
    return a;
}

}  // namespace

TEST_F(LineFile, SizesAndBytesFollowTheLayout)
{
    const QString path = Path(QStringLiteral("job.ldf"));
    // Without a collection the call fails and creates no file, while an empty collection gives a
    // valid file with a bare head.
    EXPECT_FALSE(PutUserLinesInFile(path, false));  // no collection: nothing written
    EXPECT_FALSE(QFile::exists(path));
    gUserLines() = std::make_shared<ArrowCollection>();
    ASSERT_TRUE(PutUserLinesInFile(path, false));
    EXPECT_EQ(ReadAll(path).size(), 466);
    EXPECT_TRUE(ReadAll(path).mid(210).startsWith(kInternalLineTitle));

    auto a = MakeLine("1", true, 255, 2, 1);
    gUserLines()->Add(a, a->Key());
    ASSERT_TRUE(PutUserLinesInFile(path, true));
    const QByteArray f = ReadAll(path);
    ASSERT_EQ(f.size(), 515);  // 466 + a 49-byte record
    EXPECT_TRUE(f.mid(210).startsWith(kExternalLineTitle));
    EXPECT_EQ(f.mid(52, 2), QByteArray("\x01\x00", 2));
    Bytes rec;
    LineRecord(rec, "1", true, 255, 2, 1);
    EXPECT_EQ(f.mid(466), rec.b);
}

TEST_F(LineFile, ReadsAHandBuiltFileAndAppends)
{
    Bytes b;
    b.head("Internal LineDraw file: Orbalyx version 3.0 and later.  Created:any date", 2);
    // The head sizes are floats in the file but whole numbers once read. The halves in the next
    // record show the rounding: 2.5 and 1.5 both become 2.
    LineRecord(b, "2.5", false, 0x00FF00, 2.0f, 0.0f);
    LineRecord(b, "1", true, 0, 2.5f, 1.5f);
    const QString path = Path(QStringLiteral("x.line.bin"));
    WriteAll(path, b.b);
    gUserLines() = std::make_shared<ArrowCollection>();
    auto own = MakeLine("3", true, 1, 0, 0);
    gUserLines()->Add(own, own->Key());
    GetUserLinesFromFile(path);
    GetUserLinesFromFile(path);
    // One own line and two readings of two records make 1 + 2 + 2 = 5.
    ASSERT_EQ(gUserLines()->Count(), 5);
    // Position 1 is the line that was there before, so the records of the first reading are at 2
    // and 3.
    const auto& l = gUserLines()->Item(2);
    EXPECT_EQ(l->Weight(), QStringLiteral("2.5"));
    EXPECT_FALSE(l->Visible());
    EXPECT_EQ(l->Color(), 0x00FF00);
    EXPECT_EQ(l->XStartLon(), -80.0);
    EXPECT_EQ(l->YEndLat(), 42.0);
    EXPECT_EQ(l->DrawStyle(), 0);
    EXPECT_EQ(gUserLines()->Item(3)->HeadPct(), 2);   // 2.5 half to even
    EXPECT_EQ(gUserLines()->Item(3)->HeadBack(), 2);  // 1.5 half to even
    // Positions 2 and 4 come from the same record in the file, yet each reading gives out a new
    // key.
    EXPECT_NE(gUserLines()->Item(2)->Key(), gUserLines()->Item(4)->Key());
}

TEST_F(LineFile, RoundTripGivesEveryMemberButKeyAndStyle)
{
    gUserLines() = std::make_shared<ArrowCollection>();
    auto a = MakeLine("2", false, 0x123456, 2, 1);
    auto b = MakeLine("1.5", true, 7, 0, 3);
    gUserLines()->Add(a, a->Key());
    gUserLines()->Add(b, b->Key());
    const QString path = Path(QStringLiteral("rt.ldf"));
    ASSERT_TRUE(PutUserLinesInFile(path, false));
    // A new collection takes the read lines. The written ones live on through a and b and serve as
    // the reference.
    gUserLines() = std::make_shared<ArrowCollection>();
    GetUserLinesFromFile(path);
    ASSERT_EQ(gUserLines()->Count(), 2);
    for (int i = 1; i <= 2; ++i) {
        const auto& src = i == 1 ? a : b;
        const auto& got = gUserLines()->Item(i);
        EXPECT_EQ(got->Weight(), src->Weight());
        EXPECT_EQ(got->Visible(), src->Visible());
        EXPECT_EQ(got->Color(), src->Color());
        EXPECT_EQ(got->HeadPct(), src->HeadPct());
        EXPECT_EQ(got->HeadBack(), src->HeadBack());
        EXPECT_EQ(got->XStartLon(), src->XStartLon());
        EXPECT_EQ(got->YStartLat(), src->YStartLat());
        EXPECT_EQ(got->XEndLon(), src->XEndLon());
        EXPECT_EQ(got->YEndLat(), src->YEndLat());
        EXPECT_EQ(got->DrawStyle(), 0);
        EXPECT_NE(got->Key(), src->Key());
    }
}

TEST_F(LineFile, ForeignTitlesAndOtherVersionsAddNothing)
{
    gUserLines() = std::make_shared<ArrowCollection>();
    // An earlier version, a small first letter and the title of a label file. Unlike the label
    // reader, which still takes a 2.9 file, the line reader adds nothing from this earlier
    // version.
    for (const char* memo : {"Internal LineDraw file: Orbalyx version 2.0 and later.  Created:",
                             "internal LineDraw file: Orbalyx version 3.0 and later.  Created:",
                             "Internal Map Label file: Orbalyx version 3.1 and later.  Created:"}) {
        Bytes b;
        b.head(memo, 1);
        LineRecord(b, "1", true, 0, 0, 0);
        WriteAll(Path(QStringLiteral("f.ldf")), b.b);
        GetUserLinesFromFile(Path(QStringLiteral("f.ldf")));
    }
    EXPECT_EQ(gUserLines()->Count(), 0);
}

TEST_F(LineFile, ArrowHeadCorners)
{
    // Corners of a head of size 1 at 15 degrees: sin 15 = 0.2588, cos 15 = 0.9659.
    struct Case {
        // The line runs from (x1, y1) to (x2, y2) with the head at the second point; the c fields
        // are the two expected corners.
        float x1, y1, x2, y2;
        float c1x, c1y, c2x, c2y;
    };
    // In the first case the tip is at (10, 0), so the corners lie 0.9659 behind it, at 10 - 0.9659
    // = 9.0341, and 0.2588 to either side. In the last case both ends coincide and there is no
    // direction: the head is laid out as for a line towards greater y, as in the third case.
    const Case cases[] = {
        {0, 0, 10, 0, 9.0341f, -0.2588f, 9.0341f, 0.2588f},
        {10, 0, 0, 0, 0.9659f, 0.2588f, 0.9659f, -0.2588f},
        {0, 0, 0, 10, 0.2588f, 9.0341f, -0.2588f, 9.0341f},
        {0, 10, 0, 0, -0.2588f, 0.9659f, 0.2588f, 0.9659f},
        {0, 0, 0, 0, 0.2588f, -0.9659f, -0.2588f, -0.9659f},
    };
    for (const auto& c : cases) {
        float a = 0, b = 0, d = 0, e = 0;
        ArrowHead(1.0f, 15.0f, c.x1, c.y1, c.x2, c.y2, a, b, d, e);
        // The expected corners have four decimals, which puts them up to 0.00005 off, so the
        // margin is just above that.
        EXPECT_NEAR(a, c.c1x, 1e-4) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
        EXPECT_NEAR(b, c.c1y, 1e-4);
        EXPECT_NEAR(d, c.c2x, 1e-4);
        EXPECT_NEAR(e, c.c2y, 1e-4);
    }
}

// A job file may hold the most records a head can count (32,767 labels and as
// many lines); loading them costs time in proportion to their number: four
// times the records take about four times as long (every key used to be
// compared with every key before it).
TEST_F(LabelFile, FullFilesLoadInLinearTime)
{
    // The largest value of a signed 16-bit count.
    constexpr int kRecords = 32767;
    // The line collection may not exist yet, and both clearing and writing lines need one.
    if (!gUserLines())
        gUserLines() = std::make_shared<ArrowCollection>();
    // Writes n labels and n lines into files of their own and gives back the
    // load of those files.
    auto write = [&](int records) -> std::function<void()> {
        const QString labels = Path(QStringLiteral("full%1.mlf").arg(records));
        const QString lines = Path(QStringLiteral("full%1.ldf").arg(records));
        // Starts from empty lists, so the files hold exactly the number of records asked for,
        // whatever an earlier round left.
        gMapLabels().Clear();
        gUserLines()->Clear();
        for (int i = 0; i < records; ++i) {
            auto l = std::make_shared<clsMapLabel>();
            l->SetKey(modArrows::NextJobKey());
            l->SetText(QStringLiteral("L%1").arg(i));
            gMapLabels().Add(l, l->Key());
            auto a = std::make_shared<clsArrow>();
            a->SetKey(modArrows::NextJobKey());
            gUserLines()->Add(a, a->Key());
        }
        EXPECT_TRUE(PutMapLabelsInFile(labels, false));
        EXPECT_TRUE(PutUserLinesInFile(lines, false));
        // The paths are captured by value because the load runs after this function has returned.
        // It clears both lists first, so repeated loads do not pile up and each starts from the
        // same state.
        return [labels, lines] {
            gMapLabels().Clear();
            gUserLines()->Clear();
            GetMapLabelsFromFile(labels);
            GetUserLinesFromFile(lines);
        };
    };
    // A quarter of the limit is 8191 records, and four times that is 32764, which a head can still
    // count.
    EXPECT_LT(testsupport::GrowthRatio(kRecords / 4, write), testsupport::kLinearGrowthBound);

    // The first call writes the files and returns the load; the second pair of brackets runs it.
    write(kRecords)();
    ASSERT_EQ(gMapLabels().Count(), kRecords);
    ASSERT_EQ(gUserLines()->Count(), kRecords);
    EXPECT_EQ(gMapLabels().Item(kRecords)->Text(), QStringLiteral("L%1").arg(kRecords - 1));
    // Keys are given out anew on loading, so the last key has to be taken from the collection.
    // Finding it at the last position shows that look-up by key holds at full size.
    const QString lastKey = gUserLines()->Item(kRecords)->Key();
    EXPECT_EQ(gUserLines()->IndexOfKey(lastKey), kRecords);
}

namespace {

// The bytes with the double at `offset` replaced (little-endian, as the
// layouts store it).
QByteArray WithDouble(QByteArray bytes, qsizetype offset, double value)
{
    // The value goes through the same byte writer as the records, so its byte order matches
    // theirs.
    Bytes d;
    d.f64(value);
    // Eight bytes replace eight, so later offsets stay valid. The array came in by value, and the
    // caller's own bytes are not changed.
    bytes.replace(offset, 8, d.b);
    return bytes;
}

QByteArray Noise(int n)
{
    QByteArray b;
    // The pattern is the same on every run. As 131 is odd, it goes through all 256 byte values
    // before it repeats.
    for (int i = 0; i < n; ++i)
        b.append(static_cast<char>((i * 131 + 17) % 256));
    return b;
}

}  // namespace

// The user's own import of a label or line file says what is wrong with a
// damaged one (random bytes, a record off the globe, a cut file); the silent
// form of the job's own files stays silent. A record off the globe refuses
// the whole file.
TEST_F(LabelFile, TheUsersImportSaysWhatIsWrong)
{
    Bytes labels;
    labels.head("External Map Label file: Orbalyx version 3.1 and later.  Created:x", 2);
    LabelRecord(labels, "one", "Arial", true);
    LabelRecord(labels, "two", "Arial", true);
    // The second record's YLat: 466 + one record (64 + 3 + 5) + 16 + 3 + 8.
    const qsizetype secondLat = 466 + (64 + 3 + 5) + 16 + 3 + 8;
    Bytes lines;
    lines.head("External LineDraw file: Orbalyx version 3.0 and later.  Created:x", 1);
    LineRecord(lines, "1", true, 255, 2, 1);
    // XStartLon of the one record: 466 + 2 + 1.
    const qsizetype firstLon = 466 + 2 + 1;

    // An empty text in says means that no problem may be reported; added is the number of items
    // the file should leave in its collection.
    struct Case {
        const char* what;
        bool isLabels;
        QByteArray content;
        const char* says;
        int added;
    };
    // Two kinds of damage end differently. A latitude of 95 in the second label refuses the file,
    // so the sound first label is not added either, while a file cut short keeps the label before
    // the cut. The limit itself is allowed: 90 passes, 95 does not.
    const Case cases[] = {
        {"labels: random bytes", true, Noise(900), "Not a map label file", 0},
        {"labels: shorter than a head", true, Noise(40), "Not a map label file", 0},
        {"labels: latitude 95", true, WithDouble(labels.b, secondLat, 95.0), "Label 2 of 2 lies off the globe", 0},
        {"labels: cut short", true, labels.b.left(labels.b.size() - 5), "1 label(s) before the damage", 1},
        // The pole itself is a place: taken without a word.
        {"labels: at the north pole", true, WithDouble(labels.b, secondLat, 90.0), "", 2},
        {"lines: random bytes", false, Noise(900), "Not a map line/arrow file", 0},
        {"lines: longitude -200", false, WithDouble(lines.b, firstLon, -200.0), "Line 1 of 1 has an end off the globe",
         0},
    };
    for (const Case& c : cases) {
        // Every case starts from an empty layer, so the count afterwards comes from this file
        // alone.
        ResetDrawLayer();
        const QString path = Path(QStringLiteral("user.bin"));
        WriteAll(path, c.content);
        QString problem;
        if (c.isLabels)
            GetMapLabelsFromFile(path, &problem);
        else
            GetUserLinesFromFile(path, &problem);
        if (*c.says)
            EXPECT_TRUE(problem.contains(QString::fromLatin1(c.says))) << c.what << ": " << problem.toStdString();
        else
            EXPECT_TRUE(problem.isEmpty()) << c.what << ": " << problem.toStdString();
        // After a reset the line collection may be missing, and a refused file need not create it;
        // that counts as 0.
        const int count = c.isLabels ? gMapLabels().Count() : (gUserLines() ? gUserLines()->Count() : 0);
        EXPECT_EQ(count, c.added) << c.what;
        // The job's own files keep the silent form.
        ResetDrawLayer();
        if (c.isLabels)
            GetMapLabelsFromFile(path);
        else
            GetUserLinesFromFile(path);
        // Without a place for the problem text, the same damaged file must not lead to a message
        // on the screen.
        EXPECT_TRUE(msg->asked().empty()) << c.what;
    }
    // A sound file says nothing.
    ResetDrawLayer();
    // The undamaged bytes the label cases were made from: both labels load and the problem text
    // stays empty, so the reports above come from the damage.
    WriteAll(Path(QStringLiteral("good.mlf")), labels.b);
    QString problem;
    GetMapLabelsFromFile(Path(QStringLiteral("good.mlf")), &problem);
    EXPECT_TRUE(problem.isEmpty());
    EXPECT_EQ(gMapLabels().Count(), 2);
}
