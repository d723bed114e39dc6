// frmTower, "Add/Remove Tower:": the tower table of the station being
// edited, one row per tower. The table is the working copy: every action ends
// with the editor's RefreshArraysFromGrids and Recalculate. A cell is edited
// in place by an entry box laid over it (NewTower, or the type list); the
// same boxes are the row buffer from which new rows are built.
#pragma once

#include <optional>

#include <QWidget>

#include <array>

class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace amstation {

class frmTower : public QWidget {
    Q_OBJECT
public:
    // Column numbers (1-based) of the table.
    enum Column {
        twr_number = 1, E_height, Phase, FieldRatio, Orientation, Spacing, Twr_Type, Ref_Prev, TopA, TopB, TopC, TopD
    };
    explicit frmTower(QWidget* parent = nullptr);
    ~frmTower() override;

    int Rows() const;
    // The cell as the table shows it (a number rounded to its column's picture).
    QString Cell(int row, int col) const;
    // The number the cell stands for as typed or computed, never its rounded showing: what the
    // pattern, the records and the next edit of the cell read.
    QString Value(int row, int col) const;
    // `value` empty: the cell stands for what it shows.
    void SetCell(int row, int col, const QString& text, const QString& value = QString());
    void ClearRows();
    // Puts a tower type into the type list (as a pick, so the editors follow it).
    void SelectType(int type);

    void AddTowerToGrid(int copyRow = 0);
    void cmdAddTower_Click();
    void cmdRemoveTower_Click();
    void cmdRotate_Click(int index);  // 0 clockwise (adds the step), 1 back
    // The Step Increment shown, when it lies from `least` to `most`; else the user is told what
    // `steps` takes and nullopt comes back.
    std::optional<double> ShownStep(const QString& steps, double least, double most, const QString& why);
    void cmdTowerInfo_Click();
    void ChangeFormulaSettings(int type);

    // In-place editing. key: 46 the Delete key, anything else starts an edit.
    bool GridTower_RequestEdit(int row, int col, int key = 0);
    // Enter or Tab: stores the box in the cell, hides it and checks it.
    void EndEdit();
    // Escape: hides the box; the cell keeps its value.
    void CancelEdit();
    // Leaving a box: false (and the box keeps the focus) when the text must be a number and is not.
    bool NewTower_Validate(int index);
    void UpDn_Click(bool up);
    void UpDown1_Click(bool up);
    void SaveColumnWidths();

    std::array<QLineEdit*, 10> NewTower{};
    QComboBox* cboFormula = nullptr;
    QTableWidget* GridTower = nullptr;
    QLineEdit* tbxInc = nullptr;
    QFrame* frControls = nullptr;
    QPushButton* cmdAddTower = nullptr;
    QPushButton* cmdRemoveTower = nullptr;
    std::array<QPushButton*, 2> cmdRotate{};
    QWidget* UpDn = nullptr;
    int StepEditor = 0;
    int StepRow = 0;
    int StepCol = 0;
    int editIndex = -1;  // the box over a cell: 0..9 NewTower, 10 the type list, -1 none

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void AfterTableChange(bool reloadMap);
    void PlaceNewTowerApart();
    void ResetStep();
    int editRow_ = 0;
    int editCol_ = 0;
    bool ending_ = false;
};

}  // namespace amstation
