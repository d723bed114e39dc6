/*
 * Turns the three station lists into one byte stream and back. Export checks the list sizes,
 * builds the head and the stations in memory and writes them in a single step; import decodes a
 * complete CovLists first and then moves its lists into the shared coverage overlay. WriteStation
 * and ReadStation mirror each other field by field, so a change of order or width in one has to be
 * made in the other.
 */
#include "app/coverage/modCovFile.h"

#include "app/core/modFileContent.h"
#include "app/draw/DrawFileIO.h"
#include "platform/tools/FileTools.h"

#include <QFileInfo>

namespace modCovFile {

namespace {

// ReadCovFile tests only the text up to the first colon and blank, so what follows may change
// without making existing files unreadable.
const QString kTitle = QStringLiteral("External Coverage Job File: Orbalyx version 2.0 and later.  Created:");

void WriteStation(ByteWriter& w, const PropStation_Type& st)
{
    w.Text16(st.ID);
    w.Text16(st.Model);
    w.F32(st.Bin);
    if (!st.HasLines) {
        w.I16(0);
    } else {
        w.I16(1);
        // The count takes in the placeholder at element 0: three lines are written as 4, then the
        // lower bound 0, then four segments of 40 bytes. A station with HasLines but no lines
        // still writes a count of 1, which keeps it apart from one without the array.
        w.I32(static_cast<std::int32_t>(st.Lines.size() + 1));
        w.I32(0);
        const PropLine_Type placeholder;
        auto seg = [&w](const PropLine_Type& l) {
            w.I32(l.Color);
            w.F64(l.StartLat);
            w.F64(l.StartLon);
            w.F64(l.EndLat);
            w.F64(l.EndLon);
            w.Bool16(l.NewScan);
            w.Bool16(false);
        };
        seg(placeholder);
        for (const PropLine_Type& l : st.Lines)
            seg(l);
    }
    w.I32(st.Color);
    w.Text16(st.Mode);
    w.Text16(st.IndexFile);
    w.Text16(st.KeyFile);
    w.F64(st.CenterLat);
    w.F64(st.CenterLon);
}

PropStation_Type ReadStation(ByteReader& r)
{
    PropStation_Type st;
    st.ID = r.Text16();
    st.Model = r.Text16();
    st.Bin = r.F32();
    const std::int16_t dims = r.I16();
    st.HasLines = dims != 0;
    if (dims == 1) {
        const std::int32_t count = r.I32();
        r.I32();   // lower bound
        // A count larger than the bytes left is a damaged file.
        if (count < 0 || static_cast<qint64>(count) * 40 > r.Remaining())
            throw DrawFileError("segment count beyond the file");
        // The placeholder is read like the rest to move past its 40 bytes but is not kept, so a
        // count of 4 gives three lines.
        for (std::int32_t i = 0; i < count; ++i) {
            PropLine_Type l;
            l.Color = r.I32();
            l.StartLat = r.F64();
            l.StartLon = r.F64();
            l.EndLat = r.F64();
            l.EndLon = r.F64();
            l.NewScan = r.Bool16();
            r.Bool16();
            if (i > 0)
                st.Lines.push_back(l);
        }
    } else if (dims != 0) {
        throw DrawFileError("not a segment array");
    }
    st.Color = r.I32();
    st.Mode = r.Text16();
    st.IndexFile = r.Text16();
    st.KeyFile = r.Text16();
    st.CenterLat = r.F64();
    st.CenterLon = r.F64();
    return st;
}

}  // namespace

void ExportJobToCOV(const QString& path, const CovLists& lists)
{
    // The counts travel as single bytes, where 256 would turn into 0, so all three lists are
    // checked before anything is built.
    for (const auto* l : {&lists.cov, &lists.bst, &lists.intf})
        if (l->size() > 255)
            throw CovFileError(("A coverage file holds at most 255 stations a list: " + path).toStdString());
    BinHead_Type head = MakeDrawFileHead(kTitle, path, 0);
    for (int i = 3; i < 22; ++i)
        head.Block[static_cast<std::size_t>(i)] = 0;
    head.Block[0] = static_cast<std::uint8_t>(lists.cov.size());
    head.Block[1] = static_cast<std::uint8_t>(lists.bst.size());
    head.Block[2] = static_cast<std::uint8_t>(lists.intf.size());
    ByteWriter w;
    w.Head(head);
    for (const auto* l : {&lists.cov, &lists.bst, &lists.intf})
        for (const PropStation_Type& st : *l)
            WriteStation(w, st);
    try {
        FileTools::WriteFileAtomic(path, w.bytes());
    } catch (const std::exception& e) {
        throw CovFileError(("Cannot write " + path).toStdString() + ": " + e.what());
    }
}

CovLists ReadCovFile(const QString& path)
{
    if (!QFileInfo(path).isFile())
        throw CovFileError(("No coverage file: " + path).toStdString());
    const auto bytes = ReadDrawFile(path);
    const auto empty = modFileContent::EmptyFault(bytes.value_or(QByteArray()), QStringLiteral("coverage"),
                                                  QStringLiteral("no station was read"));
    if (empty || !bytes)
        throw CovFileError((empty.value_or(QStringLiteral("No coverage file")) + QStringLiteral(": ") + path)
                               .toStdString());
    try {
        ByteReader r(*bytes);
        const BinHead_Type head = r.Head();
        if (!MemoText(head).startsWith(QStringLiteral("External Coverage Job File: ")))
            throw CovFileError(("Not a coverage file: " + path).toStdString());
        CovLists out;
        auto read = [&r](std::vector<PropStation_Type>& list, int n) {
            for (int i = 0; i < n; ++i)
                list.push_back(ReadStation(r));
        };
        read(out.cov, head.Block[0]);
        read(out.bst, head.Block[1]);
        read(out.intf, head.Block[2]);
        return out;
    } catch (const CovFileError&) {
        // CovFileError is itself a std::exception; without this rethrow a file of another kind
        // would be reported as damaged.
        throw;
    } catch (const std::exception& e) {
        throw CovFileError(("Damaged coverage file " + path).toStdString() + ": " + e.what());
    }
}

void ImportJobFromCOV(const QString& path)
{
    // The whole file is decoded before any overlay is touched, so a throw leaves the job as it
    // was. With counts 2, 0 and 1 the coverage and interference stations are replaced and the
    // best-server list stays.
    CovLists in = ReadCovFile(path);
    CoverageState& cov = Overlays().coverage;
    if (!in.cov.empty()) {
        cov.gCovHatch.clear();
        cov.gCovStations = std::move(in.cov);
        cov.gCovRebuild = true;
    }
    if (!in.bst.empty()) {
        cov.gBstStations = std::move(in.bst);
        cov.gBstLines.clear();
    }
    if (!in.intf.empty()) {
        cov.gIntStations = std::move(in.intf);
        cov.gIntLines.clear();
    }
}

}  // namespace modCovFile
