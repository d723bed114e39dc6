/*
 * Turns the editor's station records into the bytes of a station file and back, and names the
 * report that goes beside such a file. Both directions walk one fixed order: header, facility,
 * antenna system, augmentations, towers. The counts inside the antenna system record say how many
 * of the last two follow, so a change to the order or a count must be made in both functions.
 */
#include "components/am/station/AmStationFile.h"

#include "components/am/records/AmVariantCodec.h"

#include <QDir>
#include <QFileInfo>

namespace amstation {

QByteArray EncodeEditorStation(const StationRecords& r, const QString& path)
{
    QByteArray out;
    amcodec::PutText(out, amcodec::kCompanyText);
    amcodec::PutText(out, QByteArray());
    // These two bytes are read back as one 16-bit version.
    out.append(static_cast<char>(1));
    out.append(static_cast<char>(0));
    amcodec::PutText(out, QByteArray());
    out.append(QByteArray(64, '\0'));
    amcodec::PutText(out, path.toLatin1());
    amcodec::PutText(out, amcodec::kDescriptionText);
    amcodec::PutRecord(out, r.fac);
    amcodec::PutRecord(out, r.sta);
    const int nAug = r.sta.aug_count.ToInt16();
    // The count, not the list's size, decides what is written; at() throws when the count exceeds
    // the list.
    for (int i = 1; i <= nAug; ++i)
        amcodec::PutRecord(out, r.augs.at(static_cast<std::size_t>(i - 1)));
    const int nTwr = r.sta.tower_count.ToInt16();
    for (int i = 1; i <= nTwr; ++i)
        amcodec::PutRecord(out, r.twrs.at(static_cast<std::size_t>(i - 1)));
    return out;
}

bool DecodeEditorStation(const QByteArray& bytes, const StationRecords& current, StationRecords& out)
{
    if (amcodec::AmStationFileKindOf(bytes) == amcodec::AmStationFileKind::Job)
        throw StationFileRefused("This is an AM station file of a job, not a file of the AM station editor.");
    // Decoding fills a copy, so out stays untouched on false or a throw.
    StationRecords r = current;
    try {
        amcodec::Reader in(bytes);
        const QByteArray company = in.Text();
        in.Text();  // Spare1
        in.I16();   // Version: any
        in.Text();  // Spare2
        in.Take(64);
        in.Text();  // FilePath
        const QByteArray description = in.Text();
        if (company != amcodec::kCompanyText || description != amcodec::kDescriptionText)
            return false;
        in.Record(r.fac);
        in.Record(r.sta);
        const int nAug = r.sta.aug_count.ToInt16();
        r.augs.clear();
        for (int i = 1; i <= nAug; ++i) {
            r.augs.emplace_back();
            in.Record(r.augs.back());
        }
        // A negative count, say -3, reads no augmentations and is stored as 0 to match the empty
        // list.
        if (nAug < 1)
            r.sta.aug_count = AmVariant::FromInt16(0);
        const int nTwr = r.sta.tower_count.ToInt16();
        if (nTwr < 1)
            throw StationFileRefused("The AM station file holds no tower.");
        r.twrs.clear();
        for (int i = 1; i <= nTwr; ++i) {
            r.twrs.emplace_back();
            in.Record(r.twrs.back());
        }
    } catch (const StationFileRefused&) {
        // Keeps the no-tower message free of the "damaged" wording below.
        throw;
    } catch (const std::exception& e) {
        throw StationFileRefused(std::string("The AM station file is damaged: ") + e.what() + ".");
    }
    out = std::move(r);
    return true;
}

QString RmsStudyReportPath(const QString& stationFile)
{
    const QFileInfo fi(stationFile);
    // Only the last suffix is dropped: "a.b.dat" gives "a.b_RMS-Study.txt" in the same folder.
    return QDir(fi.absolutePath()).filePath(fi.completeBaseName() + QStringLiteral("_RMS-Study.txt"));
}

}  // namespace amstation
