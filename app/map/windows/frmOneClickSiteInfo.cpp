/*
 * Shows the facts of one map point and keeps them as the last site in the settings.
 * UpdateMouseInfo is the way in: it fills the labels, stores the record through StoreLastSite and
 * then enables the buttons. Those buttons work from the stored record and not from the labels, so
 * the settings are the shared state between showing, centring, marking and saving. The map and the
 * file dialog are reached through the functions in SiteHooks. Closing and destruction both lead to
 * Form_Unload, which does its work once.
 */
#include "app/map/windows/frmOneClickSiteInfo.h"

#include "app/core/BasicVal.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/windows/modUtilForm.h"
#include "app/map/MapSettings.h"
#include "app/map/modMapState.h"
#include "app/map/modMapping.h"
#include "app/core/StoredFlags.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/tools/SettingsStore.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include "platform/tools/FileTools.h"
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

namespace modSiteInfo {

namespace {

const QString kMap = QStringLiteral("Map");

// The stored text of one key in the "Map" section, or def when there is none. Put writes to the
// same place, so the two must keep using the same section.
QString Get(const char* key, const QString& def)
{
    return Settings().GetSetting(Globals().AppTitle, kMap, QString::fromLatin1(key), def);
}

// Reads as a number with 0 as the fallback, then narrows to single precision, the type the Site
// fields are printed from.
float GetF(const char* key)
{
    return static_cast<float>(MapSettings::Number(kMap, QString::fromLatin1(key), 0));
}

void Put(const char* key, const QString& value)
{
    Settings().SaveSetting(Globals().AppTitle, kMap, QString::fromLatin1(key), value);
}

// A single-precision number in general form, as it is stored and saved.
QString General(float v)
{
    // Seven significant digits, not seven decimals: -118.2437 keeps four decimals because three
    // digits go to the degrees. From ten million up the 'g' form turns to an exponent, so 12345678
    // becomes "1.234568e+07".
    return QString::number(static_cast<double>(v), 'g', 7);
}

}  // namespace

QString OneDecimal(double v)
{
    // Rounded before the test for a whole number, so that 11.96 becomes 12 and is shown as "12"
    // and not as "12.0".
    const double r = std::round(v * 10.0) / 10.0;
    QLocale c(QLocale::C);
    // The C locale leaves group separators out unless its number options are reset like this.
    c.setNumberOptions(QLocale::DefaultNumberOptions);   // keep "," grouping
    const bool whole = std::fabs(r - std::round(r)) < 1e-9;
    QString s = c.toString(r, 'f', whole ? 0 : 1);
    // A small negative value such as -0.04 rounds to negative zero, which would otherwise be shown
    // with its sign.
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

// The key names here and in StoreLastSite have to stay in step; a key changed in one alone would
// read back as 0 or an empty text.
Site ReadLastSite()
{
    Site s;
    s.lat = GetF("lLastLat");
    s.lon = GetF("lLastLon");
    s.amsl = GetF("sAMSL");
    s.m3 = GetF("sM3");
    s.lulc = Get("cLULC", QString());
    s.hat = GetF("sHAT");
    s.dist = GetF("sDist");
    s.azi = GetF("sAzi");
    s.datum = Get("cDatum", QString());
    s.state = Get("cState", QString());
    s.county = Get("cCounty", QString());
    return s;
}

// Numbers are stored as text through General, so what ReadLastSite returns is accurate to seven
// significant digits.
void StoreLastSite(const Site& s)
{
    Put("lLastLat", General(s.lat));
    Put("lLastLon", General(s.lon));
    Put("sAMSL", General(s.amsl));
    Put("sM3", General(s.m3));
    Put("cLULC", s.lulc);
    Put("sHAT", General(s.hat));
    Put("sDist", General(s.dist));
    Put("sAzi", General(s.azi));
    Put("cDatum", s.datum);
    Put("cState", s.state);
    Put("cCounty", s.county);
}

QByteArray SiteText(const Site& s)
{
    const QString lines[] = {
        QStringLiteral("Latitude = ") + General(s.lat) + QStringLiteral(" degrees"),
        QStringLiteral("Longitude = ") + General(s.lon) + QStringLiteral(" degrees"),
        QStringLiteral("Site Elevation = ") + General(s.amsl) + QStringLiteral(" meters above mean sea level"),
        QStringLiteral("Ground Conductivity = ") + General(s.m3) + QStringLiteral(" mmho's per meter"),
        QStringLiteral("Land Use/Characteristic = ") + s.lulc,
        QStringLiteral("Height of Average Terrain = ") + General(s.hat),
        QStringLiteral("Distance from Map Center = ") + General(s.dist),
        QStringLiteral("Azimuth from Map Center = ") + General(s.azi),
        QStringLiteral("Map Datum = ") + s.datum,
        QStringLiteral("State = ") + s.state,
        QStringLiteral("County = ") + s.county,
    };
    QByteArray out;
    // Latin-1 gives one byte for each character, so a name with characters outside that set does
    // not come through unchanged.
    for (const QString& l : lines)
        out += l.toLatin1() + "\r\n";
    return out;
}

void WriteSiteFile(const QString& path, const Site& s)
{
    SaveFile f(path);
    // Opened without the Text flag because SiteText already ends its lines with CRLF; translating
    // line ends would double the carriage return on Windows.
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("Cannot create " + path.toStdString() + ": " + f.errorString().toStdString());
    const QByteArray text = SiteText(s);
    // A short write counts as a failure, and the order of the test matters: commit is not tried
    // unless the whole text has been written.
    if (f.write(text) != text.size() || !f.commit())
        throw std::runtime_error("Cannot write " + path.toStdString() + ": " + f.errorString().toStdString());
}

// One set of hooks for the whole program. A hook stays empty until it is assigned, and calling an
// empty std::function throws, so the handlers below test each one first.
Hooks& SiteHooks()
{
    static Hooks hooks;
    return hooks;
}

}  // namespace modSiteInfo

using namespace modSiteInfo;

namespace {

QPointer<frmOneClickSiteInfo>& Loaded()
{
    static QPointer<frmOneClickSiteInfo> form;
    return form;
}

// The default argument is evaluated at each call, so inside a catch block it picks up the
// exception being handled there.
void Trap(const char* proc, const std::exception_ptr& e = std::current_exception())
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string("frmOneClickSiteInfo:") + proc + ":", show, e);
}

// Makes a captioned box in one grid cell and returns the label inside it for later filling. With
// lines above 1 the label wraps and the height for that many lines is reserved from the start, as
// for the land use text.
QLabel* Framed(QGridLayout* grid, int row, int col, const char* caption, QWidget* parent, int lines = 1)
{
    auto* box = new QGroupBox(QString::fromLatin1(caption), parent);
    auto* l = new QVBoxLayout(box);
    auto* value = new QLabel(box);
    value->setAlignment(Qt::AlignCenter);
    value->setWordWrap(lines > 1);
    value->setMinimumHeight(value->fontMetrics().height() * lines);
    l->addWidget(value);
    grid->addWidget(box, row, col);
    return value;
}

}  // namespace

frmOneClickSiteInfo* frmOneClickSiteInfo::Instance()
{
    return Loaded().data();
}

frmOneClickSiteInfo::frmOneClickSiteInfo(QWidget* parent) : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("frmOneClickSiteInfo"));
    setWindowTitle(QStringLiteral("One-Click Site Information:"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The newest window becomes the one Instance returns; Form_Unload takes the entry back.
    Loaded() = this;
    auto* grid = new QGridLayout(this);
    lAMSL = Framed(grid, 0, 0, "Ground Elevation:", this);
    lM3 = Framed(grid, 1, 0, "Ground Conductivity:", this);
    lLULC = Framed(grid, 2, 0, "Land Use:", this, 2);
    lHAT = Framed(grid, 3, 0, "Average Height:", this);
    lFromCenter = Framed(grid, 4, 0, "From Map Center:", this);
    lStateCounty = Framed(grid, 5, 0, "State, County:", this);
    fraPosition = new QGroupBox(QStringLiteral("Position:"), this);
    auto* pl = new QVBoxLayout(fraPosition);
    LatLon = new QVXLatLon(fraPosition);
    LatLon->setLocked(true);
    // The datum the map's clicks are given in, until a click shows the datum of its own site.
    LatLon->setDatum(storedflags::Read(storedflags::kDatumNAD83) ? Datum::NAD83 : Datum::NAD27);
    pl->addWidget(LatLon);
    grid->addWidget(fraPosition, 6, 0);
    auto* buttons = new QVBoxLayout;
    auto button = [&](const char* text, const char* tip) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        if (tip)
            b->setToolTip(QString::fromLatin1(tip));
        return b;
    };
    cmdMark = button("Mark...", "Place Marker on Site.");
    cmdCenter = button("Center", "Center Map on Site.");
    cmdSave = button("Save...", "Save Site Information to a Text File.");
    cmdClose = button("Close", nullptr);
    buttons->addWidget(cmdMark);
    buttons->addWidget(cmdCenter);
    buttons->addWidget(cmdSave);
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    // The button column spans the seven rows that the boxes fill in column 0.
    grid->addLayout(buttons, 0, 1, 7, 1);
    // No button takes what the window shows (Close leaves it): Return
    // presses only the focused button, never "Mark...".
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAutoDefault(false);
    // Until a site is shown these would act on latitude 0, longitude 0.
    for (QPushButton* b : {cmdMark, cmdCenter, cmdSave})
        b->setEnabled(false);
    connect(cmdMark, &QPushButton::clicked, this, &frmOneClickSiteInfo::cmdMark_Click);
    connect(cmdCenter, &QPushButton::clicked, this, &frmOneClickSiteInfo::cmdCenter_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmOneClickSiteInfo::cmdSave_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmOneClickSiteInfo::cmdClose_Click);
}

// Covers a window deleted without being closed, for example together with its parent. After a
// normal close the unloaded_ flag makes this call do nothing.
frmOneClickSiteInfo::~frmOneClickSiteInfo()
{
    Form_Unload();
}

void frmOneClickSiteInfo::closeEvent(QCloseEvent* event)
{
    Form_Unload();
    QDialog::closeEvent(event);
}

void frmOneClickSiteInfo::Form_Load()
{
    try {
        modUtilForm::UpdateFormList("frmOneClickSiteInfo", "load");
        // With the flag set, the stored site is shown at once and the buttons are enabled.
        // Otherwise the window stays blank until UpdateMouseInfo is called.
        if (MapSettings::ToBool(Get("OldSiteInfo", QStringLiteral("False"))))
            UpdateMouseInfo(ReadLastSite());
    } catch (...) {
        Trap("Form_Load");
    }
}

void frmOneClickSiteInfo::Form_Unload()
{
    if (unloaded_)
        return;
    // Set before the work starts, so a call that arrives while the redraw below is running, or
    // after a trapped error, returns at once.
    unloaded_ = true;
    // Tested because a newer window may have registered itself meanwhile; its entry must survive
    // the end of this one.
    if (Loaded() == this)
        Loaded() = nullptr;
    try {
        // Read before it is reset, since it decides on the redraw. The window entry and the flag
        // are both cleared by the time UpdateDisplay runs, so a repaint that looks at either finds
        // the site gone.
        const bool marked = MapSettings::ToBool(Get("OldSiteInfo", QStringLiteral("False")));
        Put("OldSiteInfo", QStringLiteral("False"));
        modUtilForm::UpdateFormList("frmOneClickSiteInfo", "unload");
        // The site's asterisk is drawn by the map's repaint while this window
        // is open; a redraw takes it away.
        if (marked)
            modMapping::UpdateDisplay(1, false);
    } catch (...) {
        Trap("Form_Unload");
    }
}

void frmOneClickSiteInfo::UpdateMouseInfo(const Site& s)
{
    lAMSL->setText(OneDecimal(s.amsl) + QStringLiteral(" meters"));
    lM3->setText(OneDecimal(s.m3) + QStringLiteral(" mmhos/meter"));
    lLULC->setText(s.lulc.trimmed());
    lHAT->setText(OneDecimal(s.hat) + QStringLiteral(" meters"));
    lFromCenter->setText(OneDecimal(s.dist) + QStringLiteral(" km @ ") + OneDecimal(s.azi) + QStringLiteral(" degrees"));
    LatLon->setDatum(DatumNamed(s.datum));
    LatLon->setLatDDeg(static_cast<double>(s.lat));
    LatLon->setLonDDeg(static_cast<double>(s.lon));
    fraPosition->setTitle(QStringLiteral("Position ") + s.datum);
    // A blank state keeps the previous site's line.
    if (!s.state.trimmed().isEmpty())
        lStateCounty->setText(s.state + QStringLiteral(", ") + s.county);
    // Has to come before the buttons are enabled, because Mark, Center and Save read this record.
    StoreLastSite(s);
    for (QPushButton* b : {cmdMark, cmdCenter, cmdSave})
        b->setEnabled(true);
}

void frmOneClickSiteInfo::cmdClose_Click()
{
    // Goes through closeEvent, so the button and the title bar take the same path to Form_Unload.
    close();
}

void frmOneClickSiteInfo::cmdCenter_Click()
{
    try {
        if (SiteHooks().recenterMap)
            SiteHooks().recenterMap(MapSettings::Number(kMap, QStringLiteral("lLastLat"), 0),
                                    MapSettings::Number(kMap, QStringLiteral("lLastLon"), 0));
    } catch (...) {
        Trap("cmdCenter_Click");
    }
}

void frmOneClickSiteInfo::cmdMark_Click()
{
    try {
        // A click while the program is busy is dropped, not queued; the shared map points stay as
        // they are.
        if (Globals().gBusy)
            return;
        const double lat = MapSettings::Number(kMap, QStringLiteral("lLastLat"), 0);
        const double lon = MapSettings::Number(kMap, QStringLiteral("lLastLon"), 0);
        // The site becomes the picked point the marker window places at.
        MapState().popupAt = GeoPlace::Nad83(lat, lon);
        // Both points are set before the marker window opens, so it finds the site whichever of
        // the two it reads.
        MapState().clickPoint = MapState().popupAt;
        if (SiteHooks().openMarkerAdd)
            SiteHooks().openMarkerAdd();
    } catch (...) {
        Trap("cmdMark_Click");
    }
}

void frmOneClickSiteInfo::cmdSave_Click()
{
    try {
        // An unset hook and a cancelled dialog both give an empty path, and nothing is written. A
        // failure in WriteSiteFile arrives as an exception and is reported by Trap.
        const QString path = SiteHooks().askTextFile ? SiteHooks().askTextFile() : QString();
        if (path.trimmed().isEmpty())
            return;
        WriteSiteFile(path, ReadLastSite());
    } catch (...) {
        Trap("cmdSave_Click");
    }
}
