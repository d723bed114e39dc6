/*
 * Draws the key window beside the map in one of two layouts, from copies of the key values taken
 * when a layout is set. ReInit and ReInitInterference choose the layout, copy the values, fix the
 * window's size and ask for a repaint; painting then reads just those copies, so a later change of
 * the key shows after the next call. Static functions build the wording and the counts, and the
 * painting functions place them. Coverage rows, people and swatches are matched by position, so
 * they must leave out the same disabled bands.
 */
#include "app/coverage/windows/frmKeyCoverage.h"

#include <QPainter>

#include <cmath>

namespace {
constexpr int kRowHeight = 22;
constexpr int kSwatch = 16;
constexpr int kIntRows = 3;

// Red is the lowest byte, the reverse of Qt's own packed colours: 0xFF8000 gives red 0, green 128
// and blue 255.
QColor FromVb(std::int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Bands shown: 0 always, 1..6 when enabled.
bool Shown(const modPropagation::CovKeyArrays& key, int k) { return k == 0 || key.gCovKeyDisable[k] == 0; }

// "#,###,###": thousands separated, nothing for none.
QString Grouped(std::int64_t n)
{
    // Commas go in from the right, so an insertion does not shift the places still to come:
    // 1234567 gets one at 4 and then one at 1, giving 1,234,567. Zero or less gives an empty text,
    // and the loop does not run.
    QString digits = n > 0 ? QString::number(n) : QString();
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return digits;
}

QString Number(double v) { return QString::number(static_cast<double>(static_cast<float>(v)), 'g', 7); }

// The heading above each interference row.
const char* const kIntHeadings[kIntRows] = {"Greater Than or Equal to:", "Greater Than or Equal to:", "Less Than:"};
}  // namespace

frmKeyCoverage::frmKeyCoverage(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("frmKeyCoverage"));
    // A key beside the map: the map keeps the keys.
    setAttribute(Qt::WA_ShowWithoutActivating);
    ReInit();
}

frmKeyCoverage::Layout frmKeyCoverage::LayoutFor(int analysisFlags, int underlaySel)
{
    // The order of the tests decides when several bits are set: flags 8 + 32 = 40 give Coverage,
    // 16 + 32 = 48 give Unchanged, and 32 alone gives Interference.
    if ((analysisFlags & 8) != 0 || (underlaySel & 32) != 0)
        return Layout::Coverage;
    if ((analysisFlags & 16) != 0)
        return Layout::Unchanged;
    if ((analysisFlags & 32) != 0)
        return Layout::Interference;
    return Layout::None;
}

QStringList frmKeyCoverage::RowTexts(const modPropagation::CovKeyArrays& key)
{
    const QString units = modPropagation::KeyUnitsText(key.keyUnits);
    QStringList rows;
    for (int k = 0; k < 7; ++k) {
        if (!Shown(key, k))
            continue;
        const int level = modPropagation::ShownLevel(key, k);
        if (k == 0)
            rows << QStringLiteral("%1 %2 and above").arg(level).arg(units);
        else
            rows << QStringLiteral("%1 to %2 %3").arg(level).arg(modPropagation::ShownLevel(key, k - 1)).arg(units);
    }
    return rows;
}

QStringList frmKeyCoverage::PopTexts(const modPropagation::CovKeyArrays& key)
{
    QStringList out;
    if (!key.gCovKeyPop)
        return out;
    std::int64_t sum = 0;
    for (int k = 0; k < 7; ++k) {
        // Added before the band is tested, so a disabled band's people stay in the sum. With 100,
        // 50 and 30 people in the first three bands and the second disabled, the rows read 100 and
        // 80.
        sum += (*key.gCovKeyPop)[k];
        if (!Shown(key, k))
            continue;
        out << Grouped(sum);
        sum = 0;
    }
    return out;
}

QStringList frmKeyCoverage::IntRowTexts(const modPropagation::IntKeyValues& key)
{
    const QString moderate = Number(std::abs(key.IntModerate)) + QStringLiteral(" dB");
    const QString severe = Number(std::abs(key.IntSevere)) + QStringLiteral(" dB");
    // The severe threshold stands twice: as the lower bound of the moderate class and as the upper
    // limit of the severe one, in the order of kIntHeadings.
    return {moderate, severe, severe};
}

QStringList frmKeyCoverage::IntPopTexts(const modPropagation::IntKeyValues& key)
{
    return {Grouped(key.PopIntOK), Grouped(key.PopIntMod), Grouped(key.PopIntSev)};
}

QString frmKeyCoverage::MinCarrierText(const modPropagation::IntKeyValues& key)
{
    return Number(key.MinCarrierLevel) + QLatin1Char(' ') + modPropagation::KeyUnitsText(key.KeyUnits);
}

void frmKeyCoverage::ReInit(bool showPop)
{
    interference_ = false;
    setWindowTitle(QStringLiteral("Coverage Key"));
    key_ = modPropagation::Key();
    showPop_ = showPop;
    const int rows = static_cast<int>(RowTexts(key_).size());
    // Asked for people without counts: one line says there are none.
    const int extra = showPop_ && !key_.gCovKeyPop ? 1 : 0;
    // PopShown reads key_ and showPop_, so both must be set by now. Seven bands give a height of
    // 10 + 7 * 22 = 164; the extra 90 of width holds the people column.
    setFixedSize(PopShown() ? 280 : 190, 10 + (rows + extra) * kRowHeight);
    update();
}

void frmKeyCoverage::ReInitInterference()
{
    interference_ = true;
    setWindowTitle(QStringLiteral("Interference Key"));
    // Three classes make the height set below 10 + 9 * 22 = 208; PaintInterference steps through
    // the same nine rows.
    intKey_ = modPropagation::IntKey();
    // The heading, a heading and a row per class, the minimum carrier's two lines.
    setFixedSize(300, 10 + (1 + 2 * kIntRows + 2) * kRowHeight);
    update();
}

void frmKeyCoverage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(Qt::black);
    if (interference_)
        PaintInterference(p);
    else
        PaintCoverage(p);
}

void frmKeyCoverage::PaintCoverage(QPainter& p)
{
    const QStringList texts = RowTexts(key_);
    const QStringList pops = PopTexts(key_);
    // Counts shown bands only, while k runs over all seven: texts are looked up by row, colours by
    // k.
    int row = 0;
    for (int k = 0; k < 7; ++k) {
        if (!Shown(key_, k))
            continue;
        const int y = 5 + row * kRowHeight;
        p.fillRect(QRect(6, y + 2, kSwatch, kSwatch), FromVb(key_.gCovKeyColors[k]));
        p.drawRect(QRect(6, y + 2, kSwatch, kSwatch));
        p.drawText(QRect(30, y, 156, kRowHeight), Qt::AlignVCenter | Qt::AlignLeft, texts.value(row));
        if (PopShown())
            p.drawText(QRect(186, y, 88, kRowHeight), Qt::AlignVCenter | Qt::AlignRight, pops.value(row));
        ++row;
    }
    // Here row is one past the last band, the line ReInit added to the height for this case.
    if (showPop_ && !key_.gCovKeyPop)
        p.drawText(QRect(6, 5 + row * kRowHeight, width() - 10, kRowHeight), Qt::AlignVCenter | Qt::AlignLeft,
                   QStringLiteral("No population counts"));
}

void frmKeyCoverage::PaintInterference(QPainter& p)
{
    const QStringList texts = IntRowTexts(intKey_);
    const QStringList pops = IntPopTexts(intKey_);
    const std::int32_t colours[kIntRows] = {intKey_.IntColorOK, intKey_.IntColorMod, intKey_.IntColorSev};
    const int popLeft = 210, popWidth = width() - popLeft - 6;
    int y = 5;
    // Holds y by reference, so each later step of y moves what the next call draws.
    auto line = [&](int left, int w, const QString& text, Qt::Alignment align = Qt::AlignLeft) {
        p.drawText(QRect(left, y, w, kRowHeight), Qt::AlignVCenter | align, text);
    };
    line(6, popLeft - 6, QStringLiteral("Carrier over Interference is:"));
    line(popLeft, popWidth, QStringLiteral("Pop Cnt:"), Qt::AlignRight);
    for (int j = 0; j < kIntRows; ++j) {
        y += kRowHeight;
        line(6, popLeft - 6, QString::fromLatin1(kIntHeadings[j]));
        y += kRowHeight;
        line(30, 80, texts.value(j));
        p.fillRect(QRect(120, y + 2, 2 * kSwatch, kSwatch), FromVb(colours[j]));
        p.drawRect(QRect(120, y + 2, 2 * kSwatch, kSwatch));
        line(popLeft, popWidth, pops.value(j), Qt::AlignRight);
    }
    y += kRowHeight;
    line(6, width() - 12, QStringLiteral("Minimum Displayed Carrier Level is:"));
    y += kRowHeight;
    line(30, width() - 36, MinCarrierText(intKey_));
}
