/*
 * Keeps the azimuth points of one antenna in memory and interpolates the relative field from them.
 * The setters store a value and call A_Update when a load is needed; it takes points and index
 * record from A_Load and derives loaded_, on which the getters depend. Path and id both reload at
 * once, so changing both runs A_Update twice.
 */
#include "components/antenna/antdata/clsAzimuth.h"

#include "components/antenna/antdata/modAntData.h"

#include <QFileInfo>

namespace qvxAntData01 {

clsAzimuth::clsAzimuth() = default;

void clsAzimuth::SetClientApp(std::shared_ptr<const ComponentClientApp> app)
{
    qvxAntData01::SetClientApp(std::move(app));
}

void clsAzimuth::A_Update()
{
    ++reloads_;
    damaged_ = false;
    try {
        auto loaded = A_Load(id_, source_);
        points_ = std::move(loaded.points);
        record_ = loaded.record;
    } catch (const std::exception& e) {
        // The old points must go, or the previous antenna would keep answering under the new id.
        points_.clear();
        record_ = {};
        damaged_ = true;
        ReportDatabaseProblem(source_, QString::fromStdString(e.what()));
    }
    // A missing file leaves no points, while an unknown id gets 36 default points from A_Load and
    // so counts as loaded.
    loaded_ = points_.size() > 1;
}

void clsAzimuth::setAzimuth_Angle(float azimuth_deg)
{
    azimuth_ = azimuth_deg;
    if (!loaded_)
        A_Update();
}

void clsAzimuth::setA_Ant_ID(std::int32_t id)
{
    // While nothing is loaded even the same id tries again, so a file that appears later is picked
    // up.
    if (id == id_ && loaded_)
        return;
    id_ = id;
    A_Update();
}

void clsAzimuth::setA_DataSource(const QString& path)
{
    if (path == source_ && loaded_)
        return;
    source_ = path;
    A_Update();
}

QString clsAzimuth::A_AntMake() const { return loaded_ ? record_.AntMake : QString(); }
QString clsAzimuth::A_AntModelNo() const { return loaded_ ? record_.AntModelNo : QString(); }
QString clsAzimuth::A_Comment() const { return loaded_ ? record_.Comment : QString(); }
std::int32_t clsAzimuth::A_Ant_ID() const { return loaded_ ? id_ : -1; }
QString clsAzimuth::A_DataSource() const { return loaded_ ? source_ : QString(); }
QString clsAzimuth::A_Service() const { return loaded_ ? record_.Service : QString(); }
bool clsAzimuth::A_Standard() const { return loaded_ && record_.Standard; }

float clsAzimuth::A_Field() const
{
    return GetAField(azimuth_, points_);
}

std::vector<std::int32_t> clsAzimuth::A_AllIDs() const
{
    try {
        return A_GetAllIDs(source_);
    } catch (const std::exception& e) {
        ReportDatabaseProblem(source_, QString::fromStdString(e.what()));
        return {};
    }
}

std::optional<std::array<float, 360>> clsAzimuth::Pattern360() const
{
    if (!loaded_) {
        // A_Update has already reported a damaged file; a second message would call it missing.
        if (!damaged_)
            ReportDatabaseProblem(source_, QStringLiteral("The antenna pattern database %1 cannot be found.").arg(source_));
        return std::nullopt;
    }
    std::array<float, 360> v{};
    for (int az = 0; az < 360; ++az)
        v[az] = GetAField(float(az), points_);
    return v;
}

}  // namespace qvxAntData01
