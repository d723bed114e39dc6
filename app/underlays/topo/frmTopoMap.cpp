/*
 * Manages the stored topographic maps: disks are added to an index, their checked series or single
 * files are imported, and the index can be rebuilt. The constructor builds the widgets, connects
 * them, then fills the drive list and reads the settings. The handlers that reach disks or files
 * leave the work to modTopoDisk and modTPQ and pass exceptions to Trap. After an import or a
 * rebuild they call topounderlay::ResetRequests.
 */
#include "app/underlays/topo/frmTopoMap.h"

#include "app/core/modErrorTrap.h"
#include "app/core/windows/modUtilForm.h"
#include "app/underlays/topo/modTopoUnderlay.h"
#include "components/mapdata/underlay/TopoDiskIndex.h"
#include "components/mapdata/underlay/TpqImport.h"
#include "platform/tools/FolderTable.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QStorageInfo>

namespace {

// Positions are given in twips, at 12 to a pixel: Qt's default font is
// larger than the classic 8-point dialog font the twip layout was made for.
constexpr int kTwipsPerPixel = 12;
QRect Tw(int left, int top, int width, int height)
{
    // Integer division cuts to whole pixels: a width of 5175 twips becomes 431, not 431.25.
    return {left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel, height / kTwipsPerPixel};
}

const QString kCommon = QStringLiteral("Common");
const QString kSettings = QStringLiteral("Settings");

bool IsOptical(const QStorageInfo& s)
{
    // QStorageInfo does not tell the kind of drive, so the file system decides; a stick formatted
    // as UDF therefore counts as optical too. Lower case makes the test independent of how the
    // platform spells the name.
    const QByteArray fs = s.fileSystemType().toLower();
    return fs == "iso9660" || fs == "udf";
}

// The series each box imports, in order.
const char* const kBoxSeries[5][3] = {
    {"N", "Q", nullptr}, {"K", "C", nullptr}, {"G", "F", "_Map3"}, {"_Map2", nullptr, nullptr},
    {"_Map1", nullptr, nullptr}};

// Names the place for the error trap, as in "frmTopoMap:cmdImport_Click:0". The handlers call it
// from their catch blocks, so that a std::exception does not leave a slot and run into Qt's event
// loop.
void Trap(const char* handler, const std::exception& e)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string("frmTopoMap:") + handler + ":0", show, e);
}

}  // namespace

// Hook for the information window. It stays empty until some other code sets it, and the cmdInfo
// button does nothing until then.
std::function<void()>& frmTopoMap::OpenTopoInfo()
{
    static std::function<void()> open;
    return open;
}

frmTopoMap::frmTopoMap(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmTopoMap"));
    setWindowTitle(QStringLiteral("Topographic Map Manager"));
    setFixedSize(5280 / kTwipsPerPixel, 3330 / kTwipsPerPixel);

    Frame2 = new QGroupBox(QStringLiteral("Import TOPO! Maps From CD:"), this);
    Frame2->setGeometry(Tw(0, 0, 5175, 2775));
    Frame4 = new QGroupBox(Frame2);
    Frame4->setGeometry(Tw(120, 240, 2295, 1815));
    cmdImportAll = new QPushButton(QStringLiteral("Get from CD..."), Frame4);
    cmdImportAll->setObjectName(QStringLiteral("cmdImportAll"));
    cmdImportAll->setGeometry(Tw(120, 120, 2055, 375));
    const char* boxes[5] = {"24k Series", "100k Series", "500k Series", "Nat. Atlas Series", "Reference Series"};
    // Box i must stay in step with row i of kBoxSeries, because CheckedSeries pairs the two by
    // index alone.
    for (int i = 0; i < 5; ++i) {
        ckAddMaps[i] = new QCheckBox(QString::fromLatin1(boxes[i]), Frame4);
        ckAddMaps[i]->setObjectName(QStringLiteral("ckAddMaps%1").arg(i));
        ckAddMaps[i]->setGeometry(Tw(120, 480 + 240 * i, 1935, 255));
    }
    cmdRegenIndex = new QPushButton(QStringLiteral("Regenerate Index..."), Frame2);
    cmdRegenIndex->setObjectName(QStringLiteral("cmdRegenIndex"));
    cmdRegenIndex->setGeometry(Tw(240, 2160, 2055, 375));
    Frame3 = new QGroupBox(QStringLiteral("Index Topo Disks:"), Frame2);
    Frame3->setGeometry(Tw(2520, 0, 2415, 1335));
    Drive1 = new QComboBox(Frame3);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    Drive1->setGeometry(Tw(120, 360, 2175, 315));
    cmdIndexCD = new QPushButton(QStringLiteral("Add Disk to Index..."), Frame3);
    cmdIndexCD->setObjectName(QStringLiteral("cmdIndexCD"));
    cmdIndexCD->setGeometry(Tw(120, 840, 2175, 375));
    cmdImport = new QPushButton(QStringLiteral("Manually Import Maps..."), Frame2);
    cmdImport->setObjectName(QStringLiteral("cmdImport"));
    cmdImport->setGeometry(Tw(2640, 1440, 2295, 375));
    cmdInfo = new QPushButton(QStringLiteral("Topo Map Information..."), Frame2);
    cmdInfo->setObjectName(QStringLiteral("cmdInfo"));
    cmdInfo->setGeometry(Tw(2640, 1920, 2295, 375));
    AutoLoad = new QCheckBox(QStringLiteral("Auto-Load Maps as needed"), Frame2);
    AutoLoad->setObjectName(QStringLiteral("AutoLoad"));
    AutoLoad->setGeometry(Tw(2520, 2400, 2535, 255));
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setGeometry(Tw(3960, 2880, 1095, 375));
    // The manager has no button that takes what it shows (Close only hides
    // it): Return presses the focused button only, never "Get from CD...",
    // which the dialog would otherwise make its default.
    for (QPushButton* b : {cmdImportAll, cmdRegenIndex, cmdIndexCD, cmdImport, cmdInfo, cmdClose})
        b->setAutoDefault(false);

    // The buttons and the check box use clicked, and the list uses activated. Qt sends these for
    // the user's actions and not for setChecked or setCurrentIndex, so Init, FillDrives and
    // AddDiskFolder can set the widgets without starting a handler.
    connect(cmdIndexCD, &QPushButton::clicked, this, [this] { cmdIndexCD_Click(); });
    connect(cmdImportAll, &QPushButton::clicked, this, [this] { cmdImportAll_Click(); });
    connect(cmdImport, &QPushButton::clicked, this, [this] { cmdImport_Click(); });
    connect(cmdRegenIndex, &QPushButton::clicked, this, [this] { cmdRegenIndex_Click(); });
    connect(AutoLoad, &QCheckBox::clicked, this, [this] { AutoLoad_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
    connect(cmdInfo, &QPushButton::clicked, this, [] {
        if (OpenTopoInfo())
            OpenTopoInfo()();
    });
    connect(Drive1, &QComboBox::activated, this, [this](int index) {
        // Empty data marks the "Other folder..." entry; a real volume or folder carries its path
        // and needs no dialog.
        if (Drive1->itemData(index).toString().isEmpty()) {
            const auto folder = CurrentDialogService().GetFolder(QStringLiteral("Topographic Map Disk"),
                                                                 topounderlay::TopoSourceFolder(), this);
            // After a cancelled dialog "Other folder..." stays the current entry, and
            // cmdIndexCD_Click answers its empty path with "Drive Not Ready."
            if (folder && !folder->isEmpty())
                AddDiskFolder(*folder);
        }
    });

    // Without a saved position the window is left where Qt places it.
    if (modUtilForm::HasScrnPosn("frmTopoMap")) {
        modUtilForm::RestoreFormPosn(this, "frmTopoMap", false);
    }
    FillDrives();
    Init();
    ready_ = true;
}

frmTopoMap::~frmTopoMap() = default;

void frmTopoMap::closeEvent(QCloseEvent* e)
{
    // Saved while the window is still open, before the base class handles the event. The Close
    // button comes through here as well, since it is connected to close().
    modUtilForm::SaveFormPosn(this, "frmTopoMap", false);
    QDialog::closeEvent(e);
}

// Lists the mounted volumes with their root path as item data and puts "Other folder..." with
// empty data last; AddDiskFolder relies on that last place. Clearing the list also drops folders
// that were added by hand.
void frmTopoMap::FillDrives()
{
    Drive1->clear();
    int firstOptical = -1;
    for (const QStorageInfo& s : QStorageInfo::mountedVolumes()) {
        // A volume that is not ready, such as a drive without a disk, could not be indexed, so it
        // is not offered.
        if (!s.isValid() || !s.isReady())
            continue;
        const QString label = s.name().isEmpty() ? s.rootPath() : s.name() + QStringLiteral(" (") + s.rootPath() + ')';
        Drive1->addItem(label, s.rootPath());
        if (firstOptical < 0 && IsOptical(s))
            firstOptical = Drive1->count() - 1;
    }
    Drive1->addItem(QStringLiteral("Other folder..."), QString());
    // The first optical volume is preselected; without one the list stays on its first entry.
    if (firstOptical >= 0)
        Drive1->setCurrentIndex(firstOptical);
}

void frmTopoMap::AddDiskFolder(const QString& folder)
{
    // The cleaned path is both the label and the search key, so "/maps/d1/" and "/maps/d1" share
    // one entry.
    const QString clean = QDir::cleanPath(folder);
    int at = Drive1->findData(clean);
    if (at < 0) {
        // New folders go in just before "Other folder...". With 4 entries the folder is inserted
        // at index 3, the count becomes 5, and count - 2 is 3 again.
        Drive1->insertItem(Drive1->count() - 1, clean, clean);
        at = Drive1->count() - 2;
    }
    Drive1->setCurrentIndex(at);
    // Remembered as the starting folder of the next folder or file dialog.
    topounderlay::TopoSourceFolder() = clean;
}

// Runs at construction and again after the import handlers. The check box is set from the stored
// value, and on when nothing is stored.
void frmTopoMap::Init()
{
    auto& s = SettingsStore::instance();
    // These three are written as true on each call, whatever was stored before.
    for (const char* key : {"Keep24kTOPO", "Keep100kTOPO", "Keep500kTOPO"})
        s.SaveSetting(kCommon, kSettings, QString::fromLatin1(key), true);
    AutoLoad->setChecked(
        SettingsStore::ToBool(s.GetSetting(kCommon, kSettings, QStringLiteral("gSearchForTOPO"), true), true));
}

void frmTopoMap::AutoLoad_Click()
{
    // The new choice is stored before the requests are reset, so that whatever follows the reset
    // can already read it.
    SettingsStore::instance().SaveSetting(kCommon, kSettings, QStringLiteral("gSearchForTOPO"), AutoLoad->isChecked());
    topounderlay::ResetRequests();
}

// Lists the series codes of the checked boxes in box order: with boxes 0 and 2 checked the result
// is N, Q, G, F, _Map3. The null entries merely fill up the shorter rows of the table. With no box
// checked the list is empty, and ImportDisk then indexes the disk but imports nothing.
QStringList frmTopoMap::CheckedSeries() const
{
    QStringList out;
    for (int i = 0; i < 5; ++i)
        if (ckAddMaps[i]->isChecked())
            for (const char* s : kBoxSeries[i])
                if (s)
                    out << QString::fromLatin1(s);
    return out;
}

void frmTopoMap::cmdIndexCD_Click()
{
    try {
        const QString root = Drive1->currentData().toString();
        if (root.isEmpty() || !QFileInfo(root).isDir()) {
            MsgBox(QStringLiteral("Drive Not Ready."), vbCritical, windowTitle());
            return;
        }
        const QStorageInfo storage(root);
        // QStorageInfo finds the volume that holds the path, so the two agree only when root is
        // the mount point itself. A folder on a large hard disk is thus indexed without the size
        // question.
        const bool volumeRoot = QDir::cleanPath(storage.rootPath()) == QDir::cleanPath(root);
        // Counted in whole units of 1024 x 1024 bytes: a 700 MB CD passes without a question,
        // while a 4.7 GB DVD comes to about 4482 and asks first.
        if (volumeRoot && storage.bytesTotal() / 1024 / 1024 > 1000 &&
            MsgBox(root + QStringLiteral(" is very large.\nAre you SURE you want to index it?"), vbOKCancel,
                   QStringLiteral("Drive is very large.")) == vbCancel)
            return;
        // Lets the closed message box disappear and the window repaint before the indexing keeps
        // this thread busy.
        QApplication::processEvents();
        const auto r = modTopoDisk::IndexThisTopoDisk(root, modTopoDisk::VolumeNameOf(root));
        if (r == modTopoDisk::IndexResult::Indexed)
            MsgBox(QStringLiteral("Indexing Complete."), vbInformation, windowTitle());
        else if (r == modTopoDisk::IndexResult::AlreadyIndexed)
            MsgBox(QStringLiteral("This Disk is already Indexed."), vbInformation, windowTitle());
    } catch (const std::exception& e) {
        Trap("cmdIndexCD_Click", e);
    }
}

int frmTopoMap::ImportDisk(const QString& root, const QString& volume)
{
    int tiles = 0;
    QStringList errors;
    // The disk is indexed before the counting, which is given the volume name and no path. The
    // result is not needed: a disk that was indexed earlier goes on to the import just the same.
    modTopoDisk::IndexThisTopoDisk(root, volume);
    for (const QString& series : CheckedSeries()) {
        const auto expected = modTopoDisk::CountTPQFilesOnDisk(series, volume);
        // No count at all is reported and the next series tried; a count of 0 just means that the
        // disk has none of this series and is passed over without a message.
        if (!expected) {
            MsgBox(QStringLiteral("Mapscale error!"), vbOKOnly, windowTitle());
            continue;
        }
        if (*expected <= 0)
            continue;
        // Each series gets a dialog of its own, so pressing Cancel is not carried over to the
        // series after it.
        QProgressDialog progress(QStringLiteral("Searching for files"), QStringLiteral("Cancel"), 0, 100, this);
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(0);
        // The expected count goes along with the search, and the callback receives a percentage
        // for the bar. Its processEvents call is what lets a click on Cancel arrive during the
        // import; the return value then turns false.
        const auto r = modTPQ::ProcessTPQfromDisk(series.toUpper(), root, *expected, [&](const QString& f, int pct) {
            progress.setLabelText(QStringLiteral("Searching for files in\n") + f);
            progress.setValue(pct);
            QApplication::processEvents();
            return !progress.wasCanceled();
        });
        tiles += r.tiles;
        errors << r.errors;
    }
    // Errors are gathered over the whole disk and shown once, so one bad file does not interrupt
    // the remaining series.
    if (!errors.isEmpty())
        MsgBox(QStringLiteral("Some maps could not be imported:\n") + errors.join('\n'), vbExclamation, windowTitle());
    topounderlay::ResetRequests();
    return tiles;
}

void frmTopoMap::cmdImportAll_Click()
{
    try {
        QStringList roots;
        for (const QStorageInfo& s : QStorageInfo::mountedVolumes())
            if (s.isValid() && s.isReady() && IsOptical(s))
                roots << s.rootPath();
        // A folder chosen as a disk counts as one in a drive.
        const QString chosen = Drive1->currentData().toString();
        // Adds a folder picked by hand, but not the root of a volume: "/home/maps/d1" on the
        // volume "/" is added, "/" itself is not. Optical roots are in the list already.
        if (!chosen.isEmpty() && !roots.contains(chosen) && QDir::cleanPath(QStorageInfo(chosen).rootPath()) != chosen)
            roots << chosen;
        for (const QString& root : roots) {
            const QString volume = modTopoDisk::VolumeNameOf(root);
            const int answer = MsgBox(QStringLiteral("Found ") + volume + QStringLiteral(".  Import maps from this CD?"),
                                      vbYesNoCancel, windowTitle());
            // Cancel ends the round and keeps what earlier disks brought in; No passes over this
            // disk alone.
            if (answer == vbCancel)
                break;
            if (answer != vbYes)
                continue;
            QElapsedTimer clock;
            clock.start();
            // Qt keeps override cursors on a stack, so each one set needs its own restore. The
            // catch block does that when ImportDisk throws; with none set, the restore has no
            // effect.
            QApplication::setOverrideCursor(Qt::WaitCursor);
            QApplication::processEvents();
            ImportDisk(root, volume);
            QApplication::restoreOverrideCursor();
            // Milliseconds over 60000 with one decimal: 90,000 ms is shown as 1.5 minutes.
            MsgBox(QStringLiteral("Processed ") + volume + QStringLiteral(".\nElapsed time was ") +
                       QString::number(clock.elapsed() / 60000.0, 'f', 1) + QStringLiteral(" minutes."),
                   vbOKOnly, windowTitle());
        }
        Init();
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        Trap("cmdImportAll_Click", e);
    }
}

void frmTopoMap::cmdImport_Click()
{
    try {
        // A reference to the shared folder, so the assignments below also change where the next
        // dialog starts, including the disk folder dialog of Drive1.
        QString& source = topounderlay::TopoSourceFolder();
        if (source.isEmpty())
            source = FolderTable::UserFolder();
        FileDialogOptions o;
        o.title = QStringLiteral("Read Topographic Maps From:");
        o.initialFolder = source;
        o.filter = QStringLiteral("TOPO! Map Files (*.tpq)|*.tpq");
        o.defaultSuffix = QStringLiteral("tpq");
        o.parent = this;
        const auto files = CurrentDialogService().GetOpenFileNames(o);
        // No value means the dialog was cancelled; the source folder and the stored maps then stay
        // as they are.
        if (!files || files->isEmpty())
            return;
        // The files' folder is remembered before the import, so it is kept even when reading them
        // fails.
        source = QFileInfo(files->first()).absolutePath();
        QStringList errors;
        for (const QString& f : *files) {
            // The dialog's filter does not bind what the user types, so other files are passed
            // over; upper case lets ".tpq" and ".TPQ" both through.
            if (!f.toUpper().endsWith(QLatin1String(".TPQ")))
                continue;
            // A file that fails adds its message and the loop goes on, so the other chosen files
            // are still imported.
            const auto r = modTPQ::TPQtoULY(f);
            if (!r.error.isEmpty())
                errors << r.error;
        }
        topounderlay::ResetRequests();
        if (!errors.isEmpty())
            MsgBox(QStringLiteral("Some maps could not be imported:\n") + errors.join('\n'), vbExclamation,
                   windowTitle());
        Init();
    } catch (const std::exception& e) {
        Trap("cmdImport_Click", e);
    }
}

void frmTopoMap::cmdRegenIndex_Click()
{
    try {
        if (MsgBox(QStringLiteral("Rebuild the index of the stored topographic maps from their tile files?\n"
                                  "Leftover \".archive\" files in the tile folders will be deleted."),
                   vbOKCancel + vbQuestion, QStringLiteral("Regenerate Index")) != vbOK)
            return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto r = modTPQ::RegenerateIndex(true);
        // The normal cursor is back before the list of errors is shown; the catch block restores
        // it when RegenerateIndex throws.
        QApplication::restoreOverrideCursor();
        topounderlay::ResetRequests();
        if (!r.errors.isEmpty())
            MsgBox(QStringLiteral("These tile files could not be indexed:\n") + r.errors.join('\n'), vbExclamation,
                   windowTitle());
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        Trap("cmdRegenIndex_Click", e);
    }
}
