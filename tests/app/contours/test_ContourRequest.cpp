#include "ContourFixture.h"
#include "tests/testmain/ErrorTrapSeen.h"

#include "app/contours/ContourKeys.h"
#include "app/contours/ContourByKey.h"
#include "app/contours/ContourStudies.h"
#include "app/contours/DistToContour.h"
#include "app/contours/StationRule.h"
#include "app/draw/DrawHost.h"
#include "app/jobs/modDbState.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <stdexcept>
#include <type_traits>

using RequestTest = ctest::ContourTest;

// A station request cannot be made without the station's rows, nor a set
// asked of a station that may be missing, nor of a list that is gone.
static_assert(!std::is_default_constructible_v<ContourRequest>);
static_assert(!std::is_constructible_v<ContourRequest, ContourRequestKind, ContourSubject>);
static_assert(!std::is_constructible_v<ContourSource, const StationRecord*>);
static_assert(!std::is_constructible_v<ContourSource, ShortsList&&>);

namespace {

std::int32_t KeyOf(const FMContourInfo& r)
{
    QString name, key;
    SplitContourID(r.ID, name, key);
    return key.toInt();
}

void ExpectSameContours(const ContourRecords& a, const ContourRecords& b, const char* what)
{
    ASSERT_EQ(a.size(), b.size()) << what;
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_TRUE(CompareContourStationType(a[i], b[i])) << what << " " << i;
        EXPECT_EQ(a[i].Adjacency, b[i].Adjacency) << what << " " << i;
        EXPECT_EQ(a[i].Color, b[i].Color) << what << " " << i;
        EXPECT_EQ(a[i].ant_rot, b[i].ant_rot) << what << " " << i;
        EXPECT_EQ(a[i].Visible, b[i].Visible) << what << " " << i;
        EXPECT_EQ(a[i].Radial_HAT, b[i].Radial_HAT) << what << " " << i;
        EXPECT_EQ(a[i].Dist_to_Cont, b[i].Dist_to_Cont) << what << " " << i;
    }
}

}  // namespace

TEST_F(RequestTest, EveryKeyNamesItsKindAndNoOtherKeyIsARequest)
{
    using K = ContourRequestKind;
    struct Case {
        std::int32_t key;
        std::optional<K> kind;
    };
    const Case cases[] = {{1, K::Station},          {21, K::Station},         {2000000001, K::Station},
                          {kJobCentreKey, K::JobCentre}, {-9, K::ShortSpaced}, {-50, K::Table},
                          {-99, K::EditedContour},  {-98, K::EditedMultiContour},
                          {0, std::nullopt},        {-1, std::nullopt},       {-10, std::nullopt},
                          {-97, std::nullopt},      {-998, std::nullopt},     {kUserContourKey, std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(RequestKindOfKey(c.key), c.kind) << c.key;

    // A request made as a value answers to the key that names its kind.
    StationRecord station;
    station.Key = 21;
    struct Made {
        ContourRequest request;
        K kind;
        std::int32_t key;
    };
    const Made made[] = {{ContourRequest::ForStation(station), K::Station, 21},
                         {ContourRequest::ForJobCentre({}), K::JobCentre, kJobCentreKey},
                         {ContourRequest::ForShortSpaced({}), K::ShortSpaced, -9},
                         {ContourRequest::ForTable({}), K::Table, -50},
                         {ContourRequest::ForEditedContour({}, 0), K::EditedContour, -99},
                         {ContourRequest::ForEditedMultiContour({}, 0), K::EditedMultiContour, -98}};
    for (const Made& m : made) {
        EXPECT_EQ(m.request.Kind(), m.kind) << m.key;
        EXPECT_EQ(m.request.Key(), m.key);
        EXPECT_EQ(RequestKindOfKey(m.request.Key()), m.kind) << m.key;
        const bool edited = m.kind == K::EditedContour || m.kind == K::EditedMultiContour;
        EXPECT_EQ(m.request.Source().has_value(), !edited) << m.key;
    }
}

TEST_F(RequestTest, AnUnknownKeyIsRefusedBeforeAnyQuestion)
{
    Contour("Con_Ask", "1");
    int asked = 0;
    ContourEngine().questions.askContourType = [&asked](std::int32_t) { ++asked; };
    EXPECT_THROW(ContourRequestOfKey(0), std::invalid_argument);
    EXPECT_THROW(ContourRequestOfKey(-5), std::invalid_argument);
    GetContourInfo(-5);
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(Held().empty());
    bool named = false;
    for (const auto& a : msg->asked())
        named |= a.text.contains(QStringLiteral("No contour request has the key -5."));
    EXPECT_TRUE(named);
}

// Each set builder is given its subject and the user's choice: what it builds
// is what the request of that subject builds, the records the group holds
// dropped as the choice names them.
TEST_F(RequestTest, EachBuilderBuildsOfTheSubjectAndChoiceItIsGiven)
{
    for (int key : {21, 22}) {
        ctest::FmRow row;
        row.key = key;
        row.lat += (key - 21) * 0.3;
        row.lonEast += (key - 21) * 0.2;
        AddFm(row);
    }
    JobCentre(6, 100);
    Contour("Con_Default", "4");   // the 70, 60 and 54 dBu contours
    ShortsList keys(2);
    keys[0].Key = 22;
    keys[0].Use = true;
    keys[1].Key = 21;
    keys[1].Use = false;
    // The list as its request carries it: the used station's rows read once.
    const ContourRequest listed = ContourRequest::ForShortSpaced(keys);
    const ShortsList& list = std::get<ShortsList>(listed.Subject());
    ASSERT_TRUE(list[0].Station && !list[1].Station);
    const StationRecord station = ReadStationRecord(21, jobDb);
    const JobCentreSite site{*ContourEngine().questions.jobCentre()};
    ContourSetChoice choice;
    choice.contourKind = 4;
    using Build = std::function<std::optional<ContourRecords>(const ContourSetChoice&)>;
    struct Case {
        const char* what;
        Build build;
        ContourRequest request;
    };
    const Case cases[] = {
        {"station", [&](const ContourSetChoice& c) { return BuildStationContours(station, c); },
         ContourRequest::ForStation(station)},
        {"job centre", [&](const ContourSetChoice& c) { return BuildJobCentreContours(site, c); },
         ContourRequest::ForJobCentre(site.answers)},
        {"short-spaced", [&](const ContourSetChoice& c) { return BuildShortSpacedContours(list, c); },
         ContourRequest::ForShortSpaced(list)},
        {"table", [&](const ContourSetChoice& c) { return BuildTableContours(list, c); }, ContourRequest::ForTable(list)},
    };
    for (const Case& c : cases) {
        SetUpContourRequest();
        const std::optional<ContourRecords> direct = c.build(choice);
        const std::optional<ContourRecords> requested = BuildContours(c.request);
        ASSERT_TRUE(direct && requested) << c.what;
        ASSERT_EQ(direct->size(), 3u) << c.what;
        ExpectSameContours(*direct, *requested, c.what);
    }
    EXPECT_TRUE(Held().empty()) << "a builder stores nothing";

    // The choice's held records are dropped: with a station's 60 dBu contour
    // held, its 70 and 54 dBu contours are built.
    for (const Case* c : {&cases[0], &cases[2]}) {
        const std::optional<ContourRecords> all = c->build(choice);
        ASSERT_TRUE(all && all->size() == 3u) << c->what;
        ContourSetChoice holding = choice;
        const ContourRecords held = {(*all)[1]};
        holding.held = held;
        const std::optional<ContourRecords> rest = c->build(holding);
        ASSERT_TRUE(rest && rest->size() == 2u) << c->what;
        EXPECT_FLOAT_EQ(rest->front().dBu, 70) << c->what;
        EXPECT_FLOAT_EQ(rest->back().dBu, 54) << c->what;
    }
}

TEST_F(RequestTest, EachBuilderBuildsOfItsRequestsSubject)
{
    for (int key : {21, 22}) {
        ctest::FmRow row;
        row.key = key;
        row.lat += (key - 21) * 0.4;
        AddFm(row);
    }
    JobCentre(6, 100);
    Contour("Con_Default", "4");   // the 70, 60 and 54 dBu contours
    auto entry = [](std::int32_t key, bool use) {
        ShortsListEntry e;
        e.Key = key;
        e.Use = use;
        return e;
    };
    struct Case {
        const char* what;
        ContourRequest request;
        std::vector<std::int32_t> keys;   // of the records built, in order
    };
    const Case cases[] = {
        {"station", ContourRequest::ForStation(ReadStationRecord(22, jobDb)), {22, 22, 22}},
        {"job centre", *ContourRequestOfKey(kJobCentreKey), {kJobCentreKey, kJobCentreKey, kJobCentreKey}},
        {"short-spaced", ContourRequest::ForShortSpaced({entry(22, true), entry(21, true)}), {22, 22, 22, 21, 21, 21}},
        {"table", ContourRequest::ForTable({entry(22, false), entry(21, true)}), {21, 21, 21}},
    };
    for (const Case& c : cases) {
        const std::optional<ContourRecords> built = BuildContours(c.request);
        ASSERT_TRUE(built) << c.what;
        std::vector<std::int32_t> keys;
        for (const FMContourInfo& r : *built) {
            keys.push_back(KeyOf(r));
            EXPECT_GT(r.Dist_to_Cont[90], 0) << c.what;
        }
        EXPECT_EQ(keys, c.keys) << c.what;
    }
    EXPECT_TRUE(Held().empty()) << "a builder stores nothing";

    // The edited kinds compute the record they carry: the single editor's over
    // terrain when its radials were never computed, the multiple editor's
    // over the terrain it holds.
    FMContourInfo edited = BuildContours(ContourRequest::ForStation(ReadStationRecord(21, jobDb)))->front();
    const float before = edited.Dist_to_Cont[45];
    edited.dBu = 80;
    edited.Radial_HAT.fill(-60.0f);   // held terrain well below the flat 0 m
    for (bool multi : {false, true}) {
        const int kind = ContourEngine().gContourKind;
        const ContourRequest request = multi ? ContourRequest::ForEditedMultiContour(edited, kind)
                                             : ContourRequest::ForEditedContour(edited, kind);
        const std::optional<ContourRecords> built = BuildContours(request);
        ASSERT_TRUE(built && built->size() == 1u) << multi;
        EXPECT_FLOAT_EQ(built->front().dBu, 80) << multi;
        EXPECT_LT(built->front().Dist_to_Cont[45], before) << multi;
        EXPECT_EQ(built->front().Radial_HAT[45], -60.0f) << multi;
    }
    edited.Radial_HAT[0] = kRadialsNotComputed;
    const std::optional<ContourRecords> fresh = BuildContours(ContourRequest::ForEditedContour(edited, ContourEngine().gContourKind));
    ASSERT_TRUE(fresh && fresh->size() == 1u);
    EXPECT_EQ(fresh->front().Radial_HAT[45], 0.0f) << "the flat terrain read again";
    EXPECT_TRUE(Held().empty());
}

// A builder is a function of what it is given: each kind built twice, with
// the engine's contour kind, interfering choices and protected level changed
// between (as another request leaves them), builds the same records.
TEST_F(RequestTest, EachBuilderBuildsTheSameWhateverTheEngineHoldsBetween)
{
    for (int key : {21, 22}) {
        ctest::FmRow row;
        row.key = key;
        row.lat += (key - 21) * 0.35;
        row.lonEast -= (key - 21) * 0.15;
        AddFm(row);
    }
    JobCentre(6, 100);
    ContourEngineState& s = ContourEngine();
    SetUpContourRequest();
    const StationRecord station = ReadStationRecord(22, jobDb);
    ShortsList keys(2);
    keys[0].Key = 22;
    keys[0].Use = true;
    keys[1].Key = 21;
    keys[1].Use = true;
    const ContourRequest listed = ContourRequest::ForShortSpaced(keys);
    const ShortsList& list = std::get<ShortsList>(listed.Subject());
    const JobCentreSite site{*s.questions.jobCentre()};
    // The proposed kind with the class B interfering group only, at 57 dBu.
    ContourSetChoice choice;
    choice.contourKind = ContourKind::kProposed;
    choice.intChoice[IntB] = true;
    choice.protLevel = 57;
    // A proposed site's record under the Mexican proposed kind is a circle by class.
    FMContourInfo centre;
    ASSERT_TRUE(GCI_loadJobCenter(centre, site.answers, ContourKind::kProposedMexico));
    centre.Adjacency = QStringLiteral("Protected");
    centre.StnClass = QStringLiteral("C1");
    centre.dBu = 60;
    centre.Radial_HAT[0] = kRadialsNotComputed;
    const EditedRecord edited{centre, ContourKind::kProposedMexico};
    using Build = std::function<std::optional<ContourRecords>()>;
    struct Case {
        const char* what;
        Build build;
        std::size_t count;
    };
    const Case cases[] = {
        {"station", [&] { return BuildStationContours(station, choice); }, 4},
        {"job centre", [&] { return BuildJobCentreContours(site, choice); }, 4},
        {"short-spaced", [&] { return BuildShortSpacedContours(list, choice); }, 4},
        {"table", [&] { return BuildTableContours(list, choice); }, 4},
        {"edited", [&] { return BuildEditedContour(edited); }, 1},
        {"edited multiple", [&] { return BuildEditedMultiContour(edited); }, 1},
    };
    for (const Case& c : cases) {
        s.gContourKind = ContourKind::kProposed;
        s.gIntChoice.fill(false);
        s.gJobProtLevel = 60;
        const std::optional<ContourRecords> first = c.build();
        s.gContourKind = ContourKind::kProposedCanada;
        s.gIntChoice.fill(true);
        s.gJobProtLevel = 40;
        const std::optional<ContourRecords> second = c.build();
        ASSERT_TRUE(first && second) << c.what;
        EXPECT_EQ(first->size(), c.count) << c.what;
        ExpectSameContours(*first, *second, c.what);
        for (std::size_t i = 0; i < first->size() && i < second->size(); ++i) {
            EXPECT_EQ((*first)[i].ID, (*second)[i].ID) << c.what << " " << i;
            EXPECT_FLOAT_EQ((*first)[i].dBu, (*second)[i].dBu) << c.what << " " << i;
        }
    }
    // What the choice named is what was built.
    const ContourRecords centreSet = *BuildJobCentreContours(site, choice);
    EXPECT_TRUE(ContourName(centreSet.front().ID).endsWith(QLatin1String("Proposed-1")))
        << ContourName(centreSet.front().ID).toStdString();
    EXPECT_FLOAT_EQ(centreSet.front().dBu, 57);
    EXPECT_FLOAT_EQ(BuildEditedContour(edited)->front().Dist_to_Cont[200], MexicanCircleKm(QStringLiteral("C1")));
    EXPECT_TRUE(Held().empty()) << "a builder stores nothing";
}

// One station off the job centre with a rotated directional antenna over
// terrain that rises with the bearing: the request made as a value and the
// request of its key build the same contours, kind by kind.
TEST_F(RequestTest, ARequestMadeAsAValueBuildsWhatItsKeyBuilds)
{
    ContourEngine().terrain.calcRadials = [](double, double, std::int16_t& n, std::array<float, 360>& radials,
                                             std::int16_t&) {
        n = 360;
        for (int k = 0; k < 360; ++k)
            radials[static_cast<std::size_t>(k)] = static_cast<float>(5 + 0.25 * k);
        return true;
    };
    ContourEngine().terrain.getAntPat = [](const QString&, std::int32_t) {
        std::array<float, 360> p;
        for (int i = 0; i < 360; ++i)
            p[static_cast<std::size_t>(i)] = static_cast<float>(0.35 + 0.65 * std::pow(std::cos(i * M_PI / 360.0), 2));
        return p;
    };
    ctest::FmRow row;
    row.key = 31;
    row.lat = 40.13;
    row.lonEast = -100.21;
    row.antenna = 23456;
    row.r215 = QStringLiteral("Y");
    row.da = QStringLiteral("Y");
    row.rotation = 37;
    row.haat = 120;
    row.amsl = 150;
    AddFm(row);
    struct Case {
        const char* kind;
        std::size_t records;
    };
    const Case cases[] = {{"2", 4}, {"0", 2}, {"4", 3}, {"3", 1}};
    int n = 0;
    for (const Case& c : cases) {
        // Each kind into a group of its own, so nothing built is already held.
        auto group = std::make_shared<ContourGroup>();
        group->Name = QStringLiteral("Kind_%1").arg(++n);
        ContourEngine().gContourGroups.Add(group, group->Name);
        ContourEngine().gContourGroup = group;
        RefreshContours();
        Contour("Con_Default", c.kind);
        const std::optional<ContourRecords> direct = BuildContours(ContourRequest::ForStation(ReadStationRecord(31, jobDb)));
        ASSERT_TRUE(direct) << c.kind;
        ASSERT_EQ(direct->size(), c.records) << c.kind;
        ASSERT_TRUE(Held().empty()) << c.kind;
        GetContourInfo(31);
        ExpectSameContours(Held(), *direct, c.kind);
        // The fixture is lopsided: no two opposite or mirrored bearings agree.
        const FMContourInfo& r = direct->front();
        EXPECT_GT(std::abs(r.Dist_to_Cont[37] - r.Dist_to_Cont[217]), 1.0f) << c.kind;
        EXPECT_GT(std::abs(r.Dist_to_Cont[80] - r.Dist_to_Cont[354]), 0.2f) << c.kind;
    }
}

TEST_F(RequestTest, ProposedClassAOverFlatTerrain)
{
    // Class A, channel 250, default choices ("Include Interfering for Non-B's").
    SetJob(250, QStringLiteral("A"), 40, -100);
    JobCentre(6, 100);
    Contour("Con_Default", "2");
    GetContourInfo(kJobCentreKey);
    ASSERT_EQ(Held().size(), 4u);
    const float levels[] = {60, 100, 54, 40};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(ContourName(Held()[i].ID), QStringLiteral("*Proposed-1"));
        EXPECT_FLOAT_EQ(Held()[i].dBu, levels[i]);
        EXPECT_EQ(Held()[i].Curve, i == 0 ? 0 : 1);
        EXPECT_EQ(Held()[i].numRads, 360);
    }
    // 6 kW at 100 m: the 60 dBu F(50,50) contour lies at the class A
    // distance, 28 km in 47 CFR 73.211(b)(1) (28.3 km on the curves).
    for (float d : Held()[0].Dist_to_Cont)
        EXPECT_NEAR(d, 28.3, 0.15);
    EXPECT_TRUE(JobFiles().gJobChanged);

    GetContourInfo(kJobCentreKey);
    ASSERT_EQ(Held().size(), 8u);
    EXPECT_EQ(ContourName(Held()[4].ID), QStringLiteral("*Proposed-2"));
}

// The proposal's ERP is the FM class table's: the job centre builds no
// contour of a power outside it and says which, never holding it to 100 kW.
TEST_F(RequestTest, TheProposalRefusesAnErpOutsideTheClassTablesByName)
{
    SetJob(250, QStringLiteral("C"), 40, -100);
    Contour("Con_Default", "2");
    struct Case {
        float erpKw;
        bool taken;
    };
    const Case cases[] = {{100, true}, {0.001f, true}, {100.5f, false}, {0, false}, {-6, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.erpKw);
        const std::size_t before = Held().size();
        msg->Clear();
        JobCentre(c.erpKw, 100);
        GetContourInfo(kJobCentreKey);
        if (c.taken) {
            ASSERT_GT(Held().size(), before);
            EXPECT_FLOAT_EQ(Held().back().mERP, c.erpKw);
            EXPECT_TRUE(msg->asked().empty());
            continue;
        }
        EXPECT_EQ(Held().size(), before);
        const QString named = QStringLiteral("The proposed ERP (kW) %1 is not").arg(static_cast<double>(c.erpKw));
        bool told = false;
        for (const auto& a : msg->asked())
            told |= a.text.contains(named);
        EXPECT_TRUE(told) << named.toStdString();
    }
}

// The proposal's heights are the site elevation dialog's: the job centre
// makes no record of an antenna above or below them, nor of a height above
// its average terrain past them, and names the one refused.
TEST_F(RequestTest, TheProposalRefusesAHeightOutsideTheSiteDialogsByName)
{
    SetJob(250, QStringLiteral("C"), 40, -100);
    Contour("Con_Default", "2");
    struct Case {
        float siteHat, antAmsl;
        const char* named;   // nullptr: taken
    };
    const Case cases[] = {
        {5000, 10000, nullptr},
        {4500, -500, nullptr},
        {0, 10000.5f, "The proposed antenna AMSL (m) 10000.5 is not"},
        {0, -500.5f, "The proposed antenna AMSL (m) -500.5 is not"},
        {0, std::nanf(""), "The proposed antenna AMSL (m) nan is not"},
        {-100.5f, 4900, "The proposed antenna HAAT (m) 5000.5 is not"},
        {4700.5f, -300, "The proposed antenna HAAT (m) -5000.5 is not"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.siteHat) + " / " + std::to_string(c.antAmsl));
        ContourEngine().questions.jobCentre = [&c]() -> std::optional<JobCentreInput> {
            JobCentreInput in;
            in.siteHat = c.siteHat;
            in.antAmsl = c.antAmsl;
            in.result = QStringLiteral("Omni");
            in.erpKw = 6;
            in.pickedPattern.fill(1.0f);
            return in;
        };
        const std::size_t before = Held().size();
        msg->Clear();
        GetContourInfo(kJobCentreKey);
        if (!c.named) {
            ASSERT_GT(Held().size(), before);
            EXPECT_FLOAT_EQ(Held().back().Ant_AMSL, c.antAmsl);
            EXPECT_TRUE(msg->asked().empty());
            continue;
        }
        EXPECT_EQ(Held().size(), before);
        bool told = false;
        for (const auto& a : msg->asked())
            told |= a.text.contains(QString::fromLatin1(c.named));
        EXPECT_TRUE(told) << c.named;
    }
}

TEST_F(RequestTest, DisplayAndManagerAreReachedThroughHooks)
{
    // Without a display the batch runs at once; with one, the display gets
    // every record's name and runs the steps itself.
    JobCentre(6, 100);
    Contour("Con_Default", "2");
    struct Seen {
        int count = 0;
        bool terrain = false;
        QStringList names;
    } seen;
    ContourDialogueHooks().runBatch = [&seen](const ContourBatch& b) {
        seen.count = b.count;
        seen.terrain = b.terrain;
        for (int i = 1; i <= b.count; ++i) {
            seen.names << b.nameOf(i);
            b.step(i);
        }
        return true;
    };
    int reloads = 0;
    ContourEngine().host.loadStations = [&reloads](int) { ++reloads; };
    GetContourInfo(kJobCentreKey);
    EXPECT_EQ(seen.count, 4);
    EXPECT_TRUE(seen.terrain);
    EXPECT_EQ(seen.names, QStringList(4, QStringLiteral("*Proposed-1")));
    ASSERT_EQ(Held().size(), 4u);
    EXPECT_NEAR(Held()[0].Dist_to_Cont[0], 28.3, 0.15);
    EXPECT_EQ(reloads, 0) << "no manager window is loaded";
    ContourEngine().gRefreshContourGrid = false;
    ContourDialogueHooks().managerLoaded = [] { return true; };
    GetContourInfo(kJobCentreKey);
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(ContourEngine().gRefreshContourGrid);
    EXPECT_EQ(msg->asked().size(), 0u) << "the engine shows no message box of its own";
}

TEST_F(RequestTest, StationTwiceAddsNothingNew)
{
    ctest::FmRow row;
    row.key = 21;
    AddFm(row);
    Contour("Con_Default", "4");
    int repaints = 0, flags = 4;
    DrawHost().updateDisplay = [&repaints](int ms, bool table) { repaints += ms == 100 && !table; };
    ContourEngine().host.analysisFlags = [&flags] { return flags; };
    GetContourInfo(21);
    ASSERT_EQ(Held().size(), 3u);
    EXPECT_EQ(repaints, 1);   // the contour overlay alone: the map is redrawn
    flags = 6;
    GetContourInfo(21);
    EXPECT_EQ(Held().size(), 3u);
    EXPECT_EQ(repaints, 1);
    ResetDrawHost();
    Contour("Con_Default", "3");
    Contour("Con_UserValue", "65");
    GetContourInfo(21);
    EXPECT_EQ(Held().size(), 4u);   // another level is another contour
}

TEST_F(RequestTest, RotatedPatternMovesTheLongestRadial)
{
    ContourEngine().terrain.getAntPat = [](const QString&, std::int32_t) {
        std::array<float, 360> p;
        for (int i = 0; i < 360; ++i)
            p[static_cast<std::size_t>(i)] = static_cast<float>(0.3 + 0.7 * std::pow(std::cos(i * M_PI / 360.0), 2));
        return p;
    };
    int key = 30;
    std::vector<int> longest;
    for (double rot : {0.0, 90.0}) {
        ctest::FmRow row;
        row.key = key++;
        row.antenna = 12345;
        row.r215 = QStringLiteral("Y");
        row.da = QStringLiteral("Y");
        row.rotation = rot;
        row.lat += rot / 100.0;   // another site for each
        AddFm(row);
        Contour("Con_Default", "3");
        Contour("Con_UserValue", "60");
        GetContourInfo(row.key);
        const FMContourInfo& r = Held().back();
        EXPECT_EQ(r.ant, QStringLiteral("12345"));
        longest.push_back(static_cast<int>(std::max_element(r.Dist_to_Cont.begin(), r.Dist_to_Cont.end()) -
                                           r.Dist_to_Cont.begin()));
    }
    EXPECT_EQ(longest[0], 0);
    EXPECT_EQ(longest[1], 90);
}

TEST_F(RequestTest, FailuresStoreNothing)
{
    ctest::FmRow row;
    row.key = 40;
    AddFm(row);
    Contour("Con_Default", "4");
    // The processing display does not run the batch to its end: nothing reaches the group.
    ContourDialogueHooks().runBatch = [](const ContourBatch&) { return false; };
    GetContourInfo(40);
    EXPECT_TRUE(Held().empty());
    // A computation that throws half way stores nothing either.
    ContourDialogueHooks().runBatch = [](const ContourBatch& b) {
        b.step(1);
        throw std::runtime_error("disk gone");
        return true;
    };
    GetContourInfo(40);
    EXPECT_TRUE(Held().empty());
    ContourDialogueHooks().runBatch = {};
    // A question answered with Cancel ends the request.
    Contour("Con_Ask", "1");
    ContourEngine().questions.askContourType = [](std::int32_t) { SaveContourSetting(QStringLiteral("Con_Cancel"), QStringLiteral("True")); };
    GetContourInfo(40);
    EXPECT_TRUE(Held().empty());
    ContourEngine().questions.askContourType = [](std::int32_t) { SaveContourSetting(QStringLiteral("Con_Cancel"), QStringLiteral("False")); };
    GetContourInfo(40);
    EXPECT_EQ(Held().size(), 3u);
}

TEST_F(RequestTest, CurveRefusalMarksHatError)
{
    std::vector<FMContourInfo> r(1);
    r[0].ant = QStringLiteral("Omni");
    r[0].mERP = 1;
    r[0].Chan = 150;   // no FM curves there
    r[0].dBu = 60;
    r[0].Ant_AMSL = 100;
    r[0].Visible = -1;
    r[0].Dist_to_Cont.fill(5);
    GCI_DistToContour(1, true, r);
    EXPECT_EQ(r[0].Visible, 10);
    EXPECT_FLOAT_EQ(r[0].Dist_to_Cont[0], 5);
    // No terrain: the same mark.
    ContourEngine().terrain.calcRadials = {};
    r[0].Chan = 250;
    r[0].Visible = -1;
    GCI_DistToContour(1, true, r);
    EXPECT_EQ(r[0].Visible, 10);
    // Radial count 8 without terrain is computed, 7 is not.
    for (int n : {8, 7}) {
        r[0].numRads = static_cast<std::int16_t>(n);
        r[0].Visible = -1;
        GCI_DistToContour(1, false, r);
        EXPECT_EQ(r[0].Visible, n == 8 ? -1 : 10);
    }
}

TEST_F(RequestTest, KeyLists)
{
    ShortsList list;
    GetTableKeys(list, true);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Key, -1);
    Globals().gHiddenMark = QString(QChar(0xA4));
    ContourEngine().host.stationTable = [] {
        return std::optional<std::vector<StationTableRow>>(
            {{5, QStringLiteral("WAAA"), QStringLiteral("FM")},
             {6, QStringLiteral("W") + QChar(0xA4) + QStringLiteral("BB"), QStringLiteral("FM")},
             {7, QStringLiteral("W7"), QStringLiteral("FX")},
             {8, QStringLiteral("W8"), QStringLiteral("ED")}});
    };
    int shown = 0;
    ContourEngine().questions.shortsList = [&shown](ShortsList& l) {
        ++shown;
        l[0].Use = false;
    };
    GetTableKeys(list, true);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Key, 5);
    EXPECT_FALSE(list[0].Use);
    EXPECT_EQ(list[1].Key, 8);
    EXPECT_EQ(shown, 1);
    // "Table" without a station table ends before the question.
    ContourEngine().host.stationTable = {};
    Contour("Con_Ask", "1");
    int asked = 0;
    ContourEngine().questions.askContourType = [&asked](std::int32_t) { ++asked; };
    GetContourInfo(-50);
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(Held().empty());
}

TEST_F(RequestTest, ClickedPointContours)
{
    EXPECT_EQ(MouseContourDefaults(QStringLiteral("C")), std::make_pair(QStringLiteral("100"), QStringLiteral("600")));
    EXPECT_EQ(MouseContourDefaults(QStringLiteral("Q")), std::make_pair(QStringLiteral("6"), QStringLiteral("100")));
    MouseContourInput in;
    in.erp = QStringLiteral("6");
    in.antHeight = QStringLiteral("100");
    EXPECT_TRUE(DrawMouseCenterContour(in, 40.0, -100.0));
    EXPECT_FALSE(DrawMouseCenterContour(in, 40.0004, -100.0));   // about 50 m away
    EXPECT_TRUE(DrawMouseCenterContour(in, 40.01, -100.0));
    ASSERT_EQ(Held().size(), 2u);
    EXPECT_EQ(Held()[1].ID, QStringLiteral("MouseClick-2"));
    EXPECT_EQ(Held()[1].Adjacency, QStringLiteral("F(50,50)"));
    EXPECT_NEAR(Held()[1].Dist_to_Cont[45], 28.3, 0.15);
}

TEST_F(RequestTest, TV6StationContours)
{
    {
        db::Database d(jobDb);
        d.Execute(QStringLiteral("INSERT INTO tv6_data (application_id, lat, lon, antenna_id, fac_callsign)"
                                 " VALUES (60, ?1, ?2, 0, 'WTV6')"),
                  static_cast<qint64>(40.2 * 14400), static_cast<qint64>(100 * 14400));
        d.Execute(QStringLiteral("INSERT INTO tv6x_data (application_id, ant_rotation, haat_rc_mtr, rcamsl_horiz_mtr,"
                                 " effective_erp) VALUES (60, 0, 300, 300, 100)"));
    }
    struct Case {
        const char* kind;
        std::vector<float> added;
    };
    const Case cases[] = {{"2", {}}, {"0", {}}, {"5", {68, 47}}, {"4", {70, 60, 54}}, {"4", {}}, {"3", {70}}, {"3", {70}}};
    std::size_t held = 0;
    for (const Case& c : cases) {
        Contour("Con_Default", c.kind);
        GetTV6ContourInfo(ReadStationRecord(60, jobDb));
        ASSERT_EQ(Held().size(), held + c.added.size()) << c.kind;
        for (std::size_t i = 0; i < c.added.size(); ++i) {
            const FMContourInfo& r = Held()[held + i];
            EXPECT_FLOAT_EQ(r.dBu, c.added[i]);
            EXPECT_EQ(r.Chan, 6);
            EXPECT_EQ(r.Station_Rule, 70);
            EXPECT_EQ(r.Visible, -1);
        }
        held = Held().size();
    }
    // The FM request by key builds nothing for Grade A/B.
    ctest::FmRow row;
    row.key = 61;
    AddFm(row);
    Contour("Con_Default", "5");
    GetContourInfo(61);
    EXPECT_EQ(Held().size(), held);
}

// The station table's "Add to Contour List" in an FM job takes each
// station's own road: the FM request by key, the TV channel 6 request (Grade
// A and B with kind 5, which the FM request never builds), a refusal for a
// job without TV antenna data or a key in no table, and nothing for an AM
// station (its contours come from the AM station database).
TEST_F(RequestTest, TableStationOfAnFMJobTakesItsOwnRoad)
{
    {
        db::Database d(jobDb);
        d.Execute(QStringLiteral("INSERT INTO tv6_data (application_id, lat, lon, antenna_id, fac_callsign)"
                                 " VALUES (66, ?1, ?2, 0, 'KTV6')"),
                  static_cast<qint64>(37.6 * 14400), static_cast<qint64>(100.3 * 14400));
        d.Execute(QStringLiteral("INSERT INTO tv6x_data (application_id, ant_rotation, haat_rc_mtr, rcamsl_horiz_mtr,"
                                 " effective_erp) VALUES (66, 0, 217, 217, 31)"));
        d.Execute(QStringLiteral("INSERT INTO am_data (application_id, lat, lon, fac_callsign) VALUES (88, ?1, ?2, 'KAM')"),
                  static_cast<qint64>(38.1 * 14400), static_cast<qint64>(100.9 * 14400));
    }
    ctest::FmRow fm;
    fm.key = 203;
    fm.chan = 203;
    fm.lat = 38.55;
    fm.lonEast = -100.96;
    AddFm(fm);
    Contour("Con_Default", "5");   // Grade A and B
    struct Case {
        std::int32_t key;
        bool tv6x;
        const char* kind;
        bool handled;
        std::vector<float> added;   // levels of the new records, in order
        std::int16_t rule;
        const char* message;        // part of the one message shown, or none
        bool critical;
    };
    const Case cases[] = {
        {66, true, "5", true, {68, 47}, 70, nullptr, false},
        {66, false, "5", true, {}, 0, "TV Contours require a job built by a Database newer than August 20, 2004", false},
        {203, true, "3", true, {70}, 0, nullptr, false},
        {203, true, "5", true, {}, 0, nullptr, false},
        {88, true, "5", false, {}, 0, nullptr, false},
        {4242, true, "5", true, {}, 0, "Database Seek Error!", true},
        {0, true, "5", true, {}, 0, nullptr, false},    // no row picked
        {-50, true, "5", true, {}, 0, nullptr, false},  // never a table row's key
    };
    // The engine says why through its dialogue, as the contour manager's
    // library installs it; it shows no box of its own.
    std::vector<std::pair<QString, bool>> said;
    ContourDialogueHooks().cannotComply = [&said](const QString& text, bool critical) { said.emplace_back(text, critical); };
    for (const Case& c : cases) {
        DbState().gJobHasTV6x = c.tv6x;
        Contour("Con_Default", c.kind);
        const std::size_t held = Held().size();
        const std::size_t shown = said.size();
        EXPECT_EQ(AddFMJobStationContours(c.key), c.handled) << c.key;
        ASSERT_EQ(Held().size(), held + c.added.size()) << c.key << " kind " << c.kind;
        for (std::size_t i = 0; i < c.added.size(); ++i) {
            const FMContourInfo& r = Held()[held + i];
            EXPECT_FLOAT_EQ(r.dBu, c.added[i]) << c.key;
            EXPECT_EQ(KeyOf(r), c.key);
            if (c.rule == 70) {
                EXPECT_EQ(r.Chan, 6);
                EXPECT_EQ(r.Station_Rule, 70);
            } else {
                EXPECT_EQ(r.Chan, 203);
            }
        }
        ASSERT_EQ(said.size(), shown + (c.message ? 1 : 0)) << c.key;
        if (c.message) {
            EXPECT_TRUE(said.back().first.contains(QString::fromLatin1(c.message))) << c.key;
            EXPECT_EQ(said.back().second, c.critical) << c.key;
        }
    }
    EXPECT_TRUE(msg->asked().empty());
    DbState().gJobHasTV6x = false;
}

TEST_F(RequestTest, EditedContourReplacesItsRecord)
{
    ctest::FmRow row;
    row.key = 70;
    AddFm(row);
    Contour("Con_Default", "3");
    Contour("Con_UserValue", "60");
    GetContourInfo(70);
    ASSERT_EQ(Held().size(), 1u);
    const float before = Held()[0].Dist_to_Cont[0];
    // The editor writes its record into the working copy, then asks.
    ContourEngine().gContourIndex = 1;
    ContourEngine().gContours[0].dBu = 70;
    ContourEngine().gEditResult = QStringLiteral("Apply");
    GetContourInfo(-99);
    ASSERT_EQ(Held().size(), 1u);
    EXPECT_FLOAT_EQ(Held()[0].dBu, 70);
    EXPECT_LT(Held()[0].Dist_to_Cont[0], before);
    ContourEngine().gEditResult = QStringLiteral("Cancel");
    ContourEngine().gContours[0].dBu = 40;
    GetContourInfo(-99);
    EXPECT_FLOAT_EQ(ContourEngine().gContourGroup->Records()[0].dBu, 70);
}

// The antenna HAAT the editor gives a contour is a contour's: the engine
// computes none outside it, naming the contour, and keeps the record it had.
TEST_F(RequestTest, AnEditedContoursHaatOutsideAContoursIsRefusedByName)
{
    ctest::FmRow row;
    row.key = 70;
    AddFm(row);
    Contour("Con_Default", "3");
    Contour("Con_UserValue", "60");
    GetContourInfo(70);
    ASSERT_EQ(Held().size(), 1u);
    const FMContourInfo stored = Held()[0];
    const QString name = ContourName(stored.ID);
    struct Case {
        float haat;
        const char* said;   // nullptr: taken
    };
    const Case cases[] = {
        {3000, nullptr},
        {-500, nullptr},
        {3000.5f, "the antenna HAAT (m) 3000.5 is not a number from -500 to 3000."},
        {-500.5f, "the antenna HAAT (m) -500.5 is not a number from -500 to 3000."},
        {std::nanf(""), "the antenna HAAT (m) nan is not a number from -500 to 3000."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.haat);
        FMContourInfo edited = stored;
        edited.Ant_HAAT = c.haat;
        const ContourRequest request = ContourRequest::ForEditedContour(edited, ContourEngine().gContourKind);
        if (!c.said) {
            EXPECT_TRUE(BuildContours(request));
            continue;
        }
        try {
            BuildContours(request);
            ADD_FAILURE() << "taken";
        } catch (const std::out_of_range& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), name + QStringLiteral(": ") + QString::fromLatin1(c.said));
        }
        // Asked by the editor, the user is told and the group keeps its record.
        msg->Clear();
        ContourEngine().gContourIndex = 1;
        ContourEngine().gContours[0] = edited;
        ContourEngine().gEditResult = QStringLiteral("Apply");
        GetContourInfo(-99);
        bool told = false;
        for (const auto& a : msg->asked())
            told |= a.text.contains(QString::fromLatin1(c.said));
        EXPECT_TRUE(told);
        EXPECT_EQ(ContourEngine().gContourGroup->Records()[0].Ant_HAAT, stored.Ant_HAAT);
        ContourEngine().gContours[0] = stored;
    }
}

// An edited contour's channel is one the curves hold: one between the bands
// or below TV channel 2 is refused by the contour's name, never computed
// into a contour the curves could not answer for.
TEST_F(RequestTest, AnEditedContoursChannelTheCurvesDoNotHoldIsRefusedByName)
{
    ctest::FmRow row;
    row.key = 70;
    AddFm(row);
    Contour("Con_Default", "3");
    Contour("Con_UserValue", "60");
    GetContourInfo(70);
    ASSERT_EQ(Held().size(), 1u);
    const FMContourInfo stored = Held()[0];
    struct Case {
        int chan;
        bool taken;
    };
    for (const Case c : {Case{150, false}, Case{84, false}, Case{199, false}, Case{1, false}, Case{301, false},
                         Case{6, true}, Case{200, true}, Case{300, true}}) {
        SCOPED_TRACE(c.chan);
        FMContourInfo edited = stored;
        edited.Chan = static_cast<std::int16_t>(c.chan);
        const ContourRequest request = ContourRequest::ForEditedContour(edited, ContourEngine().gContourKind);
        if (c.taken) {
            const std::optional<ContourRecords> built = BuildContours(request);
            ASSERT_TRUE(built);
            EXPECT_GT(built->front().Dist_to_Cont[0], 0);
            continue;
        }
        try {
            BuildContours(request);
            ADD_FAILURE() << "taken";
        } catch (const std::out_of_range& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()),
                      ContourName(stored.ID) + QStringLiteral(": the channel %1 is neither a TV channel (a whole number "
                                                              "from 2 to 83) nor an FM channel (a whole number from "
                                                              "200 to 300).")
                                                   .arg(c.chan));
        }
    }
}

TEST_F(RequestTest, RecordsOfOneSiteShareTheirRadialTerrain)
{
    // A terrain whose answer depends on every input: the site, the radial
    // count, the resolution and the radials already held; one site fails.
    int calls = 0;
    ContourEngine().terrain.calcRadials = [&calls](double lat, double lon, std::int16_t& n,
                                                   std::array<float, 360>& radials, std::int16_t& tres) {
        ++calls;
        if (lat > 45)
            return false;
        for (int k = 0; k < n; ++k)
            radials[static_cast<std::size_t>(k)] =
                static_cast<float>(100 + lat + lon / 10 + k + tres + radials[359] / 100);
        n = static_cast<std::int16_t>(n + 1);
        tres = static_cast<std::int16_t>(tres + 1);
        return true;
    };
    auto record = [](double lat, double lon, int numRads, int tres, float held, float dBu) {
        FMContourInfo r;
        r.ant = QStringLiteral("Omni");
        r.mERP = 3;
        r.Chan = 250;
        r.dBu = dBu;
        r.Ant_AMSL = 300;
        r.Visible = -1;
        r.Site = GeoPlace::Nad83(lat, lon);
        r.numRads = static_cast<std::int16_t>(numRads);
        r.Tres = static_cast<std::int16_t>(tres);
        r.Radial_HAT.fill(held);
        return r;
    };
    // Records 0, 1 and 4 ask the same; 2, 3, 5 and 6 each differ in one input;
    // 7 and 8 are the failing site, asked twice.
    std::vector<FMContourInfo> all = {
        record(40, -100, 8, 2, 0, 60),  record(40, -100, 8, 2, 0, 54),  record(40.001, -100, 8, 2, 0, 60),
        record(40, -100, 16, 2, 0, 60), record(40, -100, 8, 2, 0, 40),  record(40, -100, 8, 3, 0, 60),
        record(40, -100, 8, 2, 7, 60),  record(46, -100, 8, 2, 0, 60),  record(46, -100, 8, 2, 0, 54)};
    std::vector<FMContourInfo> oneByOne = all;
    for (FMContourInfo& r : oneByOne)
        Proc_DistToContour(true, r);
    const int separateCalls = calls;
    calls = 0;
    GCI_DistToContour(static_cast<int>(all.size()), true, all);
    EXPECT_EQ(separateCalls, 9);
    EXPECT_EQ(calls, 7);  // the two repeats of record 0 are not asked again; failures are
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].Visible, oneByOne[i].Visible) << i;
        EXPECT_EQ(all[i].Radial_HAT, oneByOne[i].Radial_HAT) << i;
        EXPECT_EQ(all[i].numRads, oneByOne[i].numRads) << i;
        EXPECT_EQ(all[i].Tres, oneByOne[i].Tres) << i;
        EXPECT_EQ(all[i].Dist_to_Cont, oneByOne[i].Dist_to_Cont) << i;
    }
    EXPECT_EQ(all[7].Visible, 10);
    EXPECT_EQ(all[0].Visible, -1);
}

// A translator whose record gives no height gets no contour: an unknown
// height is never taken as 0 m. One with its height gets its contour.
TEST_F(RequestTest, StationWithoutAHeightGetsNoContour)
{
    ctest::FmRow row;
    row.key = 41;
    row.cls = QStringLiteral("D");
    row.call = QStringLiteral("W250XY");
    row.hErp = row.vErp = row.maxErp = 0.25;
    AddFm(row);
    {
        db::Database d(jobDb);
        d.Execute(QStringLiteral("UPDATE fm_data SET haat_horiz_rc_mtr = NULL WHERE application_id = 41"));
    }
    Contour("Con_Default", "3");
    Contour("Con_UserValue", "60");
    GetContourInfo(41);
    EXPECT_TRUE(Held().empty());
    bool named = false;
    for (const auto& a : msg->asked())
        named |= a.text.contains(QStringLiteral("No antenna height above average terrain on record for W250XY"));
    EXPECT_TRUE(named);

    row.key = 42;
    row.lat += 0.3;
    AddFm(row);
    GetContourInfo(42);
    ASSERT_EQ(Held().size(), 1u);
    EXPECT_FLOAT_EQ(Held()[0].Ant_HAAT, 100.0f);
}

// The kind question opens with the pair options of the request ticked: the
// proposed kinds for the job centre and for a station on the job's channel,
// the affected kinds for any FM station, neither for a TV channel 6 station;
// a list leaves the last answer as it was.
TEST_F(RequestTest, TheKindQuestionOpensOnTheRequestsOwnOptions)
{
    for (int key : {23, 24}) {
        ctest::FmRow row;
        row.key = key;
        row.chan = key == 23 ? 250 : 251;
        AddFm(row);
    }
    StationRecord tv6;
    tv6.Key = 60;
    tv6.InTV6 = true;
    Contour("Con_Ask", "1");
    struct Seen {
        std::int32_t key = 0;
        QString proposed, affected;
    } seen;
    ContourEngine().questions.askContourType = [&seen](std::int32_t key) {
        seen = {key, ContourSetting(QStringLiteral("Con_Proposed"), QString()),
                ContourSetting(QStringLiteral("Con_Affected"), QString())};
    };
    struct Case {
        const char* what;
        ContourRequest request;
        std::int32_t key;
        const char* proposed;
        const char* affected;
    };
    const Case cases[] = {
        {"on the job channel", ContourRequest::ForStation(ReadStationRecord(23, jobDb)), 23, "True", "True"},
        {"first adjacent", ContourRequest::ForStation(ReadStationRecord(24, jobDb)), 24, "False", "True"},
        {"TV channel 6", ContourRequest::ForStation(tv6), 60, "False", "False"},
        {"job centre", ContourRequest::ForJobCentre({}), kJobCentreKey, "True", "False"},
        {"table", ContourRequest::ForTable({}), -50, "unchanged", "unchanged"},
        {"short-spaced", ContourRequest::ForShortSpaced({}), -9, "unchanged", "unchanged"},
    };
    for (const Case& c : cases) {
        Contour("Con_Proposed", "unchanged");
        Contour("Con_Affected", "unchanged");
        EXPECT_TRUE(GCI_WhatContours(c.request)) << c.what;
        EXPECT_EQ(seen.key, c.key) << c.what;
        EXPECT_EQ(seen.proposed, QString::fromLatin1(c.proposed)) << c.what;
        EXPECT_EQ(seen.affected, QString::fromLatin1(c.affected)) << c.what;
    }
}

// A station whose row holds no channel, place or status draws no contour: it
// is named (its call sign, the field, the value as stored) through the
// dialogue, never the error trap, and a list's other stations are drawn. A
// NULL channel is no channel 0.
TEST_F(RequestTest, AStationWhoseRowHoldsNoChannelOrPlaceIsNamedAndCostsOnlyItsContours)
{
    Contour("Con_Default", "4");   // the 70, 60 and 54 dBu contours
    std::vector<QString> said;
    ContourDialogueHooks().cannotComply = [&said](const QString& text, bool) { said.push_back(text); };
    auto entry = [](std::int32_t key) {
        ShortsListEntry e;
        e.Key = key;
        e.Use = true;
        return e;
    };
    struct Case {
        const char* column;
        QVariant value;
        const char* named;
    };
    const Case cases[] = {
        {"station_channel", QVariant(), "WBAD: station_channel NULL is not an FM channel"},
        {"station_channel", 0, "WBAD: station_channel 0 is not an FM channel"},
        {"station_channel", 199, "WBAD: station_channel 199 "},
        {"station_channel", 301, "WBAD: station_channel 301 "},
        {"station_channel", 250.5, "WBAD: station_channel 250.5 "},
        {"lat", QVariant(), "WBAD: lat NULL is not a latitude"},
        {"lon", 1e9, "WBAD: lon 1000000000 is not a longitude"},
        {"fm_dom_status", QVariant(), "WBAD: fm_dom_status NULL is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        {
            db::Database d(jobDb);
            d.Exec(QStringLiteral("DELETE FROM fm_data;"));
        }
        for (int key : {31, 32}) {
            ctest::FmRow row;
            row.key = key;
            row.call = key == 31 ? QStringLiteral("WGUD") : QStringLiteral("WBAD");
            row.lat += (key - 31) * 0.3;
            AddFm(row);
        }
        {
            db::Database d(jobDb);
            d.Execute(QStringLiteral("UPDATE fm_data SET %1 = ?1 WHERE application_id = 32;").arg(QLatin1String(c.column)),
                      c.value);
        }
        msg->Clear();
        modErrorTrap::ResetForTests();
        modErrorTrap::SetEndProgramHook([](int) {});
        said.clear();
        auto heldOf = [this](std::int32_t key) {
            return std::count_if(Held().begin(), Held().end(), [key](const FMContourInfo& r) { return KeyOf(r) == key; });
        };

        EXPECT_EQ(GetChannelByKey(ReadStationRecord(32, jobDb)).has_value(),
                  c.value.isValid() || QLatin1String(c.column) != QLatin1String("station_channel"));
        EXPECT_TRUE(AddFMJobStationContours(32));
        RunContourRequest(ContourRequest::ForTable({entry(32), entry(31)}));
        EXPECT_EQ(heldOf(31), 3);
        EXPECT_EQ(heldOf(32), 0);

        EXPECT_EQ(said.size(), 2u);
        for (const QString& s : said)
            EXPECT_TRUE(s.contains(QLatin1String(c.named))) << s.toStdString();

        // A scan's two readers leave the station out, asking nothing, and read the good one.
        for (const std::int32_t key : {32, 31}) {
            std::vector<std::shared_ptr<::Contour>> outlines;
            std::vector<std::array<float, 360>> distances;
            GetContourInfoForAutoscan(key, jobDb, 44.0, -97.0, {2, 2}, {60.0f, 54.0f}, outlines, distances);
            ContourLineStation_Type line;
            line.StaKey = key;
            line.StaChan = 250;
            line.BearingToSite = 63;
            EXPECT_EQ(Line_ContourInfoByKeyForAutoScan(line, jobDb), key == 31);
            EXPECT_EQ(outlines.size() == 2 && outlines[0] && outlines[1], key == 31);
            EXPECT_EQ(line.ERPToSite > 0, key == 31);
        }
        EXPECT_EQ(said.size(), 2u);
        QStringList all(said.begin(), said.end());
        for (const auto& a : msg->asked())
            all << a.text;
        EXPECT_TRUE(testutil::NoErrorTrap(all.join(QStringLiteral(" | "))));
    }
}
