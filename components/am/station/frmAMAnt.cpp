/*
 * Shows the pattern the station editor has computed and passes a change of elevation back to it.
 * For a directional station, Recalculate in frmAMCreate fills gPatField, gRMS, gErss and gQo in
 * the shared module state, then calls UpdateList, which only reads them. A new elevation goes the
 * other way: the spin box calls Recalculate, which reads Eld and ends in UpdateList. The slider
 * redraws from the stored fields without computing them again, and mFieldScale ties the plot's
 * relative values to the mV/m in the title.
 */
#include "components/am/station/frmAMAnt.h"

#include "app/core/windows/modUtilForm.h"

#include "components/am/station/frmAMCreate.h"
#include "components/am/station/modCreateAMStation.h"
#include "components/antenna/antdisp/qvXAntDisp.h"
#include "platform/tools/FileTools.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>

namespace amstation {

frmAMAnt::frmAMAnt(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("frmAMAnt"));
    setWindowTitle(QStringLiteral("AM Antenna Pattern:"));
    setFixedSize(6600 / 15, 4700 / 15);
    Slider1 = new QSlider(Qt::Vertical, this);
    // It ends where the pattern's frame begins.
    Slider1->setGeometry(0, 0, 360 / 15, 3975 / 15);
    Slider1->setRange(1, 10);
    Slider1->setSingleStep(1);
    Slider1->setPageStep(5);
    Slider1->setTickPosition(QSlider::TicksBothSides);
    Slider1->setTickInterval(1);
    Slider1->setValue(1);
    // Connected after the value is set, because UpdateList needs the list, the plot and the
    // labels, which are built further down.
    connect(Slider1, &QSlider::valueChanged, this, [this] { UpdateList(); });

    auto* Frame10 = new QWidget(this);
    Frame10->setGeometry(360 / 15, 0, 3975 / 15, 3975 / 15);
    AntDisp = new qvXAntDisp(Frame10);
    AntDisp->setGeometry(0, 0, 4095 / 15, 4095 / 15);
    connect(AntDisp, &qvXAntDisp::AzChange, this, &frmAMAnt::AntDisp_AzChange);

    TFieldList = new QPlainTextEdit(this);
    TFieldList->setReadOnly(true);
    TFieldList->setLineWrapMode(QPlainTextEdit::NoWrap);
    TFieldList->setTabStopDistance(40);
    TFieldList->setGeometry(4440 / 15, 0, 2060 / 15, 3975 / 15);

    auto figure = [this](const char* caption, int left, int width) {
        auto* f = new QGroupBox(QString::fromLatin1(caption), this);
        f->setGeometry(left / 15, 3960 / 15, width / 15, 615 / 15);
        auto* l = new QLabel(QStringLiteral("0.0"), f);
        l->setAlignment(Qt::AlignCenter);
        l->setGeometry(120 / 15, 240 / 15, 975 / 15, 255 / 15);
        return std::pair{f, l};
    };
    auto [elevFrame, elevLabel] = figure("Elevation:", 120, 1575);
    lbEld = elevLabel;
    lbEld->setGeometry(240 / 15, 240 / 15, 615 / 15, 255 / 15);
    UpDownEld = new QSpinBox(elevFrame);
    UpDownEld->setGeometry(1000 / 15, 200 / 15, 500 / 15, 330 / 15);
    UpDownEld->setRange(0, 89);
    // The pattern starts in the horizontal plane, the one the station's RMS
    // and its contours are of, and the label says so; at 1 degree, under a
    // label reading 0.0, every field shown stood some 0.02 % off the array's
    // horizontal field.
    UpDownEld->setValue(0);
    lbEld->setText(QStringLiteral("0"));
    // Connected after the starting value: a change signalled from here would reach Recalculate,
    // whose AntForm() call would build a second window, as Forms().ant is not set until this
    // constructor returns.
    connect(UpDownEld, &QSpinBox::valueChanged, this, &frmAMAnt::UpDownEld_Change);
    lbRMS = figure("RMS", 1680, 1215).second;
    lbRSS = figure("RSS", 2880, 1215).second;
    lbQo = figure("Qo", 4080, 1215).second;
    lbRSS_RMS = figure("RSS/RMS", 5280, 1215).second;

    // Back at the frame corner it was left at, through the program's window
    // places.
    if (modUtilForm::HasScrnPosn("frmAMAnt"))
        modUtilForm::RestoreFormPosn(this, "frmAMAnt", false);
}

frmAMAnt::~frmAMAnt() { modUtilForm::SaveFormPosn(this, "frmAMAnt", false); }

QString frmAMAnt::FieldListText(const std::array<float, 72>& field)
{
    QString text;
    for (int i = 0; i < 72; ++i)
        text += FormatPicture(5.0 * i, QStringLiteral("##0")) + '\t' +
                FormatPicture(field[static_cast<std::size_t>(i)], QStringLiteral("####0.0###")) +
                QStringLiteral("\r\n");
    return text;
}

std::vector<double> frmAMAnt::Interpolate(const std::array<float, 72>& field, double scale)
{
    std::vector<double> out(360, 0.0);
    for (int i = 0; i < 72; ++i) {
        const int j = i == 71 ? 0 : i + 1;
        const double a = field[static_cast<std::size_t>(i)] / scale;
        const double b = field[static_cast<std::size_t>(j)] / scale;
        // With fields of 100 and 150 and a scale of 200, a is 0.5, b is 0.75 and d is 0.05, so the
        // five degrees get 0.5, 0.55, 0.6, 0.65 and 0.7; b itself starts the next span.
        const double d = (b - a) / 5.0;
        for (int k = 0; k < 5; ++k)
            out[static_cast<std::size_t>(5 * i + k)] = a + k * d;
    }
    return out;
}

QString frmAMAnt::RatioText(double erss, double rms)
{
    return rms > 0 ? FormatPicture(erss / rms, QStringLiteral("##0.000")) : QStringLiteral("000.000");
}

void frmAMAnt::UpdateList()
{
    try {
        const ModuleState& m = M();
        // Setting the text resets the caret and the scroll bar, so both are read first and put
        // back below.
        const int caret = TFieldList->textCursor().position();
        const int scroll = TFieldList->verticalScrollBar()->value();
        // Stays 0 if a step before the new scale throws, so the title then reads 0.000 instead of
        // using an outdated scale.
        mFieldScale = 0;
        TFieldList->setPlainText(FieldListText(m.gPatField));
        double maximum = 0;
        for (float f : m.gPatField)
            if (f > maximum)
                maximum = f;
        // A pattern of zeros would otherwise give a scale of 0 and a division by it in
        // Interpolate.
        if (maximum == 0)
            maximum = 1;
        // With a maximum of 300 and the slider at 2 the scale is 150, so the peak is plotted at
        // 2.0, twice its size at 1.
        const double scale = maximum / Slider1->value();
        std::vector<double> values = Interpolate(m.gPatField, scale);
        // Set before the plot gets its values, so an AzChange raised from then on is converted
        // with the matching scale.
        mFieldScale = scale;
        AntDisp->SetField(values);
        QTextCursor cursor = TFieldList->textCursor();
        cursor.setPosition(std::min(caret, static_cast<int>(TFieldList->toPlainText().size())));
        TFieldList->setTextCursor(cursor);
        // Comes after the caret, since setTextCursor may scroll the list to make the caret
        // visible.
        TFieldList->verticalScrollBar()->setValue(scroll);
        lbRMS->setText(FormatPicture(m.gRMS, QStringLiteral("#,##0.0")));
        lbRSS->setText(FormatPicture(m.gErss, QStringLiteral("#,##0.0")));
        lbQo->setText(FormatPicture(m.gQo, QStringLiteral("##0.00")));
        lbRSS_RMS->setText(RatioText(m.gErss, m.gRMS));
    } catch (...) {
        TrapCurrent("frmAMAnt:UpdateList:0");
    }
}

int frmAMAnt::Eld() const { return UpDownEld->value(); }
// The spin box holds the angle within 0 to 89, and only a changed value signals and so
// recalculates.
void frmAMAnt::setEld(int deg) { UpDownEld->setValue(deg); }

void frmAMAnt::UpDownEld_Change()
{
    lbEld->setText(QString::number(UpDownEld->value()));
    if (frmAMCreate* editor = Forms().create)
        editor->Recalculate();
}

void frmAMAnt::AntDisp_AzChange(float az, double value)
{
    // Undoes the division by the scale: a plotted 1.5 at a scale of 150 reads 225 mV/m, whatever
    // the slider's setting.
    setWindowTitle(FormatPicture(value * mFieldScale, QStringLiteral("0.000 mV/m  @  ")) +
                   FormatPicture(az, QStringLiteral("000.0 Degrees")));
}

}  // namespace amstation
