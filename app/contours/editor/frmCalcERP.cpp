/*
 * Shows the ERP and contour distance that CalcERPModel works out for a class, channel and HAAT.
 * The constructor builds the controls, connects them and only then picks class C, so that the
 * first choice runs through the same handlers as a user's. A class change fills the reference
 * figures and the HAAT box; that box, the channel and the class all end in CalcResults, which
 * reads the three inputs from the controls and rewrites the result labels. The model is the only
 * state besides the controls themselves.
 */
#include "app/contours/editor/frmCalcERP.h"
#include "app/core/windows/LinkedControls.h"

#include "app/contours/FMClassTable.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modLookupTables.h"
#include "app/core/windows/NumberBox.h"
#include "app/core/windows/modUtilForm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <exception>

namespace {

QLabel* ResultLabel(QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setFrameStyle(QFrame::Box | QFrame::Plain);
    // A label paints no background of its own by default; without this the white Window colour set
    // below would not show.
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, Qt::white);
    l->setPalette(p);
    l->setMinimumWidth(80);
    return l;
}

// Puts inner, and a unit label if a unit is given, into a new titled box. The layout moves inner
// under the box, whatever parent it was made with, and the box itself gets its parent when the
// caller adds it to a layout. unitLabel is written only when unit is not empty, so a caller that
// uses the pointer afterwards, as the constructor does with lblUnits, must pass a unit.
QGroupBox* Framed(const QString& caption, QWidget* inner, const QString& unit = QString(), QLabel** unitLabel = nullptr)
{
    auto* g = new QGroupBox(caption);
    auto* h = new QHBoxLayout(g);
    h->addWidget(inner);
    if (!unit.isEmpty()) {
        auto* u = new QLabel(unit, g);
        h->addWidget(u);
        if (unitLabel)
            *unitLabel = u;
    }
    return g;
}

// Call this only from inside a catch block: current_exception is null anywhere else.
void Trap(const char* handler)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string("frmCalcERP:") + handler + ":", show, std::current_exception());
}

QString FrequencyText(int channel) { return QString::number(87.9 + 0.2 * (channel - 200), 'f', 1) + QStringLiteral(" MHz"); }

}  // namespace

frmCalcERP::frmCalcERP(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCalcERP"));
    setWindowTitle(QStringLiteral("Max ERP/Distance to Contour"));
    // Only the title is asked for, so the frame offers no close button and the dialog has its own.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* grid = new QGridLayout(this);

    auto* required = new QGroupBox(QStringLiteral("Required Data:"), this);
    auto* rq = new QVBoxLayout(required);
    cboClass = new QComboBox(required);
    cboClass->addItems(CalcERPClasses());
    rq->addWidget(Framed(QStringLiteral("Class"), cboClass));
    DispChannel1 = new QSpinBox(required);
    DispChannel1->setRange(201, 300);
    DispChannel1->setValue(221);
    frameChannel = Framed(QStringLiteral("Channel"), DispChannel1);
    rq->addWidget(frameChannel);
    tbxHAAT = new QLineEdit(required);
    tbxHAAT->setMaxLength(4);
    // A class chosen shows its reference HAAT.
    cboClass->setObjectName(QStringLiteral("cboClass"));
    // The followed control is named by its object name, so this string and the name set just above
    // must stay the same.
    linkedcontrols::DeclareFollows(tbxHAAT, {QStringLiteral("cboClass")});
    rq->addWidget(Framed(QStringLiteral("Antenna HAAT"), tbxHAAT, QStringLiteral("meters")));
    grid->addWidget(required, 0, 0);

    auto* results = new QGroupBox(QStringLiteral("Results:"), this);
    auto* rs = new QVBoxLayout(results);
    lblMaxERP = ResultLabel(results);
    lblMaxERP->setObjectName(QStringLiteral("lblMaxERP"));
    rs->addWidget(Framed(QStringLiteral("Maximum ERP"), lblMaxERP, QStringLiteral("kW"), &lblUnits));
    lblUnits->setObjectName(QStringLiteral("lblUnits"));
    lblDistToContour = ResultLabel(results);
    lblDistToContour->setObjectName(QStringLiteral("lblDistToContour"));
    rs->addWidget(Framed(QStringLiteral("Distance to Contour"), lblDistToContour, QStringLiteral("km")));
    lblNote = new QLabel(results);
    lblNote->setWordWrap(true);
    rs->addWidget(lblNote);
    grid->addWidget(results, 0, 1);

    auto* reference = new QGroupBox(QStringLiteral("Reference Information for This Class:"), this);
    auto* rf = new QHBoxLayout(reference);
    lblMaxERPI = new QLabel(reference);
    lblMinERPI = new QLabel(reference);
    lblRefHAATI = new QLabel(reference);
    lblRefDistI = new QLabel(reference);
    rf->addWidget(Framed(QStringLiteral("Max ERP"), lblMaxERPI));
    rf->addWidget(Framed(QStringLiteral("Min ERP"), lblMinERPI));
    rf->addWidget(Framed(QStringLiteral("Ref HAAT"), lblRefHAATI));
    rf->addWidget(Framed(QStringLiteral("Ref Contour"), lblRefDistI));
    grid->addWidget(reference, 1, 0);
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    grid->addWidget(cmdClose, 1, 1, Qt::AlignBottom | Qt::AlignRight);

    long top = 0, left = 0, width = 0, height = 0;
    modUtilForm::GetScrnPosn("frmCalcERP", top, left, width, height);
    // A stored position counts only if one coordinate is above zero; with both at 0 the dialog
    // opens where the system puts it.
    if (top > 0 || left > 0)
        modUtilForm::RestoreFormPosn(this, "frmCalcERP", false);

    connect(cboClass, &QComboBox::currentIndexChanged, this, [this] { cboClass_Click(); });
    // Computed as typed where the HAAT is one the sums take; a box left
    // holding any other text is refused by its name.
    numberbox::Declare(tbxHAAT, QStringLiteral("Antenna HAAT"), kCalcHaat_m);
    connect(tbxHAAT, &QLineEdit::textChanged, this, [this] { tbxHAAT_Change(); });
    // QLineEdit sends editingFinished on Return and again when focus leaves, so a message opened
    // inside Read could start a second reading of the same text. The flag lives in the closure,
    // which is why the lambda is mutable, and it drops such a nested call.
    connect(tbxHAAT, &QLineEdit::editingFinished, this, [this, reading = false]() mutable {
        if (reading)
            return;
        reading = true;
        numberbox::Read(tbxHAAT);
        reading = false;
    });
    connect(DispChannel1, &QSpinBox::valueChanged, this, [this] { DispChannel1_chanChange(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
    // Close and Escape both pass through finished, so the position is saved on either way out.
    connect(this, &QDialog::finished, this, [this] {
        modUtilForm::SaveFormPosn(this, "frmCalcERP", false);
    });

    frameChannel->setTitle(FrequencyText(DispChannel1->value()));
    cboClass->setCurrentText(QStringLiteral("C"));
}

frmCalcERP::~frmCalcERP() = default;

void frmCalcERP::cboClass_Click()
{
    try {
        model.ClassChanged();
        const auto row = FMClassRow(ClassStrToNum(cboClass->currentText()));
        // A class without a table row leaves the reference labels and the HAAT as they were,
        // though the model has already been told of the change.
        if (!row)
            return;
        // A class with no reference HAAT (0) empties the box instead of showing 0.
        const QString haat = row->RefHAAT > 0 ? QString::number(row->RefHAAT) : QString();
        lblMaxERPI->setText(QString::number(row->MaxERP) + QStringLiteral(" kW"));
        lblMinERPI->setText(QString::number(row->MinERP) + QStringLiteral(" kW"));
        lblRefHAATI->setText(QString::number(row->RefHAAT) + QStringLiteral(" m"));
        lblRefDistI->setText(QString::number(row->RefDist) + QStringLiteral(" km"));
        // setText with unchanged text emits no textChanged. Two classes with the same reference
        // HAAT would therefore keep the old results unless the sums were run directly; either
        // branch computes once.
        if (tbxHAAT->text() != haat)
            tbxHAAT->setText(haat);   // recomputes
        else
            CalcResults();
    } catch (...) {
        Trap("cboClass_Click");
    }
}

void frmCalcERP::tbxHAAT_Change() { CalcResults(); }

void frmCalcERP::DispChannel1_chanChange()
{
    frameChannel->setTitle(FrequencyText(DispChannel1->value()));
    CalcResults();
}

// Runs at every keystroke in the HAAT box, so half-typed text is normal input here. A failure is
// not sent to Trap, and the labels are written in either case, so no result of an earlier input
// stays on show.
void frmCalcERP::CalcResults()
{
    CalcERPResult r;
    try {
        r = model.Calc(cboClass->currentText(), DispChannel1->value(), tbxHAAT->text());
    } catch (...) {
        r = CalcERPResult{};   // the results go blank; nothing to say
    }
    lblMaxERP->setText(r.maxErp);
    lblDistToContour->setText(r.distance);
    lblNote->setText(r.note);
}
