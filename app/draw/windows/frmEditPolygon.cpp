/*
 * Shows one shared Polygon in a modeless window and writes the edits back into that same object.
 * Update fills the controls and keeps the pointer; the change and colour handlers compare what is
 * entered with the stored values and switch Apply on or off. ApplyTyped is the one place that sets
 * the polygon's fields, for Apply and for OK alike; it then marks the polygons changed and has the
 * manager's list reloaded. Until then a new colour waits in its colour label.
 */
#include "app/draw/windows/frmEditPolygon.h"

#include "app/core/modDegreesText.h"

#include "app/core/modErrorTrap.h"
#include "app/core/windows/modUtilForm.h"
#include "app/core/modUtils.h"
#include "app/core/windows/modUtilsWindows.h"
#include "app/draw/DrawDialogs.h"
#include "app/draw/DrawHost.h"
#include "app/draw/DrawLayer.h"
#include "app/draw/modPolygonExchange.h"
#include "platform/ui/MsgBox.h"
#include "app/core/windows/NumberBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLocale>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Serves as the object name, as the key the window's position is stored under and as the head of
// the error texts.
constexpr const char* kFormName = "frmEditPolygon";

// "###,###,##0" and "###,###,##0.0": US digit grouping.
QString Grouped(qint64 v)
{
    // The locale is fixed, so the grouping does not follow the user's system: 1234567 gives
    // "1,234,567".
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(v);
}

QString GroupedOneDecimal(double v)
{
    // One decimal is kept even when it is zero: 1234.56 gives "1,234.6" and 5 gives "5.0".
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(v, 'f', 1);
}

// The box's layout makes the control a child of the box, so deleting the box deletes the control.
// The box itself has no parent until the dialog's grid takes it.
QGroupBox* Framed(const QString& caption, QWidget* control)
{
    auto* box = new QGroupBox(caption);
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(4, 2, 4, 2);
    l->addWidget(control);
    return box;
}

QLabel* ValueLabel()
{
    auto* l = new QLabel;
    l->setFrameShape(QFrame::Box);
    // A label paints no background of its own unless told to fill it; without this the white set
    // in the palette would not show.
    l->setAutoFillBackground(true);
    QPalette pal = l->palette();
    pal.setColor(QPalette::Window, Qt::white);
    l->setPalette(pal);
    return l;
}

// A text read wholly as a number (blanks around it allowed).
std::optional<double> WholeNumber(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

}  // namespace

frmEditPolygon::frmEditPolygon(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::fromLatin1(kFormName));
    setWindowTitle(QStringLiteral("Polygon Details:"));
    // Set while the window is still hidden, because Qt hides a shown window when its flags change.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);

    tbxID = new QLineEdit;
    tbxDes = new QPlainTextEdit;
    tbxDes->setFixedHeight(60);
    lbArea = ValueLabel();
    // A ClickLabel, unlike the value labels around it, because a click on "Calc?" starts the count
    // in lbPop_Click.
    lbPop = new ClickLabel;
    lbPop->setFrameShape(QFrame::Box);
    lbPop->SetColour(0xFFFFFF);
    lbSeg = ValueLabel();
    lbZLat = ValueLabel();
    lbZLon = ValueLabel();
    lbDSource = ValueLabel();
    tbxLWeight = new QLineEdit;
    // Pen widths of one to eight pixels, as the drawing tool gives them.
    numberbox::Declare(tbxLWeight, QStringLiteral("Line Weight"), {1, 8, false, true});
    lbColor = new ClickLabel;
    lbColor->setFrameShape(QFrame::Box);
    lbFill = new ClickLabel;
    lbFill->setFrameShape(QFrame::Box);
    OptExport[0] = new QRadioButton(QStringLiteral("GEO"));
    OptExport[1] = new QRadioButton(QStringLiteral("KML"));
    OptExport[0]->setAutoExclusive(false);  // neither chosen at first
    OptExport[1]->setAutoExclusive(false);
    cmdPolyExport = new QPushButton(QStringLiteral("Export"));
    cmdOK = new QPushButton(QStringLiteral("OK"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"));
    cmdApply = new QPushButton(QStringLiteral("Apply"));
    // Return is OK's (apply, then close), wherever the focus is: left to
    // itself the dialog would make "Export" its default.
    for (QPushButton* b : {cmdPolyExport, cmdCancel, cmdApply})
        b->setAutoDefault(false);
    cmdOK->setDefault(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Framed(QStringLiteral("Identity:"), tbxID), 0, 0, 1, 3);
    grid->addWidget(Framed(QStringLiteral("Description:"), tbxDes), 1, 0, 1, 3);
    grid->addWidget(Framed(QStringLiteral("Area:"), lbArea), 2, 0);
    grid->addWidget(Framed(QStringLiteral("Population:"), lbPop), 2, 1);
    grid->addWidget(Framed(QStringLiteral("Segments:"), lbSeg), 2, 2);
    grid->addWidget(Framed(QStringLiteral("Zero Lat:"), lbZLat), 3, 0);
    grid->addWidget(Framed(QStringLiteral("Zero Lon:"), lbZLon), 3, 1);
    grid->addWidget(Framed(QStringLiteral("Data Source:"), lbDSource), 3, 2);
    grid->addWidget(Framed(QStringLiteral("Line Weight"), tbxLWeight), 4, 0);
    grid->addWidget(Framed(QStringLiteral("Line Color"), lbColor), 4, 1);
    grid->addWidget(Framed(QStringLiteral("Fill Color"), lbFill), 4, 2);
    auto* exportBox = new QGroupBox(QStringLiteral("Export Polygon"));
    auto* ex = new QHBoxLayout(exportBox);
    ex->addWidget(OptExport[0]);
    ex->addWidget(OptExport[1]);
    ex->addWidget(cmdPolyExport);
    grid->addWidget(exportBox, 5, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdApply);
    grid->addLayout(buttons, 6, 0, 1, 3);

    // The option buttons behave as one group of two, neither chosen at first.
    connect(OptExport[0], &QRadioButton::toggled, this, [this](bool on) { if (on) OptExport[1]->setChecked(false); });
    // Each of the two handlers acts only when its own button goes on, so the uncheck it causes in
    // the other one does not come back.
    connect(OptExport[1], &QRadioButton::toggled, this, [this](bool on) { if (on) OptExport[0]->setChecked(false); });
    connect(cmdApply, &QPushButton::clicked, this, &frmEditPolygon::cmdApply_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmEditPolygon::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmEditPolygon::cmdCancel_Click);
    connect(cmdPolyExport, &QPushButton::clicked, this, &frmEditPolygon::cmdPolyExport_Click);
    connect(lbColor, &ClickLabel::clicked, this, &frmEditPolygon::lbColor_Click);
    connect(lbFill, &ClickLabel::clicked, this, &frmEditPolygon::lbFill_Click);
    connect(lbPop, &ClickLabel::clicked, this, &frmEditPolygon::lbPop_Click);
    // These three signals fire for text set by code as well, which is why Update blocks them while
    // it fills the boxes.
    connect(tbxID, &QLineEdit::textChanged, this, &frmEditPolygon::tbxID_Change);
    connect(tbxDes, &QPlainTextEdit::textChanged, this, &frmEditPolygon::tbxDes_Change);
    connect(tbxLWeight, &QLineEdit::textChanged, this, &frmEditPolygon::tbxLWeight_Change);

    // 4920 x 5085 twips.
    resize(static_cast<int>(4920 / modUtilForm::TwipsPerPixelX()), static_cast<int>(5085 / modUtilForm::TwipsPerPixelY()));
    // Nothing can be applied before Update hands over a polygon. Form_Load follows the resize, so
    // the restored placement has the last word.
    cmdApply->setEnabled(false);
    Form_Load();
}

frmEditPolygon::~frmEditPolygon()
{
    Form_Unload();
}

// Reports a caught exception under a text such as "frmEditPolygon:Update:1". The handlers' catch
// blocks end here, since an exception must not leave a slot that Qt has called.
void frmEditPolygon::Trap(const char* handler, const std::exception& e)
{
    bool ask = true;
    modErrorTrap::ErrTrap(std::string(kFormName) + ":" + handler + ":1", ask, e);
}

void frmEditPolygon::Form_Load()
{
    modUtilForm::RestoreFormPosn(this, kFormName, false);
}

// Reached from closeEvent and from the destructor; unloaded_ lets only the first call store the
// position. The destructor's call covers a window destroyed without having been closed.
void frmEditPolygon::Form_Unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    modUtilForm::SaveFormPosn(this, kFormName, true);
}

void frmEditPolygon::closeEvent(QCloseEvent* e)
{
    Form_Unload();
    QDialog::closeEvent(e);
}

void frmEditPolygon::Update(const std::shared_ptr<Polygon>& polygon)
{
    try {
        // The shared pointer keeps the polygon alive while the window holds it, even if its group
        // drops it. After a null pointer the controls keep their former text, and the handlers
        // find no polygon to work on.
        polygon_ = polygon;
        if (!polygon_)
            return;
        Polygon& p = *polygon_;
        // The blockers last until the try block ends, so filling the boxes does not run the change
        // handlers.
        const QSignalBlocker b1(tbxID), b2(tbxDes), b3(tbxLWeight);
        tbxID->setText(QString::fromStdString(p.Name.toText()));
        tbxDes->setPlainText(QString::fromStdString(p.Description.toText()));
        lbArea->setText(GroupedOneDecimal(p.Area()) + QStringLiteral("km^2"));
        lbSeg->setText(QString::number(p.pointcount()));
        // The order matters: a polygon without points shows 0 at once, one flagged for
        // recalculation shows "Calc?" and leaves the count to a click, and only then is the total
        // asked for.
        if (p.pointcount() == 0)
            lbPop->setText(QStringLiteral("0"));
        else if (p.fRecalcP1)
            lbPop->setText(QStringLiteral("Calc?"));
        else {
            const auto pop = p.P1Total();
            lbPop->setText(pop < 0 ? QStringLiteral("0") : Grouped(pop));
        }
        lbZLat->setText(modMapping::fDDtoDMS(p.ZeroLat()));
        lbZLon->setText(modMapping::fDDtoDMS(p.ZeroLon()));
        lbDSource->setText(QString::fromStdString(p.DataSource.toText()));
        tbxLWeight->setText(QString::fromStdString(p.DrawWeight.toText()));
        lbColor->SetColour(p.DrawColor.toInt32());
        lbFill->SetColour(p.FillColor.toInt32());
        cmdApply->setEnabled(false);
    } catch (const std::exception& e) {
        Trap("Update", e);
    }
}

// Compared with the stored name, so typing the old name back counts as no change.
void frmEditPolygon::tbxID_Change()
{
    try {
        if (polygon_)
            cmdApply->setEnabled(tbxID->text() != QString::fromStdString(polygon_->Name.toText()));
    } catch (const std::exception& e) {
        Trap("tbxID_Change", e);
    }
}

void frmEditPolygon::tbxDes_Change()
{
    try {
        if (polygon_)
            cmdApply->setEnabled(tbxDes->toPlainText() != QString::fromStdString(polygon_->Description.toText()));
    } catch (const std::exception& e) {
        Trap("tbxDes_Change", e);
    }
}

void frmEditPolygon::tbxLWeight_Change()
{
    if (!polygon_)
        return;
    // A weight stored as text, or not at all, is compared as text. A stored number is compared by
    // value: with 2 stored, "2.0" is no change, while "3" or an unreadable text turns Apply on,
    // and numberbox::Read in ApplyTyped then decides whether it is taken.
    const VariantValue& w = polygon_->DrawWeight;
    if (w.isText() || w.isEmpty()) {
        cmdApply->setEnabled(tbxLWeight->text() != QString::fromStdString(w.toText()));
        return;
    }
    const auto typed = WholeNumber(tbxLWeight->text());
    cmdApply->setEnabled(!typed || *typed != w.toDouble());
}

void frmEditPolygon::lbColor_Click()
{
    try {
        if (!polygon_)
            return;
        std::int32_t start = polygon_->DrawColor.toInt32();
        const std::int32_t chosen = modUtils::getColorDialog(start);
        // -1 means that no colour was chosen. A new colour goes only to the label here; ApplyTyped
        // reads it back from there into the polygon.
        if (chosen != -1 && chosen != polygon_->DrawColor.toInt32()) {
            lbColor->SetColour(chosen);
            cmdApply->setEnabled(true);
        } else {
            cmdApply->setEnabled(false);
        }
    } catch (const std::exception& e) {
        Trap("lbColor_Click", e);
    }
}

void frmEditPolygon::lbFill_Click()
{
    try {
        if (!polygon_)
            return;
        std::int32_t start = polygon_->FillColor.toInt32();
        const std::int32_t chosen = modUtils::getColorDialog(start);
        if (chosen != -1 && chosen != polygon_->FillColor.toInt32()) {
            lbFill->SetColour(chosen);
            cmdApply->setEnabled(true);
        } else {
            cmdApply->setEnabled(false);
        }
    } catch (const std::exception& e) {
        Trap("lbFill_Click", e);
    }
}

void frmEditPolygon::lbPop_Click()
{
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Lets the wait cursor appear before the count holds up the event loop. Override cursors
        // stack, so both ways out, the catch included, must restore exactly once.
        QApplication::processEvents();
        // The shown text itself is the switch, so this word and the one Update writes must stay
        // the same.
        if (polygon_ && lbPop->text() == QLatin1String("Calc?")) {
            // A negative total (no census blocks) shows as 0, as in Update.
            const auto pop = polygon_->P1Total();
            lbPop->setText(pop < 0 ? QStringLiteral("0") : Grouped(pop));
            // ApplyTyped writes no population; what Apply brings here is the change mark and the
            // reloaded list of the manager.
            cmdApply->setEnabled(true);
        }
        QApplication::restoreOverrideCursor();
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        Trap("lbPop_Click", e);
    }
}

void frmEditPolygon::cmdApply_Click() { ApplyTyped(); }

bool frmEditPolygon::ApplyTyped()
{
    try {
        if (!polygon_)
            return true;
        // Refused, nothing of the polygon changes.
        const std::optional<double> weight = numberbox::Read(tbxLWeight);
        if (!weight)
            return false;
        Polygon& p = *polygon_;
        p.Name = VariantValue(tbxID->text().toStdString());
        p.Description = VariantValue(tbxDes->toPlainText().toStdString());
        // Stored as a 32-bit number whatever it was before, so from now on tbxLWeight_Change
        // compares by value. The cast drops a fraction.
        p.DrawWeight = VariantValue(static_cast<std::int32_t>(*weight));
        p.DrawColor = VariantValue(lbColor->Colour());
        p.FillColor = VariantValue(lbFill->Colour());
        gPolysChanged() = true;
        // The hook is optional; without it the change mark alone records the edit.
        if (DrawHost().polyManagerLoadPolys)
            DrawHost().polyManagerLoadPolys();
        cmdApply->setEnabled(false);
        return true;
    } catch (const std::exception& e) {
        Trap("cmdApply_Click", e);
        return false;
    }
}

// An enabled Apply stands for edits not yet written. When it is off, OK only closes the window and
// leaves the polygon as it is.
void frmEditPolygon::cmdOK_Click()
{
    try {
        // A refused box keeps the window open with what was typed.
        if (cmdApply->isEnabled() && !ApplyTyped())
            return;
        close();
    } catch (const std::exception& e) {
        Trap("cmdOK_Click", e);
    }
}

void frmEditPolygon::cmdCancel_Click()
{
    try {
        close();
    } catch (const std::exception& e) {
        Trap("cmdCancel_Click", e);
    }
}

// Exports the polygon as stored, so text or colours not yet applied are not in the file. An empty
// path ends the export without a message.
void frmEditPolygon::cmdPolyExport_Click()
{
    try {
        if (!polygon_)
            return;
        bool ok = false;
        if (OptExport[0]->isChecked()) {
            const QString path = DrawDialogs::GetGEODialog(QString());
            if (path.isEmpty())
                return;
            ok = modPolygon::ExportPolyToGEO(path, *polygon_, true, QString::fromStdString(polygon_->Name.toText()));
        } else {
            // Taken whenever GEO is not checked, which includes the case that neither option is.
            const QString path = DrawDialogs::GetKMLDialog();
            if (path.isEmpty())
                return;
            ok = modPolygon::ExportPolyToKML(path, *polygon_, true, polygon_->DrawColor.toInt32(),
                                             QString::fromStdString(polygon_->Name.toText()), 0.0, 0.0);
        }
        if (ok)
            MsgBox(QStringLiteral("Polygon Export Complete!"), vbOKOnly, QString());
        else
            MsgBox(QStringLiteral("Polygon Export Failed! The file was not written."), vbExclamation, QString());
    } catch (const std::exception& e) {
        Trap("cmdPolyExport_Click", e);
    }
}
