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

void frmKeyCoverage::ReInit()
{
    key_ = modPropagation::Key();
    const int rows = static_cast<int>(RowTexts(key_).size());
    setFixedSize(190, 10 + rows * kRowHeight);
    update();
}

void frmKeyCoverage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const QStringList texts = RowTexts(key_);
    int row = 0;
    for (int k = 0; k < 7; ++k) {
        if (!Shown(key_, k))
            continue;
        const int y = 5 + row * kRowHeight;
        p.fillRect(QRect(6, y + 2, kSwatch, kSwatch), FromVb(key_.gCovKeyColors[k]));
        p.setPen(Qt::black);
        p.drawRect(QRect(6, y + 2, kSwatch, kSwatch));
        p.drawText(QRect(30, y, width() - 34, kRowHeight), Qt::AlignVCenter | Qt::AlignLeft, texts.value(row));
        ++row;
    }
}
