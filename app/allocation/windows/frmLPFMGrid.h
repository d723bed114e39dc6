#pragma once
// frmLPFMGrid ("LPFM Grid"): the modeless window in which the user lays LPFM
// candidate grids on the FM map around the map centre or a radio market.
// While it is open its grids are on the map (modLPFMGrid::Shown), which every
// FM map repaint draws; closing it removes them at the next repaint.

#include "app/allocation/modLPFMGrid.h"

#include <QDialog>

class QVXLatLon;
class QComboBox;
class QPushButton;
class QRadioButton;

class frmLPFMGrid : public QDialog {
    Q_OBJECT
public:
    // marketFile: LPFM_Official_Coordinates.csv in the resource folder.
    frmLPFMGrid(double mapLat, double mapLon, const QString& marketFile, QWidget* parent = nullptr);

    const modLPFMGrid::GridList& grids() const { return grids_; }
    const modLPFMGrid::MarketList& markets() const { return markets_; }
    double shownLat() const { return lat_; }
    double shownLon() const { return lon_; }

    QVXLatLon* QVXLatLon1 = nullptr;  // locked display of the chosen centre
    QRadioButton* Grid[2] = {nullptr, nullptr};
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdDraw = nullptr;
    QComboBox* Combo1 = nullptr;

    // Draws every grid on the canvas.
    void cmdDraw_Click(modLPFMGrid::LPFMGridCanvas& canvas);
    // "Draw": the map repaints with every grid of the list.
    void cmdDraw_Click();

    ~frmLPFMGrid() override;

public slots:
    void Combo1_Click();
    void cmdAdd_Click();

private:
    void Show(double lat, double lon);

    double mapLat_, mapLon_;
    double lat_ = 0, lon_ = 0;
    modLPFMGrid::MarketList markets_;
    modLPFMGrid::GridList grids_;
};
