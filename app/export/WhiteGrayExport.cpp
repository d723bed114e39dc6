/*
 * Turns the population counts of one contour into a fixed-width text report and writes it to disk.
 * ExportCurrentContourWGPop builds the contour's polygon, has modWhiteGray count the people in it,
 * reads the service level and the analysis box from the analysis database, and hands everything to
 * ReportLines. ReportLines works only on its arguments and touches neither file nor database. The
 * small helpers format the figures and place them under the captions.
 */
#include "app/export/WhiteGrayExport.h"

#include "app/core/Contour.h"
#include "app/coverage/modWhiteGray.h"
#include "platform/db/Database.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/GeoCalc.h"
#include "platform/ui/MsgBox.h"

#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>

#include <cmath>
#include <numeric>

namespace wgexport {

namespace {

QString Pad(double n)
{
    // At least one space comes back even for a zero or negative width, so an overlong text pushes
    // the next one right instead of running into it. Under the default rounding mode nearbyint
    // takes a half to the even number: 3.5 gives 4 spaces, 12.5 gives 12.
    return QString(std::max(1, static_cast<int>(std::nearbyint(n))), QLatin1Char(' '));
}

QString People(std::int64_t n) { return QLocale().toString(static_cast<qlonglong>(n)); }

QString Share(double ratio) { return QLocale().toString(ratio * 100.0, 'f', 1) + QLatin1Char('%'); }

// A values line: each text centred on its column (6, 27, 47).
QString Values(const QStringList& texts)
{
    // A text starts at its centre less half its length, less what the line already holds. "1,234"
    // in the first column gives 6 - 2.5 - 0 = 3.5, so 4 spaces, and the line is then 9 long. Texts
    // after the third are ignored.
    static const int centres[3] = {6, 27, 47};
    QString line;
    for (int i = 0; i < texts.size() && i < 3; ++i) {
        line += Pad(centres[i] - texts[i].size() / 2.0 - line.size());
        line += texts[i];
    }
    return line;
}

QString Dms(double deg) { return QString::fromStdString(GeoCalc::DegreesToDMS(deg)); }

}  // namespace

QString AnalysisExtent(double north, double south, double east, double west)
{
    // The parameters come north first, but the sentence runs south to north and west to east, so
    // the arguments are deliberately in another order than the signature.
    return QStringLiteral("Counted inside the white/gray analysis area only: latitude %1 to %2, longitude %3 to %4 (NAD 83).")
        .arg(Dms(south), Dms(north), Dms(west), Dms(east));
}

QStringList ReportLines(const QString& contourName, float dBu, double lat, double lon, const QString& level,
                        const std::vector<std::int64_t>& population, const QStringList& facilities,
                        const QString& extent)
{
    // Works on a copy widened to eight entries, because the three fixed blocks below read indexes
    // 0 to 7 unconditionally. M is then the highest server count and is at least 7.
    std::vector<std::int64_t> pop = population;
    if (pop.size() < 8)
        pop.resize(8, 0);
    const int M = static_cast<int>(pop.size()) - 1;
    // The 64-bit starting value makes accumulate sum in 64 bits. The shares below divide by this
    // total, so it has to be above zero; ExportCurrentContourWGPop returns early when it is not.
    const std::int64_t total = std::accumulate(pop.begin(), pop.end(), std::int64_t{0});
    const QString rule(60, QLatin1Char('='));
    const QString caption3 = QStringLiteral("Population with    Population with     Population with");
    const QString service3 = QLatin1Char(' ') + level + QStringLiteral("dBu Service     ") + level +
                             QStringLiteral("dBu Service      ") + level + QStringLiteral("dBu Service");
    const QString underline3 = QStringLiteral("===============    ===============     ===============");

    QStringList out{QStringLiteral(" Contour ID    dB(uV/m)    Latitude     Longitude    (NAD 83)")};
    QString l2 = contourName;
    // Each Pad counts from the current length, so the level starts at column 16, the latitude at
    // 27 and the longitude at 40. A name of 16 or more characters still gets one space, and later
    // columns fall back into place if there is room.
    l2 += Pad(16 - l2.size()) + QString::number(dBu, 'f', 1);
    l2 += Pad(27 - l2.size()) + Dms(lat);
    l2 += Pad(40 - l2.size()) + Dms(lon);
    out << l2;
    if (!extent.isEmpty())
        out << extent;
    out << QString();

    const auto block = [&](const QString& caption, const QString& servers, const QStringList& values) {
        out << rule << caption << servers << service3 << underline3 << Values(values) << QString();
    };
    // Only this block shows shares. The cast to double comes before the division, as an integer
    // quotient would drop the fraction: 250 of 1000 people reads "250 (25.0%)".
    block(QStringLiteral("                   Population with     Population with"),
          QStringLiteral(" Total Population     No Servers          One Server"),
          {People(total), People(pop[0]) + QStringLiteral(" (") + Share(double(pop[0]) / total) + QLatin1Char(')'),
           People(pop[1]) + QStringLiteral(" (") + Share(double(pop[1]) / total) + QLatin1Char(')')});
    block(caption3, QStringLiteral("  Two Servers       Three Servers        Four Servers"),
          {People(pop[2]), People(pop[3]), People(pop[4])});
    block(caption3, QStringLiteral("  Five Servers       Six Servers         Seven Servers"),
          {People(pop[5]), People(pop[6]), People(pop[7])});
    // Counts from 8 upward go out in full blocks of three, and the branches below take the one or
    // two left over. With M = 10 the loop writes 8, 9 and 10 and nothing is left; with M = 9 it
    // does not run and the two-column form writes 8 and 9; with M = 8 the single column writes 8.
    // With M = 7 none of them applies.
    int k = 8;
    for (; k + 2 <= M; k += 3)
        block(caption3,
              QStringLiteral("    %1   Servers      %2     Servers     %3  Servers").arg(k).arg(k + 1).arg(k + 2),
              {People(pop[static_cast<std::size_t>(k)]), People(pop[static_cast<std::size_t>(k + 1)]),
               People(pop[static_cast<std::size_t>(k + 2)])});
    out << rule;
    if (M == k + 1) {
        out << QStringLiteral("Population with    Population with")
            << QStringLiteral("  %1 Servers         %2 Servers").arg(k).arg(k + 1)
            << QLatin1Char(' ') + level + QStringLiteral("dBu Service     ") + level + QStringLiteral("dBu Service")
            << QStringLiteral("===============    ===============")
            << Values({People(pop[static_cast<std::size_t>(k)]), People(pop[static_cast<std::size_t>(k + 1)])});
    } else if (M == k) {
        out << QStringLiteral("Population with") << QStringLiteral("  %1 Servers'    Total Population").arg(k)
            << QLatin1Char(' ') + level + QStringLiteral("dBu Service") << QStringLiteral("===============")
            << Values({People(pop[static_cast<std::size_t>(k)])});
    }
    if (!facilities.isEmpty()) {
        out << rule << QStringLiteral("The following facilities were studied:");
        out << facilities;
    }
    return out;
}

void ExportCurrentContourWGPop(const QString& path, const FMContourInfo& contour, const QString& analysisPath,
                               double jobLat, double jobLon)
{
    // Checked before anything else, so a too short path ends without a message, even when the
    // analysis is missing as well.
    if (path.size() < 5)
        return;
    if (analysisPath.isEmpty() || !QFileInfo(analysisPath).isFile()) {
        MsgBox(QStringLiteral("No Current White/Gray Analysis."), vbOKOnly);
        return;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor restores the cursor on each later return and also when the counting, the
    // database or the file write throws.
    struct Restore {
        ~Restore() { QGuiApplication::restoreOverrideCursor(); }
    } restore;
    Contour shape;
    // Create takes longitude before latitude in both pairs, the reverse of this function's jobLat,
    // jobLon order.
    shape.Create(360, contour.Dist_to_Cont, contour.Site.Lon(), contour.Site.Lat(), jobLon, jobLat);
    const modWhiteGray::WGPopCounts counts = modWhiteGray::GetWGPopCounts(analysisPath, shape.MyPolygon);
    const std::int64_t total =
        std::accumulate(counts.population.begin(), counts.population.end(), std::int64_t{0});
    if (total < 1) {
        MsgBox(QStringLiteral("No Population in Contour."), vbOKOnly);
        return;
    }
    // Stays "?" when the Information2 table is absent, has no row or holds a null level. The inner
    // block ends the life of the database object before the report is built.
    QString level = QStringLiteral("?");
    QString extent;
    {
        db::Database d(analysisPath, db::OpenMode::ReadOnly);
        if (d.TableExists(QStringLiteral("Information"))) {
            // The column order matches the north, south, east, west parameters of AnalysisExtent.
            // One null among the four leaves the extent empty, and ReportLines then omits its
            // line.
            db::Statement q = d.Prepare(QStringLiteral("SELECT NLat, SLat, ELon, WLon FROM Information ORDER BY rowid LIMIT 1"));
            if (q.Step() && !q.IsNull(0) && !q.IsNull(1) && !q.IsNull(2) && !q.IsNull(3))
                extent = AnalysisExtent(q.GetDouble(0), q.GetDouble(1), q.GetDouble(2), q.GetDouble(3));
        }
        if (d.TableExists(QStringLiteral("Information2"))) {
            db::Statement q = d.Prepare(QStringLiteral("SELECT dBu FROM Information2 ORDER BY rowid LIMIT 1"));
            // Rounded to a whole number and padded to two digits, which keeps the service captions
            // aligned: 59.6 becomes "60" and 5 becomes "05".
            if (q.Step() && !q.IsNull(0))
                level = QString::number(std::llround(q.GetDouble(0))).rightJustified(2, QLatin1Char('0'));
        }
    }
    QString name, key;
    SplitContourID(contour.ID, name, key);
    QByteArray bytes;
    for (const QString& l :
         ReportLines(name.trimmed(), contour.dBu, contour.Site.Lat(), contour.Site.Lon(), level, counts.population, counts.servers,
                     extent))
        bytes += l.toLocal8Bit() + "\r\n";
    FileTools::WriteFileAtomic(path, bytes);
}

}  // namespace wgexport
