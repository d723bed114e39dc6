/*
 * Lets the user change the program's data folders and the Longley-Rice parameters in two dialogs
 * built in code. In the folders dialog, Rows gives the order, Current the text each box starts
 * with, and Shipped the line beneath a terrain row; OK compares the boxes with Current again and
 * hands the changed ones to FolderTable. The ITM dialog runs from ReadItm to the boxes and back
 * through CheckItm to SaveItm, with ItmValues carrying the numbers. In both, OK stores before it
 * calls accept, and a refused entry leaves the dialog open with no setting changed.
 */
#include "app/options/frmFolders.h"

#include "app/core/StoredFlags.h"
#include "app/core/BasicVal.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/windows/NumberBox.h"
#include "platform/tools/FolderTable.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include <limits>

namespace folderoptions {

// A key must be one that Current knows, or its box starts empty. It also becomes part of the
// object names of the row's box and of the label beneath it, so renaming a key changes a name such
// as "txtCacheFolder".
const std::vector<FolderRow>& Rows()
{
    static const std::vector<FolderRow> rows{
        {"ResourceFolder", "Resources"},
        {"USGSTerFolder", "Terrain, 3 arc-second (.hgt)"},
        {"SRTM01TerFolder", "Terrain, 1 arc-second (.hgt)"},
        {"gGlobeDIR", "Terrain, GLOBE 30 arc-second"},
        {"FCCTerFolder", "Terrain, FCC 30 arc-second"},
        {"PopulationFolder", "Population grid (2000)"},
        {"HRPopFolder", "Population grid (2010)"},
        {"PathLossFolder", "Path-loss results"},
        {"CacheFolder", "Cache"},
    };
    return rows;
}

// Matches the key by name, so a new row in Rows needs its own line here. The table is asked afresh
// on each call, which lets cmdOK_Click call this again to find the boxes that differ from what is
// stored. An unknown key gives an empty string.
QString Current(const char* key)
{
    const FolderTable t;
    const QString k = QString::fromLatin1(key);
    if (k == QLatin1String("ResourceFolder")) return t.ResourceFolder();
    if (k == QLatin1String("USGSTerFolder")) return t.USGSTerFolder();
    if (k == QLatin1String("SRTM01TerFolder")) return t.SRTM01TerFolder();
    if (k == QLatin1String("gGlobeDIR")) return t.GlobeFolder();
    if (k == QLatin1String("FCCTerFolder")) return t.FCCTerFolder();
    if (k == QLatin1String("PopulationFolder")) return t.PopulationFolder();
    if (k == QLatin1String("HRPopFolder")) return t.HRPopFolder();
    if (k == QLatin1String("PathLossFolder")) return t.PathLossFolder();
    if (k == QLatin1String("CacheFolder")) return t.CacheFolder();
    return QString();
}

// Takes the last folder of the search list, and only when there is more than one: a list of two
// gives the second, a list of one gives an empty string, for which the constructor adds no label.
QString Shipped(const char* key)
{
    const QStringList searched = FolderTable().TerrainFolders(QString::fromLatin1(key));
    return searched.size() > 1 ? searched.back() : QString();
}

// With no folder D:/tiles, the Cache row and " D:/tiles " give the line "Cache: D:/tiles". A path
// that names a plain file is listed too, because isDir is false for it. The two-argument form of
// arg fills both places at once, so a "%1" inside a path is left alone.
QStringList Missing(const std::vector<std::pair<FolderRow, QString>>& chosen)
{
    QStringList out;
    for (const auto& [row, path] : chosen) {
        const QString p = path.trimmed();
        if (!p.isEmpty() && !QFileInfo(p).isDir())
            out << QStringLiteral("%1: %2").arg(QString::fromLatin1(row.caption), p);
    }
    return out;
}

namespace {
const QString kItm = QStringLiteral("ITM");
// A stored value that is not one number keeps its default, logged once; the model's ranges are
// the window's to check.
double Get(const char* key, const char* def)
{
    // The default serves twice: as the text GetSetting is given to fall back on and, turned into a
    // number, as the value for stored text that is not one. The limits are the widest a double
    // has, so a stored confidence of 3 still reaches its box, where the user can correct it.
    return NumberInRange(Settings().GetSetting(Globals().AppTitle, kItm, QString::fromLatin1(key), QString::fromLatin1(def)),
                         StoredNumber(QString::fromLatin1(def)).value_or(0.0), -std::numeric_limits<double>::max(),
                         std::numeric_limits<double>::max(), Globals().AppTitle + QStringLiteral(" [ITM] ") + QString::fromLatin1(key));
}
void Put(const char* key, const QString& v)
{
    Settings().SaveSetting(Globals().AppTitle, kItm, QString::fromLatin1(key), v);
}
}  // namespace

// The defaults given here repeat the initial values in ItmValues (15, 0.005, 301, 0.5 and 0.5), so
// a change to one set has to be made in the other as well.
ItmValues ReadItm()
{
    ItmValues v;
    v.polarization = storedflags::Read(storedflags::kItmPolarization);
    v.climate = storedflags::Read(storedflags::kItmClimate);
    v.dielectric = Get("dDielectric", "15");
    v.conductivity = Get("dCond", ".005");
    v.refractivity = Get("dSurfRef", "301");
    v.confidence = Get("dConfidence", ".50");
    v.reliability = Get("dReliability", ".50");
    return v;
}

// Stores the values as they come, so the caller runs CheckItm first. QString::number writes a
// decimal point whatever the user's locale, here with up to ten significant digits: 0.005 is
// stored as "0.005".
void SaveItm(const ItmValues& v)
{
    storedflags::Write(storedflags::kItmPolarization, v.polarization);
    storedflags::Write(storedflags::kItmClimate, v.climate);
    Put("dDielectric", QString::number(v.dielectric, 'g', 10));
    Put("dCond", QString::number(v.conductivity, 'g', 10));
    Put("dSurfRef", QString::number(v.refractivity, 'g', 10));
    Put("dConfidence", QString::number(v.confidence, 'g', 10));
    Put("dReliability", QString::number(v.reliability, 'g', 10));
}

// The tests follow the order of the window's rows and stop at the first value out of range, so the
// user gets one message at a time. Polarization is not tested here.
QString CheckItm(const ItmValues& v)
{
    // The ranges of the Longley-Rice model's inputs (Hufford 1995).
    if (v.climate < 1 || v.climate > 7)
        return QStringLiteral("Choose one of the seven radio climates.");
    if (!kDielectric.Holds(v.dielectric))
        return QStringLiteral("Relative permittivity: enter a value from %1 to %2.").arg(kDielectric.least).arg(kDielectric.most);
    if (!kConductivity.Holds(v.conductivity))
        return QStringLiteral("Ground conductivity: enter a value above %1 and up to %2 S/m.")
            .arg(kConductivity.least)
            .arg(kConductivity.most);
    if (!itm::kRefractivity_N.Holds(v.refractivity))
        return QStringLiteral("Surface refractivity: enter a value from %1 to %2 N-units.")
            .arg(itm::kRefractivity_N.least)
            .arg(itm::kRefractivity_N.most);
    // Written as "not within the range" so that a NaN, for which every comparison is false, is
    // refused as well. A fraction is meant, not a percentage: 0.5 passes and 50 is refused.
    if (!(v.confidence >= 0.01 && v.confidence <= 0.99))
        return QStringLiteral("Confidence: enter a fraction from 0.01 to 0.99.");
    if (!(v.reliability >= 0.01 && v.reliability <= 0.99))
        return QStringLiteral("Time (reliability): enter a fraction from 0.01 to 0.99.");
    return QString();
}

}  // namespace folderoptions

namespace {

// Cancel is connected here, but OK is left to the caller, whose handler may refuse to close the
// dialog. The row must be the first free line of the grid, and the buttons span its three columns.
void AddButtons(QDialog* d, QGridLayout* grid, int row, QPushButton*& ok, QPushButton*& cancel)
{
    auto* line = new QHBoxLayout;
    ok = new QPushButton(QStringLiteral("OK"), d);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("Cancel"), d);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    line->addStretch();
    line->addWidget(ok);
    line->addWidget(cancel);
    grid->addLayout(line, row, 0, 1, 3);
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
}

}  // namespace

frmFolders::frmFolders(bool cacheOnly, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFolders"));
    setWindowTitle(cacheOnly ? QStringLiteral("Cache Folder") : QStringLiteral("Folders"));
    auto* grid = new QGridLayout(this);
    // Counts grid lines, not folders: a terrain row with a shipped folder takes two lines, and the
    // cache note takes one more, so that AddButtons gets the first free line.
    int r = 0;
    for (const auto& row : folderoptions::Rows()) {
        // Skipped rows get no entry in txtFolder either, so with cacheOnly the OK button checks
        // and stores the cache folder alone.
        if (cacheOnly && QLatin1String(row.key) != QLatin1String("CacheFolder"))
            continue;
        grid->addWidget(new QLabel(QString::fromLatin1(row.caption), this), r, 0);
        auto* e = new QLineEdit(folderoptions::Current(row.key), this);
        e->setObjectName(QStringLiteral("txt") + QString::fromLatin1(row.key));
        e->setMinimumWidth(380);
        grid->addWidget(e, r, 1);
        auto* browse = new QPushButton(QStringLiteral("..."), this);
        // The row and the box pointer are copied into the lambda, because the loop variables are
        // gone by the time the button is clicked. When GetFolder returns no folder, the typed text
        // stays.
        connect(browse, &QPushButton::clicked, this, [this, e, row] {
            if (auto f = CurrentDialogService().GetFolder(QString::fromLatin1(row.caption), e->text(), this))
                e->setText(QDir::toNativeSeparators(*f));
        });
        grid->addWidget(browse, r, 2);
        txtFolder.emplace_back(row, e);
        ++r;
        // A terrain row's folder is the user's own, read first; the tiles the
        // package ships stay read after it whatever the user picks.
        if (const QString shipped = folderoptions::Shipped(row.key); !shipped.isEmpty()) {
            auto* then = new QLabel(QStringLiteral("then the package's %1").arg(QDir::toNativeSeparators(shipped)), this);
            then->setObjectName(QStringLiteral("lblShipped") + QString::fromLatin1(row.key));
            then->setTextInteractionFlags(Qt::TextSelectableByMouse);
            grid->addWidget(then, r++, 1, 1, 2);
        }
    }
    if (cacheOnly)
        grid->addWidget(new QLabel(QStringLiteral("Terrain grids and radial averages are kept here between runs."), this),
                        r++, 0, 1, 3);
    AddButtons(this, grid, r, cmdOK, cmdCancel);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
}

std::function<void(frmFolders&)>& frmFolders::ModalDriverForTesting()
{
    static std::function<void(frmFolders&)> driver;
    return driver;
}

// A driver that has been set runs in place of exec, so no modal loop is started and the driver has
// to operate the dialog itself. The driver is a single static, shared by all instances, and stays
// set until it is replaced or emptied.
void frmFolders::ShowModal()
{
    if (auto& d = ModalDriverForTesting())
        d(*this);
    else
        exec();
}

bool frmFolders::cmdOK_Click()
{
    try {
        // Only the folders the user changed are checked: a default that was
        // never installed (the 30" sources, say) stays the user's business.
        std::vector<std::pair<folderoptions::FolderRow, QString>> chosen;
        // This compares text, so the same folder spelled with other separators counts as changed.
        // A box the user has cleared is chosen too, with an empty path, which the existence checks
        // pass over and SetFolder receives as it is.
        for (const auto& [row, e] : txtFolder)
            if (e->text().trimmed() != folderoptions::Current(row.key))
                chosen.emplace_back(row, e->text().trimmed());
        const QStringList missing = folderoptions::Missing(chosen);
        if (!missing.isEmpty()) {
            const int a = MsgBox(QStringLiteral("These folders do not exist:\n%1\n\nCreate them?").arg(missing.join('\n')),
                                 vbYesNo + vbExclamation, windowTitle());
            if (a != vbYes)
                return false;
            // One Yes covers all the missing folders. The list also holds changed folders that
            // already exist, hence the second isDir test. mkpath makes missing parents as well; if
            // one folder fails, those made before it stay on the disk, but no setting has been
            // changed yet.
            for (const auto& [row, path] : chosen) {
                if (!path.isEmpty() && !QFileInfo(path).isDir() && !QDir().mkpath(path)) {
                    MsgBox(QStringLiteral("The folder %1 could not be created.").arg(path), vbOKOnly + vbExclamation,
                           windowTitle());
                    return false;
                }
            }
        }
        // Reached only when each changed, non-empty path was found or has just been made. If
        // nothing was changed the loop does nothing and the dialog simply closes.
        FolderTable t;
        for (const auto& [row, path] : chosen)
            t.SetFolder(QString::fromLatin1(row.key), path);
        accept();
        return true;
    } catch (...) {
        // Caught here because this runs from a button's click, and an exception must not pass
        // through Qt's event loop. Folders stored before the exception stay stored.
        bool show = true;
        modErrorTrap::ErrTrap("frmFolders:cmdOK_Click:1", show, std::current_exception());
        return false;
    }
}

frmItmOptions::frmItmOptions(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmItmOptions"));
    setWindowTitle(QStringLiteral("ITM Options"));
    const folderoptions::ItmValues v = folderoptions::ReadItm();
    auto* grid = new QGridLayout(this);
    int r = 0;
    auto add = [this, grid, &r](const char* caption, QWidget* w) {
        grid->addWidget(new QLabel(QString::fromLatin1(caption), this), r, 0);
        grid->addWidget(w, r, 1, 1, 2);
        ++r;
    };
    cboPolarization = new QComboBox(this);
    cboPolarization->setObjectName(QStringLiteral("cboPolarization"));
    cboPolarization->addItems({QStringLiteral("Horizontal"), QStringLiteral("Vertical")});
    // The list index is itself the stored code, 0 for horizontal and 1 for vertical, so the order
    // of the items must not change.
    cboPolarization->setCurrentIndex(v.polarization);
    cboPolarization->setProperty(storedflags::kChoiceProperty, storedflags::Name(storedflags::kItmPolarization));
    add("Polarization", cboPolarization);
    cboClimate = new QComboBox(this);
    cboClimate->setObjectName(QStringLiteral("cboClimate"));
    cboClimate->addItems({QStringLiteral("1 Equatorial"), QStringLiteral("2 Continental subtropical"),
                          QStringLiteral("3 Maritime subtropical"), QStringLiteral("4 Desert"),
                          QStringLiteral("5 Continental temperate"), QStringLiteral("6 Maritime temperate, over land"),
                          QStringLiteral("7 Maritime temperate, over sea")});
    // Climates count from 1 and list items from 0, so climate 5 selects index 4, "5 Continental
    // temperate". The clamp keeps an item selected for a stored value outside the list: 0 selects
    // the first item and 9 the last.
    cboClimate->setCurrentIndex(std::clamp(v.climate, 1, 7) - 1);
    cboClimate->setProperty(storedflags::kChoiceProperty, storedflags::Name(storedflags::kItmClimate));
    add("Radio climate", cboClimate);
    auto edit = [this, &add](const char* name, const char* caption, double value) {
        // Shows up to eight significant digits. OK reads this text back, so what stands in the box
        // is what gets stored.
        auto* e = new QLineEdit(QString::number(value, 'g', 8), this);
        e->setObjectName(QString::fromLatin1(name));
        add(caption, e);
        return e;
    };
    txtDielectric = edit("txtDielectric", "Relative permittivity", v.dielectric);
    txtConductivity = edit("txtConductivity", "Ground conductivity (S/m)", v.conductivity);
    txtRefractivity = edit("txtRefractivity", "Surface refractivity (N-units)", v.refractivity);
    txtConfidence = edit("txtConfidence", "Confidence (fraction)", v.confidence);
    txtReliability = edit("txtReliability", "Time (fraction)", v.reliability);
    // The Longley-Rice model's own ranges (as CheckItm holds them); a
    // confidence or time fraction at 0 or 1 has no normal deviate.
    numberbox::Declare(txtDielectric, QStringLiteral("Relative permittivity"), folderoptions::kDielectric);
    numberbox::Declare(txtConductivity, QStringLiteral("Ground conductivity (S/m)"), folderoptions::kConductivity);
    numberbox::Declare(txtRefractivity, QStringLiteral("Surface refractivity (N-units)"), itm::kRefractivity_N);
    numberbox::Declare(txtConfidence, QStringLiteral("Confidence (fraction)"), {0.01, 0.99});
    numberbox::Declare(txtReliability, QStringLiteral("Time (fraction)"), {0.01, 0.99});
    AddButtons(this, grid, r, cmdOK, cmdCancel);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
}

std::function<void(frmItmOptions&)>& frmItmOptions::ModalDriverForTesting()
{
    static std::function<void(frmItmOptions&)> driver;
    return driver;
}

void frmItmOptions::ShowModal()
{
    if (auto& d = ModalDriverForTesting())
        d(*this);
    else
        exec();
}

bool frmItmOptions::cmdOK_Click()
{
    folderoptions::ItmValues v;
    v.polarization = cboPolarization->currentIndex();
    // Undoes the shift made when the list was filled: index 4 is climate 5. With nothing selected
    // the index is -1 and the climate 0, which CheckItm refuses.
    v.climate = cboClimate->currentIndex() + 1;
    // The boxes are read from top to bottom, and the first without a usable number ends the
    // attempt. Nothing is stored until all five have been read.
    const auto dielectric = numberbox::Read(txtDielectric);
    if (!dielectric)
        return false;
    const auto conductivity = numberbox::Read(txtConductivity);
    if (!conductivity)
        return false;
    const auto refractivity = numberbox::Read(txtRefractivity);
    if (!refractivity)
        return false;
    const auto confidence = numberbox::Read(txtConfidence);
    if (!confidence)
        return false;
    const auto reliability = numberbox::Read(txtReliability);
    if (!reliability)
        return false;
    v.dielectric = *dielectric;
    v.conductivity = *conductivity;
    v.refractivity = *refractivity;
    v.confidence = *confidence;
    v.reliability = *reliability;
    // The one place where the climate is checked; the five numbers are held once more to the
    // ranges declared for their boxes.
    if (const QString e = folderoptions::CheckItm(v); !e.isEmpty()) {
        MsgBox(e, vbOKOnly + vbExclamation, windowTitle());
        return false;
    }
    folderoptions::SaveItm(v);
    accept();
    return true;
}
