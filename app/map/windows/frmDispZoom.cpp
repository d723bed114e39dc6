/*
 * Runs the tool window that enlarges part of the main map, showing either a rough picture or a
 * drawn one in the same area. Callers push pictures in through ShowRough and ShowHighRes, which
 * keep a copy and swap the two labels. The zoom buttons and the custom box both write ZoomLevel,
 * which the close-up repaint reads along with ViewSize. Refreshing and the pop-up menu go through
 * replaceable function slots that stay idle while empty. A right-click records which view was hit
 * before the menu opens, so ShownImage can hand back that picture.
 */
#include "app/map/windows/frmDispZoom.h"
#include "platform/tools/TextNumber.h"

#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/windows/NumberBox.h"
#include "app/core/windows/modUtilForm.h"
#include "app/map/windows/frmDispJobMap.h"
#include "app/map/modMapState.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace {
// Set by the constructor. As a QPointer it turns null once the widget is destroyed, so Instance()
// returns null when no close-up is open and callers have to test for that.
QPointer<frmDispZoom> gZoom;

// The close-up's own enlargements: whole times, from the main map's scale
// to a hundred (two digits typed).
constexpr numberbox::Range kCustomZoom{1, 100, false, true};

// Call this only from inside a catch block: std::current_exception() yields a null pointer when no
// exception is being handled.
void Trap(const char* proc)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string("frmDispZoom:") + proc + ":1", show, std::current_exception());
}
}  // namespace

frmDispZoom* frmDispZoom::Instance() { return gZoom.data(); }

// Returns a reference so that another part of the program can assign the repaint. The static
// inside the function is built on first use, so assignment doesn't depend on the order in which
// globals are initialised.
std::function<void()>& frmDispZoom::RepaintCloseupMap()
{
    static std::function<void()> repaint;
    return repaint;
}

frmDispZoom::frmDispZoom(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("frmDispZoom"));
    setWindowTitle(QStringLiteral("Map Close-Up"));
    gZoom = this;
    // Both views are drawn at the size of the picture area (ViewSize) and
    // shown pixel for pixel: a picture never widens the window, and a
    // drawn close-up is never stretched away from its scale.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setMinimumSize(217, 217);
    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->hide();
    // With the Ignored policy the layout disregards the labels' size hints, which follow the
    // pixmap. The label that is hidden takes no room, so the visible one gets the whole picture
    // area.
    for (QLabel* view : {Image1, Picture1}) {
        view->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    fraZoom = new QGroupBox(QStringLiteral("Zoom Level:"), this);
    auto* fl = new QVBoxLayout(fraZoom);
    const char* captions[4] = {"2:1", "3:1", "5:1", "Custom"};
    for (int i = 0; i < 4; ++i) {
        optZoomLevel[i] = new QRadioButton(QString::fromLatin1(captions[i]), fraZoom);
        fl->addWidget(optZoomLevel[i]);
        connect(optZoomLevel[i], &QRadioButton::clicked, this, [this, i] { optZoomLevel_Click(i); });
    }
    auto* custom = new QHBoxLayout;
    tbxCustomZoom = new QLineEdit(QStringLiteral("8"), fraZoom);
    tbxCustomZoom->setAlignment(Qt::AlignCenter);
    tbxCustomZoom->setMaximumWidth(40);
    custom->addWidget(tbxCustomZoom);
    custom->addWidget(new QLabel(QStringLiteral(":1"), fraZoom));
    fl->addLayout(custom);
    numberbox::Declare(tbxCustomZoom, QStringLiteral("Zoom Level"), kCustomZoom);
    // Connected after the box has received its "8", so that initial text does not set ZoomLevel.
    connect(tbxCustomZoom, &QLineEdit::textChanged, this, [this] { tbxCustomZoom_Change(); });
    connect(tbxCustomZoom, &QLineEdit::editingFinished, this, [this] { tbxCustomZoom_Validate(); });
    cmdRefresh = new QPushButton(QStringLiteral("Refresh"), this);
    cmdRefresh->setToolTip(QStringLiteral("Refresh Closeup Map."));
    cmdLock = new QPushButton(QStringLiteral("Unlocked"), this);
    cmdLock->setToolTip(QStringLiteral("Toggle Lock Unlock mode"));
    cmdRecenterHere = new QPushButton(QStringLiteral("Recenter"), this);
    cmdRecenterHere->setToolTip(QStringLiteral("Recenter Main Map Here."));
    cmdOK = new QPushButton(QStringLiteral("Close"), this);
    connect(cmdLock, &QPushButton::clicked, this, [this] { ToggleLock(); });
    connect(cmdRefresh, &QPushButton::clicked, this, [] {
        if (RepaintCloseupMap())
            RepaintCloseupMap()();
    });
    connect(cmdRecenterHere, &QPushButton::clicked, this, [this] { cmdRecenterHere_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { close(); });

    auto* side = new QVBoxLayout;
    side->addWidget(fraZoom);
    side->addWidget(cmdRefresh);
    side->addWidget(cmdLock);
    side->addWidget(cmdRecenterHere);
    side->addStretch();
    side->addWidget(cmdOK);
    auto* main = new QHBoxLayout(this);
    main->addWidget(Image1, 1);
    main->addWidget(Picture1, 1);
    main->addLayout(side);
    // Closing destroys the window, so a pointer kept from Instance() must not be used after
    // close().
    setAttribute(Qt::WA_DeleteOnClose);
    // The saved place, at least 4800 x 4000 twips.
    long top = 0, left = 0, width = -1, height = -1;
    modUtilForm::GetScrnPosn("frmDispZoom", top, left, width, height);
    // A twip is 1/1440 inch. At 96 dpi this gives 15 twips per pixel, so the minimum of 4800 x
    // 4000 becomes 320 x 266 pixels after truncation.
    const double tpp = 1440.0 / (logicalDpiX() > 0 ? logicalDpiX() : 96);
    height = std::max<long>(height, 4000);
    width = std::max<long>(width, 4800);
    resize(static_cast<int>(width / tpp), static_cast<int>(height / tpp));
    modUtilForm::RestoreFormPosn(this, "frmDispZoom", false);
    Image1->installEventFilter(this);
    Picture1->installEventFilter(this);
    // setChecked does not emit clicked, so the handler is called directly; otherwise 3:1 would
    // look selected while ZoomLevel stayed 0.
    optZoomLevel[1]->setChecked(true);
    optZoomLevel_Click(1);
    modUtilForm::UpdateFormList("frmDispZoom", "Load");
}

frmDispZoom::~frmDispZoom()
{
    // If a second window has registered itself meanwhile, its entry is left alone.
    if (gZoom == this)
        gZoom = nullptr;
}

QString frmDispZoom::LockCaption() const { return cmdLock->text(); }

void frmDispZoom::ToggleLock()
{
    cmdLock->setText(cmdLock->text() == QStringLiteral("Locked") ? QStringLiteral("Unlocked")
                                                                 : QStringLiteral("Locked"));
}

// Goes back to the rough view and unlocks, but keeps both stored images.
void frmDispZoom::Resize()
{
    cmdLock->setText(QStringLiteral("Unlocked"));
    Picture1->hide();
    Image1->show();
}

QSize frmDispZoom::ViewSize() const
{
    // The close-up is drawn at its own scale over the whole picture area:
    // keeping the main map's proportions left part of a differently shaped
    // window empty.
    const QLabel* area = Picture1->isVisible() ? Picture1 : Image1;
    // The visible label is measured because a hidden one is not kept up to date by the layout. The
    // floor of 217 matches Image1's minimum and keeps the size usable for creating an image.
    return {std::max(area->width(), 217), std::max(area->height(), 217)};
}

void frmDispZoom::ShowRough(const QImage& image)
{
    rough_ = image;
    Picture1->hide();
    Image1->setPixmap(QPixmap::fromImage(image));
    Image1->show();
}

void frmDispZoom::ShowHighRes(const QImage& image)
{
    highRes_ = image;
    Picture1->setPixmap(QPixmap::fromImage(image));
    Image1->hide();
    Picture1->show();
}

void frmDispZoom::optZoomLevel_Click(int index)
{
    try {
        switch (index) {
        case 0: ZoomLevel = 2; break;
        case 1: ZoomLevel = 3; break;
        case 2: ZoomLevel = 5; break;
        default:
            // When the box holds no acceptable number, Read returns nothing and the previous
            // ZoomLevel stays in force.
            if (const std::optional<double> v = numberbox::Read(tbxCustomZoom))
                ZoomLevel = static_cast<float>(*v);
        }
    } catch (...) {
        Trap("optZoomLevel_Click");
    }
}

void frmDispZoom::tbxCustomZoom_Change()
{
    // Taken as typed where it is a zoom of the box's, read whole by the one reader; any other text
    // (a 0 on the way to 05, "1e" on the way to "1e1", a word) stays as typed and waits for the box
    // to be left, where it is refused by name. Emptied, it held a text nobody typed.
    const QString t = tbxCustomZoom->text().trimmed();
    // Typing 150 sets the zoom to 1, then 15; the full 150 is outside the range, so 15 remains.
    if (!t.isEmpty() && !numberbox::Refusal(t, QString(), kCustomZoom))
        ZoomLevel = static_cast<float>(textnumber::Read(t.toStdString()).value);
}

void frmDispZoom::tbxCustomZoom_Validate()
{
    if (readingCustom_)
        return;
    // editingFinished can arrive again while Read is still running, for instance when focus moves;
    // the flag makes that nested call return at once.
    readingCustom_ = true;
    numberbox::Read(tbxCustomZoom);
    readingCustom_ = false;
}

void frmDispZoom::cmdRecenterHere_Click()
{
    // CLat and CLon are public fields that must already hold the close-up's centre. Without a main
    // map window the click does nothing.
    if (auto* map = frmDispJobMap::Instance())
        map->RecenterMap(GeoPlace::Nad83(CLat, CLon));
}

bool frmDispZoom::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == Image1 || watched == Picture1) && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        // Must be set before the menu opens, since ShownImage chooses by it.
        HighRes = watched == Picture1;
        ShowPUMenu();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmDispZoom::ShowPUMenu()
{
    try {
        auto& caller = Globals().gCallingForm;
        // A copy, because caller is a reference to the global itself. The old value is put back on
        // both the normal and the throwing path, and the rethrow then reaches the outer handler
        // for reporting.
        const QString kept = caller;
        caller = QStringLiteral("frmDispZoom|Map");
        if (MapShell().myButtons)
            MapShell().myButtons();
        try {
            if (ZoomPopupMenu())
                ZoomPopupMenu()();
        } catch (...) {
            caller = kept;
            throw;
        }
        caller = kept;
        if (MapShell().myButtons)
            MapShell().myButtons();
    } catch (...) {
        Trap("ShowPUMenu");
    }
}

std::function<void()>& frmDispZoom::ZoomPopupMenu()
{
    static std::function<void()> menu;
    return menu;
}

// Follows the last right-click, not the label now visible; before any click it gives the rough
// image.
const QImage& frmDispZoom::ShownImage() const { return HighRes ? highRes_ : rough_; }

void frmDispZoom::closeEvent(QCloseEvent* event)
{
    modUtilForm::SaveFormPosn(this, "frmDispZoom", true);
    modUtilForm::UpdateFormList("frmDispZoom", "UnLoad");
    // Leaves close-up mouse mode along with the window, so the main map is not left in a mode
    // whose window is gone.
    if (MapState().gMapMouseMode == MouseCloseUp && MapShell().clickToolbar)
        MapShell().clickToolbar(QStringLiteral("MeasureMode"));
    QWidget::closeEvent(event);
}

void frmDispZoom::keyPressEvent(QKeyEvent* event)
{
    // Escape combined with a modifier falls through to QWidget. close() runs closeEvent, so the
    // position is saved here too.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
