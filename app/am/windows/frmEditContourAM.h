// frmEditContourAM, "Contour Details:": the editor of one AM contour of the
// current group. Every edit goes into the record under edit at once; Apply
// refreshes its pattern from the job's antenna system, hands it to the group
// (recomputed when a computing input changed) and keeps the editor on it.
// The manager's grid and tabs stay disabled while the editor is open.
#pragma once

#include "app/contours/ContourFile.h"
#include "app/contours/manager/ContourEditorCore.h"

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

class frmEditContourAM : public ContourEditorCore {
    Q_OBJECT
public:
    // Opens the editor on gAMContours(gSelContourIndex); nullptr when that
    // names no record.
    static frmEditContourAM* Open();
    static frmEditContourAM* Instance();
    ~frmEditContourAM() override;

    bool ChangePendingFlag() const { return mChangePending; }
    bool RecalcFlag() const { return mRecalc; }
    // The record as the group holds it now (after the last Apply).
    const AMContourInfo& Stored() const { return mStored; }

    void cmdApply_Click() override;
    void cmdOK_Click() override;
    void cmdCancel_Click() override;
    void cmdPrint_Click();
    void cmdExportChoose_Click() override;
    void cmdColor_Click();
    void cmdBrowse_Click();
    void optSig_Click(int index);
    void optConductivity_Click();
    void LoadPopAreaTab() override;

    QLineEdit* tbxDesc = nullptr;
    QPushButton* cmdColor = nullptr;
    QLineEdit* tbxPwrKW = nullptr;
    std::array<QRadioButton*, 2> optVisible{};
    QLineEdit* tbxmVm = nullptr;
    std::array<QRadioButton*, 2> optSig{};
    QLineEdit* tbxFreq = nullptr;
    QLabel* Frame17 = nullptr;
    QLabel* lblLat = nullptr;
    QLabel* lblLon = nullptr;
    std::array<QRadioButton*, 4> optConductivity{};
    QLineEdit* tbxConductivity = nullptr;
    QLineEdit* tbxUserConductivityFile = nullptr;
    QPushButton* cmdBrowse = nullptr;
    QLabel* lblPop = nullptr;
    QComboBox* cboOverlap = nullptr;
    QLabel* lblOverlap = nullptr;
    QPushButton* cmdPrint = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The level box's caption and range in the unit shown.
    void DeclareLevel();
    // The number boxes read into the edit; false after a refusal.
    bool ReadBoxes();
    explicit frmEditContourAM(QWidget* parent);
    void BuildGeneralPage();
    void BuildConductivityPage();
    void BuildPopAreaPage();
    void BuildButtonColumn();
    void WireGeneralBoxes();
    void WireChoices();
    void DeclareNumberBoxes();
    void Form_Load();
    void Form_Unload();
    void LoadRecord();
    void ShowLevel();
    void ChangePending();
    void MarkRecalc();
    void ShowOverlap();

    AMContourInfo mStored;
    int mFieldUnits = 1;
    bool mChangePending = false;
    bool mRecalc = false;
    bool mLoading = false;
    bool unloaded_ = false;
};
