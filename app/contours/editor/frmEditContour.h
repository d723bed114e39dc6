// frmEditContour, "Contour Details:": one FM contour of the job on five pages
// (General, Antenna, HAT Radials, Appearance, Pop/Area). Every field writes
// into the working copy (ContourEngine().gCurContour) at once; Apply writes
// it back into the manager's list and has the engine compute it again;
// Cancel drops it. Print and Export work on the applied contour only.
#pragma once

#include "app/contours/FMContourInfo.h"
#include "app/contours/editor/EditorCommon.h"
#include "app/contours/reports/CensusReports.h"
#include "app/contours/reports/ContourReports.h"
#include "app/contours/manager/ContourEditorCore.h"

#include <array>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class ContourRadialStar;

// The rotation box's number taken into 0..359 ("5000" -> 359, "-20" -> 0).
int ClampRotation(double typed);
// The partner of a visibility code: shown <-> hidden; other codes unchanged.
std::int16_t VisibilityFor(std::int16_t code, bool show);
// The radials list's item for a stored count (0..10 -> "8 (45 deg)", ...).
int RadialsItemIndex(int numRads);
// What the reports print of a contour record.
ContourReportData ReportDataOf(const FMContourInfo& c, int numRadials);
// What a census population report prints of a contour record: the record
// itself for a selected-contour report, its 70, 60 and 54 dBu coverage
// contours for a coverage report, counted through the population source.
CensusReportData CensusReportDataOf(const FMContourInfo& c, int numRadials, CensusReportKind kind);
// The census switches of the contour options: the spread population and
// the census block population.
bool SpreadCensusOn();
bool BlockCensusOn();

class QPrinter;

// The print registry's side of the editor's reports: whether the named
// report can print now (the editor open with no edits pending) and the
// report printed on the printer; false when it printed nothing (and the
// user has been told why).
bool EditorReportReady(const QString& item);
bool PrintEditorReport(const QString& item, QPrinter& printer);

class frmEditContour : public ContourEditorDialog {
    Q_OBJECT
public:
    explicit frmEditContour(QWidget* parent = nullptr);
    ~frmEditContour() override;

    static frmEditContour* Instance();
    // The record on show (the engine's working copy); null when none.
    const FMContourInfo* Edited() const;

    void LoadRecord();
    void ChangePending();
    void cmdApply_Click() override;
    void cmdOK_Click() override;
    void cmdCancel_Click() override;
    void cmdPrint_Click();
    void cmdExportChoose_Click() override;
    void LoadPopAreaTab() override;
    void cbxOverlap_Click(int index);
    void optSig_Click(int index);
    void tbxRotation_Change();
    void cboTRes_Click(int index);
    void cmdChoosePattern_Click();
    void cmdColor_Click();
    // The radial star: the bearing box and a bearing label mark a radial;
    // "Profile" shows the terrain of the marked radial.
    void Combo1_Click();
    void lbl8_Click(int index);
    void cmdProfile_Click();
    int HATRadCount() const { return hatRadCount_; }

    bool ChangesPending() const { return changesPending_; }
    int NumRadials() const { return numRadials_; }
    // The reports, printed on the document; false when they printed nothing.
    bool PrintContourReport(ReportDocument& doc) const;
    bool PrintPolarReport(ReportDocument& doc) const;
    // The census population reports of the applied contour or of its
    // coverage contours.
    bool PrintP4SummaryReportSelectedContour(ReportDocument& doc) const;
    bool PrintP4DetailReportSelectedContour(ReportDocument& doc) const;
    bool PrintP4SummaryReportCoverageContours(ReportDocument& doc) const;
    bool PrintP4DetailReportCoverageContours(ReportDocument& doc) const;
    // The names of the Print choices, in the order offered.
    QStringList PrintChoices() const;
    // Prints the named choice on the document; false when nothing was printed.
    bool PrintChoice(const QString& which, ReportDocument& doc);
    // Computes the per-degree terrain first when the contour has none.
    bool PrintRadialReport(ReportDocument& doc);

    QComboBox* cbxChan = nullptr;
    QComboBox* cbxClass = nullptr;
    QComboBox* tbxRadials = nullptr;
    std::array<QRadioButton*, 2> optSig{};
    QLineEdit* tbxdBu = nullptr;
    QLabel* lblLat = nullptr;
    QLabel* lblLon = nullptr;
    QLineEdit* tbxERP = nullptr;
    QLabel* lblAntAMSL = nullptr;
    QLineEdit* tbxAntHAAT = nullptr;
    std::array<QRadioButton*, 2> optPattern{};
    QLabel* lblAntPat = nullptr;
    QLineEdit* tbxRotation = nullptr;
    QPushButton* cmdChoosePattern = nullptr;
    QLineEdit* tbxSiteHAT = nullptr;
    QCheckBox* cbxManual = nullptr;
    ContourRadialStar* Picture8 = nullptr;
    QComboBox* Combo1 = nullptr;
    QPushButton* cmdProfile = nullptr;
    QPushButton* cmdExport = nullptr;
    std::array<QRadioButton*, 2> optCurve{};
    QLineEdit* tbxAdj = nullptr;
    QFrame* ColorSample = nullptr;
    QComboBox* cboTRes = nullptr;
    std::array<QRadioButton*, 2> optVisible{};
    QLabel* lblPopCount = nullptr;
    QComboBox* cbxOverlap = nullptr;
    QLabel* lblOLArea = nullptr;
    QLabel* lblOLPopCount = nullptr;
    QPushButton* cmdPrint = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    FMContourInfo& Work();
    bool PrintCensus(ReportDocument& doc, CensusReportKind kind) const;
    bool ReadNumber(QLineEdit* box, double& v) const;
    // The radial of the bearing box's bearing.
    int SelectedRadial() const;
    bool CommitBoxes();
    bool BoxesTakeTheirText();
    // The level box's caption and range in the unit shown.
    void DeclareLevel();
    // The level in dB(uV) a box read as `v` in `units` (0 dB(uV), 1 mV/m) stands for, and the
    // level put in the box with the text it was shown as.
    float LevelOfBox(double v, int units);
    void ShowLevel(float dBu);
    QString shownLevel_;
    // The pages, in the order of their tabs, and the fields' handlers.
    void MakeGeneralPage();
    void MakeAntennaPage();
    void MakeRadialsPage();
    void MakeAppearancePage();
    void MakePopAreaPage();
    void ConnectFields();
    QPushButton* cmdColor = nullptr;
    void ShowColor();
    bool loading_ = false;
    bool changesPending_ = false;
    int sigUnits_ = 0;
    int numRadials_ = 0;
    int hatRadCount_ = 0;
    float siteHAT_ = 0;
    std::vector<int> overlapIndex_;
    std::vector<TerrainChoice> terrain_;
};
