/*
 * Answers the relative field of one antenna for an azimuth and a depression angle, from points
 * held between calls. The setters call E_Update, which fills points_ and record_ through E_Load
 * and derives loaded_ and damaged_ from the outcome. E_Field then interpolates in memory with
 * GetEField.
 */
#include "components/antenna/antdata/clsElevation.h"

#include "components/antenna/antdata/modAntData.h"

namespace qvxAntData01 {

clsElevation::clsElevation() = default;

void clsElevation::SetClientApp(std::shared_ptr<const ComponentClientApp> app)
{
    qvxAntData01::SetClientApp(std::move(app));
}

void clsElevation::E_Update()
{
    ++reloads_;
    damaged_ = false;
    try {
        auto loaded = E_Load(id_, source_);
        points_ = std::move(loaded.points);
        record_ = loaded.record;
    } catch (const std::exception& e) {
        points_.clear();
        record_ = {};
        damaged_ = true;
        ReportDatabaseProblem(source_, QString::fromStdString(e.what()));
    }
    // E_Load gives an unknown id a single point of field 1.0, so asking for more than one point
    // leaves such an antenna unloaded.
    loaded_ = points_.size() > 1;
}

// The points do not depend on the angles: a loaded antenna keeps them, and
// only an unloaded instance looks at the file again.
void clsElevation::setAzimuth_Angle(float azimuth_deg)
{
    azimuth_ = azimuth_deg;
    if (!loaded_)
        E_Update();
}

void clsElevation::setDepression_Angle(float depression_deg)
{
    depression_ = depression_deg;
    if (!loaded_)
        E_Update();
}

void clsElevation::setE_Ant_ID(std::int32_t id)
{
    if (id == id_ && loaded_)
        return;
    id_ = id;
    E_Update();
}

void clsElevation::setE_DataSource(const QString& path)
{
    if (path == source_ && loaded_)
        return;
    source_ = path;
    E_Update();
}

QString clsElevation::E_AntMake() const { return loaded_ ? record_.AntMake : QString(); }
QString clsElevation::E_AntModelNo() const { return loaded_ ? record_.AntModelNo : QString(); }
std::int32_t clsElevation::E_Ant_ID() const { return loaded_ ? id_ : -1; }
QString clsElevation::E_DataSource() const { return loaded_ ? source_ : QString(); }

float clsElevation::E_Field() const
{
    // GetEField returns 0 for an empty list, which would wipe out the signal; 1.0 leaves it
    // unchanged.
    return loaded_ ? GetEField(azimuth_, depression_, points_) : 1.0f;
}

}  // namespace qvxAntData01
