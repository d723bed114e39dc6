/*
 * Builds station lists, writes them with ExportJobToCOV and checks the result by reading them
 * back, by inspecting raw bytes and by importing them into the shared overlay state. The stations
 * come from one helper, and the byte-offset test depends on the lengths of its strings. Because
 * imports change state that outlives a test, the fixture resets the overlays before and after each
 * one. Failure cases check both the thrown error and that nothing was left half done.
 */
#include "app/coverage/modCovFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace modCovFile;

namespace {

// Zero segments with hasLines true and hasLines false are different cases: the first is stored as
// an array with one blank record, the second as no array, and only the second gets Mode "C".
// Changing the length of Model or of the paths shifts the offsets in the byte layout test.
PropStation_Type Station(const char* id, int segments, bool hasLines = true)
{
    PropStation_Type st;
    st.ID = QString::fromLatin1(id);
    st.Model = QStringLiteral("Longley-Rice");
    st.Bin = 15;
    st.HasLines = hasLines;
    for (int i = 0; i < segments; ++i) {
        PropLine_Type l;
        l.Color = 100 + i;
        // Segment i starts at 46 + i * 0.01, so segment 1 starts at 46.01 and segment 2 has colour
        // 102, the values the round-trip test expects.
        l.StartLat = 46 + i * 0.01;
        l.StartLon = -122;
        l.EndLat = 46.005 + i * 0.01;
        l.EndLon = -122;
        l.NewScan = i == 0;
        st.Lines.push_back(l);
    }
    st.Color = 255;
    st.Mode = hasLines ? QString() : QStringLiteral("C");
    st.IndexFile = QStringLiteral("/tmp/x/") + st.ID + QStringLiteral(".index");
    st.KeyFile = QStringLiteral("/tmp/x/") + st.ID + QStringLiteral(".key");
    st.CenterLat = 46.5;
    st.CenterLon = -121.25;
    return st;
}

class CovFile : public ::testing::Test {
protected:
    void SetUp() override { ResetOverlays(); }
    void TearDown() override { ResetOverlays(); }
    QTemporaryDir dir;
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

}  // namespace

TEST_F(CovFile, ThreeListsComeBackAsWritten)
{
    CovLists out;
    out.cov = {Station("KAAA", 3), Station("KBBB", 0)};
    out.bst = {Station("KCCC", 1)};
    out.intf = {Station("KDDD", 0, false), Station("KEEE", 0, false)};
    ExportJobToCOV(Path("a.cov"), out);
    const CovLists in = ReadCovFile(Path("a.cov"));
    ASSERT_EQ(in.cov.size(), 2u);
    ASSERT_EQ(in.bst.size(), 1u);
    ASSERT_EQ(in.intf.size(), 2u);
    EXPECT_EQ(in.cov[0].ID, QStringLiteral("KAAA"));
    ASSERT_EQ(in.cov[0].Lines.size(), 3u);
    EXPECT_EQ(in.cov[0].Lines[2].Color, 102);
    EXPECT_TRUE(in.cov[0].Lines[0].NewScan);
    EXPECT_DOUBLE_EQ(in.cov[0].Lines[1].StartLat, 46.01);
    // The blank record written for a station without segments must not come back as a segment,
    // while HasLines stays true.
    EXPECT_TRUE(in.cov[1].Lines.empty());
    EXPECT_TRUE(in.cov[1].HasLines);
    EXPECT_FALSE(in.intf[0].HasLines);
    EXPECT_EQ(in.intf[1].Mode, QStringLiteral("C"));
    EXPECT_EQ(in.bst[0].KeyFile, QStringLiteral("/tmp/x/KCCC.key"));
    EXPECT_DOUBLE_EQ(in.bst[0].CenterLon, -121.25);
    EXPECT_EQ(in.bst[0].Bin, 15.0f);
}

TEST_F(CovFile, ByteLayoutOfHeadAndRecords)
{
    ExportJobToCOV(Path("empty.cov"), {});
    EXPECT_EQ(QFileInfo(Path("empty.cov")).size(), 466);

    CovLists one;
    one.cov = {Station("K", 0)};           // placeholder only
    one.intf = {Station("I", 0, false)};   // no segment array
    ExportJobToCOV(Path("one.cov"), one);
    QFile f(Path("one.cov"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    // Bytes 74 to 76 hold the station counts of cov, bst and intf, one byte each.
    EXPECT_EQ(static_cast<unsigned char>(b[74]), 1);
    EXPECT_EQ(static_cast<unsigned char>(b[75]), 0);
    EXPECT_EQ(static_cast<unsigned char>(b[76]), 1);
    for (int i = 77; i < 96; ++i)
        EXPECT_EQ(b[i], 0) << i;
    EXPECT_TRUE(b.mid(210).startsWith("External Coverage Job File: "));
    // Coverage station: ID (2+1), Model (2+12), Bin 4, dims 2, count 4, lower 4, one 40-byte zero record.
    const int seg = 466 + 3 + 14 + 4;
    // seg is 466 + 3 + 14 + 4 = 487, where the array's dimension count starts.
    EXPECT_EQ(b[seg], 1);
    EXPECT_EQ(b[seg + 2], 1);   // one element
    EXPECT_EQ(b.mid(seg + 10, 40), QByteArray(40, '\0'));
    // Interference station: its dimension count 0.
    const int station2 = seg + 10 + 40 + 4 + 2 + (2 + 14) + (2 + 12) + 16;
    // The coverage station's record ends at 487 + 50 = 537, and its remaining 52 bytes put the
    // next station at 589. The explicit length 3 is needed because the literal contains a zero
    // byte.
    EXPECT_EQ(b.mid(station2, 3), QByteArray("\x01\x00I", 3));
    EXPECT_EQ(b.mid(station2 + 3 + 14 + 4, 2), QByteArray("\x00\x00", 2));
}

TEST_F(CovFile, RefusesWhatItCannotHoldOrRead)
{
    CovLists big;
    // One more than the 255 a one-byte count can hold; the refusal must come before a file is
    // created.
    big.intf.assign(256, Station("K", 0, false));
    EXPECT_THROW(ExportJobToCOV(Path("big.cov"), big), CovFileError);
    EXPECT_FALSE(QFileInfo::exists(Path("big.cov")));

    CovLists good;
    good.cov = {Station("KAAA", 5)};
    ExportJobToCOV(Path("good.cov"), good);
    QFile src(Path("good.cov"));
    ASSERT_TRUE(src.open(QIODevice::ReadOnly));
    const QByteArray whole = src.readAll();
    QByteArray foreign = whole;
    // Both words have eight letters, so only the marker changes and the size and later offsets
    // stay the same.
    foreign.replace(210, 8, "Internal");
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"empty.cov", {}}, {"short.cov", whole.left(300)}, {"cut.cov", whole.left(whole.size() - 30)},
                 {"foreign.cov", foreign}};
    // A sentinel station: a failed import must leave the current list as it was.
    Overlays().coverage.gCovStations = {Station("KEEP", 1)};
    for (const Case& c : cases) {
        QFile f(Path(c.name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        // Closing flushes the buffered bytes before the import opens the same path.
        f.close();
        EXPECT_THROW(ImportJobFromCOV(Path(c.name)), CovFileError) << c.name;
        ASSERT_EQ(Overlays().coverage.gCovStations.size(), 1u);
        EXPECT_EQ(Overlays().coverage.gCovStations[0].ID, QStringLiteral("KEEP"));
    }
    EXPECT_THROW(ImportJobFromCOV(Path("missing.cov")), CovFileError);
}

TEST_F(CovFile, ImportReplacesOnlyTheListsTheFileHolds)
{
    CovLists file;
    file.cov = {Station("NEW", 2)};
    ExportJobToCOV(Path("c.cov"), file);
    Overlays().coverage.gBstStations = {Station("BST", 1)};
    Overlays().coverage.gBstLines = {PropLine_Type{}};
    Overlays().coverage.gCovStations = {Station("OLD", 1), Station("OLD2", 1)};
    // The file's bst list is empty, so the loaded bst stations and lines survive, whereas the two
    // old coverage stations are replaced, not appended to.
    ImportJobFromCOV(Path("c.cov"));
    ASSERT_EQ(Overlays().coverage.gCovStations.size(), 1u);
    EXPECT_EQ(Overlays().coverage.gCovStations[0].ID, QStringLiteral("NEW"));
    EXPECT_TRUE(Overlays().coverage.gCovRebuild);
    EXPECT_EQ(Overlays().coverage.gBstStations.size(), 1u);
    EXPECT_EQ(Overlays().coverage.gBstLines.size(), 1u);
}
