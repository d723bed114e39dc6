// frmAugment, "Add/Remove Augmentation:": the pattern augmentations of the
// station being edited, one row each (azimuth, radiation, span). Add only
// appends a row; Remove and a checked edit move the table into the records
// and recompute the pattern.
#pragma once

#include <QWidget>

#include <array>

class QFrame;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace amstation {

class frmAugment : public QWidget {
    Q_OBJECT
public:
    explicit frmAugment(QWidget* parent = nullptr);
    ~frmAugment() override;

    int Rows() const;
    QString Cell(int row, int col) const;
    void SetCell(int row, int col, const QString& text);
    void ClearRows();

    void AddAugToGrid();
    // Removes the highlighted row, else the last one.
    void AugmentRemove();
    bool GridAugment_RequestEdit(int row, int col, int key = 0);
    void EndEdit();
    void CancelEdit();
    bool NewAug_Validate(int index);

    std::array<QLineEdit*, 3> NewAug{};
    QTableWidget* GridAugment = nullptr;
    QFrame* frControls = nullptr;
    QPushButton* cmdAddAugment = nullptr;
    QPushButton* cmdRemoveAugment = nullptr;
    int editIndex = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int editRow_ = 0;
    int editCol_ = 0;
    bool ending_ = false;
};

}  // namespace amstation
