// The translator contour AutoScan over given circular contours.
#include "AutoScanFixture.h"

#include "app/autoscan/ScanResults.h"
#include "app/autoscan/TranslatorScan.h"
#include "app/autoscan/frmAutoScanContourTranslator.h"
#include "app/contours/ContourEngine.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <map>

using namespace astest;
using namespace autoscan;

namespace {

std::shared_ptr<Contour> Circle(double lat, double lon, float km)
{
    std::array<float, 360> r{};
    r.fill(km);
    auto c = std::make_shared<Contour>();
    c->Create(360, r, lon, lat, kSiteLon, kSiteLat, GeoCalc(false));
    return c;
}

class TranslatorScanTest : public AutoScanTest {
protected:
    void SetUp() override
    {
        AutoScanTest::SetUp();
        // A B1 station 8 km east on 280, 53 and 54 channels from 227 and 226;
        // an A station 20 km north on 250 whose 30 km protected contour holds
        // the site; a hidden B station 5 km away on 240 that must never count.
        AddFM(1, "KIFB", 280, "B1", Place(8, 90));
        AddFM(2, "KINS", 250, "A", Place(20, 0));
        AddFM(3, QString(QChar(0x00A4)) + "KHID", 240, "B", Place(5, 180));
        stations = {{1, {Place(8, 90), 5}}, {2, {Place(20, 0), 30}}, {3, {Place(5, 180), 50}}};
    }

    std::map<int, std::pair<Point, float>> stations;   // id -> centre, protected radius
    std::map<float, float> proposedKm{{40, 20}, {54, 2}, {100, 1}, {34, 20}, {48, 2}, {94, 1}, {37, 20}, {51, 2}, {97, 1}};

    ScanContours Fake()
    {
        ScanContours c;
        c.contours = [this](std::int32_t key, const QString& path, double, double, const std::vector<int>&,
                            const std::vector<float>& levels, std::vector<std::optional<std::array<float, 360>>>& d,
                            std::vector<std::shared_ptr<Contour>>& out) {
            d.assign(levels.size(), std::nullopt);
            out.assign(levels.size(), nullptr);
            for (std::size_t i = 0; i < levels.size(); ++i) {
                if (path == JobPath()) {
                    const auto& [at, km] = stations.at(key);
                    out[i] = Circle(at.lat, at.lon, km);
                } else {
                    out[i] = Circle(kSiteLat, kSiteLon, proposedKm.at(levels[i]));
                }
            }
        };
        return c;
    }

    TranslatorScanResult Run(const QString& power, TranslatorLists& l, ContourScanHooks h = {})
    {
        ContourSearch s;
        s.job = &job;
        s.log = [](const std::string&) {};
        TranslatorScanInput in{kSiteLat, kSiteLon, QStringLiteral("221-300"), power, QStringLiteral("100"),
                               QStringLiteral("400"), JobPath()};
        h.showResults = [&l](const ChannelStatus& st, const ChannelValues& v) { l = ShowTranslatorResults(st, v, 221, 300); };
        return AutoScanContours(s, in, Fake(), h);
    }
};

QStringList Channels(const QStringList& rows)
{
    QStringList c;
    for (const QString& r : rows)
        c << r.left(3);
    return c;
}

TEST_F(TranslatorScanTest, IFShortsOnlyFromATenthOfAKilowatt)
{
    // 47 CFR 74.1204(g): a translator counts as class A at the IF channels;
    // 73.207(b)(1) Table 1, A to B1, 10.6/10.8 MHz: 12 km.
    const double shortfall = KmFromSite(Place(8, 90)) - 12;
    TranslatorLists low, high;
    Run(QStringLiteral("0.09"), low);
    EXPECT_TRUE(low.ifShort.isEmpty());
    Run(QStringLiteral("0.1"), high);
    ASSERT_EQ(Channels(high.ifShort), QStringList({"226", "227"}));
    EXPECT_NEAR(high.ifShort[0].section(QLatin1Char('\t'), 1).toDouble(), shortfall, 0.006);
}

TEST_F(TranslatorScanTest, SiteInsideAProtectedContourAndOverlapShares)
{
    TranslatorLists l;
    const TranslatorScanResult r = Run(QStringLiteral("0.25"), l);
    EXPECT_EQ(r.end, TranslatorScanEnd::Complete);
    EXPECT_EQ(Channels(l.inside), QStringList({"247", "248", "249", "250", "251", "252", "253"}));
    EXPECT_EQ(l.inside[0].section(QLatin1Char('\t'), 1), QStringLiteral("1.00"));
    // The 20 km co-channel contour (37 dBu, facing B1) holds the whole 5 km
    // circle: 100 - 25/400 x 100 = 93.75 percent clear on 280; the 2 km and
    // 1 km adjacent contours miss it.
    ASSERT_FALSE(l.acceptable.isEmpty());
    EXPECT_EQ(l.acceptable.last(), QStringLiteral("280\t93.75"));
    EXPECT_EQ(l.acceptable.size() + l.inside.size() + l.ifShort.size(), 80);
    EXPECT_EQ(l.acceptable.first(), QStringLiteral("221\t100.00"));
    // The hidden station 5 km south on 240 would have put 237..243 inside.
    for (const QString& row : l.inside)
        EXPECT_FALSE(row.startsWith(QLatin1String("24")) && row.left(3).toInt() < 247);
    EXPECT_EQ(ScratchFolders(), 0);
}

TEST_F(TranslatorScanTest, CancelKeepsThePreviousListsAndRemovesTheScratchDatabase)
{
    TranslatorLists l;
    l.acceptable << QStringLiteral("previous");
    ContourScanHooks h;
    int asked = 0;
    h.cancelled = [&asked] { return ++asked > 2; };   // after the IF test and the search
    const TranslatorScanResult r = Run(QStringLiteral("0.25"), l, h);
    EXPECT_EQ(r.end, TranslatorScanEnd::Cancelled);
    EXPECT_EQ(l.acceptable, QStringList({"previous"}));
    EXPECT_EQ(ScratchFolders(), 0);
}

TEST_F(TranslatorScanTest, AnInputThatIsNoNumberEndsTheScan)
{
    TranslatorLists l;
    EXPECT_THROW(Run(QStringLiteral("abc"), l), ErrObject);
}

TEST_F(TranslatorScanTest, WindowRestoresCalcMethAndListsChooseTheChannel)
{
    job.Close();
    SaveContourSetting(QStringLiteral("Con_CalcMeth"), QStringLiteral("1"));
    Host().jobName = [this] { return JobPath(); };
    Host().heights = [] { return std::pair<QString, QString>(QStringLiteral("100"), QStringLiteral("400")); };
    int chosen = 0;
    Host().setJobChannel = [&chosen](int c) { chosen = c; };
    frmAutoScanContourTranslator w;
    w.contours = Fake();
    w.InitValues(kSiteLat, kSiteLon);
    w.cboChannels->setCurrentIndex(1);
    w.cmdHeights_Click();
    ASSERT_TRUE(w.ReadyToScan());
    dialogs->QueueCancel();   // the report offer
    QString during;
    w.contours.reach = nullptr;
    auto inner = w.contours.contours;
    w.contours.contours = [&during, inner](auto&&... a) {
        during = ContourSetting(QStringLiteral("Con_CalcMeth"), QStringLiteral("?"));
        inner(a...);
    };
    w.cmdScan_Click();
    EXPECT_EQ(during, QStringLiteral("0"));
    EXPECT_EQ(ContourSetting(QStringLiteral("Con_CalcMeth"), QStringLiteral("?")), QStringLiteral("1"));
    ASSERT_GT(w.lstInside->count(), 0);
    w.lstInside->setCurrentRow(0);
    w.ChooseChannel(w.lstInside);
    EXPECT_EQ(chosen, 247);
    EXPECT_TRUE(w.cmdScan->isEnabled());
    EXPECT_FALSE(w.cmdCancel->isEnabled());
}

}  // namespace
