#include "app/allocation/modNCESearchDatabase.h"

#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <type_traits>

namespace modNCESearchDatabase {

std::vector<NCEOpening_Type> GetNCEOpenings(const QString& path, double lat1, double lat2, double lon1,
                                            double lon2)
{
    std::vector<NCEOpening_Type> empty(1);
    if (!QFileInfo(path).isFile())
        return empty;
    std::vector<NCEOpening_Type> out;
    try {
        db::Database database(path, db::OpenMode::ReadOnly);
        // BETWEEN wants its bounds in order; the caller may give either order.
        db::Statement st = database.Prepare(QStringLiteral(
            "SELECT * FROM data_points WHERE Latitude BETWEEN ?1 AND ?2 AND Longitude BETWEEN ?3 AND ?4;"));
        st.BindAll(std::min(lat1, lat2), std::max(lat1, lat2), std::min(lon1, lon2), std::max(lon1, lon2));
        const int cLat = st.FindColumn(QStringLiteral("latitude"));
        const int cLon = st.FindColumn(QStringLiteral("longitude"));
        const int cChan = st.FindColumn(QStringLiteral("Chan"));
        const int cPop = st.FindColumn(QStringLiteral("Pop"));
        const int cStatus = st.FindColumn(QStringLiteral("Status"));
        const int cSource = st.FindColumn(QStringLiteral("Source_DB"));
        auto number = [&st](int col, auto& field) {
            // A missing column or a null value leaves the field at 0.
            if (col < 0 || st.IsNull(col))
                return;
            bool ok = false;
            const double d = st.GetValue(col).toDouble(&ok);
            if (!ok)
                return;
            using Field = std::remove_reference_t<decltype(field)>;
            if constexpr (std::is_integral_v<Field>) {
                // A number the field cannot hold is an overflow, not a value.
                if (!std::isfinite(d) || d < static_cast<double>(std::numeric_limits<Field>::min()) ||
                    d > static_cast<double>(std::numeric_limits<Field>::max()))
                    throw std::overflow_error("Overflow: data_points value out of range");
            }
            field = static_cast<Field>(d);
        };
        while (st.Step()) {
            NCEOpening_Type p;
            number(cLat, p.Latitude);
            number(cLon, p.Longitude);
            number(cChan, p.Chan);
            number(cPop, p.Pop);
            number(cStatus, p.Status);
            if (cSource >= 0 && !st.IsNull(cSource))
                p.Source_DB = st.GetText(cSource);
            out.push_back(std::move(p));
        }
    } catch (const std::exception&) {
        // Not a database, no table data_points, or a read failure: the map
        // simply shows no points from this file.
        return empty;
    }
    return out.empty() ? empty : out;
}

void Pause(float seconds)
{
    if (!(seconds > 0))
        return;
    QElapsedTimer timer;
    timer.start();
    // Bounded to a day so the conversion to milliseconds always fits.
    const qint64 ms = static_cast<qint64>(std::min(static_cast<double>(seconds), 86400.0) * 1000.0);
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

}  // namespace modNCESearchDatabase
