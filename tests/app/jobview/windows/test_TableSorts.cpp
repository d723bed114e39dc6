// The station table's sort commands read from the table's first row to its last,
// ascending and descending, in FM and in TV: number columns in number order
// (10 after 9, 100 after 55.5), text columns in text order, tied rows
// together at their end.
#include "tests/app/jobview/JobviewFixture.h"

#include "app/jobs/JobHooks.h"
#include "app/jobview/windows/FrmDispGridOnly.h"
#include "app/jobview/StationTableModel.h"
#include "app/jobview/windows/modStationGrid.h"
#include "platform/db/Database.h"

#include <algorithm>

namespace tablesorts {

using modPanelState::Panel;

// Checks the station table's sorting from the database through to the rows shown. Each test sets
// the program mode, fills tempdisplay in a job database under the temporary folder, creates the
// table for that mode and loads it with NewGridData. ExpectSorts then sorts by one caption and
// direction at a time and compares the call signs, read back through the table's model, with the
// expected order. Station grid state outlives a single test, so it is reset on both sides of each
// one.
class TableSortTest : public jvtest::JobviewTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, and the job paths are then pointed into the temporary
        // folder so that the test works on its own database.
        JobviewTest::SetUp();
        Globals().gJobDBPath = tmp.filePath(QStringLiteral("job.tdb"));
        Globals().gJobFilePath = tmp.filePath(QStringLiteral("Fixture.fmj"));
        stationgrid::ResetForTests();
        ResetJobFileState();
    }
    void TearDown() override
    {
        stationgrid::ResetForTests();
        JobviewTest::TearDown();
    }

    // Call signs of the table from its first row to its last.
    static QStringList Calls(FrmDispGridOnly* g)
    {
        QStringList c;
        // Rows are read by index from the model itself, so the list shows the order the sort left.
        // Trimming keeps padding in the stored call sign out of the comparison.
        for (int r = 0; r < g->Adodc1->rowCount(); ++r)
            c << g->Adodc1->value(r, QStringLiteral("Callsign")).toString().trimmed();
        return c;
    }

    struct Sort {
        const char* caption;
        const char* direction;
        // The call signs from the first row to the last, "|" between rows,
        // "," between tied rows (which may stand in either order).
        const char* order;
    };
    // Walks the expected order group by group, with row marking where the next group starts. For
    // "K9,KZZ|K10|W1|WAB" the first group takes rows 0 and 1, row moves to 2, and the last group
    // leaves it at 5.
    void ExpectSorts(FrmDispGridOnly* g, std::initializer_list<Sort> sorts)
    {
        for (const Sort& s : sorts) {
            const QString caption = QString::fromLatin1(s.caption);
            const int col = g->Adodc1->column(caption);
            // A missing caption leaves this function at once, so the sorts after it in the list
            // are not tried.
            ASSERT_GE(col, 0) << s.caption << " is not shown";
            // SortGrid is given only a direction; the column comes from the selection, which
            // therefore has to be set first.
            g->setSelectedColumn(col);
            g->SortGrid(QString::fromLatin1(s.direction));
            const QStringList calls = Calls(g);
            const std::string seen = calls.join('|').toStdString();
            int row = 0;
            for (const QString& group : QString::fromLatin1(s.order).split('|')) {
                QStringList want = group.split(',');
                // mid returns fewer items when the table is too short, so missing rows show up as
                // a mismatch and not as an out-of-range read.
                QStringList got = calls.mid(row, want.size());
                // Both sides are put in text order so that tied rows match whichever comes first:
                // KZZ,K9 in the table still equals K9,KZZ.
                std::sort(want.begin(), want.end());
                std::sort(got.begin(), got.end());
                EXPECT_EQ(got, want) << s.caption << " " << s.direction << " at row " << row << ": " << seen;
                row += static_cast<int>(want.size());
            }
            // Catches surplus rows after the last group, which the comparisons above would not
            // reach.
            EXPECT_EQ(calls.size(), row) << s.caption << " " << s.direction << ": " << seen;
        }
    }
};

TEST_F(TableSortTest, FMTableSortsNumbersAsNumbersAndTextAsText)
{
    Globals().gProgramMode = ModeFM;
    {
        // The inner block ends this connection object's life before the table is created and
        // loaded.
        db::Database job(Globals().gJobDBPath);
        job.Exec(modStationList::FMCreateSql(QStringLiteral("tempdisplay"), true));
        struct Row {
            int id;
            const char* call;
            double distance, erp;
        };
        // Text order of the numbers would put 10 before 9, 100 before 55.5
        // and 6 after 100.
        const Row rows[] = {{1, "K9", 9, 6}, {2, "K10", 10, 50}, {3, "WAB", 100, 0.1}, {4, "KZZ", 9, 100},
                            {5, "W1", 55.5, 3}};
        // Clearance and service are the same on each row, so they cannot affect the order; only
        // the bound values differ.
        for (const Row& r : rows)
            job.Execute(QStringLiteral("INSERT INTO tempdisplay (application_id, fac_callsign, target_distance, "
                                       "horiz_erp, target_clearance_207, service) VALUES (?, ?, ?, ?, 5, 'FM');"),
                        r.id, QString::fromLatin1(r.call), r.distance, r.erp);
    }
    FrmDispGridOnly* g = stationgrid::CreateStationTable(ModeFM, nullptr);
    // Distances of 55.5 and 100 lie beyond this range, yet the expected orders include those
    // stations: the range is not expected to drop rows.
    Panel().MapRange = 30;
    stationgrid::NewGridData();
    // Call signs go the other way from the numbers: K10 comes before K9 because the character 1
    // sorts before 9.
    ExpectSorts(g, {
                       {"Distance", "asc", "K9,KZZ|K10|W1|WAB"},
                       {"Distance", "desc", "WAB|W1|K10|K9,KZZ"},
                       {"ERP", "asc", "WAB|W1|K9|K10|KZZ"},
                       {"ERP", "desc", "KZZ|K10|K9|W1|WAB"},
                       {"Callsign", "asc", "K10|K9|KZZ|W1|WAB"},
                       {"Callsign", "desc", "WAB|W1|KZZ|K9|K10"},
                   });
}

TEST_F(TableSortTest, TVTableSortsNumbersAsNumbersAndTextAsText)
{
    Globals().gProgramMode = ModeTV;
    {
        db::Database job(Globals().gJobDBPath);
        job.Exec(modStationList::TVCreateSql(QStringLiteral("tempdisplay")));
        struct Row {
            int id;
            const char* call;
            int channel;
            double erp, distance;
        };
        // Two stations on channel 10; text order would put 10 and 2 before 9.
        const Row rows[] = {{1, "KNINE", 9, 30, 12}, {2, "KTEN", 10, 1000, 8}, {3, "KTWO", 2, 5.5, 150},
                            {4, "WFIFTY", 51, 200, 75}, {5, "WTENB", 10, 15, 9.5}};
        // As text, the powers would run 1000, 15, 200, 30, 5.5; as numbers they run 5.5, 15, 30,
        // 200, 1000, which is the ERP order expected below.
        for (const Row& r : rows)
            job.Execute(QStringLiteral("INSERT INTO tempdisplay (application_id, fac_callsign, station_channel, "
                                       "effective_erp, target_distance, D2A_clearance, vsd_service) "
                                       "VALUES (?, ?, ?, ?, ?, 5, 'DT');"),
                        r.id, QString::fromLatin1(r.call), r.channel, r.erp, r.distance);
    }
    FrmDispGridOnly* g = stationgrid::CreateStationTable(ModeTV, nullptr);
    Panel().MapRange = 30;
    stationgrid::NewGridData();
    // KTEN and WTENB share channel 10 and so form one group in both directions, while their
    // differing power and distance fix their places in the other sorts.
    ExpectSorts(g, {
                       {"Chan", "asc", "KTWO|KNINE|KTEN,WTENB|WFIFTY"},
                       {"Chan", "desc", "WFIFTY|KTEN,WTENB|KNINE|KTWO"},
                       {"ERP", "asc", "KTWO|WTENB|KNINE|WFIFTY|KTEN"},
                       {"ERP", "desc", "KTEN|WFIFTY|KNINE|WTENB|KTWO"},
                       {"Distance", "asc", "KTEN|WTENB|KNINE|WFIFTY|KTWO"},
                       {"Distance", "desc", "KTWO|WFIFTY|KNINE|WTENB|KTEN"},
                       {"Callsign", "asc", "KNINE|KTEN|KTWO|WFIFTY|WTENB"},
                       {"Callsign", "desc", "WTENB|WFIFTY|KTWO|KTEN|KNINE"},
                   });
}

}  // namespace tablesorts
