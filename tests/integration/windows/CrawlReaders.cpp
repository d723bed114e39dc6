#include "tests/integration/windows/CrawlReaders.h"

#include "app/core/StoredFlags.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <map>
#include <vector>

namespace crawlreaders {
namespace {

struct Source {
    QString path;
    std::vector<QString> lines;   // code only: comments blanked
};

// The line's code: what follows "//" outside a string dropped. A block
// comment's lines are taken as code (the sources keep to "//").
QString CodeOf(const QString& line)
{
    bool inString = false;
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char('\\') && inString) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('"'))
            inString = !inString;
        else if (!inString && c == QLatin1Char('/') && line[i + 1] == QLatin1Char('/'))
            return line.left(i);
    }
    return line;
}

const std::vector<Source>& Sources()
{
    static const std::vector<Source> sources = [] {
        std::vector<Source> out;
        const QString root = QStringLiteral(ORBALYX_SOURCE_DIR);
        for (const char* top : {"app", "components", "platform", "server"}) {
            QDirIterator it(root + QLatin1Char('/') + QLatin1String(top), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                            QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                // The one reader and writer of the flags.
                if (path.endsWith(QLatin1String("app/core/StoredFlags.cpp")) || path.endsWith(QLatin1String("app/core/StoredFlags.h")))
                    continue;
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly))
                    continue;
                Source s;
                s.path = path.mid(root.size() + 1);
                for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
                    s.lines.push_back(CodeOf(line));
                out.push_back(std::move(s));
            }
        }
        return out;
    }();
    return sources;
}

// Lines that name a flag's key and yet take it through its one reader (a
// table that hands the key to it, a window's control named for it), by file
// and the line as written: a line changed is judged afresh.
bool Excused(const QString& path, const QString& line)
{
    static const std::multimap<QString, QString> lines{
        // The contour options' table of keys: its Load takes a stored
        // flag's text by the flag's one reading (storedflags::Take), its
        // Save writes 1/0, the flag's own form.
        {"app/contours/ContourOptions.cpp", R"({"Contour", "Con_Ask", "1", K::Strict},)"},
        {"app/contours/ContourOptions.cpp", R"({"Contour", "Con_IntB", "0", K::Whole},)"},
        {"app/contours/ContourOptions.cpp", R"({"Contour", "Con_IntB1", "0", K::Whole},)"},
        {"app/contours/ContourOptions.cpp", R"({"Contour", "Con_IntOther", "1", K::Whole},)"},
        {"app/contours/ContourOptions.cpp", R"({"Contour", "Con_IDName", "1", K::Whole},)"},
        {"app/contours/ContourOptions.cpp", R"({"Contour", "Con_IDChan", "0", K::Whole},)"},
        {"app/contours/ContourOptions.cpp", R"({"Contour", "Con_IDStatus", "0", K::Whole},)"},
        {"app/contours/ContourOptions.cpp", R"({"Contour", "Con_LimitFreespace", "0", K::Strict},)"},
        {"app/contours/ContourOptions.cpp", R"({"Contour", "Con_SpreadCensusData", "1", K::Strict},)"},
        {"app/contours/ContourOptions.cpp", R"({"Contour", "Con_HRCensusData", "0", K::Strict},)"},
        // Its list of the keys shown as ticks, which bounds what it writes.
        {"app/contours/ContourOptions.cpp", R"(QStringLiteral("Con_Ask"),      QStringLiteral("Con_AskJob"),         QStringLiteral("Con_AutoHAAT"),)"},
        {"app/contours/ContourOptions.cpp", R"(QStringLiteral("Con_IntB"),     QStringLiteral("Con_IntB1"),          QStringLiteral("Con_IntOther"),)"},
        {"app/contours/ContourOptions.cpp", R"(QStringLiteral("Con_IDName"),   QStringLiteral("Con_IDChan"),         QStringLiteral("Con_IDStatus"),)"},
        {"app/contours/ContourOptions.cpp", R"(QStringLiteral("Con_LimitFreespace"), QStringLiteral("Con_SpreadCensusData"),)"},
        {"app/contours/ContourOptions.cpp", R"(QStringLiteral("Con_HRCensusData")};)"},
        // The contour options window's ticks, written 1/0 through that table.
        {"app/contours/editor/frmOptionsContour.cpp", R"(setIfChanged("Con_LimitFreespace", cbxLimitFreespace->isChecked() ? 1 : 0);)"},
        {"app/contours/editor/frmOptionsContour.cpp", R"(setIfChanged("Con_IntB", cbxIncludeB->isChecked() ? 1 : 0);)"},
        {"app/contours/editor/frmOptionsContour.cpp", R"(setIfChanged("Con_IntB1", cbxIncludeB1->isChecked() ? 1 : 0);)"},
        {"app/contours/editor/frmOptionsContour.cpp", R"(setIfChanged("Con_IntOther", cbxIncludeO->isChecked() ? 1 : 0);)"},
        {"app/contours/editor/frmOptionsContour.cpp", R"(setIfChanged("Con_Ask", ChkAsk->isChecked() ? 1 : 0);)"},
        {"app/contours/editor/frmOptionsContour.cpp", R"(setIfChanged("Con_SpreadCensusData", cbxUseSpreadCensusData->isChecked() ? 1 : 0);)"},
        {"app/contours/editor/frmOptionsContour.cpp", R"(setIfChanged("Con_HRCensusData", cbxUseHRCensusData->isChecked() ? 1 : 0);)"},
        {"app/contours/editor/frmOptionsContour.cpp", R"(setIfChanged("Con_IDName", cbxContourID[0]->isChecked() ? 1 : 0);)"},
        {"app/contours/editor/frmOptionsContour.cpp", R"(setIfChanged("Con_IDChan", cbxContourID[1]->isChecked() ? 1 : 0);)"},
        {"app/contours/editor/frmOptionsContour.cpp", R"(setIfChanged("Con_IDStatus", cbxContourID[2]->isChecked() ? 1 : 0);)"},
        // The contour question's choices: those that are flags it reads by
        // their one reader, and writes 1/0.
        {"app/contours/ContourChoice.cpp", R"({"Con_IntB", "0"},     {"Con_IntB1", "0"},     {"Con_IntOther", "1"},    {"Con_IntC_Can", "0"},)"},
        {"app/contours/manager/frmContourAsk.cpp", R"(Save("Con_Ask", conAsk_);)"},
        // The AM options' earth: a readable text shown as the flag's one
        // reading takes it, an unreadable one refused by name.
        {"app/options/frmOptionsAMContour.cpp", R"(const QString flatText = text(kFlat, kAMMap, "FlatEarth", "True");)"},
    };
    const auto [from, to] = lines.equal_range(path);
    for (auto it = from; it != to; ++it)
        if (it->second == line.trimmed())
            return true;
    return false;
}

}  // namespace

QStringList OwnReadings(const storedflags::Flag& f)
{
    static std::map<QString, QStringList> found;
    const QString name = storedflags::Name(f);
    if (const auto at = found.find(name); at != found.end())
        return at->second;
    // The key and the section as the code writes them, in quotes; a reading
    // names both within a few lines (a call split over lines).
    const QString key = QLatin1Char('"') + QString::fromLatin1(f.key) + QLatin1Char('"');
    const QString section = QLatin1Char('"') + QString::fromLatin1(f.section) + QLatin1Char('"');
    // A key of its own ("18andOlder", "Con_IntB") is a reading wherever the
    // code names it (a helper may hold the section); a key as plain as "1"
    // or "Show" only where the section is named just before it.
    const QString plain = QString::fromLatin1(f.key);
    const bool distinct = plain.size() >= 6 && !plain.contains(QRegularExpression(QStringLiteral("^[0-9]+$")));
    const QRegularExpression adjacent(QRegularExpression::escape(section) + QStringLiteral(R"(\)?\s*,\s*(QStringLiteral\(|QLatin1String\(|QString::fromLatin1\()?)") +
                                      QRegularExpression::escape(key));
    QStringList out;
    for (const Source& s : Sources())
        for (std::size_t i = 0; i < s.lines.size(); ++i) {
            const QString& line = s.lines[i];
            if (!line.contains(key) || !(distinct ? true : adjacent.match(line).hasMatch()))
                continue;
            if (Excused(s.path, line))
                continue;
            out << QStringLiteral("%1:%2").arg(s.path).arg(i + 1) + QStringLiteral(" (") + line.trimmed() + QLatin1Char(')');
        }
    found[name] = out;
    return out;
}

QStringList OwnReadingFaults(const QString& where, const QString& tick, const storedflags::Flag& flag)
{
    QStringList faults;
    for (const QString& at : OwnReadings(flag))
        faults << where + QStringLiteral(": %1 is judged by the shared reader of %2, but %3 reads that setting itself")
                              .arg(tick, storedflags::Name(flag), at);
    return faults;
}

}  // namespace crawlreaders
