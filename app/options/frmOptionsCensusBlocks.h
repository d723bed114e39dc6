#pragma once
// "Census Block Display Options:": which census the program uses, which
// population each block shows, how blocks are coloured, filled and sized and
// whether their counts are drawn. Everything, the census included, is stored
// only by OK or Apply, which then ask the map to redraw; Cancel and the close
// box store nothing.

#include <QDialog>

#include <array>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;

class frmOptionsCensusBlocks : public QDialog {
    Q_OBJECT
public:
    explicit frmOptionsCensusBlocks(QWidget* parent = nullptr);

    // The race and ethnicity groups by their place in a block's counts.
    static constexpr std::array<int, 8> kGroups = {1, 4, 5, 6, 7, 8, 9, 10};

    std::array<QRadioButton*, 3> optCurrentCensus{};   // 1990 (never offered), 2000, 2010
    std::array<QRadioButton*, 3> optDisplayPopType{};
    std::array<QCheckBox*, 11> cbxDemographic{};        // only the kGroups indices exist
    QCheckBox* ck18OrOlder = nullptr;
    std::array<QRadioButton*, 2> optPopColor{};
    QCheckBox* cbxFillBlocks = nullptr;
    QCheckBox* cbxShowCount = nullptr;
    QPushButton* lblBlockColor = nullptr;
    QSlider* BlockSize = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdApply = nullptr;

    int blockColor = 65280;   // RGB value, red in the low byte

    void InitMe();
    void UpdateMe();
    void optCurrentCensus_Click(int index);
    void lblBlockColor_Click();
    void cmdApply_Click();
    void cmdOK_Click();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void ShowColor();
};
