/*
 * Pins the white/gray population report down line by line and blank by blank. Three of the cases
 * hand ReportLines a list of counts, indexed by number of servers, and compare lines of the result
 * mostly by position, so a line added to the report shifts the indexes checked here. The last case
 * calls the exporting function itself and looks at the message and the disk instead.
 */
#include "app/export/WhiteGrayExport.h"

#include "platform/ui/MsgBox.h"

#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Has to be constructed before ReportLines is called, since the expected thousands commas and
// decimal points are those of US English. The member is initialised ahead of the constructor's
// body, so it holds the earlier default, which the destructor puts back for later tests.
struct CLocale {
    CLocale() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~CLocale() { QLocale::setDefault(before); }
    const QLocale before;  // the program's own default, not the desktop's
};

}  // namespace

TEST(WhiteGrayExport, BlocksCentreTheCountsAndShares)
{
    CLocale c;
    // Eight entries, for 0 to 7 servers; of their sum 12,345, the first is 8.1% and the second
    // 89.1%.
    std::vector<std::int64_t> pop{1000, 11000, 300, 45, 0, 0, 0, 0};
    const QStringList l = wgexport::ReportLines(QStringLiteral("KABC"), 60.0f, 40.5, -100.25, QStringLiteral("60"),
                                                pop, {QStringLiteral("KABC-FM"), QStringLiteral("KXYZ")});
    EXPECT_EQ(l[0], QStringLiteral(" Contour ID    dB(uV/m)    Latitude     Longitude    (NAD 83)"));
    EXPECT_EQ(l[1], QStringLiteral("KABC") + QString(12, QLatin1Char(' ')) + QStringLiteral("60.0") +
                        QString(7, QLatin1Char(' ')) + QStringLiteral("40-30-00") + QString(5, QLatin1Char(' ')) +
                        QStringLiteral("-100-15-00"));
    EXPECT_EQ(l[2], QString());
    EXPECT_EQ(l[3], QString(60, QLatin1Char('=')));
    EXPECT_EQ(l[6], QStringLiteral(" 60dBu Service     60dBu Service      60dBu Service"));
    // Total 12,345 centred on column 6; 1,000 (8.1%) on 27; 11,000 (89.1%) on 47.
    const auto sp = [](int n) { return QString(n, QLatin1Char(' ')); };
    // The texts fill columns 4 to 9, 22 to 33 and 41 to 54: with an even width, the named column
    // is the left one of the middle two.
    EXPECT_EQ(l[8], sp(3) + "12,345" + sp(12) + "1,000 (8.1%)" + sp(7) + "11,000 (89.1%)");
    EXPECT_EQ(l[9], QString());
    EXPECT_EQ(l[15], sp(4) + "300" + sp(19) + "45" + sp(18) + "0");  // 18.5 blanks: halves to even
    // M = 7: three blocks, one rule, then the facilities after a second rule.
    EXPECT_EQ(l[l.size() - 5], QString(60, QLatin1Char('=')));
    EXPECT_EQ(l[l.size() - 4], QString(60, QLatin1Char('=')));
    EXPECT_EQ(l[l.size() - 3], QStringLiteral("The following facilities were studied:"));
    EXPECT_EQ(l.last(), QStringLiteral("KXYZ"));
}

TEST(WhiteGrayExport, TailsForNineAndEightServers)
{
    CLocale c;
    // A block has three columns and the first block spends one on the total, so 7 servers fill
    // three blocks. Here 8 and 9 are left for a shorter tail, the next list leaves only 8, and 10
    // servers fill a fourth block.
    std::vector<std::int64_t> nine(10, 1);
    QStringList l = wgexport::ReportLines(QStringLiteral("A"), 60.0f, 40, -100, QStringLiteral("?"), nine, {});
    EXPECT_TRUE(l.contains(QStringLiteral("  8 Servers         9 Servers")));
    // The service label comes from the text argument, not from the 60.0f beside the contour's
    // name.
    EXPECT_TRUE(l.contains(QStringLiteral(" ?dBu Service     ?dBu Service")));
    std::vector<std::int64_t> eight(9, 1);
    l = wgexport::ReportLines(QStringLiteral("A"), 60.0f, 40, -100, QStringLiteral("?"), eight, {});
    EXPECT_TRUE(l.contains(QStringLiteral("  8 Servers'    Total Population")));
    std::vector<std::int64_t> ten(11, 1);
    l = wgexport::ReportLines(QStringLiteral("A"), 60.0f, 40, -100, QStringLiteral("?"), ten, {});
    EXPECT_TRUE(l.contains(QStringLiteral("    8   Servers      9     Servers     10  Servers")));
    EXPECT_EQ(l.last(), QString(60, QLatin1Char('=')));
}

// The counts cover the analysis area's part of the contour only (a 60 dBu contour wider than the
// analysis box): the report says so under the contour's line, naming the box.
TEST(WhiteGrayExport, TheTotalNamesTheAnalysisAreaItCounts)
{
    CLocale c;
    std::vector<std::int64_t> pop{1000, 11000, 300, 45, 0, 0, 0, 0};
    // The arguments run north, south, east, west, while the sentence gives south to north and west
    // to east.
    const QString extent = wgexport::AnalysisExtent(41.25, 40.5, -99.75, -101.5);
    EXPECT_EQ(extent, QStringLiteral("Counted inside the white/gray analysis area only: latitude 40-30-00 to 41-15-00, "
                                     "longitude -101-30-00 to -99-45-00 (NAD 83)."));
    const QStringList l = wgexport::ReportLines(QStringLiteral("KSKU"), 60.0f, 40.5, -100.25, QStringLiteral("60"), pop,
                                                {}, extent);
    // The extent takes the place of the blank line, which moves to l[3] with everything after it
    // one further down.
    EXPECT_EQ(l[2], extent);
    EXPECT_EQ(l[3], QString());
    EXPECT_EQ(l[6], QStringLiteral(" Total Population     No Servers          One Server"));
}

TEST(WhiteGrayExport, WithoutAnAnalysisNothingIsWritten)
{
    auto box = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scoped(box);
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("wg.txt"));
    wgexport::ExportCurrentContourWGPop(out, FMContourInfo{}, QString(), 40, -100);
    // An ASSERT, because the next line indexes the first message.
    ASSERT_EQ(box->asked().size(), 1u);
    EXPECT_EQ(box->asked()[0].text, QStringLiteral("No Current White/Gray Analysis."));
    EXPECT_FALSE(QFileInfo::exists(out));
}
