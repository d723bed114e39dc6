// frmTVEditContour: one TV contour of the manager's current group, edited on
// a working copy. Apply (and OK) write the copy back and have the TV contour
// engine recompute the record; Cancel drops the copy.
#pragma once

#include "app/contours/TVContourInfo.h"
#include "app/contours/manager/ContourEditorCore.h"

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

class frmTVEditContour : public ContourEditorCore {
    Q_OBJECT
public:
    // The one editor, on the manager's current record; nullptr without one.
    static frmTVEditContour* Load();
    static frmTVEditContour* Instance();

    const TVContourInfo& WorkContour() const { return work_; }
    bool EditPending() const { return pending_; }

    void cmdApply_Click() override;
    void cmdOK_Click() override;
    void cmdCancel_Click() override;
    void LoadPopAreaTab() override;
    void cbxOverlap_Click(int index);
    // "Export...": the program's export dialog, unless an edit is pending.
    void cmdExportChoose_Click() override;
    // The General page's "Export": the contour's details, or its antenna
    // height, field and ERP per bearing, to a CSV file the user names.
    void cmdExportContour_Click();
    // "Edit Antenna": the antenna pattern editor on the working copy.
    void cmdChoosePattern_Click();
    // A choice of "Terrain Resolution:" (index into the list).
    void cboTRes_Click(int index);

    QLineEdit* cbxChan = nullptr;
    QLineEdit* tbxdBu = nullptr;
    QComboBox* optCurve = nullptr;   // items F(50,50), F(50,10), F(50,90) in curve order
    QLineEdit* tbxERP = nullptr;
    QLabel* lblAntAMSL = nullptr;
    QLineEdit* tbxAntHAAT = nullptr;
    QLineEdit* tbxRotation = nullptr;
    QLabel* lblAntPat = nullptr;
    QPushButton* cmdChoosePattern = nullptr;
    QComboBox* cboTRes = nullptr;   // 1-second, 3-second, GLOBE, FCC
    QLabel* lblPopCount = nullptr;
    QComboBox* cbxOverlap = nullptr;
    QLabel* lblOLArea = nullptr;
    QLabel* lblOLPopCount = nullptr;
    QPushButton* cmdExportContour = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    explicit frmTVEditContour(QWidget* parent);
    void LoadRecord();
    bool TakeFields();   // false (message shown) when a field is refused
    void SetPending(bool on);

    TVContourInfo work_;
    // The level, ERP and HAAT texts as shown: a box left as shown keeps the record's own value,
    // finer than the box shows, so an Apply moves nothing the user did not type.
    QString shownDbu_, shownErp_, shownHaat_;
    bool pending_ = false;
    bool loading_ = false;
    std::vector<int> terrainCodes_;   // the code of each cboTRes entry, below 1 without data
    std::vector<int> overlapIndex_;   // list index of each overlap entry after the empty one
};
