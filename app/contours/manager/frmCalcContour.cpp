/*
 * Finds one of four linked values, HAAT, ERP, field strength or distance, from the other three,
 * the channel and the curve. The labels themselves hold the values: a click on one asks for a
 * number, and CalcResults2() reads the labels back, computes the value selected by find_ and
 * writes its label. An index from 0 to 3 means the same value in kInputs, the label arrays,
 * optCalc and the switch in CalcResults2(), so their order has to change together.
 */
#include "app/contours/manager/frmCalcContour.h"

#include "app/core/StoredFlags.h"

#include "app/contours/manager/ContourCalc.h"
#include "app/contours/manager/ContourCompanion.h"
#include "app/contours/manager/ContourManager.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/windows/modUtilForm.h"
#include "app/jobs/JobHooks.h"
#include "app/terrain/modPropagation.h"
#include "components/curves/Model.h"
#include "platform/ui/MsgBox.h"
#include "platform/tools/SettingsStore.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

void CalcTrap(const char* procedure)
{
    bool ask = true;
    modErrorTrap::ErrTrap(std::string("frmCalcContour:") + procedure + ":", ask, std::current_exception());
}

// What ValueLabel_Click() needs to ask for one value: the prompt, the limits an entry is clamped
// to and the format of the label.
struct Input {
    const char* prompt;
    float lo, hi;
    const char* pattern;
};
// HAAT, ERP, dBu, distance.
constexpr Input kInputs[4] = {
    {"Enter Height Above Average Terrain in meters.", 30, 1600, "###0.0"},
    {"Enter Max ERP in kiloWatts.", 0, 16000, "##,##0.0##"},
    {"Enter Signal Level in deciBel's (microVolts-per-meter).", -20, 160, "##,##0.0##"},
    {"Enter Distance to Contour in kilometers.", 0, 1000, "##,##0.0##"},
};

double LabelValue(const QLabel* l)
{
    QString t = l->text();
    t.remove(u',');
    return t.trimmed().toDouble();
}

}  // namespace

// ---- channel entry ---------------------------------------------------------------

DispChannel03::DispChannel03(QWidget* parent) : QWidget(parent)
{
    spin_ = new QSpinBox(this);
    freq_ = new QLabel(this);
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(spin_);
    l->addWidget(freq_);
    // The range has to come before the value: a spin box ends at 99 by default and would cut 220
    // short. The signal is connected last, so this set-up emits no chanChange.
    SetService(0);
    spin_->setValue(220);
    Show();
    connect(spin_, &QSpinBox::valueChanged, this, [this] {
        Show();
        emit chanChange();
    });
}

// The ranges set in SetService() end at 300 at most, so the narrowing loses nothing.
std::int16_t DispChannel03::Channel() const { return static_cast<std::int16_t>(spin_->value()); }

void DispChannel03::SetChannel(int channel) { spin_->setValue(channel); }

void DispChannel03::SetService(int service)
{
    service_ = service;
    // setRange() moves a value outside the new range to the nearest end, 220 to 69 for TV, and
    // would emit valueChanged. Blocking the signal keeps a change of service from starting a
    // calculation; Show() then updates the text by hand.
    const QSignalBlocker quiet(spin_);
    if (service == 1)
        spin_->setRange(2, 69);
    else
        spin_->setRange(200, 300);
    Show();
}

// FM channel 220 gives 87.9 + 0.2 * 20 = 91.9 MHz; for TV the channel number is shown in place of
// a frequency.
QString DispChannel03::FrequencyText() const
{
    const int ch = spin_->value();
    if (service_ == 1)
        return QStringLiteral("TV %1").arg(ch);
    // FM channel n is centred on 87.9 + 0.2 (n - 200) MHz (47 CFR 73.201).
    return QString::number(87.9 + 0.2 * (ch - 200), 'f', 1) + QStringLiteral(" MHz");
}

void DispChannel03::Show() { freq_->setText(FrequencyText()); }

// ---- the calculator ------------------------------------------------------------------

frmCalcContour::frmCalcContour(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCalcContour"));
    setWindowTitle(QStringLiteral("Contour Calculator"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);

    auto* fChan = new QGroupBox(QStringLiteral("Channel:"), this);
    DispChannel2 = new DispChannel03(fChan);
    (new QHBoxLayout(fChan))->addWidget(DispChannel2);
    auto* fCurve = new QGroupBox(QStringLiteral("Curve:"), this);
    // The choices are shown in another order than their indexes: 0 is F(50,50), 1 is F(50,10), 2
    // is F(50,90). CalcResults2() casts the index to FCC_Curve, so the two numberings have to
    // agree.
    companion::AddChoices(fCurve, {{&optCurve[1], "F(50,10)"}, {&optCurve[0], "F(50,50)"}, {&optCurve[2], "F(50,90)"}},
                          false);
    optCurve[0]->setChecked(true);

    const char* captions[4] = {"HAAT:", "ERP:", "dB(uV/m):", "Distance:"};
    const char* starts[4] = {"100", "6", "60", "28.3"};
    QLabel** labels[4] = {&lblHAAT2, &lblERP2, &lbldBu2, &lblDist2};
    auto* values = new QGridLayout;
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        auto* f = new QGroupBox(QString::fromLatin1(captions[i]), this);
        QLabel* l = new QLabel(QString::fromLatin1(starts[i]), f);
        l->setFrameShape(QFrame::Box);
        l->setAlignment(Qt::AlignCenter);
        // A label does not fill its background unless told to; without this the white palette
        // colour would not show.
        l->setAutoFillBackground(true);
        QPalette pal = l->palette();
        pal.setColor(QPalette::Window, Qt::white);
        l->setPalette(pal);
        // QLabel has no clicked signal, so eventFilter() catches the mouse press.
        l->installEventFilter(this);
        (new QHBoxLayout(f))->addWidget(l);
        *labels[i] = l;
        auto* b = new QPushButton(QStringLiteral("Find^"), this);
        b->setCheckable(true);
        // A button group is exclusive by default, so one "Find^" stays pressed and marks the value
        // being solved for.
        group->addButton(b, i);
        optCalc[static_cast<std::size_t>(i)] = b;
        values->addWidget(f, 0, i);
        values->addWidget(b, 1, i);
        connect(b, &QPushButton::clicked, this, [this, i] { optCalc_Click(i); });
    }
    optCalc[0]->setChecked(true);
    cmdOK = new QPushButton(QStringLiteral("Close"), this);
    // Return is Close's, as in the other calculators, not the first "Find^"'s.
    cmdOK->setDefault(true);
    auto* top = new QHBoxLayout;
    top->addWidget(fChan);
    top->addWidget(fCurve);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(values);
    all->addWidget(cmdOK, 0, Qt::AlignRight);

    for (int i = 0; i < 3; ++i)
        connect(optCurve[static_cast<std::size_t>(i)], &QRadioButton::clicked, this, [this, i] { optCurve_Click(i); });
    connect(DispChannel2, &DispChannel03::chanChange, this, &frmCalcContour::CalcResults2);
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        try {
            close();
        } catch (...) {
            CalcTrap("cmdClose_Click");
        }
    });

    try {
        modUtilForm::RestoreFormPosn(this, "frmCalcContour", false);
        const int mode = Globals().gProgramMode;
        if (mode == ModeFM || mode == ModeAM)
            DispChannel2->SetService(0);
        else if (mode == ModeTV)
            DispChannel2->SetService(1);
        // With an FM or TV job open the calculator starts on the job's own
        // channel (nothing is computed until the user changes a value).
        if (const auto job = CurrentJobMapValues(); job && (mode == ModeFM || mode == ModeTV)) {
            // These are the limits of the spin box. Without the test a channel outside them would
            // be pulled to the nearest end and shown as the job's own: 150 would become 200.
            const bool fits = mode == ModeTV ? job->JobChan >= 2 && job->JobChan <= 69
                                             : job->JobChan >= 200 && job->JobChan <= 300;
            if (fits) {
                // This silences chanChange, and with it CalcResults2(); spin_ still emits its own
                // signal, so the frequency text follows the channel.
                const QSignalBlocker quiet(DispChannel2);
                DispChannel2->SetChannel(job->JobChan);
            }
        }
    } catch (...) {
        CalcTrap("Form_Load");
    }
}

frmCalcContour::~frmCalcContour()
{
    // An exception leaving a destructor would end the program, so a failure to save the position
    // is dropped.
    try {
        modUtilForm::SaveFormPosn(this, "frmCalcContour", false);
    } catch (...) {
    }
}

bool frmCalcContour::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        const QLabel* labels[4] = {lblHAAT2, lblERP2, lbldBu2, lblDist2};
        for (int i = 0; i < 4; ++i)
            if (watched == labels[i]) {
                ValueLabel_Click(i);
                // The press is used up here; whatever does not match goes on to the base class.
                return true;
            }
    }
    return QDialog::eventFilter(watched, event);
}

void frmCalcContour::ValueLabel_Click(int index)
{
    try {
        // The value being solved for is a result, so it cannot be typed over.
        if (index == find_)
            return;
        const Input& in = kInputs[index];
        const auto answer = contourmgr::InputBox(QString::fromLatin1(in.prompt), Globals().AppTitle, QString());
        if (!answer)
            return;
        // "6,5" would otherwise be read as 6 without a word.
        if (RefuseDecimalComma(*answer, Globals().AppTitle))
            return;
        bool ok = false;
        const double typed = answer->trimmed().toDouble(&ok);
        // An empty or unreadable entry changes nothing.
        if (!ok)
            return;
        // An entry out of range is moved to the nearest limit without a message: 10 for the HAAT
        // becomes 30, and 20000 for the ERP becomes 16000.
        const float v = std::clamp(static_cast<float>(typed), in.lo, in.hi);
        QLabel* labels[4] = {lblHAAT2, lblERP2, lbldBu2, lblDist2};
        labels[index]->setText(contourmgr::VbFormat(v, QString::fromLatin1(in.pattern)));
        CalcResults2();
    } catch (...) {
        CalcTrap("ValueLabel_Click");
    }
}

// Selects the unknown and computes nothing. The labels stay as they are until the next change of a
// value, curve or channel runs CalcResults2().
void frmCalcContour::optCalc_Click(int index)
{
    find_ = index;
    optCalc[static_cast<std::size_t>(index)]->setChecked(true);
}

void frmCalcContour::optCurve_Click(int index)
{
    try {
        curve_ = index;
        optCurve[static_cast<std::size_t>(index)]->setChecked(true);
        CalcResults2();
    } catch (...) {
        CalcTrap("optCurve_Click");
    }
}

void frmCalcContour::CalcResults2()
{
    try {
        qvxFCCCurves02::Model& m = modPropagation::Curves();
        const std::int16_t chan = DispChannel2->Channel();
        // The inputs come from the label texts, so an earlier result enters the next calculation
        // as rounded for display, not at full precision.
        const float haat = static_cast<float>(LabelValue(lblHAAT2));
        const float erp = static_cast<float>(LabelValue(lblERP2));
        const double field = LabelValue(lbldBu2);
        const float dist = static_cast<float>(LabelValue(lblDist2));
        switch (find_) {
        case 0: {
            const float h = contourcalc::Get_HAAT(m, erp, field, chan, dist, curve_);
            // A result of -9999 or less is not shown, and the label keeps its previous value.
            if (h > -9999.0f)
                lblHAAT2->setText(contourmgr::VbFormat(h, QStringLiteral("####.#")));
            break;
        }
        case 1: {
            const float e = contourcalc::Get_ERP(m, haat, field, chan, dist, curve_);
            // Zero or a negative power is not shown as a result either; the last ERP stays.
            if (e > 0)
                lblERP2->setText(contourmgr::VbFormat(e, QStringLiteral("#,###.###")));
            break;
        }
        case 2: {
            const double f = m.GetdBu(erp, haat, chan, dist, static_cast<qvxFCCCurves02::FCC_Curve>(curve_));
            lbldBu2->setText(contourmgr::VbFormat(f, QStringLiteral("###.###")));
            break;
        }
        default: {
            double d = m.GetDistTOdBu(erp, haat, chan, field, static_cast<qvxFCCCurves02::FCC_Curve>(curve_));
            // Read straight after GetDistTOdBu(), so that the flag belongs to this calculation and
            // not to a later one on the shared model. With flag A1 and the stored option on, 2.4
            // km becomes 1.609344; a shorter distance is left alone.
            const std::string flag = m.LastFlag();
            // Free space stops at one mile (1.609344 km) when the user asked so.
            if (flag == "A1" && storedflags::Read(storedflags::kConLimitFreespace) && d > 1.609344)
                d = 1.609344;
            lblDist2->setText(contourmgr::VbFormat(d, QStringLiteral("###.###")));
            break;
        }
        }
    } catch (...) {
        CalcTrap("CalcResults2");
    }
}
