#include "components/mapdata/underlay/UserUnderlay.h"
#include "platform/tools/FileTools.h"

#include "platform/tools/Archiver.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace userunderlay {

namespace {

constexpr qint64 kBrandBytes = 32;

void MakeFolder(const QString& path)
{
    if (!QFileInfo(path).isDir() && !QDir().mkpath(path))
        throw std::runtime_error(QStringLiteral("%1: the folder cannot be made").arg(path).toStdString());
}

}  // namespace

bool CViewOK(const Bounds_Type& b)
{
    return b.ELon >= -180 && b.ELon <= 180 && b.WLon >= -180 && b.WLon <= 180 && b.NLat >= -90 && b.NLat <= 90 &&
           b.SLat >= -90 && b.SLat <= 90 && b.NLat > b.SLat && b.ELon > b.WLon;
}

QByteArray EncodeBrand(const Bounds_Type& b)
{
    QByteArray out;
    for (double v : {b.NLat, b.SLat, b.ELon, b.WLon}) {
        std::uint64_t u;
        std::memcpy(&u, &v, 8);
        u = qToLittleEndian(u);
        out.append(reinterpret_cast<const char*>(&u), 8);
    }
    return out;
}

std::optional<Bounds_Type> ParseBrand(const QByteArray& fileTail)
{
    if (fileTail.size() < kBrandBytes)
        return std::nullopt;
    const char* p = fileTail.constData() + fileTail.size() - kBrandBytes;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        const std::uint64_t u = qFromLittleEndian<std::uint64_t>(p + 8 * i);
        std::memcpy(&v[i], &u, 8);
    }
    return Bounds_Type{v[0], v[1], v[2], v[3]};
}

std::optional<Bounds_Type> ReadBrand(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() < kBrandBytes || !f.seek(f.size() - kBrandBytes))
        return std::nullopt;
    return ParseBrand(f.read(kBrandBytes));
}

UnderlayState& State()
{
    static UnderlayState s;
    return s;
}

void ResetState() { State() = UnderlayState{}; }

std::vector<UnderlayType> ListUserUnderlays(const QString& underlayFolder, const QString& bmpFolder)
{
    std::vector<UnderlayType> out;
    const QDir dir(underlayFolder);
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files, QDir::Name)) {
        if (!fi.fileName().endsWith(QLatin1String(".uly"), Qt::CaseInsensitive))
            continue;
        const auto b = ReadBrand(fi.filePath());
        if (!b || !CViewOK(*b))
            continue;
        UnderlayType u;
        u.UnderlayName = fi.filePath();
        u.BMPName = QDir(bmpFolder).filePath(fi.completeBaseName() + QStringLiteral(".bmp"));
        u.NLat = b->NLat;
        u.SLat = b->SLat;
        u.ELon = b->ELon;
        u.WLon = b->WLon;
        out.push_back(u);
    }
    return out;
}

void Init(SettingsStore& settings, const QString& workFolder)
{
    UnderlayState& s = State();
    s.selection.clear();
    s.workFolder = workFolder;
    MakeFolder(s.workFolder);
    s.bmpFolder = QDir(workFolder).filePath(QStringLiteral("UL_BMP"));
    MakeFolder(s.bmpFolder);
    const QString common = QStringLiteral("Common"), folders = QStringLiteral("Folders"),
                  key = QStringLiteral("UnderlayFolder");
    s.underlayFolder = settings.GetSetting(common, folders, key, QString());
    if (s.underlayFolder.trimmed().isEmpty()) {
        s.underlayFolder =
            QDir(settings.GetSetting(QString(), QString(), QString(), QString())).filePath(QStringLiteral("Underlays"));
        settings.SaveSetting(common, folders, key, s.underlayFolder);
    }
    MakeFolder(s.underlayFolder);
    s.userList = ListUserUnderlays(s.underlayFolder, s.bmpFolder);
}

std::vector<UnderlayType> CurrentDisplayList() { return State().userList; }

QStringList AvailableUnderlays()
{
    const UnderlayState& s = State();
    QStringList out;
    for (const UnderlayType& u : s.userList) {
        const QString name = QFileInfo(u.UnderlayName).fileName();
        const bool overlaps = GeoCalc::IsEastOf(s.view.ELon, u.WLon) && GeoCalc::IsEastOf(u.ELon, s.view.WLon) &&
                              GeoCalc::IsNorthOf(u.NLat, s.view.SLat) && GeoCalc::IsNorthOf(s.view.NLat, u.SLat);
        if (overlaps && !s.selection.contains(name))
            out.append(name);
    }
    return out;
}

QStringList WhatsSelected()
{
    const QStringList& s = State().selection;
    return s.isEmpty() ? QStringList{QString()} : s;
}

void SetSelected(const QStringList& names)
{
    QStringList kept;
    for (const QString& n : names)
        if (!n.trimmed().isEmpty())
            kept.append(n);
    State().selection = kept;
}

QStringList ApplySelection(const QStringList& names)
{
    UnderlayState& s = State();
    QStringList failed;
    for (UnderlayType& u : s.userList)
        u.Show = false;
    for (const QString& name : names) {
        auto it = std::find_if(s.userList.begin(), s.userList.end(), [&](const UnderlayType& u) {
            return QFileInfo(u.UnderlayName).fileName() == name;
        });
        if (it == s.userList.end()) {
            failed.append(name);
            continue;
        }
        try {
            if (!QFileInfo::exists(it->BMPName)) {
                Archiver().Unpack(it->UnderlayName, s.bmpFolder);
            }
            it->Show = QFileInfo::exists(it->BMPName);
        } catch (const std::exception&) {
            it->Show = false;
        }
        if (!it->Show)
            failed.append(name);
    }
    s.selection = names;
    return failed;
}

MakeResult MakeUserUnderlay(const QString& bitmapPath, const QString& ulyPath, const Bounds_Type& b,
                            const QString& workFolder)
{
    Q_UNUSED(workFolder);
    if (!(b.NLat > b.SLat) || !(b.ELon > b.WLon))
        return MakeResult::BoundaryError;
    if (!QFileInfo(bitmapPath).isFile())
        return MakeResult::NoBitmap;
    // The package holds the picture under the underlay's own base name, so
    // unpacking gives "<uly base>.bmp" whatever the bitmap was called.
    const QString entry = QFileInfo(ulyPath).completeBaseName() + QStringLiteral(".bmp");
    const QString part = FileTools::TemporaryPath(ulyPath);
    QFile::remove(part);
    try {
        Archiver().PackEntries(part, {{entry, bitmapPath}});
        QFile f(part);
        const QByteArray brand = EncodeBrand(b);
        if (!f.open(QIODevice::Append) || f.write(brand) != brand.size())
            throw std::runtime_error(QStringLiteral("%1: the bounds cannot be written").arg(ulyPath).toStdString());
        f.close();
        std::filesystem::rename(QFile::encodeName(part).toStdString(), QFile::encodeName(ulyPath).toStdString());
    } catch (...) {
        QFile::remove(part);
        throw;
    }
    return MakeResult::Written;
}

}  // namespace userunderlay
