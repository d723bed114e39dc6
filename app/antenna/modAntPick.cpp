/*
 * Gives the pattern picker access to the shared current choice and to pattern databases on disk.
 * Reading splits two ways: TV azimuth databases go through the clsAzimuth component, other files
 * are read as fixed-size records or through GetAntPat. Removing a description rewrites its file
 * without the matching records, after a backup has been made.
 */
#include "app/antenna/modAntPick.h"

#include "app/terrain/patterns/AntPatterns.h"
#include "components/antenna/antdata/clsAzimuth.h"
#include "platform/tools/FileTools.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <stdexcept>

namespace antpick {

AntennaChoice& Choice()
{
    return antpat::CurrentPattern();
}

void ResetChoiceForTests()
{
    antpat::ResetCurrentPatternForTests();
}

std::vector<std::int32_t> PatternNumbers(const QString& path, bool tvAzimuthDatabase)
{
    if (tvAzimuthDatabase) {
        qvxAntData01::clsAzimuth az;
        az.setA_DataSource(path);
        return az.A_AllIDs();
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Cannot read %1").arg(path).toStdString());
    std::vector<std::int32_t> out;
    char rec[antpat::kRecordSize];
    while (f.read(rec, sizeof rec) == qint64(sizeof rec)) {
        std::int32_t n;
        // Copied bytewise because the char buffer need not be aligned for an integer.
        std::memcpy(&n, rec, 4);
        out.push_back(n);
    }
    return out;
}

bool IsLocalPatternFile(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("lpf"), Qt::CaseInsensitive) == 0;
}

void RemoveDescription(const QString& path, std::int32_t number)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return;
    const QByteArray all = in.readAll();
    in.close();
    QByteArray kept;
    bool removed = false;
    // Every record with the number is dropped, not just the first, and the others keep their
    // order.
    for (qsizetype at = 0; at + qsizetype(antpat::kDescriptSize) <= all.size(); at += antpat::kDescriptSize) {
        std::int32_t n;
        std::memcpy(&n, all.constData() + at, 4);
        if (n == number)
            removed = true;
        else
            kept.append(all.mid(at, antpat::kDescriptSize));
    }
    if (!removed)
        return;
    // QFile::copy refuses to overwrite, so the previous backup has to go first. A failed copy
    // throws before the original is touched.
    QFile::remove(path + QStringLiteral(".bak"));
    if (!QFile::copy(path, path + QStringLiteral(".bak")))
        throw std::runtime_error(QStringLiteral("Cannot keep %1.bak").arg(path).toStdString());
    try {
        AtomicFile out(path);
        out.write(kept);
        out.Commit();
    } catch (const FileError&) {
        throw std::runtime_error(QStringLiteral("Cannot write %1").arg(path).toStdString());
    }
}

bool ReadPattern(const QString& path, bool tvAzimuthDatabase, std::int32_t number, std::vector<float>& out)
{
    // On a false return from the azimuth branch the caller still holds 360 fields of 1.
    out.assign(360, 1.0f);
    if (tvAzimuthDatabase) {
        qvxAntData01::clsAzimuth az;
        az.setA_DataSource(path);
        az.setA_Ant_ID(number);
        const auto p = az.Pattern360();
        if (!p)
            return false;
        std::copy(p->begin(), p->end(), out.begin());
        return true;
    }
    modPropagation::GetAntPat(path, number, out);
    // GetAntPat signals failure by a first field of -1, which no relative field can be.
    return out[0] != -1.0f;
}

}  // namespace antpick
