#pragma once
// frmEditPolygon, "Polygon Details:": one polygon of the polygon manager with
// its name, description, line weight, line and fill colours, area, census
// population and origin, and its export to GEO or KML. The dialog holds the
// very polygon of the group (polygons are shared), so Apply changes it where
// it stands. Modeless, owned by the main window.

#include "app/core/Polygon.h"
#include "app/draw/windows/ClickLabel.h"

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <array>
#include <memory>

class frmEditPolygon : public QDialog {
    Q_OBJECT
public:
    explicit frmEditPolygon(QWidget* parent = nullptr);
    ~frmEditPolygon() override;

    // Fills the window from the polygon and remembers it.
    void Update(const std::shared_ptr<Polygon>& polygon);
    const std::shared_ptr<Polygon>& EditedPolygon() const { return polygon_; }

    QLineEdit* tbxID = nullptr;
    QPlainTextEdit* tbxDes = nullptr;
    QLabel* lbArea = nullptr;
    ClickLabel* lbPop = nullptr;
    QLabel* lbSeg = nullptr;
    QLabel* lbZLat = nullptr;
    QLabel* lbZLon = nullptr;
    QLabel* lbDSource = nullptr;
    QLineEdit* tbxLWeight = nullptr;
    ClickLabel* lbColor = nullptr;
    ClickLabel* lbFill = nullptr;
    std::array<QRadioButton*, 2> OptExport{};
    QPushButton* cmdPolyExport = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdApply = nullptr;

public slots:
    void cmdApply_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdPolyExport_Click();
    void lbColor_Click();
    void lbFill_Click();
    void lbPop_Click();
    void tbxID_Change();
    void tbxDes_Change();
    void tbxLWeight_Change();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    // Apply's work; false when a box was refused (nothing changed).
    bool ApplyTyped();
    void Form_Load();
    void Form_Unload();
    void Trap(const char* handler, const std::exception& e);

    std::shared_ptr<Polygon> polygon_;
    bool unloaded_ = false;
};
