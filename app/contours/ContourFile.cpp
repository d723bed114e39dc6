/*
 * Encodes FM and AM contour records to bytes and decodes them again, field by field in a fixed
 * order with no names or tags between them. Each Put function therefore has a Get function that
 * must change with it. Reading chooses a decoder by the title inside the file head; a file with no
 * known title is tried as a list of older records and, if the user agrees, recomputed into current
 * ones. Decoded records are gathered in a local list and handed over at the end, so a failed read
 * leaves the caller's list alone.
 */
#include "app/contours/ContourFile.h"

#include "app/contours/ContourDialogue.h"
#include "app/contours/DistToContour.h"
#include "app/core/BinHead.h"
#include "app/core/StoredPower.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/draw/DrawFileIO.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/modJobFile.h"
#include "app/terrain/modPropagation.h"
#include "platform/tools/FileTools.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTimer>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

constexpr int kOldRadialBytes = 2884;

using Writer = ByteWriter;
using Reader = ByteReader;

// Writes the N values with no count before them, so the array's length is itself part of the file
// format.
template <std::size_t N>
void PutFloats(Writer& w, const std::array<float, N>& a)
{
    for (float f : a)
        w.F32(f);
}

template <std::size_t N>
void GetFloats(Reader& r, std::array<float, N>& a)
{
    for (float& f : a)
        f = r.F32();
}

void Skip(Reader& r, int n)
{
    for (int i = 0; i < n; ++i)
        r.U8();
}

// The order and width of these fields are the layout GetRadInfo reads. Moving one here alone would
// shift all that follows it in the file.
void PutRadInfo(Writer& w, const HATRadInfo& h)
{
    w.I16(h.Valid);
    w.F32(h.AvgHeight);
    w.F32(h.MaxHeight);
    w.F32(h.MinHeight);
    w.F64(h.FirstLon);
    w.F64(h.FirstLat);
    w.F64(h.LastLon);
    w.F64(h.LastLat);
    PutFloats(w, h.Heights);
    w.I16(h.NumRadials);
    w.I16(h.NumPoints);
}

void GetRadInfo(Reader& r, HATRadInfo& h)
{
    h.Valid = r.I16();
    h.AvgHeight = r.F32();
    h.MaxHeight = r.F32();
    h.MinHeight = r.F32();
    h.FirstLon = r.F64();
    h.FirstLat = r.F64();
    h.LastLon = r.F64();
    h.LastLat = r.F64();
    GetFloats(r, h.Heights);
    h.NumRadials = r.I16();
    h.NumPoints = r.I16();
}

// Matches GetRecordHead followed by the distances and the radial averages, as GetRecord reads
// them. Longitude goes before latitude, the reverse of the AM record.
void PutRecord(Writer& w, const FMContourInfo& c)
{
    w.Text16(c.ID);
    w.F64(c.Site.Lon());
    w.F64(c.Site.Lat());
    w.F32(c.Site_HAT);
    w.F32(c.Ant_HAAT);
    w.F32(c.Ant_AMSL);
    w.Text16(c.ant);
    PutFloats(w, c.APat);
    w.F32(c.mERP);
    w.I16(c.Curve);
    w.F32(c.dBu);
    w.I16(c.Chan);
    w.Text16(c.StnClass);
    w.I16(c.numRads);
    w.I16(c.Tres);
    w.I32(c.Color);
    w.I16(c.ant_rot);
    w.I16(c.Visible);
    w.Text16(c.Adjacency);
    w.I16(c.Station_Rule);
    for (const HATRadInfo& h : c.HAT_RadInfo)
        PutRadInfo(w, h);
    PutFloats(w, c.Dist_to_Cont);
    PutFloats(w, c.Radial_HAT);
}

// A damaged or hostile file may hold NaN or infinity where the map and the
// engines need a number (they turn sites and distances into pixels and
// whole kilometres): such a record is refused.
void NeedFinite(double v, const char* what)
{
    if (!std::isfinite(v))
        throw std::runtime_error(std::string("contour record: ") + what + " is not a finite number");
}

template <class T, std::size_t N>
void NeedFinite(const std::array<T, N>& a, const char* what)
{
    for (const T v : a)
        NeedFinite(static_cast<double>(v), what);
}

// A site on the globe: a latitude beyond the poles or a longitude beyond a
// full turn is no site, and would reach the terrain readers' grid indexes and
// the map's pixels as an absurd number.
void NeedSite(double lat, double lon)
{
    // The finite test has to come first: comparisons with NaN are false, so the range test below
    // would let it pass.
    NeedFinite(lat, "site latitude");
    NeedFinite(lon, "site longitude");
    // The limits themselves are accepted: latitude 90 and longitude -360 pass, 90.1 does not.
    if (std::abs(lat) > 90 || std::abs(lon) > 360)
        throw std::runtime_error("contour record: the site is off the globe");
}

// The AM record's distances become the FM record's 4-byte reals.
void NeedSingleRange(const std::array<double, 360>& a, const char* what)
{
    NeedFinite(a, what);
    // A finite double can still be too large for a float: 1e39 passes the test above and is
    // refused here, as the largest float is about 3.4e38.
    for (const double v : a)
        if (std::abs(v) > std::numeric_limits<float>::max())
            throw std::runtime_error(std::string("contour record: ") + what + " is out of range");
}

std::int16_t NeedCount(std::int16_t n)
{
    // Zero is allowed and gives an empty list. A negative count would otherwise skip the read loop
    // and pass for an empty file.
    if (n < 0)
        throw std::runtime_error("contour file: negative record count");
    return n;
}

// The fields up to and including HAT_RadInfo (current and older layouts alike).
void GetRecordHead(Reader& r, FMContourInfo& c)
{
    c.ID = r.Text16();
    const double lon = r.F64();  // the file's order: longitude, then latitude (NAD 83)
    const double lat = r.F64();
    // Checked before the place is built, so no GeoPlace is made from a bad position.
    NeedSite(lat, lon);
    c.Site = GeoPlace::Nad83(lat, lon);
    c.Site_HAT = r.F32();
    c.Ant_HAAT = r.F32();
    c.Ant_AMSL = r.F32();
    c.ant = r.Text16();
    GetFloats(r, c.APat);
    c.mERP = r.F32();
    c.Curve = r.I16();
    c.dBu = r.F32();
    c.Chan = r.I16();
    c.StnClass = r.Text16();
    c.numRads = r.I16();
    c.Tres = r.I16();
    c.Color = r.I32();
    c.ant_rot = r.I16();
    c.Visible = r.I16();
    c.Adjacency = r.Text16();
    c.Station_Rule = r.I16();
    NeedFinite(c.dBu, "level");
    for (HATRadInfo& h : c.HAT_RadInfo)
        GetRadInfo(r, h);
}

// Reads one current record. The two arrays after the head are the only part in which it differs
// from an older record.
FMContourInfo GetRecord(Reader& r)
{
    FMContourInfo c;
    GetRecordHead(r, c);
    GetFloats(r, c.Dist_to_Cont);
    NeedFinite(c.Dist_to_Cont, "distance to the contour");
    GetFloats(r, c.Radial_HAT);
    return c;
}

FMContourInfo GetOldRecord(Reader& r)
{
    FMContourInfo c;
    GetRecordHead(r, c);
    // The older radial block starts with the 360 distances; the rest is not used.
    GetFloats(r, c.Dist_to_Cont);
    NeedFinite(c.Dist_to_Cont, "distance to the contour");
    // The 360 distances just read take 360 x 4 = 1440 bytes of the 2884, so 1444 remain. They must
    // be passed over for the next record to start at the right byte.
    Skip(r, kOldRadialBytes - 1440);
    return c;
}

// Unlike the FM record, this one stores latitude first and its distances as 8-byte reals. The
// values are checked after the last field has been read.
AMContourInfo GetAMRecord(Reader& r)
{
    AMContourInfo a;
    a.ID = r.Text16();
    a.App_ID = r.I32();
    a.AntSys_ID = r.I32();
    a.Freq = r.F32();
    a.Descript = r.Text16();
    a.mVm = r.F32();
    a.Color = r.I32();
    const double lat = r.F64();
    const double lon = r.F64();
    a.PwrKW = r.F32();
    GetFloats(r, a.Pattern);
    for (double& d : a.Dist_to_Cont)
        d = r.F64();
    a.reserved_1 = r.I16();
    a.RMS = r.F64();
    a.numRads = r.I16();
    a.Visible = r.I16();
    for (std::uint8_t& b : a.reserved_2)
        b = r.U8();
    a.Cond_Rule = r.Text16();
    NeedSite(lat, lon);
    // The file holds its records' NAD 83 sites, as they were written.
    a.Site = GeoPlace::Nad83(lat, lon);
    NeedFinite(a.mVm, "level");
    NeedSingleRange(a.Dist_to_Cont, "distance to the contour");
    return a;
}

// Mirror of GetAMRecord, including the reserved fields, which are written back as they were read
// so that a round trip keeps them.
void PutAMRecord(Writer& w, const AMContourInfo& a)
{
    w.Text16(a.ID);
    w.I32(a.App_ID);
    w.I32(a.AntSys_ID);
    w.F32(a.Freq);
    w.Text16(a.Descript);
    w.F32(a.mVm);
    w.I32(a.Color);
    w.F64(a.Site.Lat());
    w.F64(a.Site.Lon());
    w.F32(a.PwrKW);
    PutFloats(w, a.Pattern);
    for (double d : a.Dist_to_Cont)
        w.F64(d);
    w.I16(a.reserved_1);
    w.F64(a.RMS);
    w.I16(a.numRads);
    w.I16(a.Visible);
    for (std::uint8_t b : a.reserved_2)
        w.U8(b);
    w.Text16(a.Cond_Rule);
}

// The head of a contour file: the drawing files' head with this file's
// copyright year.
void PutHead(Writer& w, const QString& title, int count, const QString& path)
{
    // The count also goes into the head, but the readers here take it from the 16-bit number that
    // follows the head.
    BinHead_Type head = MakeDrawFileHead(title, path, static_cast<std::int16_t>(count));
    head.Key1 = "Copyright 2002";
    w.Head(head);
}

// Must be called from inside a catch block, because it passes on the exception being handled at
// that moment.
void Trap(const char* procedure)
{
    bool ask = true;
    modErrorTrap::ErrTrap(std::string("modContour:") + procedure + ":", ask, std::current_exception());
}

// An older file holds a positive count of older records that all fit in it.
bool HoldsOldRecords(const QByteArray& bytes, qsizetype countAt)
{
    try {
        // A full trial decode: the records are thrown away and only success matters. It uses the
        // same decoder as the later conversion, so site, level and distance checks apply here too.
        Reader r(bytes);
        Skip(r, static_cast<int>(countAt));
        const std::int16_t n = r.I16();
        // Zero counts as no match, because two zero bytes at the start of an unrelated file would
        // otherwise look like an empty list.
        if (n <= 0)
            return false;
        for (int i = 0; i < n; ++i)
            GetOldRecord(r);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

// An empty result means the ERP can be used; otherwise the text names the contour, the figure and
// the reason. Callers test for emptiness rather than for a flag.
QString UnusableErp(const FMContourInfo& c)
{
    const double erp = c.mERP;
    const QString why = storedpower::Fault(erp);
    return why.isEmpty() ? QString()
                         : QStringLiteral("%1: ERP %2 %3").arg(ContourName(c.ID).trimmed(), QString::number(erp), why);
}

QByteArray ContourFileBytes(const std::vector<FMContourInfo>& records, const QString& path, bool external)
{
    // The count is stored as a signed 16-bit number, so 32767 records fit and 32768 throw before
    // anything is encoded.
    if (records.size() > 32767)
        throw std::overflow_error("Overflow");
    const int n = static_cast<int>(records.size());
    Writer w;
    PutHead(w, QString::fromLatin1(external ? kExternalContourTitle : kInternalContourTitle), n, path);
    w.I16(static_cast<std::int16_t>(n));
    for (const FMContourInfo& c : records)
        PutRecord(w, c);
    return w.bytes();
}

bool PutContoursInFile(const std::vector<FMContourInfo>& records, const QString& path, bool external)
{
    try {
        // The bytes are complete before the file is touched, so a failure while encoding leaves an
        // existing file as it was.
        FileTools::WriteFileAtomic(path, ContourFileBytes(records, path, external));
        return true;
    } catch (...) {
        Trap("PutContoursInFile");
        return false;
    }
}

QByteArray AMContourFileBytes(const std::vector<AMContourInfo>& records, const QString& path, bool external)
{
    // The count is 16 bits wide in the head and again before the records.
    if (records.size() > 32767)
        throw std::overflow_error("Overflow");
    const int n = static_cast<int>(records.size());
    Writer w;
    PutHead(w,
            external ? QStringLiteral("Ext AM contour file:    Orbalyx version 1.3.2 and later.  Created:")
                     : QStringLiteral("Int AM contour file:    Orbalyx version 1.3.2 and later.  Created:"),
            n, path);
    w.I16(static_cast<std::int16_t>(n));
    for (const AMContourInfo& a : records)
        PutAMRecord(w, a);
    return w.bytes();
}

// Accepts both the external and the internal title. Another title or a file shorter than the head
// gives nullopt, while a negative count or a bad record throws, so callers can tell a different
// file from a damaged one.
std::optional<std::vector<AMContourInfo>> DecodeAMContourFile(const QByteArray& bytes)
{
    if (bytes.size() < static_cast<qsizetype>(BinHead_Type::kSize))
        return std::nullopt;
    // Only 23 characters are compared. The written title has four spaces after the colon and the
    // cut keeps three, which is why the texts below end in exactly three.
    const QString title = QString::fromLatin1(bytes.mid(210, 23));
    if (title != QLatin1String("Ext AM contour file:   ") && title != QLatin1String("Int AM contour file:   "))
        return std::nullopt;
    Reader r(bytes);
    r.Head();
    const std::int16_t n = NeedCount(r.I16());
    std::vector<AMContourInfo> read;
    for (int i = 0; i < n; ++i)
        read.push_back(GetAMRecord(r));
    return read;
}

// Carries over the name, site, colour, level and distances. The AM description lands in Adjacency,
// and fields not set here keep their defaults.
FMContourInfo ReadAMCFile(const AMContourInfo& am)
{
    FMContourInfo c;
    c.ID = am.ID;
    c.Site = am.Site;
    c.Color = am.Color;
    c.dBu = modPropagation::mV_to_dB(am.mVm);
    c.Adjacency = am.Descript;
    c.numRads = 360;
    c.Station_Rule = -1;
    c.Visible = ContourVisible::kFixedShown;
    // Narrowing to float stays in range for records from GetAMRecord, which has already refused
    // larger distances.
    for (int i = 0; i < 360; ++i)
        c.Dist_to_Cont[static_cast<std::size_t>(i)] = static_cast<float>(am.Dist_to_Cont[static_cast<std::size_t>(i)]);
    return c;
}

// Returns Nothing for a missing or empty file, Refused for a file of no known kind, Declined when
// the update is not agreed to, Failed after a reported error, and Read otherwise. Only Read
// replaces the caller's records.
ContourFileRead GetContoursFromFile(std::vector<FMContourInfo>& records, const QString& path, bool saveAfterUpdate)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() == 0)
        return ContourFileRead::Nothing;
    QByteArray bytes;
    try {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error(("File not found: " + path).toStdString());
        bytes = f.readAll();
        // A file shorter than the head gets an empty title. It matches neither format below and
        // goes on to the test for older records.
        const QString title = bytes.size() >= static_cast<qsizetype>(BinHead_Type::kSize)
                                  ? QString::fromLatin1(bytes.mid(210, 23))
                                  : QString();
        if (title == QLatin1String("Internal contour file: ") || title == QLatin1String("External contour file2:")) {
            Reader r(bytes);
            r.Head();
            const std::int16_t n = NeedCount(r.I16());
            std::vector<FMContourInfo> read;
            for (int i = 0; i < n; ++i)
                read.push_back(GetRecord(r));
            // Reached only when all n records were decoded, so an error in the last one still
            // leaves the old list whole.
            records = std::move(read);
            return ContourFileRead::Read;
        }
        // Only the external AM title is taken here and turned into FM records. The internal one is
        // left to DecodeAMContourFile.
        if (title == QLatin1String("Ext AM contour file:   ")) {
            Reader r(bytes);
            r.Head();
            const std::int16_t n = NeedCount(r.I16());
            std::vector<FMContourInfo> read;
            for (int i = 0; i < n; ++i)
                read.push_back(ReadAMCFile(GetAMRecord(r)));
            records = std::move(read);
            return ContourFileRead::Read;
        }
    } catch (...) {
        Trap("GetContoursFromFile");
        return ContourFileRead::Failed;
    }

    // Anything else may be a file of older records. Only a file that really
    // holds them is offered for conversion; any other file is refused and
    // nothing of it reaches the job.
    const qsizetype countAt = QString::fromLatin1(bytes.left(BinHead_Type::kSize).mid(210, 23)) ==
                                      QLatin1String("External contour file: ")
                                  ? static_cast<qsizetype>(BinHead_Type::kSize)
                                  : 0;
    const ContourDialogue& ask = ContourDialogueHooks();
    // With the older external title the count follows the head; without it the file starts with
    // the count at byte 0.
    if (!HoldsOldRecords(bytes, countAt)) {
        if (ask.notContourFile)
            ask.notContourFile(info.fileName());
        return ContourFileRead::Refused;
    }
    if (!ask.askUpdateOldContours || !ask.askUpdateOldContours())
        return ContourFileRead::Declined;

    try {
        // Decodes the same bytes from the start again. The trial has shown that n is above 0, so
        // the division for the progress is sound.
        Reader r(bytes);
        Skip(r, static_cast<int>(countAt));
        const std::int16_t n = r.I16();
        Globals().gProcessingTask = QStringLiteral("UpdateJob");
        RunnerDisplay* display = ActiveRunnerDisplay();
        std::vector<FMContourInfo> converted;
        QStringList setAside;
        for (int i = 1; i <= n; ++i) {
            FMContourInfo old = GetOldRecord(r);
            if (display) {
                // The real 100.0 keeps the fraction until the cast: with three records the display
                // shows 33, 66 and 100.
                display->SetProgress(static_cast<int>(100.0 * i / n));
                display->SetDoing(QStringLiteral("Updating ") + ContourName(old.ID));
                display->Pump();
            }
            // Its distances are computed again from its ERP: one no study can
            // use costs that contour, named, not a contour of a silent figure.
            if (const QString named = UnusableErp(old);
                !named.isEmpty() && !ContourVisible::IsFixedDistance(old.Visible)) {
                // Contours with fixed distances do not come here, whatever their ERP, as the
                // condition exempts them.
                setAside << named;
                continue;
            }
            FMContourInfo current;
            UpdateContourStation(old, current);
            converted.push_back(std::move(current));
        }
        // Contours set aside do not fail the read. If all were set aside the list becomes empty
        // and the result is still Read.
        records = std::move(converted);
        if (!setAside.isEmpty()) {
            // The log is written whether or not anybody can be told, so the names of the contours
            // left out are kept even without a display.
            modErrorTrap::WriteErrorLog("GetContoursFromFile (" + path.toStdString() + "): contours left out: " +
                                        setAside.join(QStringLiteral("; ")).toStdString());
            if (ask.cannotComply)
                ask.cannotComply(QStringLiteral("These contours of %1 were left out of its update: their ERP is "
                                                "none a contour can be computed from.\n%2")
                                     .arg(info.fileName(), setAside.join(QLatin1Char('\n'))),
                                 false);
        }
    } catch (...) {
        Trap("GetContoursFromFile");
        return ContourFileRead::Failed;
    }
    // The job is saved in the current format once the open or import that read
    // the file has finished.
    if (saveAfterUpdate && QCoreApplication::instance())
        QTimer::singleShot(0, [] {
            // The path is tested when the timer fires, not when it is set, because the job may
            // have been closed in between.
            if (!Globals().gJobDBPath.isEmpty())
                modJobFile::SaveJob(true);
        });
    return ContourFileRead::Read;
}
