#pragma once
// Builds the azimuth and elevation pattern databases (AntDataFiles.h) from an
// SQLite station database holding the FCC CDBS engineering and pattern tables:
//   azimuth:   fm_eng_data(antenna_id), tv_eng_data(antenna_id),
//              ant_pattern(antenna_id, azimuth, field_value),
//              ant_make(antenna_id, ant_make, ant_model_num, app_service, standard_ind)
//   elevation: elevation_pattern(elevation_antenna_id, depression_angle,
//              field_value, field_value0 .. field_value350),
//              elevation_pattern_addl(elevation_antenna_id, azimuth,
//              depression_angle, field_value),
//              elevation_ant_make(elevation_antenna_id, ant_make, ant_model_num, ant_comment)
//
// The source is only read. The database is built whole in memory and renamed
// into place when complete, so a failure leaves the destination as it was.
// A missing table or column refuses the build, naming it; a Null text
// becomes an empty text.
#include "platform/trap/ComponentErrTrap.h"

#include <QString>

#include <memory>

namespace qvxAntData01 {

class clsManage {
public:
    clsManage();
    void SetClientApp(std::shared_ptr<const ComponentClientApp> app);
    // True when the whole database was written; false after an error, whose
    // text LastError() gives (also logged through the component's trap).
    bool CreateElevationDatabase(const QString& sourceMdb, const QString& destinationElv);
    bool CreateAzimuthDatabase(const QString& sourceMdb, const QString& destinationAzi);
    const QString& LastError() const { return lastError_; }

private:
    QString lastError_;
};

// The builders as plain functions; they throw std::runtime_error.
void CreateAzimuthDB(const QString& sourceMdb, const QString& destination);
void CreateElevationDB(const QString& sourceMdb, const QString& destination);

}  // namespace qvxAntData01
