// The crawl's judge of the keys and pastes a number box keeps, on small windows of its own, one
// fault planted in each: a box that drops a key or cuts a paste is named with the text and the
// road; a box declared as a number box, a plain box and the place control's boxes keep all.
#include "tests/integration/windows/CrawlValues.h"
#include "tests/integration/windows/CrawlWholeText.h"
#include "tests/integration/windows/WindowManagerSession.h"

#include "app/core/windows/NumberBox.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QDoubleValidator>
#include <QIntValidator>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

bool NamesAll(const QStringList& faults, const QStringList& words)
{
    for (const QString& f : faults) {
        bool all = true;
        for (const QString& w : words)
            all = all && f.contains(w);
        if (all)
            return true;
    }
    return false;
}

}  // namespace

TEST(CrawlJudgeWholeText, ABoxThatDropsAKeyOrCutsAPasteIsNamed)
{
    if (const std::string why = WhyNoWindowManager(); !why.empty())
        GTEST_SKIP() << "needs Xvfb with openbox: " << why;
    // The program's own words on a text (a decimal comma told as the box is left) are answered.
    ScopedMsgBoxService scope{std::make_shared<ScriptedMsgBoxService>()};
    struct Case {
        const char* window;
        std::function<void(QLineEdit*)> make;
        QStringList names;   // empty: no fault
    };
    const Case cases[] = {
        {"frmDigitsOnly",
         [](QLineEdit* e) { e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), e)); },
         {"frmDigitsOnly", "tbxERP", "typed \"-5\" holds \"5\""}},
        {"frmWholeNumbers", [](QLineEdit* e) { e->setValidator(new QIntValidator(0, 99, e)); },
         {"frmWholeNumbers", "tbxERP", "typed \"1e1\" holds \"11\""}},
        {"frmTwoCharacters", [](QLineEdit* e) { e->setMaxLength(2); },
         {"frmTwoCharacters", "tbxERP", "pasted \"40 48 12.5 N\" holds \"40\""}},
        // A box its window declares as a number box keeps every key whatever validator it was
        // given before: the reading at the window's action is its one judge.
        {"frmDeclared",
         [](QLineEdit* e) {
             e->setValidator(new QDoubleValidator(0, 100000, 3, e));
             e->setMaxLength(6);
             numberbox::Declare(e, QStringLiteral("ERP (kW)"), {0, 1000, true, false});
         },
         {}},
        {"frmPlain", [](QLineEdit*) {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        crawlwholetext::Forget();
        QWidget window;
        window.setObjectName(QString::fromLatin1(c.window));
        window.setWindowTitle(QString::fromLatin1(c.window));
        auto* layout = new QVBoxLayout(&window);
        auto* box = new QLineEdit(QStringLiteral("15"));
        box->setObjectName(QStringLiteral("tbxERP"));
        layout->addWidget(box);
        c.make(box);
        window.show();
        window.activateWindow();
        QApplication::processEvents();
        const QStringList faults = crawlwholetext::JudgeKeysKept(&window, QString::fromLatin1(c.window), {box});
        if (c.names.isEmpty())
            EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        else
            EXPECT_TRUE(NamesAll(faults, c.names)) << faults.join('\n').toStdString();
        EXPECT_EQ(box->text(), QStringLiteral("15"));   // given back
        QApplication::processEvents();   // what the box's leaving posted, said here
    }
}

// A declared box whose window refuses a text by a word of its own as the text is given: the word
// must name the box (the house's decimal-comma message aside); one naming another box, or none,
// sends the user to mend the wrong box and is named with the word.
TEST(CrawlJudgeWholeText, ARefusalNamingAnotherBoxOrNoneIsNamed)
{
    if (const std::string why = WhyNoWindowManager(); !why.empty())
        GTEST_SKIP() << "needs Xvfb with openbox: " << why;
    auto answers = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scope{answers};
    struct Case {
        const char* window;
        const char* word;    // said for a text that is no number; %1 the text
        bool named;          // the judge names the box
    };
    const Case cases[] = {
        {"frmOtherBox", "Channel \"%1\" is not taken: enter 2 to 69.", true},
        {"frmNoBox", "That is not taken.", true},
        {"frmNamesIt", "Frequency (MHz) \"%1\" is not taken: enter 88.1 to 107.9.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        crawlwholetext::Forget();
        answers->Clear();
        QWidget window;
        window.setObjectName(QString::fromLatin1(c.window));
        window.setWindowTitle(QString::fromLatin1(c.window));
        auto* layout = new QVBoxLayout(&window);
        auto* box = new QLineEdit(QStringLiteral("98.1"));
        box->setObjectName(QStringLiteral("tbxFreq"));
        layout->addWidget(box);
        numberbox::Declare(box, QStringLiteral("Frequency (MHz)"), {88.1, 107.9, false, false});
        // The window's own check as each text comes: "1000kHz" is no number of the box.
        const auto word = [&c](const QString& t) {
            const QString w = QString::fromLatin1(c.word);
            return w.contains(QLatin1String("%1")) ? w.arg(t) : w;
        };
        QObject::connect(box, &QLineEdit::textChanged, &window, [&window, word](const QString& t) {
            if (t == QLatin1String("1000kHz"))
                MsgBox(word(t), vbOKOnly, window.windowTitle());
        });
        window.show();
        window.activateWindow();
        QApplication::processEvents();
        const QStringList faults = crawlwholetext::JudgeKeysKept(&window, QString::fromLatin1(c.window), {box});
        if (c.named) {
            for (const char* road : {"typed", "pasted"})
                EXPECT_TRUE(NamesAll(faults, {QString::fromLatin1(c.window), "tbxFreq", QString::fromLatin1(road), "\"1000kHz\"",
                                              "naming another box or none",
                                              word(QStringLiteral("1000kHz"))}))
                    << road << ": " << faults.join('\n').toStdString();
        } else {
            EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        }
        // The words reached the walk's own service too, which answers them.
        bool heard = false;
        for (const auto& a : answers->asked())
            heard = heard || a.text == word(QStringLiteral("1000kHz"));
        EXPECT_TRUE(heard);
        EXPECT_EQ(box->text(), QStringLiteral("98.1"));
        QApplication::processEvents();
    }
}

// The place control's boxes keep every key, and a place pasted whole into one of them is read as
// the place (spread over its row), not named; the control is given back the place it held.
TEST(CrawlJudgeWholeText, ThePlaceControlsBoxesKeepEveryKeyAndReadAPlaceWhole)
{
    if (const std::string why = WhyNoWindowManager(); !why.empty())
        GTEST_SKIP() << "needs Xvfb with openbox: " << why;
    ScopedMsgBoxService scope{std::make_shared<ScriptedMsgBoxService>()};
    crawlwholetext::Forget();
    QWidget window;
    window.setObjectName(QStringLiteral("frmPlace"));
    auto* layout = new QVBoxLayout(&window);
    auto* place = new QVXLatLon;
    layout->addWidget(place);
    place->setLatDDeg(31 + 37 / 60.0 + 22.56 / 3600.0);
    place->setLonDDeg(-(87 + 13 / 60.0 + 15.34 / 3600.0));
    window.show();
    window.activateWindow();
    for (int i = 0; i < 50 && QApplication::activeWindow() != &window; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    const QString lat = place->LatText(), lon = place->LonText();
    const QStringList faults = crawlwholetext::JudgeKeysKept(
        &window, QStringLiteral("frmPlace"),
        {place->txtLatD, place->txtLatM, place->txtLatS, place->txtLonD, place->txtLonM, place->txtLonS});
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    EXPECT_EQ(place->LatText(), lat);
    EXPECT_EQ(place->LonText(), lon);
    QApplication::processEvents();
}

// A place box that refuses a part out of range by giving the box back its part rounded to a tenth
// (the seconds 22.56 coming back as "22.6", the place 0.04 seconds off what the box showed) is
// named, typed and pasted (typed, the "5" after the refused "-" goes onto the part given back): a
// refusal leaves what was given in the box, never a form of its own.
TEST(CrawlJudgeWholeText, APlaceBoxGivingBackItsPartRoundedIsNamed)
{
    if (const std::string why = WhyNoWindowManager(); !why.empty())
        GTEST_SKIP() << "needs Xvfb with openbox: " << why;
    ScopedMsgBoxService scope{std::make_shared<ScriptedMsgBoxService>()};
    crawlwholetext::Forget();
    QWidget window;
    window.setObjectName(QStringLiteral("frmRoundsBack"));
    auto* layout = new QVBoxLayout(&window);
    auto* place = new QVXLatLon;
    layout->addWidget(place);
    place->setLatDDeg(31 + 37 / 60.0 + 22.56 / 3600.0);
    place->setLonDDeg(-(87 + 13 / 60.0 + 15.34 / 3600.0));
    QLineEdit* seconds = place->txtLatS;
    QObject::connect(seconds, &QLineEdit::textChanged, seconds, [seconds](const QString& t) {
        if (t.trimmed().startsWith(QLatin1Char('-')))
            seconds->setText(QStringLiteral("22.6"));
    });
    window.show();
    window.activateWindow();
    for (int i = 0; i < 50 && QApplication::activeWindow() != &window; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    const QStringList faults = crawlwholetext::JudgeKeysKept(&window, QStringLiteral("frmRoundsBack"), {seconds});
    EXPECT_TRUE(NamesAll(faults, {"frmRoundsBack", "txtLatS", "pasted \"-5\" holds \"22.6\""})) << faults.join('\n').toStdString();
    EXPECT_TRUE(NamesAll(faults, {"frmRoundsBack", "txtLatS", "typed \"-5\" holds \"22.65\""})) << faults.join('\n').toStdString();
    QApplication::processEvents();
}

// A count in an editable combo box, declared as a number box: every text is kept and, committed,
// read whole or refused by the box's name with the focus back in the combo box, which holds it for
// its edit; no fault is named.
TEST(CrawlJudgeWholeText, ADeclaredComboBoxsEditIsJudgedAsABox)
{
    if (const std::string why = WhyNoWindowManager(); !why.empty())
        GTEST_SKIP() << "needs Xvfb with openbox: " << why;
    ScopedMsgBoxService scope{std::make_shared<ScriptedMsgBoxService>()};
    crawlwholetext::Forget();
    QWidget window;
    window.setObjectName(QStringLiteral("frmCounts"));
    auto* layout = new QVBoxLayout(&window);
    auto* combo = new QComboBox;
    combo->setEditable(true);
    combo->addItems({QStringLiteral("5"), QStringLiteral("10")});
    layout->addWidget(combo);
    numberbox::Declare(combo->lineEdit(), QStringLiteral("Max Small Cities"), {0, 32767, false, true});
    window.show();
    window.activateWindow();
    QApplication::processEvents();
    const QStringList faults = crawlwholetext::JudgeKeysKept(&window, QStringLiteral("frmCounts"), {combo->lineEdit()});
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    QApplication::processEvents();
}

// A place control that names no datum, or shows its datum's row cut off by a host that placed it
// by hand in too small a frame, is named; one told its datum, laid out whole, is not.
TEST(CrawlJudgeWholeText, APlaceControlNamingNoDatumOrShowingItCutIsNamed)
{
    enum class Host { Layout, TooSmall };
    struct Case {
        const char* what;
        std::optional<Datum> datum;
        Host host;
        const char* fault;   // nullptr: none
    };
    const Case cases[] = {
        {"told NAD 27, laid out", Datum::NAD27, Host::Layout, nullptr},
        {"told NAD 83, laid out", Datum::NAD83, Host::Layout, nullptr},
        {"never told", std::nullopt, Host::Layout, "names no datum"},
        {"told, in a frame cut to the boxes", Datum::NAD27, Host::TooSmall, "shows its datum cut"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        auto* frame = new QWidget(&window);
        auto* place = new QVXLatLon(frame);
        if (c.host == Host::Layout) {
            (new QVBoxLayout(&window))->addWidget(frame);
            (new QVBoxLayout(frame))->addWidget(place);
        } else {
            frame->setFixedSize(place->sizeHint());
        }
        if (c.datum)
            place->setDatum(*c.datum);
        window.show();
        QApplication::processEvents();
        const QStringList faults = crawlvalues::PlaceDatumFaults(&window, QStringLiteral("frmPlace"));
        if (!c.fault) {
            EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
            EXPECT_EQ(place->lblDatum->text(), *c.datum == Datum::NAD27 ? QStringLiteral("(NAD 27)") : QStringLiteral("(NAD 83)"));
        } else {
            EXPECT_TRUE(NamesAll(faults, {QStringLiteral("frmPlace"), QString::fromLatin1(c.fault)}))
                << faults.join('\n').toStdString();
        }
    }
}

// Every window of the tree that makes a place control tells it its datum: the sources walked
// from outside, so that a window the walk cannot open (an in-house tool, the server's) is held too.
TEST(CrawlJudgeWholeText, EveryWindowThatMakesAPlaceControlTellsItsDatum)
{
    int makers = 0;
    QStringList untold;
    for (const char* top : {"app", "components", "server"}) {
        QDirIterator it(QStringLiteral(ORBALYX_SOURCE_DIR "/") + QLatin1String(top), {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.contains(QLatin1String("/tools/latlon/")))
                continue;
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
            const QString source = QString::fromUtf8(f.readAll());
            if (!source.contains(QLatin1String("new QVXLatLon")))
                continue;
            ++makers;
            if (!source.contains(QLatin1String("setDatum(")))
                untold << path.mid(QStringLiteral(ORBALYX_SOURCE_DIR "/").size());
        }
    }
    EXPECT_GE(makers, 15);   // the walk found the place controls' windows at all
    EXPECT_TRUE(untold.isEmpty()) << untold.join(QStringLiteral(", ")).toStdString();
}
