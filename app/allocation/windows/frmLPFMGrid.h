#pragma once
// frmLPFMGrid ("LPFM Grid"): the modeless window in which the user lays LPFM
// candidate grids on the FM map around the map centre or a radio market.
// While it is open its grids are on the map (modLPFMGrid::Shown), which every
// FM map repaint draws; closing it removes them at the next repaint.

#include "app/allocation/modLPFMGrid.h"
#include "platform/tools/Nad83Place.h"

#include <QDialog>

class QVXLatLon;
class QComboBox;
class QPushButton;
class QRadioButton;

class frmLPFMGrid : public QDialog {
    Q_OBJECT
public:
    // mapCentre: the map's centre, whatever datum it was given in; marketFile:
    // LPFM_Official_Coordinates.csv in the resource folder.
    frmLPFMGrid(const Nad83Place& mapCentre, const QString& marketFile, QWidget* parent = nullptr);

    const modLPFMGrid::GridList& grids() const { return grids_; }
    const modLPFMGrid::MarketList& markets() const { return markets_; }
    // The grid's centre shown (NAD 83), none until a market or the map centre is chosen.
    const std::optional<Nad83Place>& shown() const { return shown_; }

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
    void Show(const Nad83Place& place);

    Nad83Place mapCentre_;
    std::optional<Nad83Place> shown_;
    modLPFMGrid::MarketList markets_;
    modLPFMGrid::GridList grids_;
};
