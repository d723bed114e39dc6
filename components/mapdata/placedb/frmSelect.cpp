/*
 * Lets the user move cities between an available and a selected list and writes the selected ones
 * to a city database. Show reads the places of the map's bounds into the shared state, the window
 * fills its lists from there, and OK asks for a path, stores the choice back in the state and
 * writes the file. Moves between the lists stay in the widgets until then. Function-local statics
 * hold the one window, the error reporter and the last save folder for the whole run.
 */
#include "components/mapdata/placedb/frmSelect.h"

#include "platform/trap/ComponentErrTrap.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/windows/NoneLine.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

#include <cmath>

namespace placedb {

namespace {

// Empty means that the default database is used.
QString& DatabaseOverride()
{
    static QString path;
    return path;
}

// The QPointer becomes null by itself when the window is deleted on closing, which is how Show
// knows to make a new one.
QPointer<frmSelect>& OpenWindow()
{
    static QPointer<frmSelect> w;
    return w;
}

// Where the save dialog opens: the folder of the last file saved, for the
// whole run.
QString& SaveFolder()
{
    static QString folder;
    return folder;
}

std::function<void(const QString&, const QString&)>& Reporter()
{
    static std::function<void(const QString&, const QString&)> report;
    return report;
}

// Rethrows the captured exception to learn its type; one not derived from std::exception is
// reported as "Unknown error". The reporter, when set, replaces the error trap entirely.
void Report(const char* where, const std::exception_ptr& e)
{
    QString what = QStringLiteral("Unknown error");
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        what = QString::fromUtf8(ex.what());
    } catch (...) {
    }
    if (Reporter()) {
        Reporter()(QString::fromLatin1(where), what);
        return;
    }
    static ComponentErrTrap trap("qvxMakePlaceDB01", "qvxMakePlaceDB01");
    bool show = true;
    const std::runtime_error err(what.toStdString());
    trap.ErrTrap(std::string(where) + ":0", show, err);
}

// Layout figures and stored positions are in twips, 15 to a pixel: 4695 twips are 313 pixels. A
// whole pixel count passes through Twips and Px unchanged.
int Px(long twips) { return static_cast<int>(std::lround(twips / 15.0)); }
long Twips(int px) { return static_cast<long>(px) * 15; }

void MoveSelected(QListWidget* from, QListWidget* to)
{
    if (!from->currentItem())
        return;
    // Runs from the end because takeItem shifts the rows after the one removed. Rows that cannot
    // be selected, such as the greyed "No city" line, stay behind.
    for (int i = from->count() - 1; i >= 0; --i) {
        if (!from->item(i)->isSelected() || !(from->item(i)->flags() & Qt::ItemIsSelectable))
            continue;
        to->addItem(from->item(i)->text());
        // takeItem hands the item over to the caller, so it is deleted here; only its text has
        // moved to the other list.
        delete from->takeItem(i);
    }
}

// Leaves out rows that cannot be selected, so a message line is not returned as a city.
QStringList Lines(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->flags() & Qt::ItemIsSelectable)
            out << list->item(i)->text();
    return out;
}

}  // namespace

// Lives for the whole run, so the choice outlasts the window that made it.
PlaceDbState& State()
{
    static PlaceDbState s;
    return s;
}

// ---------------------------------------------------------------- the window

frmSelect::frmSelect(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmSelect"));
    setWindowTitle(QStringLiteral("Select Cities for Display:"));
    // A sizable window without a system menu or title-bar buttons: OK and
    // Cancel close it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setMinimumSize(Px(4695), Px(4560));

    lbTop = new QLabel(QStringLiteral("Available Cities:"), this);
    lstCities = new QListWidget(this);
    lstCities->setObjectName(QStringLiteral("lstCities"));
    lstCities->setSortingEnabled(true);
    lstCities->setSelectionMode(QAbstractItemView::MultiSelection);
    // Each with an access key: each is enabled only while its list holds
    // the focus, so Tab going one way passes it greyed.
    cmdAdd = new QPushButton(QStringLiteral("&Add"), this);
    cmdRemove = new QPushButton(QStringLiteral("&Remove"), this);
    lbMiddle = new QLabel(QStringLiteral("Selected Cities:"), this);
    lstSelected = new QListWidget(this);
    lstSelected->setObjectName(QStringLiteral("lstSelected"));
    lstSelected->setSortingEnabled(true);
    lstSelected->setSelectionMode(QAbstractItemView::MultiSelection);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdOK->setDefault(true);
    cmdAdd->setEnabled(false);
    cmdRemove->setEnabled(false);
    // With auto-default off, a focused button does not take Enter over from OK.
    for (QPushButton* b : {cmdAdd, cmdRemove, cmdOK, cmdCancel})
        b->setAutoDefault(false);
    cmdOK->setDefault(true);
    setTabOrder(lstCities, lstSelected);
    setTabOrder(lstSelected, cmdCancel);
    setTabOrder(cmdCancel, cmdOK);
    setTabOrder(cmdOK, cmdRemove);
    setTabOrder(cmdRemove, cmdAdd);

    // The filter brings the lists' focus changes and Ctrl+A to eventFilter without a list class of
    // their own.
    lstCities->installEventFilter(this);
    lstSelected->installEventFilter(this);
    connect(cmdAdd, &QPushButton::clicked, this, &frmSelect::cmdAdd_Click);
    connect(cmdRemove, &QPushButton::clicked, this, &frmSelect::cmdRemove_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmSelect::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSelect::cmdCancel_Click);
    connect(lstCities, &QListWidget::itemDoubleClicked, this, [this] { cmdAdd_Click(); });
    connect(lstSelected, &QListWidget::itemDoubleClicked, this, [this] { cmdRemove_Click(); });

    saveDialog = [](QWidget* parent, const QString& start) {
        FileDialogOptions o;
        o.title = QStringLiteral("Save to User City File");
        o.initialFolder = start;
        o.filter = QStringLiteral("City Database File (*.mdb)");
        o.defaultSuffix = QStringLiteral("mdb");
        o.parent = parent;
        // A cancelled dialog comes back as an empty string, which the callers take as no file.
        QString path = CurrentDialogService().GetSaveFileName(o).value_or(QString());
        // "cities" becomes "cities.mdb", while a name with a suffix of its own is left as typed.
        if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".mdb");
        return path;
    };

    try {
        SettingsStore& s = SettingsStore::instance();
        const QString pos = s.GetSetting(QStringLiteral("qvxMakePlaceDB01"), QStringLiteral("Positions"),
                                         QStringLiteral("frmSelect"), QString());
        const QString dim = s.GetSetting(QStringLiteral("qvxMakePlaceDB01"), QStringLiteral("Positions"),
                                         QStringLiteral("dimfrmSelect"), QString());
        const QStringList tl = pos.split(QLatin1Char(',')), wh = dim.split(QLatin1Char(','));
        // The default size stands when nothing usable is stored: an empty setting splits into one
        // part, not two.
        resize(Px(4695), Px(4560));
        // A part that is not a number reads as 0 and is raised to the minimum size.
        if (wh.size() == 2)
            resize(std::max(Px(wh[0].toLong()), minimumWidth()), std::max(Px(wh[1].toLong()), minimumHeight()));
        // Stored as top, then left, hence the swapped indexes.
        if (tl.size() == 2)
            move(Px(tl[1].toLong()), Px(tl[0].toLong()));
    } catch (...) {
        Report("frmSelect:Form_Load", std::current_exception());
    }
    State().WindowLoaded = true;
    UpdateWindowList();
    lstCities->setFocus();
    // A window not yet shown gets no focus event at this point, so the buttons are set by a direct
    // call.
    lstCities_GotFocus();
}

// Covers a window deleted without being closed, for instance along with its owner.
frmSelect::~frmSelect() { State().WindowLoaded = false; }

// Both lists are refilled from the shared state, so moves not yet confirmed with OK are lost.
void frmSelect::UpdateWindowList()
{
    PlaceDbState& s = State();
    s.AvailablePlaces = AvailablePlaces(s.MainPlaces, s.ChosenPlaces);
    lstCities->clear();
    lstSelected->clear();
    for (const Place_Type& p : s.AvailablePlaces)
        lstCities->addItem(p.Name);
    for (const Place_Type& p : s.ChosenPlaces)
        lstSelected->addItem(p.Name);
    SayIfNoCities();
}

// Must run after each change to the lists. The old message is taken out first, so repeated calls
// do not pile messages up.
void frmSelect::SayIfNoCities()
{
    if (noneline::Remove(lstCities) > 0)
        return;
    // Said in the list itself, greyed: nothing can pick it, so Add and OK
    // never take it for a city.
    const PlaceDbState& s = State();
    const QString file = QFileInfo(s.PlacesDatabasePath).fileName();
    // A failed read outranks the other reasons. The list count is tested besides ChosenPlaces
    // because cities just moved down are not in the state yet: once the last one is moved, the
    // text says "No other city".
    const QString why = !s.ReadProblem.isEmpty() ? QStringLiteral("No cities: %1").arg(s.ReadProblem)
                        : !s.ChosenPlaces.empty() || lstSelected->count() > 0
                            ? QStringLiteral("No other city of %1 in the map view").arg(file)
                            : QStringLiteral("No city of %1 in the map view").arg(file);
    noneline::Add(lstCities, why);
}

// Focus passing to a button changes neither button, so Add is still enabled when it is clicked.
void frmSelect::lstCities_GotFocus()
{
    cmdAdd->setEnabled(true);
    cmdRemove->setEnabled(false);
}

void frmSelect::lstSelected_GotFocus()
{
    cmdAdd->setEnabled(false);
    cmdRemove->setEnabled(true);
}

void frmSelect::cmdAdd_Click()
{
    MoveSelected(lstCities, lstSelected);
    SayIfNoCities();
}

void frmSelect::cmdRemove_Click()
{
    MoveSelected(lstSelected, lstCities);
    // A returned city makes the message in the upper list untrue; this call takes it away.
    SayIfNoCities();
}

QString frmSelect::GetSaveToMDBDialog()
{
    // The first dialog of a run opens in the folder of the places database, later ones where the
    // last file was chosen.
    QString start = SaveFolder();
    if (start.isEmpty())
        start = QFileInfo(State().PlacesDatabasePath).absolutePath();
    QString chosen;
    try {
        chosen = saveDialog ? saveDialog(this, start) : QString();
    } catch (...) {
        return {};  // a dialog that fails counts as a cancel
    }
    // Remembered as soon as a path is chosen, before anything is written; a cancel keeps the
    // earlier folder.
    if (!chosen.isEmpty())
        SaveFolder() = QFileInfo(chosen).absolutePath();
    return chosen;
}

// Needs SavePath, which cmdOK_Click sets just before.
void frmSelect::Apply()
{
    PlaceDbState& s = State();
    if (lstSelected->count() == 0) {
        s.ChosenPlaces.clear();
        return;  // nothing chosen: nothing written, an existing file stays
    }
    // The state takes the choice before the file is written, so the choice stands even when
    // writing throws.
    s.ChosenPlaces = ChosenPlaces(Lines(lstSelected), s.MainPlaces);
    CreatePlacesDB(s.ChosenPlaces, SavePath);
}

void frmSelect::cmdOK_Click()
{
    const QString path = GetSaveToMDBDialog();
    // A cancelled save dialog leaves the window open with its lists as they are.
    if (path.isEmpty())
        return;
    SavePath = path;
    try {
        Apply();
    } catch (...) {
        Report("frmSelect:cmdOK_Click", std::current_exception());
    }
    // Closes after a reported failure too. closeEvent then stores the position.
    close();
}

void frmSelect::cmdCancel_Click() { close(); }

// Focus events are only watched and passed on. Ctrl+A is consumed, so the list does not handle it
// again; with a further modifier such as Shift it goes through as usual.
bool frmSelect::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == lstCities)
            lstCities_GotFocus();
        else if (watched == lstSelected)
            lstSelected_GotFocus();
    } else if (event->type() == QEvent::KeyPress && watched == lstCities) {
        const auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_A && k->modifiers() == Qt::ControlModifier) {
            lstCities->selectAll();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmSelect::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    const long width = Twips(this->width());
    // 1590 twips go to labels, buttons and gaps, and the lists share the rest 70 to 30. At the
    // minimum height of 4560, H is 2970, h1 2079 and h2 891; OK then starts at 4005 and ends at
    // 4380, leaving 180 below.
    const long H = Twips(height()) - 1590;
    // nearbyint settles halves to the even number; lround then only converts to long.
    const long h1 = std::lround(std::nearbyint(0.7 * H)), h2 = std::lround(std::nearbyint(0.3 * H));
    auto place = [](QWidget* w, long l, long t, long wd, long ht) { w->setGeometry(Px(l), Px(t), Px(wd), Px(ht)); };
    place(lbTop, 120, 120, 2415, 255);
    place(lstCities, 120, 360, width - 240, h1);
    place(cmdRemove, width - 1335, h1 + 360, 1095, 375);
    place(cmdAdd, width - 2670, h1 + 360, 1095, 375);
    place(lbMiddle, 120, h1 + 720, 1815, 255);
    place(lstSelected, 120, h1 + 975, width - 240, h2);
    place(cmdOK, width - 2670, h1 + 975 + h2 + 60, 1095, 375);
    place(cmdCancel, width - 1335, h1 + 975 + h2 + 60, 1095, 375);
}

void frmSelect::SavePosition() const
{
    try {
        SettingsStore& s = SettingsStore::instance();
        // Top before left, as the constructor reads it. In Qt x() and y() include the frame as
        // move() does, while width() and height() exclude it as resize() does, so a restored
        // window does not drift.
        s.SaveSetting(QStringLiteral("qvxMakePlaceDB01"), QStringLiteral("Positions"), QStringLiteral("frmSelect"),
                      QStringLiteral("%1,%2").arg(Twips(y())).arg(Twips(x())));
        s.SaveSetting(QStringLiteral("qvxMakePlaceDB01"), QStringLiteral("Positions"), QStringLiteral("dimfrmSelect"),
                      QStringLiteral("%1,%2").arg(Twips(width())).arg(Twips(height())));
    } catch (...) {
        // The window's place is a convenience: losing it loses nothing else.
    }
}

void frmSelect::closeEvent(QCloseEvent* e)
{
    SavePosition();
    // Deletion follows only after closing has finished, so the flag is not left to the destructor
    // alone.
    State().WindowLoaded = false;
    QDialog::closeEvent(e);
}

// ---------------------------------------------------------------- the control

clsControl::clsControl()
{
    PlaceDbState& s = State();
    s.ChosenPlaces.clear();
    s.AvailablePlaces.clear();
    s.PlacesDatabasePath = DatabaseOverride().isEmpty() ? DefaultPlacesDatabase() : DatabaseOverride();
    // A window still open from an earlier Show starts again from the new state.
    if (frmSelect* w = OpenWindow())
        w->UpdateWindowList();
}

// Picked up when a control is constructed; an existing control keeps its path. An empty path
// brings back the default.
void clsControl::SetPlacesDatabasePath(const QString& path) { DatabaseOverride() = path; }
QString clsControl::PlacesDatabasePath() { return State().PlacesDatabasePath; }
frmSelect* clsControl::Window() { return OpenWindow(); }
void clsControl::SetErrorReporter(std::function<void(const QString&, const QString&)> report)
{
    Reporter() = std::move(report);
}

void clsControl::Show(bool modal)
{
    PlaceDbState& s = State();
    if (boundsChanged_) {
        s.ReadProblem.clear();
        try {
            s.MainPlaces = ReadMainPlace(s.PlacesDatabasePath, nLat_, sLat_, eLon_, wLon_);
        } catch (...) {
            // Places of the earlier bounds must not stay listed after a failed read. ReadProblem
            // has to be set before the window update below, which shows it in the list.
            s.MainPlaces.clear();
            const QFileInfo file(s.PlacesDatabasePath);
            s.ReadProblem = file.isFile() ? QStringLiteral("%1 could not be read").arg(file.fileName())
                                          : QStringLiteral("%1 was not found").arg(file.fileName());
            Report("modMain:ReadMainPlace", std::current_exception());
        }
        // Only a window already open needs this; a new one fills its lists in its constructor.
        if (frmSelect* w = OpenWindow())
            w->UpdateWindowList();
    }
    if (!OpenWindow()) {
        OpenWindow() = new frmSelect(QApplication::activeWindow());
        OpenWindow()->setAttribute(Qt::WA_DeleteOnClose);
    }
    frmSelect* w = OpenWindow();
    if (modal) {
        // exec returns once the window is closed and, with WA_DeleteOnClose, deleted, so w must
        // not be used after it.
        w->exec();
    } else {
        w->show();
        // The window may already be open behind others, where show alone would not bring it
        // forward.
        w->raise();
        w->activateWindow();
    }
}

}  // namespace placedb
