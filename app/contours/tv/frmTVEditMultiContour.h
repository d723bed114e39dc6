// "Edit Multiple Contours:": chosen fields of every contour selected in the
// TV contour manager's grid, changed in one step. It shows the pressed
// contour as a sample; each field group the user touches ticks its box (a
// text typed and given back to what its box showed does not), and
// Apply writes the ticked groups into the selection (the manager's grid and
// tabs stay disabled while it is open, so the selection cannot move).
#pragma once

#include "app/contours/TVContourInfo.h"
#include "app/contours/manager/ContourCompanion.h"
#include "app/contours/manager/EditBoxes.h"
#include "app/contours/tv/TVManager.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <vector>

class QRadioButton;
class QKeyEvent;

class frmTVEditMultiContour : public QWidget, public companion::MultiEditFields {
    Q_OBJECT
public:
    // The one dialog, on the manager's current record; nullptr without one.
    static frmTVEditMultiContour* Load();
    static frmTVEditMultiContour* Instance();

    const TVContourInfo& EditRecord() const { return rec_; }
    tvmgr::MultiFlags Ticks() const;

    void cmdApply_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    // The antenna pattern editor on the sample; its pattern on OK.
    void cmdBrowse_Click();
    // A terrain database from the list: its code becomes the sample's Tres.
    void cboTRes_Change(int index);
    // A colour chosen for the Color group (red + 256 green + 65536 blue).
    void SetColor(std::int32_t color);

    std::array<QRadioButton*, 3> optCurve{};   // "50", "10", "90"

protected:
    void closeEvent(QCloseEvent* event) override;
    // Esc does what the "Cancel" button does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    explicit frmTVEditMultiContour(QWidget* parent);
    void UpdateForm();
    void Tick(int box, bool on = true);
    // The text of switch `box`'s box changed (not while the form is filled).
    void BoxEdited(int box);
    void UpdateApply();
    void tbxdBu_Change();
    void optSig_Click(int i);
    void optPattern_Click(int i);

    void ShowPattern();
    TVContourInfo rec_;
    companion::MultiEditBoxes boxes_{*this};
    bool updating_ = false;
    std::vector<int> terrainCodes_;   // the code of each cboTRes entry, below 1 without data
};
