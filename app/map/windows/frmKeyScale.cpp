/*
 * Builds and fills the two colour-key windows that stand beside the map. At a repaint
 * ShowUnderlayKey reads the stored range, creates the window if none is open and hands the range
 * to Init, which turns it into seven values with their colours. AutoScale runs the other way: it
 * stores a new range, drops the cached underlay and asks for a repaint, which brings the range
 * back through ShowUnderlayKey. The window title is shared state, since Init picks the ramp by it
 * and the AutoScale handler reads it back.
 */
#include "app/map/windows/frmKeyScale.h"

#include "app/core/BasicVal.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/windows/modUtilForm.h"
#include "app/allocation/modPanelState.h"
#include "app/map/modMapping.h"
#include "app/map/modUnderlayKeys.h"
#include "components/mapdata/census/ColorScale.h"
#include "platform/tools/ColorRamp.h"
#include "app/underlays/UnderlaySettings.h"
#include "platform/tools/SettingsStore.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QPointer>
#include <QLabel>
#include <QPushButton>

#include <memory>

namespace {

// The census block dots' own colours: the census component's square-root
// scale, so the key shows what the dots show.
class CensusColorRamp final : public ColorRamp {
public:
    void SetRange(std::int32_t minimum, std::int32_t maximum, std::int32_t zeroColor) override
    {
        // The base call has to come first: min_, max_ and zero_ are the base's members, and scale_
        // is set up from what they hold after it.
        ColorRamp::SetRange(minimum, maximum, zeroColor);
        scale_.Init(min_, max_, static_cast<std::uint32_t>(zero_));
    }
    std::int32_t ColorOf(std::int32_t value) const override { return static_cast<std::int32_t>(scale_.getColor(value)); }

private:
    census::ColorScale scale_;
};

// Colours are packed with red in the low byte, then green, then blue: 33023 (0x0080FF) gives red
// 255, green 128, blue 0. The swatch must have its background filled automatically, as Swatch
// arranges, or the palette change would not show.
void Fill(QLabel* swatch, std::int32_t bgr)
{
    QPalette p = swatch->palette();
    p.setColor(QPalette::Window, QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF));
    swatch->setPalette(p);
}

QLabel* Swatch(QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setFixedSize(24, 14);
    l->setAutoFillBackground(true);
    l->setFrameShape(QFrame::Box);
    return l;
}

// Call this from inside a catch block; elsewhere std::current_exception() is null and there is
// nothing to report.
void Trap(const char* where)
{
    bool show = true;
    modErrorTrap::ErrTrap(where, show, std::current_exception());
}

}  // namespace

// Lays out seven empty rows (value, unit, swatch) with the note and the button across the three
// columns below them. Texts and colours come later from Init, which can run many times on the same
// widgets.
frmKeyScale::frmKeyScale(QWidget* parent) : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("frmKeyScale"));
    auto* grid = new QGridLayout(this);
    for (int k = 0; k < 7; ++k) {
        lblVal[k] = new QLabel(this);
        lblVal[k]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lblUnit[k] = new QLabel(this);
        ShColor[k] = Swatch(this);
        grid->addWidget(lblVal[k], k, 0);
        grid->addWidget(lblUnit[k], k, 1);
        grid->addWidget(ShColor[k], k, 2);
    }
    lblNote = new QLabel(this);
    grid->addWidget(lblNote, 7, 0, 1, 3);
    cmdAutoScale = new QPushButton(QStringLiteral("AutoScale"), this);
    grid->addWidget(cmdAutoScale, 8, 0, 1, 3);
    connect(cmdAutoScale, &QPushButton::clicked, this, &frmKeyScale::cmdAutoScale_Click);
}

void frmKeyScale::Form_Load()
{
    try {
        modUtilForm::RestoreFormPosn(this, "frmKeyScale", false);
        modUtilForm::UpdateFormList("frmKeyScale", "load");
    } catch (...) {
        Trap("frmKeyScale:Form_Load:1");
    }
}

void frmKeyScale::closeEvent(QCloseEvent* event)
{
    // Trapped here so that a position that cannot be saved does not keep the window open: the
    // event is accepted after the catch block either way.
    try {
        modUtilForm::SaveFormPosn(this, "frmKeyScale", false);
        modUtilForm::UpdateFormList("frmKeyScale", "unload");
    } catch (...) {
        Trap("frmKeyScale:Form_Unload:1");
    }
    event->accept();
}

// The title selects the ramp as well as naming the window, so a changed spelling changes the
// colours: a title other than "Elevation" and "Census Blocks" gets the population ramp.
void frmKeyScale::Init(const QString& title, const QString& units, std::int32_t low, std::int32_t high,
                       std::int32_t zeroColour)
{
    try {
        setWindowTitle(title);
        const bool terrain = title == QLatin1String("Elevation");
        std::unique_ptr<ColorRamp> ramp;
        if (terrain)
            ramp = std::make_unique<TerrainColorRamp>();
        else if (title == QLatin1String("Census Blocks"))
            ramp = std::make_unique<CensusColorRamp>();
        else
            ramp = std::make_unique<PopulationColorRamp>();
        // The range goes into the ramp before KeyValues is called, because KeyValues is given the
        // ramp along with low and high.
        ramp->SetRange(low, high, zeroColour);
        const auto values = modUnderlayKeys::KeyValues(
            terrain ? modUnderlayKeys::KeySpread::Even : modUnderlayKeys::KeySpread::Bands, low, high, *ramp);
        for (int k = 0; k < 7; ++k) {
            lblVal[k]->setText(QString::number(values[k]));
            lblUnit[k]->setText(units);
            // The swatch colour is asked of the same ramp that KeyValues was given, so number and
            // colour in a row belong together.
            colours[k] = ramp->ColorOf(values[k]);
            Fill(ShColor[k], colours[k]);
        }
        // Removes the "no underlay" text that an earlier AutoScale click may have left.
        lblNote->clear();
        cmdAutoScale->setVisible(true);
    } catch (...) {
        Trap("frmKeyScale:Init:1");
    }
}

// Does not touch the seven rows itself. It stores the new limits under the keys ShowUnderlayKey
// reads, and the rows follow when the key is next refilled.
void frmKeyScale::cmdAutoScale_Click()
{
    cmdAutoScale->setEnabled(false);
    try {
        const auto& u = modUnderlayKeys::Underlay();
        const QString app = Globals().AppTitle;
        const QString title = windowTitle();
        bool changed = false;
        // Population and census blocks share one range, gPopMin to gPopMax, so scaling either key
        // moves both. Any other title is treated as terrain.
        if (title == QLatin1String("Population") || title == QLatin1String("Census Blocks")) {
            // A hook that is not set and a hook that returns no value end alike: nothing is
            // stored, changed stays false and the note is shown.
            if (const auto m = u.populationInView ? u.populationInView() : std::nullopt) {
                const auto [lo, hi] = modUnderlayKeys::AutoScalePop(*m);
                Settings().SaveSetting(app, QStringLiteral("Colors"), QStringLiteral("gPopMin"), QString::number(lo));
                Settings().SaveSetting(app, QStringLiteral("Colors"), QStringLiteral("gPopMax"), QString::number(hi));
                // The cache is dropped after both limits are stored, so an underlay rebuilt from
                // here on finds the new pair and not one old and one new limit.
                if (u.dropCache)
                    u.dropCache(QStringLiteral("Pop"));
                changed = true;
            }
        } else if (const auto mm = u.terrainInView ? u.terrainInView() : std::nullopt) {
            const auto [lo, hi] = modUnderlayKeys::AutoScaleTerrain(mm->first, mm->second);
            Settings().SaveSetting(app, QStringLiteral("Colors"), QStringLiteral("gTerrMin"), QString::number(lo));
            Settings().SaveSetting(app, QStringLiteral("Colors"), QStringLiteral("gTerrMax"), QString::number(hi));
            if (u.dropCache)
                u.dropCache(QStringLiteral("Ter"));
            changed = true;
        }
        if (changed)
            modMapping::UpdateDisplay(100, false);
        else
            lblNote->setText(QStringLiteral("no underlay"));
    } catch (...) {
        Trap("frmKeyScale:cmdAutoScaleT_Click:1");
    }
    // Stands after the catch block so that the button comes back after a trapped error too.
    cmdAutoScale->setEnabled(true);
}

// The 24 rows are made without text or colour; Form_Load fills them, so it has to be called once
// before the window is shown.
frmKeyLULC::frmKeyLULC(QWidget* parent) : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("frmKeyLULC"));
    setWindowTitle(QStringLiteral("LULC"));
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < 24; ++i) {
        ShColor[i] = Swatch(this);
        lblDesc[i] = new QLabel(this);
        grid->addWidget(ShColor[i], i, 0);
        grid->addWidget(lblDesc[i], i, 1);
    }
}

void frmKeyLULC::closeEvent(QCloseEvent* event)
{
    try {
        modUtilForm::SaveFormPosn(this, "frmKeyLULC", false);
        modUtilForm::UpdateFormList("frmKeyLULC", "unload");
    } catch (...) {
        Trap("frmKeyLULC:Form_Unload:1");
    }
    event->accept();
}

void frmKeyLULC::Form_Load()
{
    try {
        modUtilForm::RestoreFormPosn(this, "frmKeyLULC", false);
        modUtilForm::UpdateFormList("frmKeyLULC", "load");
        // The loop takes entries 0 to 23 without a size check, so the class table must hold at
        // least as many entries as the window has rows.
        const auto& classes = modUnderlayKeys::LandUseClasses();
        for (int i = 0; i < 24; ++i) {
            const auto& c = classes[static_cast<std::size_t>(i)];
            lblDesc[i]->setText(QString::fromLatin1(c.shortName));
            lblDesc[i]->setToolTip(QString::fromLatin1(c.fullName));
            // The full name is the settings key, so renaming a class in the table cuts it off from
            // the colour stored for it. The limit 0xFFFFFF matches the three colour bytes that
            // Fill unpacks.
            colours[i] = static_cast<std::int32_t>(SettingInt(Globals().AppTitle, QStringLiteral("Colors"),
                                                              QString::fromLatin1(c.fullName), c.colour, 0, 0xFFFFFF));
            Fill(ShColor[i], colours[i]);
        }
    } catch (...) {
        Trap("frmKeyLULC:Form_Load:1");
    }
}

namespace {

// A QPointer turns null by itself when the window is destroyed, which is how ShowUnderlayKey
// learns that it has to make a new one. It is returned by reference so that it can also be
// assigned.
QPointer<frmKeyScale>& ScaleKey()
{
    static QPointer<frmKeyScale> key;
    return key;
}

QPointer<frmKeyLULC>& LULCKey()
{
    static QPointer<frmKeyLULC> key;
    return key;
}

}  // namespace

frmKeyScale* UnderlayScaleKey() { return ScaleKey().data(); }
frmKeyLULC* LandUseKey() { return LULCKey().data(); }

void ShowUnderlayKey(std::int32_t underlay, QWidget* owner)
{
    try {
        const bool terrain = underlay == modPanelState::kUnderlayTerrain;
        if (terrain || underlay == modPanelState::kUnderlayPopulation) {
            // The second arguments, 0 to 9000 for terrain and 0 to 20000 for population, stand in
            // while no range has been stored.
            const std::int32_t low = underlays::ColourSetting(terrain ? QStringLiteral("gTerrMin") : QStringLiteral("gPopMin"), 0);
            const std::int32_t high =
                underlays::ColourSetting(terrain ? QStringLiteral("gTerrMax") : QStringLiteral("gPopMax"), terrain ? 9000 : 20000);
            // An open window is used again, so it stays where the user has put it; Form_Load,
            // which restores the saved position, runs just once for each window.
            if (!ScaleKey()) {
                ScaleKey() = new frmKeyScale(owner);
                ScaleKey()->setAttribute(Qt::WA_DeleteOnClose);
                ScaleKey()->setAttribute(Qt::WA_ShowWithoutActivating);   // the map keeps the focus
                ScaleKey()->Form_Load();
            }
            // Outside the block above on purpose: a window that is already open needs the new
            // title, units and range as well, for instance after a change from terrain to
            // population.
            ScaleKey()->Init(terrain ? QStringLiteral("Elevation") : QStringLiteral("Population"),
                             terrain ? QStringLiteral("meters") : QStringLiteral("persons"), low, high, 0);
            ScaleKey()->show();
        } else if (underlay == modPanelState::kUnderlayLandUse) {
            // The land-use colours do not depend on a range, so an open window is shown again
            // without being refilled.
            if (!LULCKey()) {
                LULCKey() = new frmKeyLULC(owner);
                LULCKey()->setAttribute(Qt::WA_DeleteOnClose);
                LULCKey()->setAttribute(Qt::WA_ShowWithoutActivating);
                LULCKey()->Form_Load();
            }
            LULCKey()->show();
        }
    } catch (...) {
        // A key that cannot be shown leaves the map as painted.
    }
}
