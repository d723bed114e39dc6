// The crawl's judge on small windows made here, one fault planted in each:
// each must fail the judge, by the name of the window, the control and the
// input, and the same window without the fault must pass. A judge made more
// lenient (a refusal that does not name its box counted as one, a leftover
// of a class it does not look for) is caught here, where no window of the
// program with that fault need exist.
#include "tests/integration/windows/CrawlJudge.h"
#include "tests/integration/windows/CrawlKeeps.h"
#include "tests/integration/windows/CrawlValues.h"
#include "tests/integration/windows/WindowManagerSession.h"

#include "app/core/windows/NumberBox.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFrame>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QWheelEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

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

// The failures `judge` reports through the test framework, caught.
QStringList FailuresOf(const std::function<void()>& judge)
{
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter catching(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        judge();
    }
    QStringList out;
    for (int i = 0; i < results.size(); ++i)
        out << QString::fromUtf8(results.GetTestPartResult(i).message());
    return out;
}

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

TEST_F(CrawlJudge, AHandlerSendingItsKeyToItselfIsNamedNotFollowed)
{
    for (const bool planted : {false, true}) {
        QWidget window;
        window.setObjectName(QStringLiteral("frmSliderLoop"));
        auto* layout = new QVBoxLayout(&window);
        auto* slider = new QSlider(Qt::Horizontal);
        slider->setObjectName(QStringLiteral("sliderRange"));
        slider->setRange(0, 100);
        layout->addWidget(slider);
        SwapsKeys swaps;
        if (planted)
            slider->installEventFilter(&swaps);
        window.show();
        QApplication::processEvents();
        const QStringList faults = crawljudge::JudgeInput(&window, QStringLiteral("frmSliderLoop"));
        if (planted)
            EXPECT_TRUE(Names(faults, {"frmSliderLoop", "sliderRange", "Page Up", "handed its event back"}))
                << faults.join('\n').toStdString();
        else
            EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    }
}

// A handler of the whole program that turns a spin box by any wheel over
// it and stores the value, focus or none (installed after the program's own
// habits, it sees the wheel first).
class TurnsOnAnyWheel final : public QObject {
public:
    explicit TurnsOnAnyWheel(QSpinBox* box) : box_(box) { qApp->installEventFilter(this); }
    ~TurnsOnAnyWheel() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o != box_ || e->type() != QEvent::Wheel)
            return false;
        box_->stepBy(static_cast<QWheelEvent*>(e)->angleDelta().y() > 0 ? 1 : -1);
        stored = box_->value();
        return true;
    }
    int stored = 0;

private:
    QSpinBox* box_;
};

// The study as the judge's caller gives it, here what the planted handler stored.
TEST_F(CrawlJudge, AWheelWithoutTheFocusThatTurnsAControlOrStoresIsNamed)
{
    for (const bool planted : {false, true}) {
        SCOPED_TRACE(planted);
        QWidget window;
        window.setObjectName(QStringLiteral("frmWheel"));
        auto* layout = new QVBoxLayout(&window);
        auto* spin = new QSpinBox;
        spin->setObjectName(QStringLiteral("DispChannel1"));
        spin->setRange(200, 300);
        spin->setValue(245);
        layout->addWidget(spin);
        // Beside it the other controls the wheel turns, which the program's
        // habits hold as they hold the spin box.
        auto* combo = new QComboBox;
        combo->setObjectName(QStringLiteral("cboClass"));
        combo->addItems({QStringLiteral("A"), QStringLiteral("B1"), QStringLiteral("C3")});
        combo->setCurrentIndex(1);
        layout->addWidget(combo);
        auto* slider = new QSlider(Qt::Horizontal);
        slider->setObjectName(QStringLiteral("sliderClearance"));
        slider->setRange(0, 100);
        slider->setValue(30);
        layout->addWidget(slider);
        layout->addWidget(new QPushButton(QStringLiteral("Refresh")));
        std::unique_ptr<TurnsOnAnyWheel> turns;
        if (planted)
            turns = std::make_unique<TurnsOnAnyWheel>(spin);
        crawljudge::SetStudyState([&turns] {
            return std::map<QString, QString>{{QStringLiteral("the stored settings (Common)"),
                                               QString::number(turns ? turns->stored : 0)}};
        });
        window.show();
        QApplication::processEvents();
        const QStringList faults = crawljudge::JudgeInput(&window, QStringLiteral("frmWheel"));
        crawljudge::SetStudyState({});
        if (planted) {
            EXPECT_TRUE(Names(faults, {"frmWheel", "DispChannel1", "the wheel up without the focus", "its value from",
                                       "the stored settings (Common)"}))
                << faults.join('\n').toStdString();
        } else {
            EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        }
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

}  // namespace
