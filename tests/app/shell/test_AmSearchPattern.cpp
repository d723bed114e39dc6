// The pattern of a directional AM station as the user reaches it in the
// running program: an AM job open, the basic search by call sign over the
// user's AM station database, a row of the results double-clicked, the AM
// pattern window's list read. The FCC's tables leave q_factor empty for some
// directional systems; the standard pattern is then the one of
// 47 CFR 73.150(b)(1)(i), worked out here from the rule's formulas.
#include "app/am/jobdb/modAMJobDb.h"
#include "app/am/windows/frmDispAMData.h"
#include "app/antenna/frmAMAnt.h"
#include "app/core/modGlobals.h"
#include "app/core/modMainWindow.h"
#include "app/dbeditor/frmSrchBasicAM.h"
#include "app/jobs/modDbState.h"
#include "app/jobs/windows/frmProcessing.h"
#include "app/map/windows/frmDispJobMap.h"
#include "app/shell/Registrations.h"
#include "app/shell/frmMain.h"
#include "platform/db/Database.h"
#include "platform/tools/Archiver.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "tests/app/shell/ProgramJob.h"
#include "tests/app/shell/ProgramTestState.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <optional>
#include <vector>

namespace amsearchpattern {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

struct Tower {
    double field, phase_deg, spacing_deg, bearing_deg;
};

// A directional night system of station KQAB: two towers a quarter wave
// apart on a line at 37 degrees, the second fed at 0.8 and 95 degrees.
const std::vector<Tower> kTowers = {{1.0, 0.0, 0.0, 0.0}, {0.8, 95.0, 90.0, 37.0}};

// The array factor of 47 CFR 73.150(b) in the horizontal plane:
// |sum F_i at angle (S_i cos(phi - O_i) + P_i)|.
double ArrayFactor(double az_deg)
{
    std::complex<double> sum;
    for (const Tower& t : kTowers)
        sum += std::polar(t.field, (t.phase_deg + t.spacing_deg * std::cos((az_deg - t.bearing_deg) * kDeg)) * kDeg);
    return std::abs(sum);
}

// The multiplying constant that makes the theoretical pattern's RMS over the
// 72 azimuths of 5 degrees the system's theoretical RMS.
double Multiplier(double rms_mVm)
{
    double sum = 0;
    for (int i = 0; i < 72; ++i)
        sum += std::pow(ArrayFactor(5.0 * i), 2);
    return rms_mVm / std::sqrt(sum / 72);
}

// 47 CFR 73.150(b)(1)(i): E_std = 1.05 sqrt(E_th^2 + Q^2), Q the greater of
// 0.025 E_rss and 10 sqrt(P kW), P no less than 1 kW, E_rss = k sqrt(sum F_i^2)
// (g(theta) is 1 in the horizontal plane).
double RuleQ(double rms_mVm, double power_kW)
{
    double sq = 0;
    for (const Tower& t : kTowers)
        sq += t.field * t.field;
    const double erss = Multiplier(rms_mVm) * std::sqrt(sq);
    return std::max(0.025 * erss, 10.0 * std::sqrt(std::max(1.0, power_kW)));
}

void Settle(int ms)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The list of the pattern window, field by azimuth.
std::vector<double> ListedFields(const frmAMAnt& w)
{
    std::vector<double> out;
    for (const QString& line : w.ListText().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        out.push_back(line.section(QLatin1Char('\t'), 1).toDouble());
    return out;
}

void DoubleClickRow(QTableWidget* grid, int row)
{
    grid->scrollTo(grid->model()->index(row, 0));
    const QPoint at = grid->visualRect(grid->model()->index(row, 0)).center();
    const QPointF g = grid->viewport()->mapToGlobal(QPointF(at));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, QPointF(at), g, Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &e);
    }
    Settle(50);
}

}  // namespace amsearchpattern

TEST(AmSearchPatternInProgram, ADirectionalSystemWithoutItsQFactorShowsTheRulesStandardPatternOrSaysWhatIsMissing)
{
    using namespace amsearchpattern;
    QTemporaryDir root;
    QDir r(root.path());
    const auto run =
        programtest::StartProgramTest(r, {"user", "work", "config", "res", "jobs", "build", "db"}, 14400, ModeAM);

    // The open AM job: 1110 kHz near Omaha, no stations of its own.
    const QString jobDb = r.filePath("build/Quad.tdb");
    modAMJobDb::CreateEmptyAMJobDB(jobDb);
    {
        db::Database d(jobDb, db::OpenMode::ReadWrite);
        d.Exec("INSERT INTO Information (cdate, iGUID, comments, Source, TFreq, TLat, TLon, OffSetN, OffSetW, "
               "ScanRange) VALUES ('2024-01-02', '{00000000-0000-0000-0000-000000000000}', 'c', 's', 1110, 41.1, "
               "-96.1, 0, 0, 100)");
    }
    const QString job = r.filePath("jobs/Quad.amj");
    Archiver().Pack(job, {jobDb});

    // The user's AM station database: KQAB's antenna systems, each a row of
    // the search's results.
    struct Case {
        const char* name;
        int antSys;
        std::optional<double> q;          // q_factor; empty: NULL
        const char* custom;               // q_factor_custom_ind; nullptr: NULL
        std::optional<double> power_kW;   // nullptr: NULL
        double rms_mVm;
        int towers;                       // tower_count
        // The pattern listed, by azimuth; empty: the window keeps what it had.
        std::function<double(double az)> expected;
        std::vector<const char*> told;    // words of the one box; none: no box
    };
    auto standard = [](double rms, double q) {
        return [rms, q](double az) { return 1.05 * std::hypot(Multiplier(rms) * ArrayFactor(az), q); };
    };
    const Case cases[] = {
        // 10 sqrt(50) = 70.7 beats 0.025 E_rss = 47.3.
        {"no Q, the power's term", 501, {}, "N", 50.0, 1852.4, 2, standard(1852.4, RuleQ(1852.4, 50)), {}},
        // 0.025 E_rss = 30.6 beats 10 sqrt(1).
        {"no Q and no indicator, the RSS term", 502, {}, nullptr, 1.0, 1200.0, 2, standard(1200.0, RuleQ(1200.0, 1)),
         {}},
        // 0.25 kW counts as 1 kW: Q = 10, not 0.025 E_rss = 7.7.
        {"no Q below 1 kW", 503, {}, "N", 0.25, 300.0, 2, standard(300.0, 10.0), {}},
        {"a Q of its own", 504, 15.8, "Y", 5.0, 800.0, 2, standard(800.0, 15.8), {}},
        {"a custom Q that is missing", 505, {}, "Y", 5.0, 800.0, 2,
         [](double az) { return Multiplier(800.0) * ArrayFactor(az); },
         {"q_factor", "custom Q", "theoretical pattern is shown"}},
        {"no power", 506, 20.0, "N", {}, 800.0, 2, nullptr, {"no power"}},
        {"no towers", 507, {}, nullptr, 50.0, 1852.4, 0, nullptr, {"lists no towers"}},
    };
    const QString stations = r.filePath("db/stations.db");
    modAMJobDb::CreateEmptyAMJobDB(stations);
    {
        db::Database d(stations, db::OpenMode::ReadWrite);
        d.Exec("INSERT INTO application (application_id, facility_id, fac_frequency, fac_callsign, app_type) "
               "VALUES (71, 70, 1110, 'KQAB', 'LIC')");
        d.Exec("INSERT INTO facility (facility_id, fac_frequency, fac_callsign, comm_city, comm_state, fac_status) "
               "VALUES (70, 1110, 'KQAB', 'OMAHA', 'NE', 'LICEN')");
        d.Exec("INSERT INTO am_eng_data (application_id, facility_id, station_class) VALUES (71, 70, 'A')");
        for (const Case& c : cases) {
            d.Execute("INSERT INTO am_ant_sys (ant_sys_id, application_id, ant_mode, ant_dir_ind, aug_count, dLat, "
                      "dLon, hours_operation, am_dom_status, domestic_pattern, tower_count, power, rms_theoretical, "
                      "q_factor, q_factor_custom_ind) VALUES (?1, 71, 'DAN', 'Y', 0, 41.05, -96.21, 'N', 'L', 'S', "
                      "?2, ?3, ?4, ?5, ?6)",
                      c.antSys, c.towers, c.power_kW ? QVariant(*c.power_kW) : QVariant(),
                      c.rms_mVm, c.q ? QVariant(*c.q) : QVariant(),
                      c.custom ? QVariant(QString::fromLatin1(c.custom)) : QVariant());
            for (int t = 0; t < c.towers; ++t)
                d.Execute("INSERT INTO am_towers (ant_sys_id, tower_num, field_ratio, phasing_deg, spacing_deg, "
                          "orientation_deg, elec_hgt_deg, tower_ref_switch, top_loaded_switch) "
                          "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 90, 0, 0)",
                          c.antSys, t + 1, kTowers[t].field, kTowers[t].phase_deg, kTowers[t].spacing_deg,
                          kTowers[t].bearing_deg);
        }
    }
    DbState().gAMWorkDBPath = stations;
    DbState().gAMDBPath = stations;

    frmMain* program = programtest::OpenJobInProgram(job);
    {
        ASSERT_NE(program, nullptr);
        frmMain& w = *program;
        ASSERT_NE(frmDispJobMap::Instance(), nullptr);

        w.RunItem("SrchBasic");
        Settle(50);
        QPointer<frmSrchBasicAM> search = w.findChild<frmSrchBasicAM*>();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (!search)
                search = qobject_cast<frmSrchBasicAM*>(top);
        ASSERT_FALSE(search.isNull()) << "no basic AM search";
        search->CallSign->setText(QStringLiteral("KQAB"));
        ASSERT_TRUE(search->cmdButton[2]->isEnabled());
        search->cmdButton[2]->click();
        Settle(100);
        QPointer<frmDispAMData> results = frmDispAMData::Loaded();
        ASSERT_FALSE(results.isNull()) << "no AM search results";
        QTableWidget* grid = results->DataGrid1;
        ASSERT_EQ(grid->rowCount(), static_cast<int>(std::size(cases)));
        ASSERT_TRUE(run.boxes->asked().empty()) << run.boxes->asked().front().text.toStdString();
        const QString searchStatus = QStringLiteral("Searching ") + QFileInfo(stations).fileName();

        std::vector<double> listed;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            int row = -1;
            for (int i = 0; i < grid->rowCount(); ++i)
                if (grid->item(i, grid->columnCount() - 1)->text().toInt() == c.antSys)
                    row = i;
            ASSERT_GE(row, 0);
            const std::size_t before = run.boxes->asked().size();
            DoubleClickRow(grid, row);
            frmAMAnt* pattern = w.findChild<frmAMAnt*>();
            if (!c.told.empty()) {
                ASSERT_EQ(run.boxes->asked().size(), before + 1);
                const QString text = run.boxes->asked().back().text;
                for (const char* word : c.told)
                    EXPECT_TRUE(text.contains(QLatin1String(word))) << text.toStdString();
                EXPECT_TRUE(text.contains(QLatin1String("KQAB"))) << text.toStdString();
                EXPECT_FALSE(text.contains(QLatin1String("Invalid use of Null"))) << text.toStdString();
            } else {
                EXPECT_EQ(run.boxes->asked().size(), before) << run.boxes->asked().back().text.toStdString();
            }
            if (!c.expected) {
                // Nothing new is drawn: the window keeps the pattern before.
                if (pattern) {
                    EXPECT_EQ(ListedFields(*pattern), listed);
                }
                continue;
            }
            ASSERT_NE(pattern, nullptr) << "no pattern window";
            EXPECT_TRUE(pattern->isVisible());
            listed = ListedFields(*pattern);
            ASSERT_EQ(listed.size(), 72u);
            for (int i = 0; i < 72; ++i)
                EXPECT_NEAR(listed[static_cast<std::size_t>(i)], c.expected(5.0 * i), 0.01) << "azimuth " << 5 * i;
        }
        // Moving through the rows says the same on the status bar, and the
        // search's own status comes back on a row whose pattern is whole.
        for (const int antSys : {505, 501}) {
            for (int i = 0; i < grid->rowCount(); ++i)
                if (grid->item(i, grid->columnCount() - 1)->text().toInt() == antSys)
                    results->selectRow(i);
            Settle(20);
            const QString status = results->statusText(1);
            if (antSys == 505)
                EXPECT_TRUE(status.contains(QLatin1String("q_factor"))) << status.toStdString();
            else
                EXPECT_EQ(status, searchStatus);
        }
        results->close();
        w.RunItem("CloseJob");
    }
    DbState().gAMWorkDBPath.clear();
    programtest::EndProgramTest();
}
