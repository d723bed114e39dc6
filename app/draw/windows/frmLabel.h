#pragma once
// frmLabel, "Label Maker:": creates, edits, re-orders and deletes the map
// labels of the open job (gMapLabels), one label at a time. The window copies
// a label's values into its controls; Save builds a fresh label (with a new
// key) from the controls and puts it back at the same place in the
// collection. The place of a label in the collection is its drawing depth.
//
// Every change of the collection (Save, Delete Current, Delete All, Bring to
// Front, Bring to Center) marks the job as changed and asks for a repaint.
// After Bring to Front and Bring to Center the window shows the label where it
// now stands, so Save and Delete Current act on the label shown.
//
// Box sizes are kept in inches by the label; the window shows inches or
// centimetres ("LblUnits"). A label "without border" keeps its border colour
// negated; black has no negative, so it is kept as -0x01000000 (whose low 24
// bits are black again).

#include "app/draw/windows/ClickLabel.h"
#include "app/draw/StdFont.h"

#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QToolButton>

#include <array>
#include <cstdint>
#include <optional>

class frmLabel : public QDialog {
    Q_OBJECT
public:
    explicit frmLabel(QWidget* parent = nullptr);
    ~frmLabel() override;

    // Shows the label under the key (GetArrowIndex; a key that names no
    // label is read as a position), or the label at a 1-based position;
    // Count + 1 starts a new label.
    void SetLabel(const QString& key);
    void SetLabelAt(int position);
    // The position counter: "2 of 3"; a new label after three "4 of 4 (new)".
    static QString LabelCounterText(int position, int count);

    int CurrentPosition() const { return curPos_; }
    bool UnitsInches() const { return unitsInches_; }
    double AnchorLat() const { return anchorLat_; }
    double AnchorLon() const { return anchorLon_; }

    QTabBar* TabStrip1 = nullptr;
    std::array<QFrame*, 2> frLabel{};
    QPlainTextEdit* tbxLabel = nullptr;
    QLineEdit* tbxLabelNo = nullptr;
    std::array<QPushButton*, 4> cmdLabel{};
    QPushButton* cmdSetFont = nullptr;
    QLabel* lblFontName = nullptr;
    QLabel* lblFontPoints = nullptr;
    QPushButton* cmdAddNew = nullptr;
    QPushButton* cmdRemove = nullptr;
    QPushButton* cmdCenter = nullptr;
    QPushButton* cmdToFront = nullptr;
    QCheckBox* CkVisible = nullptr;
    QLineEdit* tbxWidth = nullptr;
    QLineEdit* tbxHeight = nullptr;
    std::array<QToolButton*, 2> UpDown2{};  // width: up, down
    std::array<QToolButton*, 2> UpDown1{};  // height: up, down
    std::array<ClickLabel*, 2> labelUnits{};  // 0 height, 1 width
    std::array<QRadioButton*, 3> opStep{};
    ClickLabel* fraBackColor = nullptr;
    ClickLabel* fraBorderColor = nullptr;
    QCheckBox* CkTransparent = nullptr;
    QCheckBox* ckBorder = nullptr;
    QPushButton* cmdDeleteAll = nullptr;
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdSave = nullptr;

public slots:
    void cmdSave_Click();
    void cmdAddNew_Click();
    void cmdLabel_Click(int index);
    void cmdRemove_Click();
    void cmdDeleteAll_Click();
    void cmdToFront_Click();
    void cmdCenter_Click();
    void cmdSetFont_Click();
    void fraBackColor_Click();
    void fraBorderColor_Click();
    void tbxLabel_Change();
    void ckBorder_Click();
    void CkVisible_Click();
    void CkTransparent_Click();
    void tbxWidth_Change();
    void tbxHeight_Change();
    // False (focus kept in the box) when the text is no valid size.
    bool tbxWidth_Validate();
    bool tbxHeight_Validate();
    void UpDown1_UpClick();
    void UpDown1_DownClick();
    void UpDown2_UpClick();
    void UpDown2_DownClick();
    void labelUnits_DblClick();
    void TabStrip1_Click(int index);
    void cmdClose_Click();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The buttons, boxes and ticks tied to their handlers.
    void WireControls();
    void Form_Load();
    void Form_Unload();
    void RefreshUnits();
    void ShowTextColours();
    void ShowFontCaptions();
    // A box size read whole at Save, above 0, or refused by its name (nullopt).
    std::optional<double> TakenSize(QLineEdit* box, const char* name);
    bool ValidateBox(QLineEdit* box);
    void Step(QLineEdit* box, bool up);
    double StepSize() const;
    void ChangedCollection();
    void Trap(const char* procedure, bool subForm, const std::exception& e);

    int curPos_ = 1;
    bool unitsInches_ = true;
    double anchorLat_ = 0.0;
    double anchorLon_ = 0.0;
    std::int32_t fillColour_ = 0xFFFFFF;
    std::int32_t foreColour_ = 0xFF0000;
    std::int32_t borderColour_ = 0;
    StdFont textFont_;
    bool unloaded_ = false;
};
