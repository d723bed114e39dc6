/*
 * Turns a group of TV contour records into the bytes of a contour file and back. Writing runs from
 * PutTVContoursInFile through TVContourFileBytes to PutRecord, reading from GetTVContoursFromFile
 * through DecodeTVContourFile to GetTVRecord. The bytes carry no field tags, so PutRecord and
 * GetTVRecord must keep the same fields, widths and order; a change to one needs the same change
 * in the other. Reading has three outcomes: records (perhaps none), nullopt for something that is
 * not a TV contour file, or TVContourFileError for a damaged one.
 */
#include "app/contours/TVContourFile.h"

#include "app/core/BinHead.h"
#include "app/draw/DrawFileIO.h"
#include "platform/tools/FileTools.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

template <std::size_t N>
void PutFloats(ByteWriter& w, const std::array<float, N>& a)
{
    for (float f : a)
        w.F32(f);
}

template <std::size_t N>
void GetFloats(ByteReader& r, std::array<float, N>& a, const char* what)
{
    // Each value is tested as it is read, so the message names the array that holds the first NaN
    // or infinity. The exception leaves the array half filled, but the record it belongs to is
    // dropped with it.
    for (float& f : a) {
        f = r.F32();
        if (!std::isfinite(f))
            throw TVContourFileError(std::string(what) + " is not a finite number");
    }
}

// Takes a double so that it serves both widths: a float widens exactly, and the caller's cast back
// to float loses nothing.
double TVFinite(double v, const char* what)
{
    if (!std::isfinite(v))
        throw TVContourFileError(std::string(what) + " is not a finite number");
    return v;
}

void PutRecord(ByteWriter& w, const TVContourInfo& c)
{
    w.Text16(c.ID);
    w.F64(c.Site.Lon());
    w.F64(c.Site.Lat());
    w.F32(c.Site_AMSL);
    w.F32(c.Ant_AMSL);
    w.Text16(c.ant);
    w.I16(c.ant_rot);
    w.Bool16(c.ElevPatUsed);
    w.F32(c.mERP);
    w.I16(c.Curve);
    w.F32(c.dBu);
    w.I16(c.Chan);
    w.I16(c.numRads);
    w.I16(c.Tres);
    w.I32(c.Color);
    w.I16(c.Reserved);
    w.I16(c.Zone);
    w.Bool16(c.UseDepAngle);
    PutFloats(w, c.APat);
    PutFloats(w, c.Dist_to_Cont);
    PutFloats(w, c.Radial_HAT);
}

TVContourInfo GetTVRecord(ByteReader& r)
{
    TVContourInfo c;
    c.ID = r.Text16();
    // Longitude and latitude are read in two statements because GeoPlace::Nad83 takes them the
    // other way round, and C++ does not fix the order in which the arguments of one call are
    // evaluated.
    const double lon = TVFinite(r.F64(), "site longitude");  // the file's order, NAD 83
    const double lat = TVFinite(r.F64(), "site latitude");
    c.Site = GeoPlace::Nad83(lat, lon);
    // Longitude may run to 360 either way, so -90 and 270 both pass, while a latitude of 90.5 is
    // refused.
    if (std::abs(lat) > 90 || std::abs(lon) > 360)
        throw TVContourFileError("the site is off the globe");
    c.Site_AMSL = static_cast<float>(TVFinite(r.F32(), "site elevation"));
    c.Ant_AMSL = static_cast<float>(TVFinite(r.F32(), "antenna height"));
    c.ant = r.Text16();
    c.ant_rot = r.I16();
    c.ElevPatUsed = r.Bool16();
    c.mERP = static_cast<float>(TVFinite(r.F32(), "ERP"));
    c.Curve = r.I16();
    c.dBu = static_cast<float>(TVFinite(r.F32(), "level"));
    c.Chan = r.I16();
    c.numRads = r.I16();
    c.Tres = r.I16();
    c.Color = r.I32();
    c.Reserved = r.I16();
    c.Zone = r.I16();
    c.UseDepAngle = r.Bool16();
    GetFloats(r, c.APat, "pattern");
    GetFloats(r, c.Dist_to_Cont, "distance to the contour");
    GetFloats(r, c.Radial_HAT, "radial terrain");
    return c;
}

}  // namespace

QByteArray TVContourFileBytes(const std::vector<TVContourInfo>& records, const QString& path, bool external)
{
    // The count is stored in 16 signed bits. 32767 records still fit; 32768 would wrap to -32768,
    // which the reader refuses as negative.
    if (records.size() > 32767)
        throw std::overflow_error("Overflow");
    const auto n = static_cast<std::int16_t>(records.size());
    BinHead_Type head = MakeDrawFileHead(
        QString::fromLatin1(external ? kTVExternalContourTitle : kTVInternalContourTitle), path, n);
    head.Key1 = "Copyright 2002";
    ByteWriter w;
    w.Head(head);
    w.I16(n);
    for (const TVContourInfo& c : records)
        PutRecord(w, c);
    return w.bytes();
}

std::optional<std::vector<TVContourInfo>> DecodeTVContourFile(const QByteArray& bytes)
{
    // This test must come first: the memo below is taken from the raw bytes at offset 210, and a
    // whole head guarantees that the 23 characters compared are there.
    if (bytes.size() < static_cast<qsizetype>(BinHead_Type::kSize))
        throw TVContourFileError("shorter than its head");
    const char* memo = bytes.constData() + 210;
    const QByteArray start(memo, 23);
    if (start != "Internal contour file: " && start != "External contour file: ")
        return std::nullopt;
    try {
        ByteReader r(bytes);
        // Reading the head moves the reader on to the count that follows it; the values of the
        // head are not used.
        r.Head();
        const std::int16_t n = r.I16();
        if (n < 0)
            throw TVContourFileError("negative record count");
        // Every record takes at least its fixed part: a count beyond the file is
        // refused before anything is allocated for it.
        if (static_cast<qint64>(n) * 4382 > r.Remaining())
            throw TVContourFileError("record count beyond the file");
        std::vector<TVContourInfo> records;
        records.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            records.push_back(GetTVRecord(r));
        // A count of 0 gives an empty vector, which callers can tell from the nullopt of a foreign
        // file. Bytes after the last record are not looked at.
        return records;
    } catch (const TVContourFileError&) {
        // TVContourFileError is itself a std::exception, so without this handler the next one
        // would catch it and build it anew.
        throw;
    } catch (const std::exception& e) {
        // Failures of other types, such as those of the reader or of an allocation, leave as the
        // one type that GetTVContoursFromFile catches.
        throw TVContourFileError(e.what());
    }
}

void PutTVContoursInFile(const std::vector<TVContourInfo>& records, const QString& path, bool external)
{
    // The bytes are complete before the write begins, so too many records throw while the file on
    // disk is still untouched.
    FileTools::WriteFileAtomic(path, TVContourFileBytes(records, path, external));
}

std::optional<std::vector<TVContourInfo>> GetTVContoursFromFile(const QString& path)
{
    QFile f(path);
    // A missing path, a folder and an empty file all count as "no contours" here; an empty file
    // passed on to the decoder would throw as too short.
    if (!QFileInfo(path).isFile() || QFileInfo(path).size() == 0)
        return std::nullopt;
    if (!f.open(QIODevice::ReadOnly))
        throw TVContourFileError(QString(QFileInfo(path).fileName() + ": cannot be opened").toStdString());
    const QByteArray bytes = f.readAll();
    try {
        return DecodeTVContourFile(bytes);
    } catch (const TVContourFileError& e) {
        // The decoder sees only bytes, so the file name is put in front here. The error for a
        // failed open is thrown outside this try and already carries the name.
        throw TVContourFileError(QFileInfo(path).fileName().toStdString() + ": " + e.what());
    }
}
