// Antenna pattern records, files and the pattern analysis report.
#include "TerrainFixture.h"

#include "app/core/modErrorTrap.h"
#include "app/terrain/AntPatternReport.h"
#include "app/terrain/patterns/AntPatterns.h"
#include "platform/ui/Dialogs.h"

using namespace modPropagation;

namespace {

// Gives all the azimuths one value, so a test only has to set those it is about.
AntPattern Constant(float v)
{
    AntPattern p;
    p.fill(v);
    return p;
}

// A file that cannot be opened reads as empty, the same as a file of no bytes; callers that need
// the difference check for existence or for a non-empty result.
QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST_F(TerrainTest, PatternGroupPacksIntoTenBitFields)
{
    AntPattern p = Constant(1.0f);
    // Four values fill five bytes exactly, so these four exercise each bit offset a field can
    // start at.
    p[0] = 1.0f, p[1] = 0.5f, p[2] = 0.25f, p[3] = 0.125f;
    const auto r = antpat::PackAntPatRecord(0x01020304, p);
    // The number comes first, low byte first. The values follow as thousandths in ten bits each,
    // lowest bits first: 1000 is 0x3E8, giving E8 and leaving binary 11; 500 shifted left by 2
    // plus that 3 is 0x7D3, giving D3 and leaving 7; 250 and 125 continue as A7, 4F, 1F.
    const std::uint8_t want[] = {0x04, 0x03, 0x02, 0x01, 0xE8, 0xD3, 0xA7, 0x4F, 0x1F};
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_EQ(r[i], want[i]) << i;
    std::int32_t n = 0;
    const AntPattern back = antpat::UnpackAntPatRecord(r, &n);
    EXPECT_EQ(n, 0x01020304);
    EXPECT_EQ(back[3], 0.125f);
    // Ten bits hold at most 1023, so 1.023 is the largest value that can be stored; 1.024 and
    // negative values throw instead of spilling into the neighbouring field.
    EXPECT_THROW(antpat::PackAntPatRecord(1, Constant(1.024f)), std::out_of_range);
    EXPECT_THROW(antpat::PackAntPatRecord(1, Constant(-0.01f)), std::out_of_range);
}

TEST_F(TerrainTest, PatternValuesRoundTripInThousandths)
{
    const QString file = path("p.pat");
    struct Case {
        float in, out;
    };
    // The last two are exact ties in binary, 62.5 and 187.5 thousandths, and go to the even
    // neighbour: 62 and 188. Rounding halves up would give 0.063 for the first.
    const Case cases[] = {{0.5f, 0.5f},      {1.0f, 1.0f},       {1.023f, 1.023f},
                          {0.8254f, 0.825f}, {0.0625f, 0.062f}, {0.1875f, 0.188f}};
    AntPattern p = Constant(1.0f);
    // Steps of 7 put the cases at azimuths 0, 7, 14, 21, 28 and 35, which between them use all
    // four bit offsets within a five-byte group.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        p[i * 7] = cases[i].in;
    for (const std::int32_t num : {10, 20, 30})
        modFMdb::PutAntPat(file, num, p);
    // A record is 4 bytes of number plus 360 values of 10 bits, 450 bytes, so 454 in all.
    EXPECT_EQ(QFileInfo(file).size(), 3 * 454);
    AntPattern got{};
    GetAntPat(file, 20, got);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_FLOAT_EQ(got[i * 7], cases[i].out) << cases[i].in;
    // Refused value: nothing written, reported.
    modFMdb::PutAntPat(file, 40, Constant(2.0f));
    // The throw from packing does not reach the caller of PutAntPat: it becomes a message, and the
    // three earlier records stay as they were.
    EXPECT_EQ(QFileInfo(file).size(), 3 * 454);
    EXPECT_FALSE(msg->asked().empty());
}

TEST_F(TerrainTest, PatternLookupNotFoundOmniAndApf)
{
    const QString file = path("fcc.pat");
    for (const std::int32_t num : {10, 20, 30})
        modFMdb::PutAntPat(file, num, Constant(0.5f));
    AntPattern got{};
    // The missing numbers lie below, between and above the stored ones. Not found is told by -1 at
    // azimuth 0 with 1 elsewhere, so a caller must test element 0 before using the pattern.
    for (const std::int32_t missing : {5, 25, 35}) {
        // Refilled on each pass so that values left from the previous lookup cannot pass for a
        // result.
        got.fill(0.3f);
        GetAntPat(file, missing, got);
        EXPECT_EQ(got[0], -1.0f) << missing;
        EXPECT_EQ(got[1], 1.0f) << missing;
        EXPECT_EQ(got[359], 1.0f) << missing;
    }
    for (const std::int32_t present : {10, 30}) {
        GetAntPat(file, present, got);
        EXPECT_EQ(got[0], 0.5f) << present;
    }
    // Number 0 outside an ".apf" file: omnidirectional, the file not opened.
    GetAntPat(path("none.pat"), 0, got);
    EXPECT_EQ(got[0], 1.0f);
    EXPECT_TRUE(msg->asked().empty());
    // An ".apf" file's single record is number 0; "APF" in capitals is not one.
    modFMdb::PutAntPat(path("x.apf"), 0, Constant(0.25f));
    GetAntPat(path("x.apf"), 0, got);
    EXPECT_EQ(got[100], 0.25f);
    QFile::copy(path("x.apf"), path("x.APF"));
    GetAntPat(path("x.APF"), 0, got);
    // 1.0 instead of the stored 0.25 shows that the suffix test is case-sensitive and number 0
    // fell back to omnidirectional.
    EXPECT_EQ(got[100], 1.0f);
    // A missing file is named once with what to do, not through the error
    // trap, and gives the not-found pattern, never the caller's previous
    // values.
    got.fill(0.7f);
    GetAntPat(path("missing.pat"), 12, got);
    EXPECT_EQ(got[0], -1.0f);
    EXPECT_EQ(got[200], 1.0f);
    // A different number in the same missing file adds no second message.
    GetAntPat(path("missing.pat"), 13, got);
    ASSERT_EQ(msg->asked().size(), 1u);
    const QString said = msg->asked().front().text;
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(path("missing.pat")))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("Tools > Select Database..."))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("Error Number"))) << said.toStdString();
    EXPECT_EQ(modErrorTrap::ErrorRate(), 0);
}

// The program's own pattern and description files do not ship: absent, they
// read as files without a record, naming nothing.
TEST_F(TerrainTest, TheProgramsOwnPatternFilesAbsentHoldNoPattern)
{
    ASSERT_FALSE(QFileInfo::exists(ProgramPatternFile()));
    AntPattern got{};
    got.fill(0.3f);
    GetAntPat(ProgramPatternFile(), 217, got);
    EXPECT_EQ(got[0], -1.0f);
    EXPECT_EQ(got[1], 1.0f);
    std::int32_t number = 217;
    std::string make = "ERI", model = "SHPX";
    GetAntDescript(ProgramDescriptionFile(), number, make, model);
    // The number is also an output: for a record not found it becomes the largest number in the
    // file plus 1, here 0 + 1, and make and model are cleared.
    EXPECT_EQ(number, 1);
    EXPECT_TRUE(make.empty() && model.empty());
    EXPECT_TRUE(msg->asked().empty()) << msg->asked().front().text.toStdString();
    EXPECT_EQ(modErrorTrap::ErrorRate(), 0);
}

TEST_F(TerrainTest, DeletingPatternsKeepsOrderAndABackup)
{
    const QString file = path("LocalAntData.lpf");
    for (const std::int32_t num : {2000000001, 2000000002, 2000000003})
        modFMdb::PutAntPat(file, num, Constant(0.5f));
    const QByteArray before = FileBytes(file);
    DelAntPat(file, 2000000009);  // not there, no record 0: unchanged, no backup
    EXPECT_EQ(FileBytes(file), before);
    EXPECT_FALSE(QFileInfo::exists(file + ".bak"));
    DelAntPat(file, 2000000003);
    EXPECT_EQ(QFileInfo(file).size(), 2 * 454);
    // The backup holds the whole file as it was before the deletion, all three records.
    EXPECT_EQ(FileBytes(file + ".bak"), before);
    AntPattern got{};
    GetAntPat(file, 2000000002, got);
    EXPECT_EQ(got[0], 0.5f);
    GetAntPat(file, 2000000003, got);
    EXPECT_EQ(got[0], -1.0f);
    // Records numbered 0 or below are dropped by a rewrite.
    const QString mixed = path("mixed.pat");
    for (const std::int32_t num : {-4, 0, 7, 9})
        modFMdb::PutAntPat(mixed, num, Constant(0.5f));
    // Of the four records only 7 survives: 9 is the one asked for, while -4 and 0 go because the
    // file is rewritten. That leaves 454 bytes.
    DelAntPat(mixed, 9);
    EXPECT_EQ(QFileInfo(mixed).size(), 454);
    GetAntPat(mixed, 7, got);
    EXPECT_EQ(got[0], 0.5f);
    DelAntPat(path("empty.pat"), 1);  // missing file: reported, nothing made
    EXPECT_FALSE(QFileInfo::exists(path("empty.pat")));
}

TEST_F(TerrainTest, DescriptionsAndLocalNumbering)
{
    // The offset of 2,000,000,000 applies to the file named here; fcc.fam below gets plain
    // numbers.
    Globals().gLocalAntDescPath = path("LocalAntData.fam");
    // The temporary QFile closes at the end of the statement, leaving an empty file that exists.
    QFile(path("LocalAntData.fam")).open(QIODevice::WriteOnly);
    std::int32_t n = 0;
    std::string make = "x", model = "y";
    GetAntDescript(path("LocalAntData.fam"), n, make, model);
    // No record yet, so the largest number is 0: 0 + 1 + 2,000,000,000.
    EXPECT_EQ(n, 2000000001);
    EXPECT_TRUE(make.empty());
    EXPECT_TRUE(model.empty());
    PutAntDescript(path("LocalAntData.fam"), 5, "JAMPRO", "Panel");
    // 4 bytes of number, 3 of make and 60 of model. A longer make is cut to three letters and a
    // shorter model is padded with spaces, which reading back does not trim.
    EXPECT_EQ(QFileInfo(path("LocalAntData.fam")).size(), 67);
    n = 5;
    GetAntDescript(path("LocalAntData.fam"), n, make, model);
    // A record that is found has the offset added to its number too, so the value returned differs
    // from the 5 passed in.
    EXPECT_EQ(n, 2000000005);
    EXPECT_EQ(make, "JAM");
    EXPECT_EQ(model, "Panel" + std::string(55, ' '));
    PutAntDescript(path("LocalAntData.fam"), 2000000004, "ERI", "");
    n = 77;
    GetAntDescript(path("LocalAntData.fam"), n, make, model);
    EXPECT_EQ(n, 2000000005);  // above 9,999,998: no offset
    // Another description file: the largest number + 1, no offset.
    PutAntDescript(path("fcc.fam"), 1234, "SHI", "6810");
    n = 99;
    GetAntDescript(path("fcc.fam"), n, make, model);
    EXPECT_EQ(n, 1235);
}

TEST_F(TerrainTest, FillingMissingAzimuths)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, float>> defined;
        std::vector<std::pair<int, float>> want;
    };
    const Case cases[] = {
        {"only azimuth 0", {{0, 0.8f}}, {{1, 0.8f}, {180, 0.8f}, {359, 0.8f}}},
        {"0 and 180", {{0, 1.0f}, {180, 0.0f}}, {{90, 0.5f}, {270, 0.5f}, {180, 0.0f}}},
        {"last defined 350", {{0, 1.0f}, {350, 0.5f}}, {{351, 0.55f}, {355, 0.75f}, {359, 0.95f}}},
    };
    for (const Case& c : cases) {
        // Azimuth a sits at index a + 1 and -1 marks it undefined. Index 0 is no azimuth but a
        // status: it stays 0 on success and becomes -1 when the pattern cannot be filled.
        std::array<float, 361> v;
        v.fill(-1.0f);
        v[0] = 0.0f;
        for (auto [az, val] : c.defined)
            v[static_cast<std::size_t>(az + 1)] = val;
        // Gaps are filled linearly, and the last one wraps round to azimuth 0. From 0.5 at 350 to
        // 1.0 at 360 the step is 0.05 per degree, so 351 gives 0.55 and 359 gives 0.95.
        FillInAntPattern(v);
        EXPECT_EQ(v[0], 0.0f) << c.what;
        for (auto [az, val] : c.want)
            EXPECT_NEAR(v[static_cast<std::size_t>(az + 1)], val, 1e-6) << c.what << " " << az;
    }
    std::array<float, 361> noZero;
    noZero.fill(-1.0f);
    noZero[0] = 0.0f;
    // Only azimuth 10 is defined. Without azimuth 0 the fill is refused: the status changes and
    // the other entries stay untouched.
    noZero[11] = 0.5f;
    const auto copy = noZero;
    FillInAntPattern(noZero);
    EXPECT_EQ(noZero[0], -1.0f);
    EXPECT_TRUE(std::equal(copy.begin() + 1, copy.end(), noZero.begin() + 1));
}

TEST_F(TerrainTest, PatternReportMarksADipLineByLine)
{
    AntPattern p = Constant(1.0f);
    // A field of 0.1 is 20 dB down, since 20 * log10(0.1) is -20, which is past the 15 dB limit in
    // the report's key.
    p[50] = 0.1f;
    const QStringList lines = AntPatCheckLines(p, QStringLiteral("check.txt"));
    // Each page covers 120 azimuths in 40 rows of three columns. The first two pages end with a
    // form feed line, which the last one lacks, hence 55.
    ASSERT_EQ(lines.size(), 56 + 56 + 55);
    EXPECT_EQ(lines[0], QStringLiteral("Antenna Pattern Analysis For: check.txt"));
    EXPECT_EQ(lines[1], QString(88, QLatin1Char('-')));
    // Rows 0, 9, 10 and 11 of page 1: azimuths r, r + 40, r + 80.
    EXPECT_EQ(lines[5], QStringLiteral("  000  |1.000| 0.00 |       ||  040  |1.000|^20.00 |X      ||  080  |1.000| 0.00 |       "));
    // The step between 49 and 50 is 1 - 0.1f, just under 0.9, and shows as 899 thousandths, not
    // 900; the step back up at 51 reads the same.
    EXPECT_EQ(lines[14], QStringLiteral("  009  |1.000| 0.00 |       ||  049  |1.000| 0.00 |   899M||  089  |1.000| 0.00 |       "));
    EXPECT_EQ(lines[15], QStringLiteral("  010  |1.000| 0.00 |       ||  050  |0.100| 20.00 |X*i    ||  090  |1.000| 0.00 |       "));
    EXPECT_EQ(lines[16], QStringLiteral("  011  |1.000| 0.00 |       ||  051  |1.000| 0.00 |   899M||  091  |1.000| 0.00 |       "));
    EXPECT_EQ(lines[44], QStringLiteral("  039  |1.000| 0.00 |       ||  079  |1.000| 0.00 |       ||  119  |1.000| 0.00 |       "));
    EXPECT_EQ(lines[46], QStringLiteral(" Pattern Change Key:    * = Attenuation greater than 15dB"));
    EXPECT_EQ(lines[53], QString(58, QLatin1Char(' ')) + QStringLiteral("Page 1 of 3"));
    EXPECT_EQ(lines[55], QString(QChar(12)));
    EXPECT_EQ(lines[56 + 5].left(7), QStringLiteral("  120  "));
    EXPECT_EQ(lines.last(), QString(88, QLatin1Char('-')));
    EXPECT_EQ(lines[lines.size() - 2], QString(58, QLatin1Char(' ')) + QStringLiteral("Page 3 of 3"));
}

TEST_F(TerrainTest, PatternReportFromAnApfFileIsWrittenWhole)
{
    auto dialogs = std::make_shared<ScriptedDialogService>();
    ScopedDialogService scoped(dialogs);
    modFMdb::PutAntPat(path("a.apf"), 0, Constant(1.0f));
    // The answers are used in the order queued: first the pattern file, then the report to write.
    dialogs->Queue(path("a.apf"));
    dialogs->Queue(path("report.txt"));
    ExportFMAntPatCheck(false);
    const QByteArray text = FileBytes(path("report.txt"));
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(text.startsWith("Antenna Pattern Analysis For: report.txt\r\n"));
    // One line end for each of the 56 + 56 + 55 report lines, the last line included.
    EXPECT_EQ(text.count("\r\n"), 167);
    // Cancelled pattern choice: nothing written.
    dialogs->QueueCancel();
    ExportFMAntPatCheck(false);
    EXPECT_FALSE(QFileInfo::exists(path("other.txt")));
}
