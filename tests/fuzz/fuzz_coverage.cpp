// Coverage exchange files (".cov") from another workstation.
#include "FuzzTarget.h"

#include "app/coverage/modCovFile.h"

namespace {

// Fills one station with coverage lines and two interference entries without them, exports the
// lists with ExportJobToCOV and uses the file's bytes as the only seed for ReadCovFile.
std::vector<QByteArray> CovSeeds()
{
    modCovFile::CovLists lists;
    PropStation_Type st;
    st.ID = QStringLiteral("KAAA");
    st.Model = QStringLiteral("Longley-Rice");
    st.Bin = 15;
    st.IndexFile = QStringLiteral("/tmp/KAAA.index");
    st.KeyFile = QStringLiteral("/tmp/KAAA.key");
    for (int i = 0; i < 3; ++i) {
        PropLine_Type l;
        // Gives 255, 65280 and 16711680, so each line fills a different byte of the colour.
        l.Color = 255 << (8 * i);
        l.StartLat = 46 + i * 0.01;
        l.EndLat = 46.004 + i * 0.01;
        l.StartLon = l.EndLon = -122;
        l.NewScan = i == 0;
        st.Lines.push_back(l);
    }
    lists.cov = {st};
    PropStation_Type in = st;
    // The flag and the list change together, so these entries neither claim lines nor hold them.
    in.HasLines = false;
    in.Lines.clear();
    in.Mode = QStringLiteral("C");
    lists.intf = {in, in};
    const QString path = fuzz::ScratchFolder() + QStringLiteral("/seed.cov");
    modCovFile::ExportJobToCOV(path, lists);
    return {fuzz::FileBytes(path)};
}

}  // namespace

ORBALYX_FUZZ_TARGET({"covfile",
                     [](const QByteArray& b) {
                         (void)modCovFile::ReadCovFile(fuzz::ScratchFile(QStringLiteral("in.cov"), b));
                     },
                     CovSeeds, 6000});
