#include "app/jobs/modAMStationFile.h"

#include "app/core/BinHead.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/modUtilForm.h"
#include "app/jobs/JobHooks.h"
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

void Trap(const char* proc, int line)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string("frmMain:") + proc + ":" + std::to_string(line), show,
                          std::current_exception());
}

template <typename T>
void Put(QByteArray& out, T v)
{
    char b[sizeof(T)];
    qToLittleEndian(v, b);
    out.append(b, sizeof(T));
}

void PutVariant(QByteArray& out, const AmVariant& v)
{
    Put<std::uint16_t>(out, v.vt);
    switch (v.vt) {
    case AmVariant::Empty: case AmVariant::Null:
        break;
    case AmVariant::Integer: case AmVariant::Boolean:
        Put<std::int16_t>(out, static_cast<std::int16_t>(v.i));
        break;
    case AmVariant::Long:
        Put<std::int32_t>(out, static_cast<std::int32_t>(v.i));
        break;
    case AmVariant::Single: {
        const float f = static_cast<float>(v.d);
        std::uint32_t bits;
        std::memcpy(&bits, &f, 4);
        Put<std::uint32_t>(out, bits);
        break;
    }
    case AmVariant::Double: case AmVariant::Date: {
        std::uint64_t bits;
        std::memcpy(&bits, &v.d, 8);
        Put<std::uint64_t>(out, bits);
        break;
    }
    case AmVariant::Currency:
        Put<std::int64_t>(out, v.i);
        break;
    case AmVariant::Byte:
        out.append(static_cast<char>(v.i & 0xFF));
        break;
    case AmVariant::String:
        if (v.s.size() > 65535)
            throw std::length_error("A text field is longer than 65535 characters");
        Put<std::uint16_t>(out, static_cast<std::uint16_t>(v.s.size()));
        out.append(v.s);
        break;
    default:
        throw std::invalid_argument("Variable uses an Automation type not supported");
    }
}

class Reader {
public:
    explicit Reader(const QByteArray& b) : b_(b) {}
    const char* Take(qsizetype n)
    {
        if (n < 0 || pos_ + n > b_.size())
            throw std::runtime_error("Input past end of file");
        const char* p = b_.constData() + pos_;
        pos_ += n;
        return p;
    }
    template <typename T>
    T Get()
    {
        return qFromLittleEndian<T>(Take(sizeof(T)));
    }
    AmVariant Variant()
    {
        AmVariant v;
        v.vt = Get<std::uint16_t>();
        switch (v.vt) {
        case AmVariant::Empty: case AmVariant::Null:
            break;
        case AmVariant::Integer: case AmVariant::Boolean:
            v.i = Get<std::int16_t>();
            break;
        case AmVariant::Long:
            v.i = Get<std::int32_t>();
            break;
        case AmVariant::Single: {
            const std::uint32_t bits = Get<std::uint32_t>();
            float f;
            std::memcpy(&f, &bits, 4);
            v.d = f;
            break;
        }
        case AmVariant::Double: case AmVariant::Date: {
            const std::uint64_t bits = Get<std::uint64_t>();
            std::memcpy(&v.d, &bits, 8);
            break;
        }
        case AmVariant::Currency:
            v.i = Get<std::int64_t>();
            break;
        case AmVariant::Byte:
            v.i = static_cast<unsigned char>(*Take(1));
            break;
        case AmVariant::String: {
            const std::uint16_t n = Get<std::uint16_t>();
            v.s = QByteArray(Take(n), n);
            break;
        }
        default:
            throw std::runtime_error("Bad file format: unknown field type");
        }
        return v;
    }
    template <typename Rec>
    void Record(Rec& r)
    {
        for (AmVariant* f : r.Fields())
            *f = Variant();
    }

private:
    const QByteArray& b_;
    qsizetype pos_ = 0;
};

template <typename Rec>
void PutRecord(QByteArray& out, const Rec& r)
{
    for (const AmVariant* f : r.Fields())
        PutVariant(out, *f);
}

}  // namespace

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

bool DecodeStation(const QByteArray& bytes, AmFacility_Type& fac, AmAntSys_Type& sta, AmTowerArray& twrs,
                   AmAugArray& augs)
{
    if (bytes.size() < static_cast<qsizetype>(BinHead_Type::kSize))
        return false;
    const BinHead_Type head = ReadBinHead(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(bytes.constData()), BinHead_Type::kSize));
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
        if (!path.isEmpty())
            valid = DecodeStation(FileTools::ReadFile(path), fac, sta, twrs, augs);
        if (!valid) {
            line = 4;
            InitNewAMAnt(sta, twrs, augs);
            InitNewAMFac(fac);
        }
    } catch (...) {
        Trap("ReadFromAMStationFile", line);
    }
}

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
    if (!set.isEmpty())
        return set;
    return QDir(Globals().gResourceFolder).filePath(QStringLiteral("Default.amsd"));
}

void InitNewAMAnt(AmAntSys_Type& sta, AmTowerArray& twrs, AmAugArray& augs)
{
    if (gHooks.initNewAMAnt) {
        gHooks.initNewAMAnt(sta, twrs, augs);
        return;
    }
    // A blank non-directional station at the job centre: one 90-degree tower.
    sta = AmAntSys_Type{};
    sta.ant_mode = AmVariant::FromText(QStringLiteral("ND1"));
    const std::optional<JobMapValues> map = CurrentJobMapValues();
    sta.dLat = AmVariant::FromDouble(map ? map->joblat : 0.0);
    sta.dLon = AmVariant::FromDouble(map ? map->joblon : 0.0);
    sta.aug_count = AmVariant::FromInt16(0);
    augs.assign(0, AmAug_Type{});
    sta.tower_count = AmVariant::FromInt16(1);
    AmTower_Type t;
    for (AmVariant* f : t.Fields())
        *f = AmVariant::FromInt16(0);
    t.elec_hgt_deg = AmVariant::FromInt16(90);
    t.field_ratio = AmVariant::FromInt16(1);
    t.tower_num = AmVariant::FromInt16(1);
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

void EditAMStation(AmFacility_Type&, AmAntSys_Type&, AmTowerArray&, AmAugArray&)
{
    // No AM station editor window exists in this system: nothing is created,
    // so AMsta stays empty and its events never come.
}

namespace {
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
    int line = 1;
    try {
        if (gHooks.addEditedRecordToAMJob)
            gHooks.addEditedRecordToAMJob(Globals().gJobDBPath, fac, sta, twrs, augs);
        line = 2;
        if (gHooks.updateDisplay)
            gHooks.updateDisplay(100, true);
        line = 3;
        AfterEditorEvent();
    } catch (...) {
        Trap("AMsta_Save", line);
    }
}

void AMsta_Cancel()
{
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
}

}  // namespace modAMStationFile
