// The polygon details dialog and the label maker, driven offscreen.
#include "tests/app/draw/DrawTestSupport.h"
#include "tests/testmain/ButtonsPressed.h"

#include "app/draw/windows/frmEditPolygon.h"
#include "app/draw/windows/frmLabel.h"
#include "app/draw/modArrows.h"
#include "platform/ui/VbColor.h"

#include <QLabel>
#include <QFileInfo>

namespace {

// Builds a right triangle with legs of 3 and 4 km east and north of the zero point, so its area is
// 3 * 4 / 2 = 6 km². The ring is left open: three points go in, and the first corner is not
// repeated at the end.
std::shared_ptr<Polygon> Triangle()
{
    auto p = std::make_shared<Polygon>();
    p->SetZeroLat(38.9);
    p->SetZeroLon(-77.0);
    p->Name = VariantValue(std::string("Zone"));
    p->Description = VariantValue(std::string("first"));
    p->DrawColor = VariantValue(std::int32_t{255});
    p->DrawWeight = VariantValue(std::int32_t{2});
    p->AddPoint(0, 0);
    p->AddPoint(3, 0);
    p->AddPoint(0, 4);
    return p;
}

}  // namespace

// The test and the dialog share one polygon through a shared_ptr, so what Apply or OK writes is
// visible in poly at once, and an edit not yet applied shows as poly still holding its old value.
class EditPolygonDialog : public DrawTest {
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        // Counts the dialog's requests to reload the polygon list. The lambda holds a pointer to
        // the fixture.
        DrawHost().polyManagerLoadPolys = [this] { ++loads; };
        form = std::make_unique<frmEditPolygon>();
        poly = Triangle();
        form->Update(poly);
    }
    void TearDown() override
    {
        // The dialog is destroyed before the base fixture is torn down, so it does not outlive the
        // set-up it was made under.
        form.reset();
        DrawTest::TearDown();
    }
    std::unique_ptr<frmEditPolygon> form;
    std::shared_ptr<Polygon> poly;
    int loads = 0;
};

TEST_F(EditPolygonDialog, ShowsThePolygon)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Polygon Details:"));
    EXPECT_EQ(form->tbxID->text(), QStringLiteral("Zone"));
    EXPECT_EQ(form->lbArea->text(), QStringLiteral("6.0km^2"));
    // Counts the points as stored, so the open ring gives 3 and no closing corner is added.
    EXPECT_EQ(form->lbSeg->text(), QStringLiteral("3"));
    // The population is not computed when a polygon is shown. One with points offers "Calc?"
    // instead, while the empty polygon below shows 0 straight away.
    EXPECT_EQ(form->lbPop->text(), QStringLiteral("Calc?"));
    // 38.9 degrees is 38 degrees and 0.9 * 60 = 54 minutes, written with a sign and three digits
    // of degrees.
    EXPECT_EQ(form->lbZLat->text(), QStringLiteral("+038:54:00"));
    EXPECT_EQ(form->lbZLon->text(), QStringLiteral("-077:00:00"));
    EXPECT_EQ(form->tbxLWeight->text(), QStringLiteral("2"));
    EXPECT_EQ(form->lbColor->Colour(), 255);
    // Filling the boxes from the polygon must not count as an edit, or Apply would be enabled as
    // soon as the dialog is shown.
    EXPECT_FALSE(form->cmdApply->isEnabled());

    auto empty = std::make_shared<Polygon>();
    form->Update(empty);
    EXPECT_EQ(form->lbSeg->text(), QStringLiteral("0"));
    EXPECT_EQ(form->lbPop->text(), QStringLiteral("0"));
}

// Runs Apply over weights inside and outside 1..8, then applies a name and a description. Each
// case starts from a stored weight of 2, which is why 2 itself is not typed: it would be no change
// and would leave Apply disabled.
TEST_F(EditPolygonDialog, ApplyWritesTheFieldsIntoTheSharedPolygon)
{
    struct Case {
        const char* typed;
        int applied;   // 0: refused, naming the box; the polygon keeps its 2
    };
    for (const auto& c : {Case{"0", 0}, Case{"-3", 0}, Case{"abc", 0}, Case{"2.5", 0}, Case{"9", 0}, Case{"1", 1},
                          Case{"8", 8}, Case{"7", 7}}) {
        // Reloads the boxes from the polygon, so the text of the case before is gone and Apply
        // starts disabled.
        form->Update(poly);
        msg->Clear();
        form->tbxLWeight->setText(QString::fromLatin1(c.typed));
        EXPECT_TRUE(form->cmdApply->isEnabled()) << c.typed;
        form->cmdApply_Click();
        if (c.applied == 0) {
            ASSERT_EQ(msg->asked().size(), 1u) << c.typed;
            EXPECT_TRUE(msg->asked()[0].text.startsWith(QStringLiteral("Line Weight"))) << c.typed;
            EXPECT_EQ(poly->DrawWeight, VariantValue(std::int32_t{2})) << c.typed;
            // A refusal leaves the edit pending, so the user can correct the number and apply
            // again.
            EXPECT_TRUE(form->cmdApply->isEnabled());
            poly->DrawWeight = VariantValue(std::int32_t{2});
        } else {
            EXPECT_TRUE(msg->asked().empty()) << c.typed;
            EXPECT_EQ(poly->DrawWeight, VariantValue(std::int32_t{c.applied})) << c.typed;
            EXPECT_FALSE(form->cmdApply->isEnabled());
            // Puts the weight back to 2 because the next case compares against it.
            poly->DrawWeight = VariantValue(std::int32_t{2});
        }
    }
    // The weight box still holds the 7 of the last case, a valid weight, so this Apply is not
    // refused because of it.
    form->tbxID->setText(QStringLiteral("Renamed"));
    form->tbxDes->setPlainText(QStringLiteral("second"));
    form->cmdApply_Click();
    EXPECT_EQ(poly->Name, VariantValue(std::string("Renamed")));
    EXPECT_EQ(poly->Description, VariantValue(std::string("second")));
    EXPECT_TRUE(gPolysChanged());
    // A lower bound only, since the weights accepted in the loop may have asked for a reload too.
    EXPECT_GE(loads, 1);
}

// OK with a weight no pen has: refused naming the box, the window stays open
// with what was typed, nothing of the polygon (its name either) changes.
TEST_F(EditPolygonDialog, OkRefusesABadWeightAndKeepsTheWindowOpen)
{
    // Besides plain bad numbers this takes an empty box, 1e309, which is beyond the range of a
    // double, nan, which some number parsers accept, and 99999999, which fits an int but lies far
    // above 8.
    for (const char* typed : {"-5", "0", "", "1e309", "nan", "99999999"}) {
        form->Update(poly);
        // The dialog has to be on screen, or the later check that it stayed open would prove
        // nothing.
        form->show();
        msg->Clear();
        form->tbxID->setText(QStringLiteral("Renamed"));
        form->tbxLWeight->setText(QString::fromLatin1(typed));
        // A real click goes through the button's signal, and Qt ignores it on a disabled button,
        // so this also shows that OK is enabled.
        form->cmdOK->click();
        ASSERT_EQ(msg->asked().size(), 1u) << typed;
        EXPECT_TRUE(msg->asked()[0].text.startsWith(QStringLiteral("Line Weight"))) << typed;
        EXPECT_TRUE(form->isVisible()) << typed;
        EXPECT_EQ(form->tbxLWeight->text(), QString::fromLatin1(typed));
        // The name was valid and still is not written: the weight is checked before any field goes
        // into the polygon.
        EXPECT_EQ(poly->Name, VariantValue(std::string("Zone"))) << typed;
        EXPECT_EQ(poly->DrawWeight, VariantValue(std::int32_t{2})) << typed;
    }
    msg->Clear();
    // Only the weight is corrected. The name box still holds "Renamed" from the last round, so
    // this OK writes both.
    form->tbxLWeight->setText(QStringLiteral("8"));
    form->cmdOK->click();
    EXPECT_TRUE(msg->asked().empty());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(poly->DrawWeight, VariantValue(std::int32_t{8}));
    EXPECT_EQ(poly->Name, VariantValue(std::string("Renamed")));
}

// How a typed weight is compared depends on the kind of value stored. Against the integer 2 the
// text "2.0" is equal and Apply stays disabled; against the string "2" the same text differs and
// Apply is enabled.
TEST_F(EditPolygonDialog, WeightTextComparedByKind)
{
    form->tbxLWeight->setText(QStringLiteral("2.0"));  // the number 2
    EXPECT_FALSE(form->cmdApply->isEnabled());
    // Text that is no number counts as a change here. It is refused only when Apply or OK is
    // pressed.
    form->tbxLWeight->setText(QStringLiteral("wide"));
    EXPECT_TRUE(form->cmdApply->isEnabled());
    poly->DrawWeight = VariantValue(std::string("2"));
    form->Update(poly);
    form->tbxLWeight->setText(QStringLiteral("2.0"));  // texts differ
    EXPECT_TRUE(form->cmdApply->isEnabled());
}

// Apply follows the latest choice, not the sum of all edits. Picking the colour already in use
// disables it although the name was edited, and OK then writes nothing, so the polygon keeps
// "Zone".
TEST_F(EditPolygonDialog, SameColourOrCancelDisablesApplyAndOkDropsTheName)
{
    form->tbxID->setText(QStringLiteral("New name"));
    EXPECT_TRUE(form->cmdApply->isEnabled());
    // Answers are queued before the click, because the scripted dialog service replies from its
    // queue while the click handler runs.
    dialogs->Queue(VbToQColor(255));  // the same line colour
    form->lbColor_Click();
    EXPECT_FALSE(form->cmdApply->isEnabled());
    dialogs->QueueCancel();
    form->lbFill_Click();
    // The polygon was given no fill colour, so the box shows white, and cancelling the colour
    // dialog leaves it so.
    EXPECT_EQ(form->lbFill->Colour(), 0xFFFFFF);
    form->cmdOK_Click();
    EXPECT_EQ(poly->Name, VariantValue(std::string("Zone")));

    form = std::make_unique<frmEditPolygon>();
    form->Update(poly);
    // Green differs from the white shown, so this choice counts as a change and OK writes it.
    dialogs->Queue(VbToQColor(0x00FF00));
    form->lbFill_Click();
    EXPECT_TRUE(form->cmdApply->isEnabled());
    form->cmdOK_Click();
    EXPECT_EQ(poly->FillColor, VariantValue(std::int32_t{0x00FF00}));
}

// Return in a box is OK's: the name typed applied and the dialog closed,
// nothing exported.
TEST_F(EditPolygonDialog, ReturnInABoxPressesOk)
{
    form->show();
    // The key press is meant for the focused box, so the dialog is shown and the box focused
    // first.
    form->tbxID->setFocus(Qt::TabFocusReason);
    form->tbxID->setText(QStringLiteral("Zone B"));
    // The whole list is compared, so a second button pressed by the same key would fail the test
    // as well.
    EXPECT_EQ(ButtonsPressed(form.get(), form->tbxID, Qt::Key_Return), QStringList{QStringLiteral("OK")});
    EXPECT_EQ(poly->Name, VariantValue(std::string("Zone B")));
    EXPECT_TRUE(dialogs->asked().empty());
}

TEST_F(EditPolygonDialog, PopulationIsWorkedOutOnlyOnRequest)
{
    form->lbPop_Click();  // "Calc?": worked out (no census here: shown as 0)
    EXPECT_EQ(form->lbPop->text(), QStringLiteral("0"));
    EXPECT_TRUE(form->cmdApply->isEnabled());
    // Apply clears the pending change. Without it the last check could not tell whether the second
    // click on the number had made a new one.
    form->cmdApply_Click();
    form->lbPop_Click();  // a number: nothing happens
    EXPECT_FALSE(form->cmdApply->isEnabled());
}

TEST_F(EditPolygonDialog, ExportReportsSuccessOnlyWhenWritten)
{
    const QString kml = Path(QStringLiteral("zone.kml"));
    dialogs->Queue(kml);  // neither option chosen: KML
    form->cmdPolyExport_Click();
    EXPECT_TRUE(QFile::exists(kml));
    ASSERT_EQ(msg->asked().size(), 1u);
    EXPECT_EQ(msg->asked()[0].text, QStringLiteral("Polygon Export Complete!"));

    // Option 0 selects the GEO format. Its header is expected to count 4 points for the triangle:
    // the three corners plus the first one repeated to close the ring.
    form->OptExport[0]->setChecked(true);
    const QString geo = Path(QStringLiteral("zone.geo"));
    dialogs->Queue(geo);
    form->cmdPolyExport_Click();
    // The polygon's own name, so a round trip keeps it; the ring closed.
    EXPECT_TRUE(ReadAll(geo).startsWith("\"Zone\",4,")) << ReadAll(geo).left(20).toStdString();
    EXPECT_TRUE(ReadAll(kml).contains("<name>Zone</name>"));

    dialogs->QueueCancel();
    form->cmdPolyExport_Click();
    // Still 2, one message each for the KML and the GEO file: a cancelled file choice reports
    // neither success nor failure.
    EXPECT_EQ(msg->asked().size(), 2u);

    // The folder does not exist, so the file cannot be opened for writing and the export has to
    // report a failure.
    dialogs->Queue(Path(QStringLiteral("no/such/folder/zone.geo")));
    form->cmdPolyExport_Click();
    ASSERT_GE(msg->asked().size(), 3u);
    EXPECT_TRUE(msg->asked().back().text.startsWith(QStringLiteral("Polygon Export Failed!")));
}

// ---- the label maker ----

class LabelMaker : public DrawTest {
protected:
    // Connects the label maker to a scripted map. The hooks read popup and tag when they are
    // called, so a test can set them after SetUp and before it makes the form.
    void SetUp() override
    {
        DrawTest::SetUp();
        DrawHost().mapCentre = [] { return std::optional<GeoPlace>(GeoPlace::Nad83(38.9, -77.0)); };
        DrawHost().popupPoint = [this] { return popup; };
        DrawHost().callerTag = [this] { return tag; };
        DrawHost().mapMouseMode = [] { return 1; };
        DrawHost().clickToolbar = [this](const QString& key) { toolbar << key; };
    }
    // Appends labels L1 to Ln, each with its own anchor: label i lies at latitude 30 + i and
    // longitude -90 - i, so label 2 is at 32, -92. The key is set before Add because the
    // collection files the label under it.
    void AddLabels(int n)
    {
        for (int i = 1; i <= n; ++i) {
            auto l = std::make_shared<clsMapLabel>();
            l->SetKey(modArrows::NextJobKey());
            l->SetText(QStringLiteral("L%1").arg(i));
            l->SetVisible(true);
            l->SetBoxWidth(2.5f);
            l->SetBoxHeight(1.0f);
            l->SetYLat(30.0 + i);
            l->SetXLon(-90.0 - i);
            gMapLabels().Add(l, l->Key());
        }
    }
    // Lists the texts in collection order, which is what Save and To Front must keep or change.
    QStringList Texts() const
    {
        QStringList t;
        for (const auto& e : gMapLabels())
            t << e.item->Text();
        return t;
    }
    // A latitude of 0 means that no point was right-clicked, and the form then falls back to the
    // map centre.
    std::pair<double, double> popup{0.0, 0.0};
    QString tag;
    QStringList toolbar;
};

// A position one past the count stands for a label not saved yet, and the total then includes it:
// position 4 with 3 stored gives "4 of 4 (new)", not "4 of 3". No form is needed for this.
TEST(LabelCounter, ANewLabelIsNotCountedAsMissing)
{
    struct Case {
        int position, count;
        const char* text;
    } cases[] = {{1, 0, "1 of 1 (new)"}, {4, 3, "4 of 4 (new)"}, {2, 3, "2 of 3"}, {3, 3, "3 of 3"}, {1, 7, "1 of 7"}};
    for (const Case& c : cases)
        EXPECT_EQ(frmLabel::LabelCounterText(c.position, c.count), QString::fromLatin1(c.text)) << c.position;
}

TEST_F(LabelMaker, EmptyCollectionStartsANewLabel)
{
    frmLabel form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Label Maker:"));
    EXPECT_EQ(form.tbxLabelNo->text(), QStringLiteral("1 of 1 (new)"));
    EXPECT_TRUE(form.tbxLabel->toPlainText().isEmpty());
    EXPECT_EQ(form.tbxWidth->text(), QStringLiteral("2.5"));
    EXPECT_EQ(form.tbxHeight->text(), QStringLiteral("1"));
    EXPECT_EQ(form.fraBackColor->Colour(), 16777215);
    // A new label can be saved at once, without any edit first.
    EXPECT_TRUE(form.cmdSave->isEnabled());
    EXPECT_EQ(form.AnchorLat(), 38.9);  // the map centre

    form.tbxLabel->setPlainText(QStringLiteral("First"));
    form.cmdSave_Click();
    ASSERT_EQ(gMapLabels().Count(), 1);
    const auto& l = gMapLabels().Item(1);
    EXPECT_EQ(l->Text(), QStringLiteral("First"));
    // 16711680 is 0xFF0000, which is blue in the VB colour order, where red is the low byte.
    EXPECT_EQ(l->ForeColor(), 16711680);
    EXPECT_EQ(l->BoxWidth(), 2.5f);
    EXPECT_EQ(l->YLat(), 38.9);
    EXPECT_TRUE(l->Visible());
    // After the save position 1 is within the count of 1, so "(new)" goes away.
    EXPECT_EQ(form.tbxLabelNo->text(), QStringLiteral("1 of 1"));
    EXPECT_GE(jobChanged, 1);
    EXPECT_GE(repaints, 1);
}

TEST_F(LabelMaker, AddLabelStartsAtTheRightClickedPoint)
{
    popup = {40.5, -75.25};
    tag = QStringLiteral("AddLabel");
    AddLabels(2);
    frmLabel form;
    // The AddLabel tag opens the form on a new label at position 2 + 1 = 3, although there are
    // stored labels it could show.
    EXPECT_EQ(form.tbxLabelNo->text(), QStringLiteral("3 of 3 (new)"));
    EXPECT_EQ(form.AnchorLat(), 40.5);
    EXPECT_EQ(form.AnchorLon(), -75.25);

    popup = {0.0, -75.25};  // latitude exactly 0 counts as none
    form.cmdAddNew_Click();
    EXPECT_EQ(form.AnchorLat(), 38.9);
}

// Save replaces the stored label with one under a new key. It must go back to the same position,
// since appending it would change the order of the collection.
TEST_F(LabelMaker, SaveKeepsThePlaceWithANewKey)
{
    AddLabels(3);
    frmLabel form;
    // The navigation index is 0 for first, 1 for previous, 2 for next and 3 for last.
    form.cmdLabel_Click(2);  // next
    EXPECT_EQ(form.tbxLabelNo->text(), QStringLiteral("2 of 3"));
    const QString oldKey = gMapLabels().Item(2)->Key();
    form.tbxLabel->setPlainText(QStringLiteral("Changed"));
    EXPECT_TRUE(form.cmdSave->isEnabled());
    form.cmdSave_Click();
    EXPECT_EQ(Texts(), (QStringList{"L1", "Changed", "L3"}));
    EXPECT_NE(gMapLabels().Item(2)->Key(), oldKey);
    EXPECT_EQ(gMapLabels().Item(2)->YLat(), 32.0);  // the anchor is kept

    // The last label is tried separately because no label follows it to mark the place where the
    // replacement belongs.
    form.cmdLabel_Click(3);  // last
    form.tbxLabel->setPlainText(QStringLiteral("Last"));
    form.cmdSave_Click();
    EXPECT_EQ(Texts(), (QStringList{"L1", "Changed", "Last"}));
    form.cmdAddNew_Click();
    form.tbxLabel->setPlainText(QStringLiteral("New"));
    form.cmdSave_Click();
    EXPECT_EQ(form.tbxLabelNo->text(), QStringLiteral("4 of 4"));
}

// After To Front the keys no longer match the positions. The order is then L2, L3, L1, so Next
// from the first label must show L3; looking up key "2" would show L2 again.
TEST_F(LabelMaker, NavigationGoesByPositionNotByKey)
{
    AddLabels(3);
    frmLabel form;
    form.cmdLabel_Click(3);
    form.cmdToFront_Click();  // already last
    form.cmdLabel_Click(0);
    // Reset here so that only the next To Front, which really moves a label, is counted.
    jobChanged = 0;
    form.cmdToFront_Click();  // L1 moves to the end; its key "1" is now at position 3
    EXPECT_EQ(jobChanged, 1);
    EXPECT_EQ(Texts(), (QStringList{"L2", "L3", "L1"}));
    EXPECT_EQ(form.tbxLabelNo->text(), QStringLiteral("3 of 3"));  // the window follows it
    form.cmdLabel_Click(0);
    EXPECT_EQ(form.tbxLabel->toPlainText(), QStringLiteral("L2"));
    // Previous on the first label stays where it is.
    form.cmdLabel_Click(1);
    EXPECT_EQ(form.CurrentPosition(), 1);
    form.cmdLabel_Click(2);
    EXPECT_EQ(form.tbxLabel->toPlainText(), QStringLiteral("L3"));
    // "1" is both the key of L1, now at position 3, and a valid position, where L2 stands. The key
    // is tried first.
    form.SetLabel(QStringLiteral("1"));  // a key resolves to its label
    EXPECT_EQ(form.tbxLabel->toPlainText(), QStringLiteral("L1"));
    EXPECT_FALSE(form.cmdSave->isEnabled());
}

// The map hands the label maker the key of the label clicked; a key no label has is a position
// only when the whole of it is one whole number, never the number it begins with.
TEST_F(LabelMaker, AKeyNoLabelHasIsAPositionOnlyWhenItIsWhollyOne)
{
    // The keys are words, so none of the numbers below can match a key by accident.
    for (const char* key : {"north", "south", "east"}) {
        auto l = std::make_shared<clsMapLabel>();
        l->SetKey(QString::fromLatin1(key));
        l->SetText(QStringLiteral("at ") + QString::fromLatin1(key));
        l->SetVisible(true);
        gMapLabels().Add(l, l->Key());
    }
    frmLabel form;
    struct Case {
        const char* key;
        const char* counter;
    };
    // Text that is neither a key nor a whole number falls back to the first label. "+95" is a
    // whole number beyond the count of 3 and so starts a new label, and blanks around a number are
    // ignored, as in " 2 ".
    const Case cases[] = {
        {"12abc", "1 of 3"},  {"2OOO", "1 of 3"},         {"+95", "4 of 4 (new)"}, {" \t95", "4 of 4 (new)"},
        {"1e-400", "1 of 3"}, {"1,5", "1 of 3"},          {"", "1 of 3"},          {"2.5", "1 of 3"},
        {"2", "2 of 3"},      {" 2 ", "2 of 3"},          {"south", "2 of 3"},     {"1e9", "1 of 3"},
    };
    for (const Case& c : cases) {
        // Starts from label 3, which no case expects, so each expected counter proves that
        // SetLabel moved the form.
        form.SetLabelAt(3);
        form.SetLabel(QString::fromLatin1(c.key));
        EXPECT_EQ(form.tbxLabelNo->text(), QString::fromLatin1(c.counter)) << '"' << c.key << '"';
    }
    EXPECT_TRUE(msg->asked().empty());
}

TEST_F(LabelMaker, DeletingLabels)
{
    AddLabels(3);
    frmLabel form;
    form.cmdLabel_Click(3);
    jobChanged = 0;
    form.cmdRemove_Click();
    // With the last label gone, the form moves to the one that is now last.
    EXPECT_EQ(form.tbxLabelNo->text(), QStringLiteral("2 of 2"));
    EXPECT_EQ(jobChanged, 1);  // a deletion marks the job changed

    msg->QueueAnswer(vbNo);
    form.cmdDeleteAll_Click();
    EXPECT_EQ(gMapLabels().Count(), 2);
    ASSERT_EQ(msg->asked().size(), 1u);
    EXPECT_EQ(msg->asked()[0].text, QStringLiteral("Delete All Labels?"));
    EXPECT_EQ(msg->asked()[0].title, QStringLiteral("Confirm Delete Request"));

    msg->QueueAnswer(vbYes);
    form.cmdDeleteAll_Click();
    EXPECT_EQ(gMapLabels().Count(), 0);
    EXPECT_EQ(form.tbxLabelNo->text(), QStringLiteral("1 of 1 (new)"));
    // One for the single removal and one for the confirmed Delete All. The declined one did not
    // mark the job.
    EXPECT_EQ(jobChanged, 2);

    AddLabels(1);
    // The form was left on a new label after Delete All, so it has to be put on the stored one
    // before Remove. Removing the only label returns it to a new one.
    form.SetLabelAt(1);
    form.cmdRemove_Click();
    EXPECT_EQ(form.tbxLabelNo->text(), QStringLiteral("1 of 1 (new)"));
}

// The move is written to the label at once, and the anchor kept in the form has to move with it.
// Otherwise the later Save would put the label back at its old latitude of 31.
TEST_F(LabelMaker, BringToCenterMovesTheLabelAndTheWindowsAnchor)
{
    AddLabels(2);
    frmLabel form;
    jobChanged = 0;
    form.cmdCenter_Click();
    EXPECT_EQ(gMapLabels().Item(1)->YLat(), 38.9);
    EXPECT_EQ(gMapLabels().Item(1)->XLon(), -77.0);
    EXPECT_EQ(jobChanged, 1);
    form.tbxLabel->setPlainText(QStringLiteral("moved"));
    form.cmdSave_Click();  // the later Save keeps the new place
    EXPECT_EQ(gMapLabels().Item(1)->YLat(), 38.9);
}

TEST_F(LabelMaker, BorderAndUnits)
{
    AddLabels(1);
    frmLabel form;
    form.ckBorder->setChecked(true);
    dialogs->Queue(VbToQColor(255));
    form.fraBorderColor_Click();
    form.cmdSave_Click();
    // The sign carries the border: a negative value means an outline in the colour of its
    // magnitude, so red with a border is -255.
    EXPECT_EQ(gMapLabels().Item(1)->BorderColor(), -255);
    form.SetLabelAt(1);
    EXPECT_TRUE(form.ckBorder->isChecked());
    EXPECT_EQ(form.fraBorderColor->Colour(), 255);

    // Black without border keeps drawing without an outline.
    dialogs->Queue(VbToQColor(0));
    form.fraBorderColor_Click();
    form.ckBorder->setChecked(true);
    form.cmdSave_Click();
    // Black is 0 and has no negative, so a black border needs some other value below zero. The
    // exact number is left open here, but it must read back as ticked and as colour 0.
    EXPECT_LT(gMapLabels().Item(1)->BorderColor(), 0);
    form.SetLabelAt(1);
    EXPECT_TRUE(form.ckBorder->isChecked());
    EXPECT_EQ(form.fraBorderColor->Colour(), 0);

    form.labelUnits_DblClick();  // centimetres
    EXPECT_FALSE(form.UnitsInches());
    EXPECT_EQ(form.labelUnits[0]->text(), QStringLiteral("cm"));
    form.SetLabelAt(1);
    // The size is stored in inches and only shown in centimetres: 2.5 * 2.54 = 6.35.
    EXPECT_EQ(form.tbxWidth->text(), QStringLiteral("6.35"));
    form.tbxLabel->setPlainText(QStringLiteral("same size"));
    form.cmdSave_Click();
    // Saving converts 6.35 cm back to inches, so an edit of the text alone must not change the
    // size of the box.
    EXPECT_FLOAT_EQ(gMapLabels().Item(1)->BoxWidth(), 2.5f);
    // The choice of units is kept in the settings as text, where "False" means not inches.
    EXPECT_EQ(SettingsStore::instance().GetSetting(Globals().AppTitle, QStringLiteral("Settings"),
                                                    QStringLiteral("LblUnits")),
              QStringLiteral("False"));
}

TEST_F(LabelMaker, BoxSizesAreCheckedAndStepped)
{
    AddLabels(1);
    frmLabel form;
    for (const char* bad : {"0", "-1", "wide", ""}) {
        form.tbxWidth->setText(QString::fromLatin1(bad));
        EXPECT_FALSE(form.cmdSave->isEnabled()) << bad;
        EXPECT_FALSE(form.tbxWidth_Validate()) << bad;
    }
    form.tbxWidth->setText(QStringLiteral("40"));  // no upper bound for typed values
    EXPECT_TRUE(form.cmdSave->isEnabled());

    form.tbxWidth->setText(QStringLiteral("36"));
    // The step button stops at 36 although a larger width may be typed, and it writes the number
    // with one decimal.
    form.UpDown2_UpClick();
    EXPECT_EQ(form.tbxWidth->text(), QStringLiteral("36.0"));
    EXPECT_FLOAT_EQ(gMapLabels().Item(1)->BoxWidth(), 36.0f);  // saved at once

    form.opStep[0]->setChecked(true);
    form.tbxHeight->setText(QStringLiteral("0.1"));
    // 0.1 is the lower end for stepping down. With the finest step chosen below, one step up gives
    // 0.11, so the box must then show two decimals.
    form.UpDown1_DownClick();
    EXPECT_EQ(form.tbxHeight->text(), QStringLiteral("0.1"));
    form.opStep[2]->setChecked(true);
    form.UpDown1_UpClick();
    EXPECT_EQ(form.tbxHeight->text(), QStringLiteral("0.11"));
}

// Save reads both sizes whole: before, a height of "5abc" left while the width box was checked
// last was saved as a 5 inch box.
TEST_F(LabelMaker, SaveRefusesASizeThatIsNotOneNumberByName)
{
    struct Case {
        const char* height;
        float saved;  // 0: refused
    };
    // A sign, blanks around the number and an exponent are accepted when the whole text is one
    // number, as "2e0" is 2. A decimal comma, trailing letters and values outside the range of a
    // double are refused.
    const Case cases[] = {{"2OOO", 0}, {"00x10", 0}, {"5abc", 0}, {"+2", 2},  {" \t2 ", 2},
                          {"1e-400", 0}, {"1e400", 0}, {"", 0},     {"12,5", 0}, {"2e0", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        // Empties the collection by removing the first label until none is left, so each form
        // opens on a new label and the count before the save is 0.
        while (gMapLabels().Count() > 0)
            gMapLabels().Remove(1);
        frmLabel form;
        const int before = gMapLabels().Count();
        form.tbxLabel->setPlainText(QStringLiteral("Sized"));
        form.tbxHeight->setText(QString::fromLatin1(c.height));
        // Save is enabled by the box changed last, so a good width enables it while the height is
        // still bad. That is why the save itself must check both.
        form.tbxWidth->setText(QStringLiteral("3"));  // the box checked last
        ASSERT_TRUE(form.cmdSave->isEnabled());
        msg->Clear();
        form.cmdSave_Click();
        if (c.saved > 0) {
            EXPECT_TRUE(msg->asked().empty());
            ASSERT_EQ(gMapLabels().Count(), before + 1);
            EXPECT_FLOAT_EQ(gMapLabels().Item(gMapLabels().Count())->BoxHeight(), c.saved);
        } else {
            EXPECT_EQ(gMapLabels().Count(), before);
            ASSERT_EQ(msg->asked().size(), 1u);
            EXPECT_TRUE(msg->asked()[0].text.startsWith(QStringLiteral("Label Height \"")))
                << msg->asked()[0].text.toStdString();
        }
    }
}

// The inner block ends the life of the form. Closing and then destroying it must press the
// MeasureMode button once in total, not once for each.
TEST_F(LabelMaker, TransparentFillTakesNoColourAndQuitReturnsToMeasureMode)
{
    AddLabels(1);
    {
        frmLabel form;
        form.CkTransparent->setChecked(true);
        form.fraBackColor_Click();
        // With the transparent fill ticked, a click on the colour does not even open the dialog.
        EXPECT_TRUE(dialogs->asked().empty());
        form.CkTransparent->setChecked(false);
        dialogs->Queue(VbToQColor(0x00FF00));
        form.fraBackColor_Click();
        EXPECT_EQ(form.fraBackColor->Colour(), 0x00FF00);
        EXPECT_TRUE(form.cmdSave->isEnabled());
        form.cmdClose_Click();
        EXPECT_EQ(toolbar, (QStringList{"MeasureMode"}));
    }
    EXPECT_EQ(toolbar.size(), 1);  // unloaded once
    EXPECT_EQ(gMapLabels().Item(1)->BackColor(), 0);  // unsaved edits dropped
}

TEST_F(LabelMaker, FontDialogChangesTheTextFont)
{
    AddLabels(1);
    frmLabel form;
    QFont f(QStringLiteral("Courier"));
    f.setPointSizeF(14);
    f.setBold(true);
    f.setItalic(true);
    dialogs->Queue(f);
    // The font is asked for first and the colour second, so the answers are queued in that order.
    dialogs->Queue(VbToQColor(0x0000FF));
    form.cmdSetFont_Click();
    EXPECT_TRUE(form.cmdSave->isEnabled());
    form.cmdSave_Click();
    const auto font = gMapLabels().Item(1)->Font();
    EXPECT_EQ(font->Name(), QStringLiteral("Courier"));
    EXPECT_EQ(font->Size(), 14.0);
    EXPECT_TRUE(font->Bold());
    EXPECT_TRUE(font->Italic());
    EXPECT_EQ(gMapLabels().Item(1)->ForeColor(), 0x0000FF);

    dialogs->QueueCancel();
    form.cmdSetFont_Click();
    EXPECT_FALSE(form.cmdSave->isEnabled());
}

// While the width is no size Save is no default, and Return in the box
// presses no button ("|<", the first one, least of all); once the size is
// good again Return saves.
TEST_F(LabelMaker, ReturnInABoxSavesOnlyAValidLabel)
{
    frmLabel form;
    form.show();
    const struct Case {
        const char* width;
        QStringList pressed;
    } cases[] = {{"0", {}}, {"3", {QStringLiteral("Save")}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        form.tbxWidth->setFocus(Qt::TabFocusReason);
        // Setting the text runs the size check, which takes Save away as the default button for
        // "0" and gives it back for "3".
        form.tbxWidth->setText(QString::fromLatin1(c.width));
        EXPECT_EQ(ButtonsPressed(&form, form.tbxWidth, Qt::Key_Return), c.pressed);
    }
}

// Save greyed as another label is shown, while it is the window's default, says
// what it waits for on its tip and a line of the window; a change puts it on
// and takes both away.
TEST_F(LabelMaker, AGreyedSaveSaysWhatItWaitsFor)
{
    AddLabels(2);
    frmLabel form;
    form.show();
    form.tbxWidth->setText(QStringLiteral("3"));
    form.cmdLabel_Click(2);
    ASSERT_FALSE(form.cmdSave->isEnabled());
    ASSERT_TRUE(form.cmdSave->isDefault());
    // The hint line is found by its object name, so that name must stay as it is for the test to
    // find it.
    auto* line = form.findChild<QLabel*>(QStringLiteral("lblSaveWaits"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(form.cmdSave->toolTip().toStdString(), "Change the label to save it.");
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), form.cmdSave->toolTip());
    form.tbxLabel->setPlainText(QStringLiteral("Changed again"));
    EXPECT_TRUE(form.cmdSave->isEnabled());
    EXPECT_TRUE(form.cmdSave->toolTip().isEmpty());
    EXPECT_FALSE(line->isVisible());
}
