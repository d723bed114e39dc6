// frmEditMultiContour, "Edit Multiple Contours:": one working record, copied
// from the manager's current record, whose ticked fields Apply writes into
// every contour selected in the manager (frmContour::MultiUpdate). Editing a
// field ticks its switch; filling the form from the record does not, nor
// does a text typed and given back to what its box showed. The fields only a
// computed contour has (ERP, curve, terrain, antenna) are offered while the
// selection holds one: a contour drawn by hand has none of them.
#pragma once

#include "app/contours/FMContourInfo.h"
#include "app/contours/manager/ContourCompanion.h"
#include "app/contours/manager/EditBoxes.h"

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
    // The text of switch sw's box changed (not while the form is filled).
    void BoxEdited(int sw);
    // The number boxes read through the one refusal; false when one is refused.
    bool ReadBoxes();
    void SetColor(std::int32_t color);

    FMContourInfo work_;
    companion::MultiEditBoxes boxes_{*this};
    // The ERP, curve, terrain and antenna frames.
    std::array<QGroupBox*, 4> computedFrames_{};
    bool updating_ = false;
    bool unloaded_ = false;
    int sigIndex_ = 0;
    // Terrain source codes of the 1-second, 3-second, GLOBE and FCC readers.
    std::array<int, 4> readerCodes_{};
};
