#include "app/contours/ContourFile.h"

#include "app/contours/DistToContour.h"
#include "app/core/BinHead.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/frmProcessing.h"
#include "app/jobs/modJobFile.h"
#include "platform/tools/FileTools.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTimer>

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {

constexpr int kOldRadialBytes = 2884;

class Writer {
public:
    QByteArray bytes;
    template <typename T>
    void Put(T v)
    {
        char b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));   // the host is little-endian, as the file is
        bytes.append(b, sizeof(T));
    }
    void Text(const QString& s)
    {
        const QByteArray t = s.toLatin1();
        Put<std::int16_t>(static_cast<std::int16_t>(t.size()));
        bytes.append(t);
    }
    template <std::size_t N>
    void Floats(const std::array<float, N>& a)
    {
        for (float f : a)
            Put(f);
    }
};

class Reader {
public:
    explicit Reader(const QByteArray& b, qsizetype at = 0) : bytes_(b), pos_(at) {}
    template <typename T>
    T Get()
    {
        Need(sizeof(T));
        T v;
        std::memcpy(&v, bytes_.constData() + pos_, sizeof(T));
        pos_ += sizeof(T);
        return v;
    }
    QString Text()
    {
        const std::int16_t n = Get<std::int16_t>();
        if (n < 0)
            throw std::runtime_error("Bad text length");
        Need(static_cast<qsizetype>(n));
        const QString s = QString::fromLatin1(bytes_.constData() + pos_, n);
        pos_ += n;
        return s;
    }
    template <std::size_t N>
    void Floats(std::array<float, N>& a)
    {
        for (float& f : a)
            f = Get<float>();
    }
    void Skip(qsizetype n)
    {
        Need(n);
        pos_ += n;
    }
    qsizetype pos() const { return pos_; }

private:
    void Need(qsizetype n) const
    {
        if (pos_ + n > bytes_.size())
            throw std::runtime_error("Input past end of file");
    }
    const QByteArray& bytes_;
    qsizetype pos_;
};

void PutRadInfo(Writer& w, const HATRadInfo& h)
{
    w.Put(h.Valid);
    w.Put(h.AvgHeight);
    w.Put(h.MaxHeight);
    w.Put(h.MinHeight);
    w.Put(h.FirstLon);
    w.Put(h.FirstLat);
    w.Put(h.LastLon);
    w.Put(h.LastLat);
    w.Floats(h.Heights);
    w.Put(h.NumRadials);
    w.Put(h.NumPoints);
}

void GetRadInfo(Reader& r, HATRadInfo& h)
{
    h.Valid = r.Get<std::int16_t>();
    h.AvgHeight = r.Get<float>();
    h.MaxHeight = r.Get<float>();
    h.MinHeight = r.Get<float>();
    h.FirstLon = r.Get<double>();
    h.FirstLat = r.Get<double>();
    h.LastLon = r.Get<double>();
    h.LastLat = r.Get<double>();
    r.Floats(h.Heights);
    h.NumRadials = r.Get<std::int16_t>();
    h.NumPoints = r.Get<std::int16_t>();
}

void PutRecord(Writer& w, const FMContourInfo& c)
{
    w.Text(c.ID);
    w.Put(c.Lon);
    w.Put(c.Lat);
    w.Put(c.Site_HAT);
    w.Put(c.Ant_HAAT);
    w.Put(c.Ant_AMSL);
    w.Text(c.ant);
    w.Floats(c.APat);
    w.Put(c.mERP);
    w.Put(c.Curve);
    w.Put(c.dBu);
    w.Put(c.Chan);
    w.Text(c.StnClass);
    w.Put(c.numRads);
    w.Put(c.Tres);
    w.Put(c.Color);
    w.Put(c.ant_rot);
    w.Put(c.Visible);
    w.Text(c.Adjacency);
    w.Put(c.Station_Rule);
    for (const HATRadInfo& h : c.HAT_RadInfo)
        PutRadInfo(w, h);
    w.Floats(c.Dist_to_Cont);
    w.Floats(c.Radial_HAT);
}

// The fields up to and including HAT_RadInfo (current and older layouts alike).
void GetRecordHead(Reader& r, FMContourInfo& c)
{
    c.ID = r.Text();
    c.Lon = r.Get<double>();
    c.Lat = r.Get<double>();
    c.Site_HAT = r.Get<float>();
    c.Ant_HAAT = r.Get<float>();
    c.Ant_AMSL = r.Get<float>();
    c.ant = r.Text();
    r.Floats(c.APat);
    c.mERP = r.Get<float>();
    c.Curve = r.Get<std::int16_t>();
    c.dBu = r.Get<float>();
    c.Chan = r.Get<std::int16_t>();
    c.StnClass = r.Text();
    c.numRads = r.Get<std::int16_t>();
    c.Tres = r.Get<std::int16_t>();
    c.Color = r.Get<std::int32_t>();
    c.ant_rot = r.Get<std::int16_t>();
    c.Visible = r.Get<std::int16_t>();
    c.Adjacency = r.Text();
    c.Station_Rule = r.Get<std::int16_t>();
    for (HATRadInfo& h : c.HAT_RadInfo)
        GetRadInfo(r, h);
}

FMContourInfo GetRecord(Reader& r)
{
    FMContourInfo c;
    GetRecordHead(r, c);
    r.Floats(c.Dist_to_Cont);
    r.Floats(c.Radial_HAT);
    return c;
}

FMContourInfo GetOldRecord(Reader& r)
{
    FMContourInfo c;
    GetRecordHead(r, c);
    // The older radial block starts with the 360 distances; the rest is not used.
    r.Floats(c.Dist_to_Cont);
    r.Skip(kOldRadialBytes - 1440);
    return c;
}

AMContourInfo GetAMRecord(Reader& r)
{
    AMContourInfo a;
    a.ID = r.Text();
    a.Description = r.Text();
    a.LevelMvm = r.Get<float>();
    a.Color = r.Get<std::int32_t>();
    a.Lat = r.Get<double>();
    a.Lon = r.Get<double>();
    for (double& d : a.Dist)
        d = r.Get<double>();
    a.Visible = r.Get<std::int16_t>();
    return a;
}

QByteArray HeadBytes(const QString& title, int count, const QString& path)
{
    BinHead_Type head;
    head.CoName = "Zorvane,Inc.";
    head.Key1 = "(c)2002 Zorvane";
    head.numRecs = static_cast<std::int16_t>(count);
    head.Key2 = "All Rights Reserved";
    QRandomGenerator rng(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch()));
    for (std::uint8_t& b : head.Block)
        b = static_cast<std::uint8_t>(std::lround(rng.generateDouble() * 255.0));
    head.Filename = path.toLatin1().toStdString();
    head.Memo = (title + QDateTime::currentDateTime().toString(QStringLiteral("M/d/yyyy h:mm:ss AP")))
                    .toLatin1()
                    .toStdString();
    const auto bytes = WriteBinHead(head);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

float LevelDbu(float mvm) { return mvm > 0 ? static_cast<float>(20.0 * std::log10(1000.0 * mvm)) : -999.0f; }

void Trap(const char* procedure)
{
    bool ask = true;
    modErrorTrap::ErrTrap(std::string("modContour:") + procedure + ":", ask, std::current_exception());
}

// An older file holds a positive count of older records that all fit in it.
bool HoldsOldRecords(const QByteArray& bytes, qsizetype countAt)
{
    try {
        Reader r(bytes, countAt);
        const std::int16_t n = r.Get<std::int16_t>();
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

QByteArray ContourFileBytes(const std::vector<FMContourInfo>& records, const QString& path, bool external)
{
    if (records.size() > 32767)
        throw std::overflow_error("Overflow");
    const int n = static_cast<int>(records.size());
    Writer w;
    w.bytes = HeadBytes(QString::fromLatin1(external ? kExternalContourTitle : kInternalContourTitle), n, path);
    w.Put(static_cast<std::int16_t>(n));
    for (const FMContourInfo& c : records)
        PutRecord(w, c);
    return w.bytes;
}

bool PutContoursInFile(const std::vector<FMContourInfo>& records, const QString& path, bool external)
{
    try {
        FileTools::WriteFileAtomic(path, ContourFileBytes(records, path, external));
        return true;
    } catch (...) {
        Trap("PutContoursInFile");
        return false;
    }
}

QByteArray AMContourFileBytes(const std::vector<AMContourInfo>& records, const QString& path)
{
    Writer w;
    w.bytes = HeadBytes(QStringLiteral("Ext AM contour file:    Orbalyx version 1.3.2 and later.  Created:"),
                        static_cast<int>(records.size()), path);
    w.Put(static_cast<std::int16_t>(records.size()));
    for (const AMContourInfo& a : records) {
        w.Text(a.ID);
        w.Text(a.Description);
        w.Put(a.LevelMvm);
        w.Put(a.Color);
        w.Put(a.Lat);
        w.Put(a.Lon);
        for (double d : a.Dist)
            w.Put(d);
        w.Put(a.Visible);
    }
    return w.bytes;
}

FMContourInfo ReadAMCFile(const AMContourInfo& am)
{
    FMContourInfo c;
    c.ID = am.ID;
    c.Lon = am.Lon;
    c.Lat = am.Lat;
    c.Color = am.Color;
    c.dBu = LevelDbu(am.LevelMvm);
    c.Adjacency = am.Description;
    c.numRads = 360;
    c.Station_Rule = -1;
    c.Visible = ContourVisible::kFixedShown;
    for (int i = 0; i < 360; ++i)
        c.Dist_to_Cont[static_cast<std::size_t>(i)] = static_cast<float>(am.Dist[static_cast<std::size_t>(i)]);
    return c;
}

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
        const QString title = bytes.size() >= static_cast<qsizetype>(BinHead_Type::kSize)
                                  ? QString::fromLatin1(bytes.mid(210, 23))
                                  : QString();
        if (title == QLatin1String("Internal contour file: ") || title == QLatin1String("External contour file2:")) {
            Reader r(bytes, BinHead_Type::kSize);
            const std::int16_t n = r.Get<std::int16_t>();
            std::vector<FMContourInfo> read;
            for (int i = 0; i < n; ++i)
                read.push_back(GetRecord(r));
            records = std::move(read);
            return ContourFileRead::Read;
        }
        if (title == QLatin1String("Ext AM contour file:   ")) {
            Reader r(bytes, BinHead_Type::kSize);
            const std::int16_t n = r.Get<std::int16_t>();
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
    if (!HoldsOldRecords(bytes, countAt)) {
        MsgBox(QStringLiteral("The file ") + info.fileName() + QStringLiteral(" is not a contour file and was not read."),
               vbOKOnly + vbExclamation, Globals().AppTitle);
        return ContourFileRead::Refused;
    }
    if (MsgBox(QStringLiteral("This Job contains old-style contours\nDo you want to update them?"), vbYesNo + vbQuestion,
               Globals().AppTitle) != vbYes)
        return ContourFileRead::Declined;

    try {
        Reader r(bytes, countAt);
        const std::int16_t n = r.Get<std::int16_t>();
        Globals().gProcessingTask = QStringLiteral("UpdateJob");
        RunnerDisplay* display = ActiveRunnerDisplay();
        std::vector<FMContourInfo> converted;
        for (int i = 1; i <= n; ++i) {
            FMContourInfo old = GetOldRecord(r);
            if (display) {
                display->SetProgress(static_cast<int>(100.0 * i / n));
                display->SetDoing(QStringLiteral("Updating ") + ContourName(old.ID));
                display->Pump();
            }
            FMContourInfo current;
            UpdateContourStation(old, current);
            converted.push_back(std::move(current));
        }
        records = std::move(converted);
    } catch (...) {
        Trap("GetContoursFromFile");
        return ContourFileRead::Failed;
    }
    // The job is saved in the current format once the open or import that read
    // the file has finished.
    if (saveAfterUpdate && QCoreApplication::instance())
        QTimer::singleShot(0, [] {
            if (!Globals().gJobDBPath.isEmpty())
                modJobFile::SaveJob(true);
        });
    return ContourFileRead::Read;
}
