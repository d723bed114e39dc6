#include "app/coverage/frmKeyCoverage.h"

#include <QPainter>

namespace {
constexpr int kRowHeight = 22;
constexpr int kSwatch = 16;

QColor FromVb(std::int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Bands shown: 0 always, 1..6 when enabled.
bool Shown(const modPropagation::CovKeyArrays& key, int k) { return k == 0 || key.gCovKeyDisable[k] == 0; }
}  // namespace

frmKeyCoverage::frmKeyCoverage(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("frmKeyCoverage"));
    setWindowTitle(QStringLiteral("Coverage Key"));
    ReInit();
}

QStringList frmKeyCoverage::RowTexts(const modPropagation::CovKeyArrays& key)
{
    QStringList rows;
    for (int k = 0; k < 7; ++k) {
        if (!Shown(key, k))
            continue;
        if (k == 0)
            rows << QStringLiteral("%1 dBu and above").arg(key.gCovKeyLevels[0]);
        else
            rows << QStringLiteral("%1 to %2 dBu").arg(key.gCovKeyLevels[k]).arg(key.gCovKeyLevels[k - 1]);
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
        sum += (*key.gCovKeyPop)[k];
        if (!Shown(key, k))
            continue;
        QString digits = sum > 0 ? QString::number(sum) : QString();
        for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
            digits.insert(at, QLatin1Char(','));
        out << digits;
        sum = 0;
    }
    return out;
}

void frmKeyCoverage::ReInit(bool showPop)
{
    key_ = modPropagation::Key();
    showPop_ = showPop;
    const int rows = static_cast<int>(RowTexts(key_).size());
    // Asked for people without counts: one line says there are none.
    const int extra = showPop_ && !key_.gCovKeyPop ? 1 : 0;
    setFixedSize(PopShown() ? 280 : 190, 10 + (rows + extra) * kRowHeight);
    update();
}

void frmKeyCoverage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const QStringList texts = RowTexts(key_);
    const QStringList pops = PopTexts(key_);
    int row = 0;
    for (int k = 0; k < 7; ++k) {
        if (!Shown(key_, k))
            continue;
        const int y = 5 + row * kRowHeight;
        p.fillRect(QRect(6, y + 2, kSwatch, kSwatch), FromVb(key_.gCovKeyColors[k]));
        p.setPen(Qt::black);
        p.drawRect(QRect(6, y + 2, kSwatch, kSwatch));
        p.drawText(QRect(30, y, 156, kRowHeight), Qt::AlignVCenter | Qt::AlignLeft, texts.value(row));
        if (PopShown())
            p.drawText(QRect(186, y, 88, kRowHeight), Qt::AlignVCenter | Qt::AlignRight, pops.value(row));
        ++row;
    }
    if (showPop_ && !key_.gCovKeyPop)
        p.drawText(QRect(6, 5 + row * kRowHeight, width() - 10, kRowHeight), Qt::AlignVCenter | Qt::AlignLeft,
                   QStringLiteral("No population counts"));
}
