// frmEditMultiContour, "Edit Multiple Contours:": one working record, copied
// from the manager's current record, whose ticked fields Apply writes into
// every contour selected in the manager (frmContour::MultiUpdate). Editing a
// field ticks its switch; filling the form from the record does not.
#pragma once

#include "app/contours/FMContourInfo.h"
#include "app/contours/manager/ContourCompanion.h"

#include "components/antenna/antdisp/qvXAntDisp.h"

#include <QDialog>
#include <QWidget>

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class frmEditMultiContour : public QDialog, public companion::MultiEditFields {
    Q_OBJECT
public:
    // Opens the one instance modeless on the manager's current record.
    static frmEditMultiContour* Open();
    static frmEditMultiContour* Instance();
    ~frmEditMultiContour() override;

    void LoadRecord();
    void UpdateForm();
    const FMContourInfo& Working() const { return work_; }

    void tbxID_Change();
    void tbxAdj_Change();
    void tbxERP_Change();
    void tbxdBu_Change();
    void tbxRotation_Change();
    void optSig_Click(int index);
    void cboTRes_Change();
    void optPattern_Click(int index);
    void cmdBrowse_Click();
    void lbChangeColor_Click();
    void optCurve_Click(int index);
    void Checked_Click();
    void cmdApply_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    QLabel* ColorSample = nullptr;
    std::array<QRadioButton*, 2> optCurve{};
    QGroupBox* fraRotation = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    explicit frmEditMultiContour(QWidget* parent);
    void Form_Load();
    void Form_Unload();
    void FillTerrainList();
    void Edited(int sw);
    bool Typed(int sw, const QLineEdit* box, QString& text);
    // The number boxes read through the one refusal; false when one is refused.
    bool ReadBoxes();
    void DeclareLevel();
    QString shownErp_, shownLevel_, shownRotation_;
    void SetColor(std::int32_t color);

    FMContourInfo work_;
    bool updating_ = false;
    bool unloaded_ = false;
    int sigIndex_ = 0;
    // Terrain source codes of the 1-second, 3-second, GLOBE and FCC readers.
    std::array<int, 4> readerCodes_{};
};
