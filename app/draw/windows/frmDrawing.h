#pragma once
// "Line & Polygon Tool:": the style of the lines the map's mouse draws, and
// the one user polygon drawn by clicks, its area and population. All it
// chooses goes to the map through settings of section "Map", written at
// every change.

#include <QDialog>

#include <cstdint>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabBar;

class frmDrawing : public QDialog {
    Q_OBJECT
public:
    explicit frmDrawing(QWidget* parent = nullptr);
    ~frmDrawing() override;
    static frmDrawing* Instance();

    void Form_Load();
    void cmdSave_Click();
    void UpdatePreview();
    void TabStrip1_Click(int index);
    void cmdClearAll_Click();
    void cmdPolyNew_Click();
    void CmdCalcPop_Click();
    void cmdRecenter_Click();
    void cmdClose_Click();
    void lbColor_Click(int index);
    void cmdPolyImport_Click();
    void cmdPolyUndo_Click();
    void cmdPolyExport_Click();

    QTabBar* TabStrip1 = nullptr;
    QStackedWidget* frTab = nullptr;
    QListWidget* IC1 = nullptr;           // items 0..4: dash-dot-dot, dash-dot, dot, dash, solid
    QLabel* Picture1 = nullptr;
    QPushButton* lbColor[2] = {nullptr, nullptr};
    QLineEdit* tbxHeadSize = nullptr;
    QCheckBox* cbxArrowHead[2] = {nullptr, nullptr};   // at start, at end
    QLineEdit* tbxLineWeight[2] = {nullptr, nullptr};
    QPushButton* cmdPolyNew = nullptr;
    QPushButton* cmdPolyUndo = nullptr;
    QPushButton* cmdPolyImport = nullptr;
    QPushButton* cmdRecenter = nullptr;
    QPushButton* cmdPolyExport = nullptr;
    // 0 "Summary", 2 "Towers", 3 "KML File", 4 "GEO File", 5 "Stations"; no 1.
    QRadioButton* optPolyReport[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    QPushButton* CmdCalcPop = nullptr;
    QLabel* lbArea = nullptr;
    QLabel* lbPop = nullptr;
    QPushButton* cmdClearAll = nullptr;
    QPushButton* cmdClose = nullptr;

    std::int32_t Color(int index) const { return colour_[index]; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void SetColour(int index, std::int32_t colour);
    // "End Poly", or the same on closing (fromClose: no repaint, no file).
    void EndPolygon(bool fromClose);
    void Trap(const char* procedure);
    // The constructor's steps: each tab's page, then the controls' signals.
    QWidget* LinesPage();
    QWidget* PolygonsPage();
    void ConnectControls();
    void ExportTowers(const QString& path);
    void ExportStations(const QString& path);
    bool loading_ = false;
    bool polyCreate_ = false;
    int rememberedCount_ = 0;
    QString tabKey_;
    std::int32_t chosen_[2] = {0, 0};
    std::int32_t colour_[2] = {0, 0xFF0000};
    bool closed_ = false;
    // An arrow box's refusal is under way (its message takes the focus).
    bool refusing_ = false;
};
