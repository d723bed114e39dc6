#include "app/print/frmPrint.h"
#include "app/core/windows/NumberBox.h"

#include "app/core/modErrorTrap.h"
#include "app/core/modFileDialogs.h"
#include "app/core/modGlobals.h"
#include "app/core/modPrintState.h"
#include "app/core/windows/modUtilForm.h"
#include "app/map/modMapState.h"
#include "app/print/modPrintDialog.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QKeyEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

struct Choice {
    const char* name;      // control name
    const char* caption;   // shown
    const char* item;      // the print registry's item
    int tab;               // 0 Info, 1 FM, 2 AM, 3 Census
};

constexpr Choice kChoices[] = {
    {"optJobMap", "Job Map", "Job Map", 0},
    {"optJobGrid", "Station Table", "Station Table", 0},
    {"optSearchGrid", "Search Table", "Search Table", 0},
    {"optSearchDetails", "Search Details", "Search Details", 0},
    {"optTerrainProfile", "Terrain Profile", "Terrain Profile", 0},
    {"optHAT", "HAT Radial Report", "HAT Radial Report", 1},
    {"optContour", "Contour Summary Report", "Contour Summary Report", 1},
    {"optAntPat", "Antenna Pattern Report", "Antenna Pattern Report", 1},
    {"optAMAntPolarPlot", "AM Antenna Polar Plot", "AM Antenna Polar Plot", 2},
    {"optAMTowerReport", "AM Tower Report", "AM Tower Report", 2},
    {"optAMAugmentationReport", "AM Augmentation Report", "AM Augmentation Report", 2},
    {"optCovSummary", "Summary Report", "Coverage Contours Summary Report", 3},
    {"optCovDetail", "Detailed Report", "Coverage Contours Detailed Report", 3},
    {"optSelSummary", "Summary Report", "Selected Contour Summary Report", 3},
    {"OptSelDetail", "Detailed Report", "Selected Contour Detailed Report", 3},
};

// What a greyed Print waits for.
constexpr char kPrintWaits[] = "Choose what to print under Print What:";

void Trap(const char* procedure)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string("frmPrint:") + procedure + ":1", show, std::current_exception());
}

}  // namespace

// The printer, the orientation, the copies and the dialog's buttons, the
// top of the dialog.
QHBoxLayout* frmPrint::BuildPrinterAndButtons()
{
    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* printerBox = new QGroupBox(QStringLiteral("Printer"));
    Combo1 = new QComboBox;
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->addItems(printdialog::PrinterChoices());
    // The printer the last Print used, else the system's default printer,
    // else "PDF File" (always there).
    int printerIndex = -1;
    const QString last = modPrintState::Print().currentPrinter;
    if (!last.isEmpty())
        printerIndex = Combo1->findText(last);
    const QString def = QPrinterInfo::defaultPrinterName();
    if (printerIndex < 0 && !def.isEmpty())
        printerIndex = Combo1->findText(def);
    Combo1->setCurrentIndex(printerIndex >= 0 ? printerIndex : Combo1->count() - 1);
    (new QVBoxLayout(printerBox))->addWidget(Combo1);
    left->addWidget(printerBox);
    auto* row = new QHBoxLayout;
    auto* orient = new QGroupBox(QStringLiteral("Orientation"));
    optPortrait = new QRadioButton(QStringLiteral("Portrait"));
    optLandscape = new QRadioButton(QStringLiteral("Landscape"));
    auto* ol = new QVBoxLayout(orient);
    ol->addWidget(optPortrait);
    ol->addWidget(optLandscape);
    (modPrintState::Print().gPrintLandscape ? optLandscape : optPortrait)->setChecked(true);
    row->addWidget(orient);
    auto* copies = new QGroupBox(QStringLiteral("Copies"));
    txtCopies = new QLineEdit(QStringLiteral("1"));
    txtCopies->setObjectName(QStringLiteral("txtCopies"));
    // Every key and paste kept: Print reads the whole text and refuses it by the box's name.
    numberbox::Declare(txtCopies, QStringLiteral("Copies"), printdialog::kCopiesRange);
    (new QVBoxLayout(copies))->addWidget(txtCopies);
    row->addWidget(copies);
    left->addLayout(row);
    top->addLayout(left);
    auto* buttons = new QVBoxLayout;
    btnPrint = new QPushButton(QStringLiteral("&Print"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"));
    // Print is the dialog's default: Return in a box prints once a choice is
    // made (a default button greyed presses nothing). Neither button becomes
    // the default by the focus passing over it.
    btnPrint->setAutoDefault(false);
    btnPrint->setDefault(true);
    btnCancel->setAutoDefault(false);
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnCancel);
    // Print greyed as the dialog opens says what it waits for, on the
    // button and beside it, where a keyboard user (whom Tab takes past a
    // greyed button) reads it too.
    lblPrintWaits = new QLabel(QString::fromUtf8(kPrintWaits));
    lblPrintWaits->setObjectName(QStringLiteral("lblPrintWaits"));
    lblPrintWaits->setWordWrap(true);
    buttons->addWidget(lblPrintWaits);
    buttons->addStretch();
    top->addLayout(buttons);
    return top;
}

// What to print: the choices on their tabs, the map's scale beside the map,
// and the printout's description.
QGroupBox* frmPrint::BuildPrintWhat()
{
    auto* what = new QGroupBox(QStringLiteral("Print What:"));
    auto* wl = new QVBoxLayout(what);
    TabStrip1 = new QTabWidget;
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    QWidget* pages[4];
    QVBoxLayout* pageLayouts[4];
    const char* tabNames[4] = {"Info", "FM", "AM", "Census"};
    for (int i = 0; i < 4; ++i) {
        pages[i] = new QWidget;
        pageLayouts[i] = new QVBoxLayout(pages[i]);
        TabStrip1->addTab(pages[i], QString::fromLatin1(tabNames[i]));
    }
    QGroupBox* coverage = new QGroupBox(QStringLiteral("Standard Coverage Contours:"));
    QGroupBox* selected = new QGroupBox(QStringLiteral("Current Selected Contour:"));
    auto* cl = new QVBoxLayout(coverage);
    auto* sl = new QVBoxLayout(selected);
    pageLayouts[3]->addWidget(coverage);
    pageLayouts[3]->addWidget(selected);
    txtScale = new QLineEdit;
    txtScale->setObjectName(QStringLiteral("txtScale"));
    numberbox::Declare(txtScale, QStringLiteral("Scale"), printdialog::kScaleBoxRange);
    const QString stored = SettingsStore::instance().GetSetting(Globals().AppTitle, QStringLiteral("Map"),
                                                                QStringLiteral("gMapPrintScale"), QStringLiteral("1000000"));
    txtScale->setText(QString::number(stored.trimmed().toLongLong()));
    txtScale->installEventFilter(this);
    btnScale = new QPushButton(QStringLiteral("Current Scale"));
    // No automatic default: Return in the scale box prints, it does not
    // take the map's scale.
    btnScale->setAutoDefault(false);
    for (const Choice& c : kChoices) {
        // In AM mode the radial choice names the AM radials' content; it stays on
        // the FM tab, which AM mode refuses, as no AM radial report prints yet.
        const bool amRadial = mode_ == ModeAM && std::string(c.name) == "optHAT";
        auto* b = new QRadioButton(amRadial ? QStringLiteral("Conductivity Radial Report") : QString::fromLatin1(c.caption));
        b->setObjectName(QString::fromLatin1(c.name));
        b->setAutoExclusive(false);
        const QString item = QString::fromLatin1(c.item);
        b->setEnabled(modPrintState::PrintItemAvailable(item, mode_));
        choices[item] = b;
        // The choices are one group across the tabs, kept by hand, so the
        // arrow keys a radio group has are given to them here.
        choiceOrder_.push_back(b);
        b->installEventFilter(this);
        connect(b, &QRadioButton::clicked, this, [this, item, b] {
            for (auto& [name, other] : choices)
                other->setChecked(other == b);
            chosen_ = item;
            btnPrint->setEnabled(true);
            btnPrint->setToolTip(QString());
            lblPrintWaits->hide();
        });
        if (c.tab == 3) {
            (std::string(c.name).find("Cov") != std::string::npos ? cl : sl)->addWidget(b);
        } else if (item == QStringLiteral("Job Map")) {
            auto* h = new QHBoxLayout;
            h->addWidget(b);
            h->addWidget(new QLabel(QStringLiteral("Scale = 1 :")));
            h->addWidget(txtScale);
            pageLayouts[0]->addLayout(h);
        } else if (item == QStringLiteral("Station Table")) {
            auto* h = new QHBoxLayout;
            h->addWidget(b);
            h->addWidget(btnScale);
            pageLayouts[0]->addLayout(h);
        } else {
            pageLayouts[c.tab]->addWidget(b);
        }
    }
    const bool mapOpen = modPrintState::PrintItemAvailable(QStringLiteral("Job Map"), mode_);
    txtScale->setEnabled(mapOpen);
    btnScale->setEnabled(mapOpen && MapState().scaleDenominator > 0);
    for (auto* l : pageLayouts)
        l->addStretch();
    wl->addWidget(TabStrip1);
    auto* desc = new QGroupBox(QStringLiteral("Description"));
    txtDesc = new QLineEdit(modPrintState::Print().gPrintDescription);
    txtDesc->setObjectName(QStringLiteral("txtDesc"));
    txtDesc->setMaxLength(255);
    (new QVBoxLayout(desc))->addWidget(txtDesc);
    wl->addWidget(desc);
    return what;
}

frmPrint::frmPrint(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPrint"));
    setWindowTitle(QStringLiteral("Print"));
    mode_ = Globals().gProgramMode;
    QHBoxLayout* top = BuildPrinterAndButtons();

    QGroupBox* what = BuildPrintWhat();

    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(what);
    btnPrint->setEnabled(false);
    btnPrint->setToolTip(QString::fromUtf8(kPrintWaits));

    connect(btnPrint, &QPushButton::clicked, this, &frmPrint::btnPrint_Click);
    connect(btnCancel, &QPushButton::clicked, this, &frmPrint::btnCancel_Click);
    connect(btnScale, &QPushButton::clicked, this, &frmPrint::btnScale_Click);
    connect(TabStrip1, &QTabWidget::currentChanged, this, &frmPrint::TabStrip1_Click);

    // Where the user left it (the first time an eighth of the screen in from
    // its top-left corner).
    modUtilForm::RestoreFormPosn(this, objectName().toStdString(), false);
}

frmPrint::~frmPrint() = default;

void frmPrint::TabStrip1_Click(int index)
{
    const bool refused = (mode_ == ModeAM && index == 1) || (mode_ != ModeAM && index == 2);
    if (refused) {
        const QSignalBlocker block(TabStrip1);
        TabStrip1->setCurrentIndex(previousTab_);
        return;
    }
    previousTab_ = index;
}

bool frmPrint::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the scale box for another control of the dialog holds the typed
    // scale to the usual map range; the window losing the focus does not.
    if (watched == txtScale && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
        if (why == Qt::TabFocusReason || why == Qt::BacktabFocusReason || why == Qt::MouseFocusReason
            || why == Qt::ShortcutFocusReason || why == Qt::OtherFocusReason)
            txtScale_Validate();
    }
    if (event->type() == QEvent::KeyPress) {
        if (auto* b = qobject_cast<QRadioButton*>(watched);
            b && std::find(choiceOrder_.begin(), choiceOrder_.end(), b) != choiceOrder_.end()) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Down || key == Qt::Key_Right)
                return MoveChoice(b, 1);
            if (key == Qt::Key_Up || key == Qt::Key_Left)
                return MoveChoice(b, -1);
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool frmPrint::MoveChoice(QRadioButton* from, int step)
{
    QWidget* page = TabStrip1->currentWidget();
    std::vector<QRadioButton*> offered;
    for (QRadioButton* b : choiceOrder_)
        if (b->isEnabled() && b->isVisible() && (!page || page->isAncestorOf(b)))
            offered.push_back(b);
    const auto at = std::find(offered.begin(), offered.end(), from);
    if (at == offered.end() || offered.size() < 2)
        return true;
    const auto n = static_cast<std::ptrdiff_t>(offered.size());
    const std::ptrdiff_t to = ((at - offered.begin()) + step + n) % n;
    QRadioButton* next = offered[static_cast<std::size_t>(to)];
    next->setFocus(Qt::TabFocusReason);
    next->click();
    return true;
}

void frmPrint::txtScale_Validate()
{
    bool ok = false;
    const qlonglong v = txtScale->text().trimmed().toLongLong(&ok);
    if (!ok)
        return;   // Print names the box and its range
    if (v < printdialog::kMinTypedScale)
        txtScale->setText(QString::number(printdialog::kMinTypedScale));
    else if (v > printdialog::kMaxTypedScale)
        txtScale->setText(QString::number(printdialog::kMaxTypedScale));
}

void frmPrint::done(int r)
{
    modUtilForm::SaveFormPosn(this, objectName().toStdString(), false);
    QDialog::done(r);
}

void frmPrint::btnScale_Click()
{
    txtScale->setText(QString::number(static_cast<qlonglong>(MapState().scaleDenominator)));
}

void frmPrint::btnPrint_Click()
{
    const bool printWas = btnPrint->isEnabled();
    const bool scaleWas = btnScale->isEnabled();
    btnPrint->setEnabled(false);
    btnScale->setEnabled(false);
    bool result = false;
    try {
        printdialog::Request r;
        r.item = chosen_;
        r.mode = mode_;
        r.scaleText = txtScale->text();
        r.copiesText = txtCopies->text();
        r.description = txtDesc->text();
        r.landscape = optLandscape->isChecked();
        r.printer = Combo1->currentText();
        // The open job names the document and is where its PDF goes first.
        const QFileInfo job(Globals().gJobFilePath);
        if (!Globals().gJobFilePath.isEmpty())
            r.title = job.completeBaseName();
        QString error;
        const bool entriesOk = printdialog::CheckScale(r.scaleText).error.isEmpty()
                               && printdialog::CheckCopies(r.copiesText).error.isEmpty();
        if (entriesOk && r.printer == printdialog::kPdfFile) {
            FileDialogOptions o;
            o.title = QStringLiteral("Print to PDF File");
            o.filter = QStringLiteral("PDF File (*.pdf)|*.pdf");
            o.defaultSuffix = QStringLiteral(".pdf");
            o.parent = this;
            if (!r.title.isEmpty()) {
                o.initialFolder = job.absolutePath();
                o.fileName = r.title + QStringLiteral(".pdf");
                r.pdfPath = modFileDialogs::GetSaveToDialogAt(o);
            } else {
                r.pdfPath = modFileDialogs::GetSaveToDialog(o);
            }
        }
        printing_ = true;
        result = printdialog::RunPrint(r, error);
        printing_ = false;
        if (!error.isEmpty()) {
            MsgBox(error, vbOKOnly | vbExclamation);
            // The box refused gets the focus back, its text selected for the user to correct.
            QLineEdit* refused = !printdialog::CheckCopies(r.copiesText).error.isEmpty() ? txtCopies
                                 : !printdialog::CheckScale(r.scaleText).error.isEmpty() ? txtScale
                                                                                         : nullptr;
            if (refused) {
                refused->setFocus(Qt::OtherFocusReason);
                refused->selectAll();
            }
        }
    } catch (...) {
        printing_ = false;
        modPrintState::Print().gCancelPrint = false;
        Trap("btnPrint_Click");
    }
    if (result) {
        accept();
        return;
    }
    btnPrint->setEnabled(printWas);
    btnScale->setEnabled(scaleWas);
}

void frmPrint::btnCancel_Click()
{
    if (printing_) {
        modPrintState::Print().gCancelPrint = true;
        return;
    }
    QDialog::reject();
}

void frmPrint::reject() { btnCancel_Click(); }
