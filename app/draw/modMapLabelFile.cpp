/*
 * Saves the job's map labels with their fonts and boxes to a binary file, and appends the labels
 * of such a file to the job. The writer produces a single record layout; the reader also takes the
 * shorter one without box fields, and picks between them once, from the head's memo text. Labels
 * wait in a local list until the file is finished or found damaged, and only then get keys and
 * enter gMapLabels. A field added to or moved in the writing loop needs the same change in the
 * reading loop.
 */
#include "app/draw/modMapLabelFile.h"

#include "app/core/modErrorTrap.h"
#include "app/draw/DrawFileIO.h"
#include "app/draw/DrawLayer.h"
#include "app/draw/modArrows.h"
#include "platform/tools/FileTools.h"

#include <memory>
#include <vector>

#include <string>

namespace modMapping {

namespace {

// The step is the caller's progress counter. In the import, 1 stands for loading the file, 2 for
// the head, 3 for the title and 4 for the records.
void LogError(const char* procedure, int step, const std::exception& e)
{
    bool ask = false;
    modErrorTrap::ErrTrap(std::string("modMapping:") + procedure + ":" + std::to_string(step), ask, e);
}

}  // namespace

bool PutMapLabelsInFile(const QString& path, bool external, QString* problem)
{
    int step = 1;
    try {
        // Having no labels is not an error here: the result is a file with the head alone and a
        // count of 0.
        const MapLabelCollection& labels = gMapLabels();
        // The count must fit the head's signed 16-bit field; this test has to come before the cast
        // below, which would turn 32768 into -32768.
        if (labels.Count() > 32767)
            throw ErrObject(6, "Overflow: more than 32767 labels", "modMapping.PutMapLabelsInFile");
        step = 2;
        ByteWriter w;
        w.Head(MakeDrawFileHead(QString::fromLatin1(external ? kExternalLabelTitle : kInternalLabelTitle), path,
                                static_cast<std::int16_t>(labels.Count())));
        step = 3;
        for (const auto& e : labels) {
            const clsMapLabel& l = *e.item;
            const auto font = l.Font();
            w.I32(l.BackColor());
            w.I32(l.ForeColor());
            // The kind and the text after it together form the tagged value that the reader takes
            // with one call to Tagged. Without the kind, the reader would take the text's length
            // for it.
            w.I16(8);
            w.Text16(l.Text());
            w.Bool16(l.Transparent());
            w.Bool16(l.Visible());
            w.F64(l.XLon());
            w.F64(l.YLat());
            w.Text16(font->Name());
            w.Bool16(font->Bold());
            w.I16(font->Charset());
            w.Bool16(font->Italic());
            w.F32(static_cast<float>(font->Size()));
            w.Bool16(font->Strikethrough());
            w.Bool16(font->Underline());
            w.I32(font->Weight());
            w.F32(l.BoxHeight());
            w.F32(l.BoxWidth());
            w.I32(l.BorderColor());
        }
        step = 4;
        FileTools::WriteFileAtomic(path, w.bytes());
        return true;
    } catch (const FileError& e) {
        LogError("PutMapLabelsInFile", step, e);
        if (problem)
            *problem = ReasonOf(e);
        return false;
    } catch (const std::exception& e) {
        LogError("PutMapLabelsInFile", step, e);
        if (problem)
            *problem = QString::fromStdString(e.what());
        return false;
    }
}

void GetMapLabelsFromFile(const QString& path, QString* problem)
{
    int step = 1;
    std::vector<std::shared_ptr<clsMapLabel>> read;
    // The one place where labels reach the job. Because keys are assigned here and not while
    // reading, a file refused for a bad position changes neither the key sequence nor the
    // collection.
    const auto keepRead = [&read] {
        for (const auto& label : read) {
            label->SetKey(modArrows::NextJobKey());
            gMapLabels().Add(label, label->Key());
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
        // Guards the head parsing below; a file of exactly the head's size passes and goes on to
        // the title test.
        if (bytes->size() < static_cast<qsizetype>(BinHead_Type::kSize)) {
            if (problem)
                *problem = QStringLiteral("Not a map label file: it is shorter than the file head");
            return;
        }
        ByteReader r(*bytes);
        const BinHead_Type head = r.Head();
        step = 3;
        const QString memo = MemoText(head);
        // Both accepted beginnings are exactly 25 characters long, including the space after the
        // colon. The version is not part of this comparison, so files of either layout get through
        // to the next test.
        const QString start = memo.left(25);
        if (start != QLatin1String("External Map Label file: ") && start != QLatin1String("Internal Map Label file: ")) {
            if (problem)
                *problem = QStringLiteral("Not a map label file: its head does not begin \"External Map Label "
                                          "file:\"");
            return;
        }
        // Holds for the whole file, not per record. The three box fields take 12 bytes, so a wrong
        // choice would shift the start of each later record and turn its fields into nonsense.
        const bool v31 = memo.contains(QLatin1String("version 3."));
        step = 4;
        for (int i = 0; i < head.numRecs; ++i) {
            const std::int32_t backColor = r.I32();
            const std::int32_t foreColor = r.I32();
            const VariantValue text = r.Tagged();
            const bool transparent = r.Bool16();
            const bool visible = r.Bool16();
            const double xLon = r.F64();
            const double yLat = r.F64();
            StdFont font;
            const QString fontName = r.Text16();
            const bool bold = r.Bool16();
            const std::int16_t charset = r.I16();
            const bool italic = r.Bool16();
            const float size = r.F32();
            const bool strike = r.Bool16();
            const bool underline = r.Bool16();
            const std::int32_t weight = r.I32();
            // These values stay in force for the shorter layout, whose records end with the font
            // weight.
            float boxHeight = 1.0f, boxWidth = 2.5f;
            std::int32_t border = 0;
            if (v31) {
                boxHeight = r.F32();
                boxWidth = r.F32();
                border = r.I32();
            }
            // Latitude goes first in this call, though the record has longitude first. The whole
            // record has been read by now, so the message can name the label by its number,
            // counted from 1.
            if (!OnTheGlobe(yLat, xLon)) {
                // A position off the globe is a damaged file, not a place:
                // none of its labels is taken.
                read.clear();
                if (problem)
                    *problem = QStringLiteral("Label %1 of %2 lies off the globe (latitude %3, longitude %4); "
                                              "no label was added")
                                   .arg(i + 1)
                                   .arg(head.numRecs)
                                   .arg(QString::number(yLat, 'g', 10), QString::number(xLon, 'g', 10));
                return;
            }

            auto label = std::make_shared<clsMapLabel>();
            label->SetBackColor(backColor);
            // No call hands the font back to the label, so the settings below rely on f referring
            // to the label's own font.
            const auto f = label->Font();
            f->SetBold(bold);
            f->SetCharset(charset);
            f->SetItalic(italic);
            f->SetName(fontName);
            f->SetSize(size);
            f->SetStrikethrough(strike);
            f->SetUnderline(underline);
            // The file has 32 bits for the weight but the font takes 16. Usual weights such as 400
            // or 700 pass unchanged; a value outside -32768..32767 does not.
            f->SetWeight(static_cast<std::int16_t>(weight));
            label->SetForeColor(foreColor);
            label->SetText(text);
            label->SetTransparent(transparent);
            label->SetVisible(visible);
            label->SetXLon(xLon);
            label->SetYLat(yLat);
            label->SetBoxHeight(boxHeight);
            label->SetBoxWidth(boxWidth);
            label->SetBorderColor(border);
            // Reached only after the full record was read and its position accepted, so the damage
            // handler below finds complete labels in the list.
            read.push_back(std::move(label));
        }
        keepRead();
    } catch (const std::exception& e) {
        LogError("GetMapLabelsFromFile", step, e);
        // A file cut short keeps the labels read before the cut.
        const auto kept = read.size();
        keepRead();
        if (problem)
            *problem = QStringLiteral("The map label file is damaged (%1); %2 label(s) before the damage were added")
                           .arg(QString::fromStdString(e.what()))
                           .arg(kept);
    }
}

}  // namespace modMapping
