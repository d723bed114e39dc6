#include "app/fielddata/frmCreateUnderlay.h"

#include "app/core/modErrorTrap.h"
#include "app/core/windows/NumberBox.h"
#include "components/mapdata/underlay/UserUnderlay.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>

namespace underlaywin {

using namespace userunderlay;

frmCreate::frmCreate(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCreate"));
    setWindowTitle(QStringLiteral("Register New Underlay"));
    auto* file = new QGroupBox(QStringLiteral("Bitmap File:"));
    auto* fl = new QHBoxLayout(file);
    tbxBMPFile = new QLineEdit;
    cmdBrowse = new QPushButton(QStringLiteral("Browse..."));
    fl->addWidget(tbxBMPFile, 1);
    fl->addWidget(cmdBrowse);
    auto* corners = new QGroupBox;
    auto* cl = new QGridLayout(corners);
    auto* sw = new QGroupBox(QStringLiteral("Southwest Corner"));
    auto* ne = new QGroupBox(QStringLiteral("Northeast Corner"));
    LatLonSW = new QVXLatLon;
    LatLonNE = new QVXLatLon;
    // The corners are the map's, which is drawn in NAD 83: the bitmap is laid where they say.
    LatLonSW->setDatum(Datum::NAD83);
    LatLonNE->setDatum(Datum::NAD83);
    // Each box read whole at Save, a refusal naming the corner and the part.
    LatLonNE->DeclareBoxes(QStringLiteral("Northeast Corner"));
    LatLonSW->DeclareBoxes(QStringLiteral("Southwest Corner"));
    (new QVBoxLayout(sw))->addWidget(LatLonSW);
    (new QVBoxLayout(ne))->addWidget(LatLonNE);
    cl->addWidget(ne, 0, 0, 1, 3);
    cl->addWidget(sw, 1, 0, 1, 3);
    auto* res = new QButtonGroup(this);
    const char* names[3] = {"D-M-S", "D-Min", "Deg"};
    for (int i = 0; i < 3; ++i) {
        Res[i] = new QRadioButton(QString::fromLatin1(names[i]));
        res->addButton(Res[i], i);
        cl->addWidget(Res[i], 2, i);
    }
    cmdOK = new QPushButton(QStringLiteral("Save"));
    cmdCancel = new QPushButton(QStringLiteral("Close"));
    // Return is Save's, wherever the focus is: left to itself the dialog
    // would make "Browse..." its default and Return would ask for a file.
    for (QPushButton* b : {cmdBrowse, cmdCancel})
        b->setAutoDefault(false);
    cmdOK->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* main = new QVBoxLayout(this);
    main->addWidget(file);
    main->addWidget(corners);
    main->addLayout(buttons);
    connect(cmdBrowse, &QPushButton::clicked, this, &frmCreate::cmdBrowse_Click);
    connect(cmdOK, &QPushButton::clicked, this, [this] { MakeUserUnderlayJob(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::close);
    connect(res, &QButtonGroup::idClicked, this, &frmCreate::Res_Click);
    for (QVXLatLon* c : {LatLonNE, LatLonSW})
        connect(c, &QVXLatLon::DblClick, this, [c] { c->setResolution((c->Resolution() + 1) % 3); });

    // The corners start at the map's view.
    const Bounds_Type& v = State().view;
    LatLonNE->setPlace(GeoPlace::Nad83(v.NLat, v.ELon));
    LatLonSW->setPlace(GeoPlace::Nad83(v.SLat, v.WLon));
    // The corners' boxes open as degrees, minutes and seconds: the choice shown is the one held.
    Res[LatLonNE->Resolution()]->setChecked(true);
    Res_Click(LatLonNE->Resolution());
}

void frmCreate::Res_Click(int index)
{
    LatLonNE->setResolution(index);
    LatLonSW->setResolution(index);
}

void frmCreate::cmdBrowse_Click()
{
    FileDialogOptions o;
    o.title = QStringLiteral("Specify Bitmap File:");
    o.fileName = QFileInfo(tbxBMPFile->text()).fileName();
    o.filter = QStringLiteral("Bitmap File (*.bmp)|*.bmp");
    o.defaultSuffix = QStringLiteral("bmp");
    o.parent = this;
    const auto path = CurrentDialogService().GetOpenFileName(o);
    if (path && !path->isEmpty())
        tbxBMPFile->setText(*path);
}

QString frmCreate::MakeUserUnderlayJob()
{
    try {
        // The bitmap first, then each corner's every box read whole: nothing is written from a
        // box whose text was not read, nor taken from the value it held before.
        const QString bitmap = tbxBMPFile->text().trimmed();
        if (!QFileInfo(bitmap).isFile()) {
            MsgBox(bitmap.isEmpty() ? QStringLiteral("Name the bitmap file to register.")
                                    : QStringLiteral("The bitmap file \"%1\" is not found.").arg(bitmap),
                   vbOKOnly | vbExclamation, windowTitle());
            tbxBMPFile->setFocus(Qt::OtherFocusReason);
            tbxBMPFile->selectAll();
            return {};
        }
        std::array<GeoPlace, 2> read;   // north-east, south-west, in NAD 83
        for (int i = 0; i < 2; ++i) {
            QVXLatLon* corner = i == 0 ? LatLonNE : LatLonSW;
            // A corner with every box emptied is refused at its first box, as any empty box is.
            const QVXLatLon::PlaceReading r = corner->ReadPlace();
            if (r.kind != QVXLatLon::PlaceReading::Kind::Place) {
                if (r.kind == QVXLatLon::PlaceReading::Kind::Empty)
                    numberbox::Read(corner->txtLatD);
                return {};
            }
            read[static_cast<std::size_t>(i)] = r.place.InOrAsIs(Datum::NAD83);
        }
        const Bounds_Type b{read[0].Lat(), read[1].Lat(), read[0].Lon(), read[1].Lon()};
        if (!(b.NLat > b.SLat) || !(b.ELon > b.WLon)) {
            MsgBox(QStringLiteral("Boundary Error."), vbOKOnly | vbExclamation);
            return {};
        }
        FileDialogOptions o;
        o.title = QStringLiteral("Save Underlay File as:");
        o.initialFolder = State().underlayFolder;
        o.fileName = QFileInfo(bitmap).completeBaseName();
        o.filter = QStringLiteral("Underlay File (*.uly)|*.uly");
        o.defaultSuffix = QStringLiteral("uly");
        o.confirmOverwrite = true;
        o.parent = this;
        const auto uly = CurrentDialogService().GetSaveFileName(o);
        if (!uly || uly->isEmpty())
            return {};
        if (MakeUserUnderlay(bitmap, *uly, b, State().workFolder) != MakeResult::Written)
            return {};
        if (registered)
            registered();
        return *uly;
    } catch (const std::exception& e) {
        bool show = true;
        modErrorTrap::ErrTrap("frmCreate:cmdOK_Click:0", show, e);
        return {};
    }
}

}  // namespace underlaywin
