/*
 * Makes a contour record by hand from twelve radials, a line, a circle or an imported file. Each
 * of these feeds the one model, and cmdApply_Click joins the model's shape with the centre, ID,
 * curve, field and colour into a record and adds it to the contour list. Whether the Apply button
 * is enabled doubles as the mark of changes not yet applied: edits turn it on, a successful Apply
 * turns it off, and OK decides by it. While busy_ is set the window is filling its own boxes, and
 * the editingFinished handlers that store values do nothing.
 */
#include "app/contours/editor/frmContourUserDef.h"

#include "app/contours/ContourEngine.h"
#include "app/contours/FMContourInfo.h"
#include "app/contours/editor/EditorCommon.h"
#include "app/core/StoredFlags.h"
#include "app/core/BasicVal.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/windows/NumberBox.h"
#include "app/core/windows/modUtilForm.h"
#include "app/core/modUtils.h"
#include "app/core/windows/modUtilsWindows.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/tools/GeoPlace.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/VbColor.h"

#include <QDoubleValidator>
#include <QFileInfo>
#include <QLocale>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

const char* kForm = "frmContourUserDef";

// The twelve-point handler compares a box's text with this same format to tell an edited box from
// an untouched one, so filling and comparing must both go through it.
QString Km(float v) { return QString::number(v, 'f', 1); }

// A circle's radius and a typed radial or line, as the contour model takes them.
constexpr numberbox::Range kRadiusKm = kManualRadius_km;
constexpr numberbox::Range kRadialKm = kManualRadial_km;
// A line's bearing in whole degrees.
constexpr numberbox::Range kBearingDeg{0, 359, false, true};
// A contour's field: 0 to 150 dB(uV/m), in mV/m the same span above 0.
constexpr numberbox::Range kFieldDbu = kContourField_dBu;
constexpr numberbox::Range kFieldMvm = kContourField_mVm;

// Radial i points to 30 * i degrees, so i = 4 gives 120-degrees. Both the declaration and the
// reading of a box use this name.
QString RadialCaption(int i) { return QStringLiteral("%1-degrees").arg(30 * i); }

}  // namespace

frmContourUserDef::frmContourUserDef(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmContourUserDef"));
    setWindowTitle(QStringLiteral("Manual Contour:"));
    auto* grid = new QGridLayout(this);

    fraCenter = new QGroupBox(QStringLiteral("Contour Center Point:"), this);
    auto* cl = new QHBoxLayout(fraCenter);
    // In decimal degrees, as the contour records hold the centre; the hemisphere its button's
    // (the FCC licenses stations south of the equator too).
    Center = new QVXLatLon(fraCenter);
    Center->setObjectName(QStringLiteral("Center"));
    Center->setResolution(QVXLatLon::Deg);
    cl->addWidget(Center);
    grid->addWidget(fraCenter, 0, 0, 1, 3);

    // Returns the titled box so that more can be put in it, as the two unit buttons are put beside
    // the field.
    const auto boxed = [this, grid](const QString& caption, QWidget* w, int row, int col) {
        auto* g = new QGroupBox(caption, this);
        auto* l = new QHBoxLayout(g);
        l->addWidget(w);
        grid->addWidget(g, row, col);
        return g;
    };
    tbxID = new QLineEdit(QStringLiteral("Manual"), this);
    tbxID->setObjectName(QStringLiteral("tbxID"));
    boxed(QStringLiteral("ID:"), tbxID, 1, 0);
    tbxCurve = new QLineEdit(QStringLiteral("User"), this);
    tbxCurve->setObjectName(QStringLiteral("tbxCurve"));
    boxed(QStringLiteral("Curve:"), tbxCurve, 1, 1);
    tbxField = new QLineEdit(this);
    tbxField->setValidator(new QDoubleValidator(tbxField));
    auto* fieldBox = boxed(QStringLiteral("Field:"), tbxField, 2, 0);
    // Both buttons have the same parent, which makes them exclusive without a button group.
    OptField[0] = new QRadioButton(QStringLiteral("dB(uV/m)"), fieldBox);
    OptField[1] = new QRadioButton(QStringLiteral("mV/m"), fieldBox);
    fieldBox->layout()->addWidget(OptField[0]);
    fieldBox->layout()->addWidget(OptField[1]);
    OptField[0]->setChecked(true);
    LblColor = new QPushButton(this);
    LblColor->setMinimumSize(40, 20);
    boxed(QStringLiteral("Color:"), LblColor, 2, 1);

    BuildTwelvePoints(grid);

    BuildLineCircleFile(grid);

    auto* buttons = new QHBoxLayout;
    cmdSwitch = new QPushButton(QStringLiteral("12-Point Contour"), this);
    cmdReset = new QPushButton(QStringLiteral("Reset"), this);
    cmdApply = new QPushButton(QStringLiteral("Apply"), this);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    for (QPushButton* b : {cmdSwitch, cmdReset, cmdApply, cmdOK, cmdCancel})
        buttons->addWidget(b);
    // Return in a box is OK's, not the colour swatch's, the first button.
    cmdOK->setDefault(true);
    grid->addLayout(buttons, 5, 0, 1, 3);

    // The order matters: the boxes are declared once the controls exist, and ShowOpening comes
    // last because it ends by turning Apply off, whatever the connected controls emitted while
    // they were filled.
    ConnectControls();
    DeclareBoxes();

    ShowOpening();
}

// The twelve radials' distances, each stored as it is left.
void frmContourUserDef::BuildTwelvePoints(QGridLayout* grid)
{
    fra12pt = new QGroupBox(QStringLiteral("Distance-To-Contour (km):"), this);
    auto* pl = new QGridLayout(fra12pt);
    for (int i = 0; i < 12; ++i) {
        auto* e = new QLineEdit(fra12pt);
        // The validator has no bounds and only keeps out text that is not a number; the range is
        // checked on reading. With it set, QLineEdit sends no editingFinished for an empty box, so
        // the model keeps its former distance until a number is typed.
        e->setValidator(new QDoubleValidator(e));
        tbxDistToCont[static_cast<std::size_t>(i)] = e;
        // Four radials to a row, each taking a label column and a box column: i = 5, the
        // 150-degree radial, lands in row 1, columns 2 and 3.
        pl->addWidget(new QLabel(QStringLiteral("%1-degrees:").arg(30 * i), fra12pt), i / 4, (i % 4) * 2);
        pl->addWidget(e, i / 4, (i % 4) * 2 + 1);
        connect(e, &QLineEdit::editingFinished, this, [this, i, e] {
            if (busy_)
                return;
            // The box shows one decimal while the model may hold more. Without this test, tabbing
            // through a box that shows 5.0 for a stored 5.04 would store 5.0 and enable Apply.
            if (e->text() == Km(model.TypedRadial(i)))
                return;   // left as shown
            const auto v = numberbox::Read(e, RadialCaption(i), kRadialKm);
            if (!v)
                return;
            model.SetTypedRadial(i, *v);
            cmdApply->setEnabled(true);
            // Shown again from the model, so that the next time the box is left its text matches
            // and counts as unedited.
            e->setText(Km(model.TypedRadial(i)));
        });
    }
    grid->addWidget(fra12pt, 3, 0, 1, 3);
    // Starts hidden because the line, circle and file panel is the first one shown; the caption
    // first given to cmdSwitch relies on this.
    fra12pt->setVisible(false);
}

// A line, a circle or a file's contour, the other way to give one.
void frmContourUserDef::BuildLineCircleFile(QGridLayout* grid)
{
    fraLCF = new QGroupBox(this);
    auto* fl = new QGridLayout(fraLCF);
    // The line boxes have no validator, so any text can stand in them until numberbox checks it in
    // cmdLine_Click or on OK.
    tbxLineAz = new QLineEdit(QStringLiteral("0"), fraLCF);
    tbxLineLenght = new QLineEdit(QStringLiteral("10"), fraLCF);
    auto* cmdLine = new QPushButton(QStringLiteral("Line"), fraLCF);
    fl->addWidget(new QLabel(QStringLiteral("Make Line:          Bearing       Length (km)"), fraLCF), 0, 0);
    fl->addWidget(tbxLineAz, 0, 1);
    fl->addWidget(tbxLineLenght, 0, 2);
    fl->addWidget(cmdLine, 0, 3);
    tbxRadius = new QLineEdit(fraLCF);
    tbxRadius->setValidator(new QDoubleValidator(tbxRadius));
    auto* cmdCircle = new QPushButton(QStringLiteral("Circle"), fraLCF);
    fl->addWidget(new QLabel(QStringLiteral("Make Circle : Radius (km)"), fraLCF), 1, 0);
    fl->addWidget(tbxRadius, 1, 1);
    fl->addWidget(cmdCircle, 1, 3);
    auto* cmdOpen = new QPushButton(QStringLiteral("Open..."), fraLCF);
    fl->addWidget(new QLabel(QStringLiteral("Read from File:"), fraLCF), 2, 0);
    fl->addWidget(cmdOpen, 2, 3);
    grid->addWidget(fraLCF, 4, 0, 1, 3);
    connect(cmdLine, &QPushButton::clicked, this, [this] { cmdLine_Click(); });
    connect(cmdCircle, &QPushButton::clicked, this, [this] { cmdCircle_Click(); });
    connect(cmdOpen, &QPushButton::clicked, this, [this] { cmdOpen_Click(); });
}

void frmContourUserDef::ConnectControls()
{
    connect(cmdSwitch, &QPushButton::clicked, this, [this] {
        // The caption is the only record of which panel is on show: it names the panel a click
        // leads to. Rewording it means changing the constructor and both uses here together, or
        // the switch sticks.
        const bool toTwelve = cmdSwitch->text() == QLatin1String("12-Point Contour");
        cmdSwitch->setText(toTwelve ? QStringLiteral("Line-Circle-File") : QStringLiteral("12-Point Contour"));
        fra12pt->setVisible(toTwelve);
        fraLCF->setVisible(!toTwelve);
    });
    connect(cmdReset, &QPushButton::clicked, this, [this] { model.Reset(); });
    connect(cmdApply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::close);
    connect(LblColor, &QPushButton::clicked, this, [this] {
        std::int32_t c = color_;
        const std::int32_t chosen = modUtils::getColorDialog(c);
        // A negative answer means no colour was chosen, and the swatch and Apply stay as they
        // were.
        if (chosen < 0)
            return;
        color_ = chosen;
        ShowColor();
        cmdApply->setEnabled(true);
    });
    // textEdited comes only from the user's typing, not from setText, so filling the box by
    // program does not enable Apply through here.
    connect(tbxID, &QLineEdit::textEdited, this, [this] { cmdApply->setEnabled(true); });
    connect(Center, &QVXLatLon::LatChange, this, [this] { cmdApply->setEnabled(true); });
    connect(Center, &QVXLatLon::LonChange, this, [this] { cmdApply->setEnabled(true); });
    // A new bearing or length reaches the model only through the Line button, so typing here turns
    // Apply off and cmdLine_Click turns it on again.
    for (QLineEdit* e : {tbxLineAz, tbxLineLenght})
        connect(e, &QLineEdit::textEdited, this, [this] { cmdApply->setEnabled(false); });
    connect(tbxField, &QLineEdit::editingFinished, this, [this] {
        // A field the box cannot take stays as typed: Apply refuses it by name.
        const auto d = numberbox::DeclaredOf(tbxField);
        // d must be tested before Refusal uses it; a box not yet declared has no name or range to
        // judge by.
        if (busy_ || !d || numberbox::Refusal(tbxField->text(), d->boxName, d->range))
            return;
        fieldValue_ = tbxField->text().trimmed().toDouble();
        cmdApply->setEnabled(true);
        tbxField->setText(QString::number(fieldValue_, 'f', 1));
    });
    connect(tbxField, &QLineEdit::textEdited, this, [this] { cmdApply->setEnabled(true); });
    // Switching units toggles both buttons, so DeclareField runs twice; it reads the buttons
    // afresh each time, and the last run stands.
    for (QRadioButton* o : OptField)
        connect(o, &QRadioButton::toggled, this, [this] { DeclareField(); });
}

// The boxes' names and ranges, for the refusals that name them.
void frmContourUserDef::DeclareBoxes()
{
    // cmdLine_Click, cmdApply_Click and BoxesTakeTheirText read boxes by what is declared here. A
    // number box added to the window must be declared too, since BoxesTakeTheirText passes over
    // one that is not.
    Center->DeclareBoxes(QStringLiteral("Contour Center"));
    numberbox::Declare(tbxLineAz, QStringLiteral("Make Line : Bearing"), kBearingDeg);
    numberbox::Declare(tbxLineLenght, QStringLiteral("Make Line : Length (km)"), kRadialKm);
    numberbox::Declare(tbxRadius, QStringLiteral("Make Circle : Radius (km)"), kRadiusKm);
    for (int i = 0; i < 12; ++i)
        numberbox::Declare(tbxDistToCont[static_cast<std::size_t>(i)], RadialCaption(i), kRadialKm);
    DeclareField();
}

void frmContourUserDef::ShowOpening()
{
    // Opening: the map centre in the map's datum, a 5 km circle, 54 dBu.
    busy_ = true;
    tbxField->setText(QStringLiteral("54.0"));
    tbxRadius->setText(QStringLiteral("5.0"));
    nad27_ = !storedflags::Read(storedflags::kDatumNAD83);
    // The datum is set before the place, which is given in NAD83; the control shows it in its own
    // datum, and cmdApply_Click turns the typed place back to NAD83 for the record.
    Center->setDatum(nad27_ ? Datum::NAD27 : Datum::NAD83);
    Center->setPlace(GeoPlace::Nad83(JobLat(), JobLon()));
    ShowTyped();
    ShowColor();
    busy_ = false;
    cmdApply->setEnabled(false);
}

void frmContourUserDef::ShowColor()
{
    const QColor c = VbToQColor(color_);
    // name() gives the colour as #rrggbb, a form that style sheets accept.
    LblColor->setStyleSheet(QStringLiteral("background-color: %1").arg(c.name()));
}

// Callers set busy_ around this, so that a box losing focus meanwhile is not taken for an edit.
void frmContourUserDef::ShowTyped()
{
    for (int i = 0; i < 12; ++i)
        tbxDistToCont[static_cast<std::size_t>(i)]->setText(Km(model.TypedRadial(i)));
}

void frmContourUserDef::cmdCircle_Click()
{
    const auto r = numberbox::Read(tbxRadius, QStringLiteral("Make Circle : Radius (km)"), kRadiusKm);
    // A refused radius leaves the model, the twelve boxes and Apply untouched.
    if (!r)
        return;
    model.Circle(*r);
    busy_ = true;
    ShowTyped();
    busy_ = false;
    cmdApply->setEnabled(true);
}

void frmContourUserDef::cmdLine_Click()
{
    const auto bearing = numberbox::Read(tbxLineAz);
    if (!bearing)
        return;
    // Both boxes are read before the model is called, so a good bearing with a refused length
    // changes nothing.
    const auto km = numberbox::Read(tbxLineLenght);
    if (!km)
        return;
    if (!model.Line(*bearing, *km))
        return;   // not met: both lie in the ranges the model takes
    cmdApply->setEnabled(true);
}

void frmContourUserDef::DeclareField()
{
    const bool mV = OptField[1]->isChecked();
    numberbox::Declare(tbxField, mV ? QStringLiteral("Field (mV/m)") : QStringLiteral("Field (dB(uV/m))"),
                       mV ? kFieldMvm : kFieldDbu);
}

bool frmContourUserDef::BoxesTakeTheirText()
{
    // Every box shown holds a number it takes, whether or not its own
    // button was pressed: OK never closes over a number it cannot take.
    for (QLineEdit* box : findChildren<QLineEdit*>()) {
        // isVisibleTo asks whether a box would show within this window, which leaves out the boxes
        // of the panel switched away: with the circle panel up, a bad number in a radial box does
        // not hold up OK. Boxes never declared, such as the ID, are passed over, while the search
        // also reaches line edits nested inside the centre control.
        if (!box->isVisibleTo(this) || !numberbox::DeclaredOf(box))
            continue;
        // Stops at the first box refused, so one press of OK raises one refusal at most.
        if (!numberbox::Read(box))
            return false;
    }
    return true;
}

void frmContourUserDef::cmdOK_Click()
{
    if (!BoxesTakeTheirText())
        return;
    // With Apply off there is nothing left to add, so pressing Apply and then OK yields one
    // record, not two. cmdApply_Click returns no result; a button still enabled after it means
    // that it returned early or failed.
    if (cmdApply->isEnabled()) {
        cmdApply_Click();
        if (cmdApply->isEnabled())
            return;   // refused: the window stays on the contour
    }
    close();
}

bool frmContourUserDef::OpenFile(const QString& path)
{
    ImportedContour c;
    try {
        // Reading comes before any change to the window or the model, so a file that cannot be
        // read leaves both as they were. Errors of other types pass to the caller, which in
        // cmdOpen_Click means EditorTrap.
        c = ReadContourImportFile(path);
    } catch (const ContourImportError& e) {
        MsgBox(e.Message(), vbOKOnly + vbExclamation, QStringLiteral("User Contour Files"));
        return false;
    }
    busy_ = true;
    model.Import(c);
    const ContourImportKind kind = ContourImportKindOf(path);
    if (kind == ContourImportKind::Csv || kind == ContourImportKind::Tsv) {
        // Dist is indexed by whole degrees, so box 4 shows Dist[120]. These texts are plain
        // numbers, not cut to the one decimal of Km.
        for (int i = 0; i < 12; ++i)
            tbxDistToCont[static_cast<std::size_t>(i)]->setText(QString::number(c.Dist[static_cast<std::size_t>(30 * i)]));
    }
    if (c.HasStation) {
        // Shown in the control's datum.
        Center->setPlace(c.Site);
        tbxID->setText(c.ID);
        // The unit is switched before the text is set: the toggle runs DeclareField, so the
        // imported mV/m figure stands under the mV/m range and name.
        OptField[1]->setChecked(true);
        tbxField->setText(QString::number(c.mVm));
        fieldValue_ = c.mVm;
        tbxCurve->setText(c.CurveLabel);
        // A file without a colour keeps the one now on the swatch.
        if (c.Color)
            color_ = *c.Color;
        ShowColor();
    }
    busy_ = false;
    cmdApply->setEnabled(true);
    return true;
}

void frmContourUserDef::cmdOpen_Click()
{
    try {
        // Two remembered values share this key: the folder under the key itself, and the last
        // file's extension under the key with an x added.
        const std::string key = std::string(kForm) + "/cmdOpen_Click";
        QString folder = QString::fromStdString(modUtilForm::GetMRUFolder(key)).trimmed();
        QString type = QString::fromStdString(modUtilForm::GetMRUFolder(key + "x")).trimmed();
        if (type.isEmpty())
            type = QStringLiteral("csv");
        if (folder.isEmpty())
            folder = Globals().gJobDIR;
        FileDialogOptions o;
        o.title = QStringLiteral("User Contour Files");
        o.initialFolder = folder;
        o.filter = QStringLiteral("Comma Separated Value File (*.csv)|*.csv|Tab Separated Value File  (*.tsv)|*.tsv|"
                                  "AM Contour Text File (*.amv)|*.amv|AM Contour Binary File (*.amc)|*.amc|"
                                  "GC Contour Text File (*.con)|*.con|");
        // Must list the extensions in the order of the filter text above, because the position
        // found here picks the filter.
        const QStringList types = {QStringLiteral("csv"), QStringLiteral("tsv"), QStringLiteral("amv"),
                                   QStringLiteral("amc"), QStringLiteral("con")};
        // Filters count from 1. A remembered amv is found at 2 and gives 3; an extension not in
        // the list is found at -1, gives 0 and is raised to 1, the csv filter.
        o.filterIndex = std::max<int>(1, static_cast<int>(types.indexOf(type)) + 1);
        o.parent = this;
        const auto path = CurrentDialogService().GetOpenFileName(o);
        if (!path)
            return;
        const QFileInfo fi(*path);
        // Saved before the file is read, so the next dialog opens in this folder even if the
        // import is refused. The suffix is stored in lower case to match the list above.
        modUtilForm::SaveMRUFolder(key, fi.absolutePath().toStdString());
        modUtilForm::SaveMRUFolder(key + "x", fi.suffix().toLower().toStdString());
        OpenFile(*path);
    } catch (...) {
        EditorTrap(kForm, "cmdOpen_Click");
    }
}

// Every check returns before the record is added and leaves Apply enabled, which is how
// cmdOK_Click learns of the refusal. The centre is judged first, then the field, then the record
// as a whole.
void frmContourUserDef::cmdApply_Click()
{
    try {
        const QVXLatLon::PlaceReading typed = Center->ReadPlace();
        if (typed.kind == QVXLatLon::PlaceReading::Kind::Refused)
            return;
        // No centre typed is refused at its first box, as an empty box is.
        if (typed.kind == QVXLatLon::PlaceReading::Kind::Empty) {
            numberbox::Read(Center->txtLatD);
            return;
        }
        const auto field = numberbox::Read(tbxField);
        if (!field)
            return;
        const GeoPlace centre = typed.place.ToNad83();
        const double lat = centre.Lat(), lon = centre.Lon();
        fieldValue_ = *field;
        const auto record = model.MakeRecord(tbxID->text(), tbxCurve->text(), *field, OptField[1]->isChecked(), lat,
                                             lon, color_);
        // A level in dB is a logarithm, so a field of 0 mV/m has none and no record can be made
        // from it.
        if (!record) {
            MsgBox(QStringLiteral("A field of 0 mV/m or less has no level: enter a field above 0."),
                   vbOKOnly + vbExclamation, QStringLiteral("Manual Contour"));
            return;
        }
        AddContourSite(*record);
        ContourEngineState& engine = ContourEngine();
        // The reload hook is optional; with none set the record is still added, but no refresh is
        // asked for.
        if (engine.host.loadStations) {
            engine.gRefreshContourGrid = true;
            engine.host.loadStations(0);
        }
        cmdApply->setEnabled(false);
        // The next contour starts from the Con_Color5 setting, so a colour picked or imported
        // lasts for one record only. Apply is already off by now, and ShowColor does not turn it
        // on again.
        color_ = static_cast<std::int32_t>(std::lround(ContourSettingNumber(QStringLiteral("Con_Color5"),
                                                                            QStringLiteral("65280"))));
        ShowColor();
    } catch (...) {
        EditorTrap(kForm, "cmdApply_Click");
    }
}
