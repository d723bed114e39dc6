/*
 * Shows one AM pattern of 72 fields as a text list and as a 360-point plot, both built from the
 * same shared array. updateList does the work: it reads gAMAntField, writes the list through
 * FieldText and hands the curve from DisplayValues to the plot. Nothing watches the array, so
 * whoever changes it must call updateList afterwards. The constructor fills the array itself, so a
 * caller's own fields go in after the window exists.
 */
#include "app/antenna/frmAMAnt.h"

#include "app/core/windows/modUtilForm.h"
#include "components/antenna/antdisp/qvXAntDisp.h"

#include <QFrame>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include <algorithm>
#include <cmath>

namespace amant {

std::array<float, 72>& gAMAntField()
{
    static std::array<float, 72> f{};
    return f;
}

QString FieldText(float v)
{
    // Below 0.00005 in size, four decimals would print 0.0000 or -0.0000.
    if (std::fabs(static_cast<double>(v)) < 0.00005)
        return QStringLiteral("0.0");  // no "-0.0"
    QString s = QString::number(static_cast<double>(v), 'f', 4);
    // Zeros are cut until one decimal is left: 100 prints as 100.0000 and stops at 100.0, while
    // 305.25 keeps both decimals.
    while (s.endsWith(QLatin1Char('0')) && s.indexOf(QLatin1Char('.')) < s.size() - 2)
        s.chop(1);
    return s;
}

std::array<double, 360> DisplayValues(const std::array<float, 72>& field)
{
    double m = 0.0;
    for (float v : field)
        m = std::max(m, static_cast<double>(v));
    // An all-zero pattern would divide by zero below; with 1 it stays a row of zeros.
    if (m == 0.0)
        m = 1.0;
    std::array<double, 360> out{};
    for (int i = 0; i < 72; ++i) {
        const double a = static_cast<double>(field[static_cast<std::size_t>(i)]) / m;
        // The modulo closes the circle: i = 71 runs from 355 degrees towards 0 and fills entries
        // 355 to 359. With a = 0.5 and b = 1.0 the step is 0.1, giving 0.5, 0.6, 0.7, 0.8 and 0.9;
        // b itself is written by the next i.
        const double b = static_cast<double>(field[static_cast<std::size_t>((i + 1) % 72)]) / m;
        const double step = (b - a) / 5.0;
        for (int k = 0; k < 5; ++k)
            out[static_cast<std::size_t>(5 * i + k)] = a + k * step;
    }
    return out;
}

}  // namespace amant

frmAMAnt::frmAMAnt(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("AM Antenna Pattern:"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* top = new QGridLayout(this);
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::NoFrame);
    auto* fl = new QGridLayout(frame);
    fl->setContentsMargins(0, 0, 0, 0);
    AntDisp = new qvXAntDisp(frame);
    AntDisp->setFixedSize(modUtilForm::PxX(2775), modUtilForm::PxY(2775));
    fl->addWidget(AntDisp);
    frame->setEnabled(false);  // the display takes no mouse input here
    top->addWidget(frame, 0, 0, 2, 1);
    TFieldList = new QPlainTextEdit(this);
    TFieldList->setReadOnly(true);
    TFieldList->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    TFieldList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // One azimuth and its value a line: a narrow box must not wrap the value
    // onto a line of its own, and the tab only needs to clear "355".
    TFieldList->setLineWrapMode(QPlainTextEdit::NoWrap);
    TFieldList->setTabStopDistance(TFieldList->fontMetrics().horizontalAdvance(QStringLiteral("0000")));
    top->addWidget(TFieldList, 0, 1);
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    top->addWidget(cmdClose, 1, 1, Qt::AlignRight);
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    setFixedSize(modUtilForm::PxX(4920), modUtilForm::PxY(3345));

    modUtilForm::RestoreFormPosn(this, "frmAMAnt", false);
    modUtilForm::UpdateFormList("frmAMAnt", "load");
    amant::gAMAntField().fill(305.5f);
    updateList();
}

frmAMAnt::~frmAMAnt()
{
    modUtilForm::SaveFormPosn(this, "frmAMAnt", false);
    modUtilForm::UpdateFormList("frmAMAnt", "unload");
}

void frmAMAnt::updateList()
{
    const int caret = TFieldList->textCursor().position();
    const auto& f = amant::gAMAntField();
    QString text;
    for (int i = 0; i < 72; ++i)
        text += QString::number(5 * i) + QLatin1Char('\t') + amant::FieldText(f[static_cast<std::size_t>(i)]) +
                QLatin1Char('\n');
    TFieldList->setPlainText(text);
    const auto shown = amant::DisplayValues(f);
    AntDisp->SetField(shown);
    QTextCursor c = TFieldList->textCursor();
    // setPlainText moves the caret to the start, so the old position is set again, capped at the
    // last valid one. characterCount includes the closing paragraph mark, hence the minus 1.
    c.setPosition(std::min<int>(caret, static_cast<int>(TFieldList->document()->characterCount()) - 1));
    TFieldList->setTextCursor(c);
    TFieldList->ensureCursorVisible();
}

QString frmAMAnt::ListText() const
{
    QString t = TFieldList->toPlainText();
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
}

void frmAMAnt::cmdClose_Click()
{
    // The window is only hidden; its position is saved when it is destroyed.
    hide();
}
