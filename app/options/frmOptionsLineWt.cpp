/*
 * Loads, edits and stores line weights for screen and printer, with one slider per kind of map
 * line on each of two tab pages. Weights pairs each value with a flag telling whether its stored
 * text gave a number; Load sets the flags, Store writes only flagged values, and UpdateMe raises a
 * flag when the slider differs from the loaded value. InitMe has to fill loaded_ before UpdateMe
 * compares the sliders with it. Apply stores first and then updates the map display; OK does the
 * same and closes.
 */
#include "app/options/frmOptionsLineWt.h"

#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/map/modMapping.h"
#include "app/options/modOptionValues.h"
#include "platform/tools/SettingsStore.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPen>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace lineweights {

// The index of a name is also its settings key and slider number: "Lat/Lon" is key "0" and "M3"
// key "11". Reordering the names would give stored weights to other kinds.
const std::array<const char*, kKinds> kKindNames = {"Lat/Lon",  "County Borders", "State Borders", "City Borders",
                                                    "Roads 1",  "Roads 2",        "Railroads",     "Hydrology",
                                                    "Min Sep",  "Contours",       "Shapefile",     "M3"};

namespace {

const QString kScreen = QStringLiteral("ScreenLineWt");
const QString kPrinter = QStringLiteral("PrinterLineWt");

// Numbers outside 1 to maximum are pulled in: 9 becomes 6 for the screen but stays 9 for the
// printer, and 0 becomes 1. Text that yields no number gives 1 with read false, which tells it
// from a stored 1.
void LoadSection(const QString& section, int maximum, std::array<int, kKinds>& values, std::array<bool, kKinds>& read)
{
    for (int k = 0; k < kKinds; ++k) {
        const QString text =
            Settings().GetSetting(Globals().AppTitle, section, QString::number(k), QStringLiteral("1"));
        const auto v = optionvalues::OptionWhole(text);
        read[k] = v.has_value();
        values[k] = v ? static_cast<int>(std::clamp<long>(*v, 1, maximum)) : 1;
    }
}

}  // namespace

Weights Load()
{
    Weights w;
    LoadSection(kScreen, 6, w.screen, w.screenRead);
    LoadSection(kPrinter, 12, w.printer, w.printerRead);
    return w;
}

// Entries whose flag is false are left out, so their stored text stays as it was instead of
// becoming the 1 shown for it.
void Store(const Weights& w)
{
    auto& s = Settings();
    for (int k = 0; k < kKinds; ++k)
        if (w.screenRead[k])
            s.SaveSetting(Globals().AppTitle, kScreen, QString::number(k), QString::number(w.screen[k]));
    for (int k = 0; k < kKinds; ++k)
        if (w.printerRead[k])
            s.SaveSetting(Globals().AppTitle, kPrinter, QString::number(k), QString::number(w.printer[k]));
}

}  // namespace lineweights

namespace {

// The strip under a page's sliders with one horizontal sample line, drawn at
// the pen width of the slider moved last.
class SampleLine : public QWidget {
public:
    SampleLine()
    {
        setMinimumHeight(30);
        // A dynamic property can be set through a plain QWidget pointer, but it brings no repaint
        // by itself, so each later change is followed by update().
        setProperty("penWidth", 1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(QPen(palette().color(QPalette::WindowText), property("penWidth").toInt(), Qt::SolidLine, Qt::FlatCap));
        // At a width of 400 the margin is 20 and the line runs from 20 to 380; the flat cap keeps
        // thick pens from reaching past that.
        const int margin = width() / 20;
        p.drawLine(margin, height() / 2, width() - margin, height() / 2);
    }
};

}  // namespace

frmOptionsLineWt::frmOptionsLineWt(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOptionsLineWt"));
    setWindowTitle(QStringLiteral("Line Weight Settings:"));
    tbsOptions = new QTabWidget;
    for (int page = 0; page < 2; ++page) {
        auto* w = new QWidget;
        w->setObjectName(page == 0 ? QStringLiteral("fraScreen") : QStringLiteral("fraPrint"));
        (page == 0 ? fraScreen : fraPrint) = w;
        auto* grid = new QGridLayout(w);
        for (int k = 0; k < lineweights::kKinds; ++k) {
            auto* frame = new QGroupBox(QString::fromLatin1(lineweights::kKindNames[k]));
            auto* slider = new QSlider(Qt::Horizontal);
            // These limits have to match the maxima in Load. With a larger one there, setValue
            // would cut the value and UpdateMe would take the difference for a change by the user.
            slider->setRange(1, page == 0 ? 6 : 12);
            slider->setSingleStep(1);
            slider->setPageStep(1);
            slider->setTickPosition(QSlider::TicksBelow);
            slider->setTickInterval(1);
            slider->setObjectName(QStringLiteral("%1%2").arg(page == 0 ? "sldScreen" : "sldPrint").arg(k));
            (new QVBoxLayout(frame))->addWidget(slider);
            // Fills column by column, four rows each: kind 5 goes to row 1, column 1.
            grid->addWidget(frame, k % 4, k / 4);
            (page == 0 ? sldScreen : sldPrint)[k] = slider;
        }
        auto* pageLayout = new QVBoxLayout;
        auto* outer = new QWidget;
        outer->setObjectName(QStringLiteral("picOptions%1").arg(page));
        outer->setLayout(pageLayout);
        pageLayout->addWidget(w);
        picOptions[page] = new SampleLine;
        pageLayout->addWidget(picOptions[page]);
        w = outer;
        tbsOptions->addTab(w, page == 0 ? QStringLiteral("Screen") : QStringLiteral("Printer"));
        tbsOptions->setTabToolTip(page, page == 0 ? QStringLiteral("Set Screen Line Weights")
                                                  : QStringLiteral("Set Printer Line Weights"));
    }
    cmdOK = new QPushButton(QStringLiteral("OK"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"));
    cmdApply = new QPushButton(QStringLiteral("Apply"));
    for (auto* b : {cmdOK, cmdCancel, cmdApply})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdApply);
    auto* all = new QVBoxLayout(this);
    all->addWidget(tbsOptions);
    all->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, &frmOptionsLineWt::cmdOK_Click);
    connect(cmdApply, &QPushButton::clicked, this, &frmOptionsLineWt::cmdApply_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    optionvalues::EnterWindow(this, "frmOptionsLineWt");
    InitMe();
    // Only a slider the user moves changes the sample, never the loading.
    for (int k = 0; k < lineweights::kKinds; ++k) {
        connect(sldScreen[k], &QSlider::valueChanged, this, [this](int v) { sld_Scroll(0, v); });
        connect(sldPrint[k], &QSlider::valueChanged, this, [this](int v) { sld_Scroll(1, v); });
    }
    // Connected after both pages exist, because the first addTab already makes a page current and
    // the handler touches both sample strips.
    connect(tbsOptions, &QTabWidget::currentChanged, this, &frmOptionsLineWt::tbsOptions_Click);
}

int frmOptionsLineWt::SampleWidth(int page) const { return picOptions.at(page)->property("penWidth").toInt(); }

void frmOptionsLineWt::sld_Scroll(int page, int value)
{
    picOptions[page]->setProperty("penWidth", value);
    picOptions[page]->update();
}

// Both samples go back to width 1, whatever the sliders stand at, until a slider is moved again.
void frmOptionsLineWt::tbsOptions_Click()
{
    for (QWidget* w : picOptions) {
        w->setProperty("penWidth", 1);
        w->update();
    }
}

void frmOptionsLineWt::keyPressEvent(QKeyEvent* e)
{
    // Ctrl+Tab steps to the next tab, from the last back to the first.
    if (e->key() == Qt::Key_Tab && e->modifiers() == Qt::ControlModifier) {
        tbsOptions->setCurrentIndex((tbsOptions->currentIndex() + 1) % tbsOptions->count());
        return;
    }
    QDialog::keyPressEvent(e);
}

void frmOptionsLineWt::done(int result)
{
    optionvalues::LeaveWindow(this, "frmOptionsLineWt");
    QDialog::done(result);
}

void frmOptionsLineWt::InitMe()
{
    try {
        loaded_ = lineweights::Load();
        for (int k = 0; k < lineweights::kKinds; ++k) {
            sldScreen[k]->setValue(loaded_.screen[k]);
            sldPrint[k]->setValue(loaded_.printer[k]);
        }
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("frmOptionsLineWt:InitMe:1", show, std::current_exception());
    }
}

// An unreadable weight shown as 1 is not written while its slider stands at 1. Moved to 3, it is
// stored as 3 and counts as readable from then on, so a later return to 1 is stored too.
void frmOptionsLineWt::UpdateMe()
{
    lineweights::Weights w = loaded_;
    for (int k = 0; k < lineweights::kKinds; ++k) {
        if (sldScreen[k]->value() != loaded_.screen[k] || loaded_.screenRead[k]) {
            w.screen[k] = sldScreen[k]->value();
            w.screenRead[k] = true;
        }
        if (sldPrint[k]->value() != loaded_.printer[k] || loaded_.printerRead[k]) {
            w.printer[k] = sldPrint[k]->value();
            w.printerRead[k] = true;
        }
    }
    lineweights::Store(w);
    // Replaced only after Store has returned, so an exception there keeps the old base for
    // comparison.
    loaded_ = w;
}

void frmOptionsLineWt::cmdApply_Click()
{
    try {
        UpdateMe();
        modMapping::UpdateDisplay(100, false);
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("frmOptionsLineWt:cmdApply_Click:1", show, std::current_exception());
    }
}

// cmdApply_Click handles its own exceptions, so the dialog closes in either case.
void frmOptionsLineWt::cmdOK_Click()
{
    cmdApply_Click();
    accept();
}
