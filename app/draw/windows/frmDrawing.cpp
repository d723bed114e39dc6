/*
 * A dialog sets how lines and polygons are drawn on the map, and starts, ends, measures, imports
 * and exports the user's polygon. The constructor builds and connects the controls, then Form_Load
 * fills them from the stored settings; from there a changed control redraws the preview and stores
 * the settings through cmdSave_Click. The polygon itself lives in the shared gUserPolygon, which
 * "Clear Polygon" can empty at a time when the tool is still drawing, so the handlers fetch it
 * afresh and test it for null. Calls to the map go through DrawHost hooks that may be unset.
 * Ending, closing and importing meet in EndPolygon, which resets the buttons and puts the polygon
 * in the "User" group.
 */
#include "app/draw/windows/frmDrawing.h"

#include "app/core/StoredFlags.h"
#include "app/core/windows/NumberBox.h"

#include "app/core/Polygon.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/windows/modUtilForm.h"
#include "app/core/modUtils.h"
#include "app/core/windows/modUtilsWindows.h"
#include "app/draw/DrawHost.h"
#include "app/draw/DrawLayer.h"
#include "app/draw/modLineFile.h"
#include "app/draw/modPolygonExchange.h"
#include "app/draw/modPolygonFile.h"
#include "app/draw/modPolyReports.h"
#include "app/draw/modPolygonGroups.h"
#include "app/core/modDatedNames.h"
#include "app/core/modFileDialogs.h"
#include "app/draw/DrawDialogs.h"
#include "app/jobs/DbSelect.h"
#include "app/jobs/modDbState.h"
#include "app/jobs/StationDbPacker.h"
#include "platform/db/Database.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/SettingsStore.h"
#include "platform/tools/ShownName.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A QPointer turns null by itself when the form is destroyed, so Instance() gives null, not a
// dangling pointer, once the closed form has been deleted.
QPointer<frmDrawing>& Loaded()
{
    static QPointer<frmDrawing> form;
    return form;
}

QString MapSetting(const char* key, const QString& def)
{
    return Settings().GetSetting(Globals().AppTitle, QStringLiteral("Map"), QLatin1String(key), def);
}

void SaveMap(const char* key, const QString& value)
{
    Settings().SaveSetting(Globals().AppTitle, QStringLiteral("Map"), QLatin1String(key), value);
}

// A stored number of section "Map": its whole text, or `def` (logged once) for a text that is not
// one number.
double MapNumber(const char* key, double def)
{
    // Seventeen significant digits carry a double through text and back unchanged, so the default
    // survives the trip.
    return NumberInRange(MapSetting(key, QString::number(def, 'g', 17)), def, -std::numeric_limits<double>::max(),
                         std::numeric_limits<double>::max(),
                         Globals().AppTitle + QStringLiteral(" [Map] ") + QString::fromLatin1(key));
}

// Pen widths of one to eight pixels, as the map draws them.
constexpr numberbox::Range kPenWeight{1, 8, false, true};

// The arrow head's size, in the whole steps of 100 twips the map draws it in.
constexpr numberbox::Range kHeadSize{0, 3, false, true};

// The box holds what its refusal takes.
bool Taken(const QLineEdit* box)
{
    // A box that was not declared with a name and range counts as not taken. Callers then fall
    // back on the stored number or leave it as it is.
    const std::optional<numberbox::Declared> d = numberbox::DeclaredOf(box);
    return d && !numberbox::Refusal(box->text(), d->boxName, d->range);
}

QString BoolText(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

// The list runs against the style numbers: row 0 is style 4 and row 4 is style 0, the solid line.
// Hence the 4 - row conversions in loading, preview and saving; a new style has to keep them
// matched with PenStyle.
const char* const kStyleNames[] = {"Dash-Dot-Dot", "Dash-Dot", "Dot", "Dash", "Solid"};

// Red sits in the lowest byte and blue in the third: 0xFF0000 becomes red 0, green 0, blue 255,
// which is blue.
QColor ToQColor(std::int32_t c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

Qt::PenStyle PenStyle(int style)
{
    switch (style) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    case 5: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

QString AreaText(double km2)
{
    // The C locale keeps a decimal point whatever the user's language: 12.34 shows as "Area =
    // 12.3km^2".
    return QStringLiteral("Area = ") + QLocale(QLocale::C).toString(km2, 'f', 1) + QStringLiteral("km^2");
}

QString PopText(std::int64_t pop, bool blank)
{
    return (blank ? QStringLiteral("Pop  = ") : QStringLiteral("Pop  =")) + QLocale(QLocale::C).toString(static_cast<qlonglong>(pop));
}

}  // namespace

frmDrawing* frmDrawing::Instance()
{
    return Loaded().data();
}

frmDrawing::frmDrawing(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDrawing"));
    setWindowTitle(QStringLiteral("Line & Polygon Tool:"));
    setAttribute(Qt::WA_DeleteOnClose);
    Loaded() = this;
    auto* top = new QVBoxLayout(this);
    TabStrip1 = new QTabBar(this);
    TabStrip1->addTab(QStringLiteral("Lines"));
    TabStrip1->addTab(QStringLiteral("Polygons"));
    // The tab's data, not its caption, is the key that TabStrip1_Click keeps in tabKey_ and that
    // is stored under "ArrowPoly".
    TabStrip1->setTabData(0, QStringLiteral("Line"));
    TabStrip1->setTabData(1, QStringLiteral("Poly"));
    top->addWidget(TabStrip1);
    frTab = new QStackedWidget(this);
    top->addWidget(frTab);

    // The order of the pages matters: TabStrip1_Click shows page 0 for lines and page 1 for
    // polygons.
    frTab->addWidget(LinesPage());
    frTab->addWidget(PolygonsPage());

    auto* bottom = new QHBoxLayout;
    cmdClearAll = new QPushButton(QStringLiteral("Clear All Lines"), this);
    cmdClose = new QPushButton(QStringLiteral("Done"), this);
    bottom->addWidget(cmdClearAll);
    bottom->addStretch();
    bottom->addWidget(cmdClose);
    top->addLayout(bottom);
    // The tool has no button that takes what it shows: Return presses only
    // the focused button, not the colour swatch the dialog would choose.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAutoDefault(false);

    // These need a polygon, or one being drawn, before they make sense; Import is enabled at the
    // end of Form_Load.
    for (QPushButton* b : {cmdPolyUndo, cmdPolyImport, cmdRecenter, cmdPolyExport, CmdCalcPop})
        b->setEnabled(false);
    // The polygon colour starts as blue here, while the line colour waits for Form_Load. The
    // swatch buttons must exist by now, so this follows the building of the pages.
    SetColour(1, 0xFF0000);

    ConnectControls();
}

// The Lines tab: the line's type, colour, arrow heads and weight, and a preview.
QWidget* frmDrawing::LinesPage()
{
    auto* lines = new QWidget(frTab);
    auto* lg = new QGridLayout(lines);
    auto* typeBox = new QGroupBox(QStringLiteral("Line Type:"), lines);
    IC1 = new QListWidget(typeBox);
    (new QVBoxLayout(typeBox))->addWidget(IC1);
    lg->addWidget(typeBox, 0, 0, 2, 1);
    Picture1 = new QLabel(lines);
    Picture1->setFixedSize(160, 30);
    lg->addWidget(Picture1, 2, 0, 1, 2);
    auto* colourBox = new QGroupBox(QStringLiteral("Line Color:"), lines);
    lbColor[0] = new QPushButton(colourBox);
    (new QVBoxLayout(colourBox))->addWidget(lbColor[0]);
    lg->addWidget(colourBox, 0, 1);
    auto* headBox = new QGroupBox(QStringLiteral("Arrow Head:"), lines);
    auto* hl = new QVBoxLayout(headBox);
    tbxHeadSize = new QLineEdit(headBox);
    // Declaring ties the name and range to the box itself, where Taken finds them later. Without
    // it Taken would refuse whatever is typed, and the head size would not be stored.
    numberbox::Declare(tbxHeadSize, QStringLiteral("Arrow Head"), kHeadSize);
    cbxArrowHead[0] = new QCheckBox(QStringLiteral("At Start of Line"), headBox);
    cbxArrowHead[1] = new QCheckBox(QStringLiteral("At End of Line"), headBox);
    cbxArrowHead[0]->setProperty(storedflags::kControlProperty, storedflags::Name(storedflags::kArrowAtStart));
    cbxArrowHead[1]->setProperty(storedflags::kControlProperty, storedflags::Name(storedflags::kArrowAtEnd));
    hl->addWidget(tbxHeadSize);
    hl->addWidget(cbxArrowHead[0]);
    hl->addWidget(cbxArrowHead[1]);
    lg->addWidget(headBox, 1, 1);
    auto* weightBox = new QGroupBox(QStringLiteral("Line Weight:"), lines);
    tbxLineWeight[0] = new QLineEdit(weightBox);
    numberbox::Declare(tbxLineWeight[0], QStringLiteral("Line Weight"), kPenWeight);
    (new QVBoxLayout(weightBox))->addWidget(tbxLineWeight[0]);
    lg->addWidget(weightBox, 0, 2);
    return lines;
}

// The Polygons tab: the polygon's commands, its reports, weight and colour, and its summary.
QWidget* frmDrawing::PolygonsPage()
{
    auto* polys = new QWidget(frTab);
    auto* pg = new QGridLayout(polys);
    cmdPolyNew = new QPushButton(QStringLiteral("Start Poly"), polys);
    cmdPolyUndo = new QPushButton(QStringLiteral("Undo"), polys);
    cmdPolyUndo->setToolTip(QStringLiteral("Undo Last Segment"));
    cmdPolyImport = new QPushButton(QStringLiteral("Import..."), polys);
    cmdRecenter = new QPushButton(QStringLiteral("Move Center"), polys);
    pg->addWidget(cmdPolyNew, 0, 0);
    pg->addWidget(cmdPolyUndo, 0, 1);
    pg->addWidget(cmdPolyImport, 1, 0);
    pg->addWidget(cmdRecenter, 1, 1);
    auto* reports = new QGroupBox(QStringLiteral("Reports:"), polys);
    auto* rl = new QVBoxLayout(reports);
    // The empty slot keeps each button's index equal to the report number that cmdPolyExport_Click
    // switches on. Index 1 therefore has no button, and loops over optPolyReport must step over
    // it.
    const char* const reportNames[] = {"Summary", nullptr, "Towers", "KML File", "GEO File", "Stations"};
    for (int i = 0; i < 6; ++i) {
        if (!reportNames[i])
            continue;
        optPolyReport[i] = new QRadioButton(QString::fromLatin1(reportNames[i]), reports);
        rl->addWidget(optPolyReport[i]);
    }
    optPolyReport[0]->setChecked(true);
    // The report to export is chosen afresh in the window: nothing keeps it.
    for (QRadioButton* b : optPolyReport)
        if (b)
            b->setProperty(storedflags::kControlProperty, QString::fromLatin1(storedflags::kKeptByNothing));
    cmdPolyExport = new QPushButton(QStringLiteral("Export..."), reports);
    rl->addWidget(cmdPolyExport);
    pg->addWidget(reports, 2, 0);
    auto* pw = new QGroupBox(QStringLiteral("Line Weight:"), polys);
    tbxLineWeight[1] = new QLineEdit(QStringLiteral("1"), pw);
    numberbox::Declare(tbxLineWeight[1], QStringLiteral("Line Weight"), kPenWeight);
    (new QVBoxLayout(pw))->addWidget(tbxLineWeight[1]);
    pg->addWidget(pw, 0, 2);
    auto* pc = new QGroupBox(QStringLiteral("Line Color:"), polys);
    lbColor[1] = new QPushButton(pc);
    (new QVBoxLayout(pc))->addWidget(lbColor[1]);
    pg->addWidget(pc, 1, 2);
    auto* summary = new QGroupBox(QStringLiteral("Polygon Summary:"), polys);
    auto* sl = new QVBoxLayout(summary);
    CmdCalcPop = new QPushButton(QStringLiteral("Calc"), summary);
    lbArea = new QLabel(AreaText(0), summary);
    lbPop = new QLabel(QStringLiteral("Pop = 0 "), summary);
    sl->addWidget(CmdCalcPop);
    sl->addWidget(lbArea);
    sl->addWidget(lbPop);
    pg->addWidget(summary, 2, 1, 1, 2);
    return polys;
}

void frmDrawing::ConnectControls()
{
    // tabBarClicked comes from the mouse alone, so the setCurrentIndex call in the handler does
    // not raise it again. It also reports a click beside the tabs, with index -1.
    connect(TabStrip1, &QTabBar::tabBarClicked, this, &frmDrawing::TabStrip1_Click);
    connect(IC1, &QListWidget::currentRowChanged, this, [this] {
        UpdatePreview();
        cmdSave_Click();
    });
    connect(tbxHeadSize, &QLineEdit::textChanged, this, [this] {
        UpdatePreview();
        cmdSave_Click();
    });
    // A line is drawn on the map with the weight and head size last stored:
    // leaving the box (for the map, most often) with a number the map cannot
    // draw is refused by name, and that number is never stored.
    for (QLineEdit* box : {tbxLineWeight[0], tbxHeadSize})
        connect(box, &QLineEdit::editingFinished, this, [this, box] {
            // Filling the boxes in Form_Load must not raise a refusal. If the refusal takes the
            // focus from the box, editingFinished comes a second time, and refusing_ keeps that
            // from reporting the same number again.
            if (refusing_ || loading_)
                return;
            refusing_ = true;
            numberbox::Read(box);
            refusing_ = false;
        });
    // Index 0 is the Lines tab and 1 the Polygons tab for weights and colours, but for the arrow
    // heads 0 is the start and 1 the end of a line. The colour lambda copies i, since the loop is
    // long over when it runs.
    for (int i = 0; i < 2; ++i) {
        connect(tbxLineWeight[i], &QLineEdit::textChanged, this, [this] {
            UpdatePreview();
            cmdSave_Click();
        });
        connect(cbxArrowHead[i], &QCheckBox::toggled, this, [this] {
            UpdatePreview();
            cmdSave_Click();
        });
        connect(lbColor[i], &QPushButton::clicked, this, [this, i] { lbColor_Click(i); });
    }
    connect(cmdClearAll, &QPushButton::clicked, this, &frmDrawing::cmdClearAll_Click);
    connect(cmdPolyNew, &QPushButton::clicked, this, &frmDrawing::cmdPolyNew_Click);
    connect(CmdCalcPop, &QPushButton::clicked, this, &frmDrawing::CmdCalcPop_Click);
    connect(cmdRecenter, &QPushButton::clicked, this, &frmDrawing::cmdRecenter_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmDrawing::cmdClose_Click);
    connect(cmdPolyImport, &QPushButton::clicked, this, &frmDrawing::cmdPolyImport_Click);
    connect(cmdPolyUndo, &QPushButton::clicked, this, &frmDrawing::cmdPolyUndo_Click);
    connect(cmdPolyExport, &QPushButton::clicked, this, &frmDrawing::cmdPolyExport_Click);}

frmDrawing::~frmDrawing() = default;

// Must be called from inside a catch block: current_exception is empty anywhere else, and the
// error trap would get no exception to report.
void frmDrawing::Trap(const char* procedure)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string("frmDrawing:") + procedure + ":1", show, std::current_exception());
}

// Keeps the number and the swatch in step, so colour_ should be changed through here. Nothing is
// stored or redrawn; callers do that themselves. For 0xFF0000 the style sheet gets "#0000ff".
void frmDrawing::SetColour(int index, std::int32_t colour)
{
    colour_[index] = colour;
    lbColor[index]->setStyleSheet(QStringLiteral("background-color: %1").arg(ToQColor(colour).name()));
}

void frmDrawing::Form_Load()
{
    try {
        modUtilForm::UpdateFormList("frmDrawing", "load");
        // Back where it was left, once it has been left somewhere.
        if (modUtilForm::HasScrnPosn("frmDrawing"))
            modUtilForm::RestoreFormPosn(this, "frmDrawing", false);
        polyCreate_ = false;
        // Setting a box or a row raises its change signal. Without this flag the first setText
        // would run cmdSave_Click with the arrow boxes still unticked, writing both flags as false
        // before they are read further down.
        loading_ = true;
        cmdRecenter->setEnabled(false);
        // The style is rounded to the nearest number and the weight below is cut off: a stored
        // style of 2.6 loads as 3, a stored weight of 2.9 as 2.
        const int style = std::clamp(static_cast<int>(std::lround(MapNumber("ArrowStyle", 0))), 0, 5);
        const int weight = std::clamp(static_cast<int>(MapNumber("ArrowWeight", 1)), 1, 8);
        const std::int32_t background = static_cast<std::int32_t>(IntInRange(Settings().GetSetting(
            Globals().AppTitle, QStringLiteral("Colors"), QStringLiteral("cBackground"), QStringLiteral("0")), 0, 0, 0xFFFFFF,
            Globals().AppTitle + QStringLiteral(" [Colors] cBackground")));
        // Flipping the 24 colour bits gives a default line colour that stands out from the
        // background: 0 (black) gives 0xFFFFFF (white), and 0x0000FF (red) gives 0xFFFF00 (cyan).
        const std::int32_t inverse = 0xFFFFFF & ~background;
        const std::int32_t colour = static_cast<std::int32_t>(
            MapNumber("ArrowColor", inverse));
        const double head = std::clamp(MapNumber("ArrowHead", 2), 0.0, 3.0);
        SetColour(0, colour);
        tbxLineWeight[0]->setText(QString::number(weight));
        IC1->clear();
        for (const char* name : kStyleNames)
            IC1->addItem(QString::fromLatin1(name));
        // Row r shows style 4 - r. A stored style 5 (invisible) has no row:
        // the solid line is shown.
        IC1->setCurrentRow(style == 5 ? 4 : 4 - style);
        tbxHeadSize->setText(QString::number(head));
        cbxArrowHead[0]->setChecked(storedflags::Read(storedflags::kArrowAtStart));
        cbxArrowHead[1]->setChecked(storedflags::Read(storedflags::kArrowAtEnd));
        // Must come before UpdatePreview, which draws nothing while loading.
        loading_ = false;
        cmdPolyImport->setEnabled(true);
        UpdatePreview();
    } catch (...) {
        // Cleared on failure as well; left set, the dialog would neither redraw its preview nor
        // store a change for as long as it stays open.
        loading_ = false;
        Trap("Sub Form_Load");
    }
}

// Draws the sample line from the controls as they stand, falling back on the stored weight and
// head size while a box holds something refused. It writes no settings, so it can run at each
// keystroke.
void frmDrawing::UpdatePreview()
{
    if (loading_)
        return;
    try {
        QPixmap pix(Picture1->size());
        pix.fill(Qt::white);
        QPainter p(&pix);
        const int row = IC1->currentRow();
        // Row -1 means nothing is selected and is drawn as the solid style 0.
        const int style = row < 0 ? 0 : 4 - row;
        // A weight being typed that no pen has is not drawn: the one stored is.
        const double taken = Taken(tbxLineWeight[0]) ? tbxLineWeight[0]->text().trimmed().toDouble()
                                                     : MapNumber("ArrowWeight", 1);
        // The weight applies to the solid style alone; the dashed and dotted ones are drawn one
        // pixel wide whatever the box says.
        const int weight = style == 0 ? std::clamp(static_cast<int>(taken), 1, 8) : 1;
        const QColor c = ToQColor(colour_[0]);
        const double w = pix.width(), h = pix.height();
        const QPointF left(0.1 * w, 0.5 * h), right(0.9 * w, 0.5 * h);
        p.setPen(QPen(c, weight, PenStyle(style)));
        p.drawLine(left, right);
        // The heads are drawn solid in the same colour and weight, since a dash pattern would
        // break up their short strokes.
        p.setPen(QPen(c, weight, Qt::SolidLine));
        // 100 twips of head per unit of head size, as on the map.
        const double headSize = Taken(tbxHeadSize) ? tbxHeadSize->text().trimmed().toDouble()
                                                   : std::clamp(MapNumber("ArrowHead", 2), 0.0, 3.0);
        // An inch has 1440 twips. Head size 2 is 200 twips, which on a 96 dpi screen makes 200 /
        // 1440 * 96, about 13.3 pixels.
        const double size = headSize * 100.0 / 1440.0 * logicalDpiX();
        // ArrowHead fills in the far ends of the two barbs, and each is joined to the tip. The
        // line's direction comes from the order of the points, so swapping them puts the head at
        // the start.
        const auto head = [&](QPointF from, QPointF tip) {
            float c1x = 0, c1y = 0, c2x = 0, c2y = 0;
            modMapping::ArrowHead(static_cast<float>(size), 15.0f, static_cast<float>(from.x()),
                                  static_cast<float>(from.y()), static_cast<float>(tip.x()),
                                  static_cast<float>(tip.y()), c1x, c1y, c2x, c2y);
            p.drawLine(tip, QPointF(c1x, c1y));
            p.drawLine(tip, QPointF(c2x, c2y));
        };
        if (size > 0 && cbxArrowHead[1]->isChecked())
            head(left, right);
        if (size > 0 && cbxArrowHead[0]->isChecked())
            head(right, left);
        // Painting has to be finished before the label takes its copy of the pixmap.
        p.end();
        Picture1->setPixmap(pix);
    } catch (...) {
        Trap("UpdatePreview");
    }
}

// Stores the whole state of the tool at once, whichever control changed. The change handlers, the
// tab strip and the start and end of a polygon call it, so members such as polyCreate_ and tabKey_
// must be up to date before the call.
void frmDrawing::cmdSave_Click()
{
    if (loading_)
        return;
    try {
        const int row = IC1->currentRow();
        SaveMap("ArrowStyle", QString::number(row < 0 ? 0 : 4 - row));
        // Text that is refused, such as a half-typed or emptied box, leaves the last good number
        // in the settings.
        if (Taken(tbxLineWeight[0]))
            SaveMap("ArrowWeight", tbxLineWeight[0]->text().trimmed());
        SaveMap("ArrowColor", QString::number(colour_[0]));
        if (Taken(tbxHeadSize))
            SaveMap("ArrowHead", tbxHeadSize->text().trimmed());
        storedflags::Write(storedflags::kArrowAtStart, cbxArrowHead[0]->isChecked());
        storedflags::Write(storedflags::kArrowAtEnd, cbxArrowHead[1]->isChecked());
        SaveMap("ArrowPoly", tabKey_);
        SaveMap("ArrowPolyWeight", tbxLineWeight[1]->text());
        SaveMap("ArrowPolyColor", QString::number(colour_[1]));
        SaveMap("ArrowPolyCreate", BoolText(polyCreate_));
    } catch (...) {
        Trap("Sub cmdSave_Click");
    }
}

void frmDrawing::lbColor_Click(int index)
{
    try {
        // The dialog gets a copy, so chosen_ keeps the earlier choice when no colour comes back,
        // which is the -1 below. It starts from the colour last picked here, which is held apart
        // from the one in colour_.
        std::int32_t start = chosen_[index];
        const std::int32_t c = modUtils::getColorDialog(start);
        if (c == -1)
            return;
        chosen_[index] = c;
        SetColour(index, c);
        cmdSave_Click();
        UpdatePreview();
    } catch (...) {
        Trap("lbColor_Click");
    }
}

void frmDrawing::TabStrip1_Click(int index)
{
    try {
        if (index < 0)
            return;
        TabStrip1->setCurrentIndex(index);
        tabKey_ = TabStrip1->tabData(index).toString();
        const bool poly = tabKey_ == QStringLiteral("Poly");
        frTab->setCurrentIndex(poly ? 1 : 0);
        // This caption is more than a label: cmdClearAll_Click reads it to decide what to delete.
        // Changing the wording means changing it in both places.
        cmdClearAll->setText(poly ? QStringLiteral("Clear Polygon") : QStringLiteral("Clear All Lines"));
        cmdSave_Click();
    } catch (...) {
        Trap("TabStrip1_Click");
    }
}

void frmDrawing::cmdClearAll_Click()
{
    try {
        if (cmdClearAll->text() != QStringLiteral("Clear Polygon")) {
            if (MsgBox(QStringLiteral("Delete All Lines and Arrows?"), vbYesNo, QStringLiteral("Confirm Delete Request")) != vbYes)
                return;
            // A new collection takes the place of the old one, so code still holding the old
            // pointer keeps an intact list.
            gUserLines() = std::make_shared<ArrowCollection>();
        } else {
            // The polygon goes without a question, and the tool stays in its drawing state. "End
            // Poly" then meets a null polygon, which EndPolygon allows for.
            gUserPolygon().reset();
        }
        RequestMapRepaint(2, false);
    } catch (...) {
        Trap("cmdClearAll_Click");
    }
}

// Ends the polygon for the button (fromClose false) and for closing and importing (fromClose
// true). The true form measures the polygon, and leaves out the repaint and the offer to write a
// GEO file; the import repaints later by itself.
void frmDrawing::EndPolygon(bool fromClose)
{
    const std::shared_ptr<Polygon> poly = gUserPolygon();
    // "Clear Polygon" may have discarded the polygon under construction:
    // there is then nothing to end, name, add or save.
    const bool hasVerts = poly && poly->pointcount() > 0;
    if (fromClose && hasVerts)
        CmdCalcPop_Click();
    if (hasVerts) {
        CmdCalcPop->setEnabled(true);
        cmdPolyExport->setEnabled(true);
    }
    // Cleared before the save below, so that "ArrowPolyCreate" is stored as False.
    polyCreate_ = false;
    cmdPolyUndo->setEnabled(false);
    cmdSave_Click();
    cmdPolyNew->setText(QStringLiteral("Start Poly"));
    if (!fromClose)
        RequestMapRepaint(2, false);
    cmdRecenter->setEnabled(false);
    cmdPolyImport->setEnabled(true);
    // Placed after the buttons are reset: a polygon cleared while being drawn still brings the
    // tool back to "Start Poly".
    if (!poly)
        return;
    // The name is filled in before the polygon joins the group, so it is not listed without one.
    if (QString::fromStdString(poly->Name.toText()).isEmpty())
        poly->Name = VariantValue(std::string("User Polygon"));
    modPolygon::AddPolygonSite(poly, QStringLiteral("User"));
    // The count was noted when the polygon was started; if it is still the same, nothing was drawn
    // and no file is offered. An unset hook and a cancelled dialog both give an empty path, and
    // the polygon stays in "User" without a file.
    if (!fromClose && poly->pointcount() != rememberedCount_) {
        const QString path = DrawHost().getGEODialog ? DrawHost().getGEODialog(QString()) : QString();
        if (!path.isEmpty())
            modPolygon::ExportPolyToGEO(path, *poly, true, QString::fromStdString(poly->Name.toText()));
    }
}

void frmDrawing::cmdPolyNew_Click()
{
    try {
        // The caption tells the two uses of the button apart, and closeEvent and
        // cmdPolyImport_Click test it as well. Its text has to stay the same in each of them.
        if (cmdPolyNew->text() == QStringLiteral("Start Poly")) {
            // Refused, no polygon is started.
            const std::optional<double> weight = numberbox::Read(tbxLineWeight[1]);
            if (!weight)
                return;
            auto poly = std::make_shared<Polygon>();
            polyCreate_ = true;
            // Both the hook and the centre it returns may be missing; the polygon then keeps the
            // origin it was constructed with. cmdRecenter_Click later turns the local points back
            // into latitude and longitude from this origin.
            if (DrawHost().mapCentre) {
                if (const auto c = DrawHost().mapCentre()) {
                    poly->SetZeroLat(c->ToNad83().Lat());
                    poly->SetZeroLon(c->ToNad83().Lon());
                }
            }
            poly->DrawColor = VariantValue(colour_[1]);
            poly->DrawWeight = VariantValue(static_cast<std::int16_t>(*weight));
            gUserPolygon() = poly;
            lbArea->setText(AreaText(0));
            lbPop->setText(PopText(0, false));
            cmdPolyUndo->setEnabled(true);
            cmdPolyExport->setEnabled(false);
            cmdPolyImport->setEnabled(false);
            // polyCreate_ is already set, so the settings now say that a polygon is being drawn.
            cmdSave_Click();
            cmdPolyNew->setText(QStringLiteral("End Poly"));
            cmdRecenter->setEnabled(true);
            CmdCalcPop->setEnabled(false);
            // EndPolygon compares against this count to see whether points were added.
            rememberedCount_ = poly->pointcount();
        } else {
            EndPolygon(false);
        }
    } catch (...) {
        Trap("cmdPolyNew_Click");
    }
}

// Serves the button and EndPolygon alike. Errors are dealt with here and not passed on, so a
// failed calculation does not stop EndPolygon from finishing.
void frmDrawing::CmdCalcPop_Click()
{
    const std::shared_ptr<Polygon> poly = gUserPolygon();
    if (!poly)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        lbArea->setText(AreaText(poly->Area()));
        lbPop->setText(PopText(poly->P1Total(), true));
        QApplication::restoreOverrideCursor();
    } catch (const std::exception& e) {
        // Override cursors form a stack, so each way out must restore exactly once. It is done
        // before the message so that the box does not appear under a wait pointer.
        QApplication::restoreOverrideCursor();
        MsgBox(QStringLiteral("Error (%1) in procedure CmdCalcPop_Click of Form frmDrawing").arg(QString::fromUtf8(e.what())));
    } catch (...) {
        QApplication::restoreOverrideCursor();
        Trap("CmdCalcPop_Click");
    }
}

void frmDrawing::cmdRecenter_Click()
{
    try {
        const std::shared_ptr<Polygon> poly = gUserPolygon();
        // The polygon may have been cleared while this button was still enabled; the button then
        // turns itself off.
        if (!poly) {
            cmdRecenter->setEnabled(false);
            return;
        }
        const int n = poly->pointcount();
        if (n < 1)
            return;
        const auto& v = poly->RawPoint(n - 1);
        double lat = 0, lon = 0;
        // The last vertex is divided by 1000, its two values change places and the first changes
        // sign: a raw point of (-2000, 5000) is passed as 5.0 and 2.0. The result comes back in
        // lat and lon.
        GeoCalc::Instance().LocalToLatLon(poly->ZeroLat(), poly->ZeroLon(), v[1] / 1000.0, -v[0] / 1000.0, lat, lon);
        if (DrawHost().recenterMap)
            DrawHost().recenterMap(lat, lon);
    } catch (...) {
        Trap("cmdRecenter_Click");
    }
}

void frmDrawing::cmdClose_Click()
{
    // Closing comes first, so closeEvent ends an unfinished polygon before the map changes mode.
    // Delete-on-close defers the deletion to the event loop, so the rest of this method can still
    // run.
    close();
    if (DrawHost().measureMode)
        DrawHost().measureMode();
}

void frmDrawing::closeEvent(QCloseEvent* event)
{
    try {
        if (!closed_) {
            // Set before the work starts, so a second close event does not end the polygon or
            // store the position again.
            closed_ = true;
            if (cmdPolyNew->text() == QStringLiteral("End Poly") && polyCreate_)
                EndPolygon(true);
            modUtilForm::SaveFormPosn(this, "frmDrawing", false);
            modUtilForm::UpdateFormList("frmDrawing", "unload");
            // Must follow EndPolygon, whose cmdSave_Click writes the tab key to this same setting
            // and would undo the clearing.
            SaveMap("ArrowPoly", QString());
        }
    } catch (...) {
        Trap("Sub Form_Unload");
    }
    // Reached after an error too, so a failure while storing does not keep the dialog open.
    event->accept();
}

void frmDrawing::cmdPolyImport_Click()
{
    try {
        // While a polygon is being drawn its caption is "End Poly"; an import would replace it in
        // gUserPolygon, so nothing is read then.
        if (cmdPolyNew->text() != QStringLiteral("Start Poly"))
            return;
        // The weight the imported polygons take, read before a file is asked for.
        const std::optional<double> typedWeight = numberbox::Read(tbxLineWeight[1]);
        if (!typedWeight)
            return;
        const QString path = modFileDialogs::PutPolygonDialog(QString(), QString());
        if (path.isEmpty())
            return;
        std::int32_t colour = colour_[1];
        std::int32_t weight = static_cast<std::int32_t>(*typedWeight);
        // The file's own content decides how it is read, whatever its name
        // says: the program writes its polygons both as GEO and as KML. The
        // reader reports its own refusals; the tool then stays as it was.
        QString format;
        const modPolygon::PolygonImport got = modPolygon::ImportPolyFromFile(path, colour, weight, format);
        if (got.polygons.empty())
            return;
        // A file that would make "User" larger than its group file holds is
        // refused before any of it joins (the first part joins below).
        {
            const auto user = modPolygon::FindPolyGroup(QStringLiteral("User"));
            // A group that does not exist yet counts as holding none, and the file's own polygons
            // alone are measured against the limit.
            const std::size_t there = user ? user->Polygons.size() : 0;
            if (there + got.polygons.size() > static_cast<std::size_t>(modPolygon::kMaxGroupPolygons)) {
                MsgBox(QStringLiteral("The group \"User\" holds %1 polygon(s); with the %2 read it would hold %3, "
                                      "and a polygon group is saved in a file that holds at most %4. Nothing was "
                                      "added.\n\nFile: %5")
                           .arg(there)
                           .arg(got.polygons.size())
                           .arg(there + got.polygons.size())
                           .arg(modPolygon::kMaxGroupPolygons)
                           .arg(path),
                       vbExclamation, QStringLiteral("Import:"));
                return;
            }
        }
        // An imported outline is a finished polygon, not one being drawn: it
        // is shown closed, measured, ready to export and kept in "User" with
        // every other part of the file; the tool holds the first part.
        const std::shared_ptr<Polygon> poly = got.polygons.front();
        // EndPolygon takes its polygon from gUserPolygon, so the first part must be in place
        // before the call.
        gUserPolygon() = poly;
        rememberedCount_ = poly->pointcount();
        polyCreate_ = true;
        EndPolygon(true);   // the first part joins "User" here
        // The other parts join at once (the list rebuilt once, not once a part).
        std::vector<std::shared_ptr<Polygon>> rest(got.polygons.begin() + 1, got.polygons.end());
        // The parts that did not pass through EndPolygon get the same stand-by name here.
        for (const auto& part : rest)
            if (QString::fromStdString(part->Name.toText()).isEmpty())
                part->Name = VariantValue(std::string("User Polygon"));
        if (!rest.empty())
            modPolygon::AddPolygonsToGroup(rest, QStringLiteral("User"));
        RequestMapRepaint(2, false);
        // The import result is const, so the extra note about several polygons goes into a copy,
        // ahead of the reader's own notes.
        modPolygon::PolygonImport told = got;
        if (got.polygons.size() > 1)
            told.leftOut.prepend(QStringLiteral("The file holds %1 polygons: all were put in the polygon group "
                                                "\"User\"; the drawing tool holds the first, %2.")
                                     .arg(got.polygons.size())
                                     .arg(QuotedName(QString::fromStdString(poly->Name.toText()), 40)));
        modPolygon::TellLeftOut(told, path);
    } catch (...) {
        Trap("cmdPolyImport_Click");
    }
}

void frmDrawing::cmdPolyUndo_Click()
{
    try {
        const std::shared_ptr<Polygon> poly = gUserPolygon();
        // The first vertex stays: it anchors the polygon being drawn.
        if (!poly || poly->pointcount() <= 1)
            return;
        poly->RemoveLastPoint();
        RequestMapRepaint(2, false);
    } catch (...) {
        Trap("cmdPolyUndo_Click");
    }
}

namespace {

// Restores the pointer however the export ends.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore the pointer a second time when destroyed and take away an override set
    // by someone else.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// True when each named table is present. A file that cannot be opened as a database gives false in
// the same way as one lacking a table, so a wrong pick raises no exception.
bool HoldsTables(const QString& path, std::initializer_list<const char*> tables)
{
    try {
        db::Database d(path, db::OpenMode::ReadOnly);
        for (const char* t : tables)
            if (!d.TableExists(QString::fromLatin1(t)))
                return false;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool HoldsFmTables(const QString& path)
{
    return HoldsTables(path, {"fm_data", "party"});
}

// This and the FM check above are plain functions because ExportSource takes its check as a
// function pointer.
bool HoldsAmTables(const QString& path)
{
    return HoldsTables(path, {"am_ant_sys", "am_eng_data", "amcmnts", "facility", "fac_party", "party", "application"});
}

// The station database an export reads: the work copy in use, else a copy of
// a packed database the user picks, expanded for this export alone so the
// program's current database stays as it is. The private copy is removed
// afterwards.
class ExportSource {
public:
    // Tries the current database first and asks the user only when its path is empty or no longer
    // names a file. An empty path() afterwards means there is no source, either because the dialog
    // was cancelled or because the expansion gave nothing.
    ExportSource(const QString& current, QString (*choose)(bool, QString&), bool (*check)(const QString&))
    {
        if (!current.isEmpty() && QFileInfo(current).isFile()) {
            path_ = current;
            return;
        }
        QString name;
        const QString packed = choose(false, name);
        if (packed.isEmpty())
            return;
        path_ = ExpandCheckedWorkCopy(packed, check, "Sub ExportStationsInPoly");
        // Set for an expanded copy alone. The destructor deletes by this flag, so the program's
        // current database is not removed.
        temporary_ = !path_.isEmpty();
    }
    ~ExportSource()
    {
        if (temporary_)
            QFile::remove(path_);
    }
    // Two objects sharing one path would let the first to go delete the file under the other.
    ExportSource(const ExportSource&) = delete;
    ExportSource& operator=(const ExportSource&) = delete;
    const QString& path() const { return path_; }

private:
    QString path_;
    bool temporary_ = false;
};

}  // namespace

// Expects gUserPolygon to hold a polygon, since it is dereferenced below without a test;
// cmdPolyExport_Click checks that before it calls. ExportStations relies on the same check.
void frmDrawing::ExportTowers(const QString& path)
{
    const QString structDb = StructWorkDB();
    if (structDb.isEmpty()) {
        MsgBox(QStringLiteral("ASR Database Not Found!"), vbCritical, QStringLiteral("Database Error:"));
        return;
    }
    const double maxHt = MapNumber("gMaxASRHt", 999);
    const double minHt = MapNumber("gMinASRHt", 0);
    polyreports::TowerReport r;
    {
        // The inner block ends the wait pointer before a message box opens.
        WaitCursor wait;
        r = polyreports::PrintASRInPoly(path, *gUserPolygon(), structDb, minHt, maxHt);
    }
    if (!r.written)
        MsgBox(QStringLiteral("No registered tower lies within the polygon's search area: no file was written."));
    else
        MsgBox(QStringLiteral("Tower Export Complete!"));
}

void frmDrawing::ExportStations(const QString& path)
{
    // Both sources must live until the report is written, because their destructors delete the
    // expanded copies. With neither database in use the user is asked twice, for FM and then for
    // AM, and one of them is enough to go on.
    const ExportSource fm(DbState().gFMWorkDBPath, &GetFMDDialog, &HoldsFmTables);
    const ExportSource am(DbState().gAMWorkDBPath, &GetAMDDialog, &HoldsAmTables);
    if (fm.path().isEmpty() && am.path().isEmpty()) {
        MsgBox(QStringLiteral("No FM or AM station database was chosen: nothing was exported."));
        return;
    }
    polyreports::StationsReport r;
    {
        WaitCursor wait;
        r = polyreports::ExportStationsInPoly(path, *gUserPolygon(), fm.path(), am.path());
    }
    // The export counts as complete even when a section is missing, so the message lists what was
    // left out, one line for each gap.
    QString text = QStringLiteral("Export Complete!");
    if (fm.path().isEmpty())
        text += QStringLiteral("\nNo FM database was chosen: the FM section is left out.");
    if (am.path().isEmpty())
        text += QStringLiteral("\nNo AM database was chosen: the AM section is left out.");
    if (r.amSkipped > 0)
        text += QStringLiteral("\n%1 AM station(s) without engineering or facility data were left out.").arg(r.amSkipped);
    MsgBox(text);
}

void frmDrawing::cmdPolyExport_Click()
{
    try {
        int kind = -1;
        // Index 1 is left out because no button was made for it, and testing it would go through a
        // null pointer.
        for (int i : {0, 2, 3, 4, 5}) {
            if (optPolyReport[i]->isChecked()) {
                kind = i;
                break;
            }
        }
        if (kind < 0)
            return;
        // Holding the pointer keeps the polygon alive while the file dialogs and message boxes
        // run.
        const std::shared_ptr<Polygon> poly = gUserPolygon();
        if (!poly || poly->pointcount() < 1) {
            MsgBox(QStringLiteral("No Polygon Data!"), vbCritical, QStringLiteral("Output Error:"));
            return;
        }
        QString path;
        // The path is asked for in one place, so a cancelled dialog ends the export here, before a
        // file is touched. Summary and Towers both write text, and the default is Stations, number
        // 5, as CSV.
        switch (kind) {
        case 0:
        case 2: path = modFileDialogs::GetTXTDialog(); break;
        case 3: path = DrawDialogs::GetKMLDialog(); break;
        case 4: path = DrawDialogs::GetGEODialog(QString()); break;
        default: path = modFileDialogs::GetCSVDialog(); break;
        }
        if (path.isEmpty())
            return;
        switch (kind) {
        // The braces give WaitCursor a scope of its own: a switch may not jump past its
        // construction to a later case, and the pointer is restored at the closing brace.
        case 0: {
            WaitCursor wait;
            polyreports::PrintPolySummary(path, *poly);
            break;
        }
        case 2: ExportTowers(path); break;
        case 3:
            // The KML file takes the colour now set on the Polygons tab, not the DrawColor the
            // polygon was started with.
            if (modPolygon::ExportPolyToKML(path, *poly, true, colour_[1], QString::fromStdString(poly->Name.toText()),
                                            0, 0))
                MsgBox(QStringLiteral("Polygon Export Complete!"));
            break;
        case 4:
            if (modPolygon::ExportPolyToGEO(path, *poly, true, QString::fromStdString(poly->Name.toText())))
                MsgBox(QStringLiteral("Polygon Export Complete!"));
            break;
        default: ExportStations(path); break;
        }
    } catch (const polyreports::NothingToReport& e) {
        MsgBox(QString::fromUtf8(e.what()), vbCritical, QStringLiteral("Output Error:"));
    } catch (...) {
        Trap("cmdPolyExport_Click");
    }
}
