// Antenna pattern databases: building the azimuth database from the 2015 TV
// baseline's patterns (ORBALYX_DATA_DIR/stations/tv-baseline-2015.csv, 36
// tabulated fields and the extra azimuth/field points of each antenna), one
// antenna's 360 azimuth values through clsAzimuth, and 360 elevation values
// of a per-azimuth antenna, one clsElevation per value as the TV contour
// engine uses it.
#include "components/antenna/antdata/AntDataFiles.h"
#include "components/antenna/antdata/clsAzimuth.h"
#include "components/antenna/antdata/clsElevation.h"
#include "components/antenna/antdata/clsManage.h"
#include "platform/db/Database.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <vector>

namespace {

// Prepares antenna pattern files once and times building and reading them. The constructor turns
// CSV rows into a source database, has CreateAzimuthDB derive the azimuth file from it, and packs
// a small elevation file by hand. All benchmarks share this one object through TheFixture, so the
// build run writes to a separate file and leaves the shared ones alone. The directory must stay
// the first member, because the paths after it are initialised from it.
struct Fixture {
    QTemporaryDir dir;
    QString source = dir.filePath("tv.db");
    QString azm = dir.filePath("tv.azm");
    QString ele = dir.filePath("tv.ele");
    std::int32_t someId = 0;

    Fixture()
    {
        db::Database d(source);
        d.Exec("CREATE TABLE fm_eng_data(antenna_id INTEGER);"
               "CREATE TABLE tv_eng_data(antenna_id INTEGER);"
               "CREATE TABLE ant_pattern(antenna_id INTEGER, azimuth REAL, field_value REAL);"
               "CREATE TABLE ant_make(antenna_id INTEGER, ant_make TEXT, ant_model_num TEXT, app_service TEXT, "
               "standard_ind TEXT);");
        db::Transaction t(d);
        QFile f(QStringLiteral(ORBALYX_DATA_DIR "/stations/tv-baseline-2015.csv"));
        f.open(QIODevice::ReadOnly);
        std::map<int, bool> seen;
        while (!f.atEnd()) {
            const QStringList c = QString::fromLatin1(f.readLine()).trimmed().split(',');
            bool ok = false;
            // QStringList::value returns an empty string for a missing column, so a short line
            // ends with ok false instead of an out-of-range read.
            const int id = c.value(21).toInt(&ok);
            // The 36 fields occupy columns 29 to 64, hence at least 65 columns. Only the first row
            // of an antenna id is taken; a repeat would insert its points twice.
            if (!ok || c.size() < 65 || c.value(20) != QLatin1String("DA") || seen[id])
                continue;
            seen[id] = true;
            someId = id;
            d.Execute("INSERT INTO tv_eng_data VALUES (?1)", id);
            // Column 29 + k holds the field at 10k degrees: column 29 is 0 degrees, column 64 is
            // 350.
            for (int k = 0; k < 36; ++k)
                d.Execute("INSERT INTO ant_pattern VALUES (?1, ?2, ?3)", id, 10.0 * k, c.value(29 + k).toDouble());
            // Extra points come as azimuth and field pairs from column 66 on. The k + 1 test drops
            // a lone last value, and pairs with an empty azimuth are passed over.
            for (int k = 66; k + 1 < c.size(); k += 2)
                if (!c.value(k).isEmpty())
                    d.Execute("INSERT INTO ant_pattern VALUES (?1, ?2, ?3)", id, c.value(k).toDouble(),
                              c.value(k + 1).toDouble());
        }
        // CreateAzimuthDB gets only the path, so the rows have to be committed before it runs.
        t.Commit();
        qvxAntData01::CreateAzimuthDB(source, azm);

        // One per-azimuth elevation antenna: 40 depression rows of 36 azimuths.
        using namespace qvxAntData01;
        PatternDbHead h;
        h.NumAntennas = 1;
        AntIndexRecord r;
        r.AntID = 7;
        // Must equal the number of points packed below, 40 x 36 = 1440.
        r.NumPoints = 40 * 36;
        QByteArray b = PackHead(h) + PackIndexRecord(r);
        // Depression varies slowest. Row 0 is -2.0 degrees with field 1.0, row 39 is 7.75 degrees
        // with field 0.22.
        for (int row = 0; row < 40; ++row)
            for (int a = 0; a < 360; a += 10)
                b += PackElevPoint({float(a), float(row * 0.25 - 2.0), float(1.0 - row / 50.0)});
        QFile e(ele);
        e.open(QIODevice::WriteOnly);
        e.write(b);
    }
};

Fixture& TheFixture()
{
    // Built on the first call, which each benchmark makes before its loop, so the setup is not
    // timed.
    static Fixture f;
    return f;
}

void BM_BuildAzimuthDatabaseFromBaseline(benchmark::State& state)
{
    Fixture& f = TheFixture();
    const QString out = f.dir.filePath("bench.azm");
    for (auto _ : state)
        qvxAntData01::CreateAzimuthDB(f.source, out);
}
BENCHMARK(BM_BuildAzimuthDatabaseFromBaseline)->Unit(benchmark::kMillisecond);

void BM_OneAntenna360AzimuthValues(benchmark::State& state)
{
    Fixture& f = TheFixture();
    for (auto _ : state) {
        // A new object per pass puts choosing the source and the antenna into the measured time,
        // along with the 360 reads.
        qvxAntData01::clsAzimuth a;
        a.setA_DataSource(f.azm);
        a.setA_Ant_ID(f.someId);
        float sum = 0;
        for (int az = 0; az < 360; ++az) {
            a.setAzimuth_Angle(float(az));
            sum += a.A_Field();
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_OneAntenna360AzimuthValues)->Unit(benchmark::kMicrosecond);

void BM_PerAzimuthElevation360Values(benchmark::State& state)
{
    Fixture& f = TheFixture();
    for (auto _ : state) {
        float sum = 0;
        for (int az = 0; az < 360; ++az) {
            qvxAntData01::clsElevation e;
            e.setE_DataSource(f.ele);
            // Id 7 is the one antenna packed by the fixture. The angle 1.3 set below lies between
            // its rows at 1.25 and 1.5 degrees.
            e.setE_Ant_ID(7);
            e.setAzimuth_Angle(float(az));
            e.setDepression_Angle(1.3f);
            sum += e.E_Field();
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PerAzimuthElevation360Values)->Unit(benchmark::kMillisecond);

}  // namespace
