// What If's HAAT over the shipped White Mountains terrain while the user types
// faster than the program takes the keys (a loaded machine): the keys wait in
// the queue, and the terrain read of the first one lets the rest in before it
// has finished. Whatever the order the program got to them in, the window ends
// on the site its boxes show and the HAAT of that site, and what Add stores is
// that site and that HAAT.
#include "app/allocation/windows/frmWhatIf.h"
#include "app/core/modGlobals.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "app/shell/frmMain.h"
#include "platform/db/Database.h"
#include "tests/integration/ProgramFixture.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using integration::ProgramFixture;

// Littleton NH (NAD 83), inside the shipped 3" tile N44W072, on channel 240;
// What If opens on the job's own station there.
const integration::TypedSite kLittleton{QStringLiteral("Littleton"), QStringLiteral("N44:18:22.0"),
                                        QStringLiteral("W071:46:12.0"), 240};
constexpr double kLittletonLat = 44.0 + 18.0 / 60 + 22.0 / 3600;

class WhatIfTerrain : public ProgramFixture {
protected:
    enum class Start { OnceTheHaatIsShown, AtOnce };
    // Edit > What If... on the open job; `steps` works the window once it is
    // up (and, unless `start` says at once, its opening HAAT has been shown),
    // then the window is cancelled unless the steps closed it.
    void OnWhatIf(frmMain& w, const std::function<void(frmWhatIf&)>& steps, Start start = Start::OnceTheHaatIsShown)
    {
        bool reached = false;
        // Looked for first as the window's own loop begins (before anything
        // the window queued as it opened); if it is not up by then, as soon
        // as it is. A window never worked is closed after a bound.
        QTimer look;
        look.setInterval(20);
        QElapsedTimer bound;
        bound.start();
        const auto work = [&] {
            auto* d = qobject_cast<frmWhatIf*>(QApplication::activeModalWidget());
            if (!d || reached) {
                if (!reached && bound.elapsed() > 60000) {
                    look.stop();
                    if (QWidget* m = QApplication::activeModalWidget())
                        m->close();
                }
                return;
            }
            reached = true;
            look.stop();
            QPointer<frmWhatIf> alive(d);
            if (start == Start::OnceTheHaatIsShown) {
                EXPECT_TRUE(WaitFor([&] { return !alive || !d->txtHAAT->text().isEmpty(); }, 60000))
                    << "the opening HAAT never shown";
            }
            if (alive)
                steps(*d);
            if (alive && d->isVisible())
                d->cmdCancel->click();
        };
        QObject::connect(&look, &QTimer::timeout, work);
        look.start();
        QTimer::singleShot(0, work);
        w.menuItem(QStringLiteral("mnuDisplayWhatIf"))->trigger();
        look.stop();
        EXPECT_TRUE(reached) << "no What If window";
    }

    // The box clicked into (which selects what it holds) and, unless the
    // program is still busy, the window given time to take the click.
    static void ClickInto(QLineEdit* box, bool busy = false)
    {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(4, 4), box->mapToGlobal(QPointF(4, 4)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(4, 4), box->mapToGlobal(QPointF(4, 4)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(box, &press);
        QApplication::sendEvent(box, &release);
        box->setFocus(Qt::MouseFocusReason);
        if (!busy)
            Settle(200);
        // The control selects a box's text as it is entered; without a window
        // manager's activation the click alone may not enter it.
        if (box->selectedText() != box->text())
            box->selectAll();
    }

    // Keys typed while the program is busy: all of them waiting in the queue
    // before the program takes the first.
    static void QueueKeys(QLineEdit* box, const QString& typed)
    {
        for (const QChar c : typed) {
            const int key = c.isDigit() ? Qt::Key_0 + c.digitValue() : c.unicode();
            QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(c)));
            QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, QString(c)));
        }
    }

    // A click on a button or into a box, queued behind what is queued already.
    static void QueueClick(QWidget* button)
    {
        const QPointF at(button->width() / 2.0, button->height() / 2.0);
        QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, at, button->mapToGlobal(at),
                                                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, at, button->mapToGlobal(at),
                                                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    }

    // Keys typed one at a time, each taken before the next.
    static void TypeUnhurried(QLineEdit* box, const QString& typed)
    {
        ClickInto(box);
        for (const QChar c : typed) {
            QueueKeys(box, QString(c));
            Settle(300);
        }
    }
};

QLineEdit* BoxNamed(frmWhatIf& d, const char* name)
{
    return d.QVXLatLon1->findChild<QLineEdit*>(QString::fromLatin1(name));
}

}  // namespace

// The site's own numbers typed again over themselves, fast: the window passes
// through another site on the way ("4" of "44" is 4 degrees north, where no
// tile lies; "1" of "18" is 44 01 N, on the tile; "7" of "71" is 7 degrees
// west) and must end where it began, with the HAAT it opened with and no word
// about the terrain of the sites passed through.
TEST_F(WhatIfTerrain, KeysTypedFasterThanTheTerrainIsReadEndOnTheSiteTheBoxesShow)
{
    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(BuildTypedJob(*w, kLittleton));
    ASSERT_TRUE(Asked().isEmpty()) << Asked().join(" | ").toStdString();

    struct Case {
        const char* box;
        const char* typed;
    };
    const Case cases[] = {{"txtLatD", "44"}, {"txtLatM", "18"}, {"txtLonD", "71"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " \"" + c.typed + "\"");
        const qsizetype told = Asked().size();
        QString opening, after, latText, lonText;
        double lat = 0, lon = 0;
        OnWhatIf(*w, [&](frmWhatIf& d) {
            opening = d.txtHAAT->text();
            latText = d.QVXLatLon1->LatText();
            lonText = d.QVXLatLon1->LonText();
            lat = d.QVXLatLon1->LatDDeg();
            lon = d.QVXLatLon1->LonDDeg();
            QLineEdit* box = BoxNamed(d, c.box);
            ASSERT_NE(box, nullptr);
            ClickInto(box);
            QueueKeys(box, QString::fromLatin1(c.typed));
            Settle(1500);
            after = d.txtHAAT->text();
            EXPECT_EQ(d.QVXLatLon1->LatText().toStdString(), latText.toStdString());
            EXPECT_EQ(d.QVXLatLon1->LonText().toStdString(), lonText.toStdString());
            // The job keeps its centre in single precision; a tenth of a
            // second is 2.8e-5 degrees.
            EXPECT_NEAR(d.QVXLatLon1->LatDDeg(), lat, 1e-5);
            EXPECT_NEAR(d.QVXLatLon1->LonDDeg(), lon, 1e-5);
        });
        EXPECT_NEAR(lat, kLittletonLat, 1e-4);
        // A number: the shipped tile lies under every radial of the site.
        bool number = false;
        opening.toInt(&number);
        EXPECT_TRUE(number) << opening.toStdString();
        EXPECT_EQ(after.toStdString(), opening.toStdString());
        EXPECT_EQ(Asked().size(), told) << Asked().mid(told).join(" | ").toStdString();
    }
}

// A new site typed fast and Add clicked before the program has caught up:
// the station stored stands at the site typed, with that site's HAAT (as the
// window shows it when the same site is typed unhurried), not the one before.
TEST_F(WhatIfTerrain, AddClickedBeforeTheTerrainIsReadStoresTheHaatOfTheSiteTyped)
{
    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(BuildTypedJob(*w, kLittleton));
    const QString job = Globals().gJobDBPath;
    ASSERT_FALSE(job.isEmpty());

    QString atNewSite, atOldSite;
    bool added = false;
    OnWhatIf(*w, [&](frmWhatIf& d) {
        // The new station's power and height, which Add reads with the site
        // (the job centre's opening leaves them blank).
        TypeUnhurried(d.txtERP, QStringLiteral("6"));
        TypeUnhurried(d.txtAMSL, QStringLiteral("600"));
        atOldSite = d.txtHAAT->text();
        QLineEdit* minutes = BoxNamed(d, "txtLatM");
        ASSERT_NE(minutes, nullptr);
        // 44 26 22 N, unhurried: the window's HAAT there.
        TypeUnhurried(minutes, QStringLiteral("26"));
        atNewSite = d.txtHAAT->text();
        // Back to 18 minutes, unhurried: the opening's HAAT again.
        TypeUnhurried(minutes, QStringLiteral("18"));
        EXPECT_EQ(d.txtHAAT->text().toStdString(), atOldSite.toStdString());
        // 26 minutes again, and Add, all before the program takes the first key.
        ClickInto(minutes);
        QueueKeys(minutes, QStringLiteral("26"));
        QueueClick(d.cmdAdd);
        QPointer<frmWhatIf> alive(&d);
        added = WaitFor([&] { return !alive || !d.isVisible(); }, 60000);
    });
    ASSERT_TRUE(added) << "Add did not close the window";
    bool number = false;
    const int expected = atNewSite.toInt(&number);
    ASSERT_TRUE(number) << atNewSite.toStdString();
    ASSERT_NE(atNewSite, atOldSite);
    db::Database d(job, db::OpenMode::ReadOnly);
    const auto lat = d.QueryValue(QStringLiteral("SELECT lat FROM fm_data WHERE application_id >= 100000001;"));
    const auto haat =
        d.QueryValue(QStringLiteral("SELECT haat_horiz_rc_mtr FROM fm_data WHERE application_id >= 100000001;"));
    ASSERT_TRUE(lat && haat);
    // 44 26 22 N in 1/14400 degree.
    EXPECT_EQ(lat->toLongLong(), (44 * 3600 + 26 * 60 + 22) * 4);
    EXPECT_EQ(haat->toInt(), expected);
}

// The window still reading the terrain of the site it opened on when the
// user's keys come in (the crawl's walk met this once on a loaded machine):
// a new site and an antenna height. The opening read does not land over the
// site typed meanwhile, and the HAAT box shows nothing until it can show the
// HAAT of the site and height typed.
TEST_F(WhatIfTerrain, KeysTypedBeforeTheOpeningHaatIsShownGetTheHaatOfTheSiteTyped)
{
    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(BuildTypedJob(*w, kLittleton));

    // 44 26 22 N typed unhurried: the window's HAAT there.
    QString atNewSite, opening;
    OnWhatIf(*w, [&](frmWhatIf& d) {
        opening = d.txtHAAT->text();
        TypeUnhurried(BoxNamed(d, "txtLatM"), QStringLiteral("26"));
        atNewSite = d.txtHAAT->text();
    });
    bool number = false;
    atNewSite.toInt(&number);
    ASSERT_TRUE(number) << atNewSite.toStdString();
    ASSERT_NE(atNewSite, opening);

    const qsizetype told = Asked().size();
    QString shown, latText;
    QStringList haatTexts;
    double lat = 0;
    OnWhatIf(
        *w,
        [&](frmWhatIf& d) {
            EXPECT_TRUE(d.txtHAAT->text().isEmpty()) << "the opening read was not still to come";
            QObject::connect(d.txtHAAT, &QLineEdit::textChanged, [&](const QString& t) { haatTexts << t; });
            QLineEdit* minutes = BoxNamed(d, "txtLatM");
            ClickInto(minutes, true);
            QueueKeys(minutes, QStringLiteral("26"));
            QueueClick(d.txtAMSL);
            QueueKeys(d.txtAMSL, QStringLiteral("500"));
            Settle(1500);
            shown = d.txtHAAT->text();
            latText = d.QVXLatLon1->LatText();
            lat = d.QVXLatLon1->LatDDeg();
        },
        Start::AtOnce);
    EXPECT_EQ(latText.toStdString(), "N 44 26 22.0");
    EXPECT_NEAR(lat, 44.0 + 26.0 / 60 + 22.0 / 3600, 1e-9);
    // The antenna 500 m above sea level: HAAT 500 m above the site's.
    const QString expected = QString::number(atNewSite.toInt() + 500);
    EXPECT_EQ(shown.toStdString(), expected.toStdString());
    EXPECT_EQ(haatTexts, QStringList{expected}) << haatTexts.join(" | ").toStdString();
    EXPECT_EQ(Asked().size(), told) << Asked().mid(told).join(" | ").toStdString();
}

// The window's walk as the window crawl makes it, "6,5" typed into a number
// box and the box left, made while the opening terrain read is under way
// (the crawl's timer fired inside it once on a loaded machine, and the HAAT
// went from blank to "unknown" and then to a number as the boxes were
// refused). Each refusal is told once, the box showing what was typed and
// the window computing nothing from it; the read then lands the site's HAAT.
TEST_F(WhatIfTerrain, ADecimalCommaRefusedWhileTheOpeningReadIsUnderWayChangesNoBox)
{
    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(BuildTypedJob(*w, kLittleton));
    const qsizetype told = Asked().size();
    QString settled;
    double lat = 0;
    OnWhatIf(
        *w,
        [&](frmWhatIf& d) {
            // Queued behind the opening read, so run while it reads.
            QTimer::singleShot(0, [&] {
                EXPECT_TRUE(d.txtHAAT->text().isEmpty()) << "the opening read was not under way";
                for (QLineEdit* e : {d.txtAMSL, BoxNamed(d, "txtLatD"), d.txtERP}) {
                    SCOPED_TRACE(e->objectName().isEmpty() ? std::string("a box of the window")
                                                           : e->objectName().toStdString());
                    const QString before = e->text(), haat = d.txtHAAT->text();
                    const qsizetype asked = Asked().size();
                    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
                    QApplication::sendEvent(e, &in);
                    e->selectAll();
                    for (const QChar c : QStringLiteral("6,5")) {
                        QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                        QApplication::sendEvent(e, &k);
                    }
                    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
                    QApplication::sendEvent(e, &out);
                    QCoreApplication::processEvents();
                    // The refused box shows what was typed; the window computed nothing from it.
                    EXPECT_EQ(e->text().toStdString(), "6,5") << "held " << before.toStdString();
                    EXPECT_EQ(d.txtHAAT->text().toStdString(), haat.toStdString());
                    EXPECT_EQ(Asked().size(), asked + 1) << Asked().mid(asked).join(" | ").toStdString();
                }
            });
            Settle(1500);
            settled = d.txtHAAT->text();
            lat = d.QVXLatLon1->LatDDeg();
        },
        Start::AtOnce);
    bool number = false;
    settled.toInt(&number);
    EXPECT_TRUE(number) << settled.toStdString();
    EXPECT_NEAR(lat, kLittletonLat, 1e-4);
    EXPECT_EQ(Asked().size(), told + 3) << Asked().mid(told).join(" | ").toStdString();
}
