// Cutting a job's seven base-map files from generated national sources of
// 3,000 counties (a 60 x 50 grid of 0.5-degree counties over the central
// US), each county with a 40-vertex outline, ten road, rail and water chains
// of 25 points and five places of 25 points.
#include "app/map/files/JobMapFiles.h"
#include "platform/db/Database.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

// Generates national map sources on a regular grid of square counties, then times cutting one
// job's layers out of them. County number i fixes everything about a county: its column is i %
// kCols, its row i / kCols, and its code comes from Fips(), so the outline file, the bounding
// boxes and the chain tables agree on place and code without sharing any data. The sources are
// written once and reused for both radii.
constexpr int kCols = 60, kRows = 50;  // 3,000 counties
constexpr double kWest = -110.0, kSouth = 30.0, kSize = 0.5;

// Codes run from 1001 for county 0 through 1100 for county 99, then 2001 for county 100, up to
// 30100 for the last. Dividing by 1000 gives the state, 1 to 30, which VectorDb uses to pick a
// table.
int Fips(int i) { return (1 + i / 100) * 1000 + 1 + i % 100; }  // 30 "states" of 100

// Each record is the code, the centre and 40 longitude and latitude pairs on a circle of radius
// 0.25 degree, closed by an integer zero. The first vertex is not repeated: the last one stands at
// 351 degrees. One more zero opens the file and another ends it.
QByteArray Outlines()
{
    QByteArray out;
    JobMapFiles::AppendInt32(out, 0);
    for (int i = 0; i < kCols * kRows; ++i) {
        const double lon0 = kWest + (i % kCols) * kSize, lat0 = kSouth + (i / kCols) * kSize;
        JobMapFiles::AppendFloat(out, static_cast<float>(Fips(i)));
        JobMapFiles::AppendFloat(out, static_cast<float>(lon0 + kSize / 2));
        JobMapFiles::AppendFloat(out, static_cast<float>(lat0 + kSize / 2));
        for (int k = 0; k < 40; ++k) {
            const double a = k * 2 * M_PI / 40;
            JobMapFiles::AppendFloat(out, static_cast<float>(lon0 + kSize / 2 + kSize / 2 * std::cos(a)));
            JobMapFiles::AppendFloat(out, static_cast<float>(lat0 + kSize / 2 + kSize / 2 * std::sin(a)));
        }
        JobMapFiles::AppendInt32(out, 0);
    }
    JobMapFiles::AppendInt32(out, 0);
    return out;
}

void VectorDb(const QString& path, const char* code, int chainsPerCounty)
{
    db::Database d(path);
    QString cols = QStringLiteral("id INTEGER, %1 INTEGER, seq INTEGER").arg(QLatin1String(code));
    QString marks = QStringLiteral("?1, ?2, ?3");
    for (int k = 1; k <= 10; ++k) {
        // Three leading columns and ten point pairs make 23 columns. The placeholders must keep
        // step with them: pair 1 takes ?4 and ?5, pair 10 takes ?22 and ?23.
        cols += QStringLiteral(", long%1 INTEGER, lat%1 INTEGER").arg(k);
        marks += QStringLiteral(", ?%1, ?%2").arg(2 + 2 * k).arg(3 + 2 * k);
    }
    db::Transaction t(d);
    for (int s = 1; s <= 30; ++s) {
        d.Exec(QStringLiteral("CREATE TABLE data%1 (%2)").arg(s).arg(cols));
        d.Exec(QStringLiteral("CREATE INDEX data%1_id ON data%1 (id)").arg(s));
    }
    for (int i = 0; i < kCols * kRows; ++i) {
        const int fips = Fips(i);
        const double lon0 = kWest + (i % kCols) * kSize, lat0 = kSouth + (i / kCols) * kSize;
        // The statement is prepared again for each county because the table name depends on the
        // state and cannot be a bound parameter.
        db::Statement st = d.Prepare(QStringLiteral("INSERT INTO data%1 VALUES (%2)").arg(fips / 1000).arg(marks));
        for (int c = 1; c <= chainsPerCounty; ++c) {
            for (int seq = 1; seq <= 3; ++seq) {
                st.Reset();
                st.Bind(1, fips).Bind(2, c).Bind(3, seq);
                for (int k = 0; k < 10; ++k) {
                    // A row holds ten points, so 25 points need three rows: ten, ten and five. The
                    // unused slots are bound to zero, so no values from the row before are carried
                    // over.
                    const bool used = seq < 3 || k < 5;  // 25 points a chain
                    // The fraction runs from 0 to 24/25, so a chain goes east from the county's
                    // west edge and stops 0.48 degree along, still inside the 0.5-degree county.
                    // Coordinates are stored in millionths of a degree.
                    const double f = ((seq - 1) * 10 + k) / 25.0;
                    st.Bind(4 + 2 * k, used ? std::llround((lon0 + f * kSize) * 1e6) : 0);
                    st.Bind(5 + 2 * k, used ? std::llround((lat0 + c * kSize / 12) * 1e6) : 0);
                }
                st.Execute();
            }
        }
    }
    t.Commit();
}

struct National {
    QTemporaryDir dir;
    National()
    {
        QFile f(dir.filePath(QStringLiteral("comapH.dat")));
        f.open(QIODevice::WriteOnly);
        f.write(Outlines());
        f.close();
        // The state file is a copy of the county outlines, so that layer also has 3,000 shapes.
        // The source is closed first, so that all its bytes are on disk to copy.
        QFile::copy(dir.filePath(QStringLiteral("comapH.dat")), dir.filePath(QStringLiteral("stmapH.dat")));
        db::Database fips(dir.filePath(QStringLiteral("fips.mdb")));
        db::Transaction t(fips);
        fips.Exec(QStringLiteral("CREATE TABLE fipsloc (fips INTEGER, minlong INTEGER, maxlong INTEGER, minlat "
                                 "INTEGER, maxlat INTEGER); CREATE TABLE places (fipsstco INTEGER, fipsplace "
                                 "INTEGER, placename TEXT, statealpha TEXT, countyname TEXT);"
                                 "CREATE INDEX places_code ON places (fipsstco, fipsplace)"));
        for (int i = 0; i < kCols * kRows; ++i) {
            const double lon0 = kWest + (i % kCols) * kSize, lat0 = kSouth + (i / kCols) * kSize;
            fips.Execute(QStringLiteral("INSERT INTO fipsloc VALUES (?1, ?2, ?3, ?4, ?5)"), Fips(i),
                         std::llround(lon0 * 1e6), std::llround((lon0 + kSize) * 1e6), std::llround(lat0 * 1e6),
                         std::llround((lat0 + kSize) * 1e6));
            // Place numbers 1 to 5 match the city numbers of the five chains per county written to
            // mappla.mdb below.
            for (int p = 1; p <= 5; ++p)
                fips.Execute(QStringLiteral("INSERT INTO places VALUES (?1, ?2, ?3, 'NE', ?4)"), Fips(i), p,
                             QStringLiteral("Place %1").arg(p), QStringLiteral("County %1").arg(i));
        }
        t.Commit();
        for (const char* n : {"maprd1.mdb", "maprd2.mdb", "maprr.mdb", "maphy.mdb"})
            VectorDb(dir.filePath(QLatin1String(n)), "chain", 10);
        VectorDb(dir.filePath(QStringLiteral("mappla.mdb")), "city", 5);
    }
};

void BM_CutSevenLayerFiles(benchmark::State& state)
{
    // Static, so the slow generation happens once and outside the timed loop; the output folder is
    // new for each call of the function.
    static National national;
    QTemporaryDir job;
    std::array<bool, JobMapFiles::kJobLayerCount> all{};
    all.fill(true);
    const float radius = static_cast<float>(state.range(0));
    for (auto _ : state)
        JobMapFiles::BuildVectorMaps(national.dir.path(), job.filePath(QStringLiteral("job")), -95.0, 42.0, radius,
                                     all);
    // The sizes are taken from the files left by the last round; a missing file would show as 0.
    state.counters["mco_bytes"] = static_cast<double>(QFile(job.filePath(QStringLiteral("job.mco"))).size());
    state.counters["mr1_bytes"] = static_cast<double>(QFile(job.filePath(QStringLiteral("job.mr1"))).size());
}
BENCHMARK(BM_CutSevenLayerFiles)->Arg(125)->Arg(250)->Unit(benchmark::kMillisecond);

}  // namespace
