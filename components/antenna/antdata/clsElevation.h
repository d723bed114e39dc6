#pragma once
// The vertical pattern of one TV antenna of an elevation database. A change
// of path or id reloads (unless the value is unchanged and an antenna is
// loaded); an angle set while nothing is loaded tries again. Not loaded (missing or damaged file, an id the file
// lacks, an antenna stored with one point): E_Field is 1, no elevation effect;
// E_Ant_ID -1; texts "". A damaged file is reported once.
#include "components/antenna/antdata/AntDataFiles.h"

#include "platform/trap/ComponentErrTrap.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace qvxAntData01 {

class clsElevation {
public:
    clsElevation();
    void SetClientApp(std::shared_ptr<const ComponentClientApp> app);

    void setAzimuth_Angle(float azimuth_deg);
    void setDepression_Angle(float depression_deg);
    void setE_Ant_ID(std::int32_t id);
    void setE_DataSource(const QString& path);

    QString E_AntMake() const;
    QString E_AntModelNo() const;
    std::int32_t E_Ant_ID() const;
    QString E_DataSource() const;
    float E_Field() const;

    bool Loaded() const { return loaded_; }
    bool Damaged() const { return damaged_; }
    int ReloadCount() const { return reloads_; }

private:
    void E_Update();

    std::int32_t id_ = 0;
    QString source_;
    bool loaded_ = false;
    bool damaged_ = false;
    std::vector<ElevPoint> points_;
    AntIndexRecord record_;
    float azimuth_ = 0.0f;
    float depression_ = 0.0f;
    int reloads_ = 0;
};

}  // namespace qvxAntData01
