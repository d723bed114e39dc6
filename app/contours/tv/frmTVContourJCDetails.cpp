/*
 * Collects a proposed antenna, ERP, mask and offset, and holds them for the caller to fetch after
 * the dialog closes. The antenna lives in pattern_, 360 factors that are all 1.0 for omni, and in
 * the caption lblAntPat, which must change together with it. The enabled state of fraAnt doubles
 * as the mark of a directional antenna. The other values are taken from the controls only in
 * cmdOK_Click, while a pattern is loaded as soon as it is selected.
 */
#include "app/contours/tv/frmTVContourJCDetails.h"

#include "app/contours/TVContourEngine.h"
#include "app/contours/manager/ContourCompanion.h"
#include "app/contours/manager/ContourManager.h"
#include "app/core/windows/NumberBox.h"
#include "platform/ui/MsgBox.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The TV engine's ERP; a rotation is a bearing in whole degrees.
constexpr numberbox::Range kJCErpKw = kTVErp_kW;
constexpr numberbox::Range kJCRotation{0, 359, false, true};

}  // namespace

frmTVContourJCDetails::frmTVContourJCDetails(const QString& jobClass, int jobChan, QWidget* parent)
    : JobCentreDialog(parent, "frmTVContourJCDetails")
{
    setModal(true);
    pattern_.fill(1.0f);

    auto* facility = new QGroupBox(QStringLiteral("Proposed Facility:"), this);
    auto* lf = new QHBoxLayout(facility);
    lbService = new QLabel(jobClass, facility);
    lbChan = new QLabel(QStringLiteral("Channel: ") + QString::number(jobChan), facility);
    lf->addWidget(lbService);
    lf->addWidget(lbChan);

    QGroupBox* kind = AntennaKindBox(nullptr, true);
    PatternFrame(true);
    lblAntPat->setText(QStringLiteral("Omni"));
    numberbox::Declare(txtRotation, QStringLiteral("Rotation"), kJCRotation);
    fraAnt->setEnabled(false);

    QVBoxLayout* erpRows = nullptr;
    QGroupBox* erpBox = ErpBox(erpRows);
    tbxERP->setText(QStringLiteral("15.0"));
    numberbox::Declare(tbxERP, QStringLiteral("ERP (kW)"), kJCErpKw);
    erpRows->addWidget(tbxERP);

    FraMask = new QGroupBox(QStringLiteral("Mask:"), this);
    // Simple is shown first but is element 1, so that the index of the checked button equals the
    // value PMask returns.
    companion::AddChoices(FraMask, {{&OptUMask[1], "Simple"}, {&OptUMask[0], "Stringent"}}, true);
    OptUMask[1]->setChecked(true);
    FraOffset = new QGroupBox(QStringLiteral("Offset Carrier?:"), this);
    companion::AddChoices(FraOffset, {{&OptUOffset[0], "No"}, {&OptUOffset[1], "Yes"}}, true);
    OptUOffset[0]->setChecked(true);
    const bool maskShown = jobClass == QLatin1String("Digital LPTV") || jobClass == QLatin1String("Digital Cls A");
    const bool offsetShown = jobClass == QLatin1String("Analog LPTV") || jobClass == QLatin1String("Analog Cls A");
    // A service with a known name sees only what applies to it: "Digital TV" gets neither box. A
    // name not listed here gets both. A hidden box keeps its preset, Simple or No, and cmdOK_Click
    // still reads it.
    const bool known = maskShown || offsetShown || jobClass == QLatin1String("Digital TV");
    FraMask->setVisible(!known || maskShown);
    FraOffset->setVisible(!known || offsetShown);

    QVBoxLayout* lb = OkCancelColumn();

    auto* grid = new QGridLayout(this);
    grid->addWidget(facility, 0, 0, 1, 2);
    grid->addWidget(kind, 1, 0);
    grid->addWidget(fraAnt, 1, 1);
    grid->addWidget(erpBox, 2, 0);
    auto* lmo = new QHBoxLayout;
    lmo->addWidget(FraMask);
    lmo->addWidget(FraOffset);
    grid->addLayout(lmo, 2, 1);
    grid->addLayout(lb, 0, 2, 3, 1);

    connect(optOmni[1], &QRadioButton::clicked, this, [this] { optOmni_Click(1); });
    connect(optOmni[0], &QRadioButton::clicked, this, [this] { optOmni_Click(0); });
    connect(cmdViewAnts, &QPushButton::clicked, this, [this] {
        const auto answer = contourmgr::InputBox(QStringLiteral("Antenna Pattern Number:"), QStringLiteral("Antenna Pattern:"),
                                                 QStringLiteral("Omni"));
        // Cancel leaves the current antenna as it was.
        if (!answer)
            return;
        bool ok = false;
        const int n = answer->trimmed().toInt(&ok);
        // Text that is not a whole number above zero means omni: "Omni" in any case, "12a", "0"
        // and an empty answer reset the pattern, while "12" goes to SelectPattern.
        if (answer->trimmed().compare(QLatin1String("Omni"), Qt::CaseInsensitive) == 0 || !ok || n <= 0) {
            pattern_.fill(1.0f);
            lblAntPat->setText(QStringLiteral("Omni"));
            return;
        }
        SelectPattern(n);
    });
    optOmni[1]->setChecked(true);
    // setChecked does not emit clicked, so the handler is called by hand to bring the frame,
    // pattern and caption into line with the button.
    optOmni_Click(1);
}

// Index 1 is omni, 0 directional. Switching to directional opens the frame but loads nothing: the
// factors stay at 1.0 until a pattern is selected.
void frmTVContourJCDetails::optOmni_Click(int index)
{
    fraAnt->setEnabled(index == 0);
    if (index == 1) {
        pattern_.fill(1.0f);
        lblAntPat->setText(QStringLiteral("Omni"));
    }
    cmdOK->setEnabled(true);
}

bool frmTVContourJCDetails::SelectPattern(int number)
{
    const auto p = GetTVAntPat(number);
    if (!p)
        return false;
    pattern_ = *p;
    lblAntPat->setText(QString::number(number));
    // The button and frame are set here because setChecked would not run optOmni_Click; without
    // the frame enabled, OK would ignore the rotation.
    optOmni[0]->setChecked(true);
    fraAnt->setEnabled(true);
    return true;
}

// Both numbers are read before any member is assigned, so a refused entry leaves the earlier
// values whole and the dialog open. An omni antenna gets rotation 0, whatever its disabled box
// holds.
void frmTVContourJCDetails::cmdOK_Click()
{
    const auto erp = numberbox::Read(tbxERP);
    if (!erp)
        return;
    // The rotation is read only where a directional pattern uses it.
    int rotation = 0;
    if (fraAnt->isEnabled()) {
        const auto r = numberbox::Read(txtRotation);
        if (!r)
            return;
        rotation = static_cast<int>(*r);
    }
    erp_ = static_cast<float>(*erp);
    rot_ = rotation;
    mask_ = OptUMask[0]->isChecked() ? 0 : 1;
    offset_ = OptUOffset[1]->isChecked();
    // The caption is "Omni" or the pattern number, which sets an accepted result apart from
    // "Cancel".
    result_ = lblAntPat->text();
    accept();
}

void frmTVContourJCDetails::cmdCancel_Click()
{
    result_ = QStringLiteral("Cancel");
    reject();
}
