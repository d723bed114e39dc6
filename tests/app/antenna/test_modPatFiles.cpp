/*
 * Writes antenna patterns of 360 relative fields out as CSV text, single-record .apf files and the
 * paired .lpf/.fam local store, then checks the exact bytes and reads them back. Files live in a
 * temporary folder that goes away with its test. The CSV tests run from text layout through locale
 * to a round trip and damaged input. The .apf and local tests unpack the records again and also
 * check that a refused pattern leaves the files on disk as they were.
 */
#include "app/antenna/modPatFiles.h"
#include "app/terrain/patterns/AntPatterns.h"
#include "tests/testmain/DecimalCommaLocale.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

using namespace editant;
using qvxAntData01::CsvRead;

namespace {

Pattern360 FlatPattern(float v)
{
    Pattern360 p;
    p.fill(v);
    return p;
}

// Needs fields above zero, since the logarithm of 0 is minus infinity. A field of 0.5 gives
// -6.0206 and 0.00001 gives -100.
Pattern360 DbOf(const Pattern360& f)
{
    Pattern360 d;
    for (int a = 0; a < 360; ++a)
        d[a] = static_cast<float>(20.0 * std::log10(static_cast<double>(f[a])));
    return d;
}

// A file that cannot be opened gives the same empty array as an empty one, so callers compare size
// or content to notice a missing file.
QByteArray ReadFile(const QString& p)
{
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs it; a failed open leaves only this helper, and the
// calling test goes on.
void WriteFile(const QString& p, const QByteArray& b)
{
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
}

}  // namespace

TEST(PatternCsv, OmniTableHasHeadAndOneUnmarkedLinePerAzimuth)
{
    const QByteArray t = qvxAntData01::PatternCsvText(FlatPattern(1.0f), FlatPattern(0.0f));
    // Splitting at LF leaves the CR on each line and adds an empty piece after the last break:
    // heading, 360 azimuths and that piece make 362.
    const QList<QByteArray> lines = t.split('\n');
    ASSERT_EQ(lines.size(), 362);  // 361 lines, each ended by CR LF
    EXPECT_EQ(lines[0], "'Azimuth', 'Field Value', 'dB Gain', 'dB-per-10deg'\r");
    EXPECT_EQ(lines[1], "0, 1, 0, 0\r");
    EXPECT_EQ(lines[360], "359, 1, 0, 0\r");
    EXPECT_TRUE(lines[361].isEmpty());
    EXPECT_FALSE(t.contains("<--"));
}

TEST(PatternCsv, MarksOnlyChangesAboveTwoDbOverTenDegrees)
{
    Pattern360 dB = FlatPattern(0.0f);
    dB[20] = -3.0f;   // 3 dB below azimuth 10: marked
    dB[100] = -2.0f;  // exactly 2 dB below azimuth 90: not marked
    dB[5] = -2.5f;    // compared with azimuth 355 across north
    // Derived from the dB values so that both arguments describe one pattern; -2 dB becomes the
    // 0.7943282 expected at azimuth 100.
    Pattern360 f;
    for (int a = 0; a < 360; ++a)
        f[a] = static_cast<float>(std::pow(10.0, dB[a] / 20.0));
    const QList<QByteArray> lines = qvxAntData01::PatternCsvText(f, dB).split('\n');
    EXPECT_TRUE(lines[1 + 20].endsWith(", 3, '<--'\r")) << lines[21].constData();
    EXPECT_TRUE(lines[1 + 30].endsWith(", 3, '<--'\r"));  // and back up 10 degrees later
    EXPECT_TRUE(lines[1 + 5].endsWith(", '<--'\r"));
    EXPECT_TRUE(lines[1 + 100].endsWith(", 2\r")) << lines[101].constData();
    EXPECT_TRUE(lines[1 + 100].startsWith("100, 0.7943282, -2, 2"));
}

TEST(PatternCsv, NumbersUseAPointWhateverTheLocale)
{
    Pattern360 f = FlatPattern(0.5f);
    f[7] = 0.00001f;
    f[8] = 1234567.0f;
    QList<QByteArray> lines;
    {
        // The comma locale lasts only for this block, so the text is made under it and compared
        // after it ends. The assertion stops the test from passing where no such locale could be
        // set.
        const DecimalCommaLocale de;
        ASSERT_TRUE(de.Active()) << DecimalCommaLocale::WhyNot();
        lines = qvxAntData01::PatternCsvText(f, DbOf(f)).split('\n');
    }
    EXPECT_TRUE(lines[1].startsWith("0, 0.5, -6.0206, ")) << lines[1].constData();
    EXPECT_TRUE(lines[8].startsWith("7, 1E-05, -100, ")) << lines[8].constData();
    EXPECT_TRUE(lines[9].startsWith("8, 1234567, ")) << lines[9].constData();
}

TEST(PatternCsv, ExportReadsBackTheSameFields)
{
    QTemporaryDir dir;
    Pattern360 f;
    // Fields are rounded to three decimals, from 0.3 to 1, so seven digits carry them exactly and
    // the read-back can be compared for equality.
    for (int a = 0; a < 360; ++a)
        f[a] = static_cast<float>(std::round(300.0 + 700.0 * std::fabs(std::cos(a * 3.14159265 / 180.0))) / 1000.0);
    f[1] = 0.1234567f;  // seven significant digits are all a line keeps
    const QString path = dir.filePath(QStringLiteral("PAT.CSV"));
    ASSERT_EQ(ExportKindOf(path), ExportKind::Csv);
    ExportCsv(path, f, DbOf(f));
    // No exported field is 9, so an azimuth the reader skipped would show up in the comparison.
    Pattern360 back = FlatPattern(9.0f);
    ASSERT_EQ(qvxAntData01::ReadPatternCsv(ReadFile(path), back), CsvRead::Complete);
    for (int a = 0; a < 360; ++a) {
        if (a != 1) {
            EXPECT_EQ(back[a], f[a]) << a;
        }
    }
    EXPECT_NEAR(back[1], f[1], 1e-7);
    ExportCsv(dir.filePath(QStringLiteral("a")).right(4), f, DbOf(f));  // fewer than 5 characters
    EXPECT_FALSE(QFile::exists(QStringLiteral("/a")));
}

TEST(PatternCsv, ReaderStopsMarksOrLeavesTheBuffer)
{
    // Builds a heading and good three-field lines for azimuths 0 to upTo, then appends the bytes
    // that put the reader to the test.
    auto table = [](int upTo, const QByteArray& extra) {
        QByteArray b = "head\r\n";
        for (int a = 0; a <= upTo; ++a)
            b += QByteArray::number(a) + ", 0.5, x\r\n";
        return b + extra;
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        CsvRead result;
        // Expected buffer values: 9 means never written, and -1 at azimuth 0 marks a failed read.
        // A table ending at 20 fails yet keeps the 0.5 already read at 10 and 11.
        float at0, at10, at11;
    } cases[] = {
        {"two fields end the data", table(9, "10, 0.5\r\n11, 0.5, x\r\n"), CsvRead::Stopped, 0.5f, 9.0f, 9.0f},
        {"skipped degree ends the data", table(9, "11, 0.5, x\r\n"), CsvRead::Stopped, 0.5f, 9.0f, 9.0f},
        {"azimuth rounds half to even", table(9, "10.5, 0.25, x\r\n11, 0.5\r\n"), CsvRead::Stopped, 0.5f, 0.25f, 9.0f},
        {"ends before 359", table(20, ""), CsvRead::Failed, -1.0f, 0.5f, 0.5f},
        {"only the heading", "head\r\n", CsvRead::Untouched, 9.0f, 9.0f, 9.0f},
        {"empty", "", CsvRead::Failed, -1.0f, 9.0f, 9.0f},
        {"whole table without final break", table(359, "").chopped(2), CsvRead::Complete, 0.5f, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        Pattern360 buf = FlatPattern(9.0f);
        EXPECT_EQ(qvxAntData01::ReadPatternCsv(c.bytes, buf), c.result) << c.name;
        EXPECT_EQ(buf[0], c.at0) << c.name;
        EXPECT_EQ(buf[10], c.at10) << c.name;
        EXPECT_EQ(buf[11], c.at11) << c.name;
    }
}

TEST(PatternApf, ExportHoldsOneRecordNumberedZeroAndReplacesTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("omni.apf"));
    // The second round writes over an existing file; appending would give 908 bytes instead of
    // 454.
    for (int round = 0; round < 2; ++round) {
        ExportApf(path, FlatPattern(1.0f));
        const QByteArray b = ReadFile(path);
        ASSERT_EQ(b.size(), 454) << round;
        // Starts at -1 so that the 0 checked below must come from the record.
        std::int32_t number = -1;
        const AntPattern p = antpat::UnpackAntPatRecord(
            std::span(reinterpret_cast<const std::uint8_t*>(b.constData()), 454), &number);
        EXPECT_EQ(number, 0);
        EXPECT_EQ(p, FlatPattern(1.0f));
    }
    EXPECT_EQ(ExportKindOf(dir.filePath(QStringLiteral("noext"))), ExportKind::None);
    EXPECT_EQ(ExportKindOf(QStringLiteral("x.Apf")), ExportKind::Apf);
}

TEST(PatternApf, FieldsARecordCannotHoldAreRefusedBeforeWriting)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.apf"));
    WriteFile(path, "old");
    struct Case {
        float v;
        // Azimuth expected from FirstUnstorable, or -1 when the whole pattern fits. The upper
        // limit falls between 1.0234 and 1.0236.
        int bad;
    } cases[] = {{1.023f, -1}, {1.0234f, -1}, {1.0236f, 17}, {1.5f, 17}, {10.0f, 17}, {-0.001f, 17}, {NAN, 17}};
    for (const Case& c : cases) {
        Pattern360 f = FlatPattern(1.0f);
        f[17] = c.v;
        EXPECT_EQ(FirstUnstorable(f), c.bad) << c.v;
        if (c.bad < 0)
            continue;
        // ADD_FAILURE is reached only if the export returns without throwing.
        try {
            ExportApf(path, f);
            ADD_FAILURE() << "accepted " << c.v;
        } catch (const PatternNotStorable& e) {
            EXPECT_EQ(e.azimuth, 17);
        }
        // The earlier content survives only if the check comes before the file is opened for
        // writing.
        EXPECT_EQ(ReadFile(path), "old");
    }
}

TEST(LocalPatterns, SavesGetRisingNumbersAndMatchingRecords)
{
    QTemporaryDir dir;
    const QString lpf = dir.filePath(QStringLiteral("LocalAntData.lpf"));
    const QString fam = dir.filePath(QStringLiteral("LocalAntData.fam"));
    const std::int32_t first = NextLocalNumber(fam);
    EXPECT_EQ(first, 2000000001);
    SaveLocalPattern(lpf, fam, first, QStringLiteral("USR"), QStringLiteral("Test A"), FlatPattern(0.5f));
    // The number rises because the save added a record to the .fam file.
    const std::int32_t second = NextLocalNumber(fam);
    EXPECT_EQ(second, 2000000002);
    SaveLocalPattern(lpf, fam, second, QStringLiteral("USR"), QStringLiteral("Test B"), FlatPattern(0.25f));
    EXPECT_EQ(ReadFile(lpf).size(), 2 * 454);
    EXPECT_EQ(ReadFile(fam).size(), 2 * 67);
    // Skips the first 67-byte record and the four bytes ahead of the text in the second, then
    // reads the three-character source and the start of the name.
    EXPECT_EQ(ReadFile(fam).mid(67 + 4, 3 + 6), "USRTest B");
    // Held in a variable because the span below points into its bytes.
    const QByteArray b = ReadFile(lpf);
    std::int32_t n = 0;
    EXPECT_EQ(antpat::UnpackAntPatRecord(std::span(reinterpret_cast<const std::uint8_t*>(b.constData()) + 454, 454), &n),
              FlatPattern(0.25f));
    EXPECT_EQ(n, second);

    // A refused pattern writes neither file.
    Pattern360 high = FlatPattern(1.0f);
    high[200] = 2.0f;
    // The first 200 azimuths are storable, so unchanged sizes show that no partial record is left
    // behind.
    EXPECT_THROW(SaveLocalPattern(lpf, fam, NextLocalNumber(fam), {}, {}, high), PatternNotStorable);
    EXPECT_EQ(ReadFile(lpf).size(), 2 * 454);
    EXPECT_EQ(ReadFile(fam).size(), 2 * 67);

    // Numbers above 9,999,998 are not raised.
    const QString big = dir.filePath(QStringLiteral("big.fam"));
    // One packed record with no matching .lpf file is enough, as the next number is taken from the
    // .fam file alone.
    const auto d = antpat::PackAntDescript(12000000, "ABC", "x");
    WriteFile(big, QByteArray(reinterpret_cast<const char*>(d.data()), 67));
    EXPECT_EQ(NextLocalNumber(big), 12000001);
}
