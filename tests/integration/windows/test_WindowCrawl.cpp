// The window crawl: with a job of each service open (KNTK in FM, WLED-TV in
// TV, KFOR in AM), every registered menu command, toolbar button and pop-up
// item of the main window is triggered, and every window that opens is
// looked at as a user meets it under a real window manager: the program
// still answers, no error-trap box came and the error log gained no trap,
// the whole window (title bar and its OK / Cancel / Close) lies on the
// screen, a decimal-comma number typed into a numeric box is refused once
// with nothing computed from it, its ordinary buttons are pressed where that
// is safe, the window a command opens comes up with the keys, and it closes
// by Esc or by its title bar's close box. The screen is
// the X server's (ORBALYX_TEST_SCREEN; QT_SCALE_FACTOR as set): each job is
// crawled once with a fresh user's folders and once more with every window's
// place saved as on a screen twice as large.
//
// The user's hands (every key, the wheel with and without the focus, the
// right- and double-clicks, Tab through every multi-line box, Space and
// Return on every push button) are judged on the 1280x800 screen
// only, where the bad numbers are too, and once per window class in each
// service's walk: every window the walk reaches in a service is judged
// there at least once. The other screens judge where the windows stand and
// what they show.
#include "CrawlCommands.h"
#include "CrawlData.h"
#include "CrawlGreyed.h"
#include "CrawlJudge.h"
#include "CrawlKeeps.h"
#include "CrawlParts.h"
#include "CrawlRecords.h"
#include "CrawlReach.h"
#include "CrawlStudy.h"
#include "WindowManagerSession.h"
#include "tests/integration/ProgramFixture.h"
#include "tests/integration/windows/CrawlKeyReach.h"
#include "tests/integration/windows/CrawlValues.h"
#include "tests/integration/windows/CrawlSettle.h"
#include "tests/integration/windows/CrawlTicks.h"
#include "tests/integration/windows/CrawlWholeText.h"

#include "app/core/AppFolders.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modFormState.h"
#include "app/core/modStartup.h"
#include "app/core/windows/NumberBox.h"
#include "app/draw/DrawLayer.h"
#include "app/draw/modMarkers.h"
#include "app/map/modMapState.h"
#include "app/allocation/modPanelState.h"
#include "app/allocation/modStationList.h"
#include "app/am/windows/frmContourAM.h"
#include "app/am/windows/frmContourAMAsk.h"
#include "app/contours/editor/frmContourUserDef.h"
#include "app/contours/manager/ContourManager.h"
#include "app/contours/manager/frmContour.h"
#include "app/contours/tv/frmTVContour.h"
#include "app/contours/tv/frmTVContourAsk.h"
#include "app/jobview/windows/FrmDispGridOnly.h"
#include "app/jobview/windows/frmDispJobControl.h"
#include "app/core/windows/modUtilForm.h"
#include "app/database/windows/frmDispData.h"
#include "app/database/windows/frmDispTgt.h"
#include "app/database/windows/frmNewJob.h"
#include "app/database/windows/frmSrchBasic.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/modDbState.h"
#include "app/jobview/windows/ChannelControls.h"
#include "app/jobview/StationTableModel.h"
#include "app/shell/Registrations.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "app/shell/modToolbar.h"
#include "app/shell/frmMain.h"
#include "app/shell/frmSplash.h"
#include "app/terrain/windows/frmHAAT.h"
#include "platform/tools/NumericLocale.h"
#include "platform/tools/SettingsStore.h"
#include "platform/tools/XmlStore.h"
#include "platform/ui/MsgBox.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QHeaderView>
#include <QStatusBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTabBar>
#include <QTextDocument>
#include <QThread>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include <unistd.h>

namespace {

// What the crawl leaves alone, and why. A command by its name; a button of a
// window as "<window class>/<button name>".
const std::map<QString, QString>& Skips()
{
    static const std::map<QString, QString> skips{
        {"mnuFileExit", "ends the program"},
        {"mnuFileExitNoSave", "ends the program"},
        {"mnuPUGridDeleteEdited", "deletes the user's edited station record"},
        {"mnuPUDrawDelete", "deletes the user's drawing"},
    };
    return skips;
}

bool Skipped(const QString& key) { return Skips().count(key) != 0; }

// The windows whose Update the walk does not press, by class, and why
// (those it presses are watched for what they store as Apply is).
const std::map<QString, QString>& UpdatesLeft()
{
    static const std::map<QString, QString> left{
        {"frmOptionsDB", "each Update downloads a newer database from the update server, enabled only when the server "
                         "offers one; the download and its unpacking are held by frmOptionsDB.StatusThenUpdateUnpacksTheNewerArchive"},
    };
    return left;
}

// Messages are answered without a box, each recorded: "Yes" to saving a
// changed job (the crawl keeps its job changed), the default button to
// anything else.
class Answers final : public MsgBoxService {
public:
    int Show(const QString& text, int buttons, const QString& title) override
    {
        asked << text;
        titles << title;
        if (text.startsWith(QLatin1String("Save changes"))) {
            // Read a moment before it is answered, as a box stays up while
            // the user reads it: the program's timers and events run under
            // the question as they do under a real box.
            QElapsedTimer reading;
            reading.start();
            while (reading.elapsed() < 300)
                QApplication::processEvents(QEventLoop::AllEvents, 20);
            return saveChanges ? vbYes : vbNo;
        }
        return MsgBoxDefaultAnswer(buttons);
    }
    QStringList asked;
    QStringList titles;
    // Yes to "Save changes to ...?" (the job then saved to its own file).
    bool saveChanges = true;
};

std::string ErrorLog()
{
    std::ifstream in(modErrorTrap::ErrorLogPath());
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

QString NameOf(const QWidget* w)
{
    QString n = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty() && w->objectName() != n)
        n += QLatin1Char('(') + w->objectName() + QLatin1Char(')');
    return n + QStringLiteral(" \"") + w->windowTitle() + QLatin1Char('"');
}

// A box that takes a number: an editable line holding one, or one with a
// numeric validator.
bool IsNumericBox(const QLineEdit* e)
{
    if (!e->isVisible() || !e->isEnabled() || e->isReadOnly() || qobject_cast<QAbstractSpinBox*>(e->parentWidget()))
        return false;
    bool ok = false;
    e->text().trimmed().toDouble(&ok);
    if (ok)
        return true;
    // An empty box: a number typed into it is a number whatever the box is
    // for (a channel box that filters its keys is as empty as a name box).
    return e->text().trimmed().isEmpty() && e->echoMode() == QLineEdit::Normal;
}

// A box its window declares a number box, whatever it shows (a scale with
// its thousands' separators): the values are typed into it too.
bool DeclaredBox(const QLineEdit* e)
{
    return e->isVisible() && e->isEnabled() && !e->isReadOnly() && numberbox::DeclaredOf(e).has_value();
}

// What the crawl is doing, for the line a crash writes: the step, and the
// commands of the walk still to come. Kept in fixed buffers, written by the
// crash's signal handler with write(2) alone.
char gStep[1024];
char gLeft[8192];

void Keep(char* to, std::size_t size, const QString& text)
{
    const QByteArray b = text.toUtf8();
    const std::size_t n = std::min<std::size_t>(size - 2, static_cast<std::size_t>(b.size()));
    std::memcpy(to, b.constData(), n);
    to[n] = '\n';
    to[n + 1] = '\0';
}

extern "C" void SayWhatDied(int sig)
{
    const auto say = [](const char* text) { (void)!::write(2, text, std::strlen(text)); };
    say("\n[ crashed  ] during: ");
    say(gStep);
    if (const char* input = crawljudge::InputUnderWay(); input[0]) {
        say("[ crashed  ] on the input: ");
        say(input);
    }
    say("[ not walked ] ");
    say(gLeft);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void SayWhatDiesFromNowOn()
{
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
        std::signal(sig, SayWhatDied);
}

// The texts every other box of the window shows.
std::map<const QWidget*, QString> TextsBeside(const QWidget* window, const QWidget* except)
{
    std::map<const QWidget*, QString> out;
    for (const QLineEdit* e : window->findChildren<QLineEdit*>())
        if (e != except && e->isVisible())
            out[e] = e->text();
    return out;
}

// A box by its name, else by the caption of the label beside it, else by its place.
QString BoxName(const QLineEdit* e)
{
    if (!e->objectName().isEmpty())
        return e->objectName();
    QString near;
    int best = 1 << 30;
    const QPoint at = e->mapToGlobal(QPoint(0, e->height() / 2));
    for (const QLabel* l : e->window()->findChildren<QLabel*>()) {
        if (!l->isVisible() || l->text().isEmpty())
            continue;
        const QPoint p = l->mapToGlobal(QPoint(l->width(), l->height() / 2));
        const int d = std::abs(p.x() - at.x()) + 4 * std::abs(p.y() - at.y());
        if (p.x() <= at.x() + 4 && d < best) {
            best = d;
            near = l->text();
        }
    }
    return near.isEmpty() ? QStringLiteral("at %1,%2").arg(e->x()).arg(e->y()) : QLatin1Char('"') + near + QLatin1Char('"');
}

// A window of the open job: its map, its station table or its control panel.
bool JobWindow(const QWidget* w)
{
    const QString klass = QString::fromLatin1(w->metaObject()->className());
    return klass == "FrmDispGridOnly" || klass == "frmDispJobControl" || klass == "frmDispJobMap";
}

// A window the user opens comes up with the keys: what they type next, Esc
// among it, goes to it, not to the window they opened it from. A command that
// opens only the job's own panels (a job opened) leaves the keys where they
// were, and so does a window that is made to show without taking them (the
// map's keys). The window manager answers the program's asking in its own
// time: waited for within a bound.
void ExpectOpenedInFront(const QString& where, const std::vector<QPointer<QWidget>>& shown)
{
    std::vector<QPointer<QWidget>> opened;
    for (const QPointer<QWidget>& t : shown)
        if (t && t->isVisible() && !JobWindow(t) && !t->testAttribute(Qt::WA_ShowWithoutActivating) &&
            t->windowType() != Qt::ToolTip && t->windowType() != Qt::Popup && t->windowType() != Qt::SplashScreen)
            opened.push_back(t);
    if (opened.empty() || !WhyNoWindowManager().empty())
        return;
    const auto inFront = [&] {
        return std::any_of(opened.begin(), opened.end(),
                           [](const QPointer<QWidget>& t) { return t && t == QApplication::activeWindow(); });
    };
    QElapsedTimer t;
    t.start();
    while (!inFront() && t.elapsed() < 5000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    // On a loaded machine the window manager may not yet have come to the
    // window's showing: its answer is waited for, through the manager,
    // before the keys are judged.
    if (!inFront())
        WaitWindowManagerAnswered();
    if (inFront() || std::none_of(opened.begin(), opened.end(), [](const QPointer<QWidget>& t) { return t && t->isVisible(); }))
        return;
    QStringList names;
    for (const QPointer<QWidget>& o : opened)
        if (o)
            names << NameOf(o);
    const QWidget* active = QApplication::activeWindow();
    // No window holding the keys is met only in the walk, whose input goes
    // to the program, not through the window system, where the window
    // manager weighs an asking for the keys against the times of the input
    // it saw; on real keys the window takes them (the window places' test of
    // the keyboard's road). Logged, not judged.
    if (!active) {
        std::cout << "[ unjudged ] " << where.toStdString() << ": " << names.join(QStringLiteral(", ")).toStdString()
                  << " came up and no window holds the keys\n";
        return;
    }
    ADD_FAILURE() << where.toStdString() << ": " << names.join(QStringLiteral(", ")).toStdString()
                  << " came up without the keys: they go to " << NameOf(active).toStdString();
}

// Every file question an input asks starts in a folder of the user's files:
// the job's, the Jobs folder, or one chosen for that kind of file before. An
// empty start is wherever the program was started from, and a start that is
// no folder opens the desktop's own choice. A save question with a job open
// proposes a name to write (the job's, a contour's).
void ExpectFileQuestionsAtHome(const QString& where, const ScriptedDialogService& dialogs, std::size_t from)
{
    using Kind = ScriptedDialogService::Kind;
    const auto& asked = dialogs.asked();
    for (std::size_t i = from; i < asked.size(); ++i) {
        const ScriptedDialogService::Asked& a = asked[i];
        if (a.kind != Kind::SaveFile && a.kind != Kind::OpenFile && a.kind != Kind::OpenFiles)
            continue;
        const std::string question = where.toStdString() + ": the file question \"" + a.title.toStdString() + "\"";
        if (a.initial.isEmpty() || !QFileInfo(a.initial).isDir())
            ADD_FAILURE() << question << " starts in \"" << a.initial.toStdString()
                          << "\", no folder of the user's (the job's is " << Globals().gJobDIR.toStdString() << ")";
        else if (a.kind == Kind::SaveFile && a.fileName.isEmpty() && !Globals().gJobFilePath.isEmpty())
            ADD_FAILURE() << question << " proposes no name for the file of the job "
                          << QFileInfo(Globals().gJobFilePath).fileName().toStdString();
    }
}

// The work area's windows shown now, to tell those an input opens.
std::set<const QMdiSubWindow*> WorkAreaShown()
{
    std::set<const QMdiSubWindow*> out;
    if (frmMain* m = MainForm())
        for (const QMdiSubWindow* s : m->mdiArea()->subWindowList())
            if (s->isVisible())
                out.insert(s);
    return out;
}

// A window an input opens in the work area (a search's results) comes up in
// front of the job's windows there, the area's active one: behind the map,
// the search seemed to do nothing. A window of its own opened with it (a
// question still up) holds the keys instead, judged as such.
void ExpectWorkAreaWindowInFront(const QString& where, const std::set<const QMdiSubWindow*>& before, bool ownWindowOpened)
{
    frmMain* m = MainForm();
    if (!m || ownWindowOpened || !WhyNoWindowManager().empty())
        return;
    std::vector<const QMdiSubWindow*> opened;
    for (const QMdiSubWindow* s : m->mdiArea()->subWindowList())
        if (!before.count(s) && s->isVisible() && s->widget() && !JobWindow(s->widget()) &&
            !s->testAttribute(Qt::WA_ShowWithoutActivating))
            opened.push_back(s);
    if (opened.empty())
        return;
    // The area's current window, the one in front of it: the active one only
    // while the program holds the window manager's activation, which a menu
    // closing on a loaded machine gives back a moment later.
    const QMdiSubWindow* active = m->mdiArea()->currentSubWindow();
    if (std::find(opened.begin(), opened.end(), active) != opened.end())
        return;
    ADD_FAILURE() << where.toStdString() << ": " << NameOf(opened.front()->widget()).toStdString()
                  << " came up behind " << (active && active->widget() ? NameOf(active->widget()).toStdString() : std::string("no window"))
                  << " in the work area";
}

QAbstractButton* ButtonOf(QWidget* window, const QStringList& captions)
{
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->isVisible() && captions.contains(b->text().remove(QLatin1Char('&'))))
            return b;
    return nullptr;
}

// A text the user cannot read whole: its widget's name (else its text) and
// what is cut.
struct CutText {
    QString name;
    QString what;
};

QString WidgetKey(const QWidget* w, const QString& text)
{
    return w->objectName().isEmpty() ? text : w->objectName();
}

// The widest line of a caption.
int LineWidth(const QFontMetrics& fm, const QString& text)
{
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

// Labels whose text is wider (or, wrapped, taller) than the label; status
// lines whose message is wider than the line; column headers narrower than
// their caption. Only what is shown is judged: hidden widgets, empty
// sections and pictures are not.
std::vector<CutText> CutTextsOf(const QWidget* window)
{
    std::vector<CutText> out;
    for (const QLabel* l : window->findChildren<QLabel*>()) {
        if (!l->isVisible() || l->text().isEmpty() || !l->pixmap().isNull() || l->width() <= 0)
            continue;
        const QString quoted = QLatin1Char('"') + l->text().left(60) + QLatin1Char('"');
        if (!l->wordWrap()) {
            if (l->sizeHint().width() > l->width() + 1)
                out.push_back({WidgetKey(l, l->text()), QStringLiteral("caption cut: ") + quoted});
            else if (l->sizeHint().height() > l->height() + 1)
                out.push_back({WidgetKey(l, l->text()), QStringLiteral("caption cut below: ") + quoted});
        } else if (l->heightForWidth(l->width()) > l->height() + 1) {
            out.push_back({WidgetKey(l, l->text()), QStringLiteral("wrapped caption cut below: ") + quoted});
        }
    }
    for (const QStatusBar* bar : window->findChildren<QStatusBar*>()) {
        const QString text = bar->currentMessage();
        // The bar draws its message inset by a few pixels on each side.
        if (bar->isVisible() && !text.isEmpty() && bar->fontMetrics().horizontalAdvance(text) > bar->width() - 6)
            out.push_back({WidgetKey(bar, text), QStringLiteral("status line cut: \"") + text + QLatin1Char('"')});
    }
    for (const QHeaderView* h : window->findChildren<QHeaderView*>()) {
        if (!h->isVisible() || h->orientation() != Qt::Horizontal || !h->model())
            continue;
        const int margin = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
        for (int i = 0; i < h->count(); ++i) {
            if (h->isSectionHidden(i) || h->sectionSize(i) <= 0)
                continue;
            const QString text = h->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
            if (!text.isEmpty() && LineWidth(h->fontMetrics(), text) + margin > h->sectionSize(i) + 1)
                out.push_back({WidgetKey(h->parentWidget(), QString()) + QLatin1Char(':') + text,
                               QStringLiteral("column header cut: \"") + text + QStringLiteral("\" in ") +
                                   h->parentWidget()->objectName()});
        }
    }
    return out;
}

// Cut texts the crawl reports but does not fail on, by "<window class>/<name>", and why.
const std::map<QString, QString>& CutTextsLeft()
{
    static const std::map<QString, QString> left{};
    return left;
}

// Boxes whose window, given back the number they held, computes from it
// again, by "<window class>/<box name>" (a box without a name by its
// frame's), and why: reported, not failed.
const std::map<QString, QString>& BoxesLeft()
{
    static const std::map<QString, QString> left{
        {"frmEditAnt/fraManualAdjust",
         "a field typed into a control of the pattern is held to the FCC's limit on its change from its neighbours; "
         "the crawl's pattern holds fields below that limit, so the number given back is raised as typed"},
    };
    return left;
}

// Lists a window shows empty, or with nameless entries, by "<window
// class>/<list name>" (a list without a name by its frame's), and why.
const std::map<QString, QString>& EmptyListsLeft()
{
    static const std::map<QString, QString> left{
        {"frmDispTgt/cboIClass", "entry 0 is the blank international class of a station that has none"},
        {"frmWhatIf/(unnamed)", "the international class: entry 0 is the blank class of a station that has none"},
        {"frmAutoScanContour/lstShort", "empty until the scan fills it: the crawl runs the scan before its keys"},
        {"frmAutoScanContour/lstPossible", "empty until the scan fills it: the crawl runs the scan before its keys"},
        {"frmAutoScanContour/lstClear", "empty until the scan fills it: the crawl runs the scan before its keys"},
        {"frmEditShort/(unnamed)", "the international class: entry 0 is the blank class of a station that has none"},
        {"frmAutoScanContourTranslator/lstAcceptable", "empty until the scan fills it: the crawl runs the scan before its keys"},
        {"frmAutoScanContourTranslator/lstIFShort", "empty until the scan fills it: the crawl runs the scan before its keys"},
        {"frmAutoScanContourTranslator/lstInside", "empty until the scan fills it: the crawl runs the scan before its keys"},
        {"frmOptionsFields/frmOptionsFields",
         "the two lists of shown and not shown fields: one is empty while every field is on the same side"},
        {"placedb::frmSelect/lstSelected", "the cities chosen: none until the user chooses"},
        {"underlaywin::frmSelect/lstSelected", "the underlays chosen: none until the user chooses"},
        {"fieldwin::frmSelect/lstSelected", "the data sets chosen: none until the user chooses"},
        {"frmEditCityLic/lstSelected", "the city boundaries chosen: none until the user chooses"},
    };
    return left;
}

// Windows a command leaves alive after it closed, by class, and why: the
// program keeps them, hidden, for the next opening.
const std::map<QString, QString>& KeptWindows()
{
    static const std::map<QString, QString> kept{
        {"frmContour", "the FM contour manager keeps its groups and columns between openings"},
        {"frmTVContour", "the TV contour manager keeps its groups and columns between openings"},
        {"frmContourAM", "the AM contour manager keeps its groups and columns between openings"},
        {"frmPolyMgr", "the polygon manager is the program's one instance"},
        {"fieldwin::frmSelect", "the field-measurement layer's one choice of data sets, kept for its list"},
        {"fieldwin::frmImport", "the field-measurement layer's one import window"},
        {"frmSrchBasic", "the basic search keeps what was typed for the next search"},
        {"frmSrchBasicAM", "the basic AM search keeps what was typed for the next search"},
        {"frmTechSupport", "the program's one instance"},
        {"frmAbout", "the program's one instance, unloaded as the program ends"},
        {"frmNIFList", "registered as the program's single window of its kind"},
        {"frmWGask", "the white/gray setup keeps its values for the program's run"},
    };
    return kept;
}

// Windows that take keys on their own controls (a filter of the window's on
// them, as a key preview), by class: the keys held back on their controls
// while their inputs are judged, and why. The judge holds back an Esc that
// reaches the window itself, its closing being the walk's own Esc step;
// these never let it get that far, and the first control's Esc would close
// the window and leave the rest of it without keys.
struct HeldKeys {
    std::vector<Qt::Key> keys;
    const char* why;
};
const std::map<QString, HeldKeys>& KeysHeldOnControls()
{
    // Delete there moves the chosen contours to the "Deleted" group, as the
    // pop-up's Delete does, which the judge leaves: given to the grid and the
    // tab strip it would empty the group before the clicks on its rows.
    static const std::map<QString, HeldKeys> windows{
        {"frmContour", {{Qt::Key_Escape, Qt::Key_Delete},
                        "the FM contour manager's tab strip and grid hand Esc to its Quit and Delete to its Delete"}},
        {"frmTVContour", {{Qt::Key_Escape, Qt::Key_Delete},
                          "the TV contour manager's tab strip and grid hand Esc to its Quit, its grid Delete to its Delete"}},
        {"frmContourAM", {{Qt::Key_Escape, Qt::Key_Delete},
                          "the AM contour manager's tab strip and grid hand Esc to its Quit and Delete to its Delete"}},
    };
    return windows;
}

// Keys held back on every control of a window for the life of the hold: a
// filter installed after the window's own runs before it.
class HoldKeysOnControls final : public QObject {
public:
    HoldKeysOnControls(QWidget* window, std::vector<Qt::Key> keys) : keys_(std::move(keys))
    {
        for (QWidget* c : window->findChildren<QWidget*>())
            if (c->window() == window) {
                c->installEventFilter(this);
                held_.emplace_back(c);
            }
    }
    ~HoldKeysOnControls() override
    {
        for (const QPointer<QWidget>& c : held_)
            if (c)
                c->removeEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride && e->type() != QEvent::KeyRelease)
            return false;
        return std::find(keys_.begin(), keys_.end(), static_cast<QKeyEvent*>(e)->key()) != keys_.end();
    }

private:
    std::vector<Qt::Key> keys_;
    std::vector<QPointer<QWidget>> held_;
};

// Windows whose lists only their own action fills, by class: the buttons
// pressed, in order, before the keys are given to the lists, so that each
// key meets a list holding rows as the user's does.
const std::map<QString, QStringList>& ListsFilledByAction()
{
    static const std::map<QString, QStringList> by{
        {"frmAutoScanContour", {"cmdHeights", "cmdMaxERP", "cmdScan"}},
        {"frmAutoScanContourTranslator", {"cmdHeights", "cmdMaxERP", "cmdScan"}},
    };
    return by;
}

// Windows whose action makes nothing until the user has made a shape, by
// class: the buttons that make it, pressed first, so that a Return in a box
// reaches the action as the user's does (a circle of the radius typed).
const std::map<QString, QStringList>& ShapeMadeFirst()
{
    static const std::map<QString, QStringList> by{
        {"frmContourUserDef", {"Circle"}},
    };
    return by;
}

// Lists, tables and trees the keys meet holding no row, by "<window
// class>/<name>", and why.
const std::map<QString, QString>& EmptyWhenKeyed()
{
    static const char* const kNceScanListsNothing =
        "the scan run before the keys ends \"All Channels Inside Protected Contours\" at the job's site: the "
        "crawl's terrain is one degree around the job, and a station whose contour reach is unknown is taken as "
        "holding the site, so no channel is listed";
    static const std::map<QString, QString> left{
        {"frmAutoScanContour/lstClear", kNceScanListsNothing},
        {"frmAutoScanContour/lstPossible", kNceScanListsNothing},
        {"frmAutoScanContour/lstShort", kNceScanListsNothing},
        {"frmAutoScanContourTranslator/lstIFShort",
         "the scan run before the keys finds no channel IF-short at the job's site; its other two lists hold rows"},
        {"frmTRough/(unnamed)",
         "the radials' table, which only Compute fills: the value judge presses Compute as it judges the boxes, "
         "once per window class in a process, so run whole the walks after the first pass over the class and the "
         "keys meet the table as the window opens (each service's walk alone meets it holding the radials)"},
        {"fieldwin::frmSelect/lstSelected",
         "the data sets chosen: the job's one data set stays in lstData, where the keys meet it as a row; "
         "moved here it would leave that list empty instead"},
        {"frmOptionsFields/(unnamed)",
         "the two lists of shown and not shown fields: one is empty while every field is on the same side"},
        {"underlaywin::frmSelect/lstSelected",
         "the underlays chosen: the job's one underlay stays in lstUnderlays, where the keys meet it as a row; "
         "moved here it would leave that list empty instead"},
        {"placedb::frmSelect/lstSelected",
         "the cities chosen: the one city file offered stays in lstCities, where the keys meet it as a row; "
         "moved here it would leave that list empty instead"},
        {"frmEditCityLic/lstSelected",
         "the city boundaries chosen: the job's one city stays in lstCity, where the keys meet it as a row; "
         "moved here it would leave that list empty instead"},
    };
    return left;
}

// Each list the keys met holding no row is named with its reason: a key
// past a list's end is only met on a list that holds rows. One without a
// reason fails the walk (the three services walked in one process meet no
// other).
void ExpectListsKeyedHoldRows(const QString& where)
{
    for (const QString& key : crawljudge::EmptyListsKeyed()) {
        const auto reason = EmptyWhenKeyed().find(key);
        if (reason == EmptyWhenKeyed().end())
            ADD_FAILURE() << where.toStdString() << ": the keys were pressed on " << key.toStdString()
                          << " holding no row, and no reason is given why it holds none";
        else
            std::cout << "[ left empty ] " << where.toStdString() << ": " << key.toStdString() << " ("
                      << reason->second.toStdString() << ")\n";
    }
}

// An entry the user cannot tell from nothing: blank, or a number or code
// followed by a dash and nothing ("0 - ").
bool Nameless(const QString& text)
{
    static const QRegularExpression dashAndNothing(QStringLiteral(R"(^\s*\S*\s+-\s*$)"));
    return text.trimmed().isEmpty() || dashAndNothing.match(text).hasMatch();
}

// The window's shown combo and list boxes that are empty or hold nameless
// entries: "<key>" and what is wrong.
std::vector<std::pair<QString, QString>> EmptyListsOf(const QWidget* win)
{
    std::vector<std::pair<QString, QString>> out;
    auto keyOf = [](const QWidget* w) {
        const QString k =
            !w->objectName().isEmpty() || !w->parentWidget() ? w->objectName() : w->parentWidget()->objectName();
        return k.isEmpty() ? QStringLiteral("(unnamed)") : k;
    };
    for (const QComboBox* c : win->findChildren<QComboBox*>()) {
        if (!c->isVisible())
            continue;
        QStringList blank;
        for (int i = 0; i < c->count(); ++i)
            if (Nameless(c->itemText(i)) && !(c->isEditable() && i == 0 && c->itemText(i).isEmpty()))
                blank << QString::number(i);
        if (c->count() == 0)
            out.emplace_back(keyOf(c), QStringLiteral("combo box ") + keyOf(c) + QStringLiteral(" empty"));
        else if (!blank.isEmpty())
            out.emplace_back(keyOf(c), QStringLiteral("combo box %1: %2 nameless entries (at %3)")
                                           .arg(keyOf(c)).arg(blank.size()).arg(blank.mid(0, 5).join(QLatin1Char(','))));
    }
    for (const QListWidget* l : win->findChildren<QListWidget*>()) {
        if (!l->isVisible())
            continue;
        int blank = 0;
        for (int i = 0; i < l->count(); ++i)
            blank += Nameless(l->item(i)->text()) ? 1 : 0;
        if (l->count() == 0)
            out.emplace_back(keyOf(l), QStringLiteral("list ") + keyOf(l) + QStringLiteral(" empty"));
        else if (blank > 0)
            out.emplace_back(keyOf(l), QStringLiteral("list %1: %2 nameless entries").arg(keyOf(l)).arg(blank));
    }
    return out;
}

// The buttons of a window that open windows of their own without a
// computation first, by "<window class>": each is pressed once (on its page
// brought to the front) and what it opens is looked at as any other window.
// Left out: the colour choice ("Select"), the radial export ("Export") and
// the AM editor's "Browse" go to the dialog service, which the crawl
// scripts; the FM editor's "Profile" draws the radials of a contour over
// terrain, which the manual contour the crawl edits has none of (the
// proposed contour's road in CrawlReach presses it). The AM editor's only
// window of its own is the export window.
const std::map<QString, QStringList>& OpensFrom()
{
    static const std::map<QString, QStringList> opens{
        {"frmEditContour", {"Edit Antenna", "Print...", "Export..."}},
        {"frmTVEditContour", {"Edit Antenna", "Export..."}},
        {"frmEditContourAM", {"Export..."}},
        // The managers' inserts that ask before they compute, and their
        // own windows ("Table", "Affected" and the translator buttons
        // compute at once; the FM "Proposed" and its questions are walked
        // on their own roads in CrawlReach, each answered to reach the next).
        {"frmContour", {"Manual", "Mouse", "Options"}},
        {"frmTVContour", {"Proposed", "Options"}},
        {"frmContourAM", {"Map Center", "Options"}},
    };
    return opens;
}

// The open job's station table.
FrmDispGridOnly* StationTable(frmMain& w)
{
    for (FrmDispGridOnly* g : w.findChildren<FrmDispGridOnly*>())
        if (g->isStationTable() && g->isVisible())
            return g;
    return nullptr;
}

// The contour manager of a service, when loaded.
ContourManagerCore* ContourManagerOf(int mode)
{
    if (mode == ModeTV)
        return frmTVContour::Instance();
    if (mode == ModeAM)
        return frmContourAM::Instance();
    return frmContour::Instance();
}

// The class of a service's contour editor, or of its multiple edit.
QString ContourEditorOf(int mode, bool multi)
{
    if (multi)
        return mode == ModeTV ? QStringLiteral("frmTVEditMultiContour") : QStringLiteral("frmEditMultiContour");
    return mode == ModeTV ? QStringLiteral("frmTVEditContour")
                          : mode == ModeAM ? QStringLiteral("frmEditContourAM") : QStringLiteral("frmEditContour");
}

// The crawl's own terrain: a 3" SRTM tile (1201 x 1201 big-endian posts,
// row 0 at the north edge, the name giving the south-west corner) under the
// FM and AM jobs' sites near Lincoln NE, which the shipped tiles do not
// cover, written into the fresh user's terrain folder. Rolling ground of
// 330 to 480 m rising to the west, with a ridge north-east of the sites, so
// that heights and profiles differ by bearing.
void WriteCrawlTerrain(const QString& folder)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile f(folder + QStringLiteral("/N40W097.hgt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray row(1201 * 2, '\0');
    for (int r = 0; r < 1201; ++r) {
        const double lat = 41.0 - r / 1200.0;
        for (int c = 0; c < 1201; ++c) {
            const double lon = -97.0 + c / 1200.0;
            const double ridge = std::exp(-std::pow((lat - 40.68) / 0.05, 2) - std::pow((lon + 96.52) / 0.12, 2));
            const double h = 400.0 - 60.0 * (lon + 96.5) + 12.0 * std::sin(lat * 40.0) * std::cos(lon * 25.0) +
                             55.0 * ridge;
            const auto post = static_cast<std::int16_t>(std::lround(h));
            row[2 * c] = static_cast<char>((post >> 8) & 0xFF);
            row[2 * c + 1] = static_cast<char>(post & 0xFF);
        }
        ASSERT_EQ(f.write(row), row.size());
    }
}

// The records of the open job the windows show and edit, counted by kind:
// the markers in its database and the local one (none without it), its
// polygons, the rows of its station table. (The contour managers' rows are
// those of the group a tab shows: a tab turned changes them, nothing is
// gone.) The station table lists the stations about the map's centre within
// the panel's range, as the map shows them: its rows are counted under that
// centre, range and choice, so that a recentring (or a range or choice
// changed) lists other stations, and no station is taken as gone.
std::map<QString, long> JobRecords()
{
    std::map<QString, long> out;
    const auto markers = [](const QString& db) {
        return !db.isEmpty() && QFileInfo::exists(db) ? long(modMarkers::ReadMarkers(db).size()) : 0L;
    };
    out[QStringLiteral("the job's markers")] = markers(Globals().gJobDBPath);
    out[QStringLiteral("the local markers")] = markers(Globals().gLocalWorkDBPath);
    out[QStringLiteral("the job's polygon groups")] = long(gPolyGroups().Count());
    // Each table's own rows, once: its headers show the same model.
    long stations = 0;
    std::set<const FrmDispGridOnly*> tables;
    for (QWidget* t : QApplication::topLevelWidgets()) {
        if (auto* g = qobject_cast<FrmDispGridOnly*>(t))
            tables.insert(g);
        for (const FrmDispGridOnly* g : t->findChildren<FrmDispGridOnly*>())
            tables.insert(g);
    }
    for (const FrmDispGridOnly* g : tables)
        if (g->isStationTable() && g->DataGrid1 && g->DataGrid1->model())
            stations += g->DataGrid1->model()->rowCount();
    const auto& view = modStationList::View();
    const auto& map = MapState();
    // The job's channel too: the AutoScans' Display shows the stations about
    // the channel chosen, another list of the same place.
    const frmDispJobControl* panel = frmDispJobControl::Instance();
    const QString channel = panel && panel->DispChannel1 ? QStringLiteral(", channel %1").arg(panel->DispChannel1->channel())
                                                         : QString();
    out[QStringLiteral("the job's station rows (about %1 %2 within %3 km%4%5%6%7)")
            .arg(view.jobCentre.Lat(), 0, 'f', 4)
            .arg(view.jobCentre.Lon(), 0, 'f', 4)
            .arg(modPanelState::Panel().MapRange)
            .arg(map.AllFM ? QStringLiteral(", all FM") : QString(), map.AllTV ? QStringLiteral(", all TV") : QString(),
                 map.AMon ? QStringLiteral(", AM shown") : QString(), channel)] = stations;
    return out;
}

class WindowCrawl : public integration::ProgramFixture {
protected:
    void SetUp() override
    {
        const std::string why = WhyNoWindowManager();
        if (!why.empty())
            GTEST_SKIP() << "needs Xvfb with openbox: " << why;
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        answers = std::make_shared<Answers>();
        ASSERT_NO_FATAL_FAILURE(UseFreshUser({.screen = Screen::kDisplayScreen, .ownBoxes = answers}));
        ASSERT_NO_FATAL_FAILURE(
            WriteCrawlTerrain(QString::fromStdString((AppFolders::UserFolder() / "terrain").string())));
        RegisterEverything();
        // Whether each dialog chose its default button is seen as it is
        // first shown, before Qt chooses for it.
        crawljudge::WatchDefaultButtons();
        // The program slowed, where the run asks for it (CrawlSettle.h).
        SlowFromEnvironment();
        // What each window's Cancel is to give back: the study as it opened.
        crawljudge::WatchCancelBaselines();
        // What a wheel without the focus must leave alone beside the
        // control's value: every stored setting and the job's changed mark.
        crawljudge::SetStudyState([] {
            std::map<QString, QString> study;
            for (const QFileInfo& f : QDir(SettingsStore::instance().folder()).entryInfoList(QDir::Files)) {
                QFile file(f.filePath());
                if (f.suffix() == QLatin1String("lock") || !file.open(QIODevice::ReadOnly))
                    continue;
                // The places of the windows aside (every closing stores
                // those), and the file's heading.
                QStringList kept;
                bool places = false;
                for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
                    if (line.startsWith(QLatin1Char('[')))
                        places = line.trimmed().compare(QLatin1String("[Positions]"), Qt::CaseInsensitive) == 0;
                    if (!places && !line.startsWith(QLatin1Char(';')) && !line.startsWith(QLatin1Char('#')))
                        kept << line;
                }
                if (!kept.join(QString()).trimmed().isEmpty())
                    study[QStringLiteral("the stored settings (%1)").arg(f.fileName())] = kept.join(QLatin1Char('\n'));
            }
            study[QStringLiteral("the job's changed mark")] = JobFiles().gJobChanged ? QStringLiteral("changed") : QStringLiteral("unchanged");
            const auto& map = MapState();
            study[QStringLiteral("the map's centre and scale")] =
                QStringLiteral("%1 %2 1:%3").arg(map.Centre().Lat(), 0, 'f', 6).arg(map.Centre().Lon(), 0, 'f', 6).arg(map.scaleDenominator, 0, 'f', 0);
            for (const auto& [kind, count] : JobRecords())
                study[kind] = QString::number(count);
            for (const auto& [kind, held] : crawlstudy::JobModel())
                study[kind] = held;
            return study;
        });
        // The records a key must not take away unasked.
        crawljudge::SetRecordCounts(JobRecords, [a = answers] { return long(a->asked.size()); });
        // The station list is rebuilt on the Job Control panel's timer, a
        // moment after the input that asked for it (a polygon's Recenter
        // moves the list's origin) and later still on a loaded machine, and
        // a task of the runner holds that rebuild back while it runs.
        crawljudge::SetProgramIdle([] {
            if (Globals().gBusy || ActiveRunnerDisplay())
                return false;
            frmDispJobControl* panel = frmDispJobControl::Instance();
            return !panel || !panel->Timer1().pending() || !panel->Timer1().gridTooPending();
        });
    }
    void TearDown() override
    {
        if (store)
            ProgramFixture::TearDown();
    }

    // The crawl of one service's job, part `part` of `parts` of its walk
    // (CrawlParts.h): fresh, then with places from the larger screen.
    void CrawlJob(int mode, int part, int parts);

    // The program started and shown on the whole screen, the job built.
    frmMain* StartWithJob(int mode);
    void BuildJob(frmMain& w, int mode);
    // Every command once; `byTitleBar` closes each window by its title bar
    // first, else by Esc first.
    void CrawlCommands(frmMain& w, int mode, bool byTitleBar, const QStringList& only = {});
    // Looks at one window that opened, then closes it: the per-window look,
    // and the entry the reach tables (CrawlReach) use for each window they
    // open, whatever road led there. Its role stays: judge, press, close.
    void Visit(QWidget* window, const QString& command, bool byTitleBar);
    // What the user sees of the window as it stands: frame, children and
    // captions on the screen and whole, and (unless `framesOnly`) each
    // number box given "6,5". False once the window has gone.
    bool Look(QWidget* window, const QString& where, bool framesOnly = false);
    void TypeDecimalCommas(QWidget* window, const QString& where);
    // The window's own action that fills its lists (ListsFilledByAction),
    // run before its keys; a scan is cancelled after a bound.
    void FillListsByAction(QWidget* window, const QString& where);
    // File > New Job over the changed job, each page of the wizard looked
    // at, then Build Job.
    void WalkNewJobWizard(frmMain& w);
    // While set, each window a command opens is closed by its button of
    // this caption (OK, Cancel, Close).
    QString pressing;
    // The command being walked ("" on the roads): the keeps judge opens
    // some commands' windows again to compare what they stored.
    QString commandName;
    // The closing buttons of the windows the current command opened.
    std::set<QString> closers;
    bool okStepAhead = false;
    // The window's buttons of OpensFrom() pressed, each window they open looked at.
    void VisitOpenedFrom(QWidget* window, const QString& where, bool byTitleBar);
    // Once every window a button of `opener` opened has closed, the opener
    // holds the keys with the focus on `focus` (the windows visible before
    // the press are `before`); one still open is the next the user works in.
    void JudgeKeysBack(QWidget* opener, const QPointer<QWidget>& focus, const std::set<QWidget*>& before,
                       const QString& from);
    // The contour editor of the service as the user reaches it: the contour
    // manager, one contour put into the current group (unless it holds one),
    // its row chosen and "Show/Edit Details..." run, or, `multi`, the
    // multiple edit of "MultiEdit...".
    void OpenContourEditor(frmMain& w, int mode, bool multi);
    // Job Information's Save As keeps the comments typed: they are shown
    // when the window comes again over the job saved.
    void JudgeJobCommentsKept(frmMain& w, int mode);
    // Every place stored as on a screen twice as large.
    static void PlacesFromALargerScreen();

    QString job;
    // The FM job's propagation result files (.qvprop), made as its job is built.
    QStringList coverageFiles;
    // The TV job's coverage file (.cov), made from its own propagation
    // results as an FM job's Coverage Manager writes one, brought in by
    // Tools > Import > Coverage from COV.
    QString coverageFile;
    // What the crawl is doing now, said before it is done (the line names a
    // crash's command and window).
    void Say(const QString& what, bool aloud = true);
    // Esc pressed to a window's focused control closes it, dialog or plain
    // window alike, or the window is one the judge names as kept open by
    // Esc, with its reason (said).
    void JudgeEsc(QWidget* window, const QString& where);
    QString step;
    std::shared_ptr<Answers> answers;
    std::set<QString> crawled;
    std::set<QWidget*> baseline;
    std::set<const QWidget*> visited;
    int pass = 0;
    // Job Information's Save As renames the open job: pressed once, at the
    // end of a pass, so that the walk before it has the job as it was built.
    bool saveJobAs = false;
    // The window classes whose input was judged.
    std::set<QString> inputJudged;
    // The classes of the windows reached through another window's button
    // (or a road) that came with an OK, by the step that brought them, and
    // those whose OK was pressed under the watch of what it stores: the
    // step is taken again for that, once per class of the service's walk.
    std::map<QString, std::set<QString>> okOffered;
    std::set<QString> okWatched;
    bool OkToWatch(const QString& step) const;
    // While set, a modal window it answers (true) is answered instead of looked at.
    std::function<bool(QWidget*)> answerModal;
};

void WindowCrawl::Say(const QString& what, bool aloud)
{
    step = what;
    Keep(gStep, sizeof gStep, what);
    if (aloud)
        std::cout << "[ step     ] " << what.toStdString() << std::endl;
}

void WindowCrawl::JudgeEsc(QWidget* window, const QString& where)
{
    QString why;
    const QString fault = crawljudge::EscFault(window, where, &why);
    if (!fault.isEmpty())
        ADD_FAILURE() << fault.toStdString();
    else if (!why.isEmpty())
        Say(where + QStringLiteral(" stays open by Esc: ") + why);
}

// Every event queued so far handled, within a bound: on a busy machine a
// fixed pause can end before the program's queue is reached at all.
void Drain()
{
    auto done = std::make_shared<bool>(false);
    QTimer::singleShot(0, qApp, [done] { *done = true; });
    QElapsedTimer bound;
    bound.start();
    while (!*done && bound.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The window done with what the last step started, within a bound: the
// events it queued handled, none of its or the program's single-shot
// timers armed, and the
// texts of its boxes and labels the same over a few rounds of the event
// loop. On a busy machine a fixed pause ends before a window's queued work
// does, and a judgement then reads a box midway, or blames the next box for
// what the last one started.
void SettleWindow(const QWidget* window)
{
    QPointer<const QWidget> win(window);
    auto texts = [&] {
        QStringList out;
        for (const QLineEdit* e : win->findChildren<QLineEdit*>())
            out << e->text();
        for (const QLabel* l : win->findChildren<QLabel*>())
            out << l->text();
        return out;
    };
    // The window's own timers, and the program's (a notice gathered over a
    // run of computations is told once the run is over).
    auto armed = [&] {
        for (const QObject* owner : {static_cast<const QObject*>(win.data()), static_cast<const QObject*>(qApp)})
            for (const QTimer* t : owner->findChildren<QTimer*>(Qt::FindChildrenRecursively))
                if (t->isActive() && t->isSingleShot())
                    return true;
        return false;
    };
    QElapsedTimer bound;
    bound.start();
    QStringList last;
    int quiet = 0;
    Drain();
    while (win && win->isVisible() && bound.elapsed() < 3000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
        if (!win || !win->isVisible())
            return;
        const QStringList now = texts();
        if (now == last && !armed()) {
            if (++quiet >= 3)
                return;
        } else {
            quiet = 0;
            last = now;
        }
    }
}

// Placed by the window manager and the program (see WaitPlaced): a window's
// frame is judged where it stands, however long the window manager takes.
void SettleFramed(const QWidget* w)
{
    if (!WaitPlaced(w) && w->isVisible())
        std::cout << "[ unplaced ] " << w->windowTitle().toStdString() << " never placed by the window manager\n";
}

frmMain* WindowCrawl::StartWithJob(int mode)
{
    frmMain* w = StartProgram();
    if (!w) {
        ADD_FAILURE() << "messages: " << answers->asked.join(" | ").toStdString();
        return nullptr;
    }
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    if (!modUtilForm::HasScrnPosn("frmMain"))
        w->resize(screen.size() * 0.9);
    w->show();
    SettleFramed(w);
    // The service chosen as the user chooses it, by the mode button's cycle
    // (FM, AM, TV) with no job open.
    for (int press = 0; press < 3 && Globals().gProgramMode != mode; ++press) {
        QAction* button = w->pgmModeButton();
        if (!button || !button->isVisible() || !button->isEnabled())
            break;
        button->trigger();
        AwaitSettled();
    }
    EXPECT_EQ(Globals().gProgramMode, mode) << "the mode button did not reach the service";
    if (Globals().gProgramMode != mode)
        ChangeModeTo(mode);
    AwaitSettled();
    BuildJob(*w, mode);
    return w;
}

void WindowCrawl::BuildJob(frmMain& w, int mode)
{
    if (!job.isEmpty()) {
        w.RunItem(QStringLiteral("OpenJob"), job);
        AwaitSettled();
        ASSERT_FALSE(Globals().gJobDBPath.isEmpty()) << answers->asked.join(" | ").toStdString();
        return;
    }
    if (mode == ModeTV) {
        // WLED-TV from the Basic Database Search, as the first TV job is built.
        // The mode change unpacks the TV database in the processing window
        // first; the search opens once that is done.
        frmSrchBasic* search = nullptr;
        for (int attempt = 0; attempt < 5 && !search; ++attempt) {
            WaitFor([] { return !Globals().gBusy; }, 60000);
            w.RunItem(QStringLiteral("SrchBasic"));
            search = frmSrchBasic::Loaded();
            if (!search)
                Settle(1000);
        }
        ASSERT_NE(search, nullptr) << "mode " << Globals().gProgramMode << "; " << answers->asked.join(" | ").toStdString();
        QPointer<QWidget> leftSearch(search);
        search->CallSign->setText(QStringLiteral("WLED"));
        search->cmdButton_Click(2);
        frmDispData* results = frmDispData::Loaded(frmDispData::Service::TV);
        ASSERT_NE(results, nullptr);
        QPointer<QWidget> leftResults(results);
        int row = -1;
        for (int i = 0; i < results->Adodc1->rowCount() && row < 0; ++i)
            if (results->Adodc1->value(i, QStringLiteral("Application CallSign")).toString().trimmed() == "WLED-TV")
                row = i;
        ASSERT_GE(row, 0);
        frmNewJob* wizard = BuildThisJobFrom(w, *results, row, QStringLiteral("frmTVDispData"));
        ASSERT_NE(wizard, nullptr);
        wizard->btnNext->click();
        wizard->btnNext->click();
        wizard->btnNext->click();
        job = path(QStringLiteral("jobs/WLED.tvj"));
        BuildWizardJob(*wizard, job);
        // The search windows the build did not close itself.
        for (const QPointer<QWidget>& left : {leftResults, leftSearch})
            if (left)
                left->close();
    } else if (mode == ModeAM) {
        // KFOR Lincoln NE, 1240 kHz, at its NAD 83 site, typed into the wizard.
        frmNewJob* wizard = OpenNewJobWizard(w);
        ASSERT_NE(wizard, nullptr);
        wizard->optSelectionMethod[1]->click();
        wizard->btnNext->click();
        wizard->tbxJName->setText(QStringLiteral("KFOR"));
        QVXLatLon* entry = wizard->QVXLatLon1;
        entry->setResolution(QVXLatLon::DegMinSec);
        if (entry->btnLatDir->text() != QLatin1String("N"))
            entry->btnLatDir->click();
        if (entry->btnLonDir->text() != QLatin1String("W"))
            entry->btnLonDir->click();
        entry->txtLatD->setText(QStringLiteral("40"));
        entry->txtLatM->setText(QStringLiteral("49"));
        entry->txtLatS->setText(QStringLiteral("10.0"));
        entry->txtLonD->setText(QStringLiteral("096"));
        entry->txtLonM->setText(QStringLiteral("39"));
        entry->txtLonS->setText(QStringLiteral("32.1"));
        ASSERT_TRUE(wizard->btnNext->isEnabled());
        wizard->btnNext->click();
        wizard->DispAMFreq1->setFrequency(1240);
        wizard->btnNext->click();
        wizard->btnNext->click();
        job = path(QStringLiteral("jobs/KFOR.amj"));
        BuildWizardJob(*wizard, job);
    } else {
        // KNTK Firth NE, channel 229.
        ASSERT_NO_FATAL_FAILURE(BuildTypedJob(w, {QStringLiteral("KNTK"), QStringLiteral("N40:34:57.4"),
                                                  QStringLiteral("W096:37:16.3"), 229}));
        job = path(QStringLiteral("jobs/KNTK.fmj"));
    }
    ASSERT_FALSE(Globals().gJobDBPath.isEmpty()) << answers->asked.join(" | ").toStdString();
    // A marker of the job's own and one of the local database, north-east
    // of the map's centre, so that the marker editor's keys meet a record
    // as the user's do, whichever database it shows.
    const auto& map = MapState();
    for (const QString& db : {Globals().gJobDBPath, Globals().gLocalWorkDBPath}) {
        if (db.isEmpty() || !QFileInfo::exists(db))
            continue;
        try {
            EXPECT_TRUE(modMarkers::AddMarker(db, {QStringLiteral("Crawl Mast 3"), modMarkers::MarkerUnits(map.Centre().Lat() + 0.043),
                                                   modMarkers::MarkerUnits(map.Centre().Lon() + 0.061), true, true, 250}))
                << db.toStdString();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the crawl's marker could not be added to " << db.toStdString() << ": " << e.what();
        }
    }
    // Polygons and station contours, so that the Polygon Manager's and the
    // contour manager's grids hold records when the walk reaches them; the
    // job saved with them as the user saves it, so that the job reopened at
    // the walk's end holds them too.
    if (const QString fault = crawldata::AddPolygons(); !fault.isEmpty())
        ADD_FAILURE() << "mode " << mode << ": " << fault.toStdString();
    if (const QString fault = crawldata::AddStationContours(w, mode); !fault.isEmpty())
        ADD_FAILURE() << "mode " << mode << ": " << fault.toStdString() << "; " << answers->asked.join(" | ").toStdString();
    // The job's propagation results, put into the Coverage Manager's lists
    // before the walk opens it. The manager opens for FM jobs only (a TV
    // job is told it does not support coverage, an AM job has no command):
    // a TV job takes its coverage from a coverage file, imported as the
    // user imports one, so that its coverage exports are walked as FM's are.
    if (mode == ModeFM || mode == ModeTV)
        if (const QString fault = crawldata::MakeCoverageResults(*dialogs, QFileInfo(job).absolutePath(),
                                                                 QFileInfo(job).completeBaseName(), coverageFiles);
            !fault.isEmpty())
            ADD_FAILURE() << "mode " << mode << ": " << fault.toStdString() << "; " << answers->asked.join(" | ").toStdString();
    if (mode == ModeTV && coverageFiles.size() == 2) {
        coverageFile = QDir(QFileInfo(job).absolutePath()).filePath(QFileInfo(job).completeBaseName() + QStringLiteral(".cov"));
        QString fault = crawldata::MakeCoverageFile(coverageFiles, coverageFile);
        if (fault.isEmpty())
            fault = crawldata::ImportCoverageFile(w, *dialogs, coverageFile);
        if (!fault.isEmpty())
            ADD_FAILURE() << "mode " << mode << ": " << fault.toStdString() << "; " << answers->asked.join(" | ").toStdString();
    }
    w.RunItem(QStringLiteral("SaveJob"));
    AwaitSettled();
}

void CollectMenu(QMenu* m, QStringList& names)
{
    emit m->aboutToShow();
    for (QAction* a : m->actions()) {
        if (a->isSeparator() || !a->isVisible() || a->objectName().isEmpty())
            continue;
        if (a->menu()) {
            if (a->isEnabled())
                CollectMenu(a->menu(), names);
            continue;
        }
        if (!names.contains(a->objectName()))
            names << a->objectName();
    }
}

// The commands that close or replace the job.
const QStringList& JobClosers()
{
    static const QStringList last{"mnuFileNewJob", "mnuFileOpenJob", "NewJob", "OpenJob", "PgmMode", "mnuFileCloseJob",
                                  "CloseJob"};
    return last;
}

// Every command of the walk in the order it walks them: the menus' items,
// the pop-ups', the toolbar's, the windows no item opens by itself, and last
// those that close or replace the job.
QStringList CommandOrder(frmMain& w, int mode)
{
    QStringList names;
    for (QAction* top : w.menuBar()->actions())
        if (top->menu())
            CollectMenu(top->menu(), names);
    // The pop-ups the station table, the Job Control and the map open.
    for (QMenu* m : w.findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        CollectMenu(m, names);
    QStringList tools;
    for (const ToolButtonModel& b : w.toolbar().Buttons()) {
        if (b.kind == ToolButtonModel::Kind::Separator || !b.visible)
            continue;
        tools << b.key;
        for (const auto& [itemKey, text] : b.menu)
            tools << QStringLiteral("menu:") + itemKey;
    }
    // A double click on the work area's free ground: the in-house tools with
    // the NIF list (AM) or the Longley-Rice population study.
    tools << QStringLiteral("mdi:DblClick");
    // The antenna pattern editor opens only from a contour editor's "Edit
    // Antenna", over a contour record, and the walk's jobs hold none when
    // their commands are walked: opened as the FM and TV editors open it,
    // under their names. The AM editor has no such command.
    if (mode != ModeAM)
        tools << QStringLiteral("editor:EditAntenna");
    // The contour editor of the service over a contour the crawl puts into
    // the job (its groups are empty when the commands are walked).
    tools << QStringLiteral("editor:EditContour");
    if (mode != ModeAM)
        tools << QStringLiteral("editor:MultiEdit");
    // The AM components' own windows that no command of the program opens
    // (the skywave test window and the RMS report page): opened as they are
    // registered, so they are looked at like every other window.
    if (mode == ModeAM)
        tools << QStringLiteral("form:frmSkyWaveTest") << QStringLiteral("form:frmRMSReport");
    // The FM D/U calculator, which the Job Control panel's study list opens:
    // through its registration until the panel's own road reaches it.
    if (mode == ModeFM)
        tools << QStringLiteral("form:frmFM_DU");
    // Those that close or replace the job: last, each from the job reopened.
    const QStringList& last = JobClosers();
    QStringList order;
    for (const QStringList* list : {&names, &tools})
        for (const QString& n : *list)
            if (!last.contains(n) && !order.contains(n))
                order << n;
    order << last;
    return order;
}

void WindowCrawl::CrawlCommands(frmMain& w, int mode, bool byTitleBar, const QStringList& only)
{
    QStringList order = only.isEmpty() ? CommandOrder(w, mode) : only;

    for (qsizetype at = 0; at < order.size(); ++at) {
        // "<command>|<caption>": the command again, its window closed by
        // that button; "<command>|<caption>|again": the same step once more,
        // its window opened again for the bad numbers it was closed on.
        const QString name = order[at].section(QLatin1Char('|'), 0, 0);
        pressing = order[at].section(QLatin1Char('|'), 1, 1);
        const bool again = order[at].section(QLatin1Char('|'), 2, 2) == QLatin1String("again");
        commandName = name;
        if (Skipped(name))
            continue;
        Keep(gLeft, sizeof gLeft,
             QStringLiteral("mode %1, pass %2: %3").arg(mode).arg(pass).arg(order.mid(at + 1).join(QLatin1String(", "))));
        if (Globals().gProgramMode != mode)
            ChangeModeTo(mode);
        if (Globals().gJobDBPath.isEmpty()) {
            ASSERT_NO_FATAL_FAILURE(BuildJob(w, mode));
        }
        QAction* a = nullptr;
        QString menuKey;
        const bool onWorkArea = name == QLatin1String("mdi:DblClick");
        const bool fromEditor = name == QLatin1String("editor:EditAntenna");
        const bool toMultiEdit = name == QLatin1String("editor:MultiEdit");
        const bool toContourEditor = name == QLatin1String("editor:EditContour") || toMultiEdit;
        const QString registeredForm = name.startsWith(QLatin1String("form:")) ? name.mid(5) : QString();
        // The states the program takes once the last window has gone (queued
        // behind its closing) are in place before the user's next click, as
        // they are here: read at once, a command greyed by the window just
        // closed read as off.
        Drain();
        // A TV job's coverage lists, let go with each job that closes, taken
        // again from its coverage file before its coverage exports (which
        // are enabled only while the lists hold stations).
        if (name.startsWith(QLatin1String("mnuToolsExportCoverage")) && !coverageFile.isEmpty() &&
            crawldata::CoverageListsEmpty())
            if (const QString fault = crawldata::ImportCoverageFile(w, *dialogs, coverageFile); !fault.isEmpty())
                ADD_FAILURE() << "mode " << mode << ": " << fault.toStdString() << "; "
                              << answers->asked.join(" | ").toStdString();
        if (name.startsWith(QLatin1String("menu:"))) {
            menuKey = name.mid(5);
            if (!w.toolAction("Calc") || !w.toolAction("Calc")->isEnabled())
                continue;
        } else if (!onWorkArea && !fromEditor && !toContourEditor && registeredForm.isEmpty()) {
            a = w.menuItem(name);
            if (!a)
                a = w.toolAction(name);
            if (!a || !a->isEnabled())
                continue;
        }
        // The Coverage Manager's lists are let go with each job that closes
        // (the walk's commands reopen it): the job's results added again, as
        // the user adds them after opening the job, so that its grids hold
        // rows when their keys are judged.
        if (name == QLatin1String("mnuToolsCoverageManager") && mode == ModeFM && !coverageFiles.isEmpty() &&
            crawldata::CoverageListsEmpty())
            if (const QString fault = crawldata::AddCoverageResults(w, *dialogs, coverageFiles); !fault.isEmpty())
                ADD_FAILURE() << "mode " << mode << ": " << fault.toStdString() << "; "
                              << answers->asked.join(" | ").toStdString();
        // Recenter Map proposes the point the user picked with a right click
        // on the map: one off the map's centre, so that what its New Center,
        // its Cancel and its Esc do with it shows in the map's centre.
        if (name == QLatin1String("mnuCenterHere"))
            MapState().clickPoint = GeoPlace::Nad83(MapState().Centre().Lat() + 0.071, MapState().Centre().Lon() - 0.093);
        // A job with changes, as the user has it while working.
        JobFiles().gJobChanged = true;
        const QString where = QStringLiteral("mode %1 %2").arg(mode).arg(name) +
                              (pressing.isEmpty() ? QString() : QStringLiteral(" (closed by ") + pressing + QLatin1Char(')')) +
                              (again ? QStringLiteral(" again") : QString());
        crawlvalues::TakeLeftOpenEnded();
        closers.clear();
        // The walk's own OK step of this command comes after it (see the
        // end of this loop): the bad numbers wait for it.
        okStepAhead = pressing.isEmpty() && pass == 0 && !JobClosers().contains(name) && !toContourEditor && !fromEditor;
        const qsizetype asked = answers->asked.size();
        const std::size_t log = ErrorLog().size();
        baseline.clear();
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->isVisible())
                baseline.insert(t);
        const crawljudge::Alive alive = crawljudge::AliveNow();
        const auto subs = w.mdiArea()->subWindowList();
        const std::set<const QMdiSubWindow*> areaShown = WorkAreaShown();
        const std::size_t questionsBefore = dialogs->asked().size();
        visited.clear();

        // Windows shown modally are looked at from within their own loop.
        QTimer look;
        look.setInterval(50);
        QObject::connect(&look, &QTimer::timeout, [&] {
            QWidget* m = QApplication::activeModalWidget();
            if (m && !visited.count(m) && m->isVisible()) {
                visited.insert(m);
                look.stop();
                if (!answerModal || !answerModal(m))
                    Visit(m, where, byTitleBar);
                look.start();
            }
        });
        look.start();
        Say(where);
        if (onWorkArea)
            w.MDIForm_DblClick();
        else if (!registeredForm.isEmpty()) {
            crawled.erase(registeredForm);
            EXPECT_TRUE(frmMain::OpenRegisteredForm(registeredForm)) << where.toStdString();
        } else if (toContourEditor) {
            crawled.erase(ContourEditorOf(mode, toMultiEdit));
            OpenContourEditor(w, mode, toMultiEdit);
        }
        else if (fromEditor)
            contourmgr::EditAntPatternAs(mode == ModeTV ? QStringLiteral("frmTVEditContour")
                                                        : QStringLiteral("frmEditContour"));
        else if (!menuKey.isEmpty())
            w.Toolbar1_ButtonMenuClick(menuKey);
        else
            a->trigger();
        AwaitSettled();
        Drain();
        look.stop();
        crawled.insert(name);
        // Windows left open beside the main window, and new MDI children.
        std::vector<QPointer<QWidget>> shown;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->isVisible() && !baseline.count(t) && !visited.count(t) && !qobject_cast<QMenu*>(t) && t != &w)
                shown.emplace_back(t);
        ExpectOpenedInFront(where, shown);
        ExpectWorkAreaWindowInFront(where, areaShown, std::any_of(shown.begin(), shown.end(), [](const QPointer<QWidget>& t) {
                                        return t && t->isVisible();
                                    }));
        for (const QPointer<QWidget>& t : shown)
            if (t && t->isVisible()) {
                visited.insert(t);
                Visit(t, where, byTitleBar);
            }
        ExpectFileQuestionsAtHome(where, *dialogs, questionsBefore);
        // A job the command opened (a recent job, a new one) keeps its map:
        // closed, it would go down to an icon and take the job's commands off.
        for (QMdiSubWindow* s : w.mdiArea()->subWindowList()) {
            if (subs.contains(s) || !s->isVisible() || (s->widget() && JobWindow(s->widget())))
                continue;
            // A child the command maximised is the user's to see: no window
            // of the job floats over it.
            if (s->isMaximized() && w.mdiArea()->activeSubWindow() == s) {
                const QRect area(s->mapToGlobal(QPoint(0, 0)), s->size());
                for (QWidget* t : QApplication::topLevelWidgets())
                    if (t != &w && t->isVisible() && !qobject_cast<QMenu*>(t) && t->windowType() == Qt::Tool &&
                        t->frameGeometry().intersects(area)) {
                        ADD_FAILURE() << where.toStdString() << ": " << NameOf(t).toStdString() << " covers the maximised "
                                      << (s->widget() ? NameOf(s->widget()).toStdString() : std::string());
                    }
            }
            s->close();
        }
        if (!registeredForm.isEmpty()) {
            EXPECT_TRUE(crawled.count(registeredForm)) << where.toStdString() << ": not met";
        }
        // The editor the road leads to was met and looked at; the manager
        // it was reached through closed as it was met.
        if (toContourEditor) {
            EXPECT_TRUE(crawled.count(ContourEditorOf(mode, toMultiEdit)))
                << where.toStdString() << ": " << ContourEditorOf(mode, toMultiEdit).toStdString() << " not met";
            if (ContourManagerCore* manager = ContourManagerOf(mode); manager && manager->isVisible())
                manager->cmdQuit_Click();
        }
        // Nothing the command opened is left behind once its windows have
        // closed: no top-level window, shown or hidden, and no timer running.
        if (!JobClosers().contains(name)) {
            // A window closing goes at the next turn of the event loop; one
            // still there is given a few hundred ms more before it counts.
            // Every top-level widget counts, whatever its class: the job's
            // windows are the job's, not the command's.
            std::set<const QWidget*> jobs{&w};
            auto leftovers = [&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                for (QWidget* t : QApplication::topLevelWidgets())
                    if (JobWindow(t))
                        jobs.insert(t);
                return crawljudge::Leftovers(alive, KeptWindows(), jobs);
            };
            Drain();
            if (!leftovers().isEmpty()) {
                AwaitSettled();
                Drain();
            }
            for (const QString& left : leftovers())
                ADD_FAILURE() << where.toStdString() << ": " << left.toStdString();
            for (QWidget* t : QApplication::topLevelWidgets())
                if (!alive.windows.count(t) && KeptWindows().count(QString::fromLatin1(t->metaObject()->className())))
                    std::cout << "[ kept     ] " << where.toStdString() << ": " << NameOf(t).toStdString() << " ("
                              << KeptWindows().at(QString::fromLatin1(t->metaObject()->className())).toStdString() << ")\n";
        }
        crawlreach::ExpectPassingWindowsGone(where);
        for (qsizetype i = asked; i < answers->asked.size(); ++i) {
            if (crawlvalues::ToldOfATrappedError(answers->asked[i]))
                continue;
            EXPECT_FALSE(answers->asked[i].contains(QLatin1String("Attempt to Continue?")))
                << where.toStdString() << ": " << answers->asked[i].toStdString();
        }
        std::string added = ErrorLog().substr(std::min(log, ErrorLog().size()));
        // What the bad numbers led to is judged with their box.
        for (const std::string& judged : crawlvalues::TakeTrappedWhileJudging())
            if (const std::size_t at = added.find(judged); at != std::string::npos)
                added.erase(at, judged.size());
        EXPECT_EQ(added.find("Error Number:"), std::string::npos) << where.toStdString() << ": " << added;
        EXPECT_EQ(added.find("ERate:"), std::string::npos) << where.toStdString() << ": " << added;
        // A window the bad numbers closed: the step once more, right after.
        if (crawlvalues::TakeLeftOpenEnded())
            order.insert(at + 1, name + QLatin1Char('|') + pressing + QStringLiteral("|again"));
        // A settings window opened again keeps what OK took, and only that.
        if (!again && pass == 0 && pressing.isEmpty() && a && crawlkeeps::Judged(name)) {
            Say(where + QStringLiteral(" (what it keeps)"));
            crawlkeeps::Judge(where, [a] { a->trigger(); }, answers->asked);
        }
        // The service's contour editor keeps what its OK stores in the
        // contour's record: opened again over the same contour (on the
        // screen the values are judged on).
        if (!again && pass == 0 && pressing.isEmpty() && name == QLatin1String("editor:EditContour") &&
            crawlvalues::JudgedHere()) {
            Say(where + QStringLiteral(" (what it keeps)"));
            // The manager the editor is reached through is open before, so
            // that the window each opening brings is the editor.
            w.RunItem(QStringLiteral("Contours"));
            AwaitSettled();
            crawlkeeps::Judge(where, [&] { OpenContourEditor(w, mode, false); }, answers->asked);
            if (ContourManagerCore* manager = ContourManagerOf(mode); manager && manager->isVisible())
                manager->cmdQuit_Click();
        }
        // A marker added at the map's centre is found in the marker editor
        // with what was typed, and what the editor's Update stores is found
        // when it comes again (on the screen the values are judged on).
        if (!again && pass == 0 && pressing.isEmpty() && a && name == QLatin1String("mnuEditMarkers") &&
            crawlvalues::JudgedHere()) {
            if (QAction* add = w.menuItem(QStringLiteral("mnuPUMarkerAtCenter")); add && add->isEnabled()) {
                Say(where + QStringLiteral(" (what the markers keep)"));
                crawlkeeps::JudgeMarkers(where, [add] { add->trigger(); }, [a] { a->trigger(); });
            } else {
                ADD_FAILURE() << where.toStdString() << ": no Add Marker > At Map-Center... to add a marker by";
            }
        }
        // A label saved by the label tool is shown when the tool comes again.
        if (!again && pass == 0 && pressing.isEmpty() && a && name == QLatin1String("mnuEditLabels") &&
            crawlvalues::JudgedHere()) {
            Say(where + QStringLiteral(" (what the labels keep)"));
            crawlkeeps::JudgeLabels(where, [a] { a->trigger(); });
        }
        // The shape files' manager lists the file its OK stored when it comes
        // again, the city boundaries' window shows the place its OK chose and
        // Select Cities the cities' source and counts.
        if (!again && pass == 0 && pressing.isEmpty() && a && crawlvalues::JudgedHere()) {
            if (name == QLatin1String("mnuManageESRI")) {
                Say(where + QStringLiteral(" (what the shape files keep)"));
                crawlkeeps::JudgeShapeFiles(where, [a] { a->trigger(); });
            } else if (name == QLatin1String("mnuCityLic")) {
                Say(where + QStringLiteral(" (what the city boundaries keep)"));
                crawlkeeps::JudgeCityBoundaries(where, [a] { a->trigger(); });
            } else if (name == QLatin1String("mnuOptCities")) {
                Say(where + QStringLiteral(" (what Select Cities keeps)"));
                crawlkeeps::JudgeSelectCities(where, [a] { a->trigger(); });
            }
        }
        // Its windows' OK, Cancel and Close, each pressed as a step of its
        // own on the window opened afresh (on the first pass; the commands
        // that close or replace the job are left to their own walk).
        if (!again && pressing.isEmpty() && pass == 0 && !JobClosers().contains(name) && !toContourEditor && !fromEditor) {
            qsizetype put = at + 1;
            for (const QString& caption : closers)
                order.insert(put++, name + QLatin1Char('|') + caption);
        }
    }
    pressing.clear();
    commandName.clear();
    okStepAhead = false;
}

bool WindowCrawl::Look(QWidget* window, const QString& where, bool framesOnly)
{
    QPointer<QWidget> win(window);
    const QString klass = QString::fromLatin1(window->metaObject()->className());
    SettleFramed(window);
    // On a loaded machine a window can be up a moment before it has a size.
    WaitFor([&] { return !win || !win->isVisible() || !win->frameGeometry().isEmpty(); }, 5000);
    if (!win || !win->isVisible())
        return false;
    crawled.insert(klass);
    // A window named after another window class (amstation::frmAMAnt is
    // "frmAMAnt") counts under its own class alone.
    if (!crawlreach::NamesAnotherWindowClass(klass, win->objectName()))
        crawled.insert(win->objectName());
    if (framesOnly) {
        const QRect screen = win->screen() ? win->screen()->availableGeometry() : QRect();
        EXPECT_TRUE(screen.contains(win->frameGeometry())) << where.toStdString() << " off the screen";
        return true;
    }
    // The whole window, its title bar and its buttons, on its screen. Its
    // frame is read once the native window has one (SettleFramed): at a
    // scale factor the widget's own copy of the border stayed stale when
    // framing moved nothing, and the window read as having no size at all.
    const QRect screen = win->screen() ? win->screen()->availableGeometry() : QRect();
    EXPECT_TRUE(screen.contains(win->frameGeometry()))
        << where.toStdString() << " at " << win->frameGeometry().x() << "," << win->frameGeometry().y() << " "
        << win->frameGeometry().width() << "x" << win->frameGeometry().height() << " on " << screen.width() << "x"
        << screen.height();
    // Its title whole in its title bar. The window manager draws it in its
    // own bold font at about the program's size, in screen pixels, beside its
    // icon and buttons (about 100 pixels of the bar).
    if (!win->windowTitle().isEmpty()) {
        QFont bold = QApplication::font();
        bold.setBold(true);
        const int titleWidth = QFontMetrics(bold).horizontalAdvance(win->windowTitle());
        const int barWidth = static_cast<int>(win->frameGeometry().width() * win->devicePixelRatioF());
        EXPECT_LE(titleWidth + 100, barWidth) << where.toStdString() << ": title cut in a bar " << barWidth
                                              << " pixels wide";
    }
    for (QAbstractButton* b : win->findChildren<QAbstractButton*>()) {
        if (!b->isVisible())
            continue;
        const QString t = b->text().remove(QLatin1Char('&'));
        if (t != "OK" && t != "Cancel" && t != "Close" && t != "Apply")
            continue;
        const QRect r(b->mapToGlobal(QPoint(0, 0)), b->size());
        EXPECT_TRUE(screen.contains(r)) << where.toStdString() << ": its " << t.toStdString() << " off the screen";
    }
    // Every child the user is to see, buttons first, inside its window as
    // well as on the screen. What a scroll area shows in its viewport is
    // scrolled to, not cut.
    {
        std::vector<QWidget*> kids;
        for (QAbstractButton* b : win->findChildren<QAbstractButton*>())
            kids.push_back(b);
        for (QWidget* c : win->findChildren<QWidget*>())
            if (!qobject_cast<QAbstractButton*>(c))
                kids.push_back(c);
        QStringList outside, offScreen;
        for (QWidget* c : kids) {
            if (!c->isVisible() || c->isWindow() || c->width() <= 0 || c->height() <= 0)
                continue;
            bool scrolled = false;
            for (QWidget* p = c->parentWidget(); p && p != win && !scrolled; p = p->parentWidget())
                if (auto* area = qobject_cast<QAbstractScrollArea*>(p->parentWidget()))
                    scrolled = area->viewport() == p;
            if (scrolled)
                continue;
            const QString what = QString::fromLatin1(c->metaObject()->className()) + QLatin1Char(' ') +
                                 (qobject_cast<QAbstractButton*>(c)
                                      ? QLatin1Char('"') + qobject_cast<QAbstractButton*>(c)->text() + QLatin1Char('"')
                                      : c->objectName());
            if (!win->rect().contains(QRect(c->mapTo(win.data(), QPoint(0, 0)), c->size())))
                outside << what;
            if (!screen.contains(QRect(c->mapToGlobal(QPoint(0, 0)), c->size())))
                offScreen << what;
        }
        EXPECT_TRUE(outside.isEmpty()) << where.toStdString() << ": outside its window: "
                                       << outside.mid(0, 8).join(", ").toStdString();
        // No control drawn over another.
        for (const QString& over : crawljudge::Overlaps(win, where))
            ADD_FAILURE() << over.toStdString();
        EXPECT_TRUE(offScreen.isEmpty()) << where.toStdString() << ": off the screen: "
                                         << offScreen.mid(0, 8).join(", ").toStdString();
    }
    // Captions, status lines, column headers and tabs shown whole.
    for (const CutText& cut : CutTextsOf(win)) {
        const auto allowed = CutTextsLeft().find(klass + QLatin1Char('/') + cut.name);
        if (allowed == CutTextsLeft().end()) {
            ADD_FAILURE() << where.toStdString() << ": " << cut.what.toStdString();
        } else {
            std::cout << "[ left cut ] " << where.toStdString() << ": " << cut.what.toStdString() << " ("
                      << allowed->second.toStdString() << ")\n";
        }
    }
    // No list shown empty or with entries the user cannot tell apart.
    for (const auto& [key, what] : EmptyListsOf(win)) {
        const auto allowed = EmptyListsLeft().find(klass + QLatin1Char('/') + key);
        if (allowed == EmptyListsLeft().end())
            ADD_FAILURE() << where.toStdString() << ": " << what.toStdString();
        else
            std::cout << "[ left list] " << where.toStdString() << ": " << what.toStdString() << " ("
                      << allowed->second.toStdString() << ")\n";
    }
    for (QAbstractButton* b : win->findChildren<QAbstractButton*>()) {
        if (b->isVisible() && (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) &&
            !b->text().isEmpty()) {
            EXPECT_LE(b->sizeHint().width(), b->width() + 1)
                << where.toStdString() << ": caption cut: \"" << b->text().toStdString() << "\"";
        }
    }
    // A push button's caption whole within its margins, as a check box's is.
    for (QPushButton* b : win->findChildren<QPushButton*>()) {
        if (!b->isVisible() || b->text().isEmpty() || !b->icon().isNull())
            continue;
        QString caption = b->text();
        caption.replace(QLatin1String("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&')).replace(QChar(1), QLatin1Char('&'));
        const int wanted = LineWidth(b->fontMetrics(), caption) + b->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b);
        EXPECT_LE(wanted, b->width() + 1) << where.toStdString() << ": caption cut: \"" << caption.toStdString() << "\"";
    }
    for (QTabBar* bar : win->findChildren<QTabBar*>()) {
        if (!bar->isVisible())
            continue;
        // Its size hint spans every tab at its full width.
        const int wanted = bar->sizeHint().width();
        EXPECT_LE(wanted, bar->width() + 1) << where.toStdString() << ": tabs cut (" << bar->count() << " tabs)";
    }
    return win && win->isVisible();
}

void WindowCrawl::Visit(QWidget* window, const QString& command, bool byTitleBar)
{
    QPointer<QWidget> win(window);
    const QString klass = QString::fromLatin1(window->metaObject()->className());
    // The windows of a job the command opened (a recent job, a new one)
    // stay: they are the job's, not the command's.
    if (JobWindow(window))
        return;
    const QString where = command + QStringLiteral(": ") + NameOf(window);
    Say(where);
    // Opened again for the bad numbers an action took and closed it on:
    // the other looks were taken when it came first.
    const bool resumed = crawlvalues::Resuming(window);
    if (!Look(window, where, !pressing.isEmpty() || resumed))
        return;
    for (const QString& fault : crawlvalues::PlaceDatumFaults(win, where))
        ADD_FAILURE() << fault.toStdString();
    if (pressing.isEmpty() && !resumed && pass == 0 && command.contains(QLatin1String(" > ")) &&
        crawlvalues::JudgedHere())
        if (QAbstractButton* ok = ButtonOf(win, {QStringLiteral("OK")}); ok && ok->isEnabled())
            okOffered[command].insert(crawljudge::ClassOf(win));
    // The bad numbers, each followed by the window's action: an OK that
    // takes one closes the window, so a window with an OK of its own is
    // judged on the walk's own "OK" step of it (the window opened afresh to
    // be closed by OK), and the rest of this look is kept.
    auto judgeValues = [&] {
        if (!crawlvalues::JudgedHere() || !win || !win->isVisible())
            return win && win->isVisible();
        QList<QLineEdit*> boxes;
        for (QLineEdit* e : win->findChildren<QLineEdit*>())
            if ((IsNumericBox(e) || DeclaredBox(e)) && !BoxesLeft().count(klass + QLatin1Char('/') + e->objectName()))
                boxes << e;
        crawlvalues::SayBoxesNotTyped(win, where, boxes, [&](const QLineEdit* e) {
            return BoxesLeft().count(klass + QLatin1Char('/') + e->objectName()) > 0;
        });
        // Every key and paste kept whole, and a whole text committed read whole or refused by
        // name, first: the bad numbers' table then judges the window's own action.
        for (const QString& fault : crawlwholetext::JudgeKeysKept(win, where, boxes))
            ADD_FAILURE() << fault.toStdString();
        if (!win || !win->isVisible())
            return false;
        return crawlvalues::JudgeBadNumbers(win, where, boxes, answers->asked);
    };
    if (pressing == QLatin1String("OK") && !judgeValues())
        return;
    // The window of the command the keeps judge opens again (not one its
    // buttons open).
    const auto reopens = [&](const QString& at) {
        return crawlkeeps::Reopened(commandName) && !at.contains(QLatin1String(" > "));
    };
    // Pressed as its own step: the window goes, and nothing else (the
    // command's checks after it look for the error trap).
    QAbstractButton* press = pressing.isEmpty() ? nullptr : ButtonOf(win, {pressing});
    if (press && press->isEnabled()) {
        Say(where + QStringLiteral(" > ") + pressing);
        // What OK stores, watched on the screen the values are judged on:
        // a storing window is opened again to compare, or named with why not.
        if (crawlvalues::JudgedHere() && pressing == QLatin1String("OK")) {
            for (const QString& fault : crawlkeeps::PressWatchingStores(where, win, press, reopens(command)))
                ADD_FAILURE() << fault.toStdString();
        } else {
            const bool cancels = pressing == QLatin1String("Cancel") && crawljudge::CancelsOnClose(win);
            QString since;
            const std::map<QString, QString> studyBefore = cancels ? crawljudge::CancelBaseline(win, &since) : std::map<QString, QString>{};
            press->click();
            AwaitSettled();
            if (const QString fault = crawljudge::CancelKeptFault(where + QStringLiteral(": its Cancel"), studyBefore, cancels, since);
                !fault.isEmpty())
                ADD_FAILURE() << fault.toStdString();
        }
        QElapsedTimer t;
        t.start();
        while (win && win->isVisible() && t.elapsed() < 3000)
            AwaitSettled();
        // OK may start what the window is for and stay (a study, a test
        // run): said, and the window closed as any other. Cancel and Close
        // must close it.
        if (win && win->isVisible() && pressing == QLatin1String("OK"))
            std::cout << "[ stays    ] " << where.toStdString() << " after OK\n";
        else
            EXPECT_TRUE(!win || !win->isVisible()) << where.toStdString() << ": " << pressing.toStdString()
                                                   << " left the window open";
        if (!win || !win->isVisible())
            return;
    }
    if (pressing.isEmpty() && !resumed) {
        if (!command.contains(QLatin1String(" > ")))
            for (QAbstractButton* b : win->findChildren<QAbstractButton*>()) {
                const QString t = b->text().remove(QLatin1Char('&'));
                if (b->isVisible() && b->isEnabled() && (t == "OK" || t == "Cancel" || t == "Close") &&
                    !Skipped(klass + QLatin1Char('/') + t))
                    closers.insert(t);
            }
        TypeDecimalCommas(win, where);
        if (!win || !win->isVisible())
            return;
    }
    const bool okStepFollows = okStepAhead && !resumed && pressing.isEmpty() && !command.contains(QLatin1String(" > ")) &&
                               closers.count(QStringLiteral("OK")) && ButtonOf(win, {QStringLiteral("OK")});
    // Apply and Update where they are offered; Save As into a folder of the
    // test's own.
    bool updateSaid = false;
    for (QAbstractButton* b : win->findChildren<QAbstractButton*>()) {
        if (!pressing.isEmpty() || resumed)
            break;
        if (!win || !b->isVisible())
            continue;
        const QString t = b->text().remove(QLatin1Char('&'));
        if (t == "Update") {
            if (const auto why = UpdatesLeft().find(klass); why != UpdatesLeft().end()) {
                if (!updateSaid)
                    std::cout << "[ update   ] " << where.toStdString() << ": its Update not pressed: "
                              << why->second.toStdString() << "\n";
                updateSaid = true;
                continue;
            }
            if (!b->isEnabled()) {
                std::cout << "[ update   ] " << where.toStdString() << ": its Update not enabled (nothing pending)\n";
                continue;
            }
        }
        if (!b->isEnabled())
            continue;
        if (Skipped(klass + QLatin1Char('/') + b->objectName()))
            continue;
        if (t == "Apply" || t == "Update") {
            Say(where + QStringLiteral(" > ") + t);
            if (crawlvalues::JudgedHere()) {
                for (const QString& fault : crawlkeeps::PressWatchingStores(where, win, b, reopens(command)))
                    ADD_FAILURE() << fault.toStdString();
            } else {
                b->click();
                AwaitSettled();
            }
        } else if (t.startsWith(QLatin1String("Save As")) && (klass != "frmDispTgt" || saveJobAs)) {
            Say(where + QStringLiteral(" > ") + t);
            QDir().mkpath(path("saveas"));
            dialogs->Queue(path(QStringLiteral("saveas/") + klass + QLatin1Char('.') + QFileInfo(job).suffix()));
            b->click();
            AwaitSettled();
        }
    }
    if (!win || !win->isVisible())
        return;
    // Its own windows, reached once what was typed is applied.
    if (pressing.isEmpty() && !resumed)
        VisitOpenedFrom(win, where, byTitleBar);
    if (!win || !win->isVisible())
        return;
    // Where no OK step of its own follows, judged before it is closed (an
    // OK that takes a value then closes it: its closing is not tried).
    if (pressing.isEmpty() && !okStepFollows && !judgeValues())
        return;
    // The judge's ranges for its boxes, then the keys, the wheel and the
    // mouse on every control: once per window class of the service's walk,
    // on the screen the values are judged on (neither depends on the
    // screen's size).
    if (pressing.isEmpty() && !resumed && crawlvalues::JudgedHere() && inputJudged.insert(klass).second) {
        std::unique_ptr<HoldKeysOnControls> keysHeld;
        if (const auto held = KeysHeldOnControls().find(klass); held != KeysHeldOnControls().end()) {
            Say(where + QStringLiteral(": keys held back on its controls while they are given keys: ") +
                QString::fromLatin1(held->second.why));
            keysHeld = std::make_unique<HoldKeysOnControls>(win, held->second.keys);
        }
        // A window that goes while its inputs are given leaves the rest of
        // its controls without them: said, where the walk would else go on
        // in silence.
        const auto wentDuringInputs = [&] {
            if (win && win->isVisible())
                return false;
            std::cout << "[ gone     ] " << where.toStdString() << ": closed while its inputs were given\n";
            return true;
        };
        for (const QString& fault : crawljudge::RangeFaults(win, where))
            ADD_FAILURE() << fault.toStdString();
        QString leftWhy;
        if (const QString fault = crawljudge::DefaultButtonFault(win, where, &leftWhy); !fault.isEmpty())
            ADD_FAILURE() << fault.toStdString();
        else if (!leftWhy.isEmpty())
            Say(where + QStringLiteral(": its default button is Qt's first, left so: ") + leftWhy);
        for (const QString& fault : crawljudge::ReturnPressesNoDestroyer(win, where))
            ADD_FAILURE() << fault.toStdString();
        for (const QString& fault : crawlgreyed::GreyedDefaultFaults(win, where)) ADD_FAILURE() << fault.toStdString();
        if (wentDuringInputs())
            return;
        Say(where + QStringLiteral(" (keys, wheel, clicks)"));
        // The main window's commands in a pop-up are the walk's own steps.
        const auto command = [](const QAction* a) {
            return !a->objectName().isEmpty() && MainForm() && MainForm()->menuItem(a->objectName()) != nullptr;
        };
        // Return in each box applies the window's action once: what the
        // program holds (its windows and the rows of every list and table,
        // the contour managers' among them) counted around it.
        const auto made = [] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            long n = 0;
            for (const QWidget* t : QApplication::topLevelWidgets()) {
                ++n;
                for (const QAbstractItemView* v : t->findChildren<QAbstractItemView*>())
                    if (v->model())
                        n += v->model()->rowCount(v->rootIndex());
            }
            return n;
        };
        const auto returnApplies = [&] {
            if (const auto shape = ShapeMadeFirst().find(klass); shape != ShapeMadeFirst().end())
                for (const QString& caption : shape->second)
                    if (QAbstractButton* b = ButtonOf(win, {caption}); b && b->isEnabled()) {
                        Say(where + QStringLiteral(" > ") + caption + QStringLiteral(" (the shape, before Return)"));
                        b->click();
                        AwaitSettled();
                    }
            if (!win || !win->isVisible())
                return false;
            for (const QString& fault : crawljudge::ReturnAppliesOnce(win, where, made))
                ADD_FAILURE() << fault.toStdString();
            return win && win->isVisible();
        };
        // A window whose action fills its lists is judged on Return as it
        // opened: its action then replaces what an earlier one listed, where
        // the rows are counted as made.
        const bool filledByAction = ListsFilledByAction().count(klass) != 0;
        if (filledByAction && !returnApplies() && wentDuringInputs())
            return;
        FillListsByAction(win, where);
        if (wentDuringInputs())
            return;
        // Before the keys (an Esc the window's own filter takes on a
        // control closes it, unless held back above).
        for (const QString& fault : crawljudge::TabLeavesItemViews(win, where))
            ADD_FAILURE() << fault.toStdString();
        if (wentDuringInputs())
            return;
        if (filledByAction)
            Say(where + QStringLiteral(" (keys, wheel, clicks)"));
        for (const QString& fault : crawljudge::JudgeInput(win, where, command))
            ADD_FAILURE() << fault.toStdString();
        ExpectListsKeyedHoldRows(where);
        if (wentDuringInputs())
            return;
        if (!filledByAction && !returnApplies() && wentDuringInputs())
            return;
        for (const QString& fault : crawljudge::TabLeavesBoxes(win, where))
            ADD_FAILURE() << fault.toStdString();
        if (wentDuringInputs())
            return;
        for (const QString& fault : crawljudge::KeysPressButtons(win, where))
            ADD_FAILURE() << fault.toStdString();
        if (wentDuringInputs())
            return;
    }
    // Closed as the user closes it: Esc, the title bar's close box, then its
    // own Cancel or Close; the first pass tries Esc first (judged in every
    // window, dialog or not: it closes it, or the window is one the judge
    // names as kept open by Esc), the second the title bar first.
    auto titleBar = [&] {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(win->parentWidget()))
            sub->close();   // a work-area child's own title bar
        else
            RequestCloseByWindowManager(CurrentWindowManager()->Display(), static_cast<std::uint32_t>(win->winId()));
    };
    auto gone = [&] {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 2000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            if (!win || !win->isVisible())
                return true;
            QThread::msleep(5);
        }
        return false;
    };
    // A place typed and then given up, as the user gives it up: in the
    // windows whose action takes a place typed, a place other than the one
    // shown is typed before the window is closed, so that what the closing
    // does with it is seen (their boxes by name, and the text typed).
    static const std::map<QString, std::pair<const char*, const char*>> typedBeforeClosing{
        {"frmPosn", {"txtLatM", "12"}},
    };
    if (const auto typed = typedBeforeClosing.find(klass); typed != typedBeforeClosing.end() && pressing.isEmpty())
        for (QLineEdit* e : win->findChildren<QLineEdit*>())
            if (e->objectName() == QLatin1String(typed->second.first) && e->isVisible() && e->isEnabled() && !e->isReadOnly()) {
                Say(where + QStringLiteral(": \"") + QString::fromLatin1(typed->second.second) + QStringLiteral("\" typed into ") +
                    e->objectName() + QStringLiteral(", then given up"));
                crawlkeeps::TypeInto(e, QString::fromLatin1(typed->second.second));
                break;
            }
    if (!win || !win->isVisible())
        return;
    // Windows closed only by their own buttons and by Esc, their Cancel:
    // the title bar is left out for them.
    static const std::map<QString, QString> answeredOnly{
        {"frmContourAMAsk", "the AM contour levels are chosen by OK or given up by Cancel (or Esc), nothing else"},
        {"frmTest", "the in-house tools' close box leaves the panel shown; its Cancel (or Esc) closes it"},
        {"frmWGask", "the white/gray setup has no close box: its buttons decide, Esc being its Cancel"},
    };
    if (byTitleBar && answeredOnly.count(klass)) {
        // straight to its Cancel
    } else if (byTitleBar) {
        const bool cancels = crawljudge::CancelsOnClose(win);
        QString since;
        const std::map<QString, QString> studyBefore = cancels ? crawljudge::CancelBaseline(win, &since) : std::map<QString, QString>{};
        titleBar();
        EXPECT_TRUE(gone()) << where.toStdString() << " did not close by its title bar";
        if (const QString fault = crawljudge::CancelKeptFault(where + QStringLiteral(": its title bar's close box"), studyBefore, cancels, since);
            !fault.isEmpty() && (!win || !win->isVisible()))
            ADD_FAILURE() << fault.toStdString();
    } else {
        JudgeEsc(win, where);
        if (win && win->isVisible() && !answeredOnly.count(klass)) {
            titleBar();
            if (gone())
                return;
        }
    }
    if (win && win->isVisible()) {
        for (QAbstractButton* b : win->findChildren<QAbstractButton*>()) {
            const QString t = b->text().remove(QLatin1Char('&'));
            if (b->isVisible() && b->isEnabled() && (t == "Cancel" || t == "Close")) {
                Say(where + QStringLiteral(" > ") + t);
                const bool cancels = t == "Cancel" && crawljudge::CancelsOnClose(win);
                QString since;
                const std::map<QString, QString> studyBefore = cancels ? crawljudge::CancelBaseline(win, &since) : std::map<QString, QString>{};
                b->click();
                if (gone())
                    if (const QString fault = crawljudge::CancelKeptFault(where + QStringLiteral(": its Cancel"), studyBefore, cancels, since);
                        !fault.isEmpty())
                        ADD_FAILURE() << fault.toStdString();
                break;
            }
        }
        if (!gone() && win) {
            ADD_FAILURE() << where.toStdString() << " would not close";
            win->close();
            if (win)
                win->hide();
        }
    }
}

void WindowCrawl::FillListsByAction(QWidget* window, const QString& where)
{
    QPointer<QWidget> win(window);
    const auto action = ListsFilledByAction().find(QString::fromLatin1(window->metaObject()->className()));
    if (action == ListsFilledByAction().end())
        return;
    // A button's click may ask in a window of its own (Set Heights asks for
    // the radials, then the site's heights): answered as the user answers
    // it, the antenna 150 m above the ground where the job's station gives
    // none, then OK; a window without an OK closed. A scan runs within its
    // button's click, handling events as it goes: past the bound its Cancel
    // is pressed, as the user gives up on it.
    constexpr int kBoundMs = 60000;
    // The window being answered, left to its answer: one it opens in turn is
    // answered on its own.
    std::set<const QWidget*> answering;
    const auto answer = [&answering, &win, where] {
        QWidget* m = QApplication::activeModalWidget();
        if (!m || m == win || !m->isVisible() || !answering.insert(m).second)
            return;
        QPointer<QWidget> asked(m);
        std::cout << "[ action   ] " << where.toStdString() << ": answered " << NameOf(m).toStdString() << "\n";
        if (auto* heights = qobject_cast<frmHAAT*>(m)) {
            if (!heights->cmdOK->isEnabled() && heights->tbxAGL->text().trimmed().isEmpty()) {
                if (QAbstractButton* copy = ButtonOf(heights, {QStringLiteral("Copy")}))
                    copy->click();
                if (asked)
                    crawlkeeps::TypeInto(heights->tbxAGL, QStringLiteral("150"));
            }
            if (asked && heights->cmdOK->isEnabled())
                heights->cmdOK->click();
        } else if (QAbstractButton* ok = ButtonOf(m, {QStringLiteral("OK")}); ok && ok->isEnabled()) {
            // The radials the heights are computed on, as they are offered.
            ok->click();
        }
        if (auto* d = qobject_cast<QDialog*>(asked.data()); d && d->isVisible())
            d->reject();
        else if (asked && asked->isVisible())
            asked->close();
        answering.erase(m);
    };
    int told = static_cast<int>(answers->asked.size());
    for (const QString& name : action->second) {
        auto* b = win ? win->findChild<QAbstractButton*>(name) : nullptr;
        if (!b || !b->isVisible() || !b->isEnabled()) {
            std::cout << "[ action   ] " << where.toStdString() << ": " << name.toStdString() << " not enabled\n";
            continue;
        }
        Say(where + QStringLiteral(" > ") + b->text().remove(QLatin1Char('&')) + QStringLiteral(" (fills its lists)"));
        QElapsedTimer t;
        t.start();
        QTimer watch;
        watch.setInterval(50);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            answer();
            if (t.elapsed() < kBoundMs || !win)
                return;
            for (QAbstractButton* c : win->findChildren<QAbstractButton*>())
                if (c->isVisible() && c->isEnabled() && c->text().remove(QLatin1Char('&')) == QLatin1String("Cancel")) {
                    std::cout << "[ action   ] " << where.toStdString() << ": cancelled after its bound\n";
                    c->click();
                    break;
                }
        });
        watch.start();
        b->click();
        watch.stop();
        AwaitSettled();
        std::cout << "[ action   ] " << where.toStdString() << ": " << name.toStdString() << " took " << t.elapsed()
                  << " ms";
        if (const auto* status = win ? win->findChild<QLabel*>(QStringLiteral("lblStatus")) : nullptr)
            std::cout << ", its status \"" << status->text().toStdString() << '"';
        for (int i = told; i < answers->asked.size(); ++i)
            std::cout << ", told \"" << answers->asked[i].toStdString() << '"';
        told = static_cast<int>(answers->asked.size());
        std::cout << "\n";
        if (!win || !win->isVisible())
            return;
    }
    for (const QAbstractItemView* v : win->findChildren<QAbstractItemView*>())
        if (v->isVisible() && v->model())
            std::cout << "[ action   ] " << where.toStdString() << ": " << v->objectName().toStdString() << " holds "
                      << v->model()->rowCount(v->rootIndex()) << " rows\n";
}

void WindowCrawl::TypeDecimalCommas(QWidget* window, const QString& where)
{
    QPointer<QWidget> win(window);
    // A window the typing opens (Enter pressing a button that asks for a
    // file) is a fault of the box, named and given up, not waited on.
    QPointer<QWidget> modalAtStart(QApplication::activeModalWidget());
    QTimer watch;
    watch.setInterval(100);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* m = QApplication::activeModalWidget();
        if (!m || m == win || m == modalAtStart || !m->isVisible())
            return;
        ADD_FAILURE() << step.toStdString() << ": opened " << NameOf(m).toStdString();
        if (auto* d = qobject_cast<QDialog*>(m))
            d->reject();
        else
            m->close();
    });
    watch.start();
    // Each box tried twice: "6,5" typed and the box left, then "6,5" typed
    // and Enter pressed in it.
    enum class End { Leave, Enter };
    for (QLineEdit* e : window->findChildren<QLineEdit*>()) {
        if (!win || !win->isVisible())
            return;
        if (!IsNumericBox(e))
            continue;
        QPointer<QLineEdit> box(e);
        SettleWindow(win);
        if (!win || !win->isVisible() || !box)
            return;
        const QString before = e->text();
        for (const End end : {End::Leave, End::Enter}) {
            if (!win || !win->isVisible() || !box || !IsNumericBox(e))
                return;
            // What the last try gave back has been computed before the
            // boxes beside are read.
            SettleWindow(win);
            if (!win || !win->isVisible() || !box)
                return;
            const auto beside = TextsBeside(win, e);
            const qsizetype asked = answers->asked.size();
            const QString name = where + QStringLiteral(" box ") + BoxName(e) +
                                 (end == End::Leave ? QStringLiteral(" (left)") : QStringLiteral(" (Enter)"));
            Say(name, false);
            // Entered as the user clicks into it, all of it selected.
            QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
            QApplication::sendEvent(e, &in);
            if (!win || !box)
                return;
            e->selectAll();
            // Typed key by key, as the user types it.
            for (const QChar c : QStringLiteral("6,5")) {
                QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QApplication::sendEvent(e, &k);
                if (!box)
                    break;
            }
            if (!win || !box)
                return;
            if (end == End::Leave) {
                QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
                QApplication::sendEvent(e, &out);
            } else {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                QApplication::sendEvent(e, &press);
                if (box) {
                    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                    QApplication::sendEvent(e, &release);
                }
                // Then the box loses the focus, as it does to a message box
                // Enter brings (and as the user moves on): still one message.
                SettleWindow(win);
                if (box && win && win->isVisible()) {
                    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
                    QApplication::sendEvent(e, &out);
                }
            }
            SettleWindow(win);
            if (!win || !win->isVisible()) {
                ADD_FAILURE() << name.toStdString() << ": the window went; messages: "
                              << answers->asked.mid(asked).join(" | ").toStdString();
                return;
            }
            if (!box)
                return;
            // A window that reads its boxes only at OK: OK pressed, which must
            // refuse the number and leave the window open.
            if (answers->asked.size() == asked && e->text() == QLatin1String("6,5"))
                if (QAbstractButton* ok = ButtonOf(win, {"OK"}); ok && ok->isEnabled()) {
                    Say(name + QStringLiteral(" > OK"));
                    ok->click();
                    AwaitSettled();
                    SettleWindow(win);
                    if (!win || !win->isVisible()) {
                        ADD_FAILURE() << name.toStdString() << ": OK took \"6,5\" and closed the window";
                        return;
                    }
                }
            if (!box)
                return;
            // One refusal, the box holding its old number or what was typed,
            // and nothing beside it computed from the digits.
            const QStringList told = answers->asked.mid(asked);
            // A box without a name goes by the name of the frame it is in.
            const QString boxKey = !e->objectName().isEmpty() || !e->parentWidget() ? e->objectName()
                                                                                     : e->parentWidget()->objectName();
            const auto left =
                BoxesLeft().find(QString::fromLatin1(win->metaObject()->className()) + QLatin1Char('/') + boxKey);
            if (left != BoxesLeft().end()) {
                std::cout << "[ left box ] " << name.toStdString() << ": holds \"" << e->text().toStdString() << "\", "
                          << told.size() << " messages (" << left->second.toStdString() << ")\n";
                e->setText(before);
                continue;
            }
            EXPECT_EQ(told.size(), 1) << name.toStdString() << ": " << told.size()
                                      << " messages for \"6,5\": " << told.join(" | ").toStdString();
            EXPECT_TRUE(e->text() == before || e->text() == QLatin1String("6,5"))
                << name.toStdString() << ": holds \"" << e->text().toStdString() << "\" (it held \""
                << before.toStdString() << "\")";
            for (const auto& [other, text] : TextsBeside(win, e)) {
                if (beside.count(other)) {
                    EXPECT_EQ(text, beside.at(other))
                        << name.toStdString() << ": " << BoxName(static_cast<const QLineEdit*>(other)).toStdString()
                        << " computed from \"6,5\" (\"" << beside.at(other).toStdString() << "\" became \""
                        << text.toStdString() << "\")";
                }
            }
            // The box as it was, for the next try and the rest of the crawl.
            e->setText(before);
        }
    }
}

void WindowCrawl::VisitOpenedFrom(QWidget* window, const QString& where, bool byTitleBar)
{
    const auto opens = OpensFrom().find(QString::fromLatin1(window->metaObject()->className()));
    if (opens == OpensFrom().end())
        return;
    QPointer<QWidget> win(window);
    // The windows the last press met, forgotten when it is pressed again
    // (a window kept for the run comes back as the same one).
    std::set<const QWidget*> metByLast;
    int pressedAgain = 0;
    std::vector<std::pair<QPointer<QAbstractButton>, QString>> okLater;
    for (qsizetype i = 0; i < opens->second.size(); ++i) {
        const QString& caption = opens->second[i];
        if (!win || !win->isVisible())
            return;
        QAbstractButton* button = nullptr;
        for (QAbstractButton* b : win->findChildren<QAbstractButton*>())
            if (b->text().remove(QLatin1Char('&')) == caption)
                button = b;
        if (!button) {
            ADD_FAILURE() << where.toStdString() << ": no \"" << caption.toStdString() << "\" button";
            continue;
        }
        // Its page brought to the front, as the user finds it.
        for (QWidget* p = button; p && p != win; p = p->parentWidget())
            if (qobject_cast<QStackedWidget*>(p->parentWidget()))
                if (auto* tabs = qobject_cast<QTabWidget*>(p->parentWidget()->parentWidget()))
                    tabs->setCurrentWidget(p);
        AwaitSettled();
        // An omni station's contour edits its antenna once the user has
        // chosen "Directional" beside the button.
        if (!button->isEnabled() && caption == QLatin1String("Edit Antenna"))
            for (QRadioButton* r : win->findChildren<QRadioButton*>())
                if (r->text() == QLatin1String("Directional") && r->isVisible() && r->isEnabled()) {
                    Say(where + QStringLiteral(" > Directional"));
                    r->click();
                    AwaitSettled();
                }
        if (!button->isVisible() || !button->isEnabled()) {
            ADD_FAILURE() << where.toStdString() << ": \"" << caption.toStdString() << "\" not to be pressed";
            continue;
        }
        const QString from = where + QStringLiteral(" > ") + caption;
        for (const QWidget* m : metByLast)
            visited.erase(m);
        const std::set<const QWidget*> visitedBefore = visited;
        crawlvalues::TakeLeftOpenEnded();
        std::set<QWidget*> before;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->isVisible())
                before.insert(t);
        const std::size_t opened = visited.size();
        const qsizetype asked = answers->asked.size();
        // A window shown modally is looked at from within its own loop.
        QTimer look;
        look.setInterval(50);
        QObject::connect(&look, &QTimer::timeout, [&] {
            QWidget* m = QApplication::activeModalWidget();
            if (m && m != win && !before.count(m) && !visited.count(m) && m->isVisible()) {
                visited.insert(m);
                look.stop();
                Visit(m, from, byTitleBar);
                look.start();
            }
        });
        look.start();
        Say(from);
        // Where the keys were as the button was pressed: they come back
        // there once what it opened has closed.
        const bool heldKeys = QApplication::activeWindow() == win;
        const QPointer<QWidget> focusBefore = win->focusWidget();
        const std::set<const QMdiSubWindow*> areaShown = WorkAreaShown();
        button->click();
        AwaitSettled();
        look.stop();
        std::vector<QPointer<QWidget>> shown;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->isVisible() && !before.count(t) && !visited.count(t) && !qobject_cast<QMenu*>(t))
                shown.emplace_back(t);
        ExpectWorkAreaWindowInFront(from, areaShown, std::any_of(shown.begin(), shown.end(), [](const QPointer<QWidget>& t) {
                                        return t && t->isVisible();
                                    }));
        for (const QPointer<QWidget>& t : shown)
            if (t && t->isVisible()) {
                visited.insert(t);
                Visit(t, from, byTitleBar);
            }
        if (heldKeys && crawlvalues::JudgedHere())
            JudgeKeysBack(win, focusBefore, before, from);
        EXPECT_GT(visited.size(), opened) << from.toStdString() << " opened no window; messages: "
                                          << answers->asked.mid(asked).join(" | ").toStdString();
        metByLast.clear();
        for (const QWidget* m : visited)
            if (!visitedBefore.count(m))
                metByLast.insert(m);
        // A window the bad numbers closed: the button pressed again.
        if (crawlvalues::TakeLeftOpenEnded() && ++pressedAgain <= 30) {
            --i;
            continue;
        }
        metByLast.clear();
        if (OkToWatch(from))
            okLater.emplace_back(button, from);
    }
    // The OK of the windows its buttons open, pressed under the watch of
    // what it stores: each button pressed once more, after all of them and
    // the last first (an OK there may leave this window with changes to
    // apply, which holds back the buttons that read it, as the contour
    // editor's antenna does its Print and Export).
    std::reverse(okLater.begin(), okLater.end());
    for (const auto& [again, from] : okLater) {
        if (!win || !win->isVisible())
            return;
        if (!OkToWatch(from) || !again || !again->isVisible() || !again->isEnabled())
            continue;
        for (QWidget* p = again; p && p != win; p = p->parentWidget())
            if (qobject_cast<QStackedWidget*>(p->parentWidget()))
                if (auto* tabs = qobject_cast<QTabWidget*>(p->parentWidget()->parentWidget()))
                    tabs->setCurrentWidget(p);
        Say(from + QStringLiteral(" (its windows' OK, what it stores)"));
        for (const QString& fault : crawlkeeps::PressOkOfWhatOpens(from, [again] {
                 if (again && again->isVisible() && again->isEnabled())
                     again->click();
             }, okOffered[from], crawlkeeps::NotReopenedWindows(), &okWatched))
            ADD_FAILURE() << fault.toStdString();
        for (const QString& k : okOffered[from])
            okWatched.insert(k);
    }
}

void WindowCrawl::JudgeKeysBack(QWidget* opener, const QPointer<QWidget>& focus, const std::set<QWidget*>& before,
                                const QString& from)
{
    if (!opener || !opener->isVisible() || !WhyNoWindowManager().empty())
        return;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t->isVisible() && !before.count(t) && t != opener && !qobject_cast<QMenu*>(t) && !JobWindow(t) &&
            t->windowType() != Qt::ToolTip && t->windowType() != Qt::Popup) {
            std::cout << "[ unjudged ] " << from.toStdString() << ": " << NameOf(t).toStdString()
                      << " stays open, the keys are its\n";
            return;
        }
    QString unjudged;
    const QString fault = crawljudge::KeysBackFault(opener, focus, QStringLiteral("what it opened"), from, &unjudged);
    if (!fault.isEmpty())
        ADD_FAILURE() << fault.toStdString();
    else if (!unjudged.isEmpty())
        std::cout << "[ unjudged ] " << unjudged.toStdString() << "\n";
}

bool WindowCrawl::OkToWatch(const QString& step) const
{
    const auto offered = okOffered.find(step);
    if (offered == okOffered.end())
        return false;
    return std::any_of(offered->second.begin(), offered->second.end(),
                       [this](const QString& k) { return okWatched.count(k) == 0; });
}

void WindowCrawl::OpenContourEditor(frmMain& w, int mode, bool multi)
{
    // Manage > Contours.
    w.RunItem(QStringLiteral("Contours"));
    AwaitSettled();
    ContourManagerCore* manager = ContourManagerOf(mode);
    if (!manager || !manager->isVisible()) {
        ADD_FAILURE() << "mode " << mode << ": no contour manager opened";
        return;
    }
    // The manager is the road to the editor, looked at under its own command.
    baseline.insert(manager);
    const qsizetype asked = answers->asked.size();
    auto hasRecord = [&] {
        return manager->MSFlexGrid1->rowCount() > 0 && manager->MSFlexGrid1->item(0, 0) &&
               !manager->MSFlexGrid1->item(0, 0)->text().isEmpty();
    };
    if (hasRecord()) {
        // the group already holds one
    } else if (mode == ModeFM) {
        // "Manual": a 5 km circle about the map centre, with OK. No terrain
        // is read for it.
        static_cast<frmContour*>(manager)->cmdUserDefined->click();
        AwaitSettled();
        frmContourUserDef* manual = nullptr;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<frmContourUserDef*>(t); d && d->isVisible())
                manual = d;
        if (!manual) {
            ADD_FAILURE() << "mode " << mode << ": \"Manual Contour:\" did not open";
            return;
        }
        visited.insert(manual);
        if (QAbstractButton* circle = ButtonOf(manual, {"Circle"})) {
            Say(QStringLiteral("mode %1 Manual Contour > Circle").arg(mode));
            circle->click();
        }
        Say(QStringLiteral("mode %1 Manual Contour > OK").arg(mode));
        manual->cmdOK->click();
        AwaitSettled();
    } else {
        // The station table's "Add to Contour List" on the job's own station
        // (TV: WLED-TV, on the shipped terrain tile; AM: the first row), the
        // contours asked for taken with OK; the engine's progress windows
        // are left to run.
        FrmDispGridOnly* table = StationTable(w);
        if (!table || table->Adodc1->rowCount() == 0) {
            ADD_FAILURE() << "mode " << mode << ": no station table with a station";
            return;
        }
        int row = 0;
        if (mode == ModeTV)
            for (int i = 0; i < table->Adodc1->rowCount(); ++i)
                if (table->Adodc1->value(i, QStringLiteral("Callsign")).toString().trimmed() == "WLED-TV")
                    row = i;
        table->setCurrentRow(row);
        table->DataGrid1_SelChange();
        answerModal = [this](QWidget* m) {
            // One level ticked where none is: the TV service contour of
            // a digital station, the AM list's first level.
            if (auto* ask = qobject_cast<frmTVContourAsk*>(m)) {
                visited.insert(ask);
                if (std::none_of(ask->TV_Contours.begin(), ask->TV_Contours.end(),
                                 [](const QCheckBox* b) { return b && b->isChecked(); }))
                    ask->TV_Contours[5]->setChecked(true);
                ask->cmdOK->click();
            } else if (auto* askAM = qobject_cast<frmContourAMAsk*>(m)) {
                visited.insert(askAM);
                if (std::none_of(askAM->cbxContourVal.begin(), askAM->cbxContourVal.end(),
                                 [](const QCheckBox* b) { return b && b->isChecked(); }))
                    askAM->cbxContourVal[0]->setChecked(true);
                askAM->cmdOK->click();
            }
            return true;
        };
        w.RunItem(QStringLiteral("AddToContourList"));
        WaitFor([&] { return !Globals().gBusy; }, 60000);
        AwaitSettled();
        answerModal = nullptr;
    }
    if (!hasRecord()) {
        ADD_FAILURE() << "mode " << mode << ": no contour in the manager's grid; "
                      << answers->asked.mid(asked).join(" | ").toStdString();
        return;
    }
    // Its row chosen, then "Show/Edit Details..." (or "MultiEdit...") of the grid's pop-up.
    // A left press on its first cell, as the user chooses a row.
    QTableWidget* grid = manager->MSFlexGrid1;
    const QPoint at = grid->visualItemRect(grid->item(0, 0)).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, QPointF(at), grid->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &e);
    }
    AwaitSettled();
    if (multi)
        manager->mnuContourMultiEdit_Click();
    else
        manager->mnuContourEdit_Click();
}

void WindowCrawl::WalkNewJobWizard(frmMain& w)
{
    if (Globals().gJobDBPath.isEmpty()) {
        ASSERT_NO_FATAL_FAILURE(BuildJob(w, ModeFM));
    }
    JobFiles().gJobChanged = true;
    Keep(gLeft, sizeof gLeft, QStringLiteral("the rest of the New Job wizard"));
    Say(QStringLiteral("mode 0 mnuFileNewJob walked through"));
    frmNewJob* wizard = OpenNewJobWizard(w);
    ASSERT_NE(wizard, nullptr);
    QPointer<frmNewJob> open(wizard);
    const QString where = QStringLiteral("mode 0 New Job: ") + NameOf(wizard);
    int page = 1;
    const auto look = [&] {
        const QString here = where + QStringLiteral(" page ") + QString::number(page++);
        Say(here);
        if (!open || !Look(wizard, here))
            return false;
        TypeDecimalCommas(wizard, here);
        return open && wizard->isVisible();
    };
    ASSERT_TRUE(look());
    // KNTK Firth NE once more, typed at NAD 83, channel 229.
    wizard->optSelectionMethod[1]->click();
    wizard->btnNext->click();
    wizard->tbxJName->setText(QStringLiteral("KNTK2"));
    QVXLatLon* entry = wizard->QVXLatLon1;
    entry->setResolution(QVXLatLon::DegMinSec);
    if (entry->btnLatDir->text() != QLatin1String("N"))
        entry->btnLatDir->click();
    if (entry->btnLonDir->text() != QLatin1String("W"))
        entry->btnLonDir->click();
    const std::pair<QLineEdit*, const char*> typed[] = {{entry->txtLatD, "40"},  {entry->txtLatM, "34"},
                                                       {entry->txtLatS, "57.4"}, {entry->txtLonD, "096"},
                                                       {entry->txtLonM, "37"},  {entry->txtLonS, "16.3"}};
    for (const auto& [box, text] : typed)
        box->setText(QString::fromLatin1(text));
    ASSERT_TRUE(look());
    // The position as typed, whatever the boxes were given in between.
    EXPECT_NEAR(entry->LatDDeg(), 40 + 34 / 60.0 + 57.4 / 3600, 1e-5) << where.toStdString();
    EXPECT_NEAR(entry->LonDDeg(), -(96 + 37 / 60.0 + 16.3 / 3600), 1e-5) << where.toStdString();
    ASSERT_TRUE(wizard->btnNext->isEnabled());
    wizard->btnNext->click();
    wizard->DispChan->setValue(229);
    ASSERT_TRUE(look());
    wizard->btnNext->click();
    ASSERT_TRUE(look());
    wizard->btnNext->click();
    ASSERT_TRUE(look());
    const QString vectors = wizard->tbxVectors->text();
    // Build Job, "Yes" to saving the changed job: the old job saved to its
    // own file, the new one built and open.
    Say(where + QStringLiteral(" > Build Job"));
    BuildWizardJob(*wizard, path(QStringLiteral("jobs/KNTK2.fmj")));
    EXPECT_TRUE(Globals().gJobFilePath.endsWith(QLatin1String("KNTK2.fmj"))) << Globals().gJobFilePath.toStdString();
    EXPECT_EQ(vectors, QStringLiteral("125")) << where.toStdString() << ": Vector Scan Radius";
    crawled.insert(QStringLiteral("frmNewJob"));
}

void WindowCrawl::PlacesFromALargerScreen()
{
    const QString file = XmlStore::UserFile(QString::fromLatin1(modUtilForm::kFormPosnFile));
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return;
    QString text = QString::fromUtf8(f.readAll());
    f.close();
    static const QRegularExpression place(QStringLiteral(">(-?\\d+),(-?\\d+),(-?\\d+),(-?\\d+)<"));
    QString out;
    qsizetype at = 0;
    for (auto it = place.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += text.mid(at, m.capturedStart() - at);
        QStringList v;
        for (int i = 1; i <= 4; ++i) {
            const long n = m.captured(i).toLong();
            v << QString::number(n > 0 ? n * 2 : n);
        }
        out += QLatin1Char('>') + v.join(QLatin1Char(',')) + QLatin1Char('<');
        at = m.capturedEnd();
    }
    out += text.mid(at);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(out.toUtf8());
}

void WindowCrawl::JudgeJobCommentsKept(frmMain& w, int mode)
{
    const QString where = QStringLiteral("mode %1 mnuEditJobSettings").arg(mode);
    QAction* a = w.menuItem(QStringLiteral("mnuEditJobSettings"));
    ASSERT_TRUE(a && a->isEnabled()) << where.toStdString() << ": Job Information cannot be opened";
    auto open = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        a->trigger();
        AwaitSettled();
        frmDispTgt* f = frmDispTgt::Loaded();
        return f && f->isVisible() ? f : nullptr;
    };
    Say(where + QStringLiteral(" (what Save As keeps)"));
    QPointer<frmDispTgt> f = open();
    ASSERT_TRUE(f) << where.toStdString() << ": Job Information did not come";
    // Comments no job of the crawl holds, typed over what the box shows.
    const QString typed = QStringLiteral("Keeps: lease 7B, north leg");
    f->tbxJobComments->setFocus(Qt::MouseFocusReason);
    f->tbxJobComments->selectAll();
    for (const QChar c : typed) {
        QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(f->tbxJobComments, &k);
    }
    AwaitSettled();
    ASSERT_EQ(f->tbxJobComments->toPlainText(), typed) << where.toStdString() << ": the comments box did not take the typing";
    QDir().mkpath(path(QStringLiteral("saveas")));
    dialogs->Queue(path(QStringLiteral("saveas/keeps.") + QFileInfo(Globals().gJobFilePath).suffix()));
    f->cmdSaveAs->click();
    AwaitSettled();
    if (f && f->isVisible()) {
        ADD_FAILURE() << where.toStdString() << ": frmDispTgt stayed after Save As with tbxJobComments \""
                      << typed.toStdString() << '"';
        f->cmdCancel_Click();
        return;
    }
    ASSERT_FALSE(Globals().gJobDBPath.isEmpty()) << where.toStdString() << ": no job open after Save As";
    QPointer<frmDispTgt> again = open();
    ASSERT_TRUE(again) << where.toStdString() << ": Job Information did not come again after Save As";
    const QString shown = again->tbxJobComments->toPlainText();
    if (shown == typed)
        std::cout << "[ keeps    ] " << where.toStdString() << ": frmDispTgt's Save As kept tbxJobComments\n";
    else
        ADD_FAILURE() << where.toStdString() << ": frmDispTgt after Save As, opened again: tbxJobComments: \""
                      << shown.toStdString() << "\", not \"" << typed.toStdString() << '"';
    again->cmdCancel_Click();
    AwaitSettled();
}

// The commands a narrowed walk takes (ORBALYX_CRAWL_ONLY, "a,b,c"), the
// option ticks among them as "ticks": a run of the windows that matter, its
// verdicts on those windows the whole walk's. Empty: the whole walk.
QStringList NarrowedTo()
{
    return QString::fromLocal8Bit(qgetenv("ORBALYX_CRAWL_ONLY")).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// The main window's menus opened by their access keys, every item's key
// pressed, with the service's job open.
void ExpectMenuKeysOpenTheirItems(frmMain& w, int mode)
{
    int judged = 0;
    for (const QString& fault : crawlkeys::MenuKeyFaults(&w, QStringLiteral("mode %1 frmMain").arg(mode), &judged))
        ADD_FAILURE() << fault.toStdString();
    std::cout << "[ menu keys ] mode " << mode << ": the access keys of " << judged << " items pressed\n";
}

void WindowCrawl::CrawlJob(int mode, int part, int parts)
{
    SayWhatDiesFromNowOn();
    crawlreach::WatchSkipped();
    if (QStringList only = NarrowedTo(); !only.isEmpty()) {
        // A narrowed walk is the first part's alone.
        if (part > 0) {
            std::cout << "[ narrowed ] mode " << mode << ": walked by the first part\n";
            return;
        }
        std::cout << "[ narrowed ] mode " << mode << ": " << only.join(QLatin1String(", ")).toStdString()
                  << " alone; the walk's reach is not judged\n";
        pass = 0;
        frmMain* w = nullptr;
        ASSERT_NO_FATAL_FAILURE(w = StartWithJob(mode));
        ASSERT_NE(w, nullptr);
        ExpectMenuKeysOpenTheirItems(*w, mode);
        const bool ticks = only.removeAll(QStringLiteral("ticks")) > 0;
        if (!only.isEmpty()) {
            ASSERT_NO_FATAL_FAILURE(CrawlCommands(*w, mode, false, only));
        }
        if (ticks) {
            QStringList ticked;
            const QStringList faults = crawlticks::WalkOptionTicks(*w, mode, ticked);
            EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
            std::cout << "[ ticks    ] mode " << mode << ": " << ticked.join(QLatin1String(", ")).toStdString() << "\n";
        }
        if (!Globals().gJobDBPath.isEmpty())
            w->CloseJob(true);
        return;
    }
    for (pass = 0; pass < 2; ++pass) {
        const bool larger = pass == 1;
        if (larger) {
            // The job's callbacks the program registers once for its process
            // (the station tables and the coverage let go as a job closes)
            // go with the first main window, which clears every job window
            // callback as it ends: the second start in this process takes
            // them back, as a process of its own has them. Without them the
            // job opened again closes its station table without letting it
            // go, shows that one again and loses it a moment later.
            const JobWindowHooks once = JobWindows();
            CloseProgram();
            JobWindows().releaseStationTables = once.releaseStationTables;
            JobWindows().releaseCoverage = once.releaseCoverage;
            // As a new process starts: the single-instance lock let go, no
            // mode chosen yet (the start-up's mode step builds the toolbar of
            // the mode it chooses), no window of the last run calling.
            ResetGlobals();
            ASSERT_NO_FATAL_FAILURE(PlacesFromALargerScreen());
        }
        frmMain* w = nullptr;
        ASSERT_NO_FATAL_FAILURE(w = StartWithJob(mode));
        ASSERT_NE(w, nullptr);
        // The main window itself lies on the screen.
        SettleFramed(w);
        const QRect screen = w->screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(w->frameGeometry()))
            << "main window " << w->frameGeometry().width() << "x" << w->frameGeometry().height() << " at "
            << w->frameGeometry().x() << "," << w->frameGeometry().y() << (larger ? " (places saved larger)" : "");
        // The start-up splash has gone by the time the job is open.
        auto splashShown = [] {
            for (QWidget* t : QApplication::topLevelWidgets())
                if (qobject_cast<frmSplash*>(t) && t->isVisible())
                    return true;
            return false;
        };
        EXPECT_TRUE(WaitFor([&] { return !splashShown(); }, 8000)) << "the splash stays open";
        crawled.clear();
        // The menus' access keys once a service, in the fresh pass's first part.
        if (!larger && part == 0)
            ExpectMenuKeysOpenTheirItems(*w, mode);
        const QStringList share =
            crawlparts::PartOf(CommandOrder(*w, mode), crawlparts::Steps(crawlreach::RoadGroups()), part, parts);
        const auto stepHere = [&](const char* walkStep) { return share.contains(QLatin1String(walkStep)); };
        const QString passName = larger ? QStringLiteral("places saved larger") : QStringLiteral("fresh");
        std::cout << "[ part     ] mode " << mode << " " << passName.toStdString() << ": part " << part + 1 << " of "
                  << parts << ": " << share.join(QLatin1String(", ")).toStdString() << "\n";
        QStringList commands = share;
        commands.removeIf([](const QString& c) { return c.startsWith(QLatin1String("walk:")) || c.startsWith(QLatin1String("road:")); });
        QStringList roads;
        for (const QString& c : share)
            if (c.startsWith(QLatin1String("road:")))
                roads << c.mid(5);
        if (!commands.isEmpty()) {
            ASSERT_NO_FATAL_FAILURE(CrawlCommands(*w, mode, larger, commands));
        }
        // Edit > Job Information > Save As with the job changed.
        if (stepHere("walk:SaveAs")) {
            saveJobAs = true;
            ASSERT_NO_FATAL_FAILURE(CrawlCommands(*w, mode, larger, {QStringLiteral("mnuEditJobSettings")}));
            saveJobAs = false;
            EXPECT_FALSE(Globals().gJobDBPath.isEmpty()) << "no job open after Save As";
            if (crawlvalues::JudgedHere() && !larger) {
                ASSERT_NO_FATAL_FAILURE(JudgeJobCommentsKept(*w, mode));
            }
        }
        // Where the Coverage Manager is not the job's, its command is met
        // by its refusal and nothing opens.
        if (mode == ModeTV && !larger && stepHere("walk:CoverageRefused")) {
            QAction* cover = w->menuItem(QStringLiteral("mnuToolsCoverageManager"));
            ASSERT_TRUE(cover && cover->isVisible() && cover->isEnabled()) << "mode " << mode << ": no Coverage Manager item";
            const qsizetype before = answers->asked.size();
            cover->trigger();
            AwaitSettled();
            const QStringList said = answers->asked.mid(before);
            EXPECT_EQ(said, QStringList{QStringLiteral("This Vandrik Job does not support Coverage.")})
                << "mode " << mode << " mnuToolsCoverageManager";
            if (!said.isEmpty()) {
                EXPECT_EQ(answers->titles.last(), QStringLiteral("Job Error"));
            }
            const QWidget* coverage = w->findChild<QWidget*>(QStringLiteral("frmCoverage"));
            EXPECT_FALSE(coverage && coverage->isVisible()) << "mode " << mode << ": the Coverage Manager opened";
        }
        // The settings windows' ticks against what the program takes.
        if (!larger && stepHere("walk:Ticks")) {
            QStringList ticked;
            const QStringList faults = crawlticks::WalkOptionTicks(*w, mode, ticked);
            EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
            EXPECT_FALSE(ticked.isEmpty()) << "mode " << mode << ": no Options window showed a stored tick";
            std::cout << "[ ticks    ] mode " << mode << ": " << ticked.join(QLatin1String(", ")).toStdString() << "\n";
        }
        if (!roads.isEmpty()) {
            ASSERT_NO_FATAL_FAILURE(crawlreach::WalkRoads(
                *w, mode, [&](QWidget* t, const QString& road, bool tb) { Visit(t, road, larger || tb); },
                {[this](const QString& road) { return OkToWatch(road) ? okOffered[road] : std::set<QString>{}; },
                 [this](const QString& road, const std::set<QString>& pressed) {
                     okWatched.insert(pressed.begin(), pressed.end());
                     for (const QString& k : okOffered[road])
                         okWatched.insert(k);
                 }},
                roads));
        }
        // File > New Job over the changed job, Yes to saving it: the old job
        // saved to its own file, the new one built and open.
        if (mode == ModeFM && !larger && stepHere("walk:NewJob")) {
            ASSERT_NO_FATAL_FAILURE(WalkNewJobWizard(*w));
        }
        // The state the walk leaves is the whole walk's where the part ends
        // it, with the commands that close and replace the job.
        crawlreach::ExpectSkipsHold(mode, passName, share.contains(JobClosers().last()));
        // What only the whole walk can show (every window reached, every
        // command run) is judged over every part's record.
        crawlrecords::Write(mode, pass, part, parts,
                            {crawled, crawlcommands::WalkedKeys(*w, mode, crawled)});
        crawlvalues::SayKnownFaults();
        QStringList windows;
        for (const QString& c : crawled)
            if (c.startsWith(QLatin1String("frm")) || c.startsWith(QLatin1String("Frm")))
                windows << c;
        std::cout << "[ crawled  ] mode " << mode << (larger ? " places saved larger" : " fresh") << ": "
                  << windows.join(QLatin1String(", ")).toStdString() << "\n";
        if (!Globals().gJobDBPath.isEmpty())
            w->CloseJob(true);
    }
    std::cout << "[ skipped  ]";
    for (const auto& [key, why] : Skips())
        std::cout << " " << key.toStdString() << " (" << why.toStdString() << ");";
    std::cout << "\n";
}

}  // namespace

// A throw out of the walk ends it as a crash does: what was being done and
// what was not walked are said before the test reports the exception.
void CrawlSayingWhatIsLeft(const std::function<void()>& crawl)
{
    try {
        crawl();
    } catch (...) {
        std::cout << "\n[ threw    ] during: " << gStep << "[ not walked ] " << gLeft << std::flush;
        throw;
    }
}

namespace {

const char* ServiceName(int mode) { return mode == ModeFM ? "FM" : mode == ModeTV ? "TV" : "AM"; }

// A part of a service's walk: the service and the part's number.
class WindowCrawlPart : public WindowCrawl, public ::testing::WithParamInterface<std::tuple<int, int>> {};

// The parts each service's walk is split into, the build's one number for
// them (its test entries are made from it too).
constexpr int kParts = ORBALYX_CRAWL_PARTS;

}  // namespace

TEST_P(WindowCrawlPart, Walk)
{
    const auto [mode, part] = GetParam();
    crawlrecords::Clear(mode, part, kParts);
    CrawlSayingWhatIsLeft([&] { CrawlJob(mode, part, kParts); });
}
INSTANTIATE_TEST_SUITE_P(Crawl, WindowCrawlPart,
                         ::testing::Combine(::testing::Values(ModeFM, ModeTV, ModeAM), ::testing::Range(0, kParts)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                             return std::string(ServiceName(std::get<0>(info.param))) + "_" +
                                    std::to_string(std::get<1>(info.param) + 1) + "of" + std::to_string(kParts);
                         });

// Every part of a service's walk together: every window the service must
// reach was reached and every command of the main window was run (or is
// skipped with its reason), in each pass, by the records the parts left.
class WindowCrawlWhole : public ::testing::TestWithParam<int> {};
TEST_P(WindowCrawlWhole, Walked)
{
    const int mode = GetParam();
    for (int pass = 0; pass < 2; ++pass) {
        const QString name = pass ? QStringLiteral("places saved larger") : QStringLiteral("fresh");
        crawlrecords::Record whole;
        ASSERT_TRUE(crawlrecords::ReadAll(mode, pass, kParts, whole)) << "mode " << mode << " " << name.toStdString();
        crawlreach::ExpectReached(mode, whole.reached, name);
        // The keys are judged in the fresh pass alone, each window class once.
        crawlcommands::ExpectEveryCommandWalked(whole.walked, mode, name, crawlvalues::JudgedHere() && pass == 0);
    }
}
INSTANTIATE_TEST_SUITE_P(Crawl, WindowCrawlWhole, ::testing::Values(ModeFM, ModeTV, ModeAM),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(ServiceName(info.param)); });

// The parts of each service's walk share its commands and steps out: none
// taken twice, none left, in the walk's order.
class WindowCrawlParts : public WindowCrawl, public ::testing::WithParamInterface<int> {};
TEST_P(WindowCrawlParts, TakeEveryCommandOnceInOrder)
{
    frmMain* w = nullptr;
    ASSERT_NO_FATAL_FAILURE(w = StartWithJob(GetParam()));
    ASSERT_NE(w, nullptr);
    const QStringList commands = CommandOrder(*w, GetParam());
    ASSERT_GT(commands.size(), kParts);
    const QStringList steps = crawlparts::Steps(crawlreach::RoadGroups());
    for (const int parts : {kParts, 3, 7}) {
        QStringList walked;
        for (int part = 0; part < parts; ++part) {
            const QStringList share = crawlparts::PartOf(commands, steps, part, parts);
            EXPECT_FALSE(share.isEmpty()) << "part " << part + 1 << " of " << parts << " walks nothing";
            walked << share;
        }
        const auto isStep = [](const QString& c) { return c.startsWith(QLatin1String("walk:")) || c.startsWith(QLatin1String("road:")); };
        QStringList taken = walked;
        taken.removeIf([&](const QString& c) { return !isStep(c); });
        walked.removeIf(isStep);
        EXPECT_EQ(walked.join(QLatin1Char(',')).toStdString(), commands.join(QLatin1Char(',')).toStdString())
            << parts << " parts";
        taken.sort();
        QStringList every = steps;
        every.sort();
        EXPECT_EQ(taken.join(QLatin1Char(',')).toStdString(), every.join(QLatin1Char(',')).toStdString())
            << parts << " parts";
    }
    if (!Globals().gJobDBPath.isEmpty())
        w->CloseJob(true);
}
INSTANTIATE_TEST_SUITE_P(Crawl, WindowCrawlParts, ::testing::Values(ModeFM, ModeTV, ModeAM),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(ServiceName(info.param)); });

// The skip reasons the crawl cannot meet on its walk, held by the tree.
TEST(WindowCrawlSkips, TheMessageWindowIsShownByNoPartOfTheProgram) { crawlreach::ExpectTreeHoldsSkipReasons(); }
