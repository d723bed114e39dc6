// The results printout: pages across and down, the header on each page, the
// details with page breaks.
#include "DatabaseFixture.h"

#include "app/database/SearchPrint.h"
#include "platform/ui/DrawSurface.h"

#include <QImage>

#include <memory>

namespace {

// A page surface of the given size in twips whose printed texts are recorded
// page by page with the print position after each.
struct Recorder {
    QImage image;
    std::unique_ptr<DrawSurface> surface;
    printgrid::Target target;
    // Starts with one empty page, so texts printed before the first newPage call have a place to
    // go; a run that prints nothing leaves pages[0] empty.
    std::vector<std::vector<std::pair<QString, double>>> pages{1};

    // About 15 twips a pixel, as on a 96 dpi screen.
    Recorder(double widthTwips, double heightTwips)
        : image(static_cast<int>(widthTwips / 15), static_cast<int>(heightTwips / 15), QImage::Format_RGB32)
    {
        // The surface is built on the image member, which is declared first and so is destroyed
        // after it.
        surface = std::make_unique<DrawSurface>(image);
        surface->Scale(0, 0, widthTwips, heightTwips);
        target.surface = surface.get();
        // Both callbacks capture this, so a Recorder must stay where it was built: a moved one
        // would still write to the old object's pages.
        target.newPage = [this] { pages.emplace_back(); };
        target.recorder = [this](const QString& t) { pages.back().emplace_back(t, surface->CurrentX); };
    }
    // Matches a whole printed text, not a part of one. The page counts from 0 and is not
    // range-checked, so assert the number of pages before asking for a later one.
    bool has(int page, const QString& text) const
    {
        for (const auto& [t, x] : pages[static_cast<std::size_t>(page)])
            if (t == text)
                return true;
        return false;
    }
};

// Each cell names its own place, counted from 0: row 2, column 9 holds "r2c9". A test can thus
// tell from a text which band and which side of the grid a page shows.
printgrid::Grid MakeGrid(int columns, int rows, double width)
{
    printgrid::Grid g;
    g.font = QFont(QStringLiteral("MS Sans Serif"), 8);
    for (int c = 0; c < columns; ++c)
        g.columns.push_back({QStringLiteral("Col%1").arg(c), width, true, QString()});
    g.columns.push_back({QStringLiteral("application_id"), width, false, QString()});
    for (int r = 0; r < rows; ++r) {
        std::vector<QVariant> row;
        for (int c = 0; c < columns; ++c)
            row.push_back(QStringLiteral("r%1c%2").arg(r).arg(c));
        // The key cell keeps the row as long as the column list, which ends with the hidden
        // application_id.
        row.push_back(r);
        g.rows.push_back(row);
    }
    return g;
}

TEST(SearchPrint, PagesComeBandByBandEachWithItsNumber)
{
    Recorder r(12000, 9000);
    const int header = searchprint::HeaderHeight(*r.surface);
    // This grid without rows only lends its font; the row height must be measured in that font
    // before the number of rows can be chosen.
    printgrid::Grid g = MakeGrid(10, 0, 1500);   // 15000 twips wide: two pages across
    r.surface->Font = g.font;
    const int row = static_cast<int>(std::lround(r.surface->TextHeight("ABC")));
    // The integer division drops a row that would fit only in part.
    const int perPage = static_cast<int>(std::lround(9000.0 - 1400 - header)) / row;
    ASSERT_GT(perPage, 1);
    // Rows 0 to perPage - 1 fill the first band, perPage to 2 * perPage - 1 the second, and row 2
    // * perPage stands alone in the third: 3 bands by 2 pages across make 6 pages.
    g = MakeGrid(10, 2 * perPage + 1, 1500);   // three bands, the last of one row
    searchprint::Header h{QStringLiteral("/db/2024_Jan_01.fmd"), QStringLiteral("Test run"), QStringLiteral("1.2.3")};
    ASSERT_TRUE(searchprint::PrintDataGrid(r.target, g, h));
    ASSERT_EQ(r.pages.size(), 6u);
    for (int p = 0; p < 6; ++p) {
        EXPECT_TRUE(r.has(p, QStringLiteral("Page %1 of 6").arg(p + 1))) << p;
        EXPECT_TRUE(r.has(p, "Master Database: 2024_Jan_01.fmd"));
        EXPECT_TRUE(r.has(p, "  by Zorvane, Inc."));
    }
    // Band 1 left, band 1 right, band 2 left ...
    EXPECT_TRUE(r.has(0, "r0c0"));
    EXPECT_FALSE(r.has(0, "r0c9"));
    EXPECT_TRUE(r.has(1, "r0c9"));
    EXPECT_FALSE(r.has(1, "r0c0"));
    EXPECT_TRUE(r.has(2, QStringLiteral("r%1c0").arg(perPage)));
    EXPECT_FALSE(r.has(0, QStringLiteral("r%1c0").arg(perPage)));
    EXPECT_TRUE(r.has(5, QStringLiteral("r%1c9").arg(2 * perPage)));
    // The hidden key column never prints.
    for (const auto& page : r.pages)
        for (const auto& [t, x] : page)
            EXPECT_NE(t, "application_id");
}

TEST(SearchPrint, ThirtyFourColumnsNeverOverlap)
{
    // 34 columns of 1500 twips run past 32,767 twips: every caption still
    // ends before the next column begins.
    const printgrid::Grid g = MakeGrid(34, 3, 1500);
    Recorder r(16000, 20000);
    ASSERT_TRUE(searchprint::PrintDataGrid(r.target, g, {}));
    QStringList captions;
    for (const auto& page : r.pages) {
        // Holds where the previous caption ended, and restarts on each page because the columns
        // begin again at the left.
        double left = 0;
        for (const auto& [t, x] : page) {
            if (!t.startsWith("Col"))
                continue;
            captions << t;
            EXPECT_GT(x, left) << t.toStdString();
            left = x;
        }
        // Each caption ends within its own 1500 twips.
        for (const auto& [t, x] : page) {
            if (t.startsWith("Col")) {
                const int c = t.mid(3).toInt();
                // Ten columns go on a page, so Col13 is the fourth on its page: it starts at 700 +
                // 1500 * 3 = 5200 and must end by 6700.
                const double start = 700 + 1500.0 * (c % 10);
                EXPECT_LE(x, start + 1500.0) << t.toStdString();
            }
        }
    }
    // The count shows that no caption is dropped or repeated across the pages, and the last one
    // that they come in column order.
    EXPECT_EQ(captions.size(), 34);
    EXPECT_EQ(captions.last(), "Col33");
}

// Columns narrowed on the screen print their captions and texts whole, each
// clear of the next.
TEST(SearchPrint, NarrowColumnsPrintWholeCaptionsAndTexts)
{
    printgrid::Grid g;
    g.font = QFont(QStringLiteral("MS Sans Serif"), 8);
    // The widths of 300, 250 and 200 twips are far less than the texts need, so printing at the
    // screen widths would make them overlap.
    g.columns = {{QStringLiteral("fac_callsign"), 300, true, QString()},
                 {QStringLiteral("comm_city"), 250, true, QString()},
                 {QStringLiteral("station_channel"), 200, true, QString()}};
    g.rows = {{QStringLiteral("KNTK"), QStringLiteral("BURLINGAME"), 213},
              {QStringLiteral("KZZZ-FM"), QStringLiteral("ELK CITY"), 281}};
    Recorder r(16000, 20000);
    ASSERT_TRUE(searchprint::PrintDataGrid(r.target, g, {}));
    ASSERT_EQ(r.pages.size(), 1u);
    for (const char* whole : {"fac_callsign", "comm_city", "station_channel", "BURLINGAME", "KZZZ-FM"})
        EXPECT_TRUE(r.has(0, QString::fromLatin1(whole))) << whole;
    // Where each caption is printed, left to right, at least its own width apart.
    std::vector<std::pair<QString, double>> heads;
    for (const auto& [t, x] : r.pages[0])
        if (t == "fac_callsign" || t == "comm_city" || t == "station_channel")
            heads.emplace_back(t, x);
    ASSERT_EQ(heads.size(), 3u);
    // TextWidth measures in the surface's current font, so the grid's font is set again after
    // printing.
    r.surface->Font = g.font;
    // The recorded positions are the ends of the captions, so clear captions differ by at least
    // the width of the later one; the smaller of the two widths is a looser bound.
    for (std::size_t i = 1; i < heads.size(); ++i)
        EXPECT_GE(heads[i].second - heads[i - 1].second,
                  std::min(r.surface->TextWidth(heads[i - 1].first), r.surface->TextWidth(heads[i].first)))
            << heads[i].first.toStdString();
}

TEST(SearchPrint, PageTooShortIsAPrintingErrorAndEmptyGridPrintsNothing)
{
    auto boxes = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scoped(boxes);
    // By the sum in the first test, 1500 - 1400 leaves 100 twips even before the header is taken
    // off, too little for a row.
    Recorder r(12000, 1500);
    EXPECT_FALSE(searchprint::PrintDataGrid(r.target, MakeGrid(3, 2, 1000), {}));
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_EQ(boxes->asked()[0].text, "Printing Error");
    Recorder e(12000, 20000);
    // No rows counts as success: the result is true, and not even the header is printed.
    EXPECT_TRUE(searchprint::PrintDataGrid(e.target, MakeGrid(3, 0, 1000), {}));
    EXPECT_TRUE(e.pages[0].empty());
}

class PrintFailureTest : public DatabaseTest {};

TEST_F(PrintFailureTest, AFailedPageMakesTheResultFalseAndTheOtherPagesStillPrint)
{
    Recorder r(12000, 9000);
    const printgrid::Grid g = MakeGrid(10, 3, 1500);   // one band, two pages across
    // The first recorder is copied and captured by value, since the wrapper replaces it in the
    // target; calling through r.target would make the wrapper call itself without end.
    auto record = r.target.recorder;
    r.target.recorder = [record](const QString& t) {
        // Recording comes before the throw. Only the first page carries "Page 1 of 2", so the
        // failure happens there and the second page prints undisturbed.
        record(t);
        if (t == "Page 1 of 2")
            throw std::runtime_error("the printer refused the page");
    };
    // The answer must be queued before printing starts, as the question comes up in the middle of
    // PrintDataGrid. Going on does not turn the result back to true.
    msg->QueueAnswer(vbYes);   // "Attempt to Continue?"
    EXPECT_FALSE(searchprint::PrintDataGrid(r.target, g, {}));
    ASSERT_EQ(r.pages.size(), 2u);
    EXPECT_TRUE(r.has(1, "Page 2 of 2"));
    EXPECT_TRUE(r.has(1, "r2c9"));
}

TEST(SearchPrint, DetailsBreakPages)
{
    std::vector<std::pair<QString, QString>> fields;
    for (int i = 0; i < 60; ++i)
        fields.emplace_back(QStringLiteral("Field%1:").arg(i), QStringLiteral("v%1").arg(i));
    Recorder r(12000, 8000);
    ASSERT_TRUE(searchprint::PrintDetails(r.target, fields, 1000, {}));
    ASSERT_GT(r.pages.size(), 1u);
    // The number of pages depends on the font's measures, so it is taken from the run and compared
    // with the count the pages print.
    const QString count = QString::number(r.pages.size());
    EXPECT_TRUE(r.has(0, "Page 1 of " + count));
    EXPECT_TRUE(r.has(static_cast<int>(r.pages.size()) - 1, "Page " + count + " of " + count));
    // The last of the 60 values must stand on the last page, which shows that the page breaks do
    // not cut off the end.
    EXPECT_TRUE(r.has(static_cast<int>(r.pages.size()) - 1, "v59"));
}

}  // namespace
