// The FM job's contour groups as the job files see them (one ".ctr" file per
// group), the recomputation of an old job's contours, and the contour engine's
// side of the translator study.
#pragma once

#include "app/allocation/ModInHouseTools.h"
#include "app/contours/ContourEngine.h"
#include "app/jobs/JobHooks.h"

#include <QString>
#include <QStringList>

#include <map>

// The group store the job files use for FM jobs.
ContourGroupStore FMContourGroupStore();
// Adds an empty group under a name that can be a file name and is not taken;
// throws with the reason otherwise.
std::shared_ptr<ContourGroup> AddContourGroup(const QString& name);

// Recomputes every contour of a job contour file in place (fromNad27: the
// centres move from NAD 27 to NAD 83 first).
void UpdateOldJobContours(const QString& contourFile, bool fromNad27);

// The contour engine's services to the translator study.
class ContourTranslatorHost final : public ModInHouseTools::TranslatorStudyHost {
public:
    std::int16_t StatusRule(std::int32_t applicationId) override;
    std::vector<float> GetAntPat(const QString& patternFile, std::int32_t patternNumber) override;
    QString ApplicationStatus(std::int32_t applicationId) override;
    QString DefaultPatternFile() override;
    void ComputeDistances(ModInHouseTools::TranslatorContour& contour) override;
    bool GroupExists(const QString& name) override;
    void AddGroup(const QString& name) override;
    void PutInGroup(const QString& group, const ModInHouseTools::TranslatorContour& contour) override;
    void ProcessEvents() override;
    void SetAside(const QString& named) override;

    // The stations the study left out, each named once with its field, value and why.
    const QStringList& SetAsideStations() const { return setAside_; }

    // The FM contour record of a study contour (without its distances).
    static FMContourInfo ToRecord(const ModInHouseTools::TranslatorContour& c);

private:
    std::map<std::int32_t, FMContourInfo> computed_;   // by application id
    QStringList setAside_;
};
