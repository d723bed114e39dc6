#pragma once
// "Color Options": the colours of the map's layers, stations, clearances,
// contours, profiler, land-use classes and TV study areas, the terrain and
// population scales of the underlays, and "Print White as Black". Section
// Colors, but the five contour colours (section Contour, Con_Color0..4).

#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;

namespace coloroptions {

// The swatch groups, in the order their pages hold them.
enum Group { MapFeatures, FM, Contours, Profiler, LULC, TV, kGroups };

struct Swatch {
    QString caption;   // frame caption
    QString section;
    QString key;
    std::int32_t defaultColor = 0;
};

// Every swatch of a group, indexed as the group's swatches are.
const std::vector<Swatch>& Swatches(Group g);

// The subfolders of the cache folder whose images the land-use, terrain and
// population underlays keep: a name with "qvXLUL", "qvXTer" or "qvXPop" from
// its second character. Deletes their *.bmp files only; returns how many.
int ClearUnderlayImages(const QString& cacheFolder);

// The colour chooser: given the current colour, the chosen one or -1 when the
// user cancelled. Tests put their own in its place.
using Chooser = std::function<std::int32_t(std::int32_t)>;
Chooser& ColorChooser();

}  // namespace coloroptions

class frmOptionsColor : public QDialog {
    Q_OBJECT
public:
    explicit frmOptionsColor(QWidget* parent = nullptr);
    // Every way out stores the window's place and leaves the open-window list.
    void done(int result) override;

    QTabWidget* tbsOptions = nullptr;
    std::array<std::vector<QLabel*>, coloroptions::kGroups> swatches{};
    // The swatch groups by their own names (land use is lblLULC).
    std::vector<QLabel*>& lblColor = swatches[coloroptions::MapFeatures];
    std::vector<QLabel*>& lbl2Color = swatches[coloroptions::FM];
    std::vector<QLabel*>& lbl3Color = swatches[coloroptions::Contours];
    std::vector<QLabel*>& lbl4Color = swatches[coloroptions::Profiler];
    std::vector<QLabel*>& lblLULC = swatches[coloroptions::LULC];
    std::vector<QLabel*>& lblTVColor = swatches[coloroptions::TV];
    QCheckBox* cboxWhiteAsBlack = nullptr;
    // Terrain/Pop tab: positions are hundreds of metres or persons per cell.
    QSlider* sldElevMin = nullptr;
    QSlider* sldElevMax = nullptr;
    QSlider* sldPopMin = nullptr;
    QSlider* sldPopMax = nullptr;
    QSpinBox* UpDown1 = nullptr;   // population curve in hundredths
    QLabel* lblCurve = nullptr;
    QLabel* lblMinValT = nullptr;
    QLabel* lblMaxValT = nullptr;
    QLabel* lblMinValP = nullptr;
    QLabel* lblMaxValP = nullptr;
    QLabel* ColorBarT = nullptr;
    QLabel* ColorBarP = nullptr;
    QPushButton* cmdAutoScaleT = nullptr;
    QPushButton* cmdAutoScaleP = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdApply = nullptr;

    std::int32_t Color(coloroptions::Group g, int index) const { return colors_[g][index]; }
    // A click on swatch `index` of group `g`: asks the chooser.
    void SwatchClick(coloroptions::Group g, int index);
    bool UnderlayChanged() const { return underlayChanged_; }
    int TerrMin() const { return terrMin_; }
    int TerrMax() const { return terrMax_; }
    int PopMin() const { return popMin_; }
    int PopMax() const { return popMax_; }

    void InitMe();
    void UpdateMe();
    void cmdApply_Click();
    void cmdOK_Click();
    void updateColorBarP();
    void updateColorBarT();
    // The typed population minimum (a click on its value): rounded, at least
    // 0, below the maximum; the slider stays where it is.
    void SetPopMinTyped(const QString& answer);
    // "AutoScale": the limits from the data under the job map's view (only
    // while a job map is shown).
    void cmdAutoScaleP_Click();
    void cmdAutoScaleT_Click();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void ShowSwatch(coloroptions::Group g, int index);
    void ShowLimits();
    void sldElevMin_Change();
    void sldElevMax_Change();
    void sldPopMin_Change();
    void sldPopMax_Change();

    std::array<std::vector<std::int32_t>, coloroptions::kGroups> colors_{};
    // False for a colour whose stored text held no number: it is shown black
    // and written back only when the user picks a colour for it.
    std::array<std::vector<bool>, coloroptions::kGroups> keep_{};
    int terrMin_ = 0, terrMax_ = 9000, popMin_ = 0, popMax_ = 20000;
    bool loading_ = false;
    bool underlayChanged_ = false;
};
