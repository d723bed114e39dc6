#include "app/contours/ContourRequest.h"

#include "app/contours/ContourChoice.h"
#include "app/contours/ContourDialogue.h"
#include "app/contours/ContourKeys.h"
#include "app/contours/DistToContour.h"
#include "app/contours/StationRecord.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/draw/DrawHost.h"
#include "app/jobs/JobHooks.h"

#include <exception>
#include <stdexcept>

namespace {

void RequestTrap(const char* procedure)
{
    bool ask = true;
    modErrorTrap::ErrTrap(std::string("modContour:") + procedure + ":", ask, std::current_exception());
}

// Marks built records that the current group already holds.
void MarkDuplicates(ContourRecords& records)
{
    const ContourEngineState& s = ContourEngine();
    for (FMContourInfo& r : records)
        for (const FMContourInfo& held : s.gContours)
            if (CompareContourStationType(r, held)) {
                r.Site_HAT = kDuplicateMark;
                break;
            }
}

void Store(const ContourRecords& records)
{
    ContourEngineState& s = ContourEngine();
    for (const FMContourInfo& r : records) {
        if (r.Site_HAT == kDuplicateMark)
            continue;
        AddContourSite(r);
        SetJobChanged(true);
        s.gRefreshContourGrid = true;
    }
}

void Refresh()
{
    ContourEngineState& s = ContourEngine();
    if (ContourManagerLoaded()) {
        s.gRefreshContourGrid = true;
        if (s.host.loadStations)
            s.host.loadStations(0);
    }
    if (s.host.analysisFlags && s.host.analysisFlags() == 4)
        RequestMapRepaint(100, false);
}

// Asks the question and reads the kind; false when the request ends here.
bool AskKind(std::int32_t key, const StationRecord* station)
{
    ContourEngineState& s = ContourEngine();
    const bool shown = GCI_WhatContours(key, station);
    if (shown) {
        const QString cancel = ContourSetting(QStringLiteral("Con_Cancel"), QStringLiteral("0"));
        if (cancel.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || ContourSettingNumber(QStringLiteral("Con_Cancel"), QStringLiteral("0")) != 0)
            return false;
    }
    s.gContourKind = RoundInt(ContourSettingNumber(QStringLiteral("Con_Default"), QStringLiteral("0")));
    return true;
}

void NewRequestRecord(std::int32_t key)
{
    ContourEngineState& s = ContourEngine();
    s.gRequestRecord = FMContourInfo{};
    s.gRequestRecord.ID = MakeContourID(QString(), key);
}

}  // namespace

bool ProcessFMContours(ContourRecords& records, bool terrainFlag)
{
    try {
        // The steps work on a copy, so records without all their distances never reach the caller.
        ContourRecords work = records;
        ContourBatch batch;
        batch.count = static_cast<int>(work.size());
        batch.terrain = terrainFlag;
        batch.nameOf = [&work](int i) { return ContourName(work.at(static_cast<std::size_t>(i - 1)).ID); };
        batch.step = [&work, terrainFlag](int i) {
            Proc_DistToContour(terrainFlag, work.at(static_cast<std::size_t>(i - 1)));
        };
        // With the program's own terrain the sites are computed on all cores
        // (a runner that knows no units runs the steps instead).
        ConcurrentContours concurrent(work, terrainFlag);
        if (concurrent.Available()) {
            batch.units = concurrent.Units();
            batch.unitName = [&concurrent](int u) { return concurrent.UnitName(u - 1); };
            batch.unit = [&concurrent](int u) { concurrent.RunUnit(u - 1); };
        }
        if (!RunContourBatch(batch)) {
            // Cancelled by the user, who has been told: no record is kept.
            if (batch.cancelled)
                return false;
            throw std::runtime_error("The contour computation did not finish.");
        }
        // Units that ran leave their cache writes and notices to this thread.
        if (concurrent.Available() && batch.units > 0)
            concurrent.Finish();
        records = std::move(work);
        return true;
    } catch (...) {
        // Records without their distances never reach a group: the request stops here.
        RequestTrap("GetContourInfo");
        return false;
    }
}

QString NextPropID()
{
    try {
        QString prefix;
        switch (ContourEngine().gContourKind) {
        case 2: prefix = QStringLiteral("Proposed-"); break;
        case 6: prefix = QStringLiteral("Canadian-"); break;
        case 7: prefix = QStringLiteral("PuertoRican-"); break;
        case 8: prefix = QStringLiteral("Mexican-"); break;
        default: prefix = QStringLiteral("Prop-"); break;
        }
        const QString starred = QLatin1Char('*') + prefix;
        int next = 1;
        for (const FMContourInfo& r : ContourEngine().gContours) {
            const QString name = ContourName(r.ID);
            QString tail;
            if (name.startsWith(prefix))
                tail = name.mid(prefix.size());
            else if (name.startsWith(starred))
                tail = name.mid(starred.size());
            else
                continue;
            bool ok = false;
            const int n = tail.toInt(&ok);
            if (ok && n >= -32768 && n <= 32767)
                next = std::max(next, n + 1);
        }
        return prefix + QString::number(next);
    } catch (...) {
        RequestTrap("NextPropID");
        return QString();
    }
}

void GCI_EditedContour(ContourRecords& records, QString& result)
{
    const ContourEngineState& s = ContourEngine();
    result = s.gEditResult;
    if (result == QLatin1String("Cancel"))
        return;
    if (s.gContourIndex < 1 || s.gContourIndex > static_cast<int>(s.gContours.size()))
        throw std::out_of_range("Subscript out of range");
    records = {s.gContours[static_cast<std::size_t>(s.gContourIndex - 1)]};
}

void GCI_EditedMultiContour(ContourRecords& records, QString& result)
{
    const ContourEngineState& s = ContourEngine();
    result = s.gMultiEditResult;
    if (result != QLatin1String("OK"))
        return;
    if (s.gContourIndex < 1 || s.gContourIndex > static_cast<int>(s.gContours.size()))
        throw std::out_of_range("Subscript out of range");
    records = {s.gContours[static_cast<std::size_t>(s.gContourIndex - 1)]};
}

void GetContourInfo(std::int32_t key)
{
    ContourEngineState& s = ContourEngine();
    try {
        const float factor = SetUpContourRequest();
        NewRequestRecord(key);
        ContourRecords records;
        bool terrain = true;
        bool edit = false;
        if (key == -99 || key == -98) {
            QString result;
            if (key == -99)
                GCI_EditedContour(records, result);
            else
                GCI_EditedMultiContour(records, result);
            if (result == QLatin1String("Cancel") || records.empty())
                return;
            terrain = key == -99 && records.front().Radial_HAT[0] == kRadialsNotComputed;
            edit = true;
        } else {
            // A station's request reads its rows once, here, and every step takes them from the
            // record; a failed read ends the request at its trap.
            const auto station = key > 0 ? std::make_shared<const StationRecord>(
                                               ReadStationRecord(key, Globals().gJobDBPath))
                                         : nullptr;
            ShortsList list;
            if (key == -9)
                GetShortKeys(list, true, factor);
            else if (key == -50)
                GetTableKeys(list, true);
            if ((key == -9 || key == -50) && (list.empty() || list.front().Key == -1))
                return;
            if (!AskKind(key, station.get()))
                return;
            switch (s.gContourKind) {
            case 3:
                GCI_AddServiceContour(key, records, list,
                                      static_cast<float>(ContourSettingNumber(QStringLiteral("Con_UserValue"), QStringLiteral("70"))),
                                      RoundInt(ContourSettingNumber(QStringLiteral("Con_UserCurve"), QStringLiteral("0"))),
                                      station.get());
                break;
            case 4:
                GCI_Add70_60_54Contour(key, records, list, station.get());
                break;
            case 5:
                break;
            default:
                GCI_AddPIContour(key, records, list, station.get());
                break;
            }
            if (records.empty())
                return;
            if (s.gContourKind != 3)
                MarkDuplicates(records);
        }
        if (!ProcessFMContours(records, terrain))
            return;
        if (edit) {
            if (s.gContourGroup && s.gContourGroup->ReplaceInGroup(records.front(), s.gContourIndex)) {
                RefreshContours();
                SetJobChanged(true);
            }
        } else {
            Store(records);
        }
        Refresh();
    } catch (...) {
        RequestTrap("GetContourInfo");
    }
}

void GetTV6ContourInfo(std::int32_t key)
{
    ContourEngineState& s = ContourEngine();
    try {
        const int protLevel = s.gJobProtLevel;
        SetUpContourRequest();
        s.gJobProtLevel = protLevel;   // the TV channel 6 request leaves the protected level alone
        NewRequestRecord(key);
        const auto station = std::make_shared<const StationRecord>(ReadStationRecord(key, Globals().gJobDBPath));
        if (!AskKind(key, station.get()))
            return;
        ContourRecords records;
        const ShortsList none;
        switch (s.gContourKind) {
        case 3:
            GCI_AddServiceContour(key, records, none,
                                  static_cast<float>(ContourSettingNumber(QStringLiteral("Con_UserValue"), QStringLiteral("70"))),
                                  RoundInt(ContourSettingNumber(QStringLiteral("Con_UserCurve"), QStringLiteral("0"))),
                                  station.get());
            break;
        case 4:
            GCI_Add70_60_54Contour(key, records, none, station.get());
            break;
        case 5:
            GCI_Add68_47Contour(key, records, none, station.get());
            break;
        default:
            return;
        }
        if (records.empty())
            return;
        if (s.gContourKind != 3)
            MarkDuplicates(records);
        if (!ProcessFMContours(records, true))
            return;
        Store(records);
        Refresh();
    } catch (...) {
        RequestTrap("GetTV6ContourInfo");
    }
}
