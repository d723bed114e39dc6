#pragma once
// The horizontal pattern of one FM or TV antenna of an azimuth database.
// The host sets the path, then the id, then reads the field azimuth by
// azimuth; a change of path or id reloads the points (kept until the next
// reload, so the 360 reads of one pattern cost no file access).
//
// Not loaded (missing file, damaged file): A_Ant_ID -1, texts "", A_Field 0.
// An existing file always loads: an id it lacks gives the omnidirectional
// default (1.0 everywhere). Pattern360() is what contour engines use: it
// never hands out the zeros of a missing or damaged database, it answers
// "no pattern" and the problem is reported once.
#include "components/antenna/antdata/AntDataFiles.h"

#include "platform/trap/ComponentErrTrap.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace qvxAntData01 {

class clsAzimuth {
public:
    clsAzimuth();

    // Hands over the host (title and log folder of the error trap); an empty
    // pointer is ignored.
    void SetClientApp(std::shared_ptr<const ComponentClientApp> app);

    void setAzimuth_Angle(float azimuth_deg);
    void setA_Ant_ID(std::int32_t id);
    void setA_DataSource(const QString& path);

    QString A_AntMake() const;
    QString A_AntModelNo() const;
    QString A_Comment() const;
    std::int32_t A_Ant_ID() const;
    QString A_DataSource() const;
    QString A_Service() const;
    bool A_Standard() const;
    float A_Field() const;
    // Every id of the database; empty for a missing, empty or damaged one.
    std::vector<std::int32_t> A_AllIDs() const;

    bool Loaded() const { return loaded_; }
    // The relative field at whole degrees 0..359, or nullopt when the
    // database is missing or damaged.
    std::optional<std::array<float, 360>> Pattern360() const;
    // Reloads made so far (a reload reads the file).
    int ReloadCount() const { return reloads_; }

private:
    void A_Update();

    std::int32_t id_ = 0;
    QString source_;
    bool loaded_ = false;
    bool damaged_ = false;
    std::vector<AzPoint> points_;
    AntIndexRecord record_;
    float azimuth_ = 0.0f;
    int reloads_ = 0;
};

}  // namespace qvxAntData01
