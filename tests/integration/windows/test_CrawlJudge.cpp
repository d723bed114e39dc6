// The crawl's judge on small windows made here, one fault planted in each:
// each must fail the judge, by the name of the window, the control and the
// input, and the same window without the fault must pass. A judge made more
// lenient (a refusal that does not name its box counted as one, a leftover
// of a class it does not look for) is caught here, where no window of the
// program with that fault need exist.
#include "tests/integration/windows/CrawlJudge.h"
#include "tests/integration/windows/CrawlKeeps.h"
#include "tests/integration/windows/CrawlStudy.h"
#include "tests/integration/windows/CrawlValues.h"
#include "tests/integration/windows/WindowManagerSession.h"
#include "tests/testmain/CaughtFailures.h"
#include "tests/testmain/GoneTogether.h"

#include "app/contours/ContourEngine.h"
#include "app/core/StoredFlags.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/windows/LinkedControls.h"
#include "app/core/windows/NumberBox.h"
#include "app/draw/windows/frmLabel.h"
#include "app/options/frmSelectCity.h"
#include "platform/db/Database.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <thread>
#include <tuple>
#include <utility>

#include <unistd.h>

using testmain::FailuresOf;

namespace {

// The messages the program would show, each recorded, none shown.
class Told final : public MsgBoxService {
public:
    int Show(const QString& text, int buttons, const QString&) override
    {
        asked << text;
        return MsgBoxDefaultAnswer(buttons);
    }
    QStringList asked;
};

// True when one of `faults` holds every one of `names`.
bool Names(const QStringList& faults, const QStringList& names)
{
    for (const QString& f : faults)
        if (std::all_of(names.begin(), names.end(), [&](const QString& n) { return f.contains(n); }))
            return true;
    return false;
}

// A small window: a caption, a box beside it and an OK, laid out.
struct BoxWindow {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QLineEdit* box = nullptr;
    QPushButton* ok = nullptr;
    BoxWindow(const QString& name, const QString& caption, const QString& text)
    {
        window->setObjectName(name);
        window->setWindowTitle(name);
        auto* layout = new QVBoxLayout(window.get());
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(caption + QLatin1Char(':')));
        box = new QLineEdit(text);
        box->setObjectName(QStringLiteral("tbxCount"));
        row->addWidget(box);
        layout->addLayout(row);
        ok = new QPushButton(QStringLiteral("OK"));
        layout->addWidget(ok);
        window->show();
        QApplication::processEvents();
    }
};

class CrawlJudge : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string why = WhyNoWindowManager();
        if (!why.empty())
            GTEST_SKIP() << "needs Xvfb with openbox: " << why;
        told = std::make_shared<Told>();
        previous = SetMsgBoxService(told);
    }
    void TearDown() override
    {
        if (told)
            SetMsgBoxService(previous);
    }
    std::shared_ptr<Told> told;
    std::shared_ptr<MsgBoxService> previous;
};

// A slider whose key filter hands the key it swapped back to the slider, as
// the range slider's once did.
class SwapsKeys final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_PageUp) {
            QKeyEvent swapped(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
            QApplication::sendEvent(o, &swapped);
            return true;
        }
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_PageDown) {
            QKeyEvent swapped(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
            QApplication::sendEvent(o, &swapped);
            return true;
        }
        return false;
    }
};

// A handler planted on one kind of event of the object it is installed on:
// `act` runs as the event comes, and the event is taken where it says so.
class OnEvent final : public QObject {
public:
    OnEvent(QObject* owner, QEvent::Type type, std::function<bool(QObject*, QEvent*)> act)
        : QObject(owner), type_(type), act_(std::move(act))
    {
    }
    bool eventFilter(QObject* o, QEvent* e) override { return e->type() == type_ && act_(o, e); }

private:
    QEvent::Type type_;
    std::function<bool(QObject*, QEvent*)> act_;
};

// Installs on `on` a handler of `key`'s presses, owned by `owner`: `act`
// runs, and the key is taken where it says so.
void OnKey(QObject* owner, QObject* on, Qt::Key key, std::function<bool()> act)
{
    on->installEventFilter(new OnEvent(owner, QEvent::KeyPress, [key, act = std::move(act)](QObject*, QEvent* e) {
        return static_cast<QKeyEvent*>(e)->key() == key && act();
    }));
}

// One fault planted in a small window of its own, judged by JudgeInput:
// planted, it must be named by the window, the control and the input; the
// same window without it passes. `make` lays out the controls (owning what
// it plants by the window) and gives what is to be seen of the window once
// shown and once judged.
struct Looks {
    std::function<void()> shown;
    std::function<void()> judged;
};
struct PlantedCase {
    const char* name;
    const char* window;
    std::function<Looks(QWidget& window, QVBoxLayout* layout, bool planted, Told& told)> make;
    QStringList named;
};

// The records the caller counts, over a state the window's handler changes:
// the counts (and the questions the program asked) are the judge's from
// now until the case ends.
template <typename State>
std::shared_ptr<State> CountRecords(State initial, std::function<std::map<QString, long>(const State&)> count, Told& told)
{
    auto state = std::make_shared<State>(std::move(initial));
    crawljudge::SetRecordCounts([state, count] { return count(*state); }, [&told] { return long(told.asked.size()); });
    return state;
}

QLineEdit* NameBox(QVBoxLayout* layout)
{
    auto* e = new QLineEdit(QStringLiteral("Mast 12"));
    e->setObjectName(QStringLiteral("txtName"));
    layout->addWidget(e);
    return e;
}

// The job's comments in a multi-line box, and the look that they are kept.
std::pair<QPlainTextEdit*, Looks> Comments(QVBoxLayout* layout)
{
    const QString text = QStringLiteral("First line of the job's comments\nSecond line\nThird");
    auto* box = new QPlainTextEdit(text);
    box->setObjectName(QStringLiteral("tbxComments"));
    layout->addWidget(box);
    return {box, Looks{{}, [box, text] { EXPECT_EQ(box->toPlainText(), text); }}};
}

QListWidget* StationList(QVBoxLayout* layout)
{
    auto* l = new QListWidget;
    l->setObjectName(QStringLiteral("lstStations"));
    for (int i = 0; i < 40; ++i)
        l->addItem(QStringLiteral("K%1FM").arg(i, 3, 10, QLatin1Char('0')));
    l->setFixedHeight(90);
    layout->addWidget(l);
    return l;
}

// Two choices of one exclusive set, the first chosen.
std::pair<QRadioButton*, QRadioButton*> DatumChoices(QVBoxLayout* layout)
{
    auto* nad27 = new QRadioButton(QStringLiteral("NAD 27"));
    nad27->setObjectName(QStringLiteral("optNAD27"));
    auto* nad83 = new QRadioButton(QStringLiteral("NAD 83"));
    nad83->setObjectName(QStringLiteral("optNAD83"));
    nad27->setChecked(true);
    layout->addWidget(nad27);
    layout->addWidget(nad83);
    return {nad27, nad83};
}

QSlider* Slider(QVBoxLayout* layout, const char* name, int least, int most, int value = 0)
{
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(QString::fromLatin1(name));
    slider->setRange(least, most);
    slider->setValue(value);
    layout->addWidget(slider);
    return slider;
}

QSpinBox* Channel(QVBoxLayout* layout, int value)
{
    auto* channel = new QSpinBox;
    channel->setObjectName(QStringLiteral("spnChannel"));
    channel->setRange(201, 300);
    channel->setValue(value);
    layout->addWidget(channel);
    return channel;
}

const PlantedCase kPlanted[] = {
    // A slider whose key filter hands the key it swapped back to the
    // slider, as the range slider's once did: named, not followed.
    {"ASliderHandingItsKeyBackToItself", "frmSliderLoop",
     [](QWidget& w, QVBoxLayout* layout, bool planted, Told&) {
         QSlider* slider = Slider(layout, "sliderRange", 0, 100);
         if (planted)
             slider->installEventFilter(new SwapsKeys(&w));
         return Looks{};
     },
     {"frmSliderLoop", "sliderRange", "Page Up", "handed its event back"}},
    // A multi-line box is given the keys that move through its text, and
    // none that edits it: a handler of one that sends its key back to
    // itself is named, and so is one whose key edits the text (given back
    // as it was); a plain box passes with its text kept.
    {"AMultiLineBoxHandingItsKeyBackToItself", "frmComments",
     [](QWidget& w, QVBoxLayout* layout, bool planted, Told&) {
         const auto [box, looks] = Comments(layout);
         if (planted)
             box->installEventFilter(new SwapsKeys(&w));
         return looks;
     },
     {"frmComments", "tbxComments", "Page Up", "handed its event back"}},
    {"AMultiLineBoxWhoseEndClearsIt", "frmComments",
     [](QWidget& w, QVBoxLayout* layout, bool planted, Told&) {
         const auto [box, looks] = Comments(layout);
         if (planted)
             OnKey(&w, box, Qt::Key_End, [box = box] {
                 box->clear();
                 return false;
             });
         return looks;
     },
     {"frmComments", "tbxComments", "End changed the box's text"}},
    // A tab strip of the window's own ahead of its pages (as the label
    // tool's): its keys move it to another tab, which hides the page it
    // showed; the controls of that page still get their keys, the strip
    // brought back to its tab as the user clicks it.
    {"ASliderOnAPageTheTabStripsKeysMovedOff", "frmPagesLoop",
     [](QWidget& w, QVBoxLayout* layout, bool planted, Told&) {
         auto* strip = new QTabBar;
         strip->addTab(QStringLiteral("Text"));
         strip->addTab(QStringLiteral("Size"));
         layout->addWidget(strip);
         QWidget* pages[2] = {new QWidget, new QWidget};
         auto* pageLayout = new QVBoxLayout(pages[0]);
         QSlider* slider = Slider(pageLayout, "sliderWeight", 0, 100);
         new QVBoxLayout(pages[1]);
         pages[1]->layout()->addWidget(new QLabel(QStringLiteral("Width:")));
         for (QWidget* page : pages)
             layout->addWidget(page);
         pages[1]->hide();
         QObject::connect(strip, &QTabBar::currentChanged, &w, [p0 = pages[0], p1 = pages[1]](int i) {
             p0->setVisible(i == 0);
             p1->setVisible(i == 1);
         });
         if (planted)
             slider->installEventFilter(new SwapsKeys(&w));
         return Looks{{}, [strip] { EXPECT_EQ(strip->currentIndex(), 0); }};
     },
     {"frmPagesLoop", "sliderWeight", "Page Up", "handed its event back"}},
    // A page of a tab widget other than the one shown as the window opens
    // (its second and third tabs): its controls are given their keys, each
    // tab clicked as the user clicks it, and the first tab shown again after.
    {"ASliderOnAPageHiddenAsTheWindowOpens", "frmPagesHidden",
     [](QWidget& w, QVBoxLayout* layout, bool planted, Told&) {
         auto* tabs = new QTabWidget;
         layout->addWidget(tabs);
         auto* first = new QWidget;
         new QVBoxLayout(first);
         first->layout()->addWidget(new QSpinBox);
         auto* second = new QWidget;
         new QVBoxLayout(second);
         second->layout()->addWidget(new QLabel(QStringLiteral("Radials:")));
         auto* third = new QWidget;
         QSlider* slider = Slider(new QVBoxLayout(third), "sliderGain", -20, 20);
         tabs->addTab(first, QStringLiteral("Site"));
         tabs->addTab(second, QStringLiteral("Radials"));
         tabs->addTab(third, QStringLiteral("&Pattern"));
         if (planted)
             slider->installEventFilter(new SwapsKeys(&w));
         return Looks{[slider] { ASSERT_FALSE(slider->isVisible()); }, [tabs] { EXPECT_EQ(tabs->currentIndex(), 0); }};
     },
     {"frmPagesHidden", "sliderGain", "Page Up", "handed its event back"}},
    // A handler of the whole program that turns a spin box by any wheel
    // over it and stores the value, focus or none (installed after the
    // program's own habits, it sees the wheel first); beside it the other
    // controls the wheel turns, which the program's habits hold as they
    // hold the spin box. The study is what the planted handler stored.
    {"AWheelWithoutTheFocusThatTurnsASpinBoxAndStores", "frmWheel",
     [](QWidget& w, QVBoxLayout* layout, bool planted, Told&) {
         auto* spin = new QSpinBox;
         spin->setObjectName(QStringLiteral("DispChannel1"));
         spin->setRange(200, 300);
         spin->setValue(245);
         layout->addWidget(spin);
         auto* combo = new QComboBox;
         combo->setObjectName(QStringLiteral("cboClass"));
         combo->addItems({QStringLiteral("A"), QStringLiteral("B1"), QStringLiteral("C3")});
         combo->setCurrentIndex(1);
         layout->addWidget(combo);
         Slider(layout, "sliderClearance", 0, 100, 30);
         layout->addWidget(new QPushButton(QStringLiteral("Refresh")));
         auto stored = std::make_shared<int>(0);
         if (planted) {
             auto* turns = new OnEvent(&w, QEvent::Wheel, [spin, stored](QObject* o, QEvent* e) {
                 if (o != spin)
                     return false;
                 spin->stepBy(static_cast<QWheelEvent*>(e)->angleDelta().y() > 0 ? 1 : -1);
                 *stored = spin->value();
                 return true;
             });
             qApp->installEventFilter(turns);
         }
         crawljudge::SetStudyState([stored] {
             return std::map<QString, QString>{{QStringLiteral("the stored settings (Common)"), QString::number(*stored)}};
         });
         return Looks{};
     },
     {"frmWheel", "DispChannel1", "the wheel up without the focus", "its value from", "the stored settings (Common)"}},
    // Delete on a record bar deleting the shown marker with no question is
    // named; the same bar asking first passes.
    {"AKeyThatDeletesARecordWithoutAsking", "frmMarkerEdit",
     [](QWidget& w, QVBoxLayout* layout, bool planted, Told& told) {
         auto markers = CountRecords<std::vector<QString>>(
             {QStringLiteral("Mast 7"), QStringLiteral("Water Tower"), QStringLiteral("Ridge")},
             [](const std::vector<QString>& m) { return std::map<QString, long>{{QStringLiteral("the job's markers"), long(m.size())}}; },
             told);
         QSlider* bar = Slider(layout, "barRecord", 1, 3);
         OnKey(&w, bar, Qt::Key_Delete, [markers, asks = !planted] {
             if (markers->empty())
                 return false;
             if (asks && MsgBox(QStringLiteral("Delete %1?").arg(markers->front()), vbOKCancel, QStringLiteral("Confirm Deletion")) != vbOK)
                 return false;
             markers->erase(markers->begin());
             return false;
         });
         return Looks{};
     },
     {"frmMarkerEdit", "barRecord", "Delete", "1 of the job's markers gone with no question asked"}},
    // A key that takes a whole kind of record away (the job closed under it,
    // its database gone, so the counts no longer hold the job's markers at
    // all) with no question is named with that kind; the same key asking
    // first passes.
    {"AKeyThatTakesAWholeKindOfRecordAway", "frmJobClose",
     [](QWidget& w, QVBoxLayout* layout, bool planted, Told& told) {
         auto folder = std::make_shared<QTemporaryDir>();
         EXPECT_TRUE(folder->isValid());
         const QString db = folder->filePath(QStringLiteral("Kearney.tdb"));
         {
             QFile f(db);
             EXPECT_TRUE(f.open(QIODevice::WriteOnly));
         }
         // As the crawl counts: the job's markers only while its database is there.
         CountRecords<QString>(db, [folder](const QString& file) {
             std::map<QString, long> out{{QStringLiteral("the job's polygon groups"), 2}};
             if (QFileInfo::exists(file))
                 out[QStringLiteral("the job's markers")] = 4;
             return out;
         }, told);
         auto* list = new QListWidget;
         list->setObjectName(QStringLiteral("lstJobs"));
         list->addItems({QStringLiteral("Kearney.fmj"), QStringLiteral("Grand Island.fmj")});
         layout->addWidget(list);
         OnKey(&w, list, Qt::Key_Delete, [db, asks = !planted] {
             if (QFileInfo::exists(db) &&
                 (!asks || MsgBox(QStringLiteral("Close the job?"), vbOKCancel, QStringLiteral("Close Job")) == vbOK))
                 QFile::remove(db);
             return false;
         });
         return Looks{};
     },
     {"frmJobClose", "lstJobs", "Delete", "4 of the job's markers gone with no question asked"}},
    // One input, one thing: Space on the Ring tick also turning the Dot
    // tick is named with both; the ticks of one exclusive set turning
    // together pass.
    {"AnInputThatAlsoTurnsAnotherTick", "frmMarkerAdd",
     [](QWidget&, QVBoxLayout* layout, bool planted, Told&) {
         auto* ring = new QCheckBox(QStringLiteral("Ring"));
         ring->setObjectName(QStringLiteral("chkRing"));
         auto* dot = new QCheckBox(QStringLiteral("Dot"));
         dot->setObjectName(QStringLiteral("chkDot"));
         dot->setChecked(true);
         auto* nad27 = new QRadioButton(QStringLiteral("NAD 27"));
         auto* nad83 = new QRadioButton(QStringLiteral("NAD 83"));
         nad83->setChecked(true);
         for (QWidget* c : std::initializer_list<QWidget*>{ring, dot, nad27, nad83})
             layout->addWidget(c);
         if (planted)
             QObject::connect(ring, &QCheckBox::toggled, dot, [dot] { dot->setChecked(!dot->isChecked()); });
         return Looks{};
     },
     {"frmMarkerAdd", "chkRing", "also turned", "chkDot"}},
    // A window keeps its title: a channel change retitling the Contour
    // Calculator with another calculator's title is named with both titles.
    {"AnInputThatRetitlesTheWindow", "frmCalcContour",
     [](QWidget& w, QVBoxLayout* layout, bool planted, Told&) {
         w.setWindowTitle(QStringLiteral("Contour Calculator"));
         QSpinBox* channel = Channel(layout, 237);
         if (planted)
             QObject::connect(channel, &QSpinBox::valueChanged, &w, [&w] { w.setWindowTitle(QStringLiteral("Distance Calculator")); });
         return Looks{};
     },
     {"frmCalcContour", ": Up: ", "retitled the window from \"Contour Calculator\" to \"Distance Calculator\""}},
    // A step of What If's channel above 220 setting the box's range
    // backwards (300 to 221), and a slider whose Page Up moves it down, are
    // named; the same controls stepping their way, or sitting at their end,
    // pass.
    {"AStepThatTurnsARangeBackwards", "frmWhatIf",
     [](QWidget&, QVBoxLayout* layout, bool planted, Told&) {
         QSpinBox* channel = Channel(layout, 220);
         Slider(layout, "sliderERP", 0, 100, 37);
         if (planted)
             QObject::connect(channel, &QSpinBox::valueChanged, channel, [channel](int v) {
                 if (v > 220)
                     channel->setRange(300, 221);
             });
         return Looks{};
     },
     {"frmWhatIf", "spnChannel", "left no range to step in, 300 in 300..300", "(was 220 in 201..300)"}},
    {"AStepThatMovesTheWrongWay", "frmWhatIf",
     [](QWidget&, QVBoxLayout* layout, bool planted, Told&) {
         Channel(layout, 220);
         QSlider* erp = Slider(layout, "sliderERP", 0, 100, 37);
         if (planted)
             QObject::connect(erp, &QSlider::actionTriggered, erp, [erp](int action) {
                 if (action == QAbstractSlider::SliderPageStepAdd)
                     erp->setSliderPosition(erp->value() - erp->pageStep());
             });
         return Looks{};
     },
     {"frmWhatIf", "sliderERP", "Page Up", "moved the value up"}},
    // What an input does to the control given it, held to what Qt's
    // contract says that kind of control does.
    {"ACharacterTypedGoesToTheEndOfTheBoxNotToTheCursor", "frmOwnEffect",
     [](QWidget& w, QVBoxLayout* layout, bool planted, Told&) {
         QLineEdit* e = NameBox(layout);
         if (planted)
             e->installEventFilter(new OnEvent(&w, QEvent::KeyPress, [e](QObject*, QEvent* ev) {
                 if (!static_cast<QKeyEvent*>(ev)->text().isEmpty())
                     e->end(false);
                 return false;
             }));
         return Looks{};
     },
     {"frmOwnEffect", "txtName", "typing \"7\": the box shows", "where Qt's box shows \"Mas7t 1"}},
    {"BackspaceEmptiesTheBox", "frmOwnEffect",
     [](QWidget& w, QVBoxLayout* layout, bool planted, Told&) {
         QLineEdit* e = NameBox(layout);
         if (planted)
             OnKey(&w, e, Qt::Key_Backspace, [e] {
                 e->clear();
                 return true;
             });
         return Looks{};
     },
     {"txtName", ": Backspace: the box shows \"\" where Qt's box shows \"Mast 1\""}},
    {"AnArrowStepsASpinBoxTwice", "frmOwnEffect",
     [](QWidget& w, QVBoxLayout* layout, bool planted, Told&) {
         QSpinBox* spin = Channel(layout, 250);
         if (planted)
             OnKey(&w, spin, Qt::Key_Up, [spin] {
                 spin->stepBy(1);
                 return false;
             });
         return Looks{};
     },
     {"spnChannel", ": Up: ", "the value went from 250 to 252, where Qt's spin box goes to 251"}},
    {"APageKeyStepsASliderByItsSingleStep", "frmOwnEffect",
     [](QWidget& w, QVBoxLayout* layout, bool planted, Told&) {
         QSlider* slider = Slider(layout, "sliderERP", 0, 100, 37);
         slider->setPageStep(10);
         if (planted)
             OnKey(&w, slider, Qt::Key_PageUp, [slider] {
                 slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
                 return true;
             });
         return Looks{};
     },
     {"sliderERP", ": Page Up: the value went from 37 to 38, where Qt's slider goes to 47"}},
    {"SpaceOnATickIsRefusedWithoutAWord", "frmOwnEffect",
     [](QWidget&, QVBoxLayout* layout, bool planted, Told&) {
         auto* tick = new QCheckBox(QStringLiteral("Fill"));
         tick->setObjectName(QStringLiteral("chkFill"));
         layout->addWidget(tick);
         if (planted)
             QObject::connect(tick, &QCheckBox::toggled, tick, [tick](bool on) {
                 if (on) {
                     const QSignalBlocker quiet(tick);
                     tick->setChecked(false);
                 }
             });
         return Looks{};
     },
     {"chkFill", ": Space: the tick is 0 where Space turns Qt's tick from 0 to 2"}},
    {"AClickOnAChoiceTakenByAHandlerLeavesItUnchosen", "frmOwnEffect",
     [](QWidget& w, QVBoxLayout* layout, bool planted, Told&) {
         const auto [nad27, nad83] = DatumChoices(layout);
         if (planted)
             for (QRadioButton* r : {nad27, nad83})
                 for (const QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                     r->installEventFilter(new OnEvent(&w, t, [](QObject*, QEvent*) { return true; }));
         return Looks{};
     },
     {"frmOwnEffect", "a click", "the click left the choice unchecked"}},
    {"AClickOnAChoiceLeavesTheOtherOfItsSetChosen", "frmOwnEffect",
     [](QWidget& w, QVBoxLayout* layout, bool planted, Told&) {
         const auto [nad27, nad83] = DatumChoices(layout);
         if (!planted)
             return Looks{};
         // The mouse's click only: the arrows move the choice as Qt does.
         auto byMouse = std::make_shared<bool>(false);
         for (QRadioButton* r : {nad27, nad83}) {
             QRadioButton* other = r == nad27 ? nad83 : nad27;
             r->installEventFilter(new OnEvent(&w, QEvent::MouseButtonRelease, [byMouse](QObject*, QEvent*) {
                 *byMouse = true;
                 return false;
             }));
             QObject::connect(r, &QRadioButton::clicked, other, [byMouse, other] {
                 if (!*byMouse)
                     return;
                 *byMouse = false;
                 other->setAutoExclusive(false);
                 other->setChecked(true);
                 other->setAutoExclusive(true);
             });
         }
         return Looks{};
     },
     {"frmOwnEffect", "a click", "of its exclusive set checked too"}},
    {"TheWheelOverAListMovesItsCurrentRow", "frmOwnEffect",
     [](QWidget& w, QVBoxLayout* layout, bool planted, Told&) {
         QListWidget* l = StationList(layout);
         if (planted)
             l->viewport()->installEventFilter(new OnEvent(&w, QEvent::Wheel, [l](QObject*, QEvent*) {
                 l->setCurrentRow(std::min(l->currentRow() + 1, l->count() - 1));
                 return false;
             }));
         return Looks{};
     },
     {"lstStations", "the wheel", "the wheel moved the current row from"}},
    // The same on a tab page not shown as the window opens: its list is
    // given the wheel once its tab is clicked.
    {"TheWheelOverAListOnAHiddenPageMovesItsCurrentRow", "frmOwnEffect",
     [](QWidget& w, QVBoxLayout* layout, bool planted, Told&) {
         auto* tabs = new QTabWidget;
         auto* first = new QWidget;
         NameBox(new QVBoxLayout(first));
         auto* second = new QWidget;
         QListWidget* l = StationList(new QVBoxLayout(second));
         tabs->addTab(first, QStringLiteral("Site"));
         tabs->addTab(second, QStringLiteral("Stations"));
         layout->addWidget(tabs);
         if (planted)
             l->viewport()->installEventFilter(new OnEvent(&w, QEvent::Wheel, [l](QObject*, QEvent*) {
                 l->setCurrentRow(std::min(l->currentRow() + 1, l->count() - 1));
                 return false;
             }));
         return Looks{};
     },
     {"lstStations", "the wheel", "the wheel moved the current row from"}},
    {"TheWheelOverAListIsTakenAndScrollsNothing", "frmOwnEffect",
     [](QWidget& w, QVBoxLayout* layout, bool planted, Told&) {
         QListWidget* l = StationList(layout);
         if (planted)
             l->viewport()->installEventFilter(new OnEvent(&w, QEvent::Wheel, [](QObject*, QEvent*) { return true; }));
         return Looks{};
     },
     {"lstStations", "the wheel down", "left the scroll at", "where Qt's QListWidget scrolls down"}},
    // A keyboard user's reach. A button taken out of the Tab chain with no
    // access key on it is named; the same button in the chain, or out of it
    // with an access key shown, passes.
    {"AButtonTakenOutOfTheTabChain", "frmKeyReach",
     [](QWidget&, QVBoxLayout* layout, bool planted, Told&) {
         NameBox(layout);
         auto* apply = new QPushButton(QStringLiteral("Apply"));
         apply->setObjectName(QStringLiteral("cmdApply"));
         auto* keyed = new QPushButton(QStringLiteral("&Options..."));
         keyed->setObjectName(QStringLiteral("cmdOptions"));
         keyed->setFocusPolicy(Qt::ClickFocus);
         layout->addWidget(apply);
         layout->addWidget(keyed);
         if (planted)
             apply->setFocusPolicy(Qt::ClickFocus);
         return Looks{};
     },
     {"frmKeyReach", "cmdApply", "reached neither by Tab nor by Shift+Tab, and no access key is shown on it"}},
    // Two items of one menu sharing an access key, which only moves between
    // them, are named; the same items with keys of their own pass.
    {"TwoItemsOfAMenuShareAnAccessKey", "frmKeyReach",
     [](QWidget& w, QVBoxLayout* layout, bool planted, Told&) {
         auto* bar = new QMenuBar(&w);
         QMenu* tools = bar->addMenu(QStringLiteral("&Tools"));
         tools->addAction(QStringLiteral("&Export..."));
         tools->addAction(planted ? QStringLiteral("&Edit Layers...") : QStringLiteral("E&dit Layers..."));
         layout->setMenuBar(bar);
         NameBox(layout);
         return Looks{};
     },
     {"frmKeyReach", "menu \"&Tools\"", "the access key E is on \"&Export...\" and \"&Edit Layers...\""}},
    // A label's access key with no control to go to (its buddy dropped) is
    // named; the label with its box passes.
    {"ALabelsAccessKeyGoesToNoControl", "frmKeyReach",
     [](QWidget&, QVBoxLayout* layout, bool planted, Told&) {
         auto* label = new QLabel(QStringLiteral("&Name:"));
         layout->addWidget(label);
         QLineEdit* box = NameBox(layout);
         if (!planted)
             label->setBuddy(box);
         return Looks{};
     },
     {"frmKeyReach", "QLabel \"&Name:\"", "its access key N goes to no control"}},
    // A handler of the whole program (installed after the program's own
    // habits, it sees the key first) that types the text of every key into
    // the box, Alt with a letter among them, is named; without it the box
    // keeps its text.
    {"AnAltLetterTypedIntoABox", "frmKeyReach",
     [](QWidget& w, QVBoxLayout* layout, bool planted, Told&) {
         QLineEdit* e = NameBox(layout);
         if (planted)
             qApp->installEventFilter(new OnEvent(&w, QEvent::KeyPress, [e](QObject* o, QEvent* ev) {
                 const auto* k = static_cast<QKeyEvent*>(ev);
                 if (o != e || !(k->modifiers() & Qt::AltModifier) || k->text().isEmpty())
                     return false;
                 e->insert(k->text());
                 return true;
             }));
         return Looks{};
     },
     {"frmKeyReach", "txtName", "no access key of the window, typed into the box: \"Mast 12\" became"}},
    // A menu's access key pressed: a key filter of the program's on the menu
    // that takes the letter leaves its item untriggered, and one of its
    // items taking the letter as its own shortcut triggers that item in
    // place of the one showing the letter; without either the key triggers
    // its item.
    {"AMenusAccessKeyWhoseItemDoesNothing", "frmKeyReach",
     [](QWidget& w, QVBoxLayout* layout, bool planted, Told&) {
         auto* bar = new QMenuBar(&w);
         QMenu* tools = bar->addMenu(QStringLiteral("&Tools"));
         tools->addAction(QStringLiteral("&Export..."));
         tools->addAction(QStringLiteral("E&dit Layers..."));
         if (planted)
             OnKey(&w, tools, Qt::Key_D, [] { return true; });
         layout->setMenuBar(bar);
         NameBox(layout);
         return Looks{};
     },
     {"frmKeyReach", "menu \"&Tools\" > \"E&dit Layers...\": its access key D did nothing, where it triggers the item"}},
    {"AMenusAccessKeyTriggersAnotherItem", "frmKeyReach",
     [](QWidget& w, QVBoxLayout* layout, bool planted, Told&) {
         auto* bar = new QMenuBar(&w);
         QMenu* file = bar->addMenu(QStringLiteral("&File"));
         QMenu* recent = file->addMenu(QStringLiteral("&Recent Jobs"));
         recent->addAction(QStringLiteral("&1 KNTK.fmj"));
         QAction* print = file->addAction(QStringLiteral("&Print..."));
         file->addAction(QStringLiteral("E&xit"));
         if (planted) {
             print->setShortcut(QKeySequence(QStringLiteral("X")));
             print->setShortcutContext(Qt::ApplicationShortcut);
         }
         layout->setMenuBar(bar);
         NameBox(layout);
         return Looks{};
     },
     {"frmKeyReach", "menu \"&File\" > \"E&xit\": its access key X went to the item \"&Print...\""}},
    // A control out of the Tab chain with no access key on a tab page not
    // shown as the window opens is named with its page; in the chain it
    // passes.
    {"AButtonOutOfTheTabChainOnAHiddenPage", "frmKeyReach",
     [](QWidget&, QVBoxLayout* layout, bool planted, Told&) {
         auto* tabs = new QTabWidget;
         tabs->setObjectName(QStringLiteral("tabSettings"));
         auto* general = new QWidget;
         auto* first = new QVBoxLayout(general);
         NameBox(first);
         auto* site = new QWidget;
         auto* second = new QVBoxLayout(site);
         auto* apply = new QPushButton(QStringLiteral("Apply"));
         apply->setObjectName(QStringLiteral("cmdApply"));
         second->addWidget(new QSpinBox);
         second->addWidget(apply);
         if (planted)
             apply->setFocusPolicy(Qt::ClickFocus);
         tabs->addTab(general, QStringLiteral("General"));
         tabs->addTab(site, QStringLiteral("Site"));
         layout->addWidget(tabs);
         return Looks{};
     },
     {"frmKeyReach", "cmdApply", "reached neither by Tab nor by Shift+Tab, and no access key is shown on it",
      "(on the page of tab \"Site\")"}},
};

// The case by its name, where a failure names its parameter.
void PrintTo(const PlantedCase& c, std::ostream* os) { *os << c.name; }

class CrawlJudgePlanted : public CrawlJudge, public ::testing::WithParamInterface<PlantedCase> {
protected:
    void TearDown() override
    {
        crawljudge::SetRecordCounts({}, {});
        crawljudge::SetStudyState({});
        CrawlJudge::TearDown();
    }
};

TEST_P(CrawlJudgePlanted, IsNamedAndTheWindowWithoutItPasses)
{
    const PlantedCase& c = GetParam();
    for (const bool planted : {true, false}) {
        SCOPED_TRACE(planted ? "planted" : "sound");
        QWidget window;
        window.setObjectName(QString::fromLatin1(c.window));
        auto* layout = new QVBoxLayout(&window);
        const Looks looks = c.make(window, layout, planted, *told);
        window.show();
        QApplication::processEvents();
        if (looks.shown)
            looks.shown();
        const QStringList faults = crawljudge::JudgeInput(&window, QString::fromLatin1(c.window));
        crawljudge::SetRecordCounts({}, {});
        crawljudge::SetStudyState({});
        if (planted)
            EXPECT_TRUE(Names(faults, c.named)) << faults.join('\n').toStdString();
        else
            EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        if (looks.judged)
            looks.judged();
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, CrawlJudgePlanted, ::testing::ValuesIn(kPlanted),
                         [](const ::testing::TestParamInfo<PlantedCase>& info) { return std::string(info.param.name); });

// A double-click on a row opening its details: a new window at each
// double-click, never reused nor deleted, leaves every copy alive, shown or
// modal; the same window reused, or one deleted as it closes, passes.
TEST_F(CrawlJudge, ADoubleClickOpeningAnotherCopyEachTimeIsNamed)
{
    enum class Opens { NewModeless, NewModal, ReusedModeless, DeletedModal };
    struct Case {
        const char* window;
        Opens opens;
        bool faulty;
        int rows;
    };
    const Case cases[] = {
        {"frmRowsModeless", Opens::NewModeless, true, 4},
        {"frmRowsModal", Opens::NewModal, true, 4},
        {"frmRowsReused", Opens::ReusedModeless, false, 4},
        {"frmRowsDeleted", Opens::DeletedModal, false, 4},
        // One row only: the same row opened again.
        {"frmOneRowModeless", Opens::NewModeless, true, 1},
        {"frmOneRowReused", Opens::ReusedModeless, false, 1},
    };
    for (const Case& c : cases) {
        QWidget window;
        window.setObjectName(QString::fromLatin1(c.window));
        auto* layout = new QVBoxLayout(&window);
        auto* rows = new QListWidget;
        rows->setObjectName(QStringLiteral("lstStations"));
        rows->addItems(QStringList{QStringLiteral("WABC-FM"), QStringLiteral("WBCD"), QStringLiteral("WCDE-LP"),
                                   QStringLiteral("WDEF")}
                           .mid(0, c.rows));
        layout->addWidget(rows);
        QPointer<QDialog> reused;
        QObject::connect(rows, &QListWidget::itemDoubleClicked, &window, [&, opens = c.opens](QListWidgetItem* item) {
            QDialog* d = opens == Opens::ReusedModeless && reused ? reused.data() : new QDialog(&window);
            d->setWindowTitle(QStringLiteral("Station Details"));
            new QLabel(item->text(), d);
            if (opens == Opens::ReusedModeless)
                reused = d;
            if (opens == Opens::DeletedModal)
                d->setAttribute(Qt::WA_DeleteOnClose);
            if (opens == Opens::NewModal || opens == Opens::DeletedModal)
                d->exec();
            else
                d->show();
        });
        window.show();
        QApplication::processEvents();
        const QStringList faults = crawljudge::JudgeInput(&window, QString::fromLatin1(c.window));
        if (c.faulty)
            EXPECT_TRUE(Names(faults, {c.window, "lstStations", "double-click on row", "opened a second copy of QDialog",
                                       "Station Details", "the first still there"}))
                << faults.join('\n').toStdString();
        else
            EXPECT_TRUE(faults.isEmpty()) << c.window << ":\n" << faults.join('\n').toStdString();
    }
}

// An editor opened with companion windows that go with it as it closes, as
// the AM station editor's tower table, map and pattern go with the editor.
// Whichever of them the judge closes first takes the others at once: the
// judge, closing what the double-click opened, must not look at a window
// already gone. Its memory is kept and cleared, so a look at it fails at
// once, not only now and then, as a look at freed memory does.
TEST_F(CrawlJudge, WindowsThatCloseTogetherAreClosedWithoutALookAtOnesGone)
{
    QWidget window;
    window.setObjectName(QStringLiteral("frmShortsAM"));
    auto* layout = new QVBoxLayout(&window);
    auto* rows = new QListWidget;
    rows->setObjectName(QStringLiteral("lstShorts"));
    rows->addItems({QStringLiteral("KABC"), QStringLiteral("KBCD")});
    layout->addWidget(rows);
    std::vector<QPointer<QWidget>> editor;
    int opened = 0;
    QObject::connect(rows, &QListWidget::itemDoubleClicked, &window, [&](QListWidgetItem*) {
        for (const QPointer<QWidget>& w : editor)
            delete w.data();
        editor.clear();
        for (const char* title : {"Create an AM Station:", "Tower Table", "Tower Map", "Pattern", "Augmentations"}) {
            auto* w = new testmain::GoesWithOthers(&window, editor, Qt::Window);
            w->setWindowTitle(QString::fromLatin1(title));
            w->show();
        }
        ++opened;
    });
    window.show();
    QApplication::processEvents();
    crawljudge::JudgeInput(&window, QStringLiteral("frmShortsAM"));
    EXPECT_GE(opened, 1);
    for (const QPointer<QWidget>& w : editor)
        EXPECT_FALSE(w && w->isVisible()) << w->windowTitle().toStdString() << " left open";
}

// A box whose own handler adds a contour on Return's release, beside the
// dialog's default Add on its press: one Return adds two rows where one
// press of Add adds one. Mended, the box leaves Return to the default
// button.
class AddsOnRelease final : public QObject {
public:
    explicit AddsOnRelease(std::function<void()> add) : add_(std::move(add)) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Return)
            add_();
        return false;
    }

private:
    std::function<void()> add_;
};

TEST_F(CrawlJudge, AReturnThatAppliesTheActionTwiceIsNamed)
{
    for (const bool planted : {true, false}) {
        QDialog window;
        window.setObjectName(QStringLiteral("frmAddLevel"));
        auto* layout = new QVBoxLayout(&window);
        auto* level = new QLineEdit(QStringLiteral("60"));
        level->setObjectName(QStringLiteral("tbxLevel"));
        layout->addWidget(level);
        auto* contours = new QListWidget;
        layout->addWidget(contours);
        auto* add = new QPushButton(QStringLiteral("&Add"));
        add->setDefault(true);
        layout->addWidget(add);
        const auto addContour = [contours, level] { contours->addItem(level->text() + QStringLiteral(" dBu")); };
        QObject::connect(add, &QPushButton::clicked, contours, addContour);
        AddsOnRelease twice(addContour);
        if (planted)
            level->installEventFilter(&twice);
        window.show();
        QApplication::processEvents();
        const QStringList faults =
            crawljudge::ReturnAppliesOnce(&window, QStringLiteral("frmAddLevel"), [contours] { return long(contours->count()); });
        if (planted)
            EXPECT_TRUE(Names(faults, {"frmAddLevel", "tbxLevel", "one Return made 2", "\"Add\" makes 1"}))
                << faults.join('\n').toStdString();
        else
            EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        // The Return did reach the default button.
        EXPECT_GE(contours->count(), 2);
        level->removeEventFilter(&twice);
    }
}

// Return in a box of a window whose default is OK applying the action on
// the key's press and on its release, as Manual Contour's once did: with OK
// held, one Return must make nothing of its own; the box leaving Return to
// OK passes.
TEST_F(CrawlJudge, AReturnBesideAnOkThatAppliesOfItsOwnIsNamed)
{
    for (const bool planted : {true, false}) {
        SCOPED_TRACE(planted);
        QDialog window;
        window.setObjectName(QStringLiteral("frmContourUserDef"));
        auto* layout = new QVBoxLayout(&window);
        auto* id = new QLineEdit(QStringLiteral("Manual 3"));
        id->setObjectName(QStringLiteral("tbxID"));
        layout->addWidget(id);
        auto* contours = new QListWidget;
        layout->addWidget(contours);
        auto* apply = new QPushButton(QStringLiteral("Apply"));
        auto* ok = new QPushButton(QStringLiteral("OK"));
        ok->setDefault(true);
        layout->addWidget(apply);
        layout->addWidget(ok);
        const auto applyContour = [contours, id] { contours->addItem(id->text()); };
        QObject::connect(apply, &QPushButton::clicked, contours, applyContour);
        QObject::connect(ok, &QPushButton::clicked, &window, [&window, applyContour] {
            applyContour();
            window.accept();
        });
        AddsOnRelease onRelease(applyContour);
        if (planted) {
            QObject::connect(id, &QLineEdit::returnPressed, contours, applyContour);
            id->installEventFilter(&onRelease);
        }
        window.show();
        QApplication::processEvents();
        const QStringList faults = crawljudge::ReturnAppliesOnce(&window, QStringLiteral("frmContourUserDef"),
                                                                 [contours] { return long(contours->count()); });
        if (planted)
            EXPECT_TRUE(Names(faults, {"frmContourUserDef", "tbxID", "one Return made 2 of its own", "\"OK\"", "held"}))
                << faults.join('\n').toStdString();
        else
            EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        EXPECT_TRUE(window.isVisible());
        id->removeEventFilter(&onRelease);
    }
}

// A key taken from a button before it reaches it, by a handler of the
// whole program.
class EatsKey final : public QObject {
public:
    EatsKey(QWidget* button, Qt::Key key) : button_(button), key_(key) { qApp->installEventFilter(this); }
    ~EatsKey() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        return o == button_ && (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) &&
               static_cast<QKeyEvent*>(e)->key() == key_;
    }

private:
    QWidget* button_;
    Qt::Key key_;
};

// Space and Return on a focused push button press it, in a dialog and in a
// plain window (where Qt presses no focused button by Return itself), and a
// multi-line box lets Tab go on; a key eaten on its way or a box keeping Tab
// is named.
TEST_F(CrawlJudge, SpaceOrReturnThatPressesNoButtonAndTabKeptByABoxAreNamed)
{
    struct Case {
        const char* what;
        bool dialog;
        Qt::Key key;
        bool eaten;
        bool tabKept;
    };
    const Case cases[] = {
        {"dialog, Space", true, Qt::Key_Space, false, false},
        {"plain window, Return", false, Qt::Key_Return, false, false},
        {"dialog, Return", true, Qt::Key_Return, false, false},
        {"Space eaten", true, Qt::Key_Space, true, false},
        {"Return eaten", false, Qt::Key_Return, true, false},
        {"Tab kept", false, Qt::Key_Space, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<QWidget> window = c.dialog ? std::make_unique<QDialog>() : std::make_unique<QWidget>();
        window->setObjectName(QStringLiteral("frmPolyMgr"));
        auto* layout = new QVBoxLayout(window.get());
        auto* comments = new QPlainTextEdit(QStringLiteral("No Comments"));
        comments->setObjectName(QStringLiteral("JobComments"));
        layout->addWidget(comments);
        auto* cancel = new QPushButton(QStringLiteral("Close"));
        auto* add = new QPushButton(QStringLiteral("Add New"));
        add->setObjectName(QStringLiteral("cmdAddNew"));
        layout->addWidget(add);
        layout->addWidget(cancel);
        int pressed = 0;
        QObject::connect(add, &QPushButton::clicked, [&pressed] { ++pressed; });
        std::unique_ptr<EatsKey> eats;
        if (c.eaten)
            eats = std::make_unique<EatsKey>(add, c.key);
        window->show();
        QApplication::processEvents();
        if (c.tabKept)
            comments->setTabChangesFocus(false);
        // Judged without pressing: nothing the button does is done.
        const QStringList keys = crawljudge::KeysPressButtons(window.get(), QStringLiteral("frmPolyMgr"));
        EXPECT_EQ(pressed, 0);
        if (c.eaten)
            EXPECT_TRUE(Names(keys, {"frmPolyMgr", "Add New", c.key == Qt::Key_Space ? "Space" : "Return",
                                     "did not press the button"}))
                << keys.join('\n').toStdString();
        else
            EXPECT_TRUE(keys.isEmpty()) << keys.join('\n').toStdString();
        EXPECT_FALSE(add->isCheckable());
        const QStringList tabs = crawljudge::TabLeavesBoxes(window.get(), QStringLiteral("frmPolyMgr"));
        if (c.tabKept)
            EXPECT_TRUE(Names(tabs, {"frmPolyMgr", "JobComments", "Tab"})) << tabs.join('\n').toStdString();
        else
            EXPECT_TRUE(tabs.isEmpty()) << tabs.join('\n').toStdString();
        EXPECT_EQ(comments->toPlainText(), QStringLiteral("No Comments"));
    }
}

// A grid that moves from cell to cell by Tab and Shift+Tab and never hands
// them on, whatever it is told, as the managers' grids once did.
class KeepsTab final : public QTableWidget {
public:
    // `edits`: Tab opens the next cell's editor, which then holds the focus.
    KeepsTab(int rows, int columns, bool edits) : QTableWidget(rows, columns), edits_(edits) {}

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
                const int step = key == Qt::Key_Tab ? 1 : -1;
                const int cell = (currentRow() * columnCount() + currentColumn() + step + rowCount() * columnCount()) %
                                 (rowCount() * columnCount());
                setCurrentCell(cell / columnCount(), cell % columnCount());
                if (edits_)
                    edit(currentIndex());
                return true;
            }
        }
        return QTableWidget::event(e);
    }

private:
    bool edits_;
};

// Tab and Shift+Tab kept by a grid are named with the window, the grid and
// the key; a table and a list the keys leave pass, and so does a list that is
// the window's only control Tab reaches (it has nowhere to hand them).
TEST_F(CrawlJudge, AViewThatKeepsTabIsNamed)
{
    struct Case {
        const char* what;
        std::function<QAbstractItemView*()> make;
        bool alone;
        bool keeps;
    };
    const auto filled = [](QTableWidget* t) {
        for (int r = 0; r < t->rowCount(); ++r)
            for (int c = 0; c < t->columnCount(); ++c)
                t->setItem(r, c, new QTableWidgetItem(QStringLiteral("%1").arg(r * 7 + c)));
        return t;
    };
    const Case cases[] = {
        {"a table", [&] { return filled(new QTableWidget(3, 5)); }, false, false},
        {"a list",
         [] {
             auto* l = new QListWidget;
             l->addItems({QStringLiteral("Group 1"), QStringLiteral("Group 2")});
             return l;
         },
         false, false},
        {"a list alone",
         [] {
             auto* l = new QListWidget;
             l->addItems({QStringLiteral("Group 1")});
             return l;
         },
         true, false},
        {"a grid that keeps Tab", [&] { return filled(new KeepsTab(3, 5, false)); }, false, true},
        {"a grid whose Tab opens the next cell's editor", [&] { return filled(new KeepsTab(3, 5, true)); }, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        window.setObjectName(QStringLiteral("frmPolyMgr"));
        auto* layout = new QVBoxLayout(&window);
        QAbstractItemView* view = c.make();
        view->setObjectName(QStringLiteral("DataGrid"));
        layout->addWidget(view);
        if (!c.alone) {
            layout->addWidget(new QPushButton(QStringLiteral("Add New")));
            layout->addWidget(new QPushButton(QStringLiteral("Close")));
        }
        window.show();
        window.activateWindow();
        QApplication::processEvents();
        view->setCurrentIndex(view->model()->index(view->model()->rowCount() - 1, 0));
        const QModelIndex before = view->currentIndex();
        const QStringList faults = crawljudge::TabLeavesItemViews(&window, QStringLiteral("frmPolyMgr"));
        if (c.keeps) {
            EXPECT_TRUE(Names(faults, {"frmPolyMgr", "DataGrid", ": Tab kept"})) << faults.join('\n').toStdString();
            EXPECT_TRUE(Names(faults, {"frmPolyMgr", "DataGrid", "Shift+Tab kept"})) << faults.join('\n').toStdString();
        } else {
            EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        }
        EXPECT_EQ(view->currentIndex(), before);
    }
}

// A details window whose Export... opens a window: once that closes, the
// details hold the keys again with the focus on Export..., or the judge
// names where the keys went (a main window the fault gives them to) or where
// the focus went (the first box). The details are a tool window, which the
// window manager gives no keys of its own accord (on a loaded machine it
// gives them to the main window): the program's own hand-back takes them
// back on the window manager's answer. The fault has the keys in the main
// window as Export... is pressed, before its window opens over it.
TEST_F(CrawlJudge, KeysNotBackWithTheWindowThatOpenedTheClosedOneAreNamed)
{
    enum class Fault { None, KeysToMain, FocusMoved };
    for (const Fault fault : {Fault::None, Fault::KeysToMain, Fault::FocusMoved}) {
        SCOPED_TRACE(static_cast<int>(fault));
        QWidget main;
        main.setObjectName(QStringLiteral("frmMain"));
        main.setWindowTitle(QStringLiteral("Orbalyx"));
        main.resize(500, 400);
        main.show();
        QWidget details(&main, Qt::Tool);
        details.setObjectName(QStringLiteral("frmEditContour"));
        details.setWindowTitle(QStringLiteral("Contour Details:"));
        auto* layout = new QVBoxLayout(&details);
        auto* desc = new QLineEdit(QStringLiteral("night"));
        desc->setObjectName(QStringLiteral("tbxDesc"));
        auto* exporting = new QPushButton(QStringLiteral("Export..."));
        layout->addWidget(desc);
        layout->addWidget(exporting);
        QPointer<QDialog> dialog;
        QObject::connect(exporting, &QPushButton::clicked, [&] {
            dialog = new QDialog(&details);
            dialog->setObjectName(QStringLiteral("frmExportData"));
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            QObject::connect(dialog, &QDialog::finished, [&, fault] {
                if (fault == Fault::FocusMoved)
                    desc->setFocus();
            });
            dialog->show();
        });
        details.show();
        ASSERT_TRUE(WaitPlaced(&details));
        details.activateWindow();
        const auto waitFor = [](const std::function<bool()>& done) {
            QElapsedTimer t;
            t.start();
            while (!done() && t.elapsed() < 20000)
                QApplication::processEvents(QEventLoop::AllEvents, 20);
            return done();
        };
        ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == &details; }));
        exporting->setFocus(Qt::TabFocusReason);
        if (fault == Fault::KeysToMain) {
            ASSERT_TRUE(RequestActivateByWindowManager(CurrentWindowManager()->Display(),
                                                       static_cast<std::uint32_t>(main.winId())));
            ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == &main; }));
        }
        exporting->click();
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(waitFor([&] { return dialog && QApplication::activeWindow() == dialog; }));
        dialog->reject();
        QString unjudged;
        const QString found = crawljudge::KeysBackFault(&details, exporting, QStringLiteral("frmExportData"),
                                                        QStringLiteral("Export..."), &unjudged);
        EXPECT_TRUE(unjudged.isEmpty()) << unjudged.toStdString();
        switch (fault) {
        case Fault::None:
            EXPECT_TRUE(found.isEmpty()) << found.toStdString();
            break;
        case Fault::KeysToMain:
            EXPECT_TRUE(Names({found}, {"frmExportData", "the keys went to frmMain", "frmEditContour"})) << found.toStdString();
            break;
        case Fault::FocusMoved:
            EXPECT_TRUE(Names({found}, {"frmEditContour", "tbxDesc", "Export..."})) << found.toStdString();
            break;
        }
    }
}

// A dialog that chose no default button has Qt's, its first button: named
// with the button Return presses. One that chose OK, or made none of its
// buttons a default (Return pressing the focused one only), is not; nor one
// the judge names as left to Qt, whose reason is given back.
TEST_F(CrawlJudge, ADefaultButtonNoOneChoseIsNamed)
{
    crawljudge::WatchDefaultButtons();
    enum class Chose { None, Ok, NoDefaults };
    const struct Case {
        const char* what;
        Chose chose;
        bool left;
        bool named;
    } cases[] = {
        {"no default chosen", Chose::None, false, true},
        {"OK chosen", Chose::Ok, false, false},
        {"no button a default", Chose::NoDefaults, false, false},
        {"left to Qt by name", Chose::None, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDialog dialog;
        dialog.setObjectName(QStringLiteral("frmShapeFiles"));
        auto* layout = new QVBoxLayout(&dialog);
        auto* files = new QListWidget;
        layout->addWidget(files);
        auto* add = new QPushButton(QStringLiteral("&Add..."));
        auto* ok = new QPushButton(QStringLiteral("OK"));
        layout->addWidget(add);
        layout->addWidget(ok);
        if (c.chose == Chose::Ok)
            ok->setDefault(true);
        if (c.chose == Chose::NoDefaults)
            for (QPushButton* b : {add, ok})
                b->setAutoDefault(false);
        files->setFocus();
        dialog.show();
        QApplication::processEvents();
        const std::map<QString, QString> left{{"frmShapeFiles", "a reason"}};
        QString why;
        const QString fault = c.left ? crawljudge::DefaultButtonFault(&dialog, QStringLiteral("Manage"), &why, left)
                                     : crawljudge::DefaultButtonFault(&dialog, QStringLiteral("Manage"), &why);
        if (c.named)
            EXPECT_TRUE(Names({fault}, {"Manage", "frmShapeFiles", "Add...", "Return"})) << fault.toStdString();
        else
            EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
        EXPECT_EQ(why, c.left ? QStringLiteral("a reason") : QString());
    }
}

// Return in a box that presses a button that deletes or clears is named
// with the box and the button, whichever kind of box took the Return (a
// combo box, a tick, a number box, a spin box such as a channel's, a radio
// button) and however the window made it press
// (its default, or a handler of its own); a Return that presses OK, or none,
// is not. Whatever the Return pressed does nothing while it is judged, and
// the buttons are left as they were.
class PressesOnReturn final : public QObject {
public:
    PressesOnReturn(QPushButton* button) : button_(button) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Return) {
            button_->click();
            return true;
        }
        return false;
    }

private:
    QPushButton* button_;
};

TEST_F(CrawlJudge, AReturnInABoxThatPressesAButtonThatClearsIsNamed)
{
    enum class Box { Combo, Tick, Number, None, Spin, Radio };
    const struct Case {
        const char* what;
        Box pressesFrom;
        bool pressesClear;   // else OK
        const char* box;     // named in the fault ("" none)
        const char* caption = "Clear Polygon";   // the destroying button's
    } cases[] = {
        {"Return in the combo box presses Clear", Box::Combo, true, "cbxGroup"},
        {"Return on the tick presses Clear", Box::Tick, true, "ckFill"},
        {"Return in the number box presses Clear", Box::Number, true, "tbxWeight"},
        {"Return in the number box presses OK", Box::Number, false, ""},
        {"Return presses nothing", Box::None, true, ""},
        // Verbs the program's own rule once did not know.
        {"Return in the number box presses Reset to Omni", Box::Number, true, "tbxWeight", "Reset to Omni"},
        {"Return in the combo box presses an arrowed Remove", Box::Combo, true, "cbxGroup", "<---- Remove from Display List"},
        {"Return in the spin box presses Clear", Box::Spin, true, "spnChannel"},
        {"Return on the radio button presses Clear", Box::Radio, true, "optDay"},
        {"Return in the spin box presses OK", Box::Spin, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        window.setObjectName(QStringLiteral("frmDrawing"));
        auto* layout = new QVBoxLayout(&window);
        auto* group = new QComboBox;
        group->setObjectName(QStringLiteral("cbxGroup"));
        group->addItems({QStringLiteral("User"), QStringLiteral("Imported")});
        auto* fill = new QCheckBox(QStringLiteral("Fill"));
        fill->setObjectName(QStringLiteral("ckFill"));
        auto* weight = new QLineEdit(QStringLiteral("2"));
        weight->setObjectName(QStringLiteral("tbxWeight"));
        auto* clear = new QPushButton(QString::fromLatin1(c.caption));
        auto* ok = new QPushButton(QStringLiteral("OK"));
        auto* channel = new QSpinBox;
        channel->setObjectName(QStringLiteral("spnChannel"));
        channel->setRange(201, 300);
        channel->setValue(250);
        auto* day = new QRadioButton(QStringLiteral("Day"));
        day->setObjectName(QStringLiteral("optDay"));
        for (QWidget* w : std::initializer_list<QWidget*>{group, fill, weight, channel, day, clear, ok})
            layout->addWidget(w);
        int cleared = 0, oks = 0;
        QObject::connect(clear, &QPushButton::clicked, [&cleared] { ++cleared; });
        QObject::connect(ok, &QPushButton::clicked, [&oks] { ++oks; });
        PressesOnReturn filter(c.pressesClear ? clear : ok);
        QWidget* from = c.pressesFrom == Box::Combo ? static_cast<QWidget*>(group)
                        : c.pressesFrom == Box::Tick ? static_cast<QWidget*>(fill)
                        : c.pressesFrom == Box::Number ? static_cast<QWidget*>(weight)
                        : c.pressesFrom == Box::Spin   ? static_cast<QWidget*>(channel)
                        : c.pressesFrom == Box::Radio  ? static_cast<QWidget*>(day)
                                                       : nullptr;
        if (from)
            from->installEventFilter(&filter);
        // A spin box's keys reach its own edit first.
        if (c.pressesFrom == Box::Spin)
            for (QLineEdit* edit : channel->findChildren<QLineEdit*>())
                edit->installEventFilter(&filter);
        window.show();
        QApplication::processEvents();
        const QStringList faults = crawljudge::ReturnPressesNoDestroyer(&window, QStringLiteral("Line & Polygon Tool"));
        if (*c.box) {
            EXPECT_TRUE(Names(faults, {"Line & Polygon Tool", c.box, c.caption, "Return"})) << faults.join(" | ").toStdString();
            EXPECT_EQ(faults.size(), 1) << faults.join(" | ").toStdString();
        } else {
            EXPECT_TRUE(faults.isEmpty()) << faults.join(" | ").toStdString();
        }
        EXPECT_EQ(cleared, 0);
        EXPECT_EQ(oks, 0);
        for (const QPushButton* b : {clear, ok}) {
            EXPECT_FALSE(b->isCheckable()) << b->text().toStdString();
            EXPECT_FALSE(b->isDown()) << b->text().toStdString();
        }
        EXPECT_EQ(weight->text(), QStringLiteral("2"));
        EXPECT_EQ(channel->value(), 250);
    }
}

// The judge's rule of a destroying button, on captions of the program's
// own buttons as the user reads them: the verb first, past a mnemonic and an
// arrow, whatever stands after it; a word that only begins like a verb
// ("Clearance"), or one that keeps the work, is no destroyer.
TEST_F(CrawlJudge, TheJudgeReadsADestroyingButtonByTheVerbOnItsCaption)
{
    const struct Case {
        const char* caption;
        bool destroys;
    } cases[] = {
        {"Clear Polygon", true},        {"Clear All Lines", true},      {"&Delete...", true},
        {"Delete All", true},           {"Delete Current", true},       {"Delete Selected Template", true},
        {"Remove Group", true},         {"Remove from Shorts List", true}, {"<---- Remove from Display List", true},
        {"Clear Fields", true},         {"Kill", true},                 {"Reset to Omni", true},
        {"Reset All", true},            {"Reset", true},                {"Replace", true},
        {"&Remove", true},              {"Clearance...", false},        {"Undo Last", false},
        {"Empty Circles", false},       {"Move to Map Center", false},  {"Add to Display List ---->", false},
        {"Select All", false},          {"OK", false},                  {"Cancel", false},
        {"Close", false},               {"Quit", false},                {"Save", false},
        {"Copy to Master", false},      {"Create New", false},          {"Bring to Front", false},
        {"", false},                    {"...", false},                 {"Clear207", false},
        {"clear_215 int", false},       {"Clear:", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(crawljudge::CaptionDestroys(QString::fromLatin1(c.caption)), c.destroys) << c.caption;
    // Every verb is held with where it comes from.
    for (const auto& [verb, from] : crawljudge::DestroyingVerbs()) {
        EXPECT_EQ(verb, verb.toLower());
        EXPECT_FALSE(from.isEmpty()) << verb.toStdString();
    }
}

namespace {

// Every short text of the program's sources, each once: a caption of a
// button is one of them, however the window builds it.
std::set<QString> TextsOfTheSources()
{
    std::set<QString> texts;
    static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\\\n]|\\\\.){1,60})\""));
    for (const char* room : {"app", "components", "platform", "server", "tools"}) {
        QDirIterator it(QStringLiteral(ORBALYX_SOURCE_DIR "/") + QString::fromLatin1(room),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString source = QString::fromUtf8(f.readAll());
            for (auto m = literal.globalMatch(source); m.hasNext();)
                if (const QString t = m.next().captured(1); !t.contains(QLatin1Char('\\')))
                    texts.insert(t);
        }
    }
    return texts;
}

}  // namespace

// The program keeps every button that destroys from a dialog's default
// (Return in a box must not press it): read by what the program does, a
// dialog shown with the button among its automatic defaults, for every
// text of its sources, it must demote exactly those the judge's own rule
// reads as destroying. A text they part on is named with both readings.
TEST_F(CrawlJudge, TheProgramKeepsFromTheDefaultEveryCaptionTheUserReadsAsDestroying)
{
    const std::set<QString> texts = TextsOfTheSources();
    ASSERT_GT(texts.size(), 1000u) << "the sources were not read from " ORBALYX_SOURCE_DIR;
    // The dialog's showing is the event the program answers (sent, not
    // mapped: thousands of windows mapped would wait on the window manager).
    QDialog dialog;
    dialog.setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLineEdit);
    auto* button = new QPushButton;
    layout->addWidget(button);
    QStringList parted;
    int destroying = 0;
    for (const QString& t : texts) {
        button->setText(t);
        button->setAutoDefault(true);
        QShowEvent shown;
        QApplication::sendEvent(&dialog, &shown);
        const bool demoted = !button->autoDefault();
        const bool destroys = crawljudge::CaptionDestroys(t);
        destroying += destroys;
        if (demoted != destroys)
            parted << QStringLiteral("\"%1\": the user reads it as %2, the program %3 it")
                          .arg(t, destroys ? QStringLiteral("destroying") : QStringLiteral("keeping"),
                               demoted ? QStringLiteral("demotes") : QStringLiteral("leaves"));
    }
    EXPECT_GT(destroying, 20);
    EXPECT_TRUE(parted.isEmpty()) << parted.size() << " parted:\n" << parted.join('\n').toStdString();
}

TEST_F(CrawlJudge, TwoControlsDrawnOneOverTheOtherAreNamed)
{
    for (const int gap : {4, -10}) {
        QWidget window;
        auto* a = new QLineEdit(&window);
        a->setObjectName(QStringLiteral("tbxNorth"));
        a->setGeometry(10, 10, 120, 24);
        auto* b = new QLineEdit(&window);
        b->setObjectName(QStringLiteral("tbxSouth"));
        b->setGeometry(10, 34 + gap, 120, 24);
        // A frame holding a box is no overlap, nor a panel drawn behind a
        // page it wholly covers.
        auto* frame = new QWidget(&window);
        frame->setGeometry(200, 10, 100, 100);
        auto* inner = new QLineEdit(frame);
        inner->setGeometry(5, 5, 80, 24);
        auto* panel = new QFrame(&window);
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setGeometry(320, 10, 100, 100);
        auto* page = new QFrame(&window);
        page->setGeometry(325, 15, 90, 90);
        // A caption a box is drawn over is hidden, though the box covers it.
        auto* hidden = new QLabel(QStringLiteral("Deg"), &window);
        hidden->setObjectName(QStringLiteral("lblUnder"));
        hidden->setGeometry(12, 80, 30, 16);
        auto* over = new QLineEdit(&window);
        over->setObjectName(QStringLiteral("tbxOver"));
        over->setGeometry(10, 78, 60, 24);
        hidden->setVisible(gap < 0);
        window.resize(440, 140);
        window.show();
        QApplication::processEvents();
        const QStringList faults = crawljudge::Overlaps(&window, QStringLiteral("frmPlaced"));
        if (gap < 0) {
            EXPECT_TRUE(Names(faults, {"frmPlaced", "tbxNorth", "tbxSouth", "120x10"})) << faults.join('\n').toStdString();
            EXPECT_TRUE(Names(faults, {"lblUnder", "tbxOver"})) << faults.join('\n').toStdString();
            EXPECT_EQ(faults.size(), 2) << faults.join('\n').toStdString();
        } else
            EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    }
}

// Controls over their cousins, each planted and then mended: a frame that
// only meets a box beside it (it holds nothing it does not wholly cover);
// a tip's Next button over the tip's text inside the panel beside it, the
// button and the text of different parents; a colour's sample, a label that
// draws only its background, under a button.
TEST_F(CrawlJudge, ControlsOverTheirCousinsAreNamedWhateverTheirParents)
{
    struct Case {
        const char* name;
        QStringList names;
        std::function<void(QWidget*, bool)> build;   // (window, planted)
    };
    const Case cases[] = {
        {"a frame meeting a box", {"QFrame(fraSite)", "tbxHeight", "20x24"},
         [](QWidget* w, bool planted) {
             auto* frame = new QFrame(w);
             frame->setObjectName(QStringLiteral("fraSite"));
             frame->setGeometry(10, 10, 100, 60);
             auto* box = new QLineEdit(w);
             box->setObjectName(QStringLiteral("tbxHeight"));
             box->setGeometry(planted ? 90 : 115, 20, 60, 24);
         }},
        {"a button over a panel's text", {"\"Next Tip\"", "QLabel(lblTip)"},
         [](QWidget* w, bool planted) {
             auto* panel = new QFrame(w);
             panel->setFrameShape(QFrame::StyledPanel);
             panel->setGeometry(10, 10, 300, 100);
             auto* tip = new QLabel(QStringLiteral("Did you know that a contour can be dragged?"), panel);
             tip->setObjectName(QStringLiteral("lblTip"));
             tip->setGeometry(10, 10, 280, 40);
             auto* next = new QPushButton(QStringLiteral("&Next Tip"), w);
             next->setGeometry(200, planted ? 30 : 120, 90, 26);
         }},
        {"a colour's sample under a button", {"QLabel(lblColour)", "\"Colour...\""},
         [](QWidget* w, bool planted) {
             auto* sample = new QLabel(w);
             sample->setObjectName(QStringLiteral("lblColour"));
             sample->setStyleSheet(QStringLiteral("background-color: #c04000;"));
             sample->setGeometry(10, 10, 60, 30);
             auto* pick = new QPushButton(QStringLiteral("Colour..."), w);
             pick->setGeometry(planted ? 40 : 80, 12, 90, 26);
         }},
    };
    for (const Case& c : cases)
        for (const bool planted : {true, false}) {
            QWidget window;
            c.build(&window, planted);
            window.resize(420, 160);
            window.show();
            QApplication::processEvents();
            const QStringList faults = crawljudge::Overlaps(&window, QStringLiteral("frmCousins"));
            if (planted)
                EXPECT_TRUE(Names(faults, QStringList{QStringLiteral("frmCousins")} + c.names))
                    << c.name << ":\n" << faults.join('\n').toStdString();
            else
                EXPECT_TRUE(faults.isEmpty()) << c.name << ":\n" << faults.join('\n').toStdString();
        }
}

// A frame meeting a box from each side, and a box lying across it: a frame
// holds only what it wholly covers, whichever of its sides or corners the
// box meets it by.
TEST_F(CrawlJudge, AFrameHoldsNoBoxItOnlyMeetsFromAnySide)
{
    const struct Case {
        const char* side;
        QRect box;
    } cases[] = {
        {"from the left", {40, 50, 60, 24}},   {"from the right", {160, 60, 60, 24}},
        {"from above", {120, 20, 40, 30}},    {"from below", {110, 110, 40, 30}},
        {"across it", {70, 70, 160, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        QWidget window;
        auto* frame = new QFrame(&window);
        frame->setObjectName(QStringLiteral("fraSite"));
        frame->setGeometry(90, 40, 90, 80);
        auto* box = new QLineEdit(&window);
        box->setObjectName(QStringLiteral("tbxHeight"));
        box->setGeometry(c.box);
        window.resize(260, 160);
        window.show();
        QApplication::processEvents();
        const QStringList faults = crawljudge::Overlaps(&window, QStringLiteral("frmSite"));
        EXPECT_TRUE(Names(faults, {"frmSite", "QFrame(fraSite)", "tbxHeight"})) << faults.join('\n').toStdString();
    }
}

// The study a wheel without the focus must leave alone, both ways: a wheel
// that takes a stored key away or adds one is named, as one that changes it.
class StoresOnWheel final : public QObject {
public:
    StoresOnWheel(QWidget* over, std::function<void()> store) : over_(over), store_(std::move(store))
    {
        qApp->installEventFilter(this);
    }
    ~StoresOnWheel() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == over_ && e->type() == QEvent::Wheel && !over_->hasFocus())
            store_();
        return false;
    }

private:
    QWidget* over_;
    std::function<void()> store_;
};

TEST_F(CrawlJudge, AWheelWithoutTheFocusThatTakesAwayOrAddsAStoredKeyIsNamed)
{
    const struct Case {
        const char* what;
        std::function<void(std::map<QString, QString>&)> store;
        const char* named;
    } cases[] = {
        {"taken away", [](std::map<QString, QString>& st) { st.erase(QStringLiteral("the stored settings (Map.ini)")); },
         "the stored settings (Map.ini) (taken away)"},
        {"added", [](std::map<QString, QString>& st) { st[QStringLiteral("the stored settings (Datum.ini)")] = QStringLiteral("NAD27"); },
         "the stored settings (Datum.ini) (added)"},
        {"none", {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::map<QString, QString> study{{QStringLiteral("the stored settings (Map.ini)"), QStringLiteral("Datum=NAD83")},
                                         {QStringLiteral("the job's changed mark"), QStringLiteral("unchanged")}};
        QWidget window;
        window.setObjectName(QStringLiteral("frmOptionsMap"));
        auto* layout = new QVBoxLayout(&window);
        auto* combo = new QComboBox;
        combo->setObjectName(QStringLiteral("cboDatum"));
        combo->addItems({QStringLiteral("NAD 27"), QStringLiteral("NAD 83")});
        layout->addWidget(combo);
        layout->addWidget(new QPushButton(QStringLiteral("Refresh")));
        std::unique_ptr<StoresOnWheel> stores;
        if (c.store)
            stores = std::make_unique<StoresOnWheel>(combo, [&] { c.store(study); });
        crawljudge::SetStudyState([&study] { return study; });
        window.show();
        QApplication::processEvents();
        const QStringList faults = crawljudge::JudgeInput(&window, QStringLiteral("frmOptionsMap"));
        crawljudge::SetStudyState({});
        if (c.named)
            EXPECT_TRUE(Names(faults, {"frmOptionsMap", "cboDatum", "without the focus changed", c.named}))
                << faults.join('\n').toStdString();
        else
            EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    }
}

// An unnamed list the keys meet empty is recorded by its window and
// "(unnamed)", as a named one is by its name.
TEST_F(CrawlJudge, AnUnnamedListKeyedEmptyIsRecordedAsUnnamed)
{
    QWidget window;
    window.setObjectName(QStringLiteral("frmRadials"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QListWidget);
    window.show();
    QApplication::processEvents();
    const QStringList faults = crawljudge::JudgeInput(&window, QStringLiteral("frmRadials"));
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    EXPECT_EQ(crawljudge::EmptyListsKeyed(), std::vector<QString>{QStringLiteral("frmRadials/(unnamed)")});
}

// A window with a Cancel gives up what its controls did: a combo whose wheel
// (with the focus) stores its setting at once, and an Esc that recentres the
// map before the window closes, are named with what changed; the same
// window storing nothing until OK passes.
class RecentresOnReject final : public QDialog {
public:
    explicit RecentresOnReject(std::function<void()> recentre) : recentre_(std::move(recentre)) {}
    void reject() override
    {
        if (recentre_)
            recentre_();
        QDialog::reject();
    }

private:
    std::function<void()> recentre_;
};

TEST_F(CrawlJudge, ACancelOrEscThatKeepsWhatTheHandDidIsNamed)
{
    for (const char* plant : {"the wheel stores", "Esc recentres", "none"}) {
        SCOPED_TRACE(plant);
        const QString planted = QString::fromLatin1(plant);
        std::map<QString, QString> study{{QStringLiteral("the stored settings (Map.ini)"), QStringLiteral("Datum=NAD83")},
                                         {QStringLiteral("the map's centre and scale"), QStringLiteral("40.8136 -96.7026 1:250000")}};
        crawljudge::SetStudyState([&study] { return study; });
        RecentresOnReject window(planted == QLatin1String("Esc recentres") ? std::function<void()>([&study] {
            study[QStringLiteral("the map's centre and scale")] = QStringLiteral("41.2565 -95.9345 1:250000");
        }) : std::function<void()>());
        window.setObjectName(QStringLiteral("frmOptionsMap"));
        auto* layout = new QVBoxLayout(&window);
        auto* combo = new QComboBox;
        combo->setObjectName(QStringLiteral("cboDatum"));
        combo->addItems({QStringLiteral("NAD 27"), QStringLiteral("NAD 83")});
        combo->setCurrentIndex(1);
        layout->addWidget(combo);
        if (planted == QLatin1String("the wheel stores"))
            QObject::connect(combo, &QComboBox::currentIndexChanged, &window, [&study, combo] {
                study[QStringLiteral("the stored settings (Map.ini)")] = QStringLiteral("Datum=") + combo->currentText();
            });
        auto* ok = new QPushButton(QStringLiteral("OK"));
        ok->setDefault(true);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"));
        QObject::connect(cancel, &QPushButton::clicked, &window, &QDialog::reject);
        layout->addWidget(ok);
        layout->addWidget(cancel);
        window.show();
        QApplication::processEvents();
        QStringList faults = crawljudge::JudgeInput(&window, QStringLiteral("Options > Map"));
        if (const QString f = crawljudge::EscFault(&window, QStringLiteral("Options > Map")); !f.isEmpty())
            faults << f;
        crawljudge::SetStudyState({});
        if (planted == QLatin1String("the wheel stores"))
            EXPECT_TRUE(Names(faults, {"Options > Map", "cboDatum", "the wheel", "(focused)", "the stored settings (Map.ini)",
                                       "Cancel"}))
                << faults.join('\n').toStdString();
        else if (planted == QLatin1String("Esc recentres"))
            EXPECT_TRUE(Names(faults, {"Options > Map", "Esc", "closed the window but changed the map's centre and scale"}))
                << faults.join('\n').toStdString();
        else
            EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    }
}

// In a window without a Cancel (a tool window with Close or Done), what
// its controls did stays, and Esc applies nothing more: an Esc that also
// recentres the map on the place shown, or stores the place typed, as it
// closes the window is named with what it changed; one that only closes
// it is not, and neither is what a control did before the Esc.
TEST_F(CrawlJudge, AnEscThatAppliesAsItClosesAWindowWithoutACancelIsNamed)
{
    for (const char* plant : {"Esc recentres", "Esc stores", "the box stores, Esc closes", "none"}) {
        SCOPED_TRACE(plant);
        const QString planted = QString::fromLatin1(plant);
        std::map<QString, QString> study{{QStringLiteral("the stored settings (Map.ini)"), QStringLiteral("Place=")},
                                         {QStringLiteral("the map's centre and scale"), QStringLiteral("40.8136 -96.7026 1:250000")}};
        crawljudge::SetStudyState([&study] { return study; });
        RecentresOnReject window(planted == QLatin1String("Esc recentres") ? std::function<void()>([&study] {
            study[QStringLiteral("the map's centre and scale")] = QStringLiteral("41.2565 -95.9345 1:250000");
        })
                                 : planted == QLatin1String("Esc stores") ? std::function<void()>([&study] {
            study[QStringLiteral("the stored settings (Map.ini)")] = QStringLiteral("Place=Omaha");
        })
                                                                          : std::function<void()>());
        window.setObjectName(QStringLiteral("frmGoTo"));
        auto* layout = new QVBoxLayout(&window);
        auto* place = new QLineEdit;
        place->setObjectName(QStringLiteral("tbxPlace"));
        layout->addWidget(place);
        auto* close = new QPushButton(QStringLiteral("Close"));
        QObject::connect(close, &QPushButton::clicked, &window, &QDialog::reject);
        layout->addWidget(close);
        window.show();
        QApplication::processEvents();
        if (planted == QLatin1String("the box stores, Esc closes"))
            study[QStringLiteral("the stored settings (Map.ini)")] = QStringLiteral("Place=Lincoln");
        const QString fault = crawljudge::EscFault(&window, QStringLiteral("Go To"));
        crawljudge::SetStudyState({});
        EXPECT_FALSE(window.isVisible());
        if (planted == QLatin1String("Esc recentres"))
            EXPECT_TRUE(Names({fault}, {"Go To", "Esc", "frmGoTo", "applied the map's centre and scale"})) << fault.toStdString();
        else if (planted == QLatin1String("Esc stores"))
            EXPECT_TRUE(Names({fault}, {"Go To", "Esc", "frmGoTo", "applied the stored settings (Map.ini)"})) << fault.toStdString();
        else
            EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
    }
}

// A window closed without accepting (Esc, its Cancel, its title bar) gives
// back the study as the window opened, not as it stood just before it
// closed: Recenter Map whose box recentres the map as a place is typed keeps
// it through Esc, Cancel and the title bar, and is named with what changed
// and since when; its "New Center" is the window's action, and what it does
// stays, what comes after it does not.
TEST_F(CrawlJudge, ACloseThatKeepsWhatWasDoneSinceTheWindowOpenedIsNamed)
{
    crawljudge::WatchCancelBaselines();
    enum class Close { kEsc, kCancel, kTitleBar };
    const struct Case {
        const char* what;
        bool typingRecentres;
        bool newCenterFirst;
        Close close;
        bool judgeInputs;   // the judge's keys, wheel and clicks given first
        std::vector<const char*> named;   // empty: no fault
    } cases[] = {
        {"typed, Esc", true, false, Close::kEsc, false, {"Recenter Map", "Esc", "the map's centre and scale", "as the window opened"}},
        {"typed, Cancel", true, false, Close::kCancel, false, {"Recenter Map: its Cancel", "the map's centre and scale", "as the window opened"}},
        {"typed, title bar", true, false, Close::kTitleBar, false, {"Recenter Map: its title bar", "the map's centre and scale"}},
        {"New Center, then typed, Esc", true, true, Close::kEsc, false, {"Esc", "the map's centre and scale", "after a click on", "New Center"}},
        {"New Center, Esc", false, true, Close::kEsc, false, {}},
        {"the judge's inputs, New Center, Cancel", false, true, Close::kCancel, true, {}},
        {"typed, nothing kept, Cancel", false, false, Close::kCancel, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::map<QString, QString> study{{QStringLiteral("the stored settings (Map.ini)"), QStringLiteral("Datum=NAD83")},
                                         {QStringLiteral("the map's centre and scale"), QStringLiteral("40.8136 -96.7026 1:250000")}};
        crawljudge::SetStudyState([&study] { return study; });
        QDialog window;
        window.setObjectName(QStringLiteral("frmPosn"));
        window.setWindowTitle(QStringLiteral("Recenter Map"));
        auto* layout = new QVBoxLayout(&window);
        auto* minutes = new QLineEdit(QStringLiteral("48"));
        minutes->setObjectName(QStringLiteral("txtLatM"));
        layout->addWidget(minutes);
        const auto recentre = [&study, minutes] {
            study[QStringLiteral("the map's centre and scale")] = QStringLiteral("40 ") + minutes->text() + QStringLiteral(" -96.7026 1:250000");
        };
        if (c.typingRecentres)
            QObject::connect(minutes, &QLineEdit::textEdited, &window, recentre);
        auto* newCenter = new QPushButton(QStringLiteral("New Center"));
        QObject::connect(newCenter, &QPushButton::clicked, &window, recentre);
        auto* ok = new QPushButton(QStringLiteral("OK"));
        QObject::connect(ok, &QPushButton::clicked, &window, &QDialog::accept);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"));
        QObject::connect(cancel, &QPushButton::clicked, &window, &QDialog::reject);
        for (QWidget* b : std::initializer_list<QWidget*>{newCenter, ok, cancel})
            layout->addWidget(b);
        window.show();
        QApplication::processEvents();
        QStringList faults;
        if (c.judgeInputs)
            faults << crawljudge::JudgeInput(&window, QStringLiteral("Recenter Map"));
        if (c.newCenterFirst) {
            crawlkeeps::TypeInto(minutes, QStringLiteral("30"));
            newCenter->click();
            QApplication::processEvents();   // what the press queued, as the crawl settles after it
        }
        crawlkeeps::TypeInto(minutes, QStringLiteral("12"));
        QString since;
        const std::map<QString, QString> before = crawljudge::CancelBaseline(&window, &since);
        switch (c.close) {
        case Close::kEsc:
            if (const QString f = crawljudge::EscFault(&window, QStringLiteral("Recenter Map")); !f.isEmpty())
                faults << f;
            break;
        case Close::kCancel:
            cancel->click();
            faults << crawljudge::CancelKeptFault(QStringLiteral("Recenter Map: its Cancel"), before, true, since);
            break;
        case Close::kTitleBar:
            window.close();
            faults << crawljudge::CancelKeptFault(QStringLiteral("Recenter Map: its title bar's close box"), before, true, since);
            break;
        }
        faults.removeAll(QString());
        crawljudge::SetStudyState({});
        EXPECT_FALSE(window.isVisible());
        if (c.named.empty()) {
            EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        } else {
            QStringList names;
            for (const char* n : c.named)
                names << QString::fromLatin1(n);
            EXPECT_TRUE(Names(faults, names)) << faults.join('\n').toStdString();
        }
    }
}

// What the crawl compares a window's closing with reads the program's own
// model: a contour put into a group and a row written into a table of the
// job's database each change what is read, by the group's and the table's
// name; reading twice with nothing done reads the same.
TEST_F(CrawlJudge, TheStudyReadsTheContourGroupsAndTheJobsTablesFromTheModel)
{
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("job.db"));
    {
        db::Database d(path);
        d.Exec(QStringLiteral("CREATE TABLE markers (name TEXT, lat REAL, lon REAL)"));
        d.Exec(QStringLiteral("INSERT INTO markers VALUES ('Mast 7', 40.8136, -96.7026)"));
    }
    const QString keptPath = Globals().gJobDBPath;
    Globals().gJobDBPath = path;
    auto group = std::make_shared<ContourGroup>();
    group->Name = QStringLiteral("Proposed 2");
    ContourEngine().gContourGroups.Add(group, group->Name);
    const std::map<QString, QString> before = crawlstudy::JobModel();
    EXPECT_EQ(crawlstudy::JobModel(), before);
    FMContourInfo record;
    record.Site = GeoPlace::Nad83(41.2565, -95.9345);
    ASSERT_GT(group->PutInGroup(record), 0);
    {
        db::Database d(path);
        d.Exec(QStringLiteral("UPDATE markers SET name = 'Water Tower'"));
    }
    const std::map<QString, QString> after = crawlstudy::JobModel();
    ContourEngine().gContourGroups.Remove(group->Name);
    Globals().gJobDBPath = keptPath;
    for (const char* key : {"the FM contour group \"Proposed 2\"", "the job database's table markers"}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(before.count(QString::fromLatin1(key)));
        ASSERT_TRUE(after.count(QString::fromLatin1(key)));
        EXPECT_NE(before.at(QString::fromLatin1(key)), after.at(QString::fromLatin1(key)));
    }
}

// Shift+Tab in a box of a calculator handing the keys to the main window is
// named; the same window keeping them passes.
namespace {

// A settings store of the test's own in a folder of its own: the program's
// readers and writers use it while it lives.
struct OwnSettings {
    QTemporaryDir folder;
    SettingsStore store{folder.path()};
    OwnSettings() { SetSettingsStoreForTesting(&store); }
    ~OwnSettings() { SetSettingsStoreForTesting(nullptr); }
    OwnSettings(const OwnSettings&) = delete;
    OwnSettings& operator=(const OwnSettings&) = delete;
};

// A planted fault: one key on the control it filters hands the keys to
// another window of the program, its control focused.
class HandsTheKeysAway final : public QObject {
public:
    HandsTheKeysAway(QWidget* to, Qt::Key key) : to_(to), key_(key) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == key_) {
            to_->activateWindow();
            to_->setFocus();
            return true;
        }
        return false;
    }

private:
    QWidget* to_;
    Qt::Key key_;
};

// The window made active, within a bound, as the crawl's windows are when
// it judges them: a window manager that has not yet made it active is no
// fault of the window.
bool TakesTheKeys(QWidget& window)
{
    window.activateWindow();
    QElapsedTimer t;
    t.start();
    while (QApplication::activeWindow() != &window && t.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return QApplication::activeWindow() == &window;
}

}  // namespace

TEST_F(CrawlJudge, AKeyThatHandsTheFocusToAnotherWindowIsNamed)
{
    for (const bool planted : {true, false}) {
        SCOPED_TRACE(planted);
        QWidget main;
        main.setObjectName(QStringLiteral("frmMain"));
        main.setWindowTitle(QStringLiteral("Orbalyx"));
        auto* mainBox = new QLineEdit(&main);
        main.setGeometry(40, 40, 300, 200);
        main.show();
        QWidget window;
        window.setObjectName(QStringLiteral("frmLatLonCalc"));
        window.setWindowTitle(QStringLiteral("Lat/Lon/Bearing Calculator"));
        auto* layout = new QVBoxLayout(&window);
        auto* lat = new QLineEdit(QStringLiteral("40.8136"));
        lat->setObjectName(QStringLiteral("tbxLat"));
        auto* lon = new QLineEdit(QStringLiteral("-96.7026"));
        lon->setObjectName(QStringLiteral("tbxLon"));
        layout->addWidget(lat);
        layout->addWidget(lon);
        HandsTheKeysAway away(mainBox, Qt::Key_Backtab);
        if (planted)
            lon->installEventFilter(&away);
        window.setGeometry(400, 60, 260, 120);
        ASSERT_TRUE(WaitPlaced(&main));
        window.show();
        ASSERT_TRUE(WaitPlaced(&window));
        ASSERT_TRUE(TakesTheKeys(window));
        const QStringList faults = crawljudge::JudgeInput(&window, QStringLiteral("frmLatLonCalc"));
        if (planted)
            EXPECT_TRUE(Names(faults, {"frmLatLonCalc", "the keys went to", "frmMain"})) << faults.join('\n').toStdString();
        else
            EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        lon->removeEventFilter(&away);
    }
}

// The keys taken out of the program between two inputs (where the crawl's
// keys, sent to the program and not through the window system, leave the
// window manager refusing a window its hand-back): the next input is given
// to the window once it holds the keys again, as a user clicks a window
// before typing in it, and a combo box's list opened by Space and closed
// leaves no keys in the list gone. A key that hands the keys to another of
// the program's windows is still named.
TEST_F(CrawlJudge, KeysTakenOutOfTheProgramBetweenInputsAreGivenBackBeforeTheNext)
{
    const WindowManagerSession* session = CurrentWindowManager();
    ASSERT_NE(session, nullptr);
    xcb_connection_t* other = xcb_connect(session->Display().c_str(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    // Another program's window.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(other)).data;
    const xcb_window_t elsewhere = xcb_generate_id(other);
    xcb_create_window(other, XCB_COPY_FROM_PARENT, elsewhere, screen->root, 900, 560, 120, 80, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_map_window(other, elsewhere);
    xcb_flush(other);
    for (const bool planted : {false, true}) {
        SCOPED_TRACE(planted);
        QWidget main;
        main.setObjectName(QStringLiteral("frmMain"));
        main.setWindowTitle(QStringLiteral("Orbalyx"));
        auto* mainBox = new QLineEdit(&main);
        main.setGeometry(40, 40, 300, 200);
        main.show();
        ASSERT_TRUE(WaitPlaced(&main));
        QWidget window;
        window.setObjectName(QStringLiteral("frmLRPopStudy"));
        window.setWindowTitle(QStringLiteral("Longley Rice Census Block Study"));
        auto* layout = new QVBoxLayout(&window);
        auto* title = new QLineEdit(QStringLiteral("Gorham night"));
        title->setObjectName(QStringLiteral("tbxTitle"));
        auto* terrain = new QComboBox;
        terrain->setObjectName(QStringLiteral("cbTerrain"));
        terrain->addItems({QStringLiteral("3 arc-second"), QStringLiteral("1 arc-second"), QStringLiteral("30 m")});
        layout->addWidget(title);
        layout->addWidget(terrain);
        // The first key the title box takes sends the keys out of the
        // program; in the planted window a key of the combo box hands them
        // to the main window.
        class KeysAway final : public QObject {
        public:
            KeysAway(std::string display, xcb_window_t to) : display_(std::move(display)), to_(to) {}
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::KeyPress && !done_) {
                    done_ = true;
                    // Gone to the other program, as the user would send
                    // them, and waited for until the program has seen them go.
                    RequestActivateByWindowManager(display_, to_);
                    QElapsedTimer t;
                    t.start();
                    while (QApplication::activeWindow() && t.elapsed() < 20000)
                        QApplication::processEvents(QEventLoop::AllEvents, 20);
                }
                return false;
            }

        private:
            std::string display_;
            xcb_window_t to_;
            bool done_ = false;
        } away(session->Display(), elsewhere);
        title->installEventFilter(&away);
        HandsTheKeysAway toMain(mainBox, Qt::Key_End);
        if (planted)
            terrain->installEventFilter(&toMain);
        window.setGeometry(400, 60, 300, 140);
        window.show();
        ASSERT_TRUE(WaitPlaced(&window));
        ASSERT_TRUE(TakesTheKeys(window));
        const QStringList faults = crawljudge::JudgeInput(&window, QStringLiteral("frmLRPopStudy"));
        EXPECT_FALSE(Names(faults, {"QComboBoxListView"})) << faults.join('\n').toStdString();
        if (planted)
            EXPECT_TRUE(Names(faults, {"cbTerrain", "End", "the keys went to", "frmMain"})) << faults.join('\n').toStdString();
        else
            EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        title->removeEventFilter(&away);
        terrain->removeEventFilter(&toMain);
    }
    xcb_destroy_window(other, elsewhere);
    xcb_disconnect(other);
}

// A window asking for the keys while the window manager is stopped, and
// going on a moment later, as a loaded machine leaves it behind: the wait
// for its answer ends with the keys where the manager then gives them, not
// where they stood when it was asked.
TEST_F(CrawlJudge, TheWindowManagersLateAnswerIsWaitedForNotReadAsItStands)
{
    QWidget main;
    main.setObjectName(QStringLiteral("frmMain"));
    main.setGeometry(60, 50, 320, 210);
    main.show();
    QWidget calc;
    calc.setObjectName(QStringLiteral("frmLatLonCalc"));
    calc.setGeometry(420, 70, 250, 130);
    ASSERT_TRUE(WaitPlaced(&main));
    calc.show();
    ASSERT_TRUE(WaitPlaced(&calc));
    calc.activateWindow();
    ASSERT_TRUE(WaitWindowManagerAnswered());
    ASSERT_EQ(QApplication::activeWindow(), &calc);
    const WindowManagerSession* session = CurrentWindowManager();
    ASSERT_TRUE(session && session->HoldWindowManager(true));
    main.activateWindow();
    std::thread goesOn([session] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        session->HoldWindowManager(false);
    });
    const bool answered = WaitWindowManagerAnswered();
    goesOn.join();
    EXPECT_TRUE(answered);
    EXPECT_EQ(QApplication::activeWindow(), &main)
        << "the keys read at " << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString()
                                                                : std::string("none"));
}

// A list rebuilt on a timer a moment after the key that asked for it (as
// the station table is after a recentring) is that key's doing: the records
// are counted once the program says the rebuild is done, so the fault names
// the key that started it, and no input after it; a rebuild that keeps
// every record is named for none.
TEST_F(CrawlJudge, ARebuildAKeyStartedIsCountedAsThatKeysDoingNotTheNextInputs)
{
    for (const bool losesOne : {true, false}) {
        SCOPED_TRACE(losesOne);
        std::vector<QString> rows{QStringLiteral("KNTK"), QStringLiteral("KZUM"), QStringLiteral("KRNU"), QStringLiteral("KFRX")};
        QTimer rebuild;
        rebuild.setSingleShot(true);
        rebuild.setInterval(400);
        QObject::connect(&rebuild, &QTimer::timeout, [&rows, losesOne] {
            if (losesOne)
                rows.pop_back();
        });
        crawljudge::SetRecordCounts([&rows] { return std::map<QString, long>{{QStringLiteral("the job's station rows"), long(rows.size())}}; },
                                    [this] { return long(told->asked.size()); });
        crawljudge::SetProgramIdle([&rebuild] { return !rebuild.isActive(); });
        QWidget window;
        window.setObjectName(QStringLiteral("frmPolyMgr"));
        auto* layout = new QVBoxLayout(&window);
        auto* bar = new QSlider(Qt::Horizontal);
        bar->setObjectName(QStringLiteral("barZoom"));
        bar->setRange(1, 9);
        layout->addWidget(bar);
        auto* other = new QLineEdit(QStringLiteral("Crawl Tract NE"));
        other->setObjectName(QStringLiteral("tbxName"));
        layout->addWidget(other);
        OnKey(&window, bar, Qt::Key_Home, [&rebuild, started = false]() mutable {
            if (!rebuild.isActive() && !started) {
                started = true;
                rebuild.start();
            }
            return false;
        });
        window.show();
        QApplication::processEvents();
        const QStringList faults = crawljudge::JudgeInput(&window, QStringLiteral("Polygon Manager"));
        crawljudge::SetProgramIdle({});
        crawljudge::SetRecordCounts({}, {});
        QStringList gone;
        for (const QString& f : faults)
            if (f.contains(QLatin1String("gone with no question asked")))
                gone << f;
        if (losesOne) {
            ASSERT_EQ(gone.size(), 1) << faults.join('\n').toStdString();
            EXPECT_TRUE(Names(gone, {"Polygon Manager", "barZoom): Home:", "1 of the job's station rows gone"}))
                << gone.join('\n').toStdString();
        } else {
            EXPECT_TRUE(gone.isEmpty()) << gone.join('\n').toStdString();
        }
    }
}

// The station list is of the stations about the map's centre: a key that
// recentres the map lists others, fewer of them, and none is gone; a key
// that drops a row of the list about the same centre is named, and so is one
// that takes away every record of a kind counted without a scope.
TEST_F(CrawlJudge, AListAboutAnotherCentreIsNotTakenAsRecordsGone)
{
    enum class Key { Recentres, DropsARow, ClearsTheMarkers };
    for (const Key plant : {Key::Recentres, Key::DropsARow, Key::ClearsTheMarkers}) {
        SCOPED_TRACE(static_cast<int>(plant));
        QString centre = QStringLiteral("40.5826 -96.6211");
        long rows = 5;
        bool markers = true;
        crawljudge::SetRecordCounts(
            [&] {
                std::map<QString, long> out{{QStringLiteral("the job's station rows (about ") + centre + QStringLiteral(" within 30 km)"), rows}};
                if (markers)
                    out[QStringLiteral("the job's markers")] = 2;
                return out;
            },
            [this] { return long(told->asked.size()); });
        QWidget window;
        window.setObjectName(QStringLiteral("frmPolyMgr"));
        auto* layout = new QVBoxLayout(&window);
        auto* bar = new QSlider(Qt::Horizontal);
        bar->setObjectName(QStringLiteral("barZoom"));
        layout->addWidget(bar);
        OnKey(&window, bar, Qt::Key_End, [&, done = false]() mutable {
            if (std::exchange(done, true))
                return false;
            if (plant == Key::Recentres) {
                centre = QStringLiteral("40.6536 -96.7141");
                rows = 4;
            } else if (plant == Key::DropsARow) {
                rows = 4;
            } else {
                markers = false;
            }
            return false;
        });
        window.show();
        QApplication::processEvents();
        const QStringList faults = crawljudge::JudgeInput(&window, QStringLiteral("Polygon Manager"));
        crawljudge::SetRecordCounts({}, {});
        if (plant == Key::Recentres)
            EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        else if (plant == Key::DropsARow)
            EXPECT_TRUE(Names(faults, {"barZoom): End:", "1 of the job's station rows (about 40.5826 -96.6211 within 30 km) gone"}))
                << faults.join('\n').toStdString();
        else
            EXPECT_TRUE(Names(faults, {"barZoom): End:", "2 of the job's markers gone"})) << faults.join('\n').toStdString();
    }
}

// One input, one thing, for the values a user sets: Space on a tick that
// also moves a combo elsewhere, and a spin box whose step rewrites a box it
// has nothing to do with, are named with both controls; a level shown in
// mV/m and in dB(uV), each box declaring it follows the other, and a
// frequency box following the channel, pass, as does a read-only box that
// shows what the window makes of the others.
TEST_F(CrawlJudge, AnInputThatAlsoChangesAnotherValueIsNamedUnlessTheValueFollowsIt)
{
    const struct Case {
        const char* what;
        bool tickMovesCombo;
        bool spinRewritesName;
        bool declared;
        std::vector<std::vector<const char*>> named;   // each fault's names; empty: none
    } cases[] = {
        {"Space on a tick moves a combo", true, false, true, {{"frmMarkerAdd", "chkRing", "Space", "also changed", "cboSize"}}},
        {"a spin's step rewrites a name", false, true, true, {{"frmMarkerAdd", "spnChannel", "also changed", "txtName"}}},
        {"links not declared", false, false, false,
         {{"txtDbu", "also changed", "txtMvm"}, {"spnChannel", "also changed", "txtFrequency"}}},
        {"links declared", false, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        window.setObjectName(QStringLiteral("frmMarkerAdd"));
        auto* layout = new QVBoxLayout(&window);
        auto* ring = new QCheckBox(QStringLiteral("Ring"));
        ring->setObjectName(QStringLiteral("chkRing"));
        auto* size = new QComboBox;
        size->setObjectName(QStringLiteral("cboSize"));
        size->addItems({QStringLiteral("Small"), QStringLiteral("Medium"), QStringLiteral("Large")});
        auto* name = new QLineEdit(QStringLiteral("Water Tower"));
        name->setObjectName(QStringLiteral("txtName"));
        auto* channel = new QSpinBox;
        channel->setObjectName(QStringLiteral("spnChannel"));
        channel->setRange(201, 300);
        channel->setValue(237);
        auto* frequency = new QLineEdit(QStringLiteral("95.3"));
        frequency->setObjectName(QStringLiteral("txtFrequency"));
        auto* mvm = new QLineEdit(QStringLiteral("1"));
        mvm->setObjectName(QStringLiteral("txtMvm"));
        auto* dbu = new QLineEdit(QStringLiteral("60"));
        dbu->setObjectName(QStringLiteral("txtDbu"));
        auto* shown = new QLineEdit(QStringLiteral("237A"));
        shown->setObjectName(QStringLiteral("txtShown"));
        shown->setReadOnly(true);
        for (QWidget* w : std::initializer_list<QWidget*>{ring, size, name, channel, frequency, mvm, dbu, shown})
            layout->addWidget(w);
        // The links the window makes by design: each box the other's level,
        // the frequency the channel's (47 CFR 73.201), the shown text both.
        QObject::connect(mvm, &QLineEdit::textEdited, dbu, [mvm, dbu] {
            const double v = mvm->text().toDouble();
            dbu->setText(v > 0 ? QString::number(20 * std::log10(v * 1000), 'f', 1) : QString());
        });
        QObject::connect(dbu, &QLineEdit::textEdited, mvm, [mvm, dbu] {
            mvm->setText(QString::number(std::pow(10, dbu->text().toDouble() / 20) / 1000, 'g', 4));
        });
        QObject::connect(channel, &QSpinBox::valueChanged, frequency, [frequency, shown](int ch) {
            frequency->setText(QString::number(87.9 + 0.2 * (ch - 200), 'f', 1));
            shown->setText(QString::number(ch) + QLatin1Char('A'));
        });
        if (c.declared) {
            linkedcontrols::DeclareFollows(dbu, {QStringLiteral("txtMvm")});
            linkedcontrols::DeclareFollows(mvm, {QStringLiteral("txtDbu")});
            linkedcontrols::DeclareFollows(frequency, {QStringLiteral("spnChannel")});
        }
        if (c.tickMovesCombo)
            QObject::connect(ring, &QCheckBox::toggled, size, [size] { size->setCurrentIndex((size->currentIndex() + 1) % 3); });
        if (c.spinRewritesName)
            QObject::connect(channel, &QSpinBox::valueChanged, name, [name](int ch) { name->setText(QStringLiteral("Channel %1").arg(ch)); });
        window.show();
        QApplication::processEvents();
        const QStringList faults = crawljudge::JudgeInput(&window, QStringLiteral("frmMarkerAdd"));
        if (c.named.empty()) {
            EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        }
        for (const std::vector<const char*>& fault : c.named) {
            QStringList names;
            for (const char* n : fault)
                names << QString::fromLatin1(n);
            EXPECT_TRUE(Names(faults, names)) << names.join(QStringLiteral(", ")).toStdString() << " in\n"
                                              << faults.join('\n').toStdString();
        }
    }
}

TEST_F(CrawlJudge, APlainDialogOrATimerLeftBehindCountsWhateverItsClass)
{
    const crawljudge::Alive before = crawljudge::AliveNow();
    EXPECT_TRUE(crawljudge::Leftovers(before, {}).isEmpty());
    // Made at each opening and left: a plain dialog, a plain widget, a
    // timer of the application's.
    auto* dialog = new QDialog;
    dialog->setWindowTitle(QStringLiteral("Census Block"));
    auto* plain = new QWidget;
    plain->setObjectName(QStringLiteral("wndKeys"));
    auto* timer = new QTimer(qApp);
    timer->start(250);
    const QStringList faults = crawljudge::Leftovers(before, {});
    EXPECT_TRUE(Names(faults, {"left behind QDialog", "Census Block", "(hidden)"})) << faults.join('\n').toStdString();
    EXPECT_TRUE(Names(faults, {"left behind QWidget(wndKeys)"})) << faults.join('\n').toStdString();
    EXPECT_TRUE(Names(faults, {"left a timer running", "every 250 ms"})) << faults.join('\n').toStdString();
    // Kept by its class, with its reason: not a fault.
    EXPECT_FALSE(Names(crawljudge::Leftovers(before, {{"QDialog", "kept for the next opening"}}), {"QDialog"}));
    delete dialog;
    delete plain;
    delete timer;
    EXPECT_TRUE(crawljudge::Leftovers(before, {}).isEmpty());
}

// What a command leaves in a window that was there before it: a repeating
// timer a control of the window owns, a dialog of the main window's (the
// caller's, whose own pop-ups are its) that its Close only hid. Each mended
// (the timer stopped, the dialog deleted as it closes) leaves nothing.
TEST_F(CrawlJudge, ATimerOfAControlAndADialogItsCloseOnlyHidAreLeftBehindWhateverTheirParents)
{
    for (const bool planted : {true, false}) {
        QWidget main;
        main.setObjectName(QStringLiteral("frmMainLike"));
        QWidget map;
        map.setObjectName(QStringLiteral("frmMapLike"));
        auto* marks = new QLabel(QStringLiteral("marks"), &map);
        marks->setObjectName(QStringLiteral("lblMarks"));
        map.show();
        main.show();
        QApplication::processEvents();
        const crawljudge::Alive before = crawljudge::AliveNow();
        // The command: a blinking mark on the map, and a dialog of the main
        // window closed by its Close; and the main window's own menu, made
        // and closed, which is the caller's.
        auto* blink = new QTimer(marks);
        blink->start(400);
        auto* dialog = new QDialog(&main);
        dialog->setWindowTitle(QStringLiteral("Distance to Contour"));
        if (!planted)
            dialog->setAttribute(Qt::WA_DeleteOnClose);
        auto* menu = new QMenu(&main);
        menu->addAction(QStringLiteral("Zoom In"));
        dialog->show();
        QApplication::processEvents();
        dialog->close();
        if (!planted)
            blink->stop();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QStringList faults = crawljudge::Leftovers(before, {}, {&main});
        if (planted) {
            EXPECT_TRUE(Names(faults, {"left a timer running", "frmMapLike", "every 400 ms"})) << faults.join('\n').toStdString();
            EXPECT_TRUE(Names(faults, {"left behind QDialog", "Distance to Contour", "(hidden)"})) << faults.join('\n').toStdString();
            // The main window's own menu is the caller's, never a leftover (a
            // case run before in the same process may leave its own passing
            // work, which is not this window's).
            EXPECT_FALSE(Names(faults, {"QMenu"})) << faults.join('\n').toStdString();
            EXPECT_EQ(faults.filter(QStringLiteral("frmMapLike")).size() + faults.filter(QStringLiteral("Distance to Contour")).size(), 2)
                << faults.join('\n').toStdString();
        } else
            EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        delete menu;
        delete blink;
    }
}

TEST_F(CrawlJudge, ABoxDeclaredWithAnotherRangeThanTheJudgesOrInNeitherOfItsTablesIsNamed)
{
    struct Case {
        const char* window;
        const char* caption;
        std::optional<numberbox::Range> declared;
        QStringList names;   // empty: no fault
    };
    const Case cases[] = {
        {"frmWeights", "Line Weight", numberbox::Range{1, 8, false, true}, {}},
        {"frmWeightsWrong", "Line Weight", numberbox::Range{0, 80, false, true},
         {"frmWeightsWrong", "tbxCount", "\"Line Weight\"", "declares 0 to 80, whole", "the judge holds 1 to 8, whole"}},
        // The same ends and another kind: fractional where the judge holds
        // whole numbers, from 0 where it holds above 0, and the other way.
        {"frmWeightsFractional", "Line Weight", numberbox::Range{1, 8, false, false},
         {"frmWeightsFractional", "\"Line Weight\"", "declares 1 to 8, the judge holds 1 to 8, whole"}},
        {"frmCircleFromNothing", "Make Circle : Radius (km)", numberbox::Range{0, 1000, false, false},
         {"frmCircleFromNothing", "declares 0 to 1000, the judge holds above 0 to 1000"}},
        {"frmCircleAbove", "Make Circle : Radius (km)", numberbox::Range{0, 1000, true, false}, {}},
        {"frmLineAbove", "Make Line : Length (km)", numberbox::Range{0, 1000, true, false},
         {"frmLineAbove", "declares above 0 to 1000, the judge holds 0 to 1000"}},
        {"frmUnknown", "Number of Widgets", std::nullopt, {"frmUnknown", "tbxCount", "\"Number of Widgets\"", "no range"}},
        // A window's declaration is what is judged, not the judge: a box
        // declared with any range, its caption in neither the judge's table
        // nor its list of text boxes, fails by window and caption.
        {"frmDeclaredOnly", "Number of Widgets", numberbox::Range{0, 10, false, true},
         {"frmDeclaredOnly", "tbxCount", "\"Number of Widgets\"", "no range", "named no text box"}},
    };
    for (const Case& c : cases) {
        BoxWindow w(QString::fromLatin1(c.window), QString::fromLatin1(c.caption), QStringLiteral("2"));
        if (c.declared)
            numberbox::Declare(w.box, QString::fromLatin1(c.caption), *c.declared);
        const QStringList faults = crawljudge::RangeFaults(w.window.get(), QString::fromLatin1(c.window));
        if (c.names.isEmpty())
            EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        else
            EXPECT_TRUE(Names(faults, c.names)) << faults.join('\n').toStdString();
    }
}

// The bad numbers on a box the judge holds a range for, never declared by
// its window: an OK that takes "-5" for a count of whole pixels without a
// word (the box's validator lets it through), and one that refuses it
// with a message that does not name the box, fail by the box's name; one
// that refuses it naming the box passes.
TEST_F(CrawlJudge, ARefusalMustNameTheBoxAndAnUndeclaredBoxIsHeldToTheJudgesRange)
{
    enum class Ok { TakesAnything, RefusesUnnamed, RefusesNamed };
    struct Case {
        const char* window;
        Ok ok;
        QStringList names;   // empty: no fault
    };
    const Case cases[] = {
        {"frmTakesAnything", Ok::TakesAnything, {"frmTakesAnything", "\"Line Weight\"", "\"-5\"", "taken without a word"}},
        {"frmRefusesUnnamed", Ok::RefusesUnnamed, {"frmRefusesUnnamed", "\"Line Weight\"", "\"-5\"", "refused without naming the box"}},
        {"frmRefusesNamed", Ok::RefusesNamed, {}},
    };
    for (const Case& c : cases) {
        BoxWindow w(QString::fromLatin1(c.window), QStringLiteral("Line Weight"), QStringLiteral("2"));
        QLineEdit* box = w.box;
        // Whole numbers of any sign pass the box's own keys, as a window
        // that never declared the box gives it: "-5" reaches OK.
        box->setValidator(new QIntValidator(box));
        int taken = 0;
        QObject::connect(w.ok, &QPushButton::clicked, [&, box] {
            bool number = false;
            const double v = box->text().toDouble(&number);
            const bool fits = number && v >= 1 && v <= 8 && v == std::floor(v);
            if (c.ok == Ok::TakesAnything || fits)
                ++taken;
            else if (c.ok == Ok::RefusesUnnamed)
                MsgBox(QStringLiteral("Not a valid entry."));
            else
                MsgBox(QStringLiteral("Line Weight: \"") + box->text() + QStringLiteral("\" is not a whole number from 1 to 8."));
        });
        const QStringList faults = FailuresOf([&] {
            crawlvalues::JudgeBadNumbers(w.window.get(), QString::fromLatin1(c.window), {box}, told->asked);
        });
        if (c.names.isEmpty())
            EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        else
            EXPECT_TRUE(Names(faults, c.names)) << faults.join('\n').toStdString();
    }
}

// A window whose OK stores a box's value into the settings is judged by what it stored: an OK
// that refuses "-5" by the box's name but has written the box's text to the settings first, and
// one that takes "0" and stores 1 (the count held up to one), fail naming the window, the box and
// the setting; an OK that stores the number read whole, and nothing when it refuses, passes.
TEST_F(CrawlJudge, AnOkThatStoresWhatItRefusedOrAnotherNumberThanTheTextsIsNamed)
{
    enum class Ok { Sound, StoresThenRefuses, HoldsUpToOne };
    struct Case {
        Ok ok;
        QStringList names;   // empty: no fault
    };
    const Case cases[] = {
        {Ok::Sound, {}},
        {Ok::StoresThenRefuses,
         {"frmSelectCity", "\"Max Large Cities\"", "\"-5\"", "refused by name and yet stored", "Judged Cities/Large = \"-5\""}},
        {Ok::HoldsUpToOne, {"frmSelectCity", "\"Max Large Cities\"", "\"0\"", "taken and stored as", "Judged Cities/Large = \"1\""}},
    };
    const QString app = Globals().AppTitle, section = QStringLiteral("Judged Cities");
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ok));
        crawlvalues::ForgetJudgedWindows();
        Settings().SaveSetting(app, section, QStringLiteral("Large"), QStringLiteral("17"));
        // A window of the name of one whose OK stores settings, as the walk knows it.
        BoxWindow w(QStringLiteral("frmSelectCity"), QStringLiteral("Max Large Cities"), QStringLiteral("17"));
        numberbox::Declare(w.box, QStringLiteral("Max Large Cities"), {0, 100, false, true});
        QPointer<QWidget> window(w.window.get());
        QObject::connect(w.ok, &QPushButton::clicked, [&, box = w.box] {
            if (c.ok == Ok::StoresThenRefuses)
                Settings().SaveSetting(app, section, QStringLiteral("Large"), box->text());
            const std::optional<double> read = numberbox::Read(box);
            if (!read)
                return;
            const double stored = c.ok == Ok::HoldsUpToOne ? std::max(*read, 1.0) : *read;
            Settings().SaveSetting(app, section, QStringLiteral("Large"), QString::number(stored));
            window->close();
        });
        const QStringList faults = FailuresOf([&] {
            crawlvalues::JudgeBadNumbers(w.window.get(), QStringLiteral("frmSelectCity"), {w.box}, told->asked);
        });
        if (c.names.isEmpty())
            EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        else
            EXPECT_TRUE(Names(faults, c.names)) << faults.join('\n').toStdString();
        crawlvalues::TakeLeftOpenEnded();
        Settings().DeleteSection(app, section);
    }
    crawlvalues::ForgetJudgedWindows();
}

// A box no action of its window judges: in a window showing none of the
// actions, or one whose action refuses whatever the box holds, it fails
// naming window and box unless the judge's list names it with its reason.
// A window that reads its box as the user leaves it is judged so: one
// taking a bad rate there without a word fails, one refusing it by the
// box's name passes.
TEST_F(CrawlJudge, ABoxJudgedByNoActionFailsUnlessNamedWithItsReason)
{
    // The windows below bear the names of real ones a walk in this process
    // may have judged already.
    crawlvalues::ForgetJudgedWindows();
    enum class Kind { NoAction, RefusesWhatever, LeavingTakes, LeavingRefuses };
    struct Case {
        const char* window;   // the judge's list names frmUnitConvert and frmFM_DU, not the others
        Kind kind;
        const char* caption;
        QStringList names;    // empty: no fault
    };
    const Case cases[] = {
        {"frmNoActionAtAll", Kind::NoAction, "Value",
         {"frmNoActionAtAll", "box tbxCount \"Value\"", "judged by no action", "shows none of the actions",
          "does not name it"}},
        {"frmUnitConvert", Kind::NoAction, "Value", {}},
        {"frmRefusesAllAlways", Kind::RefusesWhatever, "Protected Limit (dBu)",
         {"frmRefusesAllAlways", "box tbxCount", "judged by no action", "Calculate refuses whatever the box holds",
          "Choose both stations", "does not name it"}},
        {"frmFM_DU", Kind::RefusesWhatever, "Protected Limit (dBu)", {}},
        {"frmDrawing", Kind::LeavingTakes, "Line Weight",
         {"frmDrawing", "\"Line Weight\" given \"-5\" then leaving the box", "taken without a word"}},
        {"frmOptionsGPS", Kind::LeavingRefuses, "Rate (s)", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        BoxWindow w(QString::fromLatin1(c.window), QString::fromLatin1(c.caption), QStringLiteral("6"));
        QLineEdit* box = w.box;
        QString taken;
        switch (c.kind) {
        case Kind::NoAction:
        case Kind::LeavingTakes:
            w.ok->setText(QStringLiteral("Close"));
            if (c.kind == Kind::LeavingTakes)
                QObject::connect(box, &QLineEdit::editingFinished, [&, box] { taken = box->text(); });
            break;
        case Kind::RefusesWhatever:
            w.ok->setText(QStringLiteral("Calculate"));
            QObject::connect(w.ok, &QPushButton::clicked,
                             [] { MsgBox(QStringLiteral("Choose both stations before Calculate.")); });
            break;
        case Kind::LeavingRefuses:
            w.ok->setText(QStringLiteral("Close"));
            numberbox::Declare(box, QStringLiteral("Rate (s)"), numberbox::Range{5, 3600});
            QObject::connect(box, &QLineEdit::editingFinished, [&, box] {
                if (numberbox::Read(box))
                    taken = box->text();
            });
            break;
        }
        const QStringList faults = FailuresOf([&] {
            crawlvalues::JudgeBadNumbers(w.window.get(), QString::fromLatin1(c.window), {box}, told->asked);
        });
        if (c.names.isEmpty())
            EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        else
            EXPECT_TRUE(Names(faults, c.names)) << faults.join('\n').toStdString();
        // The leaving is the user's: the window read the box on it.
        if (c.kind == Kind::LeavingTakes) {
            EXPECT_FALSE(taken.isEmpty());
        }
    }
    // A box holding a text that is no number, its window declaring it no
    // number box, is typed nothing into: named by the list or a fault.
    for (const char* window : {"frmHoldsAWord", "frmEditFind"}) {
        SCOPED_TRACE(window);
        BoxWindow w(QString::fromLatin1(window), QStringLiteral("Find What"), QStringLiteral("WXYZ"));
        w.box->setObjectName(QStringLiteral("tbxFind"));
        const QStringList faults = FailuresOf([&] {
            crawlvalues::SayBoxesNotTyped(w.window.get(), QString::fromLatin1(window), {}, nullptr);
        });
        if (QLatin1String(window) == QLatin1String("frmEditFind"))
            EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        else
            EXPECT_TRUE(Names(faults, {"frmHoldsAWord", "box tbxFind \"Find What\"", "holds \"WXYZ\", no number",
                                       "does not name it"}))
                << faults.join('\n').toStdString();
    }
}

// A settings window opened again after OK shows what OK took: one whose OK
// stores nothing fails naming the box and both numbers.
TEST_F(CrawlJudge, AnOkThatStoresNothingIsFoundWhenTheWindowIsOpenedAgain)
{
    for (const bool stores : {true, false}) {
        QString stored = QStringLiteral("12");
        QPointer<QDialog> open;
        const auto opener = [&] {
            auto* d = new QDialog;
            d->setAttribute(Qt::WA_DeleteOnClose);
            d->setObjectName(stores ? QStringLiteral("frmStores") : QStringLiteral("frmForgets"));
            auto* layout = new QVBoxLayout(d);
            auto* box = new QLineEdit(stored);
            box->setObjectName(QStringLiteral("tbxSteps"));
            layout->addWidget(box);
            auto* ok = new QPushButton(QStringLiteral("OK"));
            auto* cancel = new QPushButton(QStringLiteral("Cancel"));
            layout->addWidget(ok);
            layout->addWidget(cancel);
            QObject::connect(ok, &QPushButton::clicked, d, [&, d, box] {
                if (stores)
                    stored = box->text();
                d->accept();
            });
            QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
            open = d;
            d->exec();
        };
        const QStringList faults =
            FailuresOf([&] { crawlkeeps::Judge(QStringLiteral("keeps"), opener, told->asked); });
        if (stores)
            EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        else
            EXPECT_TRUE(Names(faults, {"closed by OK", "tbxSteps", "\"12\", not \"13\""})) << faults.join('\n').toStdString();
    }
}

// A storing window the judge can change nothing in is not opened again to
// compare what it stored: it fails naming the window unless the judge's
// table names it with its reason; one holding a number it steps is judged.
TEST_F(CrawlJudge, AStoringWindowNotOpenedAgainIsNamedUnlessItsReasonIsGiven)
{
    struct Case {
        const char* title;
        const char* text;
        bool fails;
    };
    const Case cases[] = {
        {"Keeps Paths", "/srv/keeps/paths", true},
        {"Keeps Paths", "12", false},
        {"Scales", "24,000", false},
    };
    for (const Case& c : cases) {
        QString stored = QString::fromLatin1(c.text);
        const auto opener = [&] {
            QDialog d;
            d.setWindowTitle(QString::fromLatin1(c.title));
            auto* layout = new QVBoxLayout(&d);
            auto* box = new QLineEdit(stored);
            box->setObjectName(QStringLiteral("tbxFolder"));
            layout->addWidget(box);
            auto* ok = new QPushButton(QStringLiteral("OK"));
            auto* cancel = new QPushButton(QStringLiteral("Cancel"));
            layout->addWidget(ok);
            layout->addWidget(cancel);
            QObject::connect(ok, &QPushButton::clicked, &d, [&] {
                stored = box->text();
                d.accept();
            });
            QObject::connect(cancel, &QPushButton::clicked, &d, &QDialog::reject);
            d.exec();
        };
        const QStringList faults =
            FailuresOf([&] { crawlkeeps::Judge(QStringLiteral("keeps"), opener, told->asked); });
        if (c.fails)
            EXPECT_TRUE(Names(faults, {"Keeps Paths", "opened again after none of", "with its reason"}))
                << faults.join('\n').toStdString();
        else
            EXPECT_TRUE(faults.isEmpty()) << c.title << " " << c.text << ": " << faults.join('\n').toStdString();
    }
}

// The label tool's Save pressed as Esc reaches the tool: what was typed
// kept as Save keeps it.
class SavesOnEsc final : public QObject {
public:
    explicit SavesOnEsc(frmLabel* tool) : QObject(tool), tool_(tool) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == tool_ && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape &&
            tool_->cmdSave->isEnabled())
            tool_->cmdSave_Click();
        return false;
    }

private:
    frmLabel* tool_;
};

// A window whose OK or Apply stores a setting is found by what it stored,
// whatever list it is in: one the crawl neither opens again nor names fails,
// naming the window, the action and the setting; named with its reason, or
// opened again, it passes; one whose action stores nothing is no storing
// window.
TEST_F(CrawlJudge, AWindowWhoseActionStoresIsFoundByWhatItStoredAndIsOpenedAgainOrNamed)
{
    struct Case {
        const char* action;
        bool stores, reopened, named, fails;
    };
    const Case cases[] = {
        {"OK", true, false, false, true},     {"Apply", true, false, false, true}, {"OK", true, false, true, false},
        {"OK", true, true, false, false},     {"OK", false, false, false, false},
    };
    int round = 0;
    for (const Case& c : cases) {
        auto* d = new QDialog;
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->setObjectName(QStringLiteral("frmStepsStored"));
        d->setWindowTitle(QStringLiteral("Steps Stored"));
        auto* layout = new QVBoxLayout(d);
        auto* box = new QLineEdit(QString::number(12 + round++));
        box->setObjectName(QStringLiteral("tbxSteps"));
        layout->addWidget(box);
        auto* action = new QPushButton(QString::fromLatin1(c.action));
        layout->addWidget(action);
        QObject::connect(action, &QPushButton::clicked, d, [&c, d, box] {
            if (c.stores)
                SettingsStore::instance().SaveSetting(QStringLiteral("Crawl Judge"), QStringLiteral("Steps"),
                                                      QStringLiteral("gStepCount"), box->text());
            if (QLatin1String(c.action) == QLatin1String("OK"))
                d->accept();
        });
        d->show();
        QApplication::processEvents();
        QPointer<QDialog> shown(d);
        const std::map<QString, QString> named{{QStringLiteral("Steps Stored"), QStringLiteral("its steps are held elsewhere")}};
        const QStringList faults = crawlkeeps::PressWatchingStores(QStringLiteral("stores"), d, action, c.reopened,
                                                                   c.named ? named : std::map<QString, QString>{});
        if (c.fails)
            EXPECT_TRUE(Names(faults, {"frmStepsStored", "Steps Stored", QStringLiteral("'s %1 stored").arg(c.action),
                                       "[Steps] gStepCount", "neither opened again"}))
                << c.action << ": " << faults.join('\n').toStdString();
        else
            EXPECT_TRUE(faults.isEmpty()) << c.action << " stores " << c.stores << " reopened " << c.reopened
                                          << " named " << c.named << ": " << faults.join('\n').toStdString();
        if (shown)
            shown->close();
    }
}

// A window opened from another window's button, modal or not, is not opened
// again to compare what it stored: its OK pressed, one that stores a setting
// fails naming the window and the setting unless it is named with its
// reason; one whose OK stores nothing passes. The window is gone after.
TEST_F(CrawlJudge, TheOkOfAWindowOpenedFromAButtonIsPressedWatchingWhatItStores)
{
    struct Case {
        bool modal, stores, named, fails;
    };
    const Case cases[] = {
        {true, true, false, true},
        {false, true, false, true},
        {true, true, true, false},
        {false, false, false, false},
    };
    int round = 0;
    for (const Case& c : cases) {
        QWidget parent;
        parent.setObjectName(QStringLiteral("frmRadialsFrom"));
        auto* layout = new QVBoxLayout(&parent);
        auto* details = new QPushButton(QStringLiteral("Details..."));
        layout->addWidget(details);
        QPointer<QDialog> child;
        const QString radials = QString::number(8 + round++);
        QObject::connect(details, &QPushButton::clicked, &parent, [&] {
            auto* d = new QDialog(&parent);
            child = d;
            d->setAttribute(Qt::WA_DeleteOnClose);
            d->setObjectName(QStringLiteral("frmRadialDetails"));
            d->setWindowTitle(QStringLiteral("Radial Details"));
            auto* rows = new QVBoxLayout(d);
            auto* box = new QLineEdit(radials);
            rows->addWidget(box);
            auto* ok = new QPushButton(QStringLiteral("OK"));
            auto* cancel = new QPushButton(QStringLiteral("Cancel"));
            rows->addWidget(ok);
            rows->addWidget(cancel);
            QObject::connect(ok, &QPushButton::clicked, d, [&c, d, box] {
                if (c.stores)
                    SettingsStore::instance().SaveSetting(QStringLiteral("Crawl Judge"), QStringLiteral("Radials"),
                                                          QStringLiteral("gRadials"), box->text());
                d->accept();
            });
            QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
            if (c.modal)
                d->exec();
            else
                d->show();
        });
        parent.show();
        QApplication::processEvents();
        const std::map<QString, QString> named{{QStringLiteral("Radial Details"), QStringLiteral("its radials are held elsewhere")}};
        std::set<QString> pressed;
        const QStringList faults = crawlkeeps::PressOkOfWhatOpens(
            QStringLiteral("opened from"), [details] { details->click(); }, {QStringLiteral("frmRadialDetails")},
            c.named ? named : std::map<QString, QString>{}, &pressed);
        const std::string said = "modal " + std::to_string(c.modal) + " stores " + std::to_string(c.stores) + " named " +
                                 std::to_string(c.named) + ": ";
        EXPECT_EQ(pressed.size(), 1u) << said;
        if (c.fails)
            EXPECT_TRUE(Names(faults, {"opened from", "frmRadialDetails", "Radial Details", "'s OK stored",
                                       "[Radials] gRadials", "neither opened again"}))
                << said << faults.join('\n').toStdString();
        else
            EXPECT_TRUE(faults.isEmpty()) << said << faults.join('\n').toStdString();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(!child || !child->isVisible()) << said << "the window opened is still shown";
    }
}

// The label tool has no Cancel: Esc and Quit give up a label typed since
// the last Save. One whose Esc or Quit saves what was typed (and closes as
// before) fails naming the tool, the way and the label box.
TEST_F(CrawlJudge, ALabelToolThatKeepsWhatWasTypedOnEscOrQuitIsFoundWhenOpenedAgain)
{
    struct Case {
        const char* savedBy;   // "" for none
    };
    for (const Case c : {Case{""}, Case{"Esc"}, Case{"Quit"}}) {
        QPointer<frmLabel> shown;
        // One tool at a time, deleted as it closes, as the program keeps it.
        const auto opener = [&] {
            if (!shown) {
                shown = new frmLabel;
                shown->setAttribute(Qt::WA_DeleteOnClose);
                if (QLatin1String(c.savedBy) == QLatin1String("Esc"))
                    shown->installEventFilter(new SavesOnEsc(shown));
                else if (QLatin1String(c.savedBy) == QLatin1String("Quit"))
                    QObject::connect(shown->cmdClose, &QPushButton::clicked, shown, &frmLabel::cmdSave_Click);
            }
            shown->show();
            shown->raise();
        };
        const QStringList faults = FailuresOf([&] { crawlkeeps::JudgeLabels(QStringLiteral("labels"), opener); });
        if (!*c.savedBy)
            EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        else
            EXPECT_TRUE(Names(faults, {QStringLiteral("frmLabel after a new label was typed and given up by %1").arg(c.savedBy),
                                       QStringLiteral("tbxLabel: \"Given up by %1\"").arg(c.savedBy)}))
                << c.savedBy << ": " << faults.join('\n').toStdString();
        if (shown)
            shown->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Select Cities opened again after OK shows the source and counts chosen,
// and after Esc or its title bar what OK stored: one whose OK stores none of
// its choices (and closes as before) fails naming the window and each choice.
TEST_F(CrawlJudge, SelectCitiesWhoseOkStoresNothingIsFoundWhenItIsOpenedAgain)
{
    for (const bool stores : {true, false}) {
        QPointer<frmSelectCity> shown;
        const auto opener = [&] {
            auto* f = new frmSelectCity;
            f->setAttribute(Qt::WA_DeleteOnClose);
            if (!stores) {
                f->cmdOK->disconnect(f);
                QObject::connect(f->cmdOK, &QPushButton::clicked, f, &QWidget::close);
            }
            shown = f;
            f->show();
        };
        const QStringList faults =
            FailuresOf([&] { crawlkeeps::JudgeSelectCities(QStringLiteral("cities"), opener); });
        if (stores)
            EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        else
            EXPECT_TRUE(Names(faults, {"frmSelectCity after OK, opened again", "optCensus ticked, not optUserFile",
                                       "cboCityCount: \"5\", not \"17\"", "cboTownCount: \"5\", not \"23\""}))
                << faults.join('\n').toStdString();
        if (shown)
            shown->close();
    }
}

// A window that Esc closes, taking what it holds as OK does when it is told
// to; a plain window (not a dialog) as well as a dialog.
template <class Base>
class EscWindow final : public Base {
public:
    std::function<void()> onEsc;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Escape && onEsc) {
            onEsc();
            return;
        }
        Base::keyPressEvent(e);
    }
};

// Esc is judged as Cancel is, in a dialog and in a window of any kind that
// Esc closes: an Esc that keeps what was typed fails naming the window, Esc
// and the box.
TEST_F(CrawlJudge, AnEscThatKeepsWhatWasTypedIsFoundWhenTheWindowIsOpenedAgain)
{
    struct Case {
        const char* name;
        bool dialog, escStores;
    };
    const Case cases[] = {
        {"frmDialogEscStores", true, true},
        {"frmWindowEscStores", false, true},
        {"frmWindowEscGivesUp", false, false},
    };
    for (const Case& c : cases) {
        QString stored = QStringLiteral("12");
        const auto opener = [&] {
            QWidget* w = nullptr;
            QBoxLayout* layout = nullptr;
            auto* box = new QLineEdit(stored);
            box->setObjectName(QStringLiteral("tbxSteps"));
            auto take = [&stored, box] { stored = box->text(); };
            auto escCloses = [&, take](auto* e) {
                e->onEsc = [&, e, take] {
                    if (c.escStores)
                        take();
                    e->close();
                };
                return e;
            };
            if (c.dialog)
                w = escCloses(new EscWindow<QDialog>);
            else
                w = escCloses(new EscWindow<QWidget>);
            w->setAttribute(Qt::WA_DeleteOnClose);
            w->setObjectName(QString::fromLatin1(c.name));
            layout = new QVBoxLayout(w);
            layout->addWidget(box);
            auto* ok = new QPushButton(QStringLiteral("OK"));
            auto* cancel = new QPushButton(QStringLiteral("Cancel"));
            layout->addWidget(ok);
            layout->addWidget(cancel);
            QObject::connect(ok, &QPushButton::clicked, w, [&, w, take] {
                take();
                w->close();
            });
            QObject::connect(cancel, &QPushButton::clicked, w, &QWidget::close);
            if (c.dialog)
                static_cast<QDialog*>(w)->exec();
            else
                w->show();
        };
        const QStringList faults =
            FailuresOf([&] { crawlkeeps::Judge(QStringLiteral("keeps"), opener, told->asked); });
        if (c.escStores)
            EXPECT_TRUE(Names(faults, {c.dialog ? "QDialog" : "QWidget", "closed by Esc", "tbxSteps"})) << c.name << ": " << faults.join('\n').toStdString();
        else
            EXPECT_TRUE(faults.isEmpty()) << c.name << ": " << faults.join('\n').toStdString();
    }
}

// A small plain window with a box and a Cancel (or a button of another
// caption, or none), Esc taken as that button where `escCancels`.
class CancelWindow final : public QWidget {
public:
    CancelWindow(const QString& name, bool withCancel, bool escCancels, const QString& caption = QStringLiteral("&Cancel"))
        : escCancels_(escCancels)
    {
        setObjectName(name);
        setWindowTitle(name);
        auto* layout = new QVBoxLayout(this);
        box = new QLineEdit(QStringLiteral("12"));
        box->setObjectName(QStringLiteral("tbxSteps"));
        layout->addWidget(box);
        if (withCancel) {
            cancel = new QPushButton(caption);
            layout->addWidget(cancel);
            QObject::connect(cancel, &QPushButton::clicked, this, &QWidget::close);
        }
    }
    QLineEdit* box = nullptr;
    QPushButton* cancel = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (escCancels_ && e->key() == Qt::Key_Escape) {
            if (cancel)
                cancel->click();
            else
                close();
            return;
        }
        QWidget::keyPressEvent(e);
    }

private:
    bool escCancels_;
};

// Esc pressed to a focused box closes the window: a window with a Cancel
// that ignores Esc fails naming the window, its Cancel and the box, whatever
// the list of windows kept open says; a window without one that Esc leaves
// open fails unless that list names it, and then its reason is given; the
// windows mended (Esc running Cancel, or closing) pass.
TEST_F(CrawlJudge, AWindowThatEscDoesNotCloseIsNamedUnlessItIsKeptOpenForAReason)
{
    const std::map<QString, QString> kept{{"frmKeptPanel", "a panel open as long as its job"},
                                          {"frmCancelIgnoresEscKept", "named, but its Cancel shows it closes"}};
    struct Case {
        const char* name;
        bool withCancel;
        bool escCancels;
        const char* fault;   // what the fault names besides the box, "" none
        const char* why;     // the reason given back
    };
    const Case cases[] = {
        {"frmCancelIgnoresEsc", true, false, "\"Cancel\"", ""},
        {"frmCancelIgnoresEscKept", true, false, "\"Cancel\"", ""},
        {"frmCancelTakesEsc", true, true, "", ""},
        {"frmPanelIgnoresEsc", false, false, "not named", ""},
        {"frmKeptPanel", false, false, "", "a panel open as long as its job"},
        {"frmPanelClosesByEsc", false, true, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CancelWindow w(QString::fromLatin1(c.name), c.withCancel, c.escCancels);
        w.show();
        QApplication::processEvents();
        w.box->setFocus();
        QString why;
        const QString fault = crawljudge::EscFault(&w, QStringLiteral("judge"), &why, kept);
        if (*c.fault) {
            EXPECT_TRUE(Names({fault}, {c.name, c.fault, "tbxSteps"})) << fault.toStdString();
            EXPECT_TRUE(w.isVisible());
        } else {
            EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
        }
        EXPECT_EQ(why, QString::fromLatin1(c.why));
        EXPECT_EQ(w.isVisible(), !c.escCancels);
        w.close();
    }
}

// A plain window (no dialog: a tool window, a manager) with a Close that Esc
// leaves open fails naming the window, its Close and the box Esc was pressed
// to, even when the list of windows kept open names it; one whose Esc runs
// its Close passes and is closed.
TEST_F(CrawlJudge, APlainWindowWithACloseThatEscLeavesOpenIsNamed)
{
    const std::map<QString, QString> kept{{"frmToolKeptIgnoresEsc", "named, but its Close shows it closes"}};
    struct Case {
        const char* name;
        bool escCloses;
    };
    for (const Case& c : {Case{"frmToolIgnoresEsc", false}, Case{"frmToolKeptIgnoresEsc", false},
                          Case{"frmToolClosesByEsc", true}}) {
        SCOPED_TRACE(c.name);
        CancelWindow w(QString::fromLatin1(c.name), true, c.escCloses, QStringLiteral("&Close"));
        w.show();
        QApplication::processEvents();
        w.box->setFocus();
        QString why;
        const QString fault = crawljudge::EscFault(&w, QStringLiteral("judge"), &why, kept);
        if (c.escCloses)
            EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
        else
            EXPECT_TRUE(Names({fault}, {c.name, "\"Close\"", "tbxSteps"})) << fault.toStdString();
        EXPECT_TRUE(why.isEmpty()) << why.toStdString();
        EXPECT_EQ(w.isVisible(), !c.escCloses);
        w.close();
    }
}

// The judge's inputs on the window `make` builds, given in a child process of
// the test (a death test started afresh, under its own X server and window
// manager as this file's cases run): an input that kills the process names
// itself as it dies; otherwise the child ends saying what the judge found,
// with 0 when it found nothing. Bounded: a child the inputs hold longer than
// two minutes is ended by the alarm, which is no death the cases expect.
[[noreturn]] void JudgeInChild(const std::function<QWidget*()>& make, const QString& where)
{
    ::alarm(120);
    crawljudge::SayInputOnDeath();
    std::unique_ptr<QWidget> window(make());
    window->show();
    QApplication::processEvents();
    const QStringList faults = crawljudge::JudgeInput(window.get(), where);
    std::cerr << (faults.isEmpty() ? std::string("judged: no fault") : ("judged: " + faults.join('\n')).toStdString())
              << std::endl;
    std::_Exit(faults.isEmpty() ? 0 : 1);
}

// A results list whose End selects the row past its last, item(count()), and
// reads it through null, as a scan's results list once did: the process dies
// on the user's key, on a list that holds rows. Mended, End takes the last row.
class EndPastTheLast final : public QListWidget {
public:
    explicit EndPastTheLast(bool faulty) : faulty_(faulty) {}
    QString shown;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_End && count() > 0) {
            QListWidgetItem* last = item(faulty_ ? count() : count() - 1);
            setCurrentItem(last);
            shown = last->text();
            return;
        }
        QListWidget::keyPressEvent(e);
    }

private:
    bool faulty_;
};

QWidget* ScanResults(const char* name, bool faulty, bool filled)
{
    auto* window = new QWidget;
    window->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(window);
    auto* list = new EndPastTheLast(faulty);
    list->setObjectName(QStringLiteral("lstClear"));
    if (filled)
        list->addItems({QStringLiteral("Channel 203: clear"), QStringLiteral("Channel 207: clear"),
                        QStringLiteral("Channel 211: clear"), QStringLiteral("Channel 219: clear"),
                        QStringLiteral("Channel 220: clear")});
    layout->addWidget(new QLabel(QStringLiteral("Clear:")));
    layout->addWidget(list);
    return window;
}

// End past a list's end kills the process: the judge's keys, given on a list
// holding rows with a row current and the focus on it, make the faulty
// window's process die, naming the window, the list and the key; the mended
// window passes. A list the keys meet empty hides the fault: it is named.
TEST_F(CrawlJudge, AKeyPastAListsEndThatKillsTheProcessIsNamedAsItDies)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(JudgeInChild([] { return ScanResults("frmScanEndPast", true, true); }, QStringLiteral("frmScanEndPast")),
                ::testing::KilledBySignal(SIGSEGV), "during the input: frmScanEndPast: [^\n]*lstClear[^\n]*: End\n");
    EXPECT_EXIT(JudgeInChild([] { return ScanResults("frmScanEndLast", false, true); }, QStringLiteral("frmScanEndLast")),
                ::testing::ExitedWithCode(0), "judged: no fault");
    std::unique_ptr<QWidget> empty(ScanResults("frmScanEndEmpty", true, false));
    empty->show();
    QApplication::processEvents();
    const QStringList faults = crawljudge::JudgeInput(empty.get(), QStringLiteral("frmScanEndEmpty"));
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    const std::vector<QString> keyedEmpty = crawljudge::EmptyListsKeyed();
    EXPECT_EQ(keyedEmpty, std::vector<QString>{QStringLiteral("frmScanEndEmpty/lstClear")});
}

// A context-menu item that divides by a count of nothing, or reads the row
// past a list's end through null, kills the process: the judge's right-click
// and its taking of the item make the faulty window's process die, naming the
// window, the control and the item; the mended window, which asks first,
// passes.
QWidget* StationTotals(const char* name, bool faulty, bool throughNull)
{
    auto* window = new QWidget;
    window->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(window);
    auto* total = new QLabel(QStringLiteral("Total: 412 km"));
    total->setObjectName(QStringLiteral("lblTotal"));
    auto* rows = new QListWidget;
    rows->setObjectName(QStringLiteral("lstStations"));
    layout->addWidget(total);
    layout->addWidget(rows);
    QWidget* menuOn = total;
    if (throughNull) {
        rows->addItems({QStringLiteral("WABC-FM"), QStringLiteral("WBCD"), QStringLiteral("WCDE-LP")});
        menuOn = rows;
        total->setText(QString());
    }
    menuOn->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(menuOn, &QWidget::customContextMenuRequested, menuOn, [=](const QPoint& at) {
        QMenu menu;
        if (throughNull) {
            menu.addAction(QStringLiteral("Copy Last Station"), [=] {
                QListWidgetItem* last = rows->item(faulty ? rows->count() : rows->count() - 1);
                if (faulty || last)
                    total->setText(last->text());
            });
        } else {
            menu.addAction(QStringLiteral("Average per Station"), [=] {
                volatile int stations = rows->count();
                if (faulty || stations > 0)
                    total->setText(QString::number(412 / stations));
            });
        }
        menu.exec(menuOn->mapToGlobal(at));
    });
    return window;
}

TEST_F(CrawlJudge, AContextMenuItemThatDividesByZeroOrReadsThroughNullIsNamedAsItDies)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(JudgeInChild([] { return StationTotals("frmTotalsDivides", true, false); }, QStringLiteral("frmTotalsDivides")),
                ::testing::KilledBySignal(SIGFPE),
                "during the input: frmTotalsDivides: [^\n]*lblTotal[^\n]*: right-click > menu item \"Average per Station\"\n");
    EXPECT_EXIT(JudgeInChild([] { return StationTotals("frmTotalsNull", true, true); }, QStringLiteral("frmTotalsNull")),
                ::testing::KilledBySignal(SIGSEGV),
                "during the input: frmTotalsNull: [^\n]*lstStations[^\n]* > menu item \"Copy Last Station\"\n");
    EXPECT_EXIT(JudgeInChild([] { return StationTotals("frmTotalsAsks", false, false); }, QStringLiteral("frmTotalsAsks")),
                ::testing::ExitedWithCode(0), "judged: no fault");
    EXPECT_EXIT(JudgeInChild([] { return StationTotals("frmTotalsLast", false, true); }, QStringLiteral("frmTotalsLast")),
                ::testing::ExitedWithCode(0), "judged: no fault");
}

}  // namespace

// Keys a box's Shift+Tab hands elsewhere while the window manager keeps the
// judged window's own top-level active or not: to a dialog of the program
// (shown beside it, not modal), and to a shown box of another window of the
// main window's work area, the judged one's top-level staying active. Each is
// named, as keys gone to another window and as keys gone outside the window;
// the same windows keeping the keys pass.
TEST_F(CrawlJudge, KeysHandedToADialogOrToAnotherWorkAreaWindowAreNamed)
{
    class HandsAway final : public QObject {
    public:
        explicit HandsAway(QWidget* to) : to_(to) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Backtab) {
                to_->window()->activateWindow();
                to_->setFocus();
                return true;
            }
            return false;
        }

    private:
        QWidget* to_;
    };
    const auto active = [](QWidget* w) {
        w->activateWindow();
        QElapsedTimer t;
        t.start();
        while (QApplication::activeWindow() != w->window() && t.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        return QApplication::activeWindow() == w->window();
    };
    for (const bool planted : {true, false}) {
        SCOPED_TRACE(planted ? "the keys handed away" : "the keys kept");
        {
            SCOPED_TRACE("to a dialog");
            QWidget main;
            main.setObjectName(QStringLiteral("frmMain"));
            main.setWindowTitle(QStringLiteral("Orbalyx"));
            main.setGeometry(30, 30, 500, 360);
            main.show();
            ASSERT_TRUE(WaitPlaced(&main));
            QDialog info(&main);
            info.setObjectName(QStringLiteral("frmMapInfo"));
            info.setWindowTitle(QStringLiteral("Map Information"));
            auto* infoBox = new QLineEdit(QStringLiteral("41.1403 N"), &info);
            infoBox->setObjectName(QStringLiteral("tbxInfoLat"));
            (new QVBoxLayout(&info))->addWidget(infoBox);
            info.setGeometry(560, 320, 240, 90);
            info.show();
            ASSERT_TRUE(WaitPlaced(&info));
            QWidget window;
            window.setObjectName(QStringLiteral("frmRangeBearing"));
            window.setWindowTitle(QStringLiteral("Range and Bearing"));
            auto* layout = new QVBoxLayout(&window);
            auto* range = new QLineEdit(QStringLiteral("37.2"));
            range->setObjectName(QStringLiteral("tbxRange"));
            auto* bearing = new QLineEdit(QStringLiteral("247.5"));
            bearing->setObjectName(QStringLiteral("tbxBearing"));
            layout->addWidget(range);
            layout->addWidget(bearing);
            HandsAway away(infoBox);
            if (planted)
                bearing->installEventFilter(&away);
            window.setGeometry(560, 60, 260, 120);
            window.show();
            ASSERT_TRUE(WaitPlaced(&window));
            ASSERT_TRUE(active(&window));
            const QStringList faults = crawljudge::JudgeInput(&window, QStringLiteral("frmRangeBearing"));
            if (planted)
                EXPECT_TRUE(Names(faults, {"frmRangeBearing", "the keys went to another window", "Map Information"}))
                    << faults.join('\n').toStdString();
            else
                EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
            bearing->removeEventFilter(&away);
        }
        {
            SCOPED_TRACE("to another window of the work area");
            QMainWindow main;
            main.setObjectName(QStringLiteral("frmMain"));
            main.setWindowTitle(QStringLiteral("Orbalyx"));
            auto* area = new QMdiArea;
            main.setCentralWidget(area);
            QWidget* table = new QWidget;
            table->setObjectName(QStringLiteral("frmStationTable"));
            table->setWindowTitle(QStringLiteral("Station Table - Kearney"));
            auto* call = new QLineEdit(QStringLiteral("KRNY"), table);
            call->setObjectName(QStringLiteral("tbxCall"));
            (new QVBoxLayout(table))->addWidget(call);
            QWidget* window = new QWidget;
            window->setObjectName(QStringLiteral("frmJobControl"));
            window->setWindowTitle(QStringLiteral("Job Control"));
            auto* layout = new QVBoxLayout(window);
            auto* channel = new QLineEdit(QStringLiteral("252"));
            channel->setObjectName(QStringLiteral("tbxChannel"));
            auto* scan = new QLineEdit(QStringLiteral("115"));
            scan->setObjectName(QStringLiteral("tbxScanRange"));
            layout->addWidget(channel);
            layout->addWidget(scan);
            area->addSubWindow(table)->setGeometry(10, 150, 260, 110);
            area->addSubWindow(window)->setGeometry(290, 20, 250, 130);
            HandsAway away(call);
            if (planted)
                scan->installEventFilter(&away);
            main.setGeometry(40, 40, 620, 420);
            main.show();
            ASSERT_TRUE(WaitPlaced(&main));
            area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
            ASSERT_TRUE(active(window));
            const QStringList faults = crawljudge::JudgeInput(window, QStringLiteral("frmJobControl"));
            if (planted)
                EXPECT_TRUE(Names(faults, {"frmJobControl", "the keys went to", "tbxCall", "outside the window"}))
                    << faults.join('\n').toStdString();
            else
                EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
            scan->removeEventFilter(&away);
        }
    }
}

// One control of a settings window made for a case of the tick and choice
// judges: its kind, its object name, its words (a tick's or option's caption,
// a combo box's entries), the stored tick or choice it names, and how the
// user left it.
struct Control {
    enum Kind { Tick, Option, Combo, Typed, Button } kind;
    const char* name;
    QStringList words = {};
    QString tick = {};     // the stored flag it shows (a combo box showing a flag too)
    QString choice = {};   // the stored choice it stands for
    int state = 0;    // a tick or option: 1 on; a combo box: its entry
    bool hidden = false;
    bool greyed = false;
};

// The window of those controls, shown, each left as its row says.
struct SettingsWindow {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    std::map<QString, QWidget*> controls;
    template <class T>
    T* Get(const char* name) const
    {
        return qobject_cast<T*>(controls.at(QString::fromLatin1(name)));
    }
};

SettingsWindow MakeSettingsWindow(const char* name, const std::vector<Control>& rows)
{
    SettingsWindow made;
    made.window->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(made.window.get());
    for (const Control& r : rows) {
        QWidget* c = nullptr;
        switch (r.kind) {
        case Control::Tick: c = new QCheckBox(r.words.value(0)); break;
        case Control::Option: c = new QRadioButton(r.words.value(0)); break;
        case Control::Button: c = new QPushButton(r.words.value(0)); break;
        case Control::Combo:
        case Control::Typed: {
            auto* box = new QComboBox;
            box->setEditable(r.kind == Control::Typed);
            box->addItems(r.words);
            c = box;
            break;
        }
        }
        c->setObjectName(QString::fromLatin1(r.name));
        if (!r.tick.isEmpty())
            c->setProperty(storedflags::kControlProperty, r.tick);
        if (!r.choice.isEmpty())
            c->setProperty(storedflags::kChoiceProperty, r.choice);
        c->setEnabled(!r.greyed);
        layout->addWidget(c);
        made.controls[c->objectName()] = c;
    }
    made.window->show();
    for (const Control& r : rows) {
        QWidget* c = made.controls.at(QString::fromLatin1(r.name));
        c->setVisible(!r.hidden);
        if (auto* box = qobject_cast<QComboBox*>(c))
            box->setCurrentIndex(r.state);
        else if (auto* button = qobject_cast<QAbstractButton*>(c); button && r.state)
            button->setChecked(true);
    }
    QApplication::processEvents();
    return made;
}

// The ticks of the tick cases: a check box, the two options of a stored
// choice between on and off (the second standing for off), and a tick the
// user cannot reach.
std::vector<Control> TickRows(bool forceOn, bool manualOn)
{
    return {{Control::Tick, "optCZ", {"Force C's to C0"}, storedflags::Name(storedflags::kCZasC0), {}, forceOn},
            {Control::Option, "optAuto", {"Automatic"}, storedflags::Name(storedflags::kMapScaleAuto), {}, !manualOn},
            {Control::Option, "optManual", {"Manual"}, storedflags::Name(storedflags::kMapScaleAuto) + QLatin1Char('!'), {}, manualOn},
            {Control::Tick, "cbxTowerGrid", {"Display Tower Grid."}, storedflags::Name(storedflags::kAMTowerGrid), {}, 0, true}};
}

// The choices of the choice cases: a combo box standing for a stored number,
// a group of options each standing for one, and a choice the user cannot reach.
std::vector<Control> ChoiceRows(int method, int zoneChosen)
{
    const QString zone = storedflags::Name(storedflags::kConTranslatorZone);
    return {{Control::Combo, "cboCalcMeth", {"Slope Method", "FCC Method"}, {}, storedflags::Name(storedflags::kConCalcMethod), method},
            {Control::Option, "optAlways", {"Always in Zone I-A"}, {}, zone + QStringLiteral("=1"), zoneChosen == 0},
            {Control::Option, "optNever", {"Never in Zone."}, {}, zone + QStringLiteral("=-1"), zoneChosen == 1},
            {Control::Option, "optAsk", {"Ask for Zone"}, {}, zone + QStringLiteral("=0"), zoneChosen == 2},
            {Control::Combo, "cboHidden", {"a", "b"}, {}, storedflags::Name(storedflags::kConCalcMethod), 0, true}};
}

// One combo box standing for a stored choice, its entries listed as the case lists them.
std::vector<Control> ComboRow(const char* choice, const QStringList& entries, int current)
{
    return {{Control::Combo, "cboPlanted", entries, {}, QString::fromLatin1(choice), current}};
}

// A window left as the user left it at OK, what it stored, and what the
// judges of the stored ticks and choices must name of it.
struct StoredCase {
    const char* name;
    const char* window;
    std::vector<Control> controls;
    std::vector<std::pair<const char*, const char*>> stored;   // "Section/Key", the words written
    QStringList named;                                         // empty: nothing to name
    int count;                                                 // one fault per control shown otherwise
};

void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.name; }

const std::vector<StoredCase>& StoredCases()
{
    static const std::vector<StoredCase> cases{
        // Ticks, stored in words the one reader takes and in words it does not.
        {"TicksStoredAsTheReaderTakesThem", "frmTicks", TickRows(true, true),
         {{"Map/gMapCZasC0", "1"}, {"Map/MapScaleAuto", "False"}}, {}, 0},
        {"TicksStoredInOtherWordsTheReaderTakes", "frmTicks", TickRows(true, true),
         {{"Map/gMapCZasC0", "True"}, {"Map/MapScaleAuto", "false"}}, {}, 0},
        {"ATickStoredInAWordTheProgramTakesAsOff", "frmTicks", TickRows(true, true),
         {{"Map/gMapCZasC0", "yes"}, {"Map/MapScaleAuto", "False"}},
         {"frmTicks", "optCZ", "Force C's to C0", "Map/gMapCZasC0", "\"yes\"", "left on", "takes it off"}, 1},
        // Both options of a choice taken the other way are named, nothing else.
        {"AChoiceOfOptionsShowingTheFlagsOpposite", "frmTicks", TickRows(true, true),
         {{"Map/gMapCZasC0", "1"}, {"Map/MapScaleAuto", "True"}},
         {"frmTicks", "optManual", "Map/MapScaleAuto", "\"True\"", "left on", "takes it off"}, 2},
        // Choices, stored as the program's reader takes them and as it does not.
        {"ChoicesStoredAsTheReaderTakesThem", "frmChoices", ChoiceRows(1, 1),
         {{"Contour/Con_CalcMeth", "1"}, {"Contour/Con_DXZone", "-1"}}, {}, 0},
        {"ChoicesStoredWithSpacesOrAsADecimal", "frmChoices", ChoiceRows(1, 1),
         {{"Contour/Con_CalcMeth", " 1 "}, {"Contour/Con_DXZone", "-1.0"}}, {}, 0},
        // The entry's text stored for its index: the program takes its default, 1.
        {"TheDefaultEntrysTextStoredForItsIndex", "frmChoices", ChoiceRows(1, 1),
         {{"Contour/Con_CalcMeth", "FCC Method"}, {"Contour/Con_DXZone", "-1"}}, {}, 0},
        {"AComboBoxStoringAnotherEntry", "frmChoices", ChoiceRows(1, 1),
         {{"Contour/Con_CalcMeth", "0"}, {"Contour/Con_DXZone", "-1"}},
         {"frmChoices", "cboCalcMeth", "Contour/Con_CalcMeth", "\"0\"", "showed 1", "takes 0"}, 1},
        // The older writer's number for "not in the zone" is read as it.
        {"TheOlderWritersNumberForAnOption", "frmChoices", ChoiceRows(1, 1),
         {{"Contour/Con_CalcMeth", "1"}, {"Contour/Con_DXZone", "2"}}, {}, 0},
        // A number no button stands for: the program asks (its default).
        {"ANumberNoOptionStandsFor", "frmChoices", ChoiceRows(1, 1),
         {{"Contour/Con_CalcMeth", "1"}, {"Contour/Con_DXZone", "5"}},
         {"frmChoices", "optNever", "Never in Zone.", "Contour/Con_DXZone", "\"5\"", "showed -1", "takes 0"}, 1},
        // The entry's text stored for the entry that is not the default: the
        // program takes its default, the other entry.
        {"AnotherEntrysTextStoredForItsIndex", "frmChoices", ChoiceRows(0, 1),
         {{"Contour/Con_CalcMeth", "Slope Method"}, {"Contour/Con_DXZone", "-1"}},
         {"frmChoices", "cboCalcMeth", "Slope Method", "Contour/Con_CalcMeth", "\"Slope Method\"", "showed 0", "takes 1"}, 1},
        // A group with no button chosen shows no choice, whatever the program takes.
        {"AGroupOfOptionsWithNoneChosen", "frmChoices", ChoiceRows(1, -1),
         {{"Contour/Con_CalcMeth", "1"}, {"Contour/Con_DXZone", "0"}},
         {"frmChoices", "Contour/Con_DXZone", "showed none", "takes 0"}, 1},
        // What a combo box's entry stands for is read from its words by what
        // the setting means to its engines, not from its place in the list.
        {"EntriesInTheTablesOrder", "frmPlanted", ComboRow("Contour/Con_CalcMeth", {"Slope Method", "FCC Method"}, 1),
         {{"Contour/Con_CalcMeth", "1"}}, {}, 0},
        {"EntriesOutOfTheTablesOrderStoredByPlace", "frmPlanted",
         ComboRow("Contour/Con_CalcMeth", {"FCC Method", "Slope Method"}, 0), {{"Contour/Con_CalcMeth", "0"}},
         {"cboPlanted", "showed 1", "takes 0"}, 1},
        {"ACountListedAtAnothersPlace", "frmPlanted",
         ComboRow("Contour/Con_NumRads", {"8 (45 deg)", "72 (5 deg)", "36 (10 deg)"}, 1), {{"Contour/Con_NumRads", "36"}},
         {"showed 72", "takes 36"}, 1},
        {"AClimateByTheModelsNumber", "frmPlanted",
         ComboRow("ITM/iRadioClimate", {"4 Desert", "5 Continental temperate", "6 Maritime temperate, over land"}, 2),
         {{"ITM/iRadioClimate", "6"}}, {}, 0},
        {"ATerrainShownByAnotherMakersCode", "frmPlanted",
         ComboRow("Contour/Con_TRes", {"NED 1 Arc-Second", "GLOBE 30 Arc-Second", "FCC 30 Arc-Second"}, 1),
         {{"Contour/Con_TRes", "3"}}, {"showed 1", "takes 3"}, 1},
        {"AConductivitySourceByItsWords", "frmPlanted", ComboRow("AMContour/Cond_Source", {"M3", "R2", "Constant", "User File"}, 3),
         {{"AMContour/Cond_Source", "3"}}, {}, 0},
        {"AMapTerrainByItsWords", "frmPlanted",
         ComboRow("Map/Map_iTRes", {"NED 1 Arc-Second", "No 3-Sec Data", "No GLOBE Data"}, 2), {{"Map/Map_iTRes", "1"}}, {}, 0},
    };
    return cases;
}

class CrawlJudgeStored : public CrawlJudge, public ::testing::WithParamInterface<StoredCase> {};

// Each window's stored ticks and choices judged against what the program
// takes of the words stored: what differs is named, and only that.
TEST_P(CrawlJudgeStored, WhatTheProgramTakesOtherwiseThanShownIsNamed)
{
    const StoredCase& c = GetParam();
    OwnSettings own;
    ASSERT_TRUE(own.folder.isValid());
    const SettingsWindow made = MakeSettingsWindow(c.window, c.controls);
    const QString app = Globals().AppTitle;
    for (const auto& [entry, words] : c.stored) {
        const QString e = QString::fromLatin1(entry);
        own.store.SaveSetting(app, e.section(QLatin1Char('/'), 0, 0), e.section(QLatin1Char('/'), 1), QString::fromLatin1(words));
    }
    const QString where = QString::fromLatin1(c.window);
    QStringList faults = crawljudge::TickTakenFaults(where, crawljudge::StoredTicks(made.window.get()));
    faults << crawljudge::ChoiceTakenFaults(where, crawljudge::StoredChoices(made.window.get()));
    if (c.named.isEmpty())
        EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    else
        EXPECT_TRUE(Names(faults, c.named)) << faults.join('\n').toStdString();
    EXPECT_EQ(faults.size(), c.count) << faults.join('\n').toStdString();
    // Every control names what it stands for.
    EXPECT_TRUE(crawljudge::UnnamedChoices(made.window.get(), where).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Windows, CrawlJudgeStored, ::testing::ValuesIn(StoredCases()),
                         [](const ::testing::TestParamInfo<StoredCase>& info) { return std::string(info.param.name); });

// The ticks the walk turns over are those the user can reach (the check
// box, the choice not made), and a tick shown again otherwise than chosen,
// or gone, is named.
TEST_F(CrawlJudge, ATickIsTurnedOverWhereReachedAndNamedWhenShownAgainOtherwise)
{
    const SettingsWindow made = MakeSettingsWindow("frmTicks", TickRows(false, false));
    QWidget* window = made.window.get();
    auto* force = made.Get<QCheckBox>("optCZ");
    auto* manual = made.Get<QRadioButton>("optManual");
    EXPECT_EQ(crawljudge::TickTogglers(window), (std::vector<QAbstractButton*>{force, manual}));
    force->setChecked(true);
    manual->setChecked(true);
    const std::vector<crawljudge::StoredTick> chosen = crawljudge::StoredTicks(window);
    ASSERT_EQ(chosen.size(), 3u);

    EXPECT_TRUE(crawljudge::TickShownFaults(QStringLiteral("frmTicks"), chosen, chosen).isEmpty());
    std::vector<crawljudge::StoredTick> again = chosen;
    again[0].ticked = !again[0].ticked;
    const QStringList shown = crawljudge::TickShownFaults(QStringLiteral("frmTicks"), chosen, again);
    EXPECT_TRUE(Names(shown, {"frmTicks", "optCZ", "left on", "shows off"})) << shown.join('\n').toStdString();
    EXPECT_EQ(shown.size(), 1);
    again.erase(again.begin());
    EXPECT_TRUE(Names(crawljudge::TickShownFaults(QStringLiteral("frmTicks"), chosen, again), {"optCZ", "not shown"}));
}

// The user's pick of another choice is the combo box's next entry and the
// group's next option, never a choice out of reach; a choice shown again
// otherwise than chosen, or gone, is named.
TEST_F(CrawlJudge, AChoiceIsPickedWhereReachedAndNamedWhenShownAgainOtherwise)
{
    const SettingsWindow made = MakeSettingsWindow("frmChoices", ChoiceRows(0, 2));
    QWidget* window = made.window.get();
    const QStringList picked = crawljudge::PickOtherChoices(window);
    EXPECT_EQ(picked, (QStringList{QStringLiteral("cboCalcMeth: FCC Method"), QStringLiteral("optAlways: Always in Zone I-A")}));
    EXPECT_EQ(made.Get<QComboBox>("cboCalcMeth")->currentIndex(), 1);
    EXPECT_TRUE(made.Get<QRadioButton>("optAlways")->isChecked());
    EXPECT_EQ(made.Get<QComboBox>("cboHidden")->currentIndex(), 0);
    made.Get<QRadioButton>("optNever")->click();
    const std::vector<crawljudge::StoredChoice> chosen = crawljudge::StoredChoices(window);
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0].value, std::optional<int>(1));
    EXPECT_EQ(chosen[1].value, std::optional<int>(-1));
    EXPECT_EQ(chosen[1].control, QStringLiteral("optNever"));

    EXPECT_TRUE(crawljudge::ChoiceShownFaults(QStringLiteral("frmChoices"), chosen, chosen).isEmpty());
    std::vector<crawljudge::StoredChoice> again = chosen;
    again[1].value = 0;
    again[1].caption = QStringLiteral("Ask for Zone");
    const QStringList shown = crawljudge::ChoiceShownFaults(QStringLiteral("frmChoices"), chosen, again);
    EXPECT_TRUE(Names(shown, {"frmChoices", "optNever", "showed -1", "shows 0", "\"Ask for Zone\""})) << shown.join('\n').toStdString();
    EXPECT_EQ(shown.size(), 1);
    again.erase(again.begin());
    EXPECT_TRUE(Names(crawljudge::ChoiceShownFaults(QStringLiteral("frmChoices"), chosen, again), {"cboCalcMeth", "not shown"}));
}

// Words that stand for no value of the setting are named: a climate
// numbered otherwise than the model numbers it, a terrain named by nothing.
TEST_F(CrawlJudge, AComboEntryWhoseWordsStandForNoValueIsNamed)
{
    const SettingsWindow made = MakeSettingsWindow(
        "frmPlanted", {{Control::Combo, "cboClimate", {"1 Equatorial", "3 Desert"}, {}, QStringLiteral("ITM/iRadioClimate")},
                       {Control::Combo, "cboTRes", {"FCC 30 Arc-Second", "Best available"}, {}, QStringLiteral("Contour/Con_TRes")}});
    const QStringList unread = crawljudge::UnnamedChoices(made.window.get(), QStringLiteral("frmPlanted"));
    EXPECT_TRUE(Names(unread, {"cboClimate", "\"3 Desert\"", "stand for no value"})) << unread.join('\n').toStdString();
    EXPECT_TRUE(Names(unread, {"cboTRes", "\"Best available\""})) << unread.join('\n').toStdString();
    EXPECT_EQ(unread.size(), 2) << unread.join('\n').toStdString();
}

// A settings window's ticks, options and combo boxes that name no stored
// entry: each reachable one is named, by the window, the control and its
// caption, unless it carries the mark of a control nothing keeps; those so
// marked are neither turned over, picked nor judged against a stored value.
// An editable combo box declared a number box is a box of typed numbers.
TEST_F(CrawlJudge, ASettingsControlNamingNoStoredEntryIsNamedUnlessNothingKeepsIt)
{
    OwnSettings own;
    ASSERT_TRUE(own.folder.isValid());
    const QString none = QString::fromLatin1(storedflags::kKeptByNothing);
    const SettingsWindow made = MakeSettingsWindow(
        "frmUnnamed",
        {{Control::Tick, "cbxArrowStart", {"Arrow at Start"}},
         {Control::Option, "optAreaReport", {"Area Report"}},
         {Control::Combo, "cboTerrain", {"Plains", "Hills", "Mountains"}, {}, {}, 1},
         // Typed counts with no range declared are not boxes of the value judges.
         {Control::Typed, "cboTyped", {"5", "10"}},
         {Control::Typed, "cboCount", {"5", "10"}},
         // Kept by nothing: a tick that only shows another control, a combo
         // that fills a list, a pair of options that pick a page.
         {Control::Tick, "cbxPreview", {"Show Preview"}, none},
         {Control::Combo, "cboFill", {"a", "b"}, {}, none},
         {Control::Option, "optPageA", {"Page A"}, {}, none, 1},
         {Control::Option, "optPageB", {"Page B"}, {}, none},
         // Named: a stored tick, judged as before.
         {Control::Tick, "optCZ", {"Force C's to C0"}, storedflags::Name(storedflags::kCZasC0)},
         // Out of the user's reach: hidden, or not enabled.
         {Control::Tick, "cbxHidden", {"Hidden Tick"}, {}, {}, 0, true},
         {Control::Combo, "cboDisabled", {"x"}, {}, {}, 0, false, true},
         // A button that is no tick.
         {Control::Button, "cmdApply", {"Apply"}}});
    QWidget* window = made.window.get();
    numberbox::Declare(made.Get<QComboBox>("cboCount")->lineEdit(), QStringLiteral("Max Cities"), {0, 100, false, true});
    auto* force = made.Get<QCheckBox>("optCZ");
    auto* filler = made.Get<QComboBox>("cboFill");
    auto* pageA = made.Get<QRadioButton>("optPageA");

    const QStringList faults = crawljudge::UnnamedChoices(window, QStringLiteral("mode 1 mnuOpt: frmUnnamed"));
    struct Case {
        QStringList named;
    } cases[] = {
        {{"mode 1 mnuOpt: frmUnnamed", "cbxArrowStart", "\"Arrow at Start\"", "a tick the walk cannot judge",
          "names no stored flag or choice"}},
        {{"frmUnnamed", "optAreaReport", "\"Area Report\"", "an option the walk cannot judge"}},
        {{"frmUnnamed", "cboTerrain", "\"Hills\"", "a choice the walk cannot judge"}},
        {{"frmUnnamed", "cboTyped", "\"5\"", "a choice the walk cannot judge"}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Names(faults, c.named)) << c.named.join(' ').toStdString() << ": " << faults.join('\n').toStdString();
    // Only those: nothing marked, stored, hidden, disabled or a plain button.
    EXPECT_EQ(faults.size(), 4) << faults.join('\n').toStdString();
    for (const char* quiet : {"cbxPreview", "cboFill", "optPage", "optCZ", "cbxHidden", "cboDisabled", "cboCount", "Apply"})
        EXPECT_FALSE(faults.join('\n').contains(QString::fromLatin1(quiet))) << quiet << ": " << faults.join('\n').toStdString();

    // Nothing keeps the marked ones: not turned over, not picked, not judged.
    EXPECT_EQ(crawljudge::TickTogglers(window), (std::vector<QAbstractButton*>{force}));
    const std::vector<crawljudge::StoredTick> ticks = crawljudge::StoredTicks(window);
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks[0].control, QStringLiteral("optCZ"));
    EXPECT_TRUE(crawljudge::StoredChoices(window).empty());
    EXPECT_TRUE(crawljudge::PickOtherChoices(window).isEmpty());
    EXPECT_EQ(filler->currentIndex(), 0);
    EXPECT_TRUE(pageA->isChecked());
    // Handed one all the same, the stored-value judges pass it by.
    const std::vector<crawljudge::StoredTick> marked{{QStringLiteral("cbxPreview"), QStringLiteral("Show Preview"), none, true}};
    EXPECT_TRUE(crawljudge::TickTakenFaults(QStringLiteral("frmUnnamed"), marked).isEmpty());
    const std::vector<crawljudge::StoredChoice> markedChoice{{QStringLiteral("cboFill"), QStringLiteral("a"), none, 0}};
    EXPECT_TRUE(crawljudge::ChoiceTakenFaults(QStringLiteral("frmUnnamed"), markedChoice).isEmpty());

    // Marked, the forgotten ones are named no more.
    for (const char* c : {"cbxArrowStart", "optAreaReport"})
        made.controls.at(QString::fromLatin1(c))->setProperty(storedflags::kControlProperty, none);
    for (const char* c : {"cboTerrain", "cboTyped"})
        made.controls.at(QString::fromLatin1(c))->setProperty(storedflags::kChoiceProperty, none);
    const QStringList marks = crawljudge::UnnamedChoices(window, QStringLiteral("frmUnnamed"));
    EXPECT_TRUE(marks.isEmpty()) << marks.join('\n').toStdString();
}

// Ticks behind the tabs of a settings window: a page of a tab widget, a page
// of a tab strip of the window's own (hidden and shown by the window as its
// tab is clicked) and a page nested in another; each is reached, turned over
// and judged whichever page the window opens on, a tick forgotten there is
// named, and one whose tab is greyed is not reached.
TEST_F(CrawlJudge, TheTicksOnEveryPageOfTheTabsAreTurnedOverAndJudged)
{
    OwnSettings own;
    ASSERT_TRUE(own.folder.isValid());

    QWidget window;
    window.setObjectName(QStringLiteral("frmPagedTicks"));
    auto* layout = new QVBoxLayout(&window);
    auto* tabs = new QTabWidget;
    layout->addWidget(tabs);
    auto* status = new QWidget;
    new QVBoxLayout(status);
    status->layout()->addWidget(new QLabel(QStringLiteral("FM Master Database:")));
    auto* options = new QWidget;
    new QVBoxLayout(options);
    auto* force = new QCheckBox(QStringLiteral("Force C's to C0"));
    force->setObjectName(QStringLiteral("optCZ"));
    force->setProperty(storedflags::kControlProperty, storedflags::Name(storedflags::kCZasC0));
    auto* forgotten = new QCheckBox(QStringLiteral("Arrow at Start"));
    forgotten->setObjectName(QStringLiteral("cbxArrowStart"));
    options->layout()->addWidget(force);
    options->layout()->addWidget(forgotten);
    // A page nested in the second page: its own tab widget.
    auto* inner = new QTabWidget;
    auto* innerFirst = new QWidget;
    new QVBoxLayout(innerFirst);
    innerFirst->layout()->addWidget(new QLabel(QStringLiteral("Scale:")));
    auto* innerSecond = new QWidget;
    new QVBoxLayout(innerSecond);
    auto* miles = new QCheckBox(QStringLiteral("Show Miles on Scale"));
    miles->setObjectName(QStringLiteral("cbxMiles"));
    miles->setProperty(storedflags::kControlProperty, storedflags::Name(storedflags::kMileScale));
    innerSecond->layout()->addWidget(miles);
    inner->addTab(innerFirst, QStringLiteral("Units"));
    inner->addTab(innerSecond, QStringLiteral("Miles"));
    options->layout()->addWidget(inner);
    // A greyed tab: its tick is out of the user's reach.
    auto* greyed = new QWidget;
    new QVBoxLayout(greyed);
    auto* grid = new QCheckBox(QStringLiteral("Display Tower Grid."));
    grid->setObjectName(QStringLiteral("cbxTowerGrid"));
    grid->setProperty(storedflags::kControlProperty, storedflags::Name(storedflags::kAMTowerGrid));
    greyed->layout()->addWidget(grid);
    tabs->addTab(status, QStringLiteral("Status"));
    tabs->addTab(options, QStringLiteral("Options"));
    tabs->addTab(greyed, QStringLiteral("Grid"));
    tabs->setTabEnabled(2, false);
    // A strip of the window's own that shows one of two frames at its click.
    auto* strip = new QTabBar;
    strip->addTab(QStringLiteral("Screen"));
    strip->addTab(QStringLiteral("Printer"));
    layout->addWidget(strip);
    QWidget* frames[2] = {new QWidget, new QWidget};
    for (QWidget* f : frames) {
        new QVBoxLayout(f);
        layout->addWidget(f);
    }
    frames[0]->layout()->addWidget(new QLabel(QStringLiteral("Line width:")));
    auto* white = new QCheckBox(QStringLiteral("Print White as Black"));
    white->setObjectName(QStringLiteral("cboxWhiteAsBlack"));
    white->setProperty(storedflags::kControlProperty, storedflags::Name(storedflags::kPrintWhiteAsBlack));
    frames[1]->layout()->addWidget(white);
    frames[1]->hide();
    QObject::connect(strip, &QTabBar::tabBarClicked, &window, [&frames](int i) {
        frames[0]->setVisible(i == 0);
        frames[1]->setVisible(i == 1);
    });
    white->setChecked(true);
    window.show();
    QApplication::processEvents();
    ASSERT_FALSE(force->isVisible());
    ASSERT_FALSE(white->isVisible());

    // Reached whichever page shows, the tabs back where they were.
    const std::set<const QWidget*> reached = crawljudge::ReachedOnEveryPage(&window);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(inner->currentIndex(), 0);
    EXPECT_EQ(strip->currentIndex(), 0);
    for (const QWidget* w : std::initializer_list<const QWidget*>{force, forgotten, miles, white})
        EXPECT_TRUE(reached.count(w)) << w->objectName().toStdString();
    EXPECT_FALSE(reached.count(grid));
    const QStringList unnamed = crawljudge::UnnamedChoices(&window, QStringLiteral("frmPagedTicks"), reached);
    EXPECT_TRUE(Names(unnamed, {"frmPagedTicks", "cbxArrowStart", "a tick the walk cannot judge"})) << unnamed.join('\n').toStdString();
    EXPECT_EQ(unnamed.size(), 1) << unnamed.join('\n').toStdString();

    // Each turned over once, as the user clicks it on its page.
    const QStringList turned = crawljudge::TurnOverOnEveryPage(&window);
    EXPECT_TRUE(force->isChecked());
    EXPECT_TRUE(miles->isChecked());
    EXPECT_FALSE(white->isChecked());
    EXPECT_FALSE(grid->isChecked());
    EXPECT_FALSE(forgotten->isChecked());
    EXPECT_EQ(turned.size(), 3) << turned.join('\n').toStdString();
    const std::vector<crawljudge::StoredTick> chosen = crawljudge::StoredTicks(&window, crawljudge::ReachedOnEveryPage(&window));
    ASSERT_EQ(chosen.size(), 3u);

    // Stored as shown: nothing named. The tick of the hidden page stored
    // the other way: named, by its window and its control.
    const QString app = Globals().AppTitle;
    own.store.SaveSetting(app, QStringLiteral("Map"), QStringLiteral("gMapCZasC0"), QStringLiteral("1"));
    own.store.SaveSetting(app, QStringLiteral("Map"), QStringLiteral("MileScale"), QStringLiteral("1"));
    own.store.SaveSetting(app, QStringLiteral("Colors"), QStringLiteral("PrintWhiteAsBlack"), QStringLiteral("0"));
    EXPECT_TRUE(crawljudge::TickTakenFaults(QStringLiteral("frmPagedTicks"), chosen).isEmpty());
    for (const auto& [key, value, control] : {std::tuple{"gMapCZasC0", "0", "optCZ"}, std::tuple{"MileScale", "0", "cbxMiles"}}) {
        own.store.SaveSetting(app, QStringLiteral("Map"), QString::fromLatin1(key), QString::fromLatin1(value));
        const QStringList faults = crawljudge::TickTakenFaults(QStringLiteral("frmPagedTicks"), chosen);
        EXPECT_TRUE(Names(faults, {"frmPagedTicks", control, "left on", "takes it off"})) << faults.join('\n').toStdString();
        EXPECT_EQ(faults.size(), 1) << faults.join('\n').toStdString();
        own.store.SaveSetting(app, QStringLiteral("Map"), QString::fromLatin1(key), QStringLiteral("1"));
    }
    own.store.SaveSetting(app, QStringLiteral("Colors"), QStringLiteral("PrintWhiteAsBlack"), QStringLiteral("1"));
    const QStringList white1 = crawljudge::TickTakenFaults(QStringLiteral("frmPagedTicks"), chosen);
    EXPECT_TRUE(Names(white1, {"frmPagedTicks", "cboxWhiteAsBlack", "left off", "takes it on"})) << white1.join('\n').toStdString();
}

// A combo box showing a stored flag (entry 0 off, 1 on, as the map datum's
// NAD-27 and NAD-83): turned to its other entry as the user picks it, and
// judged as a tick is, so a window storing the entry's opposite is named;
// the box names its flag, so it is no unnamed choice, and no choice is
// picked in it.
TEST_F(CrawlJudge, AComboBoxShowingAFlagIsTurnedOverAndJudgedAsATick)
{
    OwnSettings own;
    ASSERT_TRUE(own.folder.isValid());
    for (const bool planted : {false, true}) {
        QWidget window;
        window.setObjectName(QStringLiteral("frmFlagCombo"));
        auto* layout = new QVBoxLayout(&window);
        auto* datum = new QComboBox;
        datum->setObjectName(QStringLiteral("cboDatum"));
        datum->addItems({QStringLiteral("NAD-27"), QStringLiteral("NAD-83")});
        datum->setProperty(storedflags::kControlProperty, storedflags::Name(storedflags::kDatumNAD83));
        layout->addWidget(datum);
        int picks = 0;
        // The window stores the entry the user picks, or (planted) its opposite.
        QObject::connect(datum, &QComboBox::activated, &window, [&, planted](int i) {
            ++picks;
            storedflags::Write(storedflags::kDatumNAD83, (i == 1) != planted);
        });
        datum->setCurrentIndex(0);
        window.show();
        QApplication::processEvents();

        EXPECT_TRUE(crawljudge::UnnamedChoices(&window, QStringLiteral("frmFlagCombo")).isEmpty());
        EXPECT_TRUE(crawljudge::StoredChoices(&window).empty());
        EXPECT_TRUE(crawljudge::PickOtherChoices(&window).isEmpty());
        EXPECT_EQ(datum->currentIndex(), 0);

        const QStringList turned = crawljudge::TurnOverOnEveryPage(&window);
        EXPECT_EQ(turned, QStringList{QStringLiteral("cboDatum: NAD-83")});
        EXPECT_EQ(datum->currentIndex(), 1);
        EXPECT_EQ(picks, 1);
        const std::vector<crawljudge::StoredTick> chosen = crawljudge::StoredTicks(&window);
        ASSERT_EQ(chosen.size(), 1u);
        EXPECT_TRUE(chosen[0].ticked);
        const QStringList faults = crawljudge::TickTakenFaults(QStringLiteral("frmFlagCombo"), chosen);
        if (planted) {
            EXPECT_TRUE(Names(faults, {"frmFlagCombo", "cboDatum", "NAD-83", "Map/gMapDatum", "\"NAD-27\"", "left on",
                                       "takes it off"}))
                << faults.join('\n').toStdString();
            EXPECT_EQ(faults.size(), 1) << faults.join('\n').toStdString();
        } else {
            EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        }

        // Turned back, and shown again otherwise than chosen.
        crawljudge::TurnOverOnEveryPage(&window);
        EXPECT_EQ(datum->currentIndex(), 0);
        EXPECT_EQ(picks, 2);
        EXPECT_FALSE(crawljudge::StoredTicks(&window)[0].ticked);
        datum->setCurrentIndex(1);
        const QStringList shown =
            crawljudge::TickShownFaults(QStringLiteral("frmFlagCombo"), chosen, crawljudge::StoredTicks(&window));
        EXPECT_TRUE(shown.isEmpty()) << shown.join('\n').toStdString();
        datum->setCurrentIndex(0);
        const QStringList otherwise =
            crawljudge::TickShownFaults(QStringLiteral("frmFlagCombo"), chosen, crawljudge::StoredTicks(&window));
        EXPECT_TRUE(Names(otherwise, {"frmFlagCombo", "cboDatum", "left on", "shows off"})) << otherwise.join('\n').toStdString();
    }
}

// A stored choice's entry greyed (a value not there to use): the user cannot
// pick it, so the walk's pick of another value passes over it, whether it
// steps to the next entry or goes back to the value first shown.
TEST_F(CrawlJudge, AGreyedEntryOfAStoredChoiceIsNeverPicked)
{
    QWidget window;
    window.setObjectName(QStringLiteral("frmGreyed"));
    auto* layout = new QVBoxLayout(&window);
    auto* climate = new QComboBox;
    climate->setObjectName(QStringLiteral("cboClimate"));
    climate->addItems({QStringLiteral("1 Equatorial"), QStringLiteral("2 Continental subtropical"),
                       QStringLiteral("3 Maritime subtropical"), QStringLiteral("4 Desert")});
    climate->setProperty(storedflags::kChoiceProperty, storedflags::Name(storedflags::kItmClimate));
    auto* model = qobject_cast<QStandardItemModel*>(climate->model());
    ASSERT_NE(model, nullptr);
    model->item(1)->setEnabled(false);
    layout->addWidget(climate);
    climate->setCurrentIndex(0);
    window.show();
    QApplication::processEvents();

    EXPECT_EQ(crawljudge::PickOtherChoices(&window), QStringList{QStringLiteral("cboClimate: 3 Maritime subtropical")});
    EXPECT_EQ(climate->currentIndex(), 2);
    // Back to a value first shown that is greyed now: left where it is.
    const std::vector<crawljudge::StoredChoice> shown{{QStringLiteral("cboClimate"), QStringLiteral("2 Continental subtropical"),
                                                       storedflags::Name(storedflags::kItmClimate), 2}};
    crawljudge::PickOtherChoices(&window, &shown);
    EXPECT_NE(climate->currentIndex(), 1);
}
