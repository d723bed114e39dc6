#pragma once
// frmDrawOrder ("Drawing Order"): the modeless dialog in which the user
// reorders the map layers of the current program mode. The list shows the
// layer drawn last at the top; Apply and OK rebuild gDrawOrder from it and
// rewrite the mode's draw-order file. A mode change closes the dialog without
// writing, since its list belongs to the old mode.

#include "app/map/modDrawOrder.h"

#include <QDialog>

#include <array>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

class frmDrawOrder : public QDialog {
    Q_OBJECT
public:
    explicit frmDrawOrder(QWidget* parent = nullptr);
    ~frmDrawOrder() override;

    enum Button : int {
        kApply = 0,
        kCancel = 1,
        kOK = 2,
        kMoveDown = 3,
        kMoveUp = 4,
        kMoveToTop = 5,
        kMoveToBottom = 6,
    };

    QGroupBox* Frame1 = nullptr;
    QListWidget* List_Order = nullptr;
    std::array<QLabel*, 4> Label2{};
    std::array<QPushButton*, 7> cmdButton{};

    void Form_Load();
    // The layer-name table, ids 0..36 and the empty name of id 37.
    void init();
    void update_List();
    void update_array();
    void cmdButton_Click(int index);

    // The rows' texts, top row first (tests and the moves).
    QStringList Rows() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void Trap(const char* procedure, int line);
    bool Selected(int row) const;
    void StepRow(int row, int delta);
    bool MoveUpPass();
    bool MoveDownPass();
    void BringMainToFront();

    std::array<QString, modMapping::kDrawPlaces + 1> names_;
};
