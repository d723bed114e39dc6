/*
 * Places and fits text by measured width. WrapLines does the wrapping with a measuring function
 * passed in, and WrapTextInColumn gives it the surface's own measure and prints the result.
 * DummyWrapTextInColumn counts by a rule of its own, so its number can differ from the lines
 * printed.
 */
#include "app/core/modPrintDG.h"

#include "platform/ui/DrawSurface.h"

#include <cmath>
#include <stdexcept>

namespace modPrintDG {

namespace {

double Width(const DrawSurface& s, const QString& text) { return std::fabs(s.TextWidth(text)); }

}  // namespace

std::vector<int> ComputeColPos(const std::vector<GridColumn>& columns)
{
    std::vector<int> pos(columns.size(), 0);
    for (std::size_t i = 1; i < columns.size(); ++i) {
        // Widths are rounded one by one before they are added, halves to the even number in the
        // usual rounding mode. Widths 10.4, 50 (hidden) and 20.6 give the positions 0, 10, 10.
        double edge = pos[i - 1];
        if (columns[i - 1].visible)
            edge += std::nearbyint(columns[i - 1].width);
        if (edge > 32767)
            throw std::overflow_error("A column position passes 32767.");
        pos[i] = static_cast<int>(edge);
    }
    return pos;
}

QString TrimTextToFit(const DrawSurface& target, QString text, double width)
{
    while (!text.isEmpty()) {
        // Both sides are rounded to float so that a tiny difference in the double values does not
        // cost a character.
        if (static_cast<float>(Width(target, text)) <= static_cast<float>(width))
            return text;
        text.chop(1);
    }
    return QString();
}

QStringList WrapLines(const TextMeasure& width, double w, const QString& text)
{
    QStringList out;
    if (text.isEmpty())
        return out;
    // A text exactly as wide as the column does not fit here, unlike in TrimTextToFit.
    const auto fits = [&](const QString& t) { return std::fabs(width(t)) < w; };
    for (QString piece : text.split(QLatin1Char('\r'))) {
        // Dropping a line feed at the start of a piece makes a CR LF pair one break; a line feed
        // elsewhere stays in the text.
        if (piece.startsWith(QLatin1Char('\n')))
            piece.remove(0, 1);
        if (fits(piece)) {
            out << piece.trimmed();
            continue;
        }
        QString gathered, fitted;
        bool first = true;
        for (QString word : piece.split(QLatin1Char(' '))) {
            // A word that cannot stand on a line of its own is cut first.
            while (!fits(word) && word.size() > 1) {
                // The words gathered so far go out before the cut parts, or the lines would change
                // order.
                if (!gathered.isEmpty()) {
                    out << fitted.trimmed();
                    gathered.clear();
                    fitted.clear();
                }
                // At least one character is taken even if it is too wide, so the word shrinks on
                // each turn and the loop ends.
                qsizetype k = word.size() - 1;
                while (k > 1 && !fits(word.left(k)))
                    --k;
                out << word.left(k).trimmed();
                word = word.mid(k);
                first = true;
            }
            const QString candidate = first ? word : gathered + QLatin1Char(' ') + word;
            if (first || fits(candidate)) {
                gathered = candidate;
                fitted = candidate;
            } else {
                out << fitted.trimmed();
                gathered = word;
                fitted = word;
            }
            first = false;
        }
        if (!gathered.isEmpty())
            out << gathered.trimmed();
    }
    return out;
}

void WrapTextInColumn(DrawSurface& s, double leftX, double rightX, const QString& text)
{
    const QStringList lines =
        WrapLines([&s](const QString& t) { return s.TextWidth(t); }, std::fabs(rightX - leftX), text);
    for (const QString& line : lines) {
        s.CurrentX = leftX;
        s.Print(line, true);
    }
    s.CurrentX = leftX;
}

int DummyWrapTextInColumn(const DrawSurface& s, double leftX, double rightX, const QString& text)
{
    const double w = std::fabs(rightX - leftX);
    int count = 0;
    QString rest = text;
    for (;;) {
        if (!rest.contains(QLatin1Char('\r')) && Width(s, rest) < w)
            return count + 1;
        // Positions are 1-based; 0 means none.
        const qsizetype lastSpace = rest.lastIndexOf(QLatin1Char(' ')) + 1;
        const qsizetype firstCr = rest.indexOf(QLatin1Char('\r')) + 1;
        qsizetype p = std::min(lastSpace, firstCr);
        bool advanced = false;
        while (p != 0) {
            if (Width(s, rest.left(p - 1)) < w) {
                ++count;
                // A carriage return is dropped together with the character after it, taken to be
                // its line feed; a blank is dropped alone.
                rest = rest.at(p - 1) == QLatin1Char(' ') ? rest.mid(p) : rest.mid(p + 1);
                advanced = true;
                break;
            }
            p = rest.left(p - 1).lastIndexOf(QLatin1Char(' ')) + 1;
        }
        if (advanced)
            continue;
        qsizetype k = rest.size();
        while (k >= 1 && Width(s, rest.left(k)) >= w)
            --k;
        // Without this exit a column too narrow for one character would loop for ever, as the rest
        // would not get shorter.
        if (k < 1)
            return 0;
        ++count;
        rest = rest.mid(k);
    }
}

}  // namespace modPrintDG
