// Map label object, the key counter, default line settings and the line edit
// model over gUserLines / gEditLines.
#include "DrawTestSupport.h"

#include "app/draw/modArrows.h"
#include "platform/tools/GeoCalc.h"

#include <cmath>

using namespace modArrows;

// Adds nothing to DrawTest. The tests count on a clean start: the key counter at zero, since the
// first key is expected to be "1", and no stored map settings. What DrawTest supplies also serves
// to read the error log and the questions asked.
class LabelsAndLines : public DrawTest {};

TEST_F(LabelsAndLines, NewLabelReadsEmptyAndZero)
{
    clsMapLabel l;
    EXPECT_TRUE(l.Key().isEmpty());
    EXPECT_TRUE(l.Text().isEmpty());
    EXPECT_EQ(l.XLon(), 0.0);
    EXPECT_EQ(l.YLat(), 0.0);
    EXPECT_EQ(l.BackColor(), 0);
    EXPECT_EQ(l.ForeColor(), 0);
    EXPECT_EQ(l.BorderColor(), 0);
    EXPECT_EQ(l.BoxWidth(), 0.0f);
    EXPECT_EQ(l.BoxHeight(), 0.0f);
    EXPECT_FALSE(l.Visible());
    EXPECT_FALSE(l.Transparent());
    // The border colour is signed and kept as given: -1 reads back as -1, not clamped to 0.
    l.SetBorderColor(-1);
    EXPECT_EQ(l.BorderColor(), -1);
}

TEST_F(LabelsAndLines, FontIsOneSharedObjectAndSetFontCopies)
{
    clsMapLabel l;
    // Font() hands out shared ownership of the label's own font, so a change made through one
    // pointer shows through every other. Returning a copy here would lose the bold set through f1.
    auto f1 = l.Font();
    auto f2 = l.Font();
    EXPECT_EQ(f1.get(), f2.get());
    f1->SetBold(true);
    EXPECT_TRUE(f2->Bold());

    StdFont given;
    given.SetBold(true);
    given.SetWeight(700);
    given.SetName(QStringLiteral("Courier"));
    // SetFont takes over the values, not the object: the later rename of the given font to "Times"
    // must not reach the label, which still reads "Courier".
    l.SetFont(&given);
    EXPECT_TRUE(l.Font()->Bold());
    EXPECT_EQ(l.Font()->Weight(), 700);
    given.SetName(QStringLiteral("Times"));  // no reference kept
    EXPECT_EQ(l.Font()->Name(), QStringLiteral("Courier"));

    // Weight is copied last and decides boldness.
    StdFont plain;
    plain.SetBold(false);
    plain.SetWeight(400);
    l.SetFont(&plain);
    EXPECT_FALSE(l.Font()->Bold());
    EXPECT_EQ(l.Font()->Weight(), 400);
    StdFont odd;
    // Bold is set first and the weight of 400 after it, so the two disagree. The label must read
    // not bold, as 400 is a normal weight, while 700 above reads bold.
    odd.SetBold(true);
    odd.SetWeight(400);
    l.SetFont(&odd);
    EXPECT_FALSE(l.Font()->Bold());
}

TEST_F(LabelsAndLines, SetFontWithoutFontIsReportedAndKeepsOwnFont)
{
    clsMapLabel l;
    l.SetFont(static_cast<const StdFont*>(nullptr));
    // A null font is logged instead of thrown, and the label still has a font, so callers can go
    // on using the result of Font().
    EXPECT_NE(l.Font(), nullptr);
    EXPECT_NE(ErrorLog().find("clsMapLabel:Set Font:"), std::string::npos);
}

TEST_F(LabelsAndLines, TextAndKeyTakeTheTextFormOfAnyValue)
{
    clsMapLabel l;
    l.SetText(VariantValue(12.5));
    EXPECT_EQ(l.Text(), QStringLiteral("12.5"));
    l.SetKey(VariantValue(std::int32_t{7}));
    EXPECT_EQ(l.Key(), QStringLiteral("7"));
    // A Boolean becomes the word "True" with a capital, not "1" or "true".
    l.SetText(VariantValue(true));
    EXPECT_EQ(l.Text(), QStringLiteral("True"));
}

TEST_F(LabelsAndLines, KeysRunForTheWholeProgramRun)
{
    EXPECT_EQ(NextJobKey(), QStringLiteral("1"));
    EXPECT_EQ(NextJobKey(), QStringLiteral("2"));
    ReleaseJobDrawing();  // opening another job does not restart the keys
    EXPECT_EQ(NextJobKey(), QStringLiteral("3"));
    // 2147483647 is the largest signed 32-bit number, so one more key would overflow the counter.
    // The call then gives an empty key and a log entry, and callers must take an empty key as
    // failure.
    gJobKeyCounter() = 2147483647;
    EXPECT_TRUE(NextJobKey().isEmpty());
    EXPECT_NE(ErrorLog().find("modArrows:NextJobKey:"), std::string::npos);
}

TEST_F(LabelsAndLines, DefaultArrowWithoutSettings)
{
    auto a = GetDefaultArrow();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->DrawStyle(), 5);
    EXPECT_EQ(a->Weight(), QStringLiteral("1"));
    EXPECT_EQ(a->Color(), 0);
    EXPECT_EQ(a->HeadPct(), 2);
    EXPECT_EQ(a->HeadBack(), 0);
    EXPECT_TRUE(a->Visible());
    // The new line already carries a key, the first one a counter at zero gives, so asking for a
    // default arrow uses up a key.
    EXPECT_EQ(a->Key(), QStringLiteral("1"));
}

TEST_F(LabelsAndLines, DefaultArrowClampsStoredSettings)
{
    // One stored setting and the four values it must lead to. The settings a row does not name are
    // absent, so their columns hold the defaults: style 5, weight "1", end head 2, start head 0.
    struct Case {
        const char* key;
        const char* value;
        int style;
        const char* weight;
        // Size of the head at the line's end, 0 to 3. ArrowHead gives the size, and ArrowEnd "0"
        // turns the head off, which reads as 0.
        int headPct;
        int headBack;
    };
    // Numbers out of range go to the nearest limit: style -3 to 0 and 9 to 5, weight 0.5 to 1 and
    // 12 to 8, head 7 to 3. Text that is no number gives the default instead. So weight "1e308",
    // which a double can hold, is clamped to 8, but "1e400", which it cannot, falls back to 1.
    // ArrowStart "True" gives the start head the default size 2.
    const Case cases[] = {
        {"ArrowStyle", "-3", 0, "1", 2, 0},     {"ArrowStyle", "9", 5, "1", 2, 0},
        {"ArrowWeight", "0.5", 5, "1", 2, 0},   {"ArrowWeight", "12", 5, "8", 2, 0},
        {"ArrowWeight", "abc", 5, "1", 2, 0},   {"ArrowWeight", "2.5", 5, "2.5", 2, 0},
        {"ArrowHead", "2.5", 5, "1", 2, 0},     {"ArrowHead", "7", 5, "1", 3, 0},
        {"ArrowStart", "True", 5, "1", 2, 2},   {"ArrowEnd", "0", 5, "1", 0, 0},
        // Beyond a float (a plain conversion was undefined): clamped first.
        {"ArrowWeight", "1e308", 5, "8", 2, 0}, {"ArrowWeight", "-1e308", 5, "1", 2, 0},
        {"ArrowHead", "1e308", 5, "1", 3, 0},   {"ArrowHead", "-1e308", 5, "1", 0, 0},
        // The whole text or the default: no head of it is the setting.
        {"ArrowWeight", "2OOO", 5, "1", 2, 0},  {"ArrowWeight", "5abc", 5, "1", 2, 0},
        {"ArrowWeight", "00x10", 5, "1", 2, 0}, {"ArrowWeight", "+3", 5, "3", 2, 0},
        {"ArrowWeight", " \t3 ", 5, "3", 2, 0}, {"ArrowWeight", "1e-400", 5, "1", 2, 0},
        {"ArrowWeight", "1e400", 5, "1", 2, 0}, {"ArrowWeight", "12,5", 5, "1", 2, 0},
        {"ArrowStyle", "2abc", 5, "1", 2, 0},   {"ArrowHead", "3x", 5, "1", 2, 0},
    };
    for (const auto& c : cases) {
        // Settings outlive a row, so the section is emptied first. Otherwise the weight "2.5"
        // would still be stored when the ArrowHead rows run, and they would read 2.5 where 1 is
        // expected.
        SettingsStore::instance().DeleteSection(Globals().AppTitle, QStringLiteral("Map"));
        SetMapSetting(c.key, QString::fromLatin1(c.value));
        auto a = GetDefaultArrow();
        ASSERT_NE(a, nullptr) << c.key << "=" << c.value;
        EXPECT_EQ(a->DrawStyle(), c.style) << c.key << "=" << c.value;
        EXPECT_EQ(a->Weight(), QString::fromLatin1(c.weight)) << c.key << "=" << c.value;
        EXPECT_EQ(a->HeadPct(), c.headPct) << c.key << "=" << c.value;
        EXPECT_EQ(a->HeadBack(), c.headBack) << c.key << "=" << c.value;
    }
}

TEST_F(LabelsAndLines, DefaultArrowFailsOnUnreadableSettings)
{
    // Clamping does not reach these. 40000 is past 32767, the signed 16-bit limit, and 3000000000
    // is past 2147483647, the signed 32-bit limit. Style "9" still gives a line with style 5, but
    // here no line comes back, so callers must check for null.
    for (const auto& [key, value] : {std::pair{"ArrowStyle", "40000"}, std::pair{"ArrowColor", "3000000000"}}) {
        SettingsStore::instance().DeleteSection(Globals().AppTitle, QStringLiteral("Map"));
        SetMapSetting(key, QString::fromLatin1(value));
        EXPECT_EQ(GetDefaultArrow(), nullptr) << key;
    }
    // A head tick that is no Boolean is its default, as the drawing tool
    // shows it: the line is drawn, with no head at its start.
    SettingsStore::instance().DeleteSection(Globals().AppTitle, QStringLiteral("Map"));
    SetMapSetting("ArrowStart", QStringLiteral("maybe"));
    const std::shared_ptr<clsArrow> line = GetDefaultArrow();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->HeadBack(), 0);
    EXPECT_GT(line->HeadPct(), 0);
    EXPECT_NE(ErrorLog().find("modArrows:GetDefaultArrow:"), std::string::npos);
    EXPECT_TRUE(msg->asked().empty());  // silent form: logged, no question
}

namespace {

// Builds a line from start and end points, latitude before longitude. The style, colour and two
// head values differ from one another, so a copy that mixed up those fields would show. The key
// set here is the arrow's own; the key in a collection is given separately to Add.
std::shared_ptr<clsArrow> Line(const QString& key, double lat1, double lon1, double lat2, double lon2)
{
    auto a = std::make_shared<clsArrow>();
    a->SetKey(key);
    a->SetYStartLat(lat1);
    a->SetXStartLon(lon1);
    a->SetYEndLat(lat2);
    a->SetXEndLon(lon2);
    a->SetVisible(true);
    a->SetWeight(QStringLiteral("2"));
    a->SetColor(255);
    a->SetHeadPct(2);
    a->SetHeadBack(1);
    a->SetDrawStyle(3);
    return a;
}

// Lists the keys the entries were added under, in collection order, not the arrows' own Key(). The
// commit tests rely on that order to see where a line was put.
QStringList Keys(const ArrowCollection& c)
{
    QStringList k;
    for (const auto& e : c)
        k << e.key;
    return k;
}

}  // namespace

TEST_F(LabelsAndLines, KeyLookupsOnAbsentAndFilledCollections)
{
    EXPECT_FALSE(KeyInCollection<clsArrow>(nullptr, QStringLiteral("1")));
    // Positions count from 1, so 0 is free to mean "not found", and an absent collection gives the
    // same answer. The template argument is spelled out because nullptr has no type to deduce it
    // from.
    EXPECT_EQ(GetArrowIndex<clsArrow>(nullptr, QStringLiteral("1")), 0);
    ArrowCollection c;
    // The arrow's own key ("5") and its collection key ("a") differ on purpose. GetArrowIndex
    // compares the arrow's own key, which may repeat, while KeyInCollection looks for the
    // collection key.
    c.Add(Line(QStringLiteral("5"), 0, 0, 0, 0), QStringLiteral("a"));
    c.Add(Line(QStringLiteral("5"), 0, 0, 0, 0), QStringLiteral("b"));
    c.Add(Line(QStringLiteral("6"), 0, 0, 0, 0), QStringLiteral("c"));
    EXPECT_EQ(GetArrowIndex(&c, QStringLiteral("5")), 1);  // the first of equal keys
    EXPECT_EQ(GetArrowIndex(&c, QStringLiteral("6")), 3);
    EXPECT_EQ(GetArrowIndex(&c, QStringLiteral("7")), 0);
    EXPECT_TRUE(KeyInCollection(&c, QStringLiteral("b")));
    ArrowCollection big;  // positions are 16-bit: more items fail, logged
    // 32768 items is one more than 32767, the largest signed 16-bit position. The result is 0 as
    // for a key not found, and the log entry tells the failure apart.
    for (int i = 0; i < 32768; ++i)
        big.Add(std::make_shared<clsArrow>());
    EXPECT_EQ(GetArrowIndex(&big, QString()), 0);
    EXPECT_NE(ErrorLog().find("modArrows:GetArrowIndex:"), std::string::npos);
    EXPECT_FALSE(KeyInCollection(&c, QStringLiteral("z")));
}

TEST_F(LabelsAndLines, CopiesAreIndependent)
{
    auto a = Line(QStringLiteral("9"), 1, 2, 3, 4);
    auto c = CopyArrow(*a);
    EXPECT_EQ(c->Key(), a->Key());
    EXPECT_EQ(c->DrawStyle(), 3);
    EXPECT_EQ(c->HeadPct(), 2);
    EXPECT_EQ(c->HeadBack(), 1);
    EXPECT_EQ(c->YEndLat(), 3);
    // Changing the copy must leave the source at 255, since the edit model needs the job line
    // untouched until a commit.
    c->SetColor(1);
    EXPECT_EQ(a->Color(), 255);

    clsMapLabel l;
    l.SetText(QStringLiteral("x"));
    l.SetKey(QStringLiteral("4"));
    l.SetBoxWidth(2.5f);
    l.SetBorderColor(-255);
    l.Font()->SetWeight(700);
    auto lc = CopyLabel(l);
    EXPECT_EQ(lc->Key(), QStringLiteral("4"));
    EXPECT_EQ(lc->BoxWidth(), 2.5f);
    EXPECT_EQ(lc->BorderColor(), -255);
    EXPECT_TRUE(lc->Font()->Bold());
    // Two calls of Font() on one label give the same object, but a copied label needs its own, or
    // restyling one would restyle both.
    EXPECT_NE(lc->Font().get(), l.Font().get());
}

// Starts each test with three job lines, "1" to "3", with the same ends, so they are told apart by
// key and order. A line under edit exists twice: the hidden original in gUserLines and a visible
// copy in gEditLines. Commit puts the copy in the original's place, cancel drops it, and no edit
// set at all is a null gEditLines.
class LineEditing : public DrawTest {
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        gUserLines() = std::make_shared<ArrowCollection>();
        for (const char* k : {"1", "2", "3"})
            gUserLines()->Add(Line(QString::fromLatin1(k), 40, -80, 42, -84), QString::fromLatin1(k));
        // The lines above took their keys without NextJobKey, so the counter is moved past them.
        // Left at 0, it would give the second half of a broken line the key "1", which a job line
        // already has.
        gJobKeyCounter() = 3;
    }
};

TEST_F(LineEditing, SelectHidesTheJobLineAndCancelShowsItAgain)
{
    AddArrowToSelected(QStringLiteral("2"));
    ASSERT_NE(gEditLines(), nullptr);
    EXPECT_EQ(gEditLines()->Count(), 1);
    EXPECT_FALSE(gUserLines()->Item(QStringLiteral("2"))->Visible());
    EXPECT_TRUE(gEditLines()->Item(QStringLiteral("2"))->Visible());
    CancelLineEdit();
    EXPECT_EQ(gEditLines(), nullptr);
    EXPECT_TRUE(gUserLines()->Item(QStringLiteral("2"))->Visible());
}

TEST_F(LineEditing, SelectingAnUnknownKeyLeavesAnEmptyPresentSet)
{
    // The set is created even though no line matches, so a non-null gEditLines does not mean that
    // something is selected; the count has to be checked too.
    AddArrowToSelected(QStringLiteral("99"));
    ASSERT_NE(gEditLines(), nullptr);
    EXPECT_EQ(gEditLines()->Count(), 0);
}

TEST_F(LineEditing, SelectingTwiceIsRefusedAndLogged)
{
    AddArrowToSelected(QStringLiteral("1"));
    AddArrowToSelected(QStringLiteral("1"));
    EXPECT_EQ(gEditLines()->Count(), 1);
    // The refused second call must not undo the first: the job line stays hidden while its one
    // copy is edited.
    EXPECT_FALSE(gUserLines()->Item(QStringLiteral("1"))->Visible());
    EXPECT_NE(ErrorLog().find("modArrows:AddArrowToSelected:"), std::string::npos);
}

TEST_F(LineEditing, CommitByKeyAndCommitAll)
{
    AddArrowToSelected(QStringLiteral("1"));
    AddArrowToSelected(QStringLiteral("2"));
    CommitLineEdit(QStringLiteral("7"));  // not under edit: nothing changes
    EXPECT_EQ(gEditLines()->Count(), 2);
    // The job line is removed and its copy added at the end, so the order 1, 2, 3 becomes 2, 3, 1.
    // Line "2" is still under edit, so the set remains.
    CommitLineEdit(QStringLiteral("1"));
    EXPECT_EQ(Keys(*gUserLines()), (QStringList{"2", "3", "1"}));
    ASSERT_NE(gEditLines(), nullptr);
    CommitLineEdit(QStringLiteral("2"));  // the last copy: the set is dropped
    EXPECT_EQ(gEditLines(), nullptr);
    EXPECT_EQ(Keys(*gUserLines()), (QStringList{"3", "1", "2"}));

    AddArrowToSelected(QStringLiteral("3"));
    AddArrowToSelected(QStringLiteral("1"));
    // An empty key commits the whole set in the order of selection. From 3, 1, 2, the copies of
    // "3" and then "1" move to the end, which leaves 2, 3, 1.
    CommitLineEdit(QString());
    EXPECT_EQ(gEditLines(), nullptr);
    EXPECT_EQ(Keys(*gUserLines()), (QStringList{"2", "3", "1"}));
}

TEST_F(LineEditing, DeleteMarkedLines)
{
    DeleteMarkedLines();  // no edit set: nothing changes
    EXPECT_EQ(gUserLines()->Count(), 3);
    AddArrowToSelected(QStringLiteral("2"));
    // The marked lines are those with a copy in the edit set. Both the copy and the hidden job
    // line go, so no invisible line is left in the job.
    DeleteMarkedLines();
    EXPECT_EQ(Keys(*gUserLines()), (QStringList{"1", "3"}));
    EXPECT_EQ(gEditLines(), nullptr);
}

TEST_F(LineEditing, BreakLineSplitsAtTheMidpoint)
{
    AddArrowToSelected(QStringLiteral("2"));
    BreakLine();
    ASSERT_NE(gEditLines(), nullptr);
    ASSERT_EQ(gEditLines()->Count(), 2);
    // A number is a position counted from 1, whereas a string is a key. The first half keeps key
    // "2", so that a commit replaces the job line with it.
    const auto& first = gEditLines()->Item(1);
    const auto& second = gEditLines()->Item(2);
    EXPECT_EQ(first->Key(), QStringLiteral("2"));
    EXPECT_EQ(second->Key(), QStringLiteral("4"));  // a new key
    // The break point is the mean of the ends: (40 + 42) / 2 = 41 and (-80 + -84) / 2 = -82. Both
    // halves must meet there exactly.
    EXPECT_EQ(first->YEndLat(), 41.0);
    EXPECT_EQ(first->XEndLon(), -82.0);
    EXPECT_EQ(second->YStartLat(), 41.0);
    EXPECT_EQ(second->XStartLon(), -82.0);
    EXPECT_EQ(second->YEndLat(), 42.0);
    EXPECT_EQ(first->HeadPct(), 2);
    EXPECT_EQ(second->HeadBack(), 1);  // both halves keep both heads

    CancelLineEdit();  // the broken line comes back unchanged
    EXPECT_EQ(gUserLines()->Count(), 3);
    const auto& job = gUserLines()->Item(QStringLiteral("2"));
    EXPECT_TRUE(job->Visible());
    EXPECT_EQ(job->YEndLat(), 42.0);

    AddArrowToSelected(QStringLiteral("2"));
    BreakLine();
    CommitLineEdit(QString());
    // Key "4" went to the half dropped by the cancel and is not given out again, so this second
    // break gets "5". Both halves are added at the end, after 1 and 3.
    EXPECT_EQ(Keys(*gUserLines()), (QStringList{"1", "3", "2", "5"}));
}

TEST_F(LineEditing, TransposeLineKeepsLengthAndBearing)
{
    const GeoCalc& geo = GeoCalc::Instance();
    struct Case {
        double lat1, lon1, lat2, lon2, lat, lon;
    };
    const Case cases[] = {
        {40.0, -80.0, 40.05, -79.95, 41.0, -81.0},
        {35.0, -100.0, 35.0, -100.1, 35.5, -99.0},
        {38.0, -77.0, 38.0, -77.0, 39.0, -76.0},  // zero length: both ends at the point
    };
    for (const auto& c : cases) {
        clsArrow a;
        a.SetYStartLat(c.lat1);
        a.SetXStartLon(c.lon1);
        a.SetYEndLat(c.lat2);
        a.SetXEndLon(c.lon2);
        a.SetKey(QStringLiteral("k"));
        auto t = TransposeLine(a, c.lat, c.lon);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Key(), QStringLiteral("k"));
        EXPECT_EQ(a.YStartLat(), c.lat1);  // the given line is unchanged
        double d0 = 0, b0 = 0, d1 = 0, b1 = 0;
        // The longitudes are passed crossed over, the end's with the start latitude. The call for
        // the moved line does the same, which keeps the two distances and bearings comparable.
        geo.RangeBearing(c.lat1, c.lon2, c.lat2, c.lon1, d0, b0);
        geo.RangeBearing(t->YStartLat(), t->XEndLon(), t->YEndLat(), t->XStartLon(), d1, b1);
        EXPECT_NEAR(d1, d0, 0.001);
        // A line of zero length has no direction, so its bearing is not compared.
        if (d0 > 0) {
            EXPECT_NEAR(b1, b0, 0.05);
        }
        // The ends lie symmetrically about the point.
        EXPECT_NEAR((t->YStartLat() + t->YEndLat()) / 2.0, c.lat, 1e-4);
        EXPECT_NEAR((t->XStartLon() + t->XEndLon()) / 2.0, c.lon, 1e-4);
    }
}

TEST_F(LabelsAndLines, DrawStyleRefusesTextThatIsNoNumber)
{
    clsArrow a;
    a.SetDrawStyle(VariantValue(std::string("2")));
    EXPECT_EQ(a.DrawStyle(), 2);
    a.SetDrawStyle(VariantValue(2.5));
    EXPECT_EQ(a.DrawStyle(), 2);  // half to even
    a.SetDrawStyle(VariantValue(std::string("dash")));
    EXPECT_EQ(a.DrawStyle(), 2);
    EXPECT_NE(ErrorLog().find("clsArrow:Let DrawStyle:"), std::string::npos);

    // A text is the style only when the whole of it is one number, with a decimal point under
    // any desktop language ("3.5" was refused under a decimal-comma one, "0x3" taken as 3).
    struct Case {
        const char* text;
        int style;  // 1: refused, the style before kept
    };
    const Case cases[] = {{"12abc", 1}, {"2OOO", 1}, {"+3", 3},  {" \t3", 3}, {"1e-400", 1}, {"1,5", 1},
                          {"", 1},      {"0x3", 1},  {"3.5", 4}, {"4 ", 4},    {"inf", 1}};
    for (const Case& c : cases) {
        // Set back to 1 before each text, so a refusal reads as 1 and not as the row before. No
        // accepted row gives 1: they give 3 or 4, with "3.5" rounding to the even 4 just as 2.5
        // went to 2 above.
        a.SetDrawStyle(VariantValue(std::int16_t{1}));
        a.SetDrawStyle(VariantValue(std::string(c.text)));
        EXPECT_EQ(a.DrawStyle(), c.style) << '"' << c.text << '"';
    }
}
