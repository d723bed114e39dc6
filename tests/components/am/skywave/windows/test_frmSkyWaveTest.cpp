#include "components/am/skywave/windows/frmSkyWaveTest.h"

#include "components/tools/latlon/QVXLatLon.h"
#include "platform/ui/MsgBox.h"

#include <QGroupBox>
#include <QLabel>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>

#include <memory>

#include <gtest/gtest.h>

using amengines::frmSkyWaveTest;

namespace {

struct RowResult {
    int row;
    const char* r50;
    const char* r25;
    const char* r0;
};

void ExpectRows(const frmSkyWaveTest& w, std::initializer_list<RowResult> rows)
{
    for (const RowResult& r : rows) {
        EXPECT_EQ(w.lbl50(r.row)->text(), QString::fromLatin1(r.r50)) << "row " << r.row;
        EXPECT_EQ(w.lbl25(r.row)->text(), QString::fromLatin1(r.r25)) << "row " << r.row;
        EXPECT_EQ(w.lbl0(r.row)->text(), QString::fromLatin1(r.r0)) << "row " << r.row;
    }
}

} // namespace

// 47 CFR 73.182(k): each station counts in the 50 % and 25 % sums only when
// it is above that share of the RSS of the stronger ones; the initial rows
// are six stations in descending order of field.
TEST(frmSkyWaveTest, RssToolWithTheInitialRows)
{
    frmSkyWaveTest w;
    w.cmdRSSToolCalc->click();
    ExpectRows(w, {{2, "27.4430", "27.4430", "27.4430"},
                   {3, "27.4430", "27.4430", "27.7070"},
                   {7, "27.4430", "27.4430", "28.1738"},
                   {8, "", "", ""},
                   {10, "", "", ""}});
}

TEST(frmSkyWaveTest, RssToolReadsRowsUntilAFieldIsNotAboveZero)
{
    frmSkyWaveTest w;
    for (int row = frmSkyWaveTest::kFirstRow; row <= frmSkyWaveTest::kLastRow; ++row)
        w.tbxField(row)->setText(QString::number(12 - row));
    w.cmdRSSToolCalc->click();
    // 10 then 9: the 25 % test admits 9 (above 2.5), the 50 % one too (above 5).
    EXPECT_EQ(w.lbl0(3)->text(), "13.4536");
    EXPECT_FALSE(w.lbl0(frmSkyWaveTest::kLastRow)->text().isEmpty());

    // A field of 0 ends the list; rows after it are cleared.
    w.tbxField(5)->setText(QStringLiteral("0"));
    w.cmdRSSToolCalc->click();
    EXPECT_FALSE(w.lbl0(4)->text().isEmpty());
    ExpectRows(w, {{5, "", "", ""}, {6, "", "", ""}, {10, "", "", ""}});

    w.tbxField(2)->setText(QStringLiteral("0"));
    w.cmdRSSToolCalc->click();
    for (int row = frmSkyWaveTest::kFirstRow; row <= frmSkyWaveTest::kLastRow; ++row)
        ExpectRows(w, {{row, "", "", ""}});
}

// 47 CFR 73.185(d): a 724 km path departs at 9.6 and 16.6 degrees.
TEST(frmSkyWaveTest, ZenithTool)
{
    frmSkyWaveTest w;
    w.cmdZenToolCalc->click();
    for (QLabel* l : {w.lblSCDistkm, w.lblDIDistkm, w.lblCIDistkm})
        EXPECT_EQ(l->text(), "100.0");
    EXPECT_EQ(w.lblSCZen->text(), w.lblCIZen->text());
    EXPECT_EQ(w.lblDIMult->text(), w.lblCIMult->text());
    EXPECT_TRUE(w.lblSCMult->text().contains(QLatin1String("E-")));

    w.doZen(724);
    EXPECT_EQ(w.tbxDistkm->text(), "724");
    EXPECT_EQ(w.lblSCDistkm->text(), "724.0");
    const QStringList span = w.lblDISpan->text().split(QStringLiteral(" - "));
    ASSERT_EQ(span.size(), 2);
    EXPECT_NEAR(span[0].toDouble(), 9.6, 0.05);
    EXPECT_NEAR(span[1].toDouble(), 16.6, 0.05);

    // A distance of nothing is taken as typed.
    w.tbxDistkm->setText(QStringLiteral("0"));
    w.cmdZenToolCalc->click();
    EXPECT_EQ(w.lblSCDistkm->text(), "0.0");
    EXPECT_EQ(w.lblSCZen->text(), "0.0000");
    EXPECT_EQ(w.lblDISpan->text(), "0.00 - 0.00");
}

TEST(frmSkyWaveTest, SkywaveCalculatorShowsLossesAndRefusesAnAntipodalPath)
{
    frmSkyWaveTest w;
    EXPECT_DOUBLE_EQ(w.LLT->LatDDeg(), 29.666561);
    EXPECT_DOUBLE_EQ(w.LLT->LonDDeg(), -82.337477);
    EXPECT_DOUBLE_EQ(w.LLR->LatDDeg(), 40.27);
    EXPECT_DOUBLE_EQ(w.LLR->LonDDeg(), -79.58);

    // 40 N 90 W to 35 N 80 W: F50 23.9665 and F10 31.6833 dB above 1 uV/m for 100 mV/m.
    w.LLT->setLatDDeg(40);
    w.LLT->setLonDDeg(-90);
    w.LLR->setLatDDeg(35);
    w.LLR->setLonDDeg(-80);
    w.cmdSkyCalc->click();
    EXPECT_EQ(w.lb50Loss->text(), "76.0335");
    EXPECT_EQ(w.lb10Loss->text(), "68.3167");
    EXPECT_TRUE(w.lblSkyStatus->text().isEmpty());

    w.LLT->setLatDDeg(0);
    w.LLT->setLonDDeg(0);
    w.LLR->setLatDDeg(0);
    w.LLR->setLonDDeg(180);
    w.cmdSkyCalc->click();
    EXPECT_TRUE(w.lb50Loss->text().isEmpty());
    EXPECT_TRUE(w.lb10Loss->text().isEmpty());
    EXPECT_FALSE(w.lblSkyStatus->text().isEmpty());
}

// Each view at least its design size (5220 x 7935 and 6750 x 7275 twips);
// the zenith view shows the calculator above the zenith tool, the RSS view
// the RSS tool alone.
// Calculate reads each box the user reads through the one refusal: a box
// left empty or holding no number of its range is named in the message and
// no losses are shown (the entry would take its last value or 0 for the box,
// for a point other than the one on the screen); the window stays. The
// equator, the Greenwich meridian and the range's own ends are taken.
TEST(frmSkyWaveTest, CalculateRefusesABadBoxNamingIt)
{
    auto boxes = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scope{boxes};
    struct Case {
        QLineEdit* (*box)(frmSkyWaveTest&);
        QPushButton* (*calc)(frmSkyWaveTest&);
        const char* text;
        const char* named;   // empty: taken
    };
    auto sky = [](frmSkyWaveTest& w) { return w.cmdSkyCalc; };
    auto zen = [](frmSkyWaveTest& w) { return w.cmdZenToolCalc; };
    auto rss = [](frmSkyWaveTest& w) { return w.cmdRSSToolCalc; };
    const Case cases[] = {
        {[](frmSkyWaveTest& w) { return w.LLT->txtLatD; }, sky, "", "Transmitter latitude degrees"},
        {[](frmSkyWaveTest& w) { return w.LLR->txtLonM; }, sky, "ab", "Receiver longitude minutes"},
        {[](frmSkyWaveTest& w) { return w.LLT->txtLonS; }, sky, "  ", "Transmitter longitude seconds"},
        {[](frmSkyWaveTest& w) { return w.LLR->txtLatS; }, sky, "nan", "Receiver latitude seconds"},
        {[](frmSkyWaveTest& w) { return w.LLT->txtLatM; }, sky, "0", ""},
        {[](frmSkyWaveTest& w) { return w.LLR->txtLonS; }, sky, "59.9", ""},
        {[](frmSkyWaveTest& w) { return w.tbxDistkm; }, zen, "", "Distance (km)"},
        {[](frmSkyWaveTest& w) { return w.tbxDistkm; }, zen, "far", "Distance (km)"},
        {[](frmSkyWaveTest& w) { return w.tbxDistkm; }, zen, "-5", "Distance (km)"},
        {[](frmSkyWaveTest& w) { return w.tbxDistkm; }, zen, "0", ""},
        {[](frmSkyWaveTest& w) { return w.tbxStudFreq; }, rss, "", "Studied Station Frequency (kHz)"},
        {[](frmSkyWaveTest& w) { return w.tbxStudFreq; }, rss, "529", "Studied Station Frequency (kHz)"},
        {[](frmSkyWaveTest& w) { return w.tbxStudFreq; }, rss, "1700", ""},
        {[](frmSkyWaveTest& w) { return w.tbxField(4); }, rss, "n/a", "Contributing Station 3 Field (mV/m)"},
        {[](frmSkyWaveTest& w) { return w.tbxContFreq(3); }, rss, "", "Contributing Station 2 Frequency (kHz)"},
        {[](frmSkyWaveTest& w) { return w.tbxContFreq(3); }, rss, "530", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.named) + " \"" + c.text + "\"");
        frmSkyWaveTest w;
        w.show();
        c.calc(w)->click();
        const QLabel* shown = c.calc(w) == w.cmdSkyCalc ? w.lb50Loss : c.calc(w) == w.cmdZenToolCalc ? w.lblSCZen : w.lbl0(2);
        const QString before = shown->text();
        ASSERT_FALSE(before.isEmpty());
        c.box(w)->setText(QString::fromLatin1(c.text));
        boxes->Clear();
        c.calc(w)->click();
        EXPECT_TRUE(w.isVisible());
        if (*c.named) {
            ASSERT_EQ(boxes->asked().size(), 1u);
            EXPECT_TRUE(boxes->asked()[0].text.startsWith(QString::fromLatin1(c.named)))
                << boxes->asked()[0].text.toStdString();
            if (c.calc(w) == w.cmdSkyCalc)
                EXPECT_TRUE(shown->text().isEmpty());
            else
                EXPECT_EQ(shown->text(), before);   // what the tool showed stays
        } else {
            EXPECT_TRUE(boxes->asked().empty()) << boxes->asked()[0].text.toStdString();
            EXPECT_FALSE(shown->text().isEmpty());
            EXPECT_EQ(c.box(w)->text(), QString::fromLatin1(c.text));
        }
    }
}

TEST(frmSkyWaveTest, ViewsPlaceTheFrames)
{
    frmSkyWaveTest w;
    w.show();
    const QSize opening = w.size();
    EXPECT_GE(opening.width(), 348);
    EXPECT_GE(opening.height(), 529);
    EXPECT_EQ(w.windowTitle(), "SkyWave Test:");
    EXPECT_TRUE(w.frSkywave->isVisible());
    EXPECT_TRUE(w.FrZenith->isVisible());
    EXPECT_FALSE(w.FrRSS->isVisible());
    EXPECT_EQ(w.frSkywave->y(), 8);
    EXPECT_GT(w.FrZenith->y(), w.frSkywave->geometry().bottom());

    w.ShowRSSView();
    EXPECT_GE(w.width(), 450);
    EXPECT_GE(w.height(), 485);
    EXPECT_TRUE(w.FrRSS->isVisible());
    EXPECT_EQ(w.FrRSS->y(), 8);
    EXPECT_FALSE(w.frSkywave->isVisible());
    EXPECT_FALSE(w.FrZenith->isVisible());

    w.ShowZenithView();
    EXPECT_EQ(w.size(), opening);
    EXPECT_EQ(w.frSkywave->y(), 8);
    EXPECT_FALSE(w.FrRSS->isVisible());
}

namespace {

// Every shown caption, box and result of the window whole: inside the window,
// not squeezed below what its text needs. Returns what is cut, one a line.
QStringList CutControls(const QWidget& w)
{
    QStringList cut;
    const QRect inside = w.rect();
    for (const QWidget* c : w.findChildren<QWidget*>()) {
        // The lat/lon entry places its own parts; it is looked at whole.
        if (!c->isVisibleTo(&w) || qobject_cast<const QMenuBar*>(c) || c->inherits("QMenu") ||
            qobject_cast<const QVXLatLon*>(c->parentWidget()))
            continue;
        const QString name = QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(c->metaObject()->className()),
                                                               c->objectName());
        const QRect at(c->mapTo(&w, QPoint(0, 0)), c->size());
        if (!inside.contains(at))
            cut << name + QStringLiteral(" lies outside the window");
        const QFontMetrics fm = c->fontMetrics();
        auto need = [&](const QString& what, int width, int height) {
            if (c->width() < width || c->height() < height)
                cut << QStringLiteral("%1 %2: %3 x %4 for %5 x %6").arg(name, what).arg(c->width()).arg(c->height())
                           .arg(width).arg(height);
        };
        if (const auto* l = qobject_cast<const QLabel*>(c); l && l->wordWrap()) {
            need(QStringLiteral("\"%1\"").arg(l->text()), 0, l->heightForWidth(l->width()));
        } else if (l) {
            const QString text = l->text().isEmpty() ? QStringLiteral("0") : l->text();
            need(QStringLiteral("\"%1\"").arg(l->text()), fm.horizontalAdvance(text) + 2 * l->frameWidth(),
                 fm.height() + 2 * l->frameWidth());
        } else if (const auto* e = qobject_cast<const QLineEdit*>(c)) {
            need(QStringLiteral("\"%1\"").arg(e->text()), fm.horizontalAdvance(e->text()) + 6, fm.height() + 2);
        } else if (const auto* g = qobject_cast<const QGroupBox*>(c)) {
            need(QStringLiteral("\"%1\"").arg(g->title()), fm.horizontalAdvance(g->title()), fm.height());
        } else if (const auto* b = qobject_cast<const QPushButton*>(c)) {
            need(QStringLiteral("\"%1\"").arg(b->text()), fm.horizontalAdvance(b->text()) + 6, fm.height());
        } else if (const auto* ll = qobject_cast<const QVXLatLon*>(c)) {
            need(QStringLiteral("position"), ll->sizeHint().width(), ll->sizeHint().height());
        }
    }
    return cut;
}

} // namespace

// With results shown in both views nothing is cut: the lat/lon entries keep
// their design size, the zenith tool's results are readable, the RSS rows'
// boxes show their texts; and each view fits a 1024 x 768 screen.
TEST(frmSkyWaveTest, NothingCutInEitherView)
{
    frmSkyWaveTest w;
    w.show();
    w.LLT->setLatDDeg(40 + 49.0 / 60 + 10.0 / 3600);
    w.LLT->setLonDDeg(-(96 + 39.0 / 60 + 32.1 / 3600));
    w.LLR->setLatDDeg(28 + 32.0 / 60 + 18.0 / 3600);
    w.LLR->setLonDDeg(-(81 + 22.0 / 60 + 46.0 / 3600));
    w.cmdSkyCalc->click();
    w.doZen(12345.6);
    QCoreApplication::processEvents();
    EXPECT_EQ(CutControls(w).join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_LE(w.width(), 1000);
    EXPECT_LE(w.height(), 700);
    // The reason a path has no values shows whole too.
    w.LLR->setLatDDeg(-w.LLT->LatDDeg());
    w.LLR->setLonDDeg(w.LLT->LonDDeg() + 180);
    w.cmdSkyCalc->click();
    QCoreApplication::processEvents();
    ASSERT_FALSE(w.lblSkyStatus->text().isEmpty());
    EXPECT_EQ(CutControls(w).join(QLatin1Char('\n')).toStdString(), "");

    w.ShowRSSView();
    for (int row = frmSkyWaveTest::kFirstRow; row <= frmSkyWaveTest::kLastRow; ++row)
        w.tbxField(row)->setText(QString::number(120.5 - row, 'f', 3));
    w.cmdRSSToolCalc->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(CutControls(w).join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_LE(w.width(), 1000);
    EXPECT_LE(w.height(), 700);
}

// A distance below 0 or beyond half the earth's circumference is no path: it
// is refused with a message and the results of the last distance stay; 0 and
// 20,000 km themselves are taken.
TEST(frmSkyWaveTest, ZenithToolRefusesADistanceThatIsNoPath)
{
    auto boxes = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scope{boxes};
    frmSkyWaveTest w;
    for (const char* text : {"-0.5", "20000.1", "1e20"}) {
        w.doZen(724);
        const QString span = w.lblDISpan->text();
        const std::size_t asked = boxes->asked().size();
        w.tbxDistkm->setText(QString::fromLatin1(text));
        w.cmdZenToolCalc->click();
        ASSERT_EQ(boxes->asked().size(), asked + 1) << text;
        EXPECT_TRUE(boxes->asked().back().text.startsWith(QStringLiteral("Distance (km)"))) << text;
        EXPECT_EQ(w.lblSCDistkm->text(), "724.0") << text;
        EXPECT_EQ(w.lblDISpan->text(), span) << text;
    }
    const std::size_t asked = boxes->asked().size();
    w.tbxDistkm->setText(QStringLiteral("20000"));
    w.cmdZenToolCalc->click();
    EXPECT_EQ(w.lblSCDistkm->text(), "20,000.0");
    // Beyond the multiplier curve's last distance its 10000 km values hold.
    EXPECT_EQ(w.lblSCMult->text(), "1.3000E-06");
    w.tbxDistkm->setText(QStringLiteral("0"));
    w.cmdZenToolCalc->click();
    EXPECT_EQ(w.lblSCDistkm->text(), "0.0");
    EXPECT_EQ(boxes->asked().size(), asked);
}

// A field of 1,000,000 mV/m or more among the rows read is refused with a
// message (its square overflowed the sums: "inf" in every later row), and
// the rows keep what they showed; a large field below it is taken, and one
// after the row that ends the list is not looked at.
TEST(frmSkyWaveTest, RssToolRefusesAFieldTooLargeToBeOne)
{
    auto boxes = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scope{boxes};
    frmSkyWaveTest w;
    w.cmdRSSToolCalc->click();
    for (const char* text : {"1e200", "1000000", "2.5e6 mV/m"}) {
        const std::size_t asked = boxes->asked().size();
        w.tbxField(3)->setText(QString::fromLatin1(text));
        w.cmdRSSToolCalc->click();
        ASSERT_EQ(boxes->asked().size(), asked + 1) << text;
        EXPECT_TRUE(boxes->asked().back().text.startsWith(QStringLiteral("Contributing Station 2 Field (mV/m)")))
            << text;
        ExpectRows(w, {{3, "27.4430", "27.4430", "27.7070"}, {7, "27.4430", "27.4430", "28.1738"}});
    }
    const std::size_t asked = boxes->asked().size();
    // 999,999 after 27.443: above half the RSS, so it enters all three.
    w.tbxField(3)->setText(QStringLiteral("999999"));
    w.tbxField(9)->setText(QStringLiteral("1e200"));  // after row 8's 0: not read
    w.cmdRSSToolCalc->click();
    EXPECT_EQ(boxes->asked().size(), asked);
    ExpectRows(w, {{3, "999999.0004", "999999.0004", "999999.0004"}, {9, "", "", ""}});
}

// A distance, frequency or field typed with a decimal comma is refused with
// a message; what the tools showed stays, rather than a result for the part
// before the comma.
TEST(frmSkyWaveTest, ToolsRefuseADecimalComma)
{
    auto boxes = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scope{boxes};
    frmSkyWaveTest w;
    w.doZen(724);
    w.tbxDistkm->setText(QStringLiteral("1234,5"));
    w.cmdZenToolCalc->click();
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_TRUE(boxes->asked()[0].text.startsWith(QStringLiteral("\"1234,5\"")));
    EXPECT_EQ(w.lblSCDistkm->text(), "724.0");

    for (int row = frmSkyWaveTest::kFirstRow; row <= frmSkyWaveTest::kLastRow; ++row)
        w.tbxField(row)->setText(QString::number(12 - row));
    w.cmdRSSToolCalc->click();
    const QString shown = w.lbl0(3)->text();
    ASSERT_FALSE(shown.isEmpty());
    w.tbxField(4)->setText(QStringLiteral("7,5"));
    w.cmdRSSToolCalc->click();
    EXPECT_EQ(boxes->asked().size(), 2u);
    EXPECT_EQ(w.lbl0(3)->text(), shown);
}

// The zenith tool's distance typed as the user may: the box is one number as
// a whole or refused with a message, the results of the last distance
// staying; never the number a text begins with ("12abc" is not 12 km).
TEST(frmSkyWaveTest, ZenithToolReadsTheDistanceWhole)
{
    auto boxes = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scope{boxes};
    frmSkyWaveTest w;
    struct Case {
        const char* typed;
        const char* shown;  // nullptr: refused, 724.0 stays
    } cases[] = {{"12abc", nullptr}, {"2OOO", nullptr}, {"1e-400", nullptr}, {"1,5", nullptr},
                 {"", nullptr},      {"+95", "95.0"},   {" \t95", "95.0"},   {"1.5e3", "1,500.0"}};
    for (const Case& c : cases) {
        w.doZen(724);
        const std::size_t asked = boxes->asked().size();
        w.tbxDistkm->setText(QString::fromLatin1(c.typed));
        w.cmdZenToolCalc->click();
        if (c.shown) {
            EXPECT_EQ(boxes->asked().size(), asked) << c.typed;
            EXPECT_EQ(w.lblSCDistkm->text(), QString::fromLatin1(c.shown)) << c.typed;
        } else {
            EXPECT_EQ(boxes->asked().size(), asked + 1) << c.typed;
            EXPECT_EQ(w.lblSCDistkm->text(), "724.0") << c.typed;
        }
    }
}
