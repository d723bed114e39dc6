#include "app/draw/modPolygonFile.h"

#include "app/core/modErrorTrap.h"
#include "app/draw/DrawFileIO.h"
#include "app/draw/modPolygonGroups.h"
#include "platform/tools/FileTools.h"
#include "platform/ui/MsgBox.h"

#include <QDir>
#include <QFileInfo>

#include <string>

namespace modPolygon {

namespace {

void Trap(const char* procedure, int step, const std::exception& e)
{
    bool ask = true;
    modErrorTrap::ErrTrap(std::string("modPolygon:") + procedure + ":" + std::to_string(step), ask, e);
}

void WriteRecord(ByteWriter& w, const PolygonStruct_Type& r)
{
    w.F64(r.ZeroLat);
    w.F64(r.ZeroLon);
    w.Tagged(r.Name);
    w.Tagged(r.Description);
    w.Tagged(r.DrawColor);
    w.Tagged(r.DrawWeight);
    w.Tagged(r.DataSource);
    const int n = r.Points.UpperBound();
    w.I16(2);
    w.I32(n + 1);
    w.I32(0);
    w.I32(3);
    w.I32(0);
    for (int j = 0; j <= n; ++j)
        for (int row = 0; row <= 2; ++row)
            w.F32(r.Points(row, j));
}

PolygonStruct_Type ReadRecord(ByteReader& r)
{
    PolygonStruct_Type rec;
    rec.ZeroLat = r.F64();
    rec.ZeroLon = r.F64();
    rec.Name = r.Tagged();
    rec.Description = r.Tagged();
    rec.DrawColor = r.Tagged();
    rec.DrawWeight = r.Tagged();
    rec.DataSource = r.Tagged();
    const std::int16_t dims = r.I16();
    const std::int32_t count = r.I32();
    const std::int32_t lower = r.I32();
    const std::int32_t rows = r.I32();
    const std::int32_t rowLower = r.I32();
    if (dims != 2 || lower != 0 || rows != 3 || rowLower != 0 || count < 1 || count > Polygon::kMaxPoints + 1)
        throw DrawFileError("Damaged polygon record: unexpected point array bounds");
    if (r.Remaining() < static_cast<qsizetype>(count) * 12)
        throw DrawFileError("The file ends inside a polygon record");
    rec.Points = PolyPointArray(count - 1);
    for (int j = 0; j < count; ++j)
        for (int row = 0; row <= 2; ++row)
            rec.Points(row, j) = r.F32();
    return rec;
}

}  // namespace

QString PutPolyTabsInFiles(const QString& jobDatabasePath)
{
    int step = 1;
    try {
        QString result;
        const QString folder = QFileInfo(jobDatabasePath).absolutePath();
        QStringList refused;
        // Walk a snapshot: the collection may be replaced by a hook meanwhile.
        const auto groups = DrawLayer().polyGroups;
        if (!groups)
            return result;
        for (const auto& e : *groups) {
            const auto& group = e.item;
            if (!group || group->Name == QLatin1String("Deleted"))
                continue;
            step = 2;
            std::vector<PolygonStruct_Type> records;
            for (const auto& p : group->Polygons)
                if (p)
                    records.push_back(CreateStructFromPolygon(*p));
            if (records.empty())
                continue;
            step = 3;
            if (!PolyGroupNameProblem(group->Name).isEmpty()) {
                refused << group->Name;
                continue;
            }
            const QString path = QDir(folder).filePath(group->Name + QStringLiteral(".pgr"));
            if (PutPolysInFile(records, path, false))
                result += QChar(0) + path;
        }
        if (!refused.isEmpty())
            MsgBox(QStringLiteral("These polygon groups were not saved, because a group name may not be empty or "
                                  "contain \"/\", \"\\\" or \"..\": ") +
                       refused.join(QStringLiteral(", ")) + QStringLiteral(". Rename them and save again."),
                   vbExclamation, QString());
        return result;
    } catch (const std::exception& e) {
        Trap("PutPolyTabsInFiles", step, e);
        return QString();
    }
}

bool PutPolysInFile(const std::vector<PolygonStruct_Type>& records, const QString& path, bool external)
{
    int step = 1;
    try {
        if (records.empty())
            throw ErrObject(9, "Subscript out of range: no polygon to write", "modPolygon.PutPolysInFile");
        // The file counts its records in a signed 16-bit number: a larger
        // group is not written at all rather than cut.
        if (records.size() > 32767) {
            MsgBox(QStringLiteral("The polygon group holds %1 polygons; a polygon group file holds at most 32767. "
                                  "Move some into another group; the file was not written.\n\nFile: %2")
                       .arg(records.size())
                       .arg(path),
                   vbExclamation, QString());
            return false;
        }
        const auto n = static_cast<std::int16_t>(records.size());
        step = 2;
        ByteWriter w;
        w.Head(MakeDrawFileHead(QString::fromLatin1(external ? kExternalPolygonTitle : kInternalPolygonTitle), path, n));
        w.I16(n);
        step = 3;
        for (const auto& r : records)
            WriteRecord(w, r);
        step = 4;
        FileTools::WriteFileAtomic(path, w.bytes());
        return true;
    } catch (const std::exception& e) {
        Trap("PutPolysInFile", step, e);
        return false;
    }
}

std::vector<PolygonStruct_Type> GetPolysFromFile(const QString& path)
{
    std::vector<PolygonStruct_Type> records;
    int step = 1;
    try {
        const auto bytes = ReadDrawFile(path);
        if (!bytes)
            return records;
        step = 2;
        ByteReader r(*bytes);
        const BinHead_Type head = r.Head();
        step = 3;
        const QString start = MemoText(head).left(22);
        if (start != QLatin1String("External Polygon file:") && start != QLatin1String("Internal Polygon file:"))
            return records;
        step = 4;
        const std::int16_t n = r.I16();
        if (n < 0)
            throw DrawFileError("Damaged polygon group file: a negative polygon count");
        for (int i = 0; i < n; ++i)
            records.push_back(ReadRecord(r));
    } catch (const std::exception& e) {
        Trap("GetPolysFromFile", step, e);
    }
    return records;
}

std::shared_ptr<PolyGroup> CreatePolyGroupFromFile(const QString& path)
{
    try {
        const QString file = QFileInfo(path).fileName();
        auto group = std::make_shared<PolyGroup>(file.left(file.size() - 4));
        for (const auto& r : GetPolysFromFile(path))
            group->Polygons.push_back(CreatePolygonFromStruct(r));
        return group;
    } catch (const std::exception& e) {
        Trap("CreatePolyGroupFromFile", 1, e);
        return nullptr;
    }
}

int LoadJobPolyGroups(const QString& folder)
{
    int loaded = 0;
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (const QString& name : names) {
        if (!name.endsWith(QLatin1String(".pgr")))
            continue;
        const auto group = CreatePolyGroupFromFile(QDir(folder).filePath(name));
        if (!group)
            continue;
        try {
            gPolyGroups().Add(group, group->Name);
            ++loaded;
        } catch (const std::exception& e) {
            Trap("LoadJobPolyGroups", 1, e);
        }
    }
    if (loaded == 0)
        AddEmptyPolyGroup(QStringLiteral("Group 1"));
    AddEmptyPolyGroup(QStringLiteral("Deleted"));
    return loaded;
}

PolygonStruct_Type CreateStructFromPolygon(const Polygon& polygon)
{
    PolygonStruct_Type r;
    r.DataSource = polygon.DataSource;
    r.Description = polygon.Description;
    r.DrawColor = polygon.DrawColor;
    r.DrawWeight = polygon.DrawWeight;
    r.Name = polygon.Name;
    r.Points = polygon.Points();
    r.ZeroLat = polygon.ZeroLat();
    r.ZeroLon = polygon.ZeroLon();
    return r;
}

std::shared_ptr<Polygon> CreatePolygonFromStruct(const PolygonStruct_Type& record)
{
    auto p = std::make_shared<Polygon>();
    p->DataSource = record.DataSource;
    p->Description = record.Description;
    p->DrawColor = record.DrawColor;
    p->DrawWeight = record.DrawWeight;
    p->Name = record.Name;
    if (record.Points.UpperBound() > 0)
        p->AddPointArray(record.Points);
    p->SetZeroLat(record.ZeroLat);
    p->SetZeroLon(record.ZeroLon);
    return p;
}

}  // namespace modPolygon
