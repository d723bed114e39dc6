/*
 * Saves polygon groups as binary .pgr files in the folder of the job database and loads them
 * again. On saving, PutPolyTabsInFiles checks each polygon's text, turns the polygon into a
 * PolygonStruct_Type and hands the group's list to WritePolysFile, which writes the file in one
 * go. Loading runs the other way, from LoadJobPolyGroups through CreatePolyGroupFromFile and
 * GetPolysFromFile to ReadRecord. WriteRecord and ReadRecord share one byte layout, so a change to
 * one needs the same change in the other. PutPolyTabsInFiles throws DrawFileError to its caller,
 * while PutPolysInFile and the loading functions report through the error trap and return.
 */
#include "app/draw/modPolygonFile.h"

#include "app/core/modErrorTrap.h"
#include "app/draw/DrawFileIO.h"
#include "app/draw/modPolygonGroups.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/ShownName.h"
#include "platform/ui/MsgBox.h"

#include <QDir>
#include <QFileInfo>

#include <string>

namespace modPolygon {

namespace {

// Builds the place string for the error trap: procedure "GetPolysFromFile" at step 4 becomes
// "modPolygon:GetPolysFromFile:4", so the number tells which stage failed.
void Trap(const char* procedure, int step, const std::exception& e)
{
    bool ask = true;
    modErrorTrap::ErrTrap(std::string("modPolygon:") + procedure + ":" + std::to_string(step), ask, e);
}

// The order of the calls is the file format: origin, five tagged values, the bounds of the point
// array, then the points. ReadRecord takes the fields in exactly this order, and nothing in the
// record names them.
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
    // The array header holds the number of dimensions, then element count and lower bound of each,
    // the point dimension ahead of the three rows. An upper bound of 3 is written as a count of 4.
    w.I16(2);
    w.I32(n + 1);
    w.I32(0);
    w.I32(3);
    w.I32(0);
    // Points go out column by column, three floats for each j; an upper bound of 3 gives 4
    // columns, or 48 bytes.
    for (int j = 0; j <= n; ++j)
        for (int row = 0; row <= 2; ++row)
            w.F32(r.Points(row, j));
}

// Mirrors WriteRecord field by field. It throws DrawFileError when the array header is not the one
// WriteRecord produces or when the points would run past the end of the data.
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
    // The count is bounded before it is used for any size, and must be at least 1 because the
    // array is created with upper bound count - 1.
    if (dims != 2 || lower != 0 || rows != 3 || rowLower != 0 || count < 1 || count > Polygon::kMaxPoints + 1)
        throw DrawFileError("Damaged polygon record: unexpected point array bounds");
    // Checked before the array is allocated, so a damaged count cannot claim memory for points the
    // file does not hold. A count of 100 needs 1200 bytes still unread; the cast makes the product
    // wide enough.
    if (r.Remaining() < static_cast<qsizetype>(count) * 12)
        throw DrawFileError("The file ends inside a polygon record");
    rec.Points = PolyPointArray(count - 1);
    for (int j = 0; j < count; ++j)
        for (int row = 0; row <= 2; ++row)
            rec.Points(row, j) = r.F32();
    return rec;
}

}  // namespace

// Counts characters above U+00FF, the limit of Latin-1. The step over a low surrogate keeps the
// number shown to the user in characters: "A", U+0141 and one emoji together give 2, not 3.
qsizetype CharactersOutsideRecord(const QString& text)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].unicode() <= 0xFF)
            continue;
        ++n;
        // A character beyond the 16-bit plane is one character in two units.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    }
    return n;
}

// Puts one question mark for each character that CharactersOutsideRecord would count, so a
// surrogate pair shrinks to a single sign and "A" followed by U+0141 becomes "A?". Text that is
// all Latin-1 comes back unchanged.
QString AsRecordKeepsIt(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].unicode() <= 0xFF) {
            out.append(text[i]);
            continue;
        }
        out.append(QLatin1Char('?'));
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    }
    return out;
}

namespace {

// The first character of the text a record cannot hold (both units of a
// character beyond the 16-bit plane).
QString FirstOutsideRecord(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i].unicode() > 0xFF)
            return text.mid(i, text[i].isHighSurrogate() ? 2 : 1);
    return QString();
}

}  // namespace

// Gives the first reason why the polygon's texts do not fit a record, as a clause to be set into a
// longer message, or an empty string when they do. Name, description and data source are tried in
// that order, so only one problem is reported at a time.
QString PolygonTextProblem(const Polygon& polygon)
{
    const std::pair<const char*, const VariantValue*> texts[] = {
        {"name", &polygon.Name}, {"description", &polygon.Description}, {"data source", &polygon.DataSource}};
    for (const auto& [what, value] : texts) {
        // Values that hold no text have no characters or length to check and are passed over.
        if (!value->isText())
            continue;
        const QString text = QString::fromStdString(value->toText());
        // Every character is Latin-1 once the check below passes, so the
        // count of UTF-16 units is the count of the record's bytes.
        if (const qsizetype outside = CharactersOutsideRecord(text); outside > 0)
            return QStringLiteral("its %1 holds %2 character(s) a polygon file cannot keep (only Latin-1 "
                                  "letters and signs; the first is %3)")
                .arg(QLatin1String(what))
                .arg(outside)
                .arg(QuotedName(FirstOutsideRecord(text)));
        // A name is one line: a tab or a line break in it would be written
        // as it is and shown as a box (a description may run over lines).
        if (what == std::string_view("name"))
            if (const qsizetype hidden = HiddenCharacters(text); hidden > 0)
                return QStringLiteral("its name holds %1 control or format character(s) (tabs, line breaks, "
                                      "direction marks), shown as %2; type the name again without them")
                    .arg(hidden)
                    .arg(QuotedName(text, 40));
        // Exactly kMaxPolygonText characters still pass.
        const qsizetype length = text.size();
        if (length > kMaxPolygonText)
            return QStringLiteral("its %1 is %2 characters long; a polygon file holds at most %3")
                .arg(QLatin1String(what))
                .arg(length)
                .arg(kMaxPolygonText);
    }
    return QString();
}

namespace {

// The record text of a polygon for a message: its name, cut short.
QString ShownName(const Polygon& polygon, std::size_t index)
{
    // The index is zero-based and shown from 1: index 0 reads "polygon 1", with the quoted name
    // added unless it is blank.
    const QString name = QString::fromStdString(polygon.Name.toText());
    if (name.trimmed().isEmpty())
        return QStringLiteral("polygon %1").arg(index + 1);
    return QStringLiteral("polygon %1 %2").arg(index + 1).arg(QuotedName(name, 40));
}

// Throws on an empty list, on too many records and on a failed write, leaving the reporting to its
// callers. The whole file is built in memory first, so an error while a record is being laid out
// happens before the target is touched.
void WritePolysFile(const std::vector<PolygonStruct_Type>& records, const QString& path, bool external)
{
    if (records.empty())
        throw ErrObject(9, "Subscript out of range: no polygon to write", "modPolygon.PutPolysInFile");
    // The file counts its records in a signed 16-bit number: a larger group
    // is not written at all rather than cut.
    if (records.size() > static_cast<std::size_t>(kMaxGroupPolygons))
        throw DrawFileError(QStringLiteral("The polygon group holds %1 polygons; a polygon group file holds at most "
                                           "%2. Move some into another group.")
                                .arg(records.size())
                                .arg(kMaxGroupPolygons)
                                .toStdString());
    // The narrowing cast relies on the size check above. The count goes into the head and again as
    // a number of its own; GetPolysFromFile takes the second one.
    const auto n = static_cast<std::int16_t>(records.size());
    ByteWriter w;
    w.Head(MakeDrawFileHead(QString::fromLatin1(external ? kExternalPolygonTitle : kInternalPolygonTitle), path, n));
    w.I16(n);
    for (const auto& r : records)
        WriteRecord(w, r);
    FileTools::WriteFileAtomic(path, w.bytes());
}

}  // namespace

// Writes one file for each group that has polygons and returns the written paths, each with a null
// character in front, so two files give null, path, null, path. The first group that cannot be
// written ends the run with an exception; files of groups handled before it are already on disk.
QString PutPolyTabsInFiles(const QString& jobDatabasePath)
{
    QString result;
    const QString folder = QFileInfo(jobDatabasePath).absolutePath();
    // Walk a snapshot: the collection may be replaced by a hook meanwhile.
    const auto groups = DrawLayer().polyGroups;
    if (!groups)
        return result;
    for (const auto& e : *groups) {
        const auto& group = e.item;
        // "Deleted" is the group LoadJobPolyGroups sets up on every load, and it gets no file
        // here.
        if (!group || group->Name == QLatin1String("Deleted"))
            continue;
        const QString which = QStringLiteral("The polygon group %1").arg(QuotedName(group->Name));
        std::vector<PolygonStruct_Type> records;
        for (std::size_t i = 0; i < group->Polygons.size(); ++i) {
            // Empty slots are skipped, but i still counts them, so the number in a message is the
            // polygon's position in the group.
            const auto& p = group->Polygons[i];
            if (!p)
                continue;
            if (const QString why = PolygonTextProblem(*p); !why.isEmpty())
                throw DrawFileError((which + QStringLiteral(" cannot be written: ") + ShownName(*p, i) +
                                     QStringLiteral(": ") + why + QStringLiteral(". Shorten it and save again."))
                                        .toStdString());
            records.push_back(CreateStructFromPolygon(*p));
        }
        // A group without polygons is left out before its name is checked, so an unusable name
        // matters only when there is something to write.
        if (records.empty())
            continue;
        // The name becomes a file name in the job's folder; a separator or ".." in it would lead
        // the path elsewhere.
        if (const QString why = PolyGroupNameProblem(group->Name); !why.isEmpty())
            throw DrawFileError((which + QStringLiteral(" cannot be written: a group name may not be empty or "
                                                        "contain \"/\", \"\\\" or \"..\". Rename it and save again."))
                                    .toStdString());
        const QString path = QDir(folder).filePath(group->Name + QStringLiteral(".pgr"));
        try {
            WritePolysFile(records, path, false);
        } catch (const FileError& e) {
            // Errors are thrown again as DrawFileError so that the message names the group; for a
            // file error it also gives the path and the reason.
            throw DrawFileError((which + QStringLiteral(" could not be written to ") + path + QStringLiteral(": ") +
                                 ReasonOf(e)).toStdString());
        } catch (const std::exception& e) {
            throw DrawFileError((which + QStringLiteral(" could not be written: ") + QString::fromUtf8(e.what()))
                                    .toStdString());
        }
        result += QChar(0) + path;
    }
    return result;
}

// Writes one list to a path of the caller's choice, external selecting the title in the head.
// False means nothing was reported as written, and the user has been told by message box or the
// error trap.
bool PutPolysInFile(const std::vector<PolygonStruct_Type>& records, const QString& path, bool external)
{
    // WritePolysFile has the same limit; testing it here first gives the user a plain message
    // instead of the error trap.
    if (records.size() > static_cast<std::size_t>(kMaxGroupPolygons)) {
        MsgBox(QStringLiteral("The polygon group holds %1 polygons; a polygon group file holds at most %3. "
                              "Move some into another group; the file was not written.\n\nFile: %2")
                   .arg(records.size())
                   .arg(path)
                   .arg(kMaxGroupPolygons),
               vbExclamation, QString());
        return false;
    }
    try {
        WritePolysFile(records, path, external);
        return true;
    } catch (const std::exception& e) {
        Trap("PutPolysInFile", 1, e);
        return false;
    }
}

// Does not throw on a read error: the trap reports it and the records completed before it are
// returned. An empty list can therefore mean a file without polygons, one that was not read, or
// one with another title.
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
        // Both accepted titles are exactly 22 characters long, so this compares the whole title
        // and ignores what follows it. A file with another title gives an empty list without an
        // error.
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

// The group is named after the file with its last four characters cut off, "Group 1.pgr" giving
// "Group 1"; the path must therefore end in a dot and three letters.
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

// Adds a group for each .pgr file in the folder, in name order, and returns how many were added.
// The groups created at the end are not counted.
int LoadJobPolyGroups(const QString& folder)
{
    int loaded = 0;
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (const QString& name : names) {
        // The comparison is case-sensitive, so a file ending in ".PGR" is passed over.
        if (!name.endsWith(QLatin1String(".pgr")))
            continue;
        const auto group = CreatePolyGroupFromFile(QDir(folder).filePath(name));
        if (!group)
            continue;
        try {
            // A group that cannot be added is reported and skipped, and the remaining files are
            // still loaded.
            gPolyGroups().Add(group, group->Name);
            ++loaded;
        } catch (const std::exception& e) {
            Trap("LoadJobPolyGroups", 1, e);
        }
    }
    // With nothing loaded there is still one ordinary group to work with besides "Deleted".
    if (loaded == 0)
        AddEmptyPolyGroup(QStringLiteral("Group 1"));
    AddEmptyPolyGroup(QStringLiteral("Deleted"));
    return loaded;
}

// Copies the polygon's fields into the plain record WriteRecord lays out; CreatePolygonFromStruct
// is its counterpart, so a new field belongs in both, and in the two record functions.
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
    // ReadRecord accepts a count of 1, which gives upper bound 0; such a record yields a polygon
    // to which no points are added.
    if (record.Points.UpperBound() > 0)
        p->AddPointArray(record.Points);
    p->SetZeroLat(record.ZeroLat);
    p->SetZeroLon(record.ZeroLon);
    return p;
}

}  // namespace modPolygon
