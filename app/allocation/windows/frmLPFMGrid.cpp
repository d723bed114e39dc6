/*
 * Fills a selector with two fixed entries and the markets read from a file, turns the chosen entry
 * into a centre, and adds grids about that centre to a list. The selector's handler sets the
 * centre through Show, and the Add handler reads it back from there. The constructor publishes the
 * still empty list to the map, and the Add and Draw handlers publish it again. The destructor
 * takes it off the map.
 */
#include "app/allocation/windows/frmLPFMGrid.h"

#include "app/core/modErrorTrap.h"
#include "app/core/windows/modUtilForm.h"
#include "app/draw/DrawHost.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/ui/MsgBox.h"

#include <QComboBox>
#include <QFileInfo>
#include <QStandardItemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

frmLPFMGrid::frmLPFMGrid(const Nad83Place& mapCentre, const QString& marketFile, QWidget* parent)
    : QDialog(parent), mapCentre_(mapCentre)
{
    setWindowTitle(QStringLiteral("LPFM Grid"));
    setObjectName(QStringLiteral("frmLPFMGrid"));
    setModal(false);
    modUtilForm::UpdateFormList("frmLPFMGrid", "load");

    auto* frame = new QGroupBox(QStringLiteral("NAD-83"), this);
    auto* g = new QGridLayout(frame);
    QVXLatLon1 = new QVXLatLon(frame);
    QVXLatLon1->setLocked(true);
    QVXLatLon1->setDatum(Datum::NAD83);
    g->addWidget(QVXLatLon1, 0, 0, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("Grid pts"), frame), 0, 1);
    Grid[0] = new QRadioButton(QStringLiteral("20"), frame);
    Grid[1] = new QRadioButton(QStringLiteral("30"), frame);
    Grid[1]->setChecked(true);
    g->addWidget(Grid[0], 1, 1);
    g->addWidget(Grid[1], 2, 1);
    cmdAdd = new QPushButton(QStringLiteral("Add"), frame);
    cmdDraw = new QPushButton(QStringLiteral("Draw"), frame);
    g->addWidget(cmdAdd, 0, 2);
    g->addWidget(cmdDraw, 1, 2);
    // Neither button is one to press unasked: Return in the centre's boxes
    // presses none (it would "Add" a grid).
    for (QPushButton* b : {cmdAdd, cmdDraw})
        b->setAutoDefault(false);
    Combo1 = new QComboBox(this);
    auto* outer = new QGridLayout(this);
    outer->addWidget(frame, 0, 0);
    outer->addWidget(Combo1, 1, 0);

    // Read before the selector is filled, because its entries hold indexes into this list. A read
    // error is reported and construction goes on, so the two fixed entries still work.
    markets_ = modLPFMGrid::InitArbitron(marketFile, mapCentre_.Lat(), mapCentre_.Lon());
    if (markets_.error) {
        bool ask = true;
        modErrorTrap::ErrTrap("frmLPFMGrid:InitArbitron:", ask,
                              std::runtime_error(markets_.error->toStdString()));
    }
    // The order of these two entries is fixed: Combo1_Click takes row 1 as the map centre and
    // looks for a market only from row 2 on.
    Combo1->addItem(QStringLiteral("Manual"));
    Combo1->addItem(QStringLiteral("Map Center"));
    // Only the markets read from the file are listed: the fixed table's
    // unread entries have no name and no place (0 N 0 E).
    for (std::size_t k = 0; k < markets_.markets.size(); ++k) {
        // The index k travels as item data because skipped blank names shift the rows. If market 0
        // is blank, market 1 sits in row 2 but still carries 1.
        const auto& m = markets_.markets[k];
        if (!m.Name.trimmed().isEmpty())
            Combo1->addItem(QStringLiteral("%1 - %2").arg(m.MarketNumber).arg(m.Name), static_cast<int>(k));
    }
    // A count of 2 means no market was added. The notice placed in row 2 is disabled and carries
    // no item data, so Combo1_Click would ignore it.
    if (Combo1->count() == 2) {
        const QFileInfo file(marketFile);
        Combo1->addItem(file.isReadable() ? QStringLiteral("No markets: %1 lists none").arg(file.fileName())
                                          : QStringLiteral("No markets: %1 could not be read").arg(file.fileName()));
        if (auto* items = qobject_cast<QStandardItemModel*>(Combo1->model()))
            items->item(2)->setEnabled(false);
    }
    // Connected only after filling, since the first addItem already moves the current index from
    // -1 to 0.
    connect(Combo1, &QComboBox::currentIndexChanged, this, &frmLPFMGrid::Combo1_Click);
    connect(cmdAdd, &QPushButton::clicked, this, &frmLPFMGrid::cmdAdd_Click);
    // The lambda picks the overload without a canvas.
    connect(cmdDraw, &QPushButton::clicked, this, [this] { cmdDraw_Click(); });
    Combo1->setCurrentIndex(1);
    Combo1_Click();
    modLPFMGrid::ShowOnMap(grids_, mapCentre_.Lat(), mapCentre_.Lon());
}

frmLPFMGrid::~frmLPFMGrid()
{
    modLPFMGrid::HideFromMap();
    modUtilForm::UpdateFormList("frmLPFMGrid", "unload");
}

void frmLPFMGrid::Show(const Nad83Place& place)
{
    // cmdAdd_Click takes its centre from shown_, not from the control, so the two are set
    // together.
    shown_ = place;
    QVXLatLon1->setPlace(place.Place());
}

void frmLPFMGrid::Combo1_Click()
{
    const int i = Combo1->currentIndex();
    if (i == 1)
        Show(mapCentre_);
    else if (const QVariant k = Combo1->itemData(i); i >= 2 && k.isValid()) {
        // The market file's places are NAD 83, as the grids laid about them.
        const auto& market = markets_.markets[static_cast<std::size_t>(k.toInt())];
        Show(GeoPlace::Nad83(market.Lat, market.Lon));
    }
    // "Manual" leaves the coordinates as they are.
}

void frmLPFMGrid::cmdAdd_Click()
{
    // Both coordinates must be zero to be refused; a place on the equator at another longitude
    // passes.
    if (!shown_ || (shown_->Lat() == 0 && shown_->Lon() == 0)) {
        MsgBox(QStringLiteral("The grid has no place yet (0 N 0 E): choose a market or the map centre."),
               vbOKOnly | vbExclamation, windowTitle());
        return;
    }
    // The flag is true for 20 points and false for 30. The map gets the list again only when Add
    // returns true.
    if (grids_.Add(shown_->Lat(), shown_->Lon(), Grid[0]->isChecked()))
        modLPFMGrid::ShowOnMap(grids_, mapCentre_.Lat(), mapCentre_.Lon());
}

void frmLPFMGrid::cmdDraw_Click()
{
    modLPFMGrid::ShowOnMap(grids_, mapCentre_.Lat(), mapCentre_.Lon());
    RequestMapRepaint(100, false);
}

// Draws straight onto the caller's canvas, without publishing the list or asking for a repaint.
void frmLPFMGrid::cmdDraw_Click(modLPFMGrid::LPFMGridCanvas& canvas)
{
    modLPFMGrid::DrawGrids(grids_, mapCentre_.Lat(), mapCentre_.Lon(), canvas);
}
