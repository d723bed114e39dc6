// The FM and TV search results windows' sort commands read from the first row
// to the last, ascending and descending: number columns in number order
// (10 after 9), text columns in text order, tied rows together.
#include "DatabaseWindowsFixture.h"

#include "app/database/windows/frmDispData.h"
#include "app/jobview/StationTableModel.h"

#include <QTableView>

#include <algorithm>

namespace resultsorts {

using Service = frmDispData::Service;

// Runs a search in a results window, sorts it by one column after another and compares the call
// signs, read from the first row to the last, with an expected order written as a string. Both
// tests first build a small database whose numbers would come out differently if sorted as text,
// then check the row count and hand the window to the shared checker. The sorts of one list run on
// the same window, so each starts from the order the one before it left.
class ResultSortTest : public DatabaseWindowsTest {
protected:
    struct Sort {
        const char* heading;
        const char* direction;
        // The call signs from the first row to the last, "|" between rows,
        // "," between tied rows (which may stand in either order).
        const char* order;
    };
    // callHeading names the column that identifies a row, since the FM and TV grids head their
    // call signs differently. A failed ASSERT here leaves only this function, skipping the
    // remaining sorts.
    static void ExpectSorts(frmDispData* w, const char* callHeading, std::initializer_list<Sort> sorts)
    {
        for (const Sort& s : sorts) {
            const int col = w->Adodc1->column(QString::fromLatin1(s.heading));
            ASSERT_GE(col, 0) << s.heading;
            // SortGrid is given a direction but no column, so the column has to be selected first.
            w->DataGrid1->selectColumn(col);
            w->SortGrid(QString::fromLatin1(s.direction));
            QStringList calls;
            for (int r = 0; r < w->Adodc1->rowCount(); ++r)
                calls << w->Adodc1->value(r, QString::fromLatin1(callHeading)).toString().trimmed();
            const std::string seen = calls.join('|').toStdString();
            int row = 0;
            // For "WAAA,WDDD|WBBB|WCCC" the groups hold 2, 1 and 1 calls, so row goes 0, 2, 3 and
            // ends at 4.
            for (const QString& group : QString::fromLatin1(s.order).split('|')) {
                QStringList want = group.split(',');
                // mid() returns a shorter list when rows run out, so a missing row shows as a
                // mismatch rather than a read past the end.
                QStringList got = calls.mid(row, want.size());
                // Sorting both sides lets tied rows stand in either order while still requiring
                // them to be next to each other.
                std::sort(want.begin(), want.end());
                std::sort(got.begin(), got.end());
                EXPECT_EQ(got, want) << s.heading << " " << s.direction << " at row " << row << ": " << seen;
                row += static_cast<int>(want.size());
            }
            // The loop compares only the rows the expected order names; this catches extra ones
            // after them.
            EXPECT_EQ(calls.size(), row) << s.heading << " " << s.direction << ": " << seen;
        }
    }
};

TEST_F(ResultSortTest, FMResultsSortNumbersAsNumbersAndTextAsText)
{
    const QString master = MakeFMMaster();
    {
        // ERP 9, 10, 100 and a second 9: as text 10 and 100 would come first.
        db::Database d(master, db::OpenMode::ReadWrite);
        // ELSE covers application 14, WDDD, which ties with WAAA at 9.
        d.Exec("UPDATE fm_data SET horiz_erp = CASE application_id WHEN 11 THEN 9 WHEN 12 THEN 10 WHEN 13 THEN 100 "
               "ELSE 9 END");
    }
    frmDispData* w = SearchFM({"W", "", "", "", ""});
    // The expected orders below name four calls, so another count would make them meaningless.
    ASSERT_EQ(w->NumRecs, 4);
    // Owners: WAAA "O'Brien Media", WBBB "100% Radio", WCCC "1000 Radio",
    // WDDD "Plains, Inc." ("%" before "0" in text order).
    ExpectSorts(w, "Callsign",
                {
                    {"ERP", "asc", "WAAA,WDDD|WBBB|WCCC"},
                    {"ERP", "desc", "WCCC|WBBB|WAAA,WDDD"},
                    {"Owner", "asc", "WBBB|WCCC|WAAA|WDDD"},
                    {"Owner", "desc", "WDDD|WAAA|WCCC|WBBB"},
                    {"Callsign", "desc", "WDDD|WCCC|WBBB|WAAA"},
                    {"Callsign", "asc", "WAAA|WBBB|WCCC|WDDD"},
                });
}

TEST_F(ResultSortTest, TVResultsSortNumbersAsNumbersAndTextAsText)
{
    Globals().gProgramMode = ModeTV;
    const QString master = path("tv.tdb");
    {
        db::Database d(master, db::OpenMode::ReadWriteCreate);
        d.Exec("CREATE TABLE application (application_id int, facility_id int, assoc_facility_id int, fac_callsign "
               "char(12), comm_city varchar(20), comm_state char(2), station_channel int, app_arn char(12))");
        // This table and those after it stay empty: the five rows expected below need each
        // application to be found without a match in them.
        d.Exec("CREATE TABLE tv_eng_data (application_id int, facility_id int, antenna_id int, "
               "elevation_antenna_id int, station_channel int, tv_dom_status char(6), biased_lat float, "
               "biased_long float, vsd_service char(2))");
        d.Exec("CREATE TABLE facility (facility_id int, comm_city varchar(20), comm_state char(2), fac_callsign "
               "char(12), fac_channel int)");
        d.Exec("CREATE TABLE supp_facility (parent_facility_id int, comm_city char(20), supp_callsign varchar(12))");
        d.Exec("CREATE TABLE fac_party (facility_id int, party_id int)");
        d.Exec("CREATE TABLE party (party_id int, party_name varchar(60), party_legal_name varchar(255))");
        d.Exec("CREATE TABLE tv_app_indicators (application_id int, rule_73_610_ind char(1))");
        d.Exec("CREATE TABLE gen_app_indicators (application_id int, edu_comm_flg char(1))");
        d.Exec("CREATE TABLE dtv_facility (facility_id int, dtv_channel int)");
        // Channels 9, 10, 2, 51 and a second 10: as text 10 and 2 would come before 9.
        d.Exec("INSERT INTO application VALUES (81, 801, 0, 'KNINE', 'A', 'NE', 9, 'BLCT-1')");
        d.Exec("INSERT INTO application VALUES (82, 802, 0, 'KTEN', 'B', 'NE', 10, 'BLCT-2')");
        d.Exec("INSERT INTO application VALUES (83, 803, 0, 'KTWO', 'C', 'NE', 2, 'BLCT-3')");
        d.Exec("INSERT INTO application VALUES (84, 804, 0, 'KFIFTY', 'D', 'NE', 51, 'BLCT-4')");
        // KTENB ties with KTEN on channel 10, and as text it follows KTEN, its own prefix.
        d.Exec("INSERT INTO application VALUES (85, 805, 0, 'KTENB', 'E', 'NE', 10, 'BLCT-5')");
    }
    frmDispData* w = frmDispData::Get(Service::TV);
    w->NewSearch(master, modSrch::TVSearchQuery({"K", "", "", "", ""}), searchfields::TVColumnDefinition());
    ASSERT_EQ(w->NumRecs, 5);
    // IDs rise in insert order, 81 for KNINE to 85 for KTENB, which matches neither the channel
    // nor the call sign order, so a sort that did nothing would fail.
    ExpectSorts(w, "Application CallSign",
                {
                    {"Application Channel", "asc", "KTWO|KNINE|KTEN,KTENB|KFIFTY"},
                    {"Application Channel", "desc", "KFIFTY|KTEN,KTENB|KNINE|KTWO"},
                    {"Application ID", "desc", "KTENB|KFIFTY|KTWO|KTEN|KNINE"},
                    {"Application CallSign", "asc", "KFIFTY|KNINE|KTEN|KTENB|KTWO"},
                    {"Application CallSign", "desc", "KTWO|KTENB|KTEN|KNINE|KFIFTY"},
                });
}

}  // namespace resultsorts
