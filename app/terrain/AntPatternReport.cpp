/*
 * Turns an antenna pattern of one relative field per degree into a three-page text report and
 * writes it to a file the user picks. ExportFMAntPatCheck drives the run: it takes the pattern
 * from the shared contour pattern or through LoadapfFile, asks for the report file, has
 * AntPatCheckLines build the lines and writes them in one go. During the export the pattern sits
 * in slots 1 to 360 of a 361-element array, while AntPatCheckLines counts azimuths from 0. A value
 * of -1 in slot 1 means that no pattern was loaded and ends the run.
 */
#include "app/terrain/AntPatternReport.h"

#include "app/core/modFileDialogs.h"

#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modFormState.h"
#include "app/terrain/patterns/AntPatterns.h"
#include "app/terrain/modPropagation.h"
#include "platform/tools/FileTools.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace modPropagation {

namespace {

QString Fmt(double v, int decimals) { return QString::number(v, 'f', decimals); }

QString Three(int v) { return QStringLiteral("%1").arg(v, 3, 10, QLatin1Char('0')); }

}  // namespace

// One object for the whole program, built on the first call and returned by reference, so what one
// caller stores the next one reads.
CurrentContourPattern& CurrentContourPatternForReport()
{
    static CurrentContourPattern p;
    return p;
}

// Needs at least 360 values, with the field at azimuth a in values[a]. The texts of all azimuths
// are made first and laid out afterwards, because one printed row joins azimuths that lie 40
// degrees apart.
QStringList AntPatCheckLines(std::span<const float> values, const QString& reportName)
{
    std::array<double, 360> level{};
    for (int a = 0; a < 360; ++a)
        level[static_cast<std::size_t>(a)] = 20.0 * LOG10(values[static_cast<std::size_t>(a)]);
    // Wraps azimuths around the circle. Adding 360 is needed because % keeps the sign in C++: for
    // -10 the remainder is -10, and the index becomes 350.
    auto L = [&](int a) { return level[static_cast<std::size_t>((a % 360 + 360) % 360)]; };
    auto V = [&](int a) { return values[static_cast<std::size_t>((a % 360 + 360) % 360)]; };
    QStringList change, flag;
    for (int a = 0; a < 360; ++a) {
        const float back = static_cast<float>(std::fabs(L(a) - L(a - 10)));
        const float fwd = static_cast<float>(std::fabs(L(a) - L(a + 10)));
        change << (back >= fwd ? QStringLiteral(" ") + Fmt(back, 2) : QStringLiteral("^") + Fmt(fwd, 2));
        QString f;
        // The flag text has a fixed width of seven characters, with blanks for marks that do not
        // apply, so that the columns stay aligned.
        f += (back > 2 || fwd > 2) ? QLatin1Char('X') : QLatin1Char(' ');
        f += L(a) < -15 ? QLatin1Char('*') : QLatin1Char(' ');
        // Both comparisons are strict, so a flat top or bottom of equal values is not marked.
        // Azimuths divisible by ten get the small letters i and m.
        const bool extreme = (L(a) > L(a - 1) && L(a) > L(a + 1)) || (L(a) < L(a - 1) && L(a) < L(a + 1));
        f += extreme ? (a % 10 == 0 ? QLatin1Char('i') : QLatin1Char('I')) : QLatin1Char(' ');
        // Compares the sizes of the steps to the two neighbours. Because 0.0005 is taken off
        // first, the difference must exceed 0.0025 to be marked. Fields 0.9, 0.91 and 0.9262 have
        // steps of 0.01 and 0.0162, so s is 0.0057 and the mark is "006M".
        const float s = std::fabs(std::fabs(V(a) - V(a - 1)) - std::fabs(V(a) - V(a + 1))) - 0.0005f;
        if (s > 0.002f)
            f += Three(static_cast<int>(std::nearbyint(s * 1000.0f))) + (a % 10 == 0 ? QLatin1Char('m') : QLatin1Char('M'));
        else
            f += QStringLiteral("    ");
        flag << f;
    }
    // 88 is the width of a row: three columns of 28 characters and two separators of 2, as long as
    // the changes stay below 10 dB.
    const QString hyphens(88, QLatin1Char('-'));
    QStringList out;
    static const char* const pageFooter[3] = {"Page 1 of 3", "Page 2 of 3", "Page 3 of 3"};
    for (int p = 1; p <= 3; ++p) {
        // A page holds 120 azimuths in three columns of 40, read downwards: the first row of page
        // 2 shows 120, 160 and 200, and the last row of page 3 ends with 359.
        const int b = 120 * (p - 1);
        out << QStringLiteral("Antenna Pattern Analysis For: ") + reportName << hyphens
            << QStringLiteral("Azimuth Field dB per Pattern||Azimuth Field dB per Pattern||Azimuth Field dB per Pattern")
            << QStringLiteral(" (deg)        10 deg Change?|| (deg)        10 deg Change?|| (deg)        10 deg Change?")
            << QStringLiteral("------- ----- ------ -------||------- ----- ------ -------||------- ----- ------ -------");
        for (int r = 0; r < 40; ++r) {
            QStringList cols;
            for (const int a : {b + r, b + r + 40, b + r + 80}) {
                cols << QStringLiteral("  ") + Three(a) + QStringLiteral("  |") +
                            Fmt(values[static_cast<std::size_t>(a)], 3) + QStringLiteral("|") +
                            change[a] + QStringLiteral(" |") + flag[a];
            }
            out << cols.join(QStringLiteral("||"));
        }
        out << hyphens << QStringLiteral(" Pattern Change Key:    * = Attenuation greater than 15dB")
            << QString(24, QLatin1Char(' ')) + QStringLiteral("I = Inflection Point.")
            << QString(24, QLatin1Char(' ')) + QStringLiteral("M = Change in Slope greater than .002 over 1 degree.")
            << QString(24, QLatin1Char(' ')) + QStringLiteral("X = Change greater than 2dB over 10 degrees.")
            << QString() << QStringLiteral(" dB per 10 degree Key:  ^ = Max Value found CCW.") << hyphens
            << QString(58, QLatin1Char(' ')) + QString::fromLatin1(pageFooter[p - 1]) << hyphens;
        // A form feed separates the pages; none follows the last one.
        if (p < 3)
            out << QString(QChar(12));
    }
    return out;
}

QString GetTXTDialog(const QString& title)
{
    return modFileDialogs::GetTXTDialog(title);
}

// Works on slots 1 to 360 and leaves slot 0 alone; a span of another size is returned untouched.
// Cancelling, a missing file or an exception puts -1 in slot 1, which the caller must test before
// it uses the pattern.
void LoadapfFile(std::span<float> values)
{
    if (values.size() != 361)
        return;
    try {
        const std::string key = "modPropagation/LoadAPFFile";
        FileDialogOptions o;
        o.title = QStringLiteral("Select Antenna Pattern File");
        o.filter = QStringLiteral("qvX Pattern File (*.apf)|*.apf");
        QString start = QString::fromStdString(modUtilForm::GetMRUFolder(key));
        if (start.isEmpty())
            start = Globals().DataFolder;
        if (!start.isEmpty() && QFileInfo(start).isDir())
            o.initialFolder = start;
        const auto chosen = CurrentDialogService().GetOpenFileName(o);
        if (!chosen || chosen->isEmpty() || !QFileInfo(*chosen).isFile()) {
            values[1] = -1.0f;
            return;
        }
        // Stored before the file is read, so the folder is remembered even when GetAntPat throws.
        modUtilForm::SaveMRUFolder(key, QFileInfo(*chosen).absolutePath().toStdString());
        GetAntPat(*chosen, 0, values.subspan(1, 360));
    } catch (...) {
        values[1] = -1.0f;
    }
}

void ExportFMAntPatCheck(bool fromContour)
{
    try {
        std::array<float, 361> v{};
        // 1.0 in all directions is already the "Omni" pattern, so that case needs no copy below.
        v.fill(1.0f);
        if (fromContour) {
            const auto& c = CurrentContourPatternForReport();
            if (c.ant != QLatin1String("Omni"))
                std::copy(c.APat.begin(), c.APat.end(), v.begin() + 1);
        } else {
            LoadapfFile(v);
        }
        // The exact comparison works because the marker is assigned, not computed. Testing here
        // spares the user the save dialog when there is no pattern to report.
        if (v[1] == -1.0f)
            return;
        const QString file = GetTXTDialog(QString());
        if (file.isEmpty())
            return;
        const QStringList lines = AntPatCheckLines(std::span<const float>(v.data() + 1, 360), QFileInfo(file).fileName());
        QByteArray text;
        for (const QString& l : lines)
            text += l.toLatin1() + "\r\n";
        FileTools::WriteFileAtomic(file, text);
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("modPropagation:ExportFMAntPatCheck:1", show, std::current_exception());
    }
}

}  // namespace modPropagation
