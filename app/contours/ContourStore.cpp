/*
 * Ties the FM contour groups held in the engine state to the job files, to the recomputation of
 * old jobs and to the translator study. The group store is a bundle of callbacks that turn files
 * into groups and groups into file bytes, so its caller needs no knowledge of the engine. The
 * translator host converts study contours to FM records, computes them and files them in groups.
 * It remembers each computed record by application id, so ComputeDistances has to run before
 * PutInGroup for the distances to be carried over.
 */
#include "app/contours/ContourStore.h"

#include "app/contours/ContourByKey.h"
#include "app/contours/ContourDialogue.h"
#include "app/contours/ContourFile.h"
#include "app/contours/DistToContour.h"
#include "app/contours/StationRecord.h"
#include "app/contours/StationRule.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/jobs/JobArchive.h"
#include "platform/tools/GeoPlace.h"
#include "platform/tools/FileTools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <stdexcept>

std::shared_ptr<ContourGroup> AddContourGroup(const QString& name)
{
    // Checked before anything is created, so a name that cannot serve as a file name leaves the
    // store as it was.
    if (const QString why = JobArchive::GroupNameProblem(name); !why.isEmpty())
        throw std::invalid_argument(why.toStdString());
    auto group = std::make_shared<ContourGroup>();
    group->Name = name;
    ContourEngine().gContourGroups.Add(group, name);   // refuses a name already taken
    return group;
}

ContourGroupStore FMContourGroupStore()
{
    ContourGroupStore s;
    s.clear = [] {
        // The current group is held by its own shared pointer, so emptying the store alone would
        // keep that group alive and selected. The pointer, the working array and its index are
        // reset along with it.
        ContourEngineState& e = ContourEngine();
        e.gContourGroups.Clear();
        e.gContourGroup.reset();
        e.gContours.clear();
        e.gContourIndex = 0;
    };
    s.readFile = [](const QString& path, const QString& groupName) {
        std::vector<FMContourInfo> records;
        // A file that is no contour file is not a group of the job.
        if (GetContoursFromFile(records, path) == ContourFileRead::Refused)
            return;
        // Created only after the read, so a refused file leaves no empty group behind. A file that
        // reads with no records still becomes a group.
        std::shared_ptr<ContourGroup> group = AddContourGroup(groupName);
        for (const FMContourInfo& r : records)
            group->PutInGroup(r);
    };
    s.addEmptyGroup = [](const QString& groupName) { AddContourGroup(groupName); };
    s.groupNames = [] {
        QStringList names;
        for (const auto& e : ContourEngine().gContourGroups)
            names << e.key;
        return names;
    };
    s.writeGroup = [](const QString& groupName, const QString& path) {
        const auto group = ContourEngine().gContourGroups.Find(groupName);
        if (!group)
            throw std::runtime_error(("No contour group " + groupName).toStdString());
        // A failed write reaches the save, which then reports "Save Failed!".
        FileTools::WriteFileAtomic(path, ContourFileBytes(group->Records(), path, false));
    };
    s.currentGroup = [] {
        const auto& g = ContourEngine().gContourGroup;
        return g ? g->Name : QString();
    };
    s.selectGroup = [](const QString& groupName) {
        // An unknown name leaves no current group, which currentGroup then reports as an empty
        // name.
        ContourEngine().gContourGroup = ContourEngine().gContourGroups.Find(groupName);
        RefreshContours();
    };
    s.eraseCurrentArray = [] { ContourEngine().gContours.clear(); };
    return s;
}

void UpdateOldJobContours(const QString& contourFile, bool fromNad27)
{
    std::vector<FMContourInfo> records;
    // Any outcome but a full read ends here with the file untouched.
    if (GetContoursFromFile(records, contourFile, false) != ContourFileRead::Read)
        return;
    QStringList asStored;
    for (FMContourInfo& r : records) {
        // A fixed-distance contour has its distances given, not derived from power and terrain;
        // computing it would overwrite them.
        if (ContourVisible::IsFixedDistance(r.Visible))
            continue;
        // A contour whose ERP no study can use is kept as the file holds it,
        // named, not computed again for a figure it does not hold.
        if (const QString named = UnusableErp(r); !named.isEmpty()) {
            asStored << named;
            continue;
        }
        if (fromNad27) {
            // An old job's file holds NAD 27 figures, which the reader took as the file's NAD 83.
            r.Site = GeoPlace::Nad27(r.Site.Lat(), r.Site.Lon());
        }
        Proc_DistToContour(true, r);
    }
    // Written once, after the whole list is done: an exception on one record leaves the file as it
    // was rather than half updated.
    if (!PutContoursInFile(records, contourFile, false))
        throw std::runtime_error(("Contours not written: " + contourFile).toStdString());
    if (!asStored.isEmpty()) {
        modErrorTrap::WriteErrorLog("UpdateOldJobContours (" + contourFile.toStdString() + "): kept as stored: " +
                                    asStored.join(QStringLiteral("; ")).toStdString());
        if (const auto& say = ContourDialogueHooks().cannotComply)
            say(QStringLiteral("These contours of %1 were kept as the file holds them, not computed again: their ERP "
                               "is none a contour can be computed from.\n%2")
                    .arg(QFileInfo(contourFile).fileName(), asStored.join(QLatin1Char('\n'))),
                false);
    }
}

std::int16_t ContourTranslatorHost::StatusRule(std::int32_t applicationId)
{
    return Status_Rule(ReadStationRecord(applicationId, QString()), false);
}

void ContourTranslatorHost::SetAside(const QString& named)
{
    // One station can be set aside for several contours; the list keeps the first mention and the
    // order of arrival.
    if (!setAside_.contains(named))
        setAside_ << named;
}

std::vector<float> ContourTranslatorHost::GetAntPat(const QString& patternFile, std::int32_t patternNumber)
{
    const ContourTerrain& t = ContourEngine().terrain;
    std::array<float, 360> p;
    if (t.getAntPat) {
        p = t.getAntPat(patternFile, patternNumber);
    } else {
        // With no pattern reader installed the caller still gets 360 values: 1.0 throughout except
        // the first, which is -1.0.
        p.fill(1.0f);
        p[0] = -1.0f;
    }
    return std::vector<float>(p.begin(), p.end());
}

QString ContourTranslatorHost::ApplicationStatus(std::int32_t applicationId)
{
    return GetApplicationStatus(ReadStationRecord(applicationId, Globals().gJobDBPath));
}

QString ContourTranslatorHost::DefaultPatternFile()
{
    return QDir(Globals().gResourceFolder).filePath(QStringLiteral("fcc.pat"));
}

FMContourInfo ContourTranslatorHost::ToRecord(const ModInHouseTools::TranslatorContour& c)
{
    FMContourInfo r;
    r.ID = MakeContourID(c.name, c.applicationId);
    r.Site = GeoPlace::Nad83(c.lat, c.lon);
    r.StnClass = c.stationClass;
    r.dBu = c.dBu;
    r.Chan = c.chan;
    r.Station_Rule = c.stationRule;
    r.Tres = c.tres;
    r.numRads = c.numRads;
    r.ant = c.ant;
    // Bounded by both sizes: a shorter study pattern leaves the remaining bearings at the record's
    // defaults, and a longer one is cut at 360.
    for (std::size_t i = 0; i < 360 && i < c.apat.size(); ++i)
        r.APat[i] = c.apat[i];
    r.ant_rot = c.antRot;
    r.Ant_HAAT = c.antHaat;
    r.Ant_AMSL = c.antAmsl;
    // Average terrain height is the antenna's height above sea level less its height above average
    // terrain: 350 m AMSL with 100 m HAAT gives 250 m.
    r.Site_HAT = c.antAmsl - c.antHaat;
    r.mERP = c.mERP;
    r.Curve = c.curve;
    r.Adjacency = c.adjacency;
    r.Color = c.color;
    r.Visible = c.visible;
    // Marks the radial heights as still to be found, so whatever the array holds is not taken for
    // terrain data.
    r.Radial_HAT[0] = kRadialsNotComputed;
    return r;
}

void ContourTranslatorHost::ComputeDistances(ModInHouseTools::TranslatorContour& contour)
{
    FMContourInfo r = ToRecord(contour);
    Proc_DistToContour(true, r);
    // The outcome goes back to the study through the visible flag, while the distances stay here
    // under the application id. A second computation for the same id replaces the first.
    contour.visible = r.Visible;
    computed_[contour.applicationId] = r;
}

bool ContourTranslatorHost::GroupExists(const QString& name) { return ContourEngine().gContourGroups.Contains(name); }

void ContourTranslatorHost::AddGroup(const QString& name)
{
    // New groups go before "Deleted", which stays the last tab.
    ContourEngineState& s = ContourEngine();
    if (const QString why = JobArchive::GroupNameProblem(name); !why.isEmpty())
        throw std::invalid_argument(why.toStdString());
    auto group = std::make_shared<ContourGroup>();
    group->Name = name;
    s.gContourGroups.Add(group, name, s.gContourGroups.IndexOfKey(QStringLiteral("Deleted")));
}

void ContourTranslatorHost::PutInGroup(const QString& group, const ModInHouseTools::TranslatorContour& contour)
{
    const auto target = ContourEngine().gContourGroups.Find(group);
    if (!target)
        throw std::runtime_error(("No contour group " + group).toStdString());
    FMContourInfo r = ToRecord(contour);
    // The record is rebuilt from the study contour, which has no distances, so they are taken from
    // the remembered result. The radial count and terrain resolution come with them, since they
    // describe how those distances were computed. Without a remembered result the record goes in
    // without distances.
    if (const auto it = computed_.find(contour.applicationId); it != computed_.end()) {
        r.Dist_to_Cont = it->second.Dist_to_Cont;
        r.Radial_HAT = it->second.Radial_HAT;
        r.numRads = it->second.numRads;
        r.Tres = it->second.Tres;
    }
    target->PutInGroup(r);
    // The display follows the current group only, but a change to any group marks the job as
    // changed.
    if (target == ContourEngine().gContourGroup)
        RefreshContours();
    SetJobChanged(true);
}

// Pending events are handled in the middle of the study, so their handlers may alter engine state
// between two host calls.
void ContourTranslatorHost::ProcessEvents() { QCoreApplication::processEvents(); }
