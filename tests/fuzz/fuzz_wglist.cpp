// White/gray station list files (".WGb") from another workstation.
#include "FuzzTarget.h"

#include "app/coverage/modWhiteGrayList.h"

#include <QFile>

namespace {

// The program's own writer makes the seed, which is then read back as plain bytes. If the file
// can't be opened the list is empty, and the test that reads the seeds fails on that.
std::vector<QByteArray> ListSeeds()
{
    const QString path = fuzz::ScratchFile(QStringLiteral("seed.WGb"), QByteArray());
    modWhiteGray::SaveToBookFile(path, {{1, 100, 200, 3001, QStringLiteral("A"), true},
                                        {0, 101, 201, 3002, QStringLiteral("C3"), false}});
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return {f.readAll()};
}

}  // namespace

ORBALYX_FUZZ_TARGET({"wglist",
                     [](const QByteArray& b) {
                         // A new list for each input keeps entries from carrying over.
                         std::vector<modWhiteGray::WGListEntry> list;
                         (void)modWhiteGray::ReadBookBytes(b, list);
                     },
                     ListSeeds, 4000});
