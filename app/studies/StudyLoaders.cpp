/*
 * Fills the study records with stations read from the job database. The caller puts the key into
 * the record first; GetInfoByKey and GetDUInfoByKey read it from there and replace the record with
 * the loaded station. FM stations all come through LoadFMStudyStation, while TV channel 6 stations
 * are read from two tables. Num, Power and LoadPattern set the common rules: a missing required
 * value or an unusable power throws StudyError, and an absent pattern becomes omni.
 */
#include "app/studies/StudyLoaders.h"

#include "app/contours/ContourByKey.h"
#include "app/core/StoredPower.h"
#include "app/studies/modTV6Int.h"
#include "app/terrain/patterns/AntPatterns.h"
#include "platform/db/Database.h"
#include "platform/db/Statement.h"

#include <algorithm>
#include <cmath>

namespace {

double Num(const db::Statement& st, const char* column, bool required = true)
{
    const QString c = QString::fromLatin1(column);
    // Missing and unreadable values are told apart only for the message; when the column is not
    // required, both give 0.
    if (st.IsNull(c)) {
        if (required)
            throw StudyError(std::string("The station has no value in ") + column + ".");
        return 0;
    }
    bool ok = false;
    const double v = st.GetValue(c).toDouble(&ok);
    // The finite test is needed besides ok, since a conversion can succeed and still give an
    // infinity or NaN.
    if (!ok || !std::isfinite(v)) {
        if (required)
            throw StudyError(std::string("The station's ") + column + " is not a number.");
        return 0;
    }
    return v;
}

// A station's power (kW): none (NULL or blank) is 0; one no study can use
// (negative, or a text that is no number) refuses the study, naming the
// station, the field and the value.
double Power(const db::Statement& st, const char* column, const QString& station)
{
    const QVariant v = st.GetValue(QString::fromLatin1(column));
    // The fault is checked before the figure is taken, so that an unusable power is refused and
    // does not slip through as the 0 of an empty field.
    if (const QString fault = storedpower::Named(QLatin1String(column), v); !fault.isEmpty())
        throw StudyError((station + QStringLiteral(": ") + fault).toStdString());
    return storedpower::Figure(v).value_or(0.0);
}

// The pattern of an antenna number; omni (and number 0) when the file does
// not hold it.
void LoadPattern(std::int32_t& antennaId, std::array<float, 360>& pattern)
{
    if (antennaId > 0) {
        modPropagation::GetAntPat(ContourPatternFile(), antennaId, pattern);
        // A first element of -1 is taken to mean that the file has no such antenna. The number is
        // set to 0 for the caller as well, which leads to the omni fill below.
        if (pattern[0] == -1.0f)
            antennaId = 0;
    }
    if (antennaId == 0)
        pattern.fill(1.0f);
}

}  // namespace

FMStudyStation_Type LoadFMStudyStation(std::int32_t key, const QString& dbPath)
{
    db::Database d(dbPath, db::OpenMode::ReadOnly);
    db::Statement st = d.Prepare(QStringLiteral("SELECT * FROM fm_data WHERE application_id = ?1"));
    st.BindAll(key);
    if (!st.Step())
        throw StudyError("The job has no FM station with key " + std::to_string(key) + ".");
    FMStudyStation_Type s;
    s.application_id = key;
    s.fac_callsign = st.GetText(QStringLiteral("fac_callsign")).trimmed();
    // Stored in 1/14400 degree with west positive: 1080000 becomes -75 degrees.
    s.lon = -Num(st, "lon") / 14400.0;
    s.lat = Num(st, "lat") / 14400.0;
    s.station_channel = static_cast<std::int16_t>(Num(st, "station_channel"));
    s.antenna_id = static_cast<std::int32_t>(Num(st, "antenna_id", false));
    LoadPattern(s.antenna_id, s.Pattern);
    // Must follow LoadPattern, which may have set the number to 0; an omni station keeps its
    // default rotation. Others are rounded to whole degrees.
    if (s.antenna_id != 0)
        s.ant_rotation = static_cast<float>(std::nearbyint(Num(st, "ant_rotation", false)));
    // All three columns are read before the largest is taken, so one unusable power refuses the
    // station even when the others are good. NULL, 3 and 1.5 give 3 kW.
    s.ERP = static_cast<float>(std::max({Power(st, "max_horiz_erp", s.fac_callsign),
                                         Power(st, "horiz_erp", s.fac_callsign), Power(st, "vert_erp", s.fac_callsign)}));
    s.rcamsl = static_cast<float>(Num(st, "rcamsl_horiz_mtr"));
    return s;
}

void GetInfoByKey(int staType, const QString& dbPath, TV6Int_Type& study)
{
    // Type 0 means the FM station, any other value the TV one. If the load throws, the assignment
    // does not happen and the old record stays.
    if (staType == 0) {
        study.FM = LoadFMStudyStation(study.FM.application_id, dbPath);
        return;
    }
    // Works on a copy that is stored back only at the end, so an error on the way leaves study.TV
    // untouched. Fields not read here keep the caller's values.
    TV6Station_Type s = study.TV;
    db::Database d(dbPath, db::OpenMode::ReadOnly);
    {
        db::Statement st = d.Prepare(QStringLiteral("SELECT * FROM tv6_data WHERE application_id = ?1"));
        st.BindAll(s.application_id);
        if (!st.Step())
            throw StudyError("The job has no TV channel 6 station with key " + std::to_string(s.application_id) + ".");
        s.fac_callsign = st.GetText(QStringLiteral("fac_callsign")).trimmed();
        s.lon = -Num(st, "lon") / 14400.0;
        s.lat = Num(st, "lat") / 14400.0;
        s.station_channel = 6;
        s.antenna_id = static_cast<std::int32_t>(Num(st, "antenna_id", false));
        LoadPattern(s.antenna_id, s.Pattern);
    }
    // Rotation, height and power live in tv6x_data; a missing table or row
    // leaves them as they were, a power no study can use refuses the study.
    try {
        if (d.TableExists(QStringLiteral("tv6x_data"))) {
            db::Statement x = d.Prepare(QStringLiteral("SELECT * FROM tv6x_data WHERE application_id = ?1"));
            x.BindAll(s.application_id);
            if (x.Step()) {
                // The NULL tests keep the earlier value, because Num would return 0 for a NULL. A
                // stored text that is no number does become 0.
                if (!x.IsNull(QStringLiteral("ant_rotation")))
                    s.ant_rotation = static_cast<float>(std::nearbyint(Num(x, "ant_rotation", false)));
                if (!x.IsNull(QStringLiteral("rcamsl_horiz_mtr")))
                    s.rcamsl = static_cast<float>(Num(x, "rcamsl_horiz_mtr", false));
                if (!x.IsNull(QStringLiteral("effective_erp")))
                    s.ERP = static_cast<float>(Power(x, "effective_erp", s.fac_callsign));
            }
        }
    } catch (const StudyError&) {
        // Passed on so that a refused power reaches the caller. The handler below drops other
        // standard exceptions, and the study goes on with what s holds by then.
        throw;
    } catch (const std::exception&) {
    }
    study.TV = std::move(s);
}

void GetDUInfoByKey(int which, const QString& dbPath, FMDUStudy_Type& study)
{
    // A reference, so the key is read from the chosen record and the loaded station replaces that
    // same record; any nonzero value selects Protected.
    FMStudyStation_Type& slot = which != 0 ? study.Protected : study.Interfering;
    slot = LoadFMStudyStation(slot.application_id, dbPath);
}
