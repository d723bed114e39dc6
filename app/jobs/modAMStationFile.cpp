/*
 * Carries one AM station between memory, a binary file and the station editor. EncodeStation and
 * DecodeStation walk head, facility, antenna system, augmentations and towers in the same order,
 * so a change to one needs the same change in the other. The save and read procedures add the file
 * dialog, the error trap and, when reading finds no valid file, a blank station. EditAMStation
 * starts an editing session that ends in AMsta_Save or AMsta_Cancel; the hooks, the active flag,
 * the remembered path and the after-save callback are file-wide state.
 */
#include "app/jobs/modAMStationFile.h"

#include <utility>

#include "app/core/BinHead.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/modFormState.h"
#include "app/jobs/JobHooks.h"
#include "components/am/records/AmVariantCodec.h"
#include "platform/ui/MsgBox.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <stdexcept>


namespace modAMStationFile {
namespace {

AMEditorHooks gHooks;
bool gAMstaActive = false;
QString gRememberedPath;  // the last path the station file dialog returned
std::function<void(int)> gAfterSave;

// Call it only inside a catch block, because it hands on the exception being handled; step 2 of
// AMsta_Save is reported as "frmMain:AMsta_Save:2".
void Trap(const char* proc, int line)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string("frmMain:") + proc + ":" + std::to_string(line), show,
                          std::current_exception());
}

using amcodec::PutRecord;
using Reader = amcodec::Reader;

}  // namespace

// The counts in sta, not the array sizes, decide how many records are written: with tower_count 2
// and three towers the third is left out, and a zero or negative count writes none.
QByteArray EncodeStation(const AmFacility_Type& fac, const AmAntSys_Type& sta, const AmTowerArray& twrs,
                         const AmAugArray& augs, const QString& path)
{
    BinHead_Type head;
    head.CoName = kCoName;
    head.numRecs = 1;
    head.Filename = path.toLatin1().toStdString();
    head.Memo = kMemo;
    const auto headBytes = WriteBinHead(head);
    QByteArray out(reinterpret_cast<const char*>(headBytes.data()), static_cast<qsizetype>(headBytes.size()));
    PutRecord(out, fac);
    PutRecord(out, sta);
    const int nAug = sta.aug_count.ToInt16();
    for (int i = 1; i <= nAug; ++i)
        PutRecord(out, augs.at(static_cast<std::size_t>(i - 1)));
    const int nTwr = sta.tower_count.ToInt16();
    for (int i = 1; i <= nTwr; ++i)
        PutRecord(out, twrs.at(static_cast<std::size_t>(i - 1)));
    return out;
}

// Works on local copies and hands them over only after the last record is read, so a false return
// or a throw while reading leaves the caller's station untouched.
bool DecodeStation(const QByteArray& bytes, AmFacility_Type& fac, AmAntSys_Type& sta, AmTowerArray& twrs,
                   AmAugArray& augs)
{
    if (bytes.size() < static_cast<qsizetype>(BinHead_Type::kSize))
        return false;
    const BinHead_Type head = ReadBinHead(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(bytes.constData()), BinHead_Type::kSize));
    // QString's trimmed does not strip NUL characters, so they are removed from the memo before
    // the blanks.
    if (QString::fromLatin1(head.CoName.raw()).trimmed() != QLatin1String(kCoName) ||
        QString::fromLatin1(head.Memo.raw()).remove(QChar(0)).trimmed() != QLatin1String(kMemo))
        return false;
    Reader r(bytes);
    r.Take(BinHead_Type::kSize);
    AmFacility_Type f;
    AmAntSys_Type s;
    r.Record(f);
    r.Record(s);
    const int nAug = s.aug_count.ToInt16();
    AmAugArray a;
    for (int i = 1; i <= nAug; ++i) {
        a.emplace_back();
        r.Record(a.back());
    }
    const int nTwr = s.tower_count.ToInt16();
    AmTowerArray t;
    for (int i = 1; i <= nTwr; ++i) {
        t.emplace_back();
        r.Record(t.back());
    }
    fac = f;
    sta = s;
    // With a count of 0 the old entries stay in the array, so users of the result must go by the
    // counts in sta.
    if (nAug > 0)
        augs = std::move(a);
    if (nTwr > 0)
        twrs = std::move(t);
    return true;
}

void SaveToAMStationFile(const AmFacility_Type& fac, const AmAntSys_Type& sta, const AmTowerArray& twrs,
                         const AmAugArray& augs, QString path)
{
    int line = 1;
    try {
        if (path.isEmpty())
            path = GetAMStationFileName(QStringLiteral("Write"));
        if (path.isEmpty())
            return;
        line = 3;
        // The bytes are built before the write begins, so an array shorter than its count throws
        // while an existing file is still intact.
        FileTools::WriteFileAtomic(path, EncodeStation(fac, sta, twrs, augs, path));
    } catch (...) {
        Trap("SaveToAMStationFile", line);
    }
}

void ReadFromAMStationFile(AmFacility_Type& fac, AmAntSys_Type& sta, AmTowerArray& twrs, AmAugArray& augs,
                           QString path)
{
    int line = 1;
    try {
        if (!QFileInfo(path).isFile())
            path = GetAMStationFileName(QStringLiteral("Read"));
        line = 2;
        bool valid = false;
        if (!path.isEmpty()) {
            const QByteArray bytes = FileTools::ReadFile(path);
            // Checked before decoding, so that picking an editor file leaves the station as it was
            // instead of replacing it with the blank one.
            if (amcodec::AmStationFileKindOf(bytes) == amcodec::AmStationFileKind::Editor) {
                // The station editor's own file shares the extension but not the head.
                MsgBox(QStringLiteral("This is an AM station editor file, not an AM station file of a job:\n") + path,
                       vbOKOnly + vbExclamation, QStringLiteral("AM Station File"));
                return;
            }
            valid = DecodeStation(bytes, fac, sta, twrs, augs);
        }
        // A station file with no frequency (the shipped default station) is
        // on the open job's, as the blank new station is: 0 kHz is no AM
        // frequency the editor would take.
        if (valid && fac.fac_frequency.ToDouble() <= 0.0)
            if (const std::optional<JobMapValues> map = CurrentJobMapValues(); map && map->JobFreq > 0)
                fac.fac_frequency = AmVariant::FromSingle(map->JobFreq);
        // A cancelled dialog arrives here too, since its empty path leaves valid false.
        if (!valid) {
            line = 4;
            InitNewAMAnt(sta, twrs, augs);
            InitNewAMFac(fac);
        }
    } catch (...) {
        Trap("ReadFromAMStationFile", line);
    }
}

// The remembered path is both the result and the starting point of the next dialog, for reading
// and writing alike; the recent folder from modUtilForm serves only while nothing is remembered.
QString GetAMStationFileName(const QString& readWrite)
{
    const std::string key = "frmMain/GetAMStationFileName";
    try {
        FileDialogOptions o;
        o.defaultSuffix = QStringLiteral("amsd");
        o.filter = QStringLiteral("Data File|*.amsd");
        std::optional<QString> chosen;
        if (readWrite.toUpper() == QLatin1String("WRITE")) {
            const QString call = gHooks.currentCallsign ? gHooks.currentCallsign() : QString();
            o.fileName = call + QStringLiteral(".amsd");
            o.initialFolder = gRememberedPath.isEmpty() ? QString::fromStdString(modUtilForm::GetMRUFolder(key))
                                                        : QFileInfo(gRememberedPath).absolutePath();
            o.title = QStringLiteral("Destination of AM Station Data:");
            o.confirmOverwrite = true;
            chosen = CurrentDialogService().GetSaveFileName(o);
        } else {
            if (!gRememberedPath.isEmpty()) {
                o.fileName = QFileInfo(gRememberedPath).completeBaseName() + QStringLiteral(".amsd");
                o.initialFolder = QFileInfo(gRememberedPath).absolutePath();
            } else {
                o.initialFolder = QString::fromStdString(modUtilForm::GetMRUFolder(key));
            }
            o.title = QStringLiteral("Source of AM Station Data:");
            chosen = CurrentDialogService().GetOpenFileName(o);
            if (chosen && !chosen->isEmpty())
                modUtilForm::SaveMRUFolder(key, QFileInfo(*chosen).absolutePath().toStdString());
        }
        // A cancel forgets the earlier path, so the next dialog starts from the recent folder.
        gRememberedPath = chosen ? *chosen : QString();
    } catch (...) {
        Trap("GetAMStationFileName", 1);
    }
    return gRememberedPath;
}

QString DefaultAMStationFile()
{
    const QString set =
        Settings().GetSetting(kCommonApp, QStringLiteral("Settings"), QStringLiteral("DefaultAMStationFile")).trimmed();
    // A setting of blanks counts as unset. Whether the file exists is not tested here;
    // ReadFromAMStationFile asks for another when the path names no file.
    if (!set.isEmpty())
        return set;
    return QDir(Globals().gResourceFolder).filePath(QStringLiteral("Default.amsd"));
}

// A registered hook replaces the whole default, so it has to fill the antenna system and both
// arrays itself.
void InitNewAMAnt(AmAntSys_Type& sta, AmTowerArray& twrs, AmAugArray& augs)
{
    if (gHooks.initNewAMAnt) {
        gHooks.initNewAMAnt(sta, twrs, augs);
        return;
    }
    // A blank non-directional station at the job centre: one 90-degree tower.
    sta = AmAntSys_Type{};
    sta.ant_mode = AmVariant::FromText(QStringLiteral("ND1"));
    // The station's records hold the AM tables' NAD 27.
    const std::optional<JobMapValues> map = CurrentJobMapValues();
    const GeoPlace site27 = map ? map->centre.ToNad27() : GeoPlace::Nad27(0.0, 0.0);
    sta.dLat = AmVariant::FromDouble(site27.Lat());
    sta.dLon = AmVariant::FromDouble(site27.Lon());
    sta.aug_count = AmVariant::FromInt16(0);
    augs.assign(0, AmAug_Type{});
    sta.tower_count = AmVariant::FromInt16(1);
    AmTower_Type t;
    // Every field is zeroed first; run after the three assignments below, the loop would wipe the
    // height, ratio and number.
    for (AmVariant* f : t.Fields())
        *f = AmVariant::FromInt16(0);
    t.elec_hgt_deg = AmVariant::FromInt16(90);
    t.field_ratio = AmVariant::FromInt16(1);
    t.tower_num = AmVariant::FromInt16(1);
    // One tower, to agree with tower_count, by which EncodeStation indexes the array.
    twrs.assign(1, t);
    sta.ant_sys_id = AmVariant::FromInt32(0);
    sta.application_id = AmVariant::FromInt32(0);
    sta.Power = AmVariant::FromInt16(1);
    sta.q_Factor = AmVariant::FromInt16(-9999);
}

void InitNewAMFac(AmFacility_Type& fac)
{
    if (gHooks.initNewAMFac) {
        gHooks.initNewAMFac(fac);
        return;
    }
    fac = AmFacility_Type{};
    fac.comm_city = AmVariant::FromText(QStringLiteral("User"));
    fac.comm_state = AmVariant::FromText(QStringLiteral("US"));
    fac.fac_callsign = AmVariant::FromText(QStringLiteral("New Proposed"));
    fac.fac_city = AmVariant::FromText(QStringLiteral("User"));
    fac.fac_country = AmVariant::FromText(QStringLiteral("US"));
    const std::optional<JobMapValues> map = CurrentJobMapValues();
    fac.fac_frequency = AmVariant::FromSingle(map ? map->JobFreq : 0.0f);
    fac.fac_state = AmVariant::FromText(QStringLiteral("US"));
    fac.facility_id = AmVariant::FromInt32(0);
    fac.fac_status = AmVariant{};
}

AMEditorHooks& AMEditor() { return gHooks; }
bool AMstaActive() { return gAMstaActive; }
void SetAMstaActive(bool active) { gAMstaActive = active; }

// The flag goes up before the hook runs, so a Save or Cancel event fired inside openEditor can
// lower it for good; setting it afterwards would mark a closed editor as open. A refusal or an
// exception lowers it again.
void EditAMStation(AmFacility_Type& fac, AmAntSys_Type& sta, AmTowerArray& twrs, AmAugArray& augs)
{
    try {
        if (!gHooks.openEditor)
            return;
        gAMstaActive = true;
        if (!gHooks.openEditor(fac, sta, twrs, augs))
            gAMstaActive = false;
    } catch (...) {
        gAMstaActive = false;
        Trap("EditAMStation", 1);
    }
}

namespace {
// The flag is lowered before the short list is shown: that list is modal, and an editor opened
// from it would otherwise have its flag cleared when the list returns.
void AfterEditorEvent()
{
    gAMstaActive = false;
    if (gHooks.caller && gHooks.caller() == QLatin1String("frmShortList") && gHooks.showShortList)
        gHooks.showShortList();
}
}  // namespace

void AMsta_Save(const AmFacility_Type& fac, const AmAntSys_Type& sta, const AmTowerArray& twrs,
                const AmAugArray& augs)
{
    // Names the step for the trap: 1 adds the record, 2 refreshes the display, 3 goes back to the
    // short list if it was the caller, 4 runs the callback. A throw skips the steps after it.
    int line = 1;
    // Taken out first, so the callback is spent even when a step below throws, and one registered
    // while the short list is open stays for the next editor.
    std::function<void(int)> then = std::exchange(gAfterSave, {});
    try {
        int key = 0;
        if (gHooks.addEditedRecordToAMJob)
            key = gHooks.addEditedRecordToAMJob(Globals().gJobDBPath, fac, sta, twrs, augs);
        line = 2;
        if (gHooks.updateDisplay)
            gHooks.updateDisplay(100, true);
        line = 3;
        AfterEditorEvent();
        line = 4;
        if (then && key > 0)
            then(key);
    } catch (...) {
        // The editor has closed whatever failed: it may be opened again.
        gAMstaActive = false;
        Trap("AMsta_Save", line);
    }
}

// There is one slot: a second call before the editor's Save or Cancel replaces the first callback.
void SetAfterSave(std::function<void(int)> then) { gAfterSave = std::move(then); }

void AMsta_Cancel()
{
    // Cleared before the short list can reopen, or a callback registered from there would be lost.
    gAfterSave = {};
    try {
        AfterEditorEvent();
    } catch (...) {
        Trap("AMsta_Cancel", 3);
    }
}

void ResetForTests()
{
    gHooks = AMEditorHooks{};
    gAMstaActive = false;
    gRememberedPath.clear();
    gAfterSave = {};
}

}  // namespace modAMStationFile
