/*
 * Checks the binary files that hold field points and value keys, and the conversion of comma- and
 * tab-separated text into points. Files are tested by writing and reading back, and also byte by
 * byte, because a round trip alone would not notice the writer and the reader changing the layout
 * together. Damaged bytes must raise FieldFileError, while a sound file of the other kind only
 * gives an empty result. The text tests separate lines that are dropped silently from lines that
 * are refused with a message.
 */
#include "components/mapdata/fielddata/FieldFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>

using namespace fielddata;

namespace {

// Builds n points that differ in place, value, stereo flag and RDS fields, so that a lost,
// repeated or swapped record shows in a comparison.
FieldDataType Sample(int n)
{
    FieldDataType d;
    for (int i = 0; i < n; ++i) {
        FieldTestDataType p;
        p.Lat = 47 + i * 0.01;
        p.Lon = -122 - i * 0.01;
        p.Val = 60 + i;
        p.Freq = 94.1f;
        p.Stereo = i % 2 == 1;
        p.RDS.PI = QString::number(4000 + i);
        p.RDS.Qual = static_cast<std::int16_t>(i);
        p.DARC.ErrorRate = 0.5;
        d.Data.push_back(p);
    }
    // NumRecs is the index of the last point, not the number of points: 10 points give 9.
    d.NumRecs = n - 1;
    return d;
}

// Little-endian field builders for hand-made files.
void I16(QByteArray& b, std::int16_t v) { b.append(reinterpret_cast<const char*>(&v), 2); }
void I32(QByteArray& b, std::int32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); }
void F64(QByteArray& b, double v) { b.append(reinterpret_cast<const char*>(&v), 8); }
void Str(QByteArray& b, const char* s)
{
    // A string is a 16-bit length and then its bytes with no closing zero, so an empty one is just
    // two zero bytes.
    I16(b, static_cast<std::int16_t>(std::strlen(s)));
    b.append(s);
}

}  // namespace

TEST(FieldFiles, DataFileRoundTripsAndKeepsItsLayout)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("drive1.bin");
    // Bounds go north, south, east, west.
    DataFileHeader h{{47.1, 46.9, -121.9, -122.2}, "dB(mW)", "/in/drive1.csv", 1, 0, 2};
    const FieldDataType d = Sample(10);
    WriteFDFile(path, h, d);

    const FieldDataType back = GetFDData(path);
    EXPECT_EQ(back.NumRecs, 9);
    ASSERT_EQ(back.Data.size(), 10u);
    // Compares whole records with no tolerance, so the doubles and the nested RDS and DARC parts
    // must come back exactly.
    EXPECT_EQ(back.Data, d.Data);
    EXPECT_EQ(GetFDBounds(path), h.Bounds);

    // Info record by hand: NumRecs at 0, NLat at 4, banner count at 36.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    EXPECT_EQ(qFromLittleEndian<qint32>(b.constData()), 9);
    double nlat;
    std::memcpy(&nlat, b.constData() + 4, 8);
    EXPECT_EQ(nlat, 47.1);
    // NumRecs takes 4 bytes and the four bounds 32, which puts the banner's length at 36 and its
    // text at 38.
    EXPECT_EQ(qFromLittleEndian<quint16>(b.constData() + 36), std::strlen(kDataBanner));
    EXPECT_EQ(b.mid(38, 48), QByteArray(kDataBanner));
    // The content record ends with NumRecs, after the label, after 11 elements.
    EXPECT_EQ(qFromLittleEndian<qint32>(b.constData() + b.size() - 4), 9);
}

TEST(FieldFiles, ReplacesALongerFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.bin");
    WriteFDFile(path, {}, Sample(50));
    const qint64 longer = QFileInfo(path).size();
    // Writing 2 points over 50 must leave nothing of the old tail, since the last index is looked
    // for in the file's final four bytes.
    WriteFDFile(path, {}, Sample(2));
    EXPECT_LT(QFileInfo(path).size(), longer);
    EXPECT_EQ(GetFDData(path).NumRecs, 1);
}

TEST(FieldFiles, RefusesMorePointsThanTheHeadCountsBeforeWriting)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("big.bin");
    EXPECT_THROW(WriteFDFile(path, {}, Sample(kMaxPoints + 1)), FieldFileError);
    EXPECT_FALSE(QFile::exists(path));
    FieldDataType none;
    // By the last-index rule, -1 stands for a set with no points, and such a set cannot be
    // written.
    none.NumRecs = -1;
    EXPECT_THROW(WriteFDFile(path, {}, none), FieldFileError);
    // The limit itself is still allowed; only one point more is refused.
    EXPECT_NO_THROW(WriteFDFile(path, {}, Sample(kMaxPoints)));
    EXPECT_EQ(GetFDData(path).NumRecs, kMaxPoints - 1);
}

TEST(FieldFiles, KeyFileRoundTripsAndKindsAreTold)
{
    QTemporaryDir dir;
    const QString key = dir.filePath("Night drive.val"), data = dir.filePath("d.bin");
    ValueKeyType t = FactoryValueKey();
    t.Name = "Night drive";
    // Colours are signed, and a negative one has to survive the round trip.
    t.Color[3] = -1;
    t.GreaterThan = {20, 10, 0, -10, -20, -30, -40};
    PutValueData(key, t);
    DataFileHeader h;
    h.Bounds = {1, 0, 1, 0};
    WriteFDFile(data, h, Sample(3));

    ValueKeyType back;
    ASSERT_TRUE(GetValueData(key, back));
    EXPECT_EQ(back.Name, t.Name);
    EXPECT_EQ(back.GreaterThan, t.GreaterThan);
    EXPECT_EQ(back.Color, t.Color);
    EXPECT_EQ(back.IntColor, t.IntColor);
    EXPECT_EQ(back.BestServerMax, 54);

    // A data file is no key file and the reverse: table unchanged, empty set.
    ValueKeyType untouched = FactoryValueKey();
    // The wrong kind of file is reported by the return value, without an exception, and the
    // caller's table keeps what it had.
    EXPECT_FALSE(GetValueData(data, untouched));
    EXPECT_EQ(untouched.Name, "Default");
    const FieldDataType none = GetFDData(key);
    // The empty Data is what tells that nothing was read: NumRecs is 0 here, but it is also 0 for
    // a set of one point.
    EXPECT_TRUE(none.Data.empty());
    EXPECT_EQ(none.NumRecs, 0);
    EXPECT_EQ(GetFDBounds(key), BoundaryViewType{});
}

TEST(FieldFiles, KeyFileTableByHand)
{
    // A key file built field by field: info, head, then the 86-byte table.
    QByteArray b;
    // The info record has the same shape as a data file's: a 4-byte integer, four doubles and then
    // the banner, here the one for keys.
    I32(b, 0);
    for (int i = 0; i < 4; ++i)
        F64(b, 0);
    Str(b, kKeyBanner);
    Str(b, "");
    Str(b, "User Data");
    for (int i = 0; i < 3; ++i)
        I16(b, 0);
    Str(b, "x");
    Str(b, "y");
    I16(b, 0);
    Str(b, "");
    // None of these 64 bytes reaches a field checked below, but the reader has to step over
    // exactly that many to find the strings and the table.
    b.append(QByteArray(64, '\xff'));
    Str(b, "k.val");
    Str(b, "memo");
    Str(b, "Hand");
    Str(b, "dB(mW)");
    // From here the order and the width of each number matter: thresholds are 16-bit and colours
    // 32-bit, and one wrong width shifts everything after it.
    for (std::int16_t g : {9, 8, 7, 6, 5, 4, 3})
        I16(b, g);
    for (std::int32_t c : {1, 2, 3, 4, 5, 6, -1})
        I32(b, c);
    for (int i = 0; i < 6; ++i)
        I16(b, 1);
    I16(b, 54);
    I32(b, 0xFF0000);
    for (std::int16_t v : {-20, -12, 6, 9, 20})
        I16(b, v);
    for (std::int32_t c : {7, 8, 9})
        I32(b, c);
    ValueKeyType t;
    ASSERT_TRUE(ParseValueData(b, "hand", t));
    EXPECT_EQ(t.Name, "Hand");
    EXPECT_EQ(t.Units, "dB(mW)");
    EXPECT_EQ(t.GreaterThan[6], 3);
    EXPECT_EQ(t.Color[6], -1);
    EXPECT_EQ(t.Adj3Moderate, 20);
    // This is the last number in the table, so a right value here shows that no earlier field was
    // read too long or too short.
    EXPECT_EQ(t.IntColor[2], 9);
    // Cut anywhere inside the table: named, never read past the end.
    EXPECT_THROW(ParseValueData(b.left(b.size() - 1), "hand", t), FieldFileError);
}

TEST(FieldFiles, DamagedDataFilesAreRefused)
{
    const QByteArray good = EncodeFDFile("g.bin", {}, Sample(4));
    const qsizetype tail = good.size();
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    QByteArray hugeCount = good;
    // The descriptor follows the head; find it as the 1-dimension marker
    // right before the count of 5 (4 points and the spare).
    const qsizetype desc = good.indexOf(QByteArray::fromHex("0100" "05000000" "00000000"));
    // A failed search gives -1, and the write below would then land on byte 1, inside the info
    // record, and damage something other than the count.
    ASSERT_GT(desc, 0);
    // Skips the two marker bytes and changes only the count, so the head claims 2147483647
    // elements while the bytes for 5 follow.
    qToLittleEndian<qint32>(0x7FFFFFFF, hugeCount.data() + desc + 2);
    QByteArray badLast = good;
    // Four points and the spare take indexes 0 to 4, so a last index of 6 points outside them. The
    // undamaged value is 3.
    qToLittleEndian<qint32>(6, badLast.data() + tail - 4);
    // The first cut leaves one byte of the closing last index; the second stops after 20 bytes,
    // between the second and third of the four bounds.
    const Case cases[] = {{"cut", good.left(tail - 3)},
                          {"cut in the info", good.left(20)},
                          {"huge count", hugeCount},
                          {"last index past the stored", badLast}};
    for (const Case& c : cases)
        EXPECT_THROW(ParseFDData(c.bytes, "x.bin"), FieldFileError) << c.what;
    // The undamaged bytes still parse, so the refusals above come from the damage and not from the
    // sample.
    EXPECT_EQ(ParseFDData(good, "g.bin").NumRecs, 3);
}

// A field is taken only when it is all one number; a line with another field is not taken, and
// is named with its field and the text as it stands.
TEST(FieldFiles, AFieldThatIsNotANumberRefusesItsLine)
{
    struct Case {
        const char* data;  // the Data field of the file's second line
        double value;      // what it reads as, when taken
        const char* said;  // the refusal, or "" when taken
    };
    // A lenient parser would read "2OOO", written with letters, as 2 and "5abc" as 5. Signs and
    // surrounding blanks are accepted, but 1e-400 is refused because a double would turn it into
    // 0.
    const Case cases[] = {
        {"2OOO", 0, "Line 2, field 3 (Data) is not a number: \"2OOO\""},
        {"00x10", 0, "Line 2, field 3 (Data) is not a number: \"00x10\""},
        {"5abc", 0, "Line 2, field 3 (Data) is not a number: \"5abc\""},
        {"+95", 95, ""},
        {"\t95 ", 95, ""},
        {"1e-400", 0, "Line 2, field 3 (Data) is a number too small to hold (not 0): \"1e-400\""},
        {"1e400", 0, "Line 2, field 3 (Data) is a number too large to hold: \"1e400\""},
    };
    for (const Case& c : cases) {
        // The first line is sound in each case, which shows that a refusal costs only its own line
        // and that the message counts lines from 1.
        const QByteArray text = QByteArray("-122.30,47.60,55.5,94.1\n-121.85,47.15,") + c.data + ",94.1\n";
        // The arguments are the columns of latitude, longitude, data and frequency, counted from
        // 0, whereas messages count fields from 1: column 2 is reported as field 3.
        const ConvertedInput in = ConvertUserText(text, 1, 0, 2, 3);
        if (*c.said) {
            ASSERT_EQ(in.Points.size(), 1u) << c.data;
            EXPECT_EQ(in.Refused, std::vector<std::string>{c.said}) << c.data;
        } else {
            ASSERT_EQ(in.Points.size(), 2u) << c.data;
            EXPECT_DOUBLE_EQ(in.Points[1].Val, c.value) << c.data;
            EXPECT_TRUE(in.Refused.empty()) << c.data;
        }
    }
    // A receiver export's value field is read the same way.
    const ConvertedInput r = ConvertReceiverText("-82500000\t35250000\t0\t0\t0\t0\t0\t0\t101.5\t63.5dB\n", 1);
    EXPECT_TRUE(r.Points.empty());
    EXPECT_EQ(r.Refused, std::vector<std::string>{"Line 1, field 10 (Value) is not a number: \"63.5dB\""});
}

TEST(FieldFiles, NumericText)
{
    EXPECT_TRUE(IsNumericText(" -82500000 "));
    // The whole text has to be a number; leading digits are not enough.
    EXPECT_FALSE(IsNumericText("12abc"));
    EXPECT_FALSE(IsNumericText(""));
}

TEST(FieldFiles, UserTextConversion)
{
    const QByteArray text = "-122.30,47.60,55.5,94.1\n"
                            "\n"
                            "  -122.10,47.70,60,94.1  \n"
                            ",47.0,1,1\n"           // empty longitude: skipped
                            "-122,47,1\n"           // too few fields: skipped
                            "abc,xyz,3,88.1\n"      // no numbers: refused
                            "-122,90,1,1\n"         // on the pole: dropped
                            "-180,10,1,1\n"         // on the meridian: dropped
                            "-121.5,46.9,1e999,1\n"; // overflow: refused
    // Of the nine lines, two are kept and two refused; the blank one, the two skipped and the two
    // dropped leave no message.
    const ConvertedInput c = ConvertUserText(text, 1, 0, 2, 3);
    ASSERT_EQ(c.Points.size(), 2u);
    EXPECT_DOUBLE_EQ(c.Points[0].Lat, 47.6);
    EXPECT_DOUBLE_EQ(c.Points[0].Lon, -122.3);
    EXPECT_DOUBLE_EQ(c.Points[0].Val, 55.5);
    EXPECT_FLOAT_EQ(c.Points[0].Freq, 94.1f);
    // Only kept points widen the bounds. Had the line on the pole counted, north would be 90 and
    // not 47.7.
    EXPECT_EQ(c.Bounds, (BoundaryViewType{47.7, 47.6, -122.1, -122.3}));
    EXPECT_EQ(c.Refused, (std::vector<std::string>{"Line 6, field 2 (Lat) is not a number: \"xyz\"",
                                                   "Line 9, field 3 (Data) is a number too large to hold: \"1e999\""}));
    // A negative column names no field: refused, not read as no line.
    EXPECT_THROW(ConvertUserText(text, -1, 0, 2, 3), std::out_of_range);
    // A column that a line does not reach only skips that line, but column 256 is out of range for
    // the call itself and throws.
    EXPECT_THROW(ConvertUserText(text, 1, 0, 2, 256), std::out_of_range);
}

TEST(FieldFiles, ReceiverConversion)
{
    // Format 1: freq in 8, value in 9; format 2: freq in 7, value in 8.
    const QByteArray nav100 = "-82500000\t35250000\t0\t0\t0\t0\t0\t0\t101.5\t63.5\t1\t4660\t1.0\t-1\t2\t1\t2.5\t0.125\n"
                              "-82000000\t35000000\n"
                              "x\t35000000\t1\n";
    // The second line has nothing but coordinates and is still taken; the third, whose first field
    // is no number, gives no point.
    const ConvertedInput a = ConvertReceiverText(nav100, 1);
    ASSERT_EQ(a.Points.size(), 2u);
    const FieldTestDataType& p = a.Points[0];
    // Coordinates come as whole millionths of a degree, longitude first: -82500000 is -82.5.
    EXPECT_DOUBLE_EQ(p.Lon, -82.5);
    EXPECT_DOUBLE_EQ(p.Lat, 35.25);
    EXPECT_FLOAT_EQ(p.Freq, 101.5f);
    EXPECT_DOUBLE_EQ(p.Val, 63.5);
    EXPECT_TRUE(p.Stereo);
    EXPECT_EQ(p.RDS.PI, "4660");
    EXPECT_TRUE(p.RDS.TA);
    EXPECT_FALSE(p.RDS.TP);
    EXPECT_FALSE(p.RDS.MS);
    EXPECT_TRUE(p.DARC.Decoded);
    EXPECT_EQ(p.RDS.Qual, 2);   // 2.5 to even
    EXPECT_DOUBLE_EQ(p.DARC.ErrorRate, 0.125);
    const FieldTestDataType& two = a.Points[1];
    // Fields that the short line lacks read as zero or false, and the PI code, being text, as "0".
    EXPECT_EQ(two.Val, 0);
    EXPECT_EQ(two.Freq, 0);
    EXPECT_EQ(two.RDS.PI, "0");
    EXPECT_FALSE(two.Stereo);

    const QByteArray navHd = "-82500000\t35250000\t0\t0\t0\t0\t0\t99.9\t70\t5\n";
    // The format number picks the columns. Read as format 1, this line would give 70 as the
    // frequency and 5 as the value.
    const ConvertedInput b = ConvertReceiverText(navHd, 2);
    ASSERT_EQ(b.Points.size(), 1u);
    EXPECT_FLOAT_EQ(b.Points[0].Freq, 99.9f);
    EXPECT_DOUBLE_EQ(b.Points[0].Val, 70);
}
