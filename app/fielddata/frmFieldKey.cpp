/*
 * Draws the legend of the field measurement layer and collects the user's wishes as flags. Nothing
 * here redraws the map or opens another window: clicks set ShowColor, ShowSelector or
 * NeedsRefresh, and the host acts on them. Init has to run before the host uses DotSize, which is
 * a divisor and starts at 0. The colours, limits and data set names come from State(), and the
 * chosen fill goes back there.
 */
#include "app/fielddata/frmFieldKey.h"

#include "components/mapdata/fielddata/modFieldDataDisp.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace fieldwin {

using namespace fielddata;

namespace {

// The low byte is red and the third byte is blue: 0x0000FF gives pure red and 0xFF0000 pure blue.
QColor FromBgr(std::int32_t c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

QPixmap Dot(const QColor& fill, Qt::BrushStyle style)
{
    QPixmap pm(33, 17);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::darkGray, 1));
    p.setBrush(QBrush(fill, style));
    // The 16 pixel circle runs from x 8 to 24 and from y 0.5 to 16.5, so its outline just fits the
    // 17 pixel height.
    p.drawEllipse(QRectF(8, 0.5, 16, 16));
    return pm;
}

}  // namespace

// The position in the table is the number kept in State().DotFillStyle, so reordering it would
// change what a stored style looks like. Numbers outside the range take the nearest end: -1 is
// solid and 9 a diagonal cross.
Qt::BrushStyle FillBrush(int fillStyle)
{
    static const Qt::BrushStyle styles[8] = {Qt::SolidPattern, Qt::NoBrush,      Qt::HorPattern,   Qt::VerPattern,
                                             Qt::BDiagPattern, Qt::FDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    return styles[std::clamp(fillStyle, 0, 7)];
}

frmKey::frmKey(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmKey"));
    // A key beside the map: the map keeps the keys.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("Key"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* ranges = new QGroupBox(QStringLiteral("Greater Than or Equal To:"));
    auto* rl = new QGridLayout(ranges);
    for (int i = 0; i < 7; ++i) {
        lblVal[i] = new QLabel;
        lblVal[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lblVal[i]->setMinimumWidth(28);
        lblUnit[i] = new QLabel;
        ShColor[i] = new QLabel;
        // The filter lets a double click on a limit or its unit ask for the colour window; the
        // colour dots do not take part.
        for (QLabel* l : {lblVal[i], lblUnit[i]})
            l->installEventFilter(this);
        rl->addWidget(lblVal[i], i, 0);
        rl->addWidget(lblUnit[i], i, 1);
        rl->addWidget(ShColor[i], i, 2);
    }
    auto* size = new QGroupBox(QStringLiteral("Dot Size:"));
    auto* sl = new QVBoxLayout(size);
    auto* sizes = new QButtonGroup(this);
    const char* names[4] = {"Small", "Medium", "Large", "XLarge"};
    for (int i = 0; i < 4; ++i) {
        optDotSize[i] = new QRadioButton(QString::fromLatin1(names[i]));
        sizes->addButton(optDotSize[i], i);
        sl->addWidget(optDotSize[i]);
    }
    auto* fill = new QGroupBox(QStringLiteral("Dot Fill:"));
    auto* fl = new QVBoxLayout(fill);
    Shape1 = new QLabel;
    CmdDotFill = new QPushButton(QStringLiteral("Change"));
    fl->addWidget(Shape1);
    fl->addWidget(CmdDotFill);
    sl->addWidget(fill);
    auto* using_ = new QGroupBox(QStringLiteral("Data Source(s):"));
    // eventFilter recognises this frame by its object name, since no member points to it.
    using_->setObjectName(QStringLiteral("FrUsing"));
    using_->installEventFilter(this);
    auto* ul = new QVBoxLayout(using_);
    tbxUsing = new QPlainTextEdit;
    tbxUsing->setReadOnly(true);
    // A scrolling text box receives its mouse events on the viewport, so a filter on tbxUsing
    // itself would miss the press.
    tbxUsing->viewport()->installEventFilter(this);
    ul->addWidget(tbxUsing);
    cmdColor = new QPushButton(QStringLiteral("Color"));
    cmdColor->setToolTip(QStringLiteral("Change Color Settings"));
    cmdSource = new QPushButton(QStringLiteral("Source"));
    cmdSource->setToolTip(QStringLiteral("Change Data Source"));
    auto* g = new QGridLayout(this);
    g->addWidget(ranges, 0, 0);
    g->addWidget(size, 0, 1);
    g->addWidget(using_, 1, 0, 2, 1);
    g->addWidget(cmdColor, 1, 1);
    g->addWidget(cmdSource, 2, 1);
    Shape1->setPixmap(Dot(QColor(0, 0, 255), FillBrush(0)));
    connect(sizes, &QButtonGroup::idClicked, this, &frmKey::optDotSize_Click);
    connect(CmdDotFill, &QPushButton::clicked, this, &frmKey::CmdDotFill_Click);
    connect(cmdColor, &QPushButton::clicked, this, [this] { ShowColor = true; });
    connect(cmdSource, &QPushButton::clicked, this, [this] { ShowSelector = true; });
    // Off screen until the host places it.
    move(-5000, -5000);
}

bool frmKey::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonDblClick) {
        for (int i = 0; i < 7; ++i)
            if (o == lblVal[i] || o == lblUnit[i])
                ShowColor = true;
        if (o->objectName() == QLatin1String("FrUsing"))
            ShowSelector = true;
    }
    if (e->type() == QEvent::MouseButtonPress && o == tbxUsing->viewport())
        ShowSelector = true;
    // The event is passed on after a flag is set, so the widgets still react to the mouse as
    // usual.
    return QWidget::eventFilter(o, e);
}

void frmKey::Init()
{
    // Only the first call picks Medium; later calls keep the user's size. optDotSize_Click is
    // called by hand because setChecked does not raise idClicked.
    if (DotSize == 0) {
        optDotSize[1]->setChecked(true);
        optDotSize_Click(1);
    }
    // This has to follow the default size above, which sets NeedsRefresh when DotSize goes from 0
    // to 30.
    ShowColor = ShowSelector = NeedsRefresh = false;
    const ValueKeyType& k = State().ValueKey;
    for (int i = 0; i < 7; ++i) {
        // A negative colour marks an unused range: its row stays in place with a white dot and
        // empty texts.
        const bool on = k.Color[static_cast<std::size_t>(i)] > -1;
        ShColor[i]->setPixmap(Dot(on ? FromBgr(k.Color[static_cast<std::size_t>(i)]) : QColor(Qt::white), Qt::SolidPattern));
        lblVal[i]->setText(on ? QString::number(k.GreaterThan[static_cast<std::size_t>(i)]) : QString());
        lblUnit[i]->setText(on ? k.Units : QString());
    }
    QString names;
    for (const QString& s : State().SelectedSets)
        names += s + QLatin1Char('\n');
    tbxUsing->setPlainText(names);
}

// The values are divisors, so a smaller number means a larger dot: Small is 50 and XLarge is 8.
// Going from Medium to Large changes 30 to 18 and asks for a redraw.
void frmKey::optDotSize_Click(int index)
{
    static const float sizes[4] = {50, 30, 18, 8};
    const float before = DotSize;
    DotSize = sizes[std::clamp(index, 0, 3)];
    NeedsRefresh = DotSize != before;
}

void frmKey::CmdDotFill_Click()
{
    // Steps through the eight styles and returns from 7 to 0. It counts from the preview, not from
    // the stored style, so the first press in a new legend stores 1.
    previewFill_ = previewFill_ + 1 > 7 ? 0 : previewFill_ + 1;
    Shape1->setPixmap(Dot(QColor(0, 0, 255), FillBrush(previewFill_)));
    State().DotFillStyle = previewFill_;
    NeedsRefresh = true;
}

}  // namespace fieldwin
