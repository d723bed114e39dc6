/*
 * Turns a map click into a contour computed from the values typed in a small tool window. The
 * constructor fills the boxes with defaults, registers the window as the open instance and then
 * switches the map's mouse over; closing gives both up again. MapClick refuses a bad number before
 * it touches the stored input, then hands input and point to DrawMouseCenterContour. The job class
 * and the mouse switch come through two static callbacks, either of which may be empty.
 */
#include "app/contours/manager/frmMouseContour.h"

#include "app/contours/FMContourInfo.h"
#include "app/core/FmZones.h"
#include "app/core/windows/NumberBox.h"
#include "app/core/windows/modUtilForm.h"
#include "app/terrain/modPropagation.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// The QPointer goes null by itself once the window it holds is destroyed.
QPointer<frmMouseContour>& Open()
{
    static QPointer<frmMouseContour> open;
    return open;
}

// Both buttons get the frame as parent, so Qt's auto-exclusion works per frame: choosing AGL does
// not clear the curve choice. With a null `a` no buttons are made and `options` stays untouched,
// as for ERP.
QGroupBox* Frame(const QString& title, std::array<QRadioButton*, 2>& options, const char* a, const char* b,
                 QLineEdit*& box, const QString& unit, QWidget* parent)
{
    auto* frame = new QGroupBox(title, parent);
    auto* l = new QHBoxLayout(frame);
    if (a) {
        options[0] = new QRadioButton(QString::fromLatin1(a), frame);
        options[1] = new QRadioButton(QString::fromLatin1(b), frame);
        options[0]->setChecked(true);
        l->addWidget(options[0]);
        l->addWidget(options[1]);
    }
    box = new QLineEdit(frame);
    box->setMaximumWidth(80);
    l->addWidget(box);
    l->addWidget(new QLabel(unit, frame));
    return frame;
}
}  // namespace

frmMouseContour* frmMouseContour::Instance() { return Open().data(); }

std::function<QString()>& frmMouseContour::JobClass()
{
    static std::function<QString()> jobClass;
    return jobClass;
}

std::function<void(bool)>& frmMouseContour::MapMouse()
{
    static std::function<void(bool)> mapMouse;
    return mapMouse;
}

frmMouseContour::frmMouseContour(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("frmMouseContour"));
    setWindowTitle(QStringLiteral("MouseContour:"));
    auto* l = new QVBoxLayout(this);
    std::array<QRadioButton*, 2> none{};
    l->addWidget(Frame(QStringLiteral("Antenna Height:"), optAntHeight, "HAAT", "AGL", tbxAntHeight,
                       QStringLiteral("Meters"), this));
    l->addWidget(Frame(QStringLiteral("Contour:"), optContour, "50:50", "50:10", tbxContour, QStringLiteral("dB(uV)"), this));
    l->addWidget(Frame(QStringLiteral("ERP:"), none, nullptr, nullptr, tbxERP, QStringLiteral("kW"), this));
    cmdExit = new QPushButton(QStringLiteral("Exit"), this);
    l->addWidget(cmdExit);
    connect(cmdExit, &QPushButton::clicked, this, [this] { close(); });
    // InitSettings: the ERP and height of the job's class.
    const auto [erp, height] = MouseContourDefaults(JobClass() ? JobClass()() : QString());
    tbxERP->setText(erp);
    tbxAntHeight->setText(height);
    tbxContour->setText(QStringLiteral("60"));
    modUtilForm::UpdateFormList("frmMouseContour", "Load");
    // Registered before the mouse switches, so Instance() is already set when the callback runs.
    Open() = this;
    if (MapMouse())
        MapMouse()(true);
}

frmMouseContour::~frmMouseContour()
{
    // The test keeps an older window from clearing the entry of one opened after it.
    if (Open() == this)
        Open() = nullptr;
}

bool frmMouseContour::MapClick(double lat, double lon)
{
    // Each box is one number in what the contour takes, or the click is refused by the box's name.
    const bool haat = optAntHeight[0]->isChecked();
    // The chain stops at the first refused box, and input_ then keeps the values of the last
    // accepted click. HAAT and AGL heights are each checked against their own range, so the button
    // is read first.
    if (!numberbox::Read(tbxAntHeight, haat ? QStringLiteral("Antenna Height HAAT (meters)")
                                            : QStringLiteral("Antenna Height AGL (meters)"),
                         haat ? kContourHaat_m : modPropagation::kAntennaAgl_m) ||
        !numberbox::Read(tbxContour, QStringLiteral("Contour (dBu)"), kContourField_dBu) ||
        !numberbox::Read(tbxERP, QStringLiteral("ERP (kW)"), kFMErp_kW))
        return false;
    input_.haat = haat;
    input_.antHeight = tbxAntHeight->text();
    input_.curve5050 = optContour[0]->isChecked();
    input_.contour = tbxContour->text();
    input_.erp = tbxERP->text();
    return DrawMouseCenterContour(input_, lat, lon);
}

void frmMouseContour::closeEvent(QCloseEvent* event)
{
    if (Open() == this)
        Open() = nullptr;
    if (MapMouse())
        MapMouse()(false);
    modUtilForm::UpdateFormList("frmMouseContour", "Unload");
    QWidget::closeEvent(event);
}

void frmMouseContour::keyPressEvent(QKeyEvent* event)
{
    // A plain QWidget does not close on Esc as a QDialog does; the click takes the button's path
    // through close() and closeEvent.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cmdExit->click();
        return;
    }
    QWidget::keyPressEvent(event);
}
