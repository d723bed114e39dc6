#include "app/terrain/windows/frmHAAT.h"
#include "app/core/windows/LinkedControls.h"

#include "app/core/BasicVal.h"
#include "app/core/modErrorTrap.h"
#include "app/core/windows/NumberBox.h"
#include "app/core/windows/modUtilForm.h"
#include "app/jobs/FMClassLookup.h"
#include "app/terrain/TerrainUi.h"
#include "app/terrain/windows/HaatDialog.h"
#include "app/terrain/windows/TerrainForms.h"
#include "app/terrain/windows/frmPickRadials.h"
#include "app/terrain/modPropagation.h"
#include "platform/geodata/RasterGrid.h"
#include "platform/tools/NumericLocale.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/windows/WaitsFor.h"

#include <QCloseEvent>
#include <QEvent>
#include <QGridLayout>

#include <cmath>
#include <stdexcept>
#include <utility>

namespace {

constexpr const char* kName = "frmHAAT";

void Trap(const char* procedure)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string(kName) + ":" + procedure + ":1", show, std::current_exception());
}

// "###0" of a value rounded to whole metres, halves to even.
QString Whole(double v) { return QString::number(static_cast<long long>(std::nearbyint(v))); }

}  // namespace

frmHAAT::frmHAAT(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::fromLatin1(kName));
    setWindowTitle(QStringLiteral("Site Elevation"));
    auto* grid = new QGridLayout(this);

    auto* Frame1 = new QGroupBox(QStringLiteral("Terrain Elevation (meters AMSL)"), this);
    auto* g1 = new QGridLayout(Frame1);
    lblHAT = new QLabel(Frame1);
    g1->addWidget(lblHAT, 0, 0);
    g1->addWidget(new QLabel(QStringLiteral("Height of Average Terrain"), Frame1), 0, 1);
    grid->addWidget(Frame1, 0, 0, 1, 2);

    auto* Frame4 = new QGroupBox(QStringLiteral("Input the Site Elevation in meters AMSL:"), this);
    auto* g4 = new QGridLayout(Frame4);
    auto* Frame3 = new QGroupBox(QStringLiteral("Site Elevation (meters AMSL)"), Frame4);
    auto* g3 = new QGridLayout(Frame3);
    lblSite = new QLabel(Frame3);
    tbxSite = new QLineEdit(Frame3);
    cmdDigital = new QPushButton(QStringLiteral("Copy"), Frame3);
    g3->addWidget(lblSite, 0, 0);
    g3->addWidget(new QLabel(QStringLiteral("Computer Generated"), Frame3), 0, 1);
    g3->addWidget(cmdDigital, 0, 2);
    g3->addWidget(tbxSite, 1, 0);
    g3->addWidget(new QLabel(QStringLiteral("Manual"), Frame3), 1, 1);
    g4->addWidget(Frame3, 0, 0, 1, 2);
    cmdWarn = new QPushButton(QStringLiteral("73.312(d)"), Frame4);
    g4->addWidget(new QLabel(QStringLiteral("Important Notice!"), Frame4), 1, 0);
    g4->addWidget(cmdWarn, 1, 1);
    grid->addWidget(Frame4, 1, 0, 1, 2);

    auto* Frame5 = new QGroupBox(QStringLiteral("Input the Desired Antenna Height in meters:"), this);
    auto* g5 = new QGridLayout(Frame5);
    Frame2 = new QGroupBox(QStringLiteral("Antenna Elevation (meters)"), Frame5);
    auto* g2 = new QGridLayout(Frame2);
    tbxAGL = new QLineEdit(Frame2);
    tbxAMSL = new QLineEdit(Frame2);
    tbxHAAT = new QLineEdit(Frame2);
    cmdRef = new QPushButton(QStringLiteral("Reference"), Frame2);
    g2->addWidget(tbxAGL, 0, 0);
    g2->addWidget(new QLabel(QStringLiteral("Height above Ground"), Frame2), 0, 1);
    g2->addWidget(tbxAMSL, 1, 0);
    g2->addWidget(new QLabel(QStringLiteral("Height Above Mean Sea-Level"), Frame2), 1, 1);
    g2->addWidget(tbxHAAT, 2, 0);
    g2->addWidget(new QLabel(QStringLiteral("Height Above Average Terrain"), Frame2), 2, 1);
    g2->addWidget(cmdRef, 3, 0);
    g2->addWidget(new QLabel(QStringLiteral("Reference Height for Class"), Frame2), 3, 1);
    g5->addWidget(Frame2, 0, 0);
    grid->addWidget(Frame5, 2, 0, 1, 2);
    lblAGL = new QLabel(this);
    grid->addWidget(lblAGL, 3, 0, 1, 2);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Return in a box is OK's, not "Copy"'s, the dialog's first button.
    cmdOK->setDefault(true);
    grid->addWidget(cmdOK, 4, 0);
    grid->addWidget(cmdCancel, 4, 1);
    auto* waits = new QLabel(this);
    waits->setObjectName(QStringLiteral("lblOKWaits"));
    grid->addWidget(waits, 5, 0, 1, 2);
    waitsfor::Say(cmdOK, waits, [this] {
        if (Site_AMSL < -500 || Site_HAT < -500)
            return QStringLiteral("The site has no terrain data here: no height can be taken.");
        return QStringLiteral("Type the antenna's height above ground, above mean sea level or above average terrain, "
                              "with a point for the decimals.");
    });
    for (auto [w, name] : {std::pair<QWidget*, const char*>{tbxSite, "tbxSite"}, {tbxAGL, "tbxAGL"},
                           {tbxAMSL, "tbxAMSL"}, {tbxHAAT, "tbxHAAT"}, {cmdDigital, "cmdDigital"},
                           {cmdWarn, "cmdWarn"}, {cmdRef, "cmdRef"}, {cmdOK, "cmdOK"}, {cmdCancel, "cmdCancel"}})
        w->setObjectName(QString::fromLatin1(name));
    // One antenna's height above the ground, the sea and the average
    // terrain: each box worked out from the one typed in.
    linkedcontrols::DeclareFollows(tbxAGL, {QStringLiteral("tbxAMSL"), QStringLiteral("tbxHAAT")});
    linkedcontrols::DeclareFollows(tbxAMSL, {QStringLiteral("tbxAGL"), QStringLiteral("tbxHAAT")});
    linkedcontrols::DeclareFollows(tbxHAAT, {QStringLiteral("tbxAGL"), QStringLiteral("tbxAMSL")});
    // The ranges the boxes' own checks hold as they are typed in, read again
    // by OK, which may be pressed on a text no check took.
    numberbox::Declare(tbxSite, QStringLiteral("Site Elevation (meters AMSL)"), modPropagation::kSiteElevation_m);
    numberbox::Declare(tbxAGL, QStringLiteral("Height above Ground"), modPropagation::kAntennaAgl_m);
    numberbox::Declare(tbxAMSL, QStringLiteral("Height Above Mean Sea-Level"), modPropagation::kAntennaAmsl_m);
    numberbox::Declare(tbxHAAT, QStringLiteral("Height Above Average Terrain"), modPropagation::kAntennaHaat_m);

    // A change runs the box's check at once; leaving the box runs it again
    // and keeps the focus there while the value is out of range.
    auto wire = [this](QLineEdit* box, bool (frmHAAT::*validate)()) {
        connect(box, &QLineEdit::textChanged, this, [this, validate] {
            if (!updating_)
                (this->*validate)();
        });
        connect(box, &QLineEdit::editingFinished, this, [this, box, validate] {
            if (takingFocusBack_)
                return;
            if (!(this->*validate)())
                TakeFocusBack(box);
        });
    };
    for (QLineEdit* box : {tbxAGL, tbxAMSL, tbxHAAT})
        box->installEventFilter(this);
    wire(tbxAGL, &frmHAAT::tbxAGL_Validate);
    wire(tbxAMSL, &frmHAAT::tbxAMSL_Validate);
    wire(tbxHAAT, &frmHAAT::tbxHAAT_Validate);
    connect(tbxSite, &QLineEdit::textChanged, this, [this] { Frame2->setEnabled(!tbxSite->text().trimmed().isEmpty()); });
    connect(tbxSite, &QLineEdit::editingFinished, this, [this] {
        // Leaving the box without typing in it is no new site elevation: OK
        // stays as it was (it would be disabled by the very click on it).
        if (!tbxSite->isModified() || takingFocusBack_)
            return;
        if (!tbxSite_Validate())
            TakeFocusBack(tbxSite);
        else
            tbxSite->setModified(false);
    });
    connect(cmdDigital, &QPushButton::clicked, this, [this] { cmdDigital_Click(); });
    connect(cmdRef, &QPushButton::clicked, this, [this] { cmdRef_Click(); });
    connect(cmdWarn, &QPushButton::clicked, this, [this] { cmdWarn_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

frmHAAT::~frmHAAT() { Form_Unload(); }

std::function<void(frmHAAT&)>& frmHAAT::ModalDriverForTesting()
{
    static std::function<void(frmHAAT&)> driver;
    return driver;
}

int frmHAAT::TerrainCode()
{
    const int code = modPropagation::RoundHalfEven(
        modPropagation::ContourNumber(QStringLiteral("Con_TRes"), 1));
    if (code < 0)
        return 0;
    // The 1" and 3" sources the contour options offer are read as chosen.
    if (code <= 3 || code == 7 || code == 8 || code == 9)
        return code;
    return 3;
}

int frmHAAT::ReferenceHaat(const QString& fmClass)
{
    // Rows: Unknown, L2, L1, A3, A1, A, AA, B1, B, C3, C2, C1, C0, C, D, DM,
    // DX, DB (class number + 1).
    static const int ref[18] = {0, 30, 30, 100, 0, 100, 100, 100, 150, 100, 150, 299, 450, 600, 30, 0, 0, 0};
    const int row = ClassStrToNum(fmClass.trimmed()) + 1;
    return row >= 0 && row < 18 ? ref[row] : 0;
}

void frmHAAT::Form_Load()
{
    try {
        LoadFormPlace(*this, kName);
        Frame2->setEnabled(false);
        loaded_ = true;
        updating_ = false;
        if (!NewSite()) {
            Site_AMSL = -999;
        } else if (own_) {
            // The job's own station: its site's computed elevation and its
            // antenna, which the user may still change.
            if (cmdDigital->isEnabled())
                cmdDigital_Click();
            TakeOwnAntenna();
        }
    } catch (...) {
        Trap("Form_Load");
    }
}

bool frmHAAT::NewSite()
{
    try {
        for (QLabel* l : {lblSite, lblHAT, lblAGL})
            l->clear();
        updating_ = true;
        for (QLineEdit* b : {tbxSite, tbxHAAT, tbxAMSL, tbxAGL})
            b->clear();
        updating_ = false;
        cmdDigital->setEnabled(false);
        cmdOK->setEnabled(false);
        const int code = TerrainCode();
        double lat = 0, lon = 0;
        if (TerrainUi().jobCentre) {
            if (const auto c = TerrainUi().jobCentre()) {
                lat = c->ToNad83().Lat();
                lon = c->ToNad83().Lon();
            }
        }
        own_.reset();
        if (TerrainUi().ownAntenna)
            own_ = TerrainUi().ownAntenna(lat, lon);
        Site_AMSL = modPropagation::GetAMSL(lat, lon, static_cast<std::int16_t>(code));
        ScheduleTerrainNotices();
        if (Site_AMSL == modPropagation::kNoData) {
            lblSite->setText(QStringLiteral("NO DATA"));
        } else {
            lblSite->setText(QString::number(Site_AMSL, 'g', 7));
            cmdDigital->setEnabled(true);
        }
        RasterGrid* reader = modPropagation::ComputationReaderFor(code);
        if (!reader)
            throw std::runtime_error("No terrain reader for source " + std::to_string(code));
        const QString cls = TerrainUi().proposedClass ? TerrainUi().proposedClass() : QString();
        std::int16_t n = cls == QLatin1String("DX") ? 12 : 8;
        for (;;) {
            rads_ = {};
            Site_HAT = modPropagation::HAT_N_Rads(lat, lon, *reader, n, rads_);
            if (Site_HAT == -999.0f || Site_HAT == modPropagation::kNoData) {
                lblHAT->setText(QStringLiteral("Unknown"));
                return false;
            }
            if (Site_HAT == -508.0f)
                n = 8;
            else if (Site_HAT == -512.0f)
                n = 12;
            else
                break;
        }
        gHATRadInfo.assign(rads_.begin(), rads_.begin() + n);
        lblHAT->setText(QString::number(Site_HAT, 'f', 1));
        return true;
    } catch (...) {
        Trap("NewSite");
        return false;
    }
}

// Two boxes both holding a refused text would otherwise take the focus from
// each other without end, each leaving check setting off the other's.
void frmHAAT::TakeFocusBack(QLineEdit* box)
{
    const bool was = takingFocusBack_;
    takingFocusBack_ = true;
    box->setFocus();
    takingFocusBack_ = was;
}

void frmHAAT::WriteBox(QLineEdit* box, float value) { box->setText(Whole(value)); }

void frmHAAT::updateForm()
{
    if (updating_ || Site_AMSL == -999.0f)
        return;
    bool ok = true;
    try {
        if (Site_AMSL < -500 || Site_HAT < -500) {
            ok = false;
        } else if (lastBox_ == QLatin1String("HAAT") || lastBox_ == QLatin1String("AMSL") ||
                   lastBox_ == QLatin1String("AGL")) {
            updating_ = true;
            if (lastBox_ == QLatin1String("HAAT") && !tbxSite->text().trimmed().isEmpty()) {
                haat_ = static_cast<float>(modPropagation::TextNumber(tbxHAAT->text()).value_or(0.0));
                Ant_AMSL = haat_ + Site_HAT;
                Ant_AGL = Ant_AMSL - Site_AMSL;
                WriteBox(tbxAGL, Ant_AGL);
                WriteBox(tbxAMSL, Ant_AMSL);
            } else if (lastBox_ == QLatin1String("AMSL") && !tbxAMSL->text().trimmed().isEmpty()) {
                Ant_AMSL = static_cast<float>(modPropagation::TextNumber(tbxAMSL->text()).value_or(0.0));
                haat_ = Ant_AMSL - Site_HAT;
                Ant_AGL = Ant_AMSL - Site_AMSL;
                WriteBox(tbxAGL, Ant_AGL);
                WriteBox(tbxHAAT, haat_);
            } else if (lastBox_ == QLatin1String("AGL") && !tbxAGL->text().trimmed().isEmpty()) {
                Ant_AGL = static_cast<float>(modPropagation::TextNumber(tbxAGL->text()).value_or(0.0));
                Ant_AMSL = Ant_AGL + Site_AMSL;
                haat_ = Ant_AMSL - Site_HAT;
                WriteBox(tbxAMSL, Ant_AMSL);
                WriteBox(tbxHAAT, haat_);
            }
            if (!std::isfinite(Ant_AMSL) || !std::isfinite(Ant_AGL) || !std::isfinite(haat_))
                ok = false;
        } else {
            ok = false;
        }
    } catch (...) {
        ok = false;
    }
    if (ok)
        cmdOK->setEnabled(true);
    else
        cmdOK->setEnabled(false);
    lastBox_.clear();
    updating_ = false;
}

bool frmHAAT::ValidateBox(QLineEdit* box, const numberbox::Range& range, const char* name, bool once)
{
    try {
        if (box->text().trimmed().isEmpty())
            return true;
        // OK waits for a number written with a point; the other boxes show
        // what they showed when the user entered this one.
        if (HasDecimalComma(box->text())) {
            if (refused_ != box->text()) {
                refused_ = box->text();
                RefuseDecimalComma(box->text(), windowTitle());
            }
            RestoreAntenna(box);
            cmdOK->setEnabled(false);
            return false;
        }
        refused_.clear();
        // The text the box held when the user entered it, given back (a
        // refused entry undone): the antenna as it stood then. Computed again
        // from the rounded text, it would move the other boxes by a metre.
        if (entered_ && entered_->box == box && box->text() == entered_->TextOf(box, tbxAGL, tbxAMSL)) {
            RestoreAntenna(box);
            cmdOK->setEnabled(entered_->okEnabled);
            return true;
        }
        // A text that is not one number ("12abc", "2OOO") moves no other box; OK refuses it by
        // the box's caption.
        const std::optional<double> typed = modPropagation::TextNumber(box->text());
        if (!typed)
            return true;
        const double v = *typed;
        if (v < range.least || v > range.most) {
            if (!once || !aglWarned_)
                // Named as the box's caption names it, so the user knows which box to mend.
                MsgBox(QStringLiteral("Antenna %1 must be between %2 and %3 meters")
                           .arg(numberbox::DeclaredOf(box) ? numberbox::DeclaredOf(box)->boxName : QString::fromLatin1(name))
                           .arg(range.least)
                           .arg(range.most),
                       vbInformation, QStringLiteral("Value out of Range"));
            if (once)
                aglWarned_ = true;
            return false;
        }
        if (once)
            aglWarned_ = false;
        lastBox_ = QString::fromLatin1(name);
        updateForm();
        return true;
    } catch (...) {
        Trap("Validate");
        return false;
    }
}

bool frmHAAT::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn)
        for (QLineEdit* box : {tbxAGL, tbxAMSL, tbxHAAT})
            if (watched == box && !updating_)
                entered_ = Antenna{box,     tbxAGL->text(), tbxAMSL->text(), tbxHAAT->text(), Ant_AMSL, Ant_AGL,
                                   haat_,   cmdOK->isEnabled()};
    return QDialog::eventFilter(watched, event);
}

void frmHAAT::RestoreAntenna(const QLineEdit* refusedIn)
{
    if (!entered_ || entered_->box != refusedIn)
        return;
    const bool was = updating_;
    updating_ = true;
    for (auto [box, text] : {std::pair{tbxAGL, entered_->agl}, std::pair{tbxAMSL, entered_->amsl},
                             std::pair{tbxHAAT, entered_->haat}})
        if (box != refusedIn)
            box->setText(text);
    Ant_AMSL = entered_->antAMSL;
    Ant_AGL = entered_->antAGL;
    haat_ = entered_->haat_m;
    updating_ = was;
}

bool frmHAAT::tbxAGL_Validate()
{
    return ValidateBox(tbxAGL, modPropagation::kAntennaAgl_m, "AGL", true);
}

bool frmHAAT::tbxAMSL_Validate()
{
    return ValidateBox(tbxAMSL, modPropagation::kAntennaAmsl_m, "AMSL", false);
}

bool frmHAAT::tbxHAAT_Validate()
{
    return ValidateBox(tbxHAAT, modPropagation::kAntennaHaat_m, "HAAT", false);
}

bool frmHAAT::tbxSite_Validate()
{
    bool ok = true;
    try {
        // Left as OK reads it: a text that is no elevation of the box's
        // range (emptied, no number, past it) is refused by its caption.
        if (const std::optional<double> v = numberbox::Read(tbxSite)) {
            Site_AMSL = static_cast<float>(*v);
            tbxSite->setText(Whole(*v));
        } else {
            ok = false;
        }
    } catch (...) {
        Trap("tbxSite_Validate");
        ok = false;
    }
    updateForm();
    return ok;
}

void frmHAAT::cmdDigital_Click()
{
    try {
        tbxSite->setText(lblSite->text());
        Site_AMSL = static_cast<float>(Val(lblSite->text()));
        tbxSite->setText(Whole(Site_AMSL));
        updateForm();
    } catch (...) {
        Trap("cmdDigital_Click");
    }
}

bool frmHAAT::TakeOwnAntenna()
{
    if (!own_ || (!own_->amsl_m && !own_->agl_m))
        return false;
    QLineEdit* box = own_->amsl_m ? tbxAMSL : tbxAGL;
    WriteBox(box, own_->amsl_m ? *own_->amsl_m : *own_->agl_m);
    // The box may already show it, and then its change event does not run.
    lastBox_ = own_->amsl_m ? QStringLiteral("AMSL") : QStringLiteral("AGL");
    updateForm();
    return true;
}

void frmHAAT::cmdRef_Click()
{
    try {
        if (TakeOwnAntenna())
            return;
        const QString cls = TerrainUi().proposedClass ? TerrainUi().proposedClass() : QString();
        tbxHAAT->setText(QString::number(ReferenceHaat(cls)));
        lastBox_ = QStringLiteral("HAAT");
        updateForm();
        // On a site well above its average terrain the class's reference
        // height lies below the ground: the antenna goes on the ground
        // instead, the lowest height that can be built.
        if (Site_AMSL >= -500 && Site_HAT >= -500 && !tbxSite->text().trimmed().isEmpty() && Ant_AGL < 0) {
            tbxAGL->setText(QStringLiteral("0"));
            lastBox_ = QStringLiteral("AGL");
            updateForm();
        }
    } catch (...) {
        Trap("cmdRef_Click");
    }
}

void frmHAAT::cmdWarn_Click()
{
    MsgBox(QStringLiteral("73.312(d)\n ...The height above mean sea level of the antenna site must be obtained\n"
                          " MANUALLY using appropriate topographic maps."),
           vbInformation, QStringLiteral("73.312(d)"));
}

void frmHAAT::cmdOK_Click()
{
    // The boxes are checked as they change and as they are left, but OK can
    // be pressed on a text no check took: an empty box, "12abc", a "nan"
    // whose first letters were read as 0 while it was typed.
    if (!numberbox::Read(tbxSite))
        return;
    if (tbxSite->isModified()) {
        // A site typed and not yet left: taken now, the antenna kept at its
        // height above ground and the other heights shown again before OK
        // closes on them.
        if (!tbxSite_Validate()) {
            tbxSite->setFocus();
            return;
        }
        tbxSite->setModified(false);
        if (numberbox::Refusal(tbxAGL->text(), QString(), modPropagation::kAntennaAgl_m) == std::nullopt) {
            lastBox_ = QStringLiteral("AGL");
            updateForm();
        }
        tbxAGL->setFocus();
        return;
    }
    // A height above ground computed below 0 from the other two boxes is
    // told as such; one typed there was refused as it was typed, and is
    // read (and refused by its caption) last.
    if (!numberbox::Read(tbxAMSL) || !numberbox::Read(tbxHAAT))
        return;
    if (Ant_AGL < -0.5f) {
        MsgBox(QStringLiteral("Antenna is below ground level!"), vbExclamation, QStringLiteral("Data Error"));
        return;
    }
    if (!numberbox::Read(tbxAGL))
        return;
    hide();
}

void frmHAAT::cmdCancel_Click()
{
    Site_AMSL = -999;
    hide();
}

void frmHAAT::reject() { cmdCancel_Click(); }

void frmHAAT::closeEvent(QCloseEvent* e)
{
    Site_AMSL = -999;
    QDialog::closeEvent(e);
}

void frmHAAT::Form_Unload()
{
    if (!loaded_)
        return;
    loaded_ = false;
    try {
        UnloadFormPlace(*this, kName);
    } catch (...) {
        Trap("Form_Unload");
    }
}

void frmHAAT::ShowModal()
{
    Form_Load();
    // Activation: a dialog whose loading ended cancelled closes at once.
    if (Site_AMSL == -999.0f || frmPickRadials::Result == QLatin1String("Cancel")) {
        Site_AMSL = -999;
        return;
    }
    RunModal(*this, ModalDriverForTesting());
}
