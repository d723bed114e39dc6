#pragma once
// The colour keys beside the map: the scale key of the terrain and
// population underlays and of census blocks (seven values with their
// colours, and "AutoScale" to fit the range to the view), and the land-use
// key of the 24 USGS classes.

#include <QDialog>

#include <array>
#include <cstdint>

class QLabel;
class QPushButton;

class frmKeyScale : public QDialog {
    Q_OBJECT
public:
    explicit frmKeyScale(QWidget* parent = nullptr);
    // Back at the place the user left a key, and in the open-window list.
    void Form_Load();

    // title "Elevation" (terrain ramp, evenly spread values), "Population"
    // (population ramp, values at the colour bands) or "Census Blocks" (the
    // census dots' square-root scale, values at its colour bands).
    void Init(const QString& title, const QString& units, std::int32_t low, std::int32_t high,
              std::int32_t zeroColour);
    // Fits the underlay's range to the view and asks for a repaint; with no
    // underlay registered it says so and changes nothing.
    void cmdAutoScale_Click();

    std::array<QLabel*, 7> lblVal{};
    std::array<QLabel*, 7> lblUnit{};
    std::array<QLabel*, 7> ShColor{};
    QPushButton* cmdAutoScale = nullptr;
    QLabel* lblNote = nullptr;
    std::array<std::int32_t, 7> colours{};

protected:
    void closeEvent(QCloseEvent* event) override;
};

class frmKeyLULC : public QDialog {
    Q_OBJECT
public:
    explicit frmKeyLULC(QWidget* parent = nullptr);
    // Reads the class colours (section "Colors", key the class's full name).
    void Form_Load();

    std::array<QLabel*, 24> lblDesc{};
    std::array<QLabel*, 24> ShColor{};
    std::array<std::int32_t, 24> colours{};

protected:
    void closeEvent(QCloseEvent* event) override;
};

// The key of the underlay a screen repaint has just drawn (the panel's
// underlay choice): the scale key for terrain ("Elevation", "meters") and
// population ("Population", "persons") over the range of the "Colors"
// settings the painters use, the land-use key for land use, none for the
// rest. Modeless and owned by `owner`; the scale key is refilled at every
// repaint, the land-use key read once when it opens. A key that cannot be
// shown leaves the map as painted.
void ShowUnderlayKey(std::int32_t underlay, QWidget* owner);
// The repaint's scale key and the land-use key while open (else nullptr).
frmKeyScale* UnderlayScaleKey();
frmKeyLULC* LandUseKey();
