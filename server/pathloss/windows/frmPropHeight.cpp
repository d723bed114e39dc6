/*
 * Builds a dialog that turns typed metres into one antenna height and writes it straight into the
 * caller's SiteValues. A change in the AMSL or AGL box goes at once to its validator, the site box
 * when it is left; a validator that accepts a number stores it, names its box in lastEdit_ and
 * calls UpdateForm. UpdateForm reads that box again, recomputes AntAMSL and switches the OK
 * button. updating_ keeps the dialog's own text changes from passing as typing, and lastTyped_
 * tells OK which box to check once more.
 */
#include "server/pathloss/windows/frmPropHeight.h"
#include "server/pathloss/windows/ServerPlaces.h"

#include "app/core/windows/NumberBox.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/TextNumber.h"
#include "platform/ui/MsgBox.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace pathloss {

namespace {

// Doubles as a marker: the validators compare a box's text with it and pass such a box over.
const QString kNotUsed = QStringLiteral("Not Used");

// Rounds to the nearest whole metre, halves away from zero: 120.5 gives "121" and -0.5 gives "-1".
QString Whole(double v) { return QString::number(std::llround(v)); }

QLabel* Heading(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPointSize(12);
    f.setBold(true);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    return l;
}

// The object name matters: Takes picks a box's wording and limits by it, so a renamed tbxAGL would
// be given the site elevation's.
QLineEdit* Box(const char* name, QWidget* parent)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAlignment(Qt::AlignCenter);
    return b;
}

// Both ends count as inside: for 0 to 2000, 2000 passes and 2000.5 does not. NaN and the
// infinities are refused.
bool InRange(double v, double lo, double hi) { return std::isfinite(v) && v >= lo && v <= hi; }

// What each box is called and takes when its text is no number; a number outside it keeps the
// dialog's own range message.
struct BoxTakes {
    const char* name;
    numberbox::Range range;
};
// The limits repeat those the validators pass to InRange; change both together, or the two kinds
// of refusal would go by different limits.
BoxTakes Takes(const QLineEdit* box)
{
    const QString n = box->objectName();
    if (n == QLatin1String("tbxAMSL")) return {"Antenna Height Above Mean Sea-Level (meters)", {-500, 11000}};
    if (n == QLatin1String("tbxAGL")) return {"Antenna Height above Ground (meters)", {0, 2000}};
    return {"Site Elevation (meters AMSL)", {-500, 9000}};
}

}  // namespace

// Keeps a reference to values, which must outlive the dialog. The window flags ask for a title bar
// without a close button.
frmPropHeight::frmPropHeight(SiteValues& values, ElevationLookup lookup, const QString& client_app, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      v_(values),
      lookup_(std::move(lookup)),
      clientApp_(client_app)
{
    setObjectName(QStringLiteral("frmPropHeight"));
    setWindowTitle(QStringLiteral("Antenna Height:"));

    optSelectMethod[0] = new QRadioButton(QStringLiteral("Preferred Method:"), this);
    optSelectMethod[1] = new QRadioButton(QStringLiteral("Secondary Method:"), this);

    auto* left = new QWidget(this);
    fraLeftHeight = new QGroupBox(QStringLiteral("Antenna Radiation Center (meters)"), left);
    tbxAMSL = Box("tbxAMSL", fraLeftHeight);
    auto* lh = new QVBoxLayout(fraLeftHeight);
    lh->addWidget(tbxAMSL);
    lh->addWidget(new QLabel(QStringLiteral("Height Above Mean Sea-Level"), fraLeftHeight));
    auto* ll = new QVBoxLayout(left);
    ll->addWidget(Heading(QStringLiteral("Input the Antenna Height Above Mean Sea Level:"), left));
    ll->addWidget(fraLeftHeight);
    ll->addStretch();

    auto* right = new QWidget(this);
    fraSite = new QGroupBox(QStringLiteral("Site Elevation (meters AMSL)"), right);
    lblSite = new QLabel(fraSite);
    lblSite->setObjectName(QStringLiteral("lblSite"));
    lblSite->setFrameShape(QFrame::Box);
    lblSite->setAlignment(Qt::AlignCenter);
    tbxSite = Box("tbxSite", fraSite);
    cmdDigital = new QPushButton(QStringLiteral("Use DEM"), fraSite);
    cmdDigital->setToolTip(QStringLiteral("Use DEM 'Guestimate' value for AMSL."));
    // Keeps Enter for OK: a push button in a dialog is otherwise auto-default and would take Enter
    // while it has the focus.
    cmdDigital->setAutoDefault(false);
    auto* sl = new QGridLayout(fraSite);
    sl->addWidget(lblSite, 0, 0);
    sl->addWidget(cmdDigital, 0, 1);
    sl->addWidget(tbxSite, 1, 0, 1, 2);
    fraRightHeight = new QGroupBox(QStringLiteral("Antenna Radiation Center (meters)"), right);
    tbxAGL = Box("tbxAGL", fraRightHeight);
    auto* rh = new QVBoxLayout(fraRightHeight);
    rh->addWidget(tbxAGL);
    rh->addWidget(new QLabel(QStringLiteral("Height above Ground"), fraRightHeight));
    auto* rl = new QVBoxLayout(right);
    rl->addWidget(Heading(QStringLiteral(" Input the Site Elevation AMSL and the Antenna Height AGL:"), right));
    rl->addWidget(fraSite);
    rl->addWidget(fraRightHeight);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    top->addWidget(optSelectMethod[0]);
    top->addWidget(optSelectMethod[1]);
    auto* panels = new QHBoxLayout;
    left->setFixedWidth(270);
    right->setFixedWidth(270);
    panels->addWidget(left);
    panels->addWidget(right);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(panels);
    all->addLayout(buttons);
    setFixedSize(sizeHint());

    connect(optSelectMethod[0], &QRadioButton::toggled, this, [this](bool on) { if (on) SelectMethod(0); });
    connect(optSelectMethod[1], &QRadioButton::toggled, this, [this](bool on) { if (on) SelectMethod(1); });
    // textChanged fires for setText as well as for typing, so updating_ has to be up whenever the
    // code itself fills this box.
    connect(tbxAMSL, &QLineEdit::textChanged, this, [this] {
        if (updating_) return;
        lastTyped_ = tbxAMSL;
        ValidateAMSL();
    });
    connect(tbxAGL, &QLineEdit::textChanged, this, [this] {
        if (updating_) return;
        lastTyped_ = tbxAGL;
        ValidateAGL();
    });
    // The site box is taken when it is left, not on every keystroke.
    connect(tbxSite, &QLineEdit::textEdited, this, [this] { lastTyped_ = tbxSite; });
    // Enter and loss of focus both arrive here. Without the lastTyped_ test, merely passing
    // through the box would judge and apply its value.
    connect(tbxSite, &QLineEdit::editingFinished, this, [this] {
        if (lastTyped_ == tbxSite && !ValidateSite()) tbxSite->setFocus();
    });
    connect(cmdDigital, &QPushButton::clicked, this, &frmPropHeight::UseDEM);
    connect(cmdOK, &QPushButton::clicked, this, &frmPropHeight::OK);
    connect(cmdCancel, &QPushButton::clicked, this, &frmPropHeight::Cancel);

    RestorePlace(this);

    optSelectMethod[0]->setChecked(true);
    SelectMethod(0);
    updating_ = false;
    // Must come before AddNewSite, which fills the boxes from v_.
    InitializeAMSL(v_, lookup_);
    AddNewSite();
}

// Restores the earlier flag instead of clearing it, so a call from within a longer update does not
// let the textChanged handlers back in early.
void frmPropHeight::SetBox(QLineEdit* box, const QString& text)
{
    const bool was = updating_;
    updating_ = true;
    box->setText(text);
    updating_ = was;
}

// Holds updating_ up throughout, or clearing the AMSL and AGL boxes would run their handlers. OK
// starts switched off and waits for something to be typed.
bool frmPropHeight::AddNewSite()
{
    updating_ = true;
    lblSite->clear();
    tbxSite->clear();
    tbxAMSL->clear();
    tbxAGL->clear();
    cmdDigital->setEnabled(false);
    cmdOK->setEnabled(false);
    bool found = false;
    // The limit itself counts as known terrain: -500 is shown, -500.5 gives "NO DATA". The label
    // gets the terrain's value, the box the user's own, which may differ.
    if (v_.SiteElevation >= -500.0f) {
        lblSite->setText(QString::number(v_.SiteElevation));
        tbxSite->setText(QString::number(v_.UserSiteElevation));
        cmdDigital->setEnabled(true);
        found = true;
    } else {
        lblSite->setText(QStringLiteral("NO DATA"));
    }
    updating_ = false;
    return found;
}

// Only enables one side and greys the other: the texts, v_ and HeightAGL stay as they are.
void frmPropHeight::SelectMethod(int index)
{
    fraLeftHeight->setEnabled(index == 0);
    fraSite->setEnabled(index == 1);
    fraRightHeight->setEnabled(index == 1);
}

// Reads the number and leaves its range to the caller. An empty result leaves v_ untouched, so a
// half-typed "-" on the way to "-20" keeps the last accepted height in place.
std::optional<double> frmPropHeight::Typed(QLineEdit* box, bool tell)
{
    const textnumber::Reading r = textnumber::Read(box->text().toStdString());
    if (r.ok()) return r.value;
    if (tell) {
        const BoxTakes t = Takes(box);
        numberbox::Read(box, QString::fromLatin1(t.name), t.range);
    } else if (v_.SiteElevation >= -500.0f) {
        // Not taken, and OK is left to say why when it is pressed.
        cmdOK->setEnabled(true);
    }
    return std::nullopt;
}

// Runs at each change and again from OK. A blank or "Not Used" box passes without changing
// anything. Typing 12000 stores 1, 12, 120 and 1200 in turn and is refused at the last digit, with
// 1200 still in AntAMSL; the second check from OK keeps the dialog from closing on that stale
// value.
bool frmPropHeight::ValidateAMSL(bool tell)
{
    if (tbxAMSL->text().trimmed().isEmpty() || tbxAMSL->text() == kNotUsed) return true;
    const std::optional<double> typed = Typed(tbxAMSL, tell);
    if (!typed) return false;
    const double n = *typed;
    if (!InRange(n, -500.0, 11000.0)) {
        MsgBox(QStringLiteral("Antenna AMSL must be between -500 and 11,000 meters"), vbOKOnly + vbInformation,
               QStringLiteral("Value out of Range"));
        return false;
    }
    v_.AntAMSL = static_cast<float>(n);
    lastEdit_ = QStringLiteral("AMSL");
    UpdateForm();
    return true;
}

// aglWarned_ spares a message per keystroke: 250 is accepted, 2500 is told, 25000 is refused
// silently, and going back to 250 lowers the flag again.
bool frmPropHeight::ValidateAGL(bool tell)
{
    if (tbxAGL->text().trimmed().isEmpty() || tbxAGL->text() == kNotUsed) return true;
    const std::optional<double> typed = Typed(tbxAGL, tell);
    if (!typed) return false;
    const double n = *typed;
    if (!InRange(n, 0.0, 2000.0)) {
        // Told once, refused every time, until a valid height is accepted.
        if (!aglWarned_)
            MsgBox(QStringLiteral("Antenna AGL must be between 0 and 2000 meters"), vbOKOnly + vbInformation,
                   QStringLiteral("Value out of Range"));
        aglWarned_ = true;
        return false;
    }
    HeightAGL = static_cast<float>(n);
    v_.AntAMSL = HeightAGL + (optSelectMethod[0]->isChecked() ? v_.SiteElevation : v_.UserSiteElevation);
    lastEdit_ = QStringLiteral("AGL");
    UpdateForm();
    aglWarned_ = false;
    return true;
}

bool frmPropHeight::ValidateSite()
{
    if (tbxSite->text().trimmed().isEmpty() || tbxSite->text() == kNotUsed) return true;
    const std::optional<double> typed = Typed(tbxSite, true);
    if (!typed) return false;
    const double n = *typed;
    if (!InRange(n, -500.0, 9000.0)) {
        MsgBox(QStringLiteral("Site elevation must be between -500 and 9000 meters"), vbOKOnly + vbInformation,
               QStringLiteral("Value out of Range"));
        return false;
    }
    v_.UserSiteElevation = static_cast<float>(n);
    v_.AntAMSL = v_.UserSiteElevation + HeightAGL;
    // The rounded text decides in the end where terrain is known, as UpdateForm reads the box
    // again: 120.6 is stored first, the box becomes "121", and with HeightAGL at 30 AntAMSL ends
    // as 151, not 150.6.
    SetBox(tbxSite, Whole(n));
    lastEdit_ = QStringLiteral("SITE");
    UpdateForm();
    return true;
}

void frmPropHeight::UpdateForm()
{
    // -999 is the mark Cancel leaves, and the form then stays as it is; other elevations below
    // -500 turn OK off in the next step.
    if (updating_ || v_.SiteElevation == -999.0f) return;
    if (v_.SiteElevation < -500.0f) {
        cmdOK->setEnabled(false);
        lastEdit_.clear();
        return;
    }
    QLineEdit* named = lastEdit_ == QLatin1String("AMSL")  ? tbxAMSL
                       : lastEdit_ == QLatin1String("AGL") ? tbxAGL
                       : lastEdit_ == QLatin1String("SITE") ? tbxSite
                                                            : nullptr;
    if (!named) {
        cmdOK->setEnabled(false);
        lastEdit_.clear();
        return;
    }
    if (!named->text().trimmed().isEmpty()) {
        // Raised before the setText calls below, whose textChanged would otherwise put the wrong
        // box in lastTyped_. Each way out from here has to lower it again, or later typing would
        // be ignored.
        updating_ = true;
        const textnumber::Reading r = textnumber::Read(named->text().toStdString());
        const double n = r.value;
        if (!r.ok() || std::fabs(n) > std::numeric_limits<float>::max()) {
            updating_ = false;
            cmdOK->setEnabled(false);
            lastEdit_.clear();
            return;
        }
        if (named == tbxAMSL) {
            v_.AntAMSL = static_cast<float>(n);
            tbxAGL->setText(kNotUsed);
            tbxSite->setText(kNotUsed);
        } else if (named == tbxAGL) {
            HeightAGL = static_cast<float>(n);
            // The sum takes the stored UserSiteElevation, not the text of tbxSite: 120 with 30
            // above ground gives 150.
            v_.AntAMSL = HeightAGL + v_.UserSiteElevation;
            tbxAMSL->setText(kNotUsed);
        } else {
            v_.UserSiteElevation = static_cast<float>(n);
            v_.AntAMSL = v_.UserSiteElevation + HeightAGL;
            tbxAMSL->setText(kNotUsed);
        }
        cmdOK->setEnabled(true);
    }
    lastEdit_.clear();
    if (tbxAMSL->text() == kNotUsed && tbxAGL->text() == kNotUsed && tbxSite->text() == kNotUsed)
        cmdOK->setEnabled(false);
    updating_ = false;
}

// setText does not emit textEdited, so lastTyped_ is set by hand here; without that, neither
// leaving the box nor OK would know that the offered elevation is still to be taken into
// UserSiteElevation.
void frmPropHeight::UseDEM()
{
    SetBox(tbxSite, lblSite->text());
    SetBox(tbxSite, Whole(v_.SiteElevation));
    lastTyped_ = tbxSite;  // taken over when the box is next left (or at OK)
    UpdateForm();
}

void frmPropHeight::OK()
{
    // The box being left is checked first; a refused value keeps the dialog open.
    if (lastTyped_ == tbxAMSL && !ValidateAMSL(true)) return;
    if (lastTyped_ == tbxAGL && !ValidateAGL(true)) return;
    if (lastTyped_ == tbxSite && !ValidateSite()) return;
    // Looked at after the validators, because they can switch the button: with an elevation of
    // -600 UpdateForm turns it off, and the dialog stays open.
    if (!cmdOK->isEnabled()) return;
    pathloss::SavePlace(this);
    accept();
}

void frmPropHeight::Cancel()
{
    v_.SiteElevation = -999.0f;
    hide();
    setResult(QDialog::Rejected);
    // Calls the base class by name: this class's own reject leads back to Cancel and would recurse
    // without end.
    QDialog::reject();
}

void frmPropHeight::reject() { Cancel(); }

}  // namespace pathloss
