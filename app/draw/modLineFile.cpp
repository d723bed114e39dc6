/*
 * Saves the job's lines and arrows as one binary file and reads such a file back, and works out
 * the corners of an arrow head. Writing builds the head and all records in memory, then puts them
 * on disk in one step. Reading checks length, title and each position, and gathers finished lines
 * in a local list; they join the shared collection behind gUserLines only at the end, or when
 * damage stops the reading. The writing and reading loops must handle the fields in the same
 * order, since the records carry no field names.
 */
#include "app/draw/modLineFile.h"

#include "app/core/modErrorTrap.h"
#include "app/draw/DrawFileIO.h"
#include "app/draw/DrawLayer.h"
#include "app/draw/modArrows.h"
#include "platform/tools/FileTools.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace modMapping {

namespace {

// The step joins the trap's source text, so a failure among the records of an import shows as
// "modMapping:GetUserLinesFromFile:4".
void LogError(const char* procedure, int step, const std::exception& e)
{
    bool ask = false;
    modErrorTrap::ErrTrap(std::string("modMapping:") + procedure + ":" + std::to_string(step), ask, e);
}

// The part of a title that readers compare: up to and including "and later.".
QString ComparedPart(const char* title)
{
    const QString t = QString::fromLatin1(title);
    const QString mark = QStringLiteral("and later.");
    // Cuts off the closing "Created:", which is no part of the comparison. Both titles must keep
    // the phrase "and later.": without it indexOf gives -1, and only the first 9 characters would
    // be compared.
    return t.left(t.indexOf(mark) + mark.size());
}

}  // namespace

bool PutUserLinesInFile(const QString& path, bool external, QString* problem)
{
    int step = 1;
    try {
        const auto lines = gUserLines();
        if (!lines) {
            if (problem)
                *problem = QStringLiteral("The job has no map lines or arrows to export");
            return false;
        }
        // The head holds the count in a signed 16-bit field. Unchecked, 32768 lines would be cast
        // to -32768, and the reader's loop would then take no record at all.
        if (lines->Count() > 32767)
            throw ErrObject(6, "Overflow: more than 32767 lines", "modMapping.PutUserLinesInFile");
        step = 2;
        ByteWriter w;
        w.Head(MakeDrawFileHead(QString::fromLatin1(external ? kExternalLineTitle : kInternalLineTitle), path,
                                static_cast<std::int16_t>(lines->Count())));
        step = 3;
        for (const auto& e : *lines) {
            const clsArrow& a = *e.item;
            w.Text16(a.Weight());
            w.F64(a.XStartLon());
            w.F64(a.YStartLat());
            w.F64(a.XEndLon());
            w.F64(a.YEndLat());
            w.Bool16(a.Visible());
            w.I32(a.Color());
            w.F32(a.HeadPctRaw());
            w.F32(a.HeadBackRaw());
        }
        step = 4;
        // The path is first touched here, with all bytes ready, so an error in steps 1 to 3 leaves
        // an earlier file as it was.
        FileTools::WriteFileAtomic(path, w.bytes());
        return true;
    } catch (const FileError& e) {
        // FileError has its own handler ahead of the general one so that the user's text comes
        // from ReasonOf; other errors show their own message.
        LogError("PutUserLinesInFile", step, e);
        if (problem)
            *problem = ReasonOf(e);
        return false;
    } catch (const std::exception& e) {
        LogError("PutUserLinesInFile", step, e);
        if (problem)
            *problem = QString::fromStdString(e.what());
        return false;
    }
}

void GetUserLinesFromFile(const QString& path, QString* problem)
{
    int step = 1;
    std::vector<std::shared_ptr<clsArrow>> read;
    // Keys are drawn only here, so a refused file uses none up. The collection is created when the
    // first line needs it, which means a file without records leaves an absent collection absent.
    const auto keepRead = [&read] {
        for (const auto& line : read) {
            line->SetKey(modArrows::NextJobKey());
            auto& lines = gUserLines();
            if (!lines)
                lines = std::make_shared<ArrowCollection>();
            lines->Add(line, line->Key());
        }
    };
    try {
        const auto bytes = ReadDrawFile(path);
        if (!bytes) {
            if (problem)
                *problem = QStringLiteral("The file is empty or cannot be read");
            return;
        }
        step = 2;
        // Tested before the head is parsed, so that a short foreign file is reported as not being
        // a line file rather than as a damaged one.
        if (bytes->size() < static_cast<qsizetype>(BinHead_Type::kSize)) {
            if (problem)
                *problem = QStringLiteral("Not a map line/arrow file: it is shorter than the file head");
            return;
        }
        ByteReader r(*bytes);
        const BinHead_Type head = r.Head();
        step = 3;
        const QString memo = MemoText(head);
        const QString external = ComparedPart(kExternalLineTitle);
        const QString internal = ComparedPart(kInternalLineTitle);
        if (!memo.startsWith(external) && !memo.startsWith(internal)) {
            if (problem)
                *problem = QStringLiteral("Not a map line/arrow file of version 3.0 or later: its head does not "
                                          "begin \"%1\"")
                               .arg(external);
            return;
        }
        step = 4;
        for (int i = 0; i < head.numRecs; ++i) {
            // One statement per field fixes the order of the reads. Placed as arguments of a
            // single call, they could run in any order and mix up the fields.
            const QString weight = r.Text16();
            const double xStart = r.F64();
            const double yStart = r.F64();
            const double xEnd = r.F64();
            const double yEnd = r.F64();
            const bool visible = r.Bool16();
            const std::int32_t color = r.I32();
            const float headPct = r.F32();
            const float headBack = r.F32();
            // OnTheGlobe takes latitude first, while the record stores longitude first.
            if (!OnTheGlobe(yStart, xStart) || !OnTheGlobe(yEnd, xEnd)) {
                // Emptied before the message is built: should that throw, the handler below would
                // otherwise add the lines already read.
                read.clear();
                if (problem)
                    *problem = QStringLiteral("Line %1 of %2 has an end off the globe (from latitude %3, longitude "
                                              "%4 to latitude %5, longitude %6); no line was added")
                                   .arg(i + 1)
                                   .arg(head.numRecs)
                                   .arg(QString::number(yStart, 'g', 10), QString::number(xStart, 'g', 10),
                                        QString::number(yEnd, 'g', 10), QString::number(xEnd, 'g', 10));
                return;
            }

            auto line = std::make_shared<clsArrow>();
            line->SetColor(color);
            // Head sizes are rounded to whole numbers on reading, halves going to the even
            // neighbour in the default rounding mode: 12.5 becomes 12 and 13.5 becomes 14.
            line->SetHeadPct(std::nearbyint(headPct));
            line->SetHeadBack(std::nearbyint(headBack));
            line->SetVisible(visible);
            line->SetWeight(weight);
            line->SetXStartLon(xStart);
            line->SetXEndLon(xEnd);
            line->SetYStartLat(yStart);
            line->SetYEndLat(yEnd);
            // A line enters the list only when its whole record has been read, so a record cut off
            // in the middle leaves no half-filled line.
            read.push_back(std::move(line));
        }
        keepRead();
    } catch (const std::exception& e) {
        LogError("GetUserLinesFromFile", step, e);
        // A file cut short keeps the lines read before the cut.
        const auto kept = read.size();
        keepRead();
        if (problem)
            *problem = QStringLiteral("The map line/arrow file is damaged (%1); %2 line(s) before the damage were "
                                      "added")
                           .arg(QString::fromStdString(e.what()))
                           .arg(kept);
    }
}

// Finds the angle of the shaft, then steps back from the tip by size at that angle plus and minus
// the half angle. From (0, 0) to (100, 0) with size 10 and 30 degrees, the corners are about
// (91.34, -5) and (91.34, 5).
void ArrowHead(float size, float halfAngle_deg, float x1, float y1, float x2, float y2, float& corner1x,
               float& corner1y, float& corner2x, float& corner2y)
{
    try {
        const double pi = std::numbers::pi;
        double theta = 0.0;
        // A vertical shaft would divide by zero, so its angle is set by hand, with the sign that
        // suits the subtracting branch below. From (0, 100) to (0, 0), size 10 and 30 degrees,
        // -pi/2 gives corners near (-5, 8.66) and (5, 8.66), on the start's side. Coincident
        // points count as coming from smaller y.
        if (x1 != x2)
            theta = std::atan((static_cast<double>(y1) - y2) / (static_cast<double>(x1) - x2));
        else
            theta = static_cast<float>(y1 - y2) > 0.0f ? -pi / 2.0 : pi / 2.0;
        const double phi = static_cast<double>(halfAngle_deg) * pi / 180.0;
        const double s = size;
        // atan gives the same angle for both directions along a line, and its cosine is never
        // negative. The offset is therefore added when the start lies to the right of the tip and
        // subtracted otherwise.
        if (x1 > x2) {
            corner1x = static_cast<float>(x2 + s * std::cos(theta + phi));
            corner1y = static_cast<float>(y2 + s * std::sin(theta + phi));
            corner2x = static_cast<float>(x2 + s * std::cos(theta - phi));
            corner2y = static_cast<float>(y2 + s * std::sin(theta - phi));
        } else {
            corner1x = static_cast<float>(x2 - s * std::cos(theta + phi));
            corner1y = static_cast<float>(y2 - s * std::sin(theta + phi));
            corner2x = static_cast<float>(x2 - s * std::cos(theta - phi));
            corner2y = static_cast<float>(y2 - s * std::sin(theta - phi));
        }
    } catch (const std::exception& e) {
        bool ask = true;
        modErrorTrap::ErrTrap("modMapping:ArrowHead:1", ask, e);
    }
}

}  // namespace modMapping
