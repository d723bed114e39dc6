/*
 * Round-trips two kinds of station list, shorts lists and NIF lists, through their byte encoders
 * and decoders and through files on disk. The small builders make records with known fields, and
 * the tests compare exact byte sizes as well as contents, so a change of layout shows even when
 * encoder and decoder still agree. The refusal test spoils otherwise valid bytes one field at a
 * time, and checks that a failed read leaves the caller's list as it was.
 */
#include "app/studies/ListFiles.h"

#include "app/core/BinHead.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

std::span<const std::uint8_t> Span(const std::vector<std::uint8_t>& v) { return {v.data(), v.size()}; }

ShortsListEntry Entry(int rel, int key, const char* cls, bool use, int fac = 0, int ant = 0)
{
    ShortsListEntry e;
    e.Relation = static_cast<std::int16_t>(rel);
    e.Key = key;
    e.Aux = fac;
    e.AltKey = ant;
    e.StnClassText = QString::fromLatin1(cls);
    e.Use = use;
    return e;
}

// The fixed numbers differ from one another, so two swapped fields show up, and the fractions are
// exact in binary even in single precision, so the round trip can be compared with plain equality.
AmNifStation_Type Station(const char* call, const char* country, const char* cls, const char* status,
                          const char* comments, bool include)
{
    AmNifStation_Type s;
    s.Call = QString::fromLatin1(call);
    s.Country = QString::fromLatin1(country);
    s.Class = QString::fromLatin1(cls);
    s.Status = QString::fromLatin1(status);
    s.Comments = QString::fromLatin1(comments);
    s.Include = include;
    s.App_ID = 11;
    s.Ant_ID = 22;
    s.Fac_ID = 33;
    s.Freq_kHz = 830;
    s.Dist = 812.25;
    s.Field10 = 0.0625;
    s.RSS50_Inc = 3;
    s.RSS25_Inc = 5;
    s.SlantDist = 836.5f;
    s.NightLimit = 2.5;
    return s;
}

bool SameEntry(const ShortsListEntry& a, const ShortsListEntry& b)
{
    return a.Relation == b.Relation && a.Aux == b.Aux && a.AltKey == b.AltKey && a.Key == b.Key &&
           a.StnClassText == b.StnClassText && a.Use == b.Use;
}

}  // namespace

TEST(ShortsListFile, SizesAndRoundTrip)
{
    struct Case {
        ShortsList list;
        std::size_t bytes;
    };
    // Both sizes fit 466 fixed bytes plus 18 per entry and one byte per class character: 466 + 3 *
    // 18 = 520, and 466 + 18 + 1 = 485.
    const Case cases[] = {
        {{Entry(0, 101, "", true), Entry(1, 102, "", false), Entry(4, 103, "", true)}, 520},   // three FM entries
        {{Entry(1, 0, "B", true, 555, 777)}, 466 + 19},                                       // one AM entry
    };
    for (const Case& c : cases) {
        const auto bytes = EncodeShortsList(c.list, QStringLiteral("/tmp/list.fmsb"));
        EXPECT_EQ(bytes.size(), c.bytes);
        const auto back = DecodeShortsList(Span(bytes));
        ASSERT_TRUE(back);
        ASSERT_EQ(back->size(), c.list.size());
        for (std::size_t k = 0; k < back->size(); ++k)
            EXPECT_TRUE(SameEntry((*back)[k], c.list[k])) << k;
    }
}

TEST(ListFiles, RefusedFilesChangeNothing)
{
    const ShortsList shorts{Entry(0, 101, "", true)};
    const AmNifStationList nif{Station("WAAA", "US", "B", "LIC", "", true)};
    const auto shortsBytes = EncodeShortsList(shorts, QString());
    const auto nifBytes = EncodeNIFList(nif, QString());
    // Each reader refuses the other kind.
    EXPECT_FALSE(DecodeShortsList(Span(nifBytes)));
    EXPECT_FALSE(DecodeNIFList(Span(shortsBytes)));
    // Company text in another case, a count of 0, a count beyond the bytes.
    auto other = shortsBytes;
    other[0] = 'o';
    EXPECT_FALSE(DecodeShortsList(Span(other)));
    for (std::int16_t count : {std::int16_t{0}, std::int16_t{-3}, std::int16_t{2}, std::int16_t{32767}}) {
        auto b = shortsBytes;
        // The count is a signed 16-bit number at offset 52, low byte first: -3 is written as FD
        // FF. The list holds one record, so a count of 2 already reaches past the bytes.
        b[52] = static_cast<std::uint8_t>(count & 0xFF);
        b[53] = static_cast<std::uint8_t>((count >> 8) & 0xFF);
        EXPECT_FALSE(DecodeShortsList(Span(b))) << count;
        auto n = nifBytes;
        n[52] = b[52];
        n[53] = b[53];
        EXPECT_FALSE(DecodeNIFList(Span(n))) << count;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("other.fmsb"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(nifBytes.data()), static_cast<qint64>(nifBytes.size()));
    // Closing flushes the buffered bytes; without it the reader could refuse a short file instead
    // of the wrong kind.
    f.close();
    ShortsList kept{Entry(2, 9, "", false)};
    EXPECT_FALSE(ReadShortsListFile(path, kept));
    EXPECT_FALSE(ReadShortsListFile(dir.filePath(QStringLiteral("missing.fmsb")), kept));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].Key, 9);
}

TEST(NIFListFile, SizesAndRoundTrip)
{
    // Texts of 4, 2, 1, 3 and 0 characters: 152 bytes a station.
    const AmNifStationList list{Station("WAAA", "US", "B", "LIC", "", true),
                                Station("KBBB", "CA", "A", "CP ", "", false)};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("site.AM_NIF"));
    SaveNIFListFile(path, list);
    // 466 fixed bytes and two stations of 152 make 770. The blank in "CP " counts as a character
    // and has to come back.
    EXPECT_EQ(QFile(path).size(), 770);
    AmNifStationList back;
    ASSERT_TRUE(ReadNIFListFile(path, back));
    EXPECT_EQ(back, list);
    // Nothing is written for an empty list.
    const QString none = dir.filePath(QStringLiteral("none.AM_NIF"));
    SaveNIFListFile(none, {});
    EXPECT_FALSE(QFile::exists(none));
}
