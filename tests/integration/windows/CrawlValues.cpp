#include "tests/integration/windows/CrawlValues.h"
#include "tests/integration/windows/CrawlWholeText.h"

#include "tests/integration/windows/CrawlJudge.h"

#include "app/core/modErrorTrap.h"
#include "app/core/windows/NumberBox.h"
#include "components/tools/latlon/QVXLatLon.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QValidator>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <iostream>
#include <map>
#include <optional>

namespace crawlvalues {
namespace {

// No number, past any box's range, below and at zero: what a slip of the
// hand gives.
const QStringList& Values()
{
    static const QStringList v{QStringLiteral("-5"),   QStringLiteral("0"),   QString(),
                               QStringLiteral("1e309"), QStringLiteral("nan"), QStringLiteral("99999999")};
    return v;
}

// The window's own action, by caption, the first of them it shows.
const QStringList& Actions()
{
    static const QStringList a{QStringLiteral("OK"),     QStringLiteral("Apply"), QStringLiteral("Calculate"),
                               QStringLiteral("Compute"), QStringLiteral("Circle"), QStringLiteral("Run"),
                               QStringLiteral("Next")};
    return a;
}

// Boxes whose window takes a bad text silently, by "<class>/<box>/<text>":
// faults found and left, said at the end of the crawl so the list is seen.
const std::map<QString, QString>& KnownFaults()
{
    static const std::map<QString, QString> table{
    };
    return table;
}

// Windows the table is not typed into, with the reason.
const std::map<QString, QString>& NotJudged()
{
    static const std::map<QString, QString> table{
        {"frmEditShort", "its OK asks whether to commit the station to the job (a question, not a refusal), and the "
                         "commit closes the short list the walk reaches it from, so the walk after it loses that window"},
    };
    return table;
}

// Windows whose OK stores what they show into the settings and nothing
// else: a value their box declares it takes is pressed through that OK (the
// window closes), the window is opened again by its own road, the box is
// given back what it held, and the walk's last OK of it stores that again.
// Elsewhere an OK that takes a value makes something of it (a contour, a
// station, a study run) that no window gives back, so there only the
// refusals are pressed through OK.
const std::map<QString, QString>& TakenThroughOK()
{
    static const std::map<QString, QString> table{
        {"frmOptionsContour", "the contour options: OK stores them, opened again they show what is stored"},
        {"frmOptionsAMContour", "the AM contour options: OK stores them, opened again they show what is stored"},
        {"fieldwin::frmSetValues", "the field measurements' value steps: OK stores them"},
        {"frmSelectCity", "the city counts of the city choice: OK stores them"},
        {"frmOptionsMap", "the map options: OK stores them"},
        {"frmFolders", "the folders: OK stores them"},
    };
    return table;
}

// Windows not opened again once an action took a value and closed them,
// with the reason: the rest of their boxes is said not judged.
const std::map<QString, QString>& NotReopened()
{
    static const std::map<QString, QString> table{
        {"amstation::frmAMCreate",
         "the What-If station creator reads its power, tower and radial boxes as they are typed and its OK saves "
         "the station it shows into the job as a new What-If station, each press another: a value it takes is a "
         "station of the job the walk cannot take back (a -5 kW one is refused when the job is opened again)"},
    };
    return table;
}

// Windows that read their boxes as the user leaves them (a rate, a zoom
// taken as typed), with no action of the list, by "<class>", or one box of
// a window whose other boxes its action reads, by "<class>/<box key>": the
// judge types a text and leaves the box by Tab, as the user moves on to the
// next control.
const std::map<QString, QString>& ReadOnLeaving()
{
    static const std::map<QString, QString> table{
        {"frmOptionsGPS", "the rate is read as the user leaves its box, the receiver polled at it from then on"},
        {"frmHAAT/tbxSite", "the site's elevation is read as the user leaves its box; OK waits for a height computed "
                            "from it, and reads the heights"},
        {"frmDispZoom", "the zoom level is taken as typed where it is one, and read as the user leaves its box"},
        {"frmDrawing", "the arrow head and line weights are taken as typed where they are one, and read as the user "
                       "leaves each box"},
        {"frmCalcERP", "the HAAT computes as typed where it is one, and is read as the user leaves its box"},
    };
    return table;
}

// Boxes the judge reaches and types nothing into, by "<class>/<box key>",
// or "<class>" for each box of the window, with the reason: said in the log
// with the box. A box judged by no action of its window and named here by
// neither fails, naming window and box.
const std::map<QString, QString>& NamedUnjudged()
{
    static const std::map<QString, QString> table{
        {"frmPrint", "Print reads the copies and the scale and sends the map to the printer, closing the window: "
                     "the walk prints nothing"},
        {"frmWhatIf", "Add and Replace save the station shown into the job as a What-If station, each press another: "
                      "a value taken is a station of the job the walk cannot take back"},
        {"frmUnitConvert", "converted as typed, each change shown at once: any number converts, and a text that is "
                           "none shows \"Enter a number.\" in place of the results"},
        {"frmExportLayers", "read by OK and Preview, which stay disabled until a layer is ticked (the walk ticks "
                            "none); a box left holding a text they would refuse is not stored"},
        {"frmAutoScanContour", "the site and ERP are read by Scan, which runs the scan over the database's "
                               "stations; the walk runs no scan"},
        {"frmAutoScanContourTranslator", "the site and ERP are read by Scan, which runs the scan over the database's "
                                         "stations; the walk runs no scan"},
        {"fieldwin::frmImport", "the columns are read by Open..., which asks for the file to import; the walk "
                                "imports no file"},
        {"frmSrchBasic/tbxChan", "the channel is read by Search, which hides the window for the results of a "
                                 "search of the database"},
        {"frmMouseContour", "its boxes are read as the map is clicked, the contour drawn around the point clicked; "
                            "the walk clicks no point of the map while the window is open"},
        {"frmEditFind/tbxFind", "the text searched for: any text is searched for"},
        {"frmEditFind/lstFields#1", "the field searched in: an editable list of the table's field names"},
        {"frmEditSortby/lstFields#0", "the field sorted by: an editable list of the table's field names"},
        {"frmTest", "the in-house test window: each of its runs starts a study of its own"},
        {"frmWGask", "its boxes are read by Run New Analysis..., which starts the white/gray study"},
        {"frmFM_DU", "Calculate refuses until both stations are chosen, which the walk does not do"},
        {"frmTV6Int", "Calculate refuses until a TV station and an FM station are chosen, which the walk does not do"},
    };
    return table;
}

// Why the box is not judged, where the judge's list names it.
std::optional<QString> NamedReason(const QString& klass, const QString& key)
{
    const auto& named = NamedUnjudged();
    if (const auto it = named.find(klass + QLatin1Char('/') + key); it != named.end())
        return it->second;
    if (const auto it = named.find(klass); it != named.end())
        return it->second;
    return std::nullopt;
}

// A box judged by nothing: said with its reason where the list names it,
// else a fault naming window and box.
void SayUnjudged(const QString& where, const QString& klass, const QLineEdit* e, const QString& why)
{
    const QString key = crawljudge::KeyOf(e);
    const QString box = QStringLiteral("box ") + key + QStringLiteral(" \"") + crawljudge::CaptionOf(e) + QLatin1Char('"');
    if (const auto reason = NamedReason(klass, key))
        std::cout << "[ box named ] " << where.toStdString() << ": " << box.toStdString() << ": "
                  << reason->toStdString() << "\n";
    else
        ADD_FAILURE() << where.toStdString() << ": " << box.toStdString() << " is judged by no action: "
                      << why.toStdString() << "; the judge's list of boxes not judged does not name it";
}

// Windows opened again after an action took a value and closed them, at
// most: each reopening goes on past the value that closed it, so the table
// of a window ends well before this; past it the rest is said not judged.
constexpr int kMostReopenings = 24;

// Where the judge of a window class stands: the box and value to go on
// with once the window is opened again, and the boxes whose value the
// closing action took with what they held before it.
struct Progress {
    bool started = false;
    bool done = false;
    QString boxKey;
    qsizetype boxIndex = 0;
    int value = 0;
    std::vector<std::pair<QString, QString>> taken;
    // What each box held when the window came first, by key: given back on
    // each reopening, so that a box the window moved with a taken one (a
    // bound that pushes its neighbours) is put back too.
    std::vector<std::pair<QString, QString>> first;
    // Something was given back: the window's OK stores it at the end.
    bool gaveBack = false;
    int reopened = 0;
    std::set<QString> outputs;
    std::set<QString> refusedAnyway;
    QString where;
};

std::map<QString, Progress>& Progresses()
{
    static std::map<QString, Progress> progress;
    return progress;
}

// A judge left its window closed by a taken value since it was last asked.
bool& LeftOpenEnded()
{
    static bool left = false;
    return left;
}

std::string ErrorLogNow()
{
    std::ifstream in(modErrorTrap::ErrorLogPath());
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string>& Trapped()
{
    static std::vector<std::string> trapped;
    return trapped;
}

std::set<QString>& TrappedMessages()
{
    static std::set<QString> told;
    return told;
}

// The window classes judged in this run.
std::set<QString>& Judged()
{
    static std::set<QString> judged;
    return judged;
}

std::set<QString>& Met()
{
    static std::set<QString> met;
    return met;
}

// The window classes whose untyped boxes were looked at.
std::set<QString>& NotTypedLookedAt()
{
    static std::set<QString> seen;
    return seen;
}

void Settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    QApplication::processEvents();
}

// Windows whose boxes are read by an action of a caption of its own, by "<class>".
const std::map<QString, QString>& OwnActions()
{
    static const std::map<QString, QString> table{
        {"underlaywin::frmCreate", "Save"},
    };
    return table;
}

// A small bitmap of the walk's own, made once in a folder that lives as long as the walk: a
// window that reads its boxes only once it has a picture to register is given it.
QString WalksBitmap()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString p = folder.filePath(QStringLiteral("walk.bmp"));
        QImage picture(6, 4, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        picture.save(p, "BMP");
        return p;
    }();
    return path;
}

// What a window is given before its boxes are judged, by "<class>": what its action asks for
// first, before it reads a box.
const std::map<QString, std::function<void(QWidget*)>>& Readied()
{
    static const std::map<QString, std::function<void(QWidget*)>> table{
        {"underlaywin::frmCreate",
         [](QWidget* window) {
             // The first line box is the bitmap's file; the corners are the place controls'.
             for (QLineEdit* e : window->findChildren<QLineEdit*>())
                 if (!qobject_cast<QVXLatLon*>(e->parentWidget())) {
                     e->setText(WalksBitmap());
                     return;
                 }
         }},
    };
    return table;
}

QAbstractButton* ActionOf(QWidget* window, QString* caption)
{
    if (const auto own = OwnActions().find(crawljudge::ClassOf(window)); own != OwnActions().end()) {
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
            if (b->isVisible() && b->isEnabled() && b->text().remove(QLatin1Char('&')).trimmed() == own->second) {
                *caption = own->second;
                return b;
            }
        return nullptr;
    }
    for (const QString& c : Actions())
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
            if (b->isVisible() && b->isEnabled() && b->text().remove(QLatin1Char('&')).trimmed() == c) {
                *caption = c;
                return b;
            }
    return nullptr;
}

// The action a box is read by: a window of two calculators, each in its
// frame with its own Calculate, reads a box by the Calculate of the nearest
// frame around it; any other window by its own action.
QAbstractButton* ActionFor(QLineEdit* e, QWidget* window, QString* caption)
{
    for (QWidget* p = e->parentWidget(); p && p != window; p = p->parentWidget())
        for (QAbstractButton* b : p->findChildren<QAbstractButton*>())
            if (b->isVisible() && b->isEnabled() && b->text().remove(QLatin1Char('&')).trimmed() == QLatin1String("Calculate")) {
                *caption = QStringLiteral("Calculate");
                return b;
            }
    return ActionOf(window, caption);
}

using crawljudge::CaptionOf;
using crawljudge::ClassOf;
using crawljudge::KeyOf;
using crawljudge::TextBoxes;

// A message names the box where it holds its caption (or, for a box with no
// caption beside it, its name).
bool Names(const QString& message, const QString& objectName, const QString& caption)
{
    if (!caption.isEmpty())
        return message.contains(caption, Qt::CaseInsensitive);
    return !objectName.isEmpty() && message.contains(objectName, Qt::CaseInsensitive);
}

void Type(QLineEdit* e, const QString& text)
{
    QPointer<QLineEdit> box(e);
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(e, &in);
    if (!box)
        return;
    e->selectAll();
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(e, &del);
    for (const QChar c : text) {
        if (!box)
            return;
        QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(e, &k);
    }
}

}  // namespace

QStringList PlaceDatumFaults(QWidget* window, const QString& where)
{
    QStringList faults;
    for (const QVXLatLon* place : window->findChildren<QVXLatLon*>()) {
        if (!place->isVisible())
            continue;
        const QString named = where + QStringLiteral(": place control ") + place->objectName();
        const QLabel* label = place->lblDatum;
        const QString wanted = place->GetDatum() == Datum::NAD27 ? QStringLiteral("(NAD 27)") : QStringLiteral("(NAD 83)");
        if (!place->DatumTold() || !label || !label->isVisible() || label->text() != wanted) {
            faults << named + QStringLiteral(" names no datum (shows \"") + (label ? label->text() : QString()) +
                          QStringLiteral("\")");
            continue;
        }
        // The row seen whole: inside the control, and the control inside what holds it.
        const QRect seen = label->geometry();
        const QRect text(seen.topLeft(), QSize(label->fontMetrics().horizontalAdvance(label->text()), label->fontMetrics().height()));
        const QWidget* holder = place->parentWidget();
        if (!place->rect().contains(text) || (holder && !holder->rect().contains(place->geometry())))
            faults << named + QStringLiteral(" shows its datum cut (row %1 in a control of %2, held in %3)")
                                  .arg(QStringLiteral("%1x%2+%3+%4").arg(text.width()).arg(text.height()).arg(text.x()).arg(text.y()),
                                       QStringLiteral("%1x%2").arg(place->width()).arg(place->height()),
                                       holder ? QStringLiteral("%1x%2").arg(holder->width()).arg(holder->height()) : QString());
    }
    return faults;
}

bool JudgedHere()
{
    const char* screen = std::getenv("ORBALYX_TEST_SCREEN");
    return screen && QLatin1String(screen) == QLatin1String("1280x800");
}

bool JudgeBadNumbers(QWidget* window, const QString& where, const QList<QLineEdit*>& given,
                     const QStringList& asked)
{
    QPointer<QWidget> win(window);
    const QString klass = ClassOf(window);
    // A box read as it is left is judged after the boxes its window's
    // action reads: taking a value there may hold the action back (a new
    // site waits for a height typed after it).
    QList<QLineEdit*> boxes = given;
    std::stable_partition(boxes.begin(), boxes.end(), [&](const QLineEdit* e) {
        return !ReadOnLeaving().count(klass + QLatin1Char('/') + KeyOf(e));
    });
    // Once per window class, whichever road opened it: the table is the
    // box's. A window an action closed is opened again by its road and the
    // judge goes on where it stood.
    Progress& progress = Progresses()[klass];
    if (boxes.isEmpty() || progress.done)
        return true;
    Judged().insert(klass);
    if (const auto left = NotJudged().find(klass); left != NotJudged().end()) {
        progress.done = true;
        std::cout << "[ not judged ] " << where.toStdString() << ": " << left->second.toStdString() << "\n";
        return true;
    }
    const bool again = progress.started;
    if (again) {
        ++progress.reopened;
        std::cout << "[ reopened ] " << where.toStdString() << ": the values go on from box "
                  << progress.boxKey.toStdString() << ", value " << progress.value << "\n";
    }
    if (progress.reopened > kMostReopenings) {
        progress.done = true;
        ADD_FAILURE() << where.toStdString() << ": opened again " << kMostReopenings
                      << " times and the values still close it; from box " << progress.boxKey.toStdString()
                      << " on not judged";
        return true;
    }
    progress.started = true;
    progress.where = where;
    // Whatever way the judge leaves the window, it is done with it, unless
    // it stopped at a value that closed it.
    struct Finish {
        Progress& progress;
        bool goesOn = false;
        ~Finish()
        {
            if (!goesOn)
                progress.done = true;
        }
    } finish{progress};
    // What the last closing action took, given back as the user types the
    // old value again; the window's OK at the end stores it.
    if (!again)
        for (QLineEdit* e : boxes)
            progress.first.emplace_back(KeyOf(e), e->text());
    if (!progress.taken.empty())
        for (const auto& [key, original] : progress.first)
            for (QLineEdit* e : boxes)
                if (KeyOf(e) == key && e->text() != original && e->isVisible() && e->isEnabled() && !e->isReadOnly()) {
                    std::cout << "[ given back ] " << where.toStdString() << ": box " << key.toStdString()
                              << " opened again holding \"" << e->text().toStdString() << "\", given back \""
                              << original.toStdString() << "\"\n";
                    Type(e, original);
                    if (e->text() != original)
                        e->setText(original);
                    // Left as the user leaves it, so the window takes it.
                    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
                    QApplication::sendEvent(e, &out);
                    Settle(20);
                    progress.gaveBack = true;
                }
    progress.taken.clear();
    if (const auto readied = Readied().find(klass); readied != Readied().end())
        readied->second(win);
    // A window the action opens (a result, a file to choose) is taken as the
    // text taken, and closed so the walk goes on.
    QPointer<QWidget> modalAtStart(QApplication::activeModalWidget());
    bool opened = false;
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* m = QApplication::activeModalWidget();
        if (!m || m == win || m == modalAtStart || !m->isVisible())
            return;
        opened = true;
        if (auto* d = qobject_cast<QDialog*>(m))
            d->reject();
        else
            m->close();
    });
    watch.start();
    // A box the window's action fills (a computed bearing, a result) is an
    // output, not an input: the action pressed once on what the window
    // holds shows which. OK and Next end the window's page, so only the
    // actions that stay (Calculate, Compute, Apply, Circle, Run) are pressed so.
    std::set<QString>& outputs = progress.outputs;
    std::set<QString>& refusedAnyway = progress.refusedAnyway;
    // A window that reads its boxes as they are left has no action to
    // press on what it holds.
    const bool leavingWindow = ReadOnLeaving().count(klass) > 0;
    if (!again && !leavingWindow) {
        QString action;
        QPointer<QAbstractButton> act(ActionOf(win, &action));
        if (act && action != QLatin1String("OK") && action != QLatin1String("Next")) {
            std::map<const QLineEdit*, QString> held;
            for (QLineEdit* e : boxes)
                held[e] = e->text();
            QList<QPointer<QLineEdit>> guarded(boxes.begin(), boxes.end());
            const qsizetype from = asked.size();
            const std::size_t logged = ErrorLogNow().size();
            act->click();
            Settle(40);
            const std::string log = ErrorLogNow();
            const std::string trapped = log.size() > logged ? log.substr(logged) : std::string();
            if (!trapped.empty()) {
                Trapped().push_back(trapped);
                for (const QString& m : asked.mid(from))
                    TrappedMessages().insert(m);
                if (trapped.find("Error Number:") != std::string::npos || trapped.find("ERate:") != std::string::npos) {
                    const QString key = klass + QStringLiteral("/(as opened)/") + action;
                    const QString said = where + QStringLiteral(": ") + action +
                                         QStringLiteral(" on what the window holds as opened ended in a trapped error: ") +
                                         QString::fromStdString(trapped).trimmed().section(QLatin1Char('\n'), 0, 0);
                    if (const auto known = KnownFaults().find(key); known != KnownFaults().end()) {
                        Met().insert(key);
                        std::cout << "[ known value fault ] " << said.toStdString() << " (" << known->second.toStdString()
                                  << ")\n";
                    } else {
                        ADD_FAILURE() << said.toStdString() << " [key " << key.toStdString() << "]";
                    }
                }
            }
            if (!win || !win->isVisible()) {
                finish.goesOn = true;
                LeftOpenEnded() = true;
                return false;
            }
            // What the action says with the window as it is (no station
            // chosen yet) is not about any box.
            for (const QString& m : asked.mid(from))
                refusedAnyway.insert(m);
            for (const QPointer<QLineEdit>& e : guarded)
                if (e && e->text() != held[e.data()]) {
                    outputs.insert(KeyOf(e));
                    std::cout << "[ output box ] " << where.toStdString() << ": " << KeyOf(e).toStdString()
                              << " filled by " << action.toStdString() << ", not judged\n";
                }
        }
    }
    // The box to go on with: by its key, else by its place.
    qsizetype from = 0;
    if (again) {
        from = std::min(progress.boxIndex, boxes.size());
        for (qsizetype i = 0; i < boxes.size(); ++i)
            if (KeyOf(boxes[i]) == progress.boxKey)
                from = i;
    }
    for (qsizetype at = from; at < boxes.size(); ++at) {
        QLineEdit* e = boxes[at];
        QPointer<QLineEdit> box(e);
        if (!win || !win->isVisible())
            return false;
        const int firstValue = again && at == from ? progress.value : 0;
        if (!box || !e->isVisible() || !e->isEnabled() || e->isReadOnly() || outputs.count(KeyOf(e)))
            continue;
        if (const auto text = TextBoxes().find(klass + QLatin1Char('/') + KeyOf(e)); text != TextBoxes().end()) {
            std::cout << "[ not judged ] " << where.toStdString() << ": box " << KeyOf(e).toStdString() << ": "
                      << text->second.toStdString() << "\n";
            continue;
        }
        const bool leaving = leavingWindow || ReadOnLeaving().count(klass + QLatin1Char('/') + KeyOf(e)) > 0;
        QString action = QStringLiteral("leaving the box");
        QAbstractButton* button = leaving ? nullptr : ActionOf(win, &action);
        if (!button && !leaving) {
            // The boxes of a window that shows none of the actions are said
            // with the buttons it shows, each named in the judge's list with
            // its reason or failed.
            QStringList shown;
            for (const QAbstractButton* b : win->findChildren<QAbstractButton*>())
                if (b->isVisible() && qobject_cast<const QPushButton*>(b) && !b->text().isEmpty())
                    shown << b->text().remove(QLatin1Char('&'));
            SayUnjudged(where, klass, e,
                        QStringLiteral("the window shows none of the actions (") + Actions().join(QStringLiteral(", ")) +
                            QStringLiteral("), its buttons ") + shown.join(QStringLiteral(", ")));
            continue;
        }
        const QString before = e->text();
        // A box that says what it takes names its caption in its refusal;
        // the range it must keep is the judge's own for that caption, and
        // for a box the judge's table does not hold (a fault of its own,
        // named with the window's ranges), its declared one.
        const auto declaredBox = numberbox::DeclaredOf(e);
        const QString caption = declaredBox ? declaredBox->boxName : CaptionOf(e);
        const auto judged = crawljudge::RangeOf(e);
        const std::optional<numberbox::Declared> declared =
            judged ? std::optional<numberbox::Declared>(numberbox::Declared{
                         caption, {judged->least, judged->most, judged->aboveLeast, judged->whole}})
                   : declaredBox;
        const QString boxKey = KeyOf(e);
        const QString named = caption.isEmpty() ? boxKey : QLatin1Char('"') + caption + QLatin1Char('"');
        if (!again || at != from)
            std::cout << "[ box judged ] " << where.toStdString() << ": box " << boxKey.toStdString() << " "
                      << named.toStdString() << " by " << action.toStdString() << "\n";
        // The values the box was judged on, and those its action refused
        // whatever the box held: a box of none judged is named or fails.
        int judgedValues = 0;
        QStringList refusedWhatever;
        for (int v = firstValue; v < Values().size(); ++v) {
            const QString& value = Values()[v];
            if (!win || !win->isVisible())
                return false;
            if (!box)
                break;
            QPointer<QAbstractButton> act(leaving ? nullptr : ActionFor(e, win, &action));
            if (!act && !leaving)
                break;
            // A value the box declares it takes, pressed through an OK (or
            // Next) that ends the window, is stored or made into something
            // for the rest of the walk (a search range of 0 finds no
            // station): only a window whose OK stores settings the walk
            // gives back takes it so; elsewhere the refusals are judged.
            if (declared && !numberbox::Refusal(value, declared->boxName, declared->range) &&
                (action == QLatin1String("Next") ||
                 (action == QLatin1String("OK") && !TakenThroughOK().count(klass))))
                continue;
            // A box left holding what it held was not edited: the window
            // reads nothing as it is left.
            if (leaving && e->text() == value)
                continue;
            Type(e, value);
            if (!box)
                break;
            // The box's own keys refused it: judged by them.
            if (e->text() != value) {
                ++judgedValues;
                e->setText(before);
                continue;
            }
            const QString key = klass + QLatin1Char('/') + boxKey + QLatin1Char('/') + value;
            const QString said = where + QStringLiteral(": box ") + named + QStringLiteral(" given \"") + value +
                                 QStringLiteral("\" then ") + action;
            // What the box is and what its validator makes of the text are
            // taken before the action: an OK may close the window and delete
            // the box with it.
            const QString objectName = e->objectName();
            bool validByBox = false;
            if (const QValidator* v = e->validator()) {
                QString t = value;
                int pos = 0;
                validByBox = v->validate(t, pos) == QValidator::Acceptable;
            }
            const qsizetype from = asked.size();
            const std::size_t logged = ErrorLogNow().size();
            opened = false;
            // A window whose OK stores its settings is judged by what it stored as well as by
            // what it said: a refusal by name with the setting written all the same, or a text
            // taken and stored as another number, is what the user meets when the window is
            // opened again, or in the program that reads the setting.
            const bool watchStored = !leaving && declared && action == QLatin1String("OK") && TakenThroughOK().count(klass);
            const std::map<QString, QString> storedBefore =
                watchStored ? crawlwholetext::StoredSettings() : std::map<QString, QString>{};
            if (leaving) {
                QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
                QApplication::sendEvent(e, &out);
            } else {
                act->click();
            }
            Settle(40);
            const QStringList told = asked.mid(from);
            // A trapped error the text led to is the text's fault, said here
            // with the box (the walk's own check of the log leaves it aside).
            const std::string log = ErrorLogNow();
            const std::string trapped = log.size() > logged ? log.substr(logged) : std::string();
            if (!trapped.empty())
                Trapped().push_back(trapped);
            const bool trappedError = trapped.find("Error Number:") != std::string::npos ||
                                      trapped.find("ERate:") != std::string::npos;
            bool naming = false;
            for (const QString& m : told)
                naming = naming || Names(m, objectName, caption);
            QString fault;
            if (trappedError) {
                for (const QString& m : told)
                    TrappedMessages().insert(m);
                QString line = QString::fromStdString(trapped).trimmed();
                line = line.section(QLatin1Char('\n'), 0, 0);
                fault = QStringLiteral("ended in a trapped error: ") + line.section(QLatin1Char(' '), 2);
            } else if (!told.isEmpty() && !naming &&
                std::all_of(told.begin(), told.end(), [&](const QString& m) { return refusedAnyway.count(m) > 0; })) {
                // The action refuses before it reads the box: the box is
                // not judged by it.
                std::cout << "[ not judged ] " << said.toStdString() << ": " << action.toStdString()
                          << " refuses whatever the box holds: " << told.join(QStringLiteral(" | ")).toStdString()
                          << "\n";
                refusedWhatever << told;
                if (box)
                    e->setText(before);
                continue;
            } else if (declared) {
                const bool refuse = numberbox::Refusal(value, declared->boxName, declared->range).has_value();
                if (refuse && told.isEmpty())
                    fault = QStringLiteral("taken without a word") +
                            (opened ? QStringLiteral(" (a window opened)")
                                    : !win || !win->isVisible() ? QStringLiteral(" (the window closed)") : QString());
                else if (refuse && !naming)
                    fault = QStringLiteral("refused without naming the box: ") + told.join(QStringLiteral(" | "));
                else if (!refuse && !told.isEmpty() && naming)
                    fault = QStringLiteral("refused though it lies in the box's own range: ") +
                            told.join(QStringLiteral(" | "));
                else if (!refuse && told.isEmpty() && box && e->text() != value)
                    fault = QStringLiteral("taken without a word as \"") + e->text() + QLatin1Char('"');
                if (fault.isEmpty() && watchStored && (refuse || told.isEmpty()))
                    fault = crawlwholetext::JudgeStored(storedBefore, crawlwholetext::StoredSettings(), value, before, refuse);
            } else if (!told.isEmpty()) {
                if (!naming)
                    fault = QStringLiteral("refused without naming the box: ") + told.join(QStringLiteral(" | "));
            } else {
                // Taken: exactly what was typed, and valid for the box's own validator.
                const bool valid = validByBox;
                if (box && e->text() != value)
                    fault = QStringLiteral("taken without a word as \"") + e->text() + QLatin1Char('"');
                else if (!valid)
                    fault = QStringLiteral("taken without a word") +
                            (opened ? QStringLiteral(" (a window opened)")
                                    : !win || !win->isVisible() ? QStringLiteral(" (the window closed)") : QString());
            }
            ++judgedValues;
            if (!fault.isEmpty()) {
                const auto known = KnownFaults().find(key);
                if (known != KnownFaults().end()) {
                    Met().insert(key);
                    std::cout << "[ known value fault ] " << said.toStdString() << ": " << fault.toStdString() << " ("
                              << known->second.toStdString() << ") [key " << key.toStdString() << "]\n";
                } else {
                    ADD_FAILURE() << said.toStdString() << ": " << fault.toStdString() << " [key " << key.toStdString()
                                  << "]";
                }
            }
            if (box) {
                e->setText(before);
                // Left again holding what it held, so the window reads that.
                if (leaving && !before.trimmed().isEmpty()) {
                    Type(e, before);
                    if (box && e->text() != before)
                        e->setText(before);
                    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
                    if (box)
                        QApplication::sendEvent(e, &out);
                    Settle(20);
                }
            }
            // The action took the value and closed the window: opened again
            // by its road, it goes on with the next value, the box given
            // back what it held.
            if (!win || !win->isVisible()) {
                if (const auto left = NotReopened().find(klass); left != NotReopened().end()) {
                    progress.done = true;
                    std::cout << "[ not judged ] " << where.toStdString() << ": closed by " << action.toStdString()
                              << " on \"" << value.toStdString() << "\" in box " << boxKey.toStdString()
                              << "; not opened again, the boxes after it are not judged: " << left->second.toStdString()
                              << "\n";
                    return false;
                }
                progress.boxKey = boxKey;
                progress.boxIndex = at;
                progress.value = v + 1;
                progress.taken.emplace_back(boxKey, before);
                finish.goesOn = true;
                LeftOpenEnded() = true;
                return false;
            }
        }
        if (box && firstValue == 0 && judgedValues == 0 && !refusedWhatever.isEmpty()) {
            refusedWhatever.removeDuplicates();
            SayUnjudged(where, klass, e,
                        action + QStringLiteral(" refuses whatever the box holds: ") +
                            refusedWhatever.join(QStringLiteral(" | ")));
        }
    }
    progress.done = true;
    // What was given back stored by the window's own OK, as a user puts a
    // setting back.
    if (progress.gaveBack && win && win->isVisible()) {
        QString action;
        QPointer<QAbstractButton> ok(ActionOf(win, &action));
        if (ok && action == QLatin1String("OK")) {
            const qsizetype told = asked.size();
            std::cout << "[ given back ] " << where.toStdString() << ": OK stores what the window was opened with\n";
            ok->click();
            Settle(40);
            if (win && win->isVisible()) {
                const QString said = where + QStringLiteral(": OK refused what the window was opened with, given back: ") +
                                     asked.mid(told).join(QStringLiteral(" | "));
                if (TakenThroughOK().count(klass))
                    ADD_FAILURE() << said.toStdString();
                else
                    std::cout << "[ not given back ] " << said.toStdString() << "\n";
            }
        }
    }
    return win && win->isVisible();
}

void ForgetJudgedWindows()
{
    Progresses().clear();
    Judged().clear();
    Met().clear();
    NotTypedLookedAt().clear();
}

void SayBoxesNotTyped(QWidget* window, const QString& where, const QList<QLineEdit*>& typed,
                      const std::function<bool(const QLineEdit*)>& left)
{
    const QString klass = ClassOf(window);
    if (!NotTypedLookedAt().insert(klass).second)
        return;
    for (const QLineEdit* e : window->findChildren<QLineEdit*>()) {
        if (!e->isVisible() || !e->isEnabled() || e->isReadOnly() || e->echoMode() != QLineEdit::Normal ||
            qobject_cast<QAbstractSpinBox*>(e->parentWidget()) || typed.contains(const_cast<QLineEdit*>(e)) ||
            TextBoxes().count(klass + QLatin1Char('/') + KeyOf(e)) || (left && left(e)))
            continue;
        SayUnjudged(where, klass, e,
                    QStringLiteral("it holds \"") + e->text() +
                        QStringLiteral("\", no number, and its window declares it no number box"));
    }
}

bool TakeLeftOpenEnded()
{
    const bool left = LeftOpenEnded();
    LeftOpenEnded() = false;
    return left;
}

bool Resuming(const QWidget* window)
{
    const auto it = Progresses().find(ClassOf(window));
    return it != Progresses().end() && it->second.started && !it->second.done;
}

std::vector<std::string> TakeTrappedWhileJudging()
{
    std::vector<std::string> out;
    out.swap(Trapped());
    return out;
}

bool ToldOfATrappedError(const QString& message)
{
    return TrappedMessages().count(message) > 0;
}

void SayKnownFaults()
{
    // A window an action closed and no road opened again: its later boxes
    // were not judged.
    for (const auto& [klass, progress] : Progresses())
        if (progress.started && !progress.done)
            ADD_FAILURE() << progress.where.toStdString() << ": closed by a value it took and not opened again; from box "
                          << progress.boxKey.toStdString() << " value " << progress.value << " on not judged";
    // Only the rows of windows judged in this run: the others belong to
    // another service's walk.
    for (const auto& [key, reason] : KnownFaults())
        if (!Met().count(key) && Judged().count(key.section(QLatin1Char('/'), 0, 0)))
            std::cout << "[ value fault not met ] " << key.toStdString() << " (" << reason.toStdString() << ")\n";
}

}  // namespace crawlvalues
