// The user's local pattern files, which may be copied from a colleague or cut
// short: the pattern file (".lpf", or an ".apf" picked in the pattern picker)
// and its description file (".fam"). Each input is offered as both; the
// picker lists and reads patterns, removes one, and the editor numbers and
// appends a new one.
#include "FuzzTarget.h"

#include "app/antenna/modAntPick.h"
#include "app/antenna/modPatFiles.h"
#include "app/terrain/patterns/AntPatterns.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <exception>

namespace {

editant::Pattern360 Field(int number)
{
    editant::Pattern360 f{};
    for (std::size_t a = 0; a < f.size(); ++a)
        f[a] = static_cast<float>(((a * static_cast<std::size_t>(number) + 17) % 1000) / 1000.0);
    return f;
}

std::vector<QByteArray> Seeds()
{
    const QString folder = fuzz::FreshScratchFolder(QStringLiteral("localpattern_seed"));
    const QString lpf = QDir(folder).filePath(QStringLiteral("LocalAntData.lpf"));
    const QString fam = QDir(folder).filePath(QStringLiteral("LocalAntData.fam"));
    for (int i = 0; i < 2; ++i)
        editant::SaveLocalPattern(lpf, fam, editant::NextLocalNumber(fam), QStringLiteral("JAM"),
                                  QStringLiteral("Six-bay circular"), Field(3 + 4 * i));
    return {fuzz::FileBytes(lpf), fuzz::FileBytes(fam)};
}

void Read(const QByteArray& bytes)
{
    const QString folder = fuzz::FreshScratchFolder(QStringLiteral("localpattern"));
    const QString lpf = QDir(folder).filePath(QStringLiteral("LocalAntData.lpf"));
    const QString fam = QDir(folder).filePath(QStringLiteral("LocalAntData.fam"));
    const QString apf = QDir(folder).filePath(QStringLiteral("picked.apf"));
    for (const QString& path : {lpf, fam, apf}) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return;
    }
    try {
        for (const QString& path : {lpf, apf}) {
            std::vector<std::int32_t> numbers = antpick::PatternNumbers(path, false);
            numbers.resize(std::min<std::size_t>(numbers.size(), 4));
            std::vector<float> values;
            for (std::int32_t n : numbers)
                antpick::ReadPattern(path, false, n, values);
            antpick::ReadPattern(path, false, 0, values);
            if (!numbers.empty())
                modPropagation::DelAntPat(path, numbers.front());
        }
        std::int32_t number = 7;
        std::string make, model;
        modPropagation::GetAntDescript(fam, number, make, model);
        antpick::RemoveDescription(fam, number);
        editant::SaveLocalPattern(lpf, fam, editant::NextLocalNumber(fam), QStringLiteral("Make"),
                                  QStringLiteral("Model"), Field(5));
    } catch (const std::exception&) {
    }
}

}  // namespace

ORBALYX_FUZZ_TARGET({"localpatterns", Read, Seeds, 1500});
