/*
 * Builds and runs the modal question for a proposed station's antenna and power, and keeps the
 * answers for the caller to read after it closes. The constructor lays out the frames with
 * inherited helpers, wires the handlers and ends in Form_Load, which sets the class limits and
 * starts on an omni antenna. The handlers then keep power, rotation and pattern reference current,
 * and OK reads the number boxes once more before it fixes the result. The pattern values are no
 * members; they live in contourmgr::gAntPattern.
 */
#include "app/contours/manager/frmContourJCDetails.h"

#include "app/contours/FMClassTable.h"
#include "app/contours/manager/ContourCompanion.h"
#include "app/contours/manager/ContourManager.h"
#include "app/contours/manager/ModalDialog.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modLookupTables.h"
#include "app/core/windows/NumberBox.h"
#include "app/core/windows/modUtilForm.h"
#include "app/terrain/modPropagation.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

void Trap(const char* procedure) { companion::Trap("frmContourJCDetails", procedure); }

// RoundPower's text read back as a number; nullopt when it gave none.
std::optional<float> RoundedPower(float kW)
{
    const QString t = modPropagation::RoundPower(kW);
    bool ok = false;
    const float v = t.trimmed().toFloat(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

// The FM class table's ERP; a rotation is a bearing in whole degrees.
constexpr numberbox::Range kJCErpKw = kFMErp_kW;
constexpr numberbox::Range kJCRotation{0, 359, false, true};

}  // namespace

frmContourJCDetails::frmContourJCDetails(float haatM, const QString& proposedClass, QWidget* parent)
    : JobCentreDialog(parent, "frmContourJCDetails"), haat_(haatM), proposedClass_(proposedClass)
{
    // Only a title is asked for, without a close button, so the dialog is left by OK, Cancel or
    // Esc.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    QGroupBox* fraOmni = AntennaKindBox("Antenna is:", false);
    PatternFrame(false);
    txtRotation->setAlignment(Qt::AlignCenter);
    // Digits only, as the key filter of whole-number boxes.
    numberbox::Declare(txtRotation, QStringLiteral("Rotation"), kJCRotation);

    QVBoxLayout* le = nullptr;
    // ErpBox hands back its layout through le, which the lines below fill from top to bottom.
    QGroupBox* fraErp = ErpBox(le);
    lblClassMax = new QLabel(fraErp);
    lblClassMin = new QLabel(fraErp);
    le->addWidget(lblClassMax);
    le->addWidget(tbxERP);
    numberbox::Declare(tbxERP, QStringLiteral("ERP (kW)"), kJCErpKw);
    le->addWidget(lblClassMin);

    QVBoxLayout* buttons = OkCancelColumn();
    auto* grid = new QGridLayout(this);
    grid->addWidget(fraOmni, 0, 0);
    grid->addWidget(fraErp, 0, 1);
    grid->addLayout(buttons, 0, 2, 2, 1);
    grid->addWidget(fraAnt, 1, 0, 1, 2);

    // setChecked does not emit clicked, which is why Form_Load calls optOmni_Click itself.
    for (int i = 0; i < 2; ++i)
        connect(optOmni[static_cast<std::size_t>(i)], &QRadioButton::clicked, this, [this, i] { optOmni_Click(i); });
    connect(cmdViewAnts, &QPushButton::clicked, this, &frmContourJCDetails::cmdViewAnts_Click);
    connect(tbxERP, &QLineEdit::textChanged, this, &frmContourJCDetails::tbxERP_Change);
    connect(txtRotation, &QLineEdit::textChanged, this, &frmContourJCDetails::txtRotation_Change);
    Form_Load();
}

frmContourJCDetails::~frmContourJCDetails() { companion::KeepPlace(this, "frmContourJCDetails", false, nullptr); }

void frmContourJCDetails::ShowModal() { contourmgr::ShowModalDialog(*this); }

void frmContourJCDetails::Form_Load()
{
    try {
        companion::MoveToKept(this, "frmContourJCDetails");
        cmdOK->setEnabled(false);
        fraAnt->setEnabled(false);
        lblAntPat->setText(QStringLiteral("Omni"));
        patternRef_ = QString::number(contourmgr::gAntPattern()[0]);
        optOmni[1]->setChecked(true);
        optOmni_Click(1);
        result_.clear();

        const int c = ClassStrToNum(proposedClass_.trimmed());
        const std::optional<FMClassInfo> row = FMClassRow(c);
        hasClassRow_ = row.has_value();
        // A translator's limit comes from the HAAT table of 47 CFR 74.1235(b),
        // in watts.
        const float bound = c == 15 ? GetDXmERP(haat_) / 1000.0f : GetMaxERP(c, 250, haat_, 0);
        // The smaller of the bound and the table's figure counts: a bound of 0.25 kW against a
        // table maximum of 6 kW gives 0.25 before rounding. Without a row both limits stay 0 and
        // hasClassRow_ turns the red marking off.
        if (row) {
            classMax_ = RoundedPower(std::min(bound, row->MaxERP)).value_or(0.0f);
            classMin_ = RoundedPower(std::min(bound, row->MinERP)).value_or(0.0f);
        }
        lblClassMax->setText(QStringLiteral("Max ERP:") + contourmgr::VbFormat(classMax_, QStringLiteral("##0.0##kW")));
        lblClassMin->setText(QStringLiteral("Min ERP:") + contourmgr::VbFormat(classMin_, QStringLiteral("##0.0##kW")));
        tbxERP->setText(contourmgr::VbFormat(classMax_, QStringLiteral("##0.0##")));
        tbxERP_Change();
    } catch (...) {
        Trap("Form_Load");
    }
}

// Element 0 is skipped, being the pattern's number and not a field value. One zero or negative
// value is enough to fail the pattern.
bool frmContourJCDetails::isAPatOK() const
{
    const auto& p = contourmgr::gAntPattern();
    return std::all_of(p.begin() + 1, p.end(), [](float v) { return v > 0; });
}

void frmContourJCDetails::optOmni_Click(int index)
{
    try {
        optOmni[static_cast<std::size_t>(index)]->setChecked(true);
        // More than looks depend on this: cmdOK_Click reads the rotation only while the frame is
        // enabled.
        fraAnt->setEnabled(index == 0);
        if (index == 1) {
            lblAntPat->setText(QStringLiteral("Omni"));
            cmdOK->setEnabled(true);
        } else {
            cmdOK->setEnabled(isAPatOK());
            // fileName() returns a text without a slash unchanged, so a pattern number shows as it
            // is.
            lblAntPat->setText(QFileInfo(patternRef_).fileName());
        }
    } catch (...) {
        Trap("optOmni_Click");
    }
}

// Runs the pattern editor with this dialog's name in gCallingForm and puts the earlier name back
// on either way out. Without a result the pattern, label and OK button stay as they were.
void frmContourJCDetails::cmdViewAnts_Click()
{
    QString& caller = Globals().gCallingForm;
    const QString kept = caller;
    try {
        caller = QStringLiteral("frmContourJCDetails");
        if (const auto r = contourmgr::EditAntPattern()) {
            patternRef_ = QString::number(r->selPatNumber);
            antRot_ = r->ant_rot;
            auto& p = contourmgr::gAntPattern();
            // The copy starts at element 1, so the shared array must hold at least one element
            // more than APat.
            std::copy(r->APat.begin(), r->APat.end(), p.begin() + 1);
            cmdOK->setEnabled(isAPatOK());
            lblAntPat->setText(r->ant);
        }
    } catch (...) {
        caller = kept;
        Trap("cmdViewAnts_Click");
        return;
    }
    caller = kept;
}

// The red is only a mark; this handler leaves OK alone. The limits have a tenth of slack: with a
// class maximum of 6 kW, 6.5 stays black and 7 turns red. A text that gives no power leaves fErp_
// as it was, and the colour follows that earlier power.
void frmContourJCDetails::tbxERP_Change()
{
    try {
        bool ok = false;
        const float typed = tbxERP->text().trimmed().toFloat(&ok);
        // Only a power is rounded: "-5" on its way, or 0, is none (rounding it overflowed the
        // rounding's steps); OK refuses it by the box's name.
        if (ok && typed > 0)
            if (const auto v = RoundedPower(typed))
                fErp_ = *v;
        // No class row, no limits to hold the power against.
        const bool outside = hasClassRow_ && (fErp_ > static_cast<float>(1.1f * classMax_) ||
                                              fErp_ < static_cast<float>(0.9f * classMin_));
        QPalette pal = tbxERP->palette();
        pal.setColor(QPalette::Text, outside ? QColor(255, 0, 0) : QColor(0, 0, 0));
        tbxERP->setPalette(pal);
    } catch (...) {
        Trap("tbxERP_Change");
    }
}

void frmContourJCDetails::txtRotation_Change()
{
    try {
        const QString t = txtRotation->text();
        // A text that is not one number keeps the rotation; OK refuses it by the box's name.
        const std::optional<double> typed = t.isEmpty() ? std::optional<double>(0.0) : modPropagation::TextNumber(t);
        if (!typed)
            return;
        // The clamp comes before the cast, since a double too big for int has no defined
        // conversion. 1000 becomes 360 and puts 359 in the box; -20 becomes -1 and puts 0. setText
        // runs this handler again, and that run stores antRot_.
        const int v = static_cast<int>(std::clamp(*typed, -1.0, 360.0));
        if (v < 0) {
            txtRotation->setText(QStringLiteral("0"));
            return;
        }
        if (v > 359) {
            txtRotation->setText(QStringLiteral("359"));
            return;
        }
        antRot_ = v;
    } catch (...) {
        Trap("txtRotation_Change");
    }
}

// Both boxes are read before a member is set, so a refused one leaves the window open and result_
// untouched. The power read here replaces the rounded one kept by tbxERP_Change.
void frmContourJCDetails::cmdOK_Click()
{
    const auto erp = numberbox::Read(tbxERP);
    if (!erp)
        return;
    // The rotation is read only where a directional pattern uses it.
    std::optional<double> rotation;
    if (fraAnt->isEnabled()) {
        rotation = numberbox::Read(txtRotation);
        if (!rotation)
            return;
    }
    fErp_ = static_cast<float>(*erp);
    if (rotation)
        antRot_ = static_cast<int>(*rotation);
    result_ = lblAntPat->text();
    hide();
    done(QDialog::Accepted);
}

// Power and rotation are not rolled back, so a caller has to look at Result() first.
void frmContourJCDetails::cmdCancel_Click()
{
    result_ = QStringLiteral("Cancel");
    hide();
    done(QDialog::Rejected);
}

void frmContourJCDetails::reject()
{
    // Esc is the Cancel button.
    cmdCancel_Click();
}
