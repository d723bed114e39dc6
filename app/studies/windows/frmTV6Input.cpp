#include "app/studies/windows/frmTV6Input.h"

#include "app/allocation/modStationList.h"
#include "app/core/StoredFlags.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/windows/NumberBox.h"
#include "app/core/windows/modUtilForm.h"
#include "app/studies/modTV6Int.h"
#include "app/terrain/patterns/AntPatterns.h"
#include "app/terrain/modAntPat.h"
#include "components/antenna/antdisp/qvXAntDisp.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/tools/GeoPlace.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>
#include <exception>
#include <vector>

namespace {

void Log(const char* procedure)
{
    bool ask = false;
    modErrorTrap::ErrTrap(std::string("frmTV6Input:") + procedure + ":", ask, std::current_exception());
}

void Ask(const char* procedure)
{
    bool ask = true;
    modErrorTrap::ErrTrap(std::string("frmTV6Input:") + procedure + ":", ask, std::current_exception());
}

// The leading number of a text, 0 when there is none.
double Leading(const QString& text)
{
    const QString t = text.trimmed();
    int n = 0;
    while (n < t.size() && (t[n].isDigit() || t[n] == QLatin1Char('.') ||
                            (n == 0 && (t[n] == QLatin1Char('-') || t[n] == QLatin1Char('+')))))
        ++n;
    for (; n > 0; --n) {
        bool ok = false;
        const double v = t.left(n).toDouble(&ok);
        if (ok)
            return v;
    }
    return 0;
}

// Seconds run up to, not including, 60 (to the thousandth the boxes show at most).
constexpr double kBelowSixty = 59.999;

// The antenna's radiation centre above mean sea level: the studies' own.
constexpr numberbox::Range kAmslMeters = kStationAmsl_m;
// Above 0 (a station radiating nothing is no station to study) up to the
// largest ERP an FM station (47 CFR 73.211) or a low-VHF TV station such as
// channel 6 (47 CFR 73.614) may have.
constexpr numberbox::Range kErpKw{0, 100, true};
// Whole degrees as a 16-bit rotation holds them; the pattern is turned by the
// rotation modulo 360, so 450 is the bearing 90.
constexpr numberbox::Range kRotation{-32767, 32767, false, true};

// Up to 7 significant digits, no trailing zeros.
QString Short(float v) { return QString::number(static_cast<double>(v), 'g', 7); }

// A rotation in whole degrees, 0 to 359.
int WholeDegrees(double deg)
{
    if (!std::isfinite(deg))
        return 0;
    const long r = std::lround(std::fmod(deg, 360.0));
    return static_cast<int>(((r % 360) + 360) % 360);
}

// A rotation as the box shows it: three digits ("045").
QString RotationText(float deg) { return QStringLiteral("%1").arg(WholeDegrees(deg), 3, 10, QLatin1Char('0')); }

// The box's text as a rotation; none for a text that is no whole number of
// degrees a rotation holds (its pattern is turned in whole degrees, so a
// fraction is refused rather than rounded).
std::optional<int> RotationOf(const QString& text)
{
    if (numberbox::Refusal(text, QString(), kRotation))
        return std::nullopt;
    return WholeDegrees(text.trimmed().toDouble());
}

// The box's text read at OK, the box's own unit (as its label shows it) allowed
// after the number: "4.5 kW" in the ERP box is 4.5 kW. Any other text after the
// number is refused with the whole text, so "4.5 MW" or "4.5 dBk" is never read
// as 4.5 kW.
std::optional<double> ReadWithUnit(QLineEdit* box, std::initializer_list<const char*> units)
{
    const QString t = box->text().trimmed();
    const std::optional<numberbox::Declared> d = numberbox::DeclaredOf(box);
    for (const char* unit : units) {
        const QString u = QString::fromLatin1(unit);
        if (!d || !t.endsWith(u, Qt::CaseInsensitive))
            continue;
        const QString number = t.chopped(u.size()).trimmed();
        if (!number.isEmpty() && !numberbox::Refusal(number, d->boxName, d->range))
            return number.toDouble();
    }
    return numberbox::Read(box);
}

QGroupBox* Framed(const QString& title, QWidget* inner, QWidget* parent, const QString& unit = QString())
{
    auto* box = new QGroupBox(title, parent);
    auto* l = new QHBoxLayout(box);
    l->addWidget(inner);
    if (!unit.isEmpty())
        l->addWidget(new QLabel(unit, box));
    return box;
}

}  // namespace

QString frmTV6Input::ChannelText(int channel)
{
    // FM channel 200 is 87.9 MHz; each channel 200 kHz above it.
    return QStringLiteral("Channel %1 (%2 MHz)").arg(channel).arg(87.9 + 0.2 * (channel - 200), 0, 'f', 1);
}

template <typename F>
void frmTV6Input::Edit(F&& f)
{
    if (staType_ == kFMDU)
        f(fmProtected_ ? du_.Protected : du_.Interfering);
    else if (staType_ == kTV6TV)
        f(tv6_.TV);
    else
        f(tv6_.FM);
}

frmTV6Input::frmTV6Input(int staType, bool fmProtected, QWidget* parent)
    : QDialog(parent), staType_(staType), fmProtected_(fmProtected)
{
    setObjectName(QStringLiteral("frmTV6Input"));
    setWindowTitle(QStringLiteral("Change Station Details:"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* grid = new QGridLayout(this);
    BuildStationColumn(grid);
    BuildPatternColumn(grid);
    // The right-hand column holds the FM panel or the TV panel.
    BuildFMPanel(grid);
    BuildTVPanel(grid);
    BuildButtons(grid);
    LoadStation();
    // Wired after the load, so that the values it shows are not taken as edits.
    WireControls();
}

// The station's ID, location, antenna height and power.
void frmTV6Input::BuildStationColumn(QGridLayout* grid)
{
    tbxID = new QLineEdit(QStringLiteral("User"), this);
    tbxID->setAlignment(Qt::AlignCenter);
    grid->addWidget(Framed(QStringLiteral("ID:"), tbxID, this), 0, 0);
    LatLon = new QVXLatLon(this);
    LatLon->setDatum(Nad27() ? Datum::NAD27 : Datum::NAD83);
    // The hemisphere is the N/S and E/W buttons', so each box holds a
    // magnitude; 0 degrees is a true latitude (the equator) and longitude.
    const struct {
        QLineEdit* box;
        const char* caption;
        numberbox::Range range;
    } site[] = {{LatLon->txtLatD, "Latitude degrees", {0, 90, false, true}},
                {LatLon->txtLatM, "Latitude minutes", {0, 59, false, true}},
                {LatLon->txtLatS, "Latitude seconds", {0, kBelowSixty}},
                {LatLon->txtLonD, "Longitude degrees", {0, 180, false, true}},
                {LatLon->txtLonM, "Longitude minutes", {0, 59, false, true}},
                {LatLon->txtLonS, "Longitude seconds", {0, kBelowSixty}}};
    for (const auto& b : site)
        numberbox::Declare(b.box, QString::fromLatin1(b.caption), b.range);
    fraLocation = Framed(QStringLiteral("Location:"), LatLon, this);
    grid->addWidget(fraLocation, 1, 0);
    tbxAntAMSL = new QLineEdit(QStringLiteral("100"), this);
    tbxAntAMSL->setAlignment(Qt::AlignCenter);
    numberbox::Declare(tbxAntAMSL, QStringLiteral("Antenna AMSL (meters)"), kAmslMeters);
    grid->addWidget(Framed(QStringLiteral("Antenna AMSL"), tbxAntAMSL, this, QStringLiteral("meters")), 2, 0);
    tbxERP = new QLineEdit(QStringLiteral("100"), this);
    tbxERP->setAlignment(Qt::AlignCenter);
    numberbox::Declare(tbxERP, QStringLiteral("ERP (kW)"), kErpKw);
    grid->addWidget(Framed(QStringLiteral("ERP:"), tbxERP, this, QStringLiteral("kW")), 3, 0);
}

// The horizontal pattern, its number and the buttons that change it.
void frmTV6Input::BuildPatternColumn(QGridLayout* grid)
{
    auto* pattern = new QWidget(this);
    auto* pl = new QVBoxLayout(pattern);
    AntDisp = new qvXAntDisp(pattern);
    AntDisp->setMinimumSize(160, 160);
    pl->addWidget(AntDisp, 1);
    lblAntID = new QLabel(QStringLiteral("Omni"), pattern);
    lblAntID->setAlignment(Qt::AlignCenter);
    pl->addWidget(Framed(QStringLiteral("Horizontal Pattern ID:"), lblAntID, pattern));
    cmdEdit = new QPushButton(QStringLiteral("Change Horizontal..."), pattern);
    cmdAntReset = new QPushButton(QStringLiteral("Reset to Omni"), pattern);
    pl->addWidget(cmdEdit);
    pl->addWidget(cmdAntReset);
    grid->addWidget(pattern, 0, 1, 4, 1);
}

// An FM station's rotation and channel.
void frmTV6Input::BuildFMPanel(QGridLayout* grid)
{
    frFMDat = new QWidget(this);
    auto* fl = new QVBoxLayout(frFMDat);
    tbxAntRot = new QLineEdit(QStringLiteral("000"), frFMDat);
    tbxAntRot->setAlignment(Qt::AlignCenter);
    numberbox::Declare(tbxAntRot, QStringLiteral("Antenna Rotation (degrees)"), kRotation);
    FrAntRot = Framed(QStringLiteral("Antenna Rotation"), tbxAntRot, frFMDat, QStringLiteral("degrees"));
    fl->addWidget(FrAntRot);
    DispChan = new QSpinBox(frFMDat);
    DispChan->setRange(200, 300);
    DispChan->setValue(221);
    fraChan = Framed(ChannelText(221), DispChan, frFMDat);
    fl->addWidget(fraChan);
    fl->addStretch(1);
    grid->addWidget(frFMDat, 0, 2, 4, 1);
}

// A TV station's vertical pattern.
void frmTV6Input::BuildTVPanel(QGridLayout* grid)
{
    frTVDat = new QWidget(this);
    auto* tl = new QVBoxLayout(frTVDat);
    AntDispV = new qvXAntDisp(frTVDat);
    AntDispV->setMinimumSize(120, 120);
    tl->addWidget(AntDispV, 1);
    auto* lblAntIDV = new QLabel(QStringLiteral("Omni"), frTVDat);
    tl->addWidget(Framed(QStringLiteral("Vertical Pattern ID:"), lblAntIDV, frTVDat));
    // Nothing in the study records holds a vertical pattern.
    auto* cmdEditV = new QPushButton(QStringLiteral("Change Vertical..."), frTVDat);
    auto* cmdAntResetV = new QPushButton(QStringLiteral("Reset to Omni"), frTVDat);
    cmdEditV->setEnabled(false);
    cmdAntResetV->setEnabled(false);
    tl->addWidget(cmdEditV);
    tl->addWidget(cmdAntResetV);
    grid->addWidget(frTVDat, 0, 3, 4, 1);
}

// OK and Cancel.
void frmTV6Input::BuildButtons(QGridLayout* grid)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdSave = new QPushButton(QStringLiteral("OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdSave->setDefault(true);
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 4, 0, 1, 4);
}

// Form_Load: the window's place, the datum, the panel of the station's kind
// and the station's own figures.
void frmTV6Input::LoadStation()
{
    try {
        modUtilForm::RestoreFormPosn(this, "frmTV6Input", false);
        modUtilForm::UpdateFormList("frmTV6Input", "Load");
        const QString datum = storedflags::ReadText(storedflags::kDatumNAD83);
        fraLocation->setTitle(QStringLiteral("Location (") + datum + QStringLiteral("):"));
        FrAntRot->setVisible(staType_ != kTV6TV);
        if (staType_ == kFMDU)
            du_ = gFMDUStudyEdit();
        else
            tv6_ = TV6DataEdit();
        frFMDat->setVisible(staType_ != kTV6TV);
        frTVDat->setVisible(staType_ == kTV6TV);
        if (staType_ == kTV6TV)
            AntDispV->setOrient(qvXAntDisp::Elevation);

        const modStationList::JobView& view = modStationList::View();
        if (staType_ != kTV6TV) {
            Edit([&](auto& st) {
                // A station without an FM channel starts on the job's; the
                // channel 6 study's protection ratios cover only channels
                // 201 to 220, so there it starts on the nearest of those.
                int chan = st.station_channel > 199 ? st.station_channel : view.JobChan;
                if (staType_ == kTV6FM && st.station_channel <= 199)
                    chan = std::clamp(chan, kTV6FirstChannel, kTV6LastChannel);
                DispChan->setValue(chan);
                // The station holds what the box shows, so a study run
                // without touching the box has its channel.
                st.station_channel = static_cast<std::int16_t>(DispChan->value());
                fraChan->setTitle(ChannelText(DispChan->value()));
                if (st.lat == 0 && st.lon == 0) {
                    const GeoPlace centre = view.jobCentre.ToNad83();
                    st.lat = centre.Lat();
                    st.lon = centre.Lon();
                }
            });
        }
        Edit([&](auto& st) {
            // A station typed in by hand is called "User" until named.
            if (st.fac_callsign.trimmed().isEmpty())
                st.fac_callsign = QStringLiteral("User");
            tbxID->setText(st.fac_callsign);
            ShowLocation();
            if (st.antenna_id != 0) {
                lblAntID->setText(QString::number(st.antenna_id));
            } else {
                // A pattern without a number (one read from a pattern file)
                // is kept; only an omni one is shown as "Omni".
                bool omni = true;
                for (float v : st.Pattern)
                    omni = omni && v == 1.0f;
                if (omni)
                    cmdAntReset_Click();
                else
                    lblAntID->setText(QStringLiteral("0"));
            }
            tbxERP->setText(Short(st.ERP));
            tbxAntAMSL->setText(Short(st.rcamsl));
            // The station's own rotation: the pattern is kept as its file
            // gives it and turned by this once, where the study reads it.
            tbxAntRot->setText(RotationText(st.ant_rotation));
        });
        ShowPattern();
    } catch (...) {
        Log("Form_Load");
    }
}

// The boxes write the edited station as they are typed in.
void frmTV6Input::WireControls()
{
    connect(tbxID, &QLineEdit::textEdited, this, [this](const QString& t) {
        Edit([&](auto& st) { st.fac_callsign = t; });
    });
    connect(tbxAntAMSL, &QLineEdit::textEdited, this, [this](const QString& t) {
        amslEdited_ = true;
        Edit([&](auto& st) { st.rcamsl = static_cast<float>(Leading(t)); });
    });
    connect(tbxERP, &QLineEdit::textEdited, this, [this](const QString& t) {
        erpEdited_ = true;
        Edit([&](auto& st) { st.ERP = static_cast<float>(Leading(t)); });
    });
    connect(tbxAntRot, &QLineEdit::textEdited, this, [this](const QString& t) {
        // Only the FM stations show the box; a text that is no number of
        // degrees leaves the rotation as it was.
        if (staType_ == kTV6TV)
            return;
        rotEdited_ = true;
        if (const std::optional<int> r = RotationOf(t)) {
            Edit([&](auto& st) { st.ant_rotation = static_cast<float>(*r); });
            ShowPattern();
        }
    });
    connect(LatLon, &QVXLatLon::LatChange, this, [this] { StoreLocation(true); });
    connect(LatLon, &QVXLatLon::LonChange, this, [this] { StoreLocation(false); });
    connect(LatLon, &QVXLatLon::DblClick, this, [this] {
        const int r = LatLon->Resolution();
        if (r >= 0 && r <= 2)
            LatLon->setResolution((r + 1) % 3);
    });
    connect(DispChan, &QSpinBox::valueChanged, this, [this](int chan) {
        fraChan->setTitle(ChannelText(chan));
        // The channel is an FM station's, in the channel 6 study too.
        if (staType_ == kFMDU)
            (fmProtected_ ? du_.Protected : du_.Interfering).station_channel = static_cast<std::int16_t>(chan);
        else
            tv6_.FM.station_channel = static_cast<std::int16_t>(chan);
    });
    connect(cmdEdit, &QPushButton::clicked, this, &frmTV6Input::cmdEdit_Click);
    connect(cmdAntReset, &QPushButton::clicked, this, &frmTV6Input::cmdAntReset_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmTV6Input::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmTV6Input::cmdCancel_Click);
}

frmTV6Input::~frmTV6Input() = default;

bool frmTV6Input::Nad27() const
{
    return !storedflags::Read(storedflags::kDatumNAD83);
}

void frmTV6Input::ShowLocation()
{
    LatLon->setDatum(Nad27() ? Datum::NAD27 : Datum::NAD83);
    Edit([&](auto& st) { LatLon->setPlace(GeoPlace::Nad83(st.lat, st.lon)); });
}

void frmTV6Input::StoreLocation(bool latitude)
{
    try {
        // A half emptied holds no place yet: nothing to write until it does.
        const std::optional<GeoPlace> entered = LatLon->Place();
        if (!entered)
            return;
        const GeoPlace site = entered->ToNad83();
        const double lat = site.Lat(), lon = site.Lon();
        // Only the coordinate edited is written.
        Edit([&](auto& st) { (latitude ? st.lat : st.lon) = latitude ? lat : lon; });
    } catch (...) {
        Log("LatLon_Change");
    }
}

void frmTV6Input::ShowPattern()
{
    try {
        std::vector<double> values(360);
        // As the station radiates it: the stored pattern turned by its rotation.
        Edit([&](auto& st) {
            const int rot = WholeDegrees(st.ant_rotation);
            for (std::size_t a = 0; a < 360; ++a)
                values[(a + static_cast<std::size_t>(rot)) % 360] = st.Pattern[a];
        });
        if (AntDisp->Orient() == qvXAntDisp::Azimuth)
            AntDisp->SetField(values);
        else
            AntDisp->SetVertField(0, values);
    } catch (...) {
        Ask("ShowPattern");
    }
}

void frmTV6Input::cmdAntReset_Click()
{
    lblAntID->setText(QStringLiteral("Omni"));
    Edit([&](auto& st) {
        st.antenna_id = 0;
        st.Pattern.fill(1.0f);
    });
    ShowPattern();
}

void frmTV6Input::cmdEdit_Click()
{
    try {
        // The rotation first: a text that is no whole number of degrees is
        // refused by name and loads nothing.
        if (!numberbox::Read(tbxAntRot))
            return;
        const std::optional<int> rot = RotationOf(tbxAntRot->text());
        if (!rot)
            return;
        const std::int32_t number = antpat::CurrentPattern().gAntPatNum;
        const std::string key = "frmTV6Input/LoadAPFFile";
        FileDialogOptions o;
        o.parent = this;
        o.title = QStringLiteral("Antenna Pattern Files");
        o.initialFolder = QString::fromStdString(modUtilForm::GetMRUFolder(key));
        o.filter = QStringLiteral("qvX Pattern File (*.apf)|*.apf");
        const std::optional<QString> chosen = CurrentDialogService().GetOpenFileName(o);
        if (!chosen || chosen->isEmpty())
            return;
        modUtilForm::SaveMRUFolder(key, QFileInfo(*chosen).absolutePath().toStdString());
        std::array<float, 360> values{};
        modPropagation::GetAntPat(*chosen, 0, values);
        if (values[0] == -1.0f)
            return;
        lblAntID->setText(QString::number(number));
        // The pattern as the file gives it; an FM station takes the box's
        // rotation as its own, which the study applies (turning the pattern
        // here as well would turn it twice). The channel 6 station keeps its
        // rotation.
        Edit([&](auto& st) {
            st.antenna_id = number;
            for (std::size_t a = 0; a < 360; ++a)
                st.Pattern[a] = values[a];
            if (staType_ != kTV6TV)
                st.ant_rotation = static_cast<float>(*rot);
        });
        ShowPattern();
    } catch (...) {
        Ask("cmdEdit_Click");
    }
}

void frmTV6Input::cmdSave_Click()
{
    // The location as typed: a box left empty or holding what it cannot take
    // is refused by name and nothing is kept.
    for (QLineEdit* box : {LatLon->txtLatD, LatLon->txtLatM, LatLon->txtLatS, LatLon->txtLonD, LatLon->txtLonM,
                           LatLon->txtLonS})
        if (box->isVisibleTo(this) && box->isEnabled() && !box->isReadOnly() && !numberbox::Read(box))
            return;
    // A box typed into is read here, the rotation before the height and the
    // power: the figure kept is the one read ("1e3" is 1000 m, where the
    // leading number the typing kept is 1). A box left as the station showed
    // it keeps the station's own figure, exactly as stored.
    std::optional<int> rot;
    if (rotEdited_ && tbxAntRot->isVisibleTo(this)) {
        if (!numberbox::Read(tbxAntRot))
            return;
        rot = RotationOf(tbxAntRot->text());
    }
    std::optional<double> amsl, erp;
    if (amslEdited_ && !(amsl = ReadWithUnit(tbxAntAMSL, {"meters", "meter", "m"})))
        return;
    if (erpEdited_ && !(erp = ReadWithUnit(tbxERP, {"kW"})))
        return;
    Edit([&](auto& st) {
        if (amsl)
            st.rcamsl = static_cast<float>(*amsl);
        if (erp)
            st.ERP = static_cast<float>(*erp);
        if (rot)
            st.ant_rotation = static_cast<float>(*rot);
    });
    if (staType_ == kFMDU)
        gFMDUStudyEdit() = du_;
    else
        TV6DataEdit() = tv6_;
    accept();
}

void frmTV6Input::cmdCancel_Click() { reject(); }

void frmTV6Input::done(int r)
{
    try {
        modUtilForm::SaveFormPosn(this, "frmTV6Input", false);
        modUtilForm::UpdateFormList("frmTV6Input", "unLoad");
    } catch (...) {
        Ask("Form_Unload");
    }
    QDialog::done(r);
}

bool EditStudyStation(int staType, bool fmProtected, QWidget* caller)
{
    if (staType == frmTV6Input::kFMDU)
        gFMDUStudyEdit() = gFMDUStudy();
    else
        TV6DataEdit() = TV6Data();
    const bool shown = caller && caller->isVisible();
    if (shown)
        caller->hide();
    bool ok = false;
    {
        frmTV6Input editor(staType, fmProtected, modUtilForm::MainWindow());
        if (staType == frmTV6Input::kTV6FM)
            editor.setWindowTitle(QStringLiteral("Change FM Station Details:"));
        else if (staType == frmTV6Input::kTV6TV)
            editor.setWindowTitle(QStringLiteral("Change TV Station Details:"));
        ok = editor.exec() == QDialog::Accepted;
    }
    if (staType == frmTV6Input::kFMDU)
        gFMDUStudy() = gFMDUStudyEdit();
    else
        TV6Data() = TV6DataEdit();
    if (shown)
        caller->show();
    return ok;
}
