// Choosing the city boundaries the map shows: the two lists, the codes handed
// to the job's layers and the optional city-name database.
#include "app/map/windows/frmEditCityLic.h"

#include "app/allocation/modJobLayers.h"
#include "app/jobs/JobHooks.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "tests/app/map/MapTestSupport.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Lays out one record as the window reads it: three 32-bit integers (0, county, place), then 76
// bytes of text (52 + 2 + 22), then four points of two floats each. The fields carry no separators
// or lengths, so order and widths alone tell them apart.
QByteArray Place(std::int32_t county, std::int32_t place, const char* name, const char* st, const char* cn, float lon,
                 float lat)
{
    QByteArray b;
    JobMapFiles::AppendInt32(b, 0);
    JobMapFiles::AppendInt32(b, county);
    JobMapFiles::AppendInt32(b, place);
    auto fixed = [&](const char* t, int w) {
        QByteArray f(t);
        // Omaha gets 47 spaces to fill its 52 bytes. A text longer than its width is not cut: the
        // padding is then empty and every later field of the record shifts, so test names must
        // fit.
        f.append(QByteArray(w - f.size(), ' '));
        b.append(f);
    };
    fixed(name, 52);
    fixed(st, 2);
    fixed(cn, 22);
    // Longitude goes before latitude, and the last point repeats the first to close the ring.
    // Omaha gives (-96.0, 41.2), (-95.9, 41.2), (-95.9, 41.3) and (-96.0, 41.2) again, a triangle
    // with legs of 0.1 degree.
    for (auto [x, y] : {std::pair{lon, lat}, {lon + 0.1f, lat}, {lon + 0.1f, lat + 0.1f}, {lon, lat}}) {
        JobMapFiles::AppendFloat(b, x);
        JobMapFiles::AppendFloat(b, y);
    }
    return b;
}

// Reads from the top row down, so a comparison with its result checks the order of the entries as
// well as their texts.
QStringList Texts(const QListWidget* l)
{
    QStringList t;
    for (int i = 0; i < l->count(); ++i)
        t << l->item(i)->text();
    return t;
}

// Gives each test its own folder with a three-place job.mpl, scripted answers for file dialogs and
// clean layers. A test that needs another places file must write it before calling Open.
class EditCityLicTest : public maptest::MapTest {
protected:
    void SetUp() override
    {
        MapTest::SetUp();
        // The layers outlive a test, so they are reset here and again in TearDown; otherwise the
        // codes one test applies would be there when the next one starts.
        modJobLayers::ResetLayers();
        dialogs = std::make_shared<ScriptedDialogService>();
        dialogScope = std::make_unique<ScopedDialogService>(dialogs);
        JobFiles().gJobWorkFolder = dir.path();
        // Only the path is set; no job.fmj is written. The places file below shares its folder and
        // base name.
        Globals().gJobFilePath = dir.filePath(QStringLiteral("job.fmj"));
        // Two places called Springfield in different counties, and Omaha.
        QByteArray b = Place(31055, 37000, "Omaha", "NE", "Douglas", -96.0f, 41.2f);
        // The two Springfields differ only in state, county and codes, and Illinois must stay
        // ahead of Missouri: the city-file test expects the latitude of the first one in the file.
        b += Place(17167, 72000, "Springfield", "IL", "Sangamon", -89.6f, 39.8f);
        b += Place(29077, 70000, "Springfield", "MO", "Greene", -93.3f, 37.2f);
        // Two zero integers follow the last record. On their own they make the eight-byte file
        // that the last test uses for a list without places.
        JobMapFiles::AppendInt32(b, 0);
        JobMapFiles::AppendInt32(b, 0);
        QFile f(dir.filePath(QStringLiteral("job.mpl")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The text is buffered until f closes at the end of SetUp, which is still before a test
        // opens the window.
        f.write(b);
    }
    void TearDown() override
    {
        // The window goes first, while the dialog service and job path it was opened with still
        // exist. A test that never called Open deletes a null pointer, which does nothing.
        delete form;
        dialogScope.reset();
        ResetJobFileState();
        Globals().gJobFilePath.clear();
        modJobLayers::ResetLayers();
        MapTest::TearDown();
    }
    // The two arrays run in parallel and their element 0 is a filler: {0, 29077} with {0, 70000}
    // is one place, {0} with {0} is none. The form pointer is overwritten, so whoever calls this
    // twice must delete the earlier window first.
    frmEditCityLic* Open(std::vector<std::int32_t> stCo, std::vector<std::int32_t> place)
    {
        form = new frmEditCityLic;
        // The fixture owns the window. If closing deleted it, the visibility check after OK or
        // Cancel and the delete in TearDown would both use a dead pointer.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->Init(stCo, place);
        return form;
    }
    static void Pick(QListWidget* l, const QString& text)
    {
        const auto found = l->findItems(text, Qt::MatchExactly);
        // A failed ASSERT leaves only Pick, not the test that called it, which then goes on with
        // whatever item was current before.
        ASSERT_EQ(found.size(), 1);
        l->setCurrentItem(found[0]);
    }
    QTemporaryDir tmp;
    QDir dir{tmp.path()};
    std::shared_ptr<ScriptedDialogService> dialogs;
    std::unique_ptr<ScopedDialogService> dialogScope;
    frmEditCityLic* form = nullptr;
};

TEST_F(EditCityLicTest, PlacesShownStartSelectedAndApplyHandsOverTheirCodesInListOrder)
{
    frmEditCityLic* f = Open({0, 29077}, {0, 70000});
    // A place is in one list at a time: the Missouri Springfield, given as chosen by its pair of
    // codes, is missing from the upper list.
    EXPECT_EQ(Texts(f->lstCity), (QStringList{QStringLiteral("Omaha, NE (Douglas County)"),
                                              QStringLiteral("Springfield, IL (Sangamon County)")}));
    EXPECT_EQ(Texts(f->lstSelected), QStringList{QStringLiteral("Springfield, MO (Greene County)")});
    EXPECT_FALSE(f->cmdAdd->isEnabled());

    // Nothing chosen in the list: Add does nothing.
    f->lstCity->setCurrentItem(nullptr);
    // The handler is called directly because click() on a disabled button does nothing, and it is
    // the handler's own check for a missing choice that is tested.
    f->cmdAdd_Click();
    EXPECT_EQ(f->lstSelected->count(), 1);

    // Omaha in and out again keeps its codes; Springfield, IL in.
    Pick(f->lstCity, QStringLiteral("Omaha, NE (Douglas County)"));
    f->cmdAdd_Click();
    Pick(f->lstSelected, QStringLiteral("Omaha, NE (Douglas County)"));
    f->cmdRemove_Click();
    Pick(f->lstCity, QStringLiteral("Omaha, NE (Douglas County)"));
    f->cmdAdd_Click();
    f->cmdApply_Click();
    // Omaha was added after Springfield yet comes first, so the codes follow the order of the list
    // and not that of adding. Index 1 pairs 31055 with 37000, index 2 pairs 29077 with 70000.
    EXPECT_EQ(modJobLayers::Layers().gCOLStCo, (std::vector<std::int32_t>{0, 31055, 29077}));
    EXPECT_EQ(modJobLayers::Layers().gCOLPlace, (std::vector<std::int32_t>{0, 37000, 70000}));

    // Everything back: the one-element arrays, no boundary shown.
    while (f->lstSelected->count() > 0) {
        // Row 0 is chosen anew each round, and the loop ends only because Remove takes one entry
        // out every time.
        f->lstSelected->setCurrentRow(0);
        f->cmdRemove_Click();
    }
    f->cmdApply_Click();
    EXPECT_EQ(modJobLayers::Layers().gCOLStCo, std::vector<std::int32_t>{0});
    EXPECT_EQ(modJobLayers::Layers().gCOLPlace, std::vector<std::int32_t>{0});
    // An empty choice is worth a message only when a city file is wanted, and CkNameFile was not
    // touched here.
    EXPECT_TRUE(msg->asked().empty());
}

// A places file whose names hold a TAB and an escape: each shown by its code,
// isolated from the comma and the county's brackets, never run together.
TEST_F(EditCityLicTest, APlacesHiddenCharactersAreShownInItsEntry)
{
    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // the c of "coln" would become part of it.
    QByteArray b = Place(31055, 37000, "North\tPlatte", "NE", "Lin\x1b" "coln", -100.8f, 41.1f);
    JobMapFiles::AppendInt32(b, 0);
    JobMapFiles::AppendInt32(b, 0);
    QFile f(dir.filePath(QStringLiteral("job.mpl")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(b);
    // Unlike the file in SetUp, f lives until the end of the test, so it must be closed by hand
    // for the bytes to reach the disk before the window reads them.
    f.close();
    frmEditCityLic* w = Open({0}, {0});
    // The isolate marks surround just the two texts with hidden characters; plain entries such as
    // "Omaha, NE (Douglas County)" in the other tests have none.
    EXPECT_EQ(Texts(w->lstCity), QStringList{QStringLiteral(u"\u2068North<U+0009>Platte\u2069, NE (\u2068Lin<U+001B>coln\u2069 County)")});
}

TEST_F(EditCityLicTest, MakeCityFileWritesTheChosenPlacesOnceAndSaysSoWhenNoneIsChosen)
{
    frmEditCityLic* f = Open({0}, {0});
    EXPECT_EQ(f->lstSelected->count(), 0);
    f->CkNameFile->setChecked(true);
    f->cmdApply_Click();
    ASSERT_EQ(msg->asked().size(), 1u);
    EXPECT_EQ(msg->asked()[0].text, QStringLiteral("No city is selected: no city file was made."));
    // The box stays ticked after the refusal, so the second Apply below makes the file without
    // ticking it again. No file dialog was opened either.
    EXPECT_TRUE(f->CkNameFile->isChecked());
    EXPECT_TRUE(dialogs->asked().empty());

    Pick(f->lstCity, QStringLiteral("Springfield, MO (Greene County)"));
    f->cmdAdd_Click();
    const QString out = dir.filePath(QStringLiteral("cities.mdb"));
    // The answer must be queued before Apply, which asks for the file name while it runs.
    dialogs->Queue(out);
    f->cmdApply_Click();
    EXPECT_FALSE(f->CkNameFile->isChecked());
    ASSERT_TRUE(QFile::exists(out));
    db::Database d(out, db::OpenMode::ReadOnly);
    auto st = d.Prepare(QStringLiteral("SELECT Name, Pop, Lat, Lon FROM Places"));
    ASSERT_TRUE(st.Step());
    // The first record of that name in file order: the Illinois one.
    EXPECT_EQ(st.GetText(0).trimmed(), QStringLiteral("Springfield"));
    // Place writes no population, so this figure does not come from the places file.
    EXPECT_EQ(st.GetInt(1), 1000);
    // The coordinates were written as floats, hence a tolerance; it is still tight enough to tell
    // the ring's first corner, 39.8, from its middle, 39.85.
    EXPECT_NEAR(st.GetDouble(2), 39.8, 1e-4);
    EXPECT_FALSE(st.Step());
    EXPECT_EQ(modJobLayers::Layers().gCOLStCo, (std::vector<std::int32_t>{0, 29077}));
}

// The places chosen are kept by OK, and by Apply before a Cancel: the window
// opened again from the job's layers, as the map's button opens it, lists
// them as chosen. Cancel, Esc and the title bar keep what was chosen before.
TEST_F(EditCityLicTest, OkKeepsTheChosenPlacesForTheNextOpeningAndCancelKeepsNone)
{
    enum class Way { OK, ApplyThenCancel, Cancel, Esc, TitleBar };
    const QStringList before{QStringLiteral("Springfield, MO (Greene County)")};
    const QStringList chosen{QStringLiteral("Omaha, NE (Douglas County)")};
    const struct Case {
        const char* way;
        Way by;
        QStringList kept;
    } cases[] = {{"OK", Way::OK, chosen},          {"Apply, then Cancel", Way::ApplyThenCancel, chosen},
                 {"Cancel", Way::Cancel, before},  {"Esc", Way::Esc, before},
                 {"the title bar", Way::TitleBar, before}};
    // Deletes the old window before Open replaces the pointer. Any frmEditCityLic pointer taken
    // earlier is dead after this call.
    const auto openFromLayers = [&] {
        delete form;
        return Open(modJobLayers::Layers().gCOLStCo, modJobLayers::Layers().gCOLPlace);
    };
    // The event is sent straight to the list, so the test does not depend on the window becoming
    // active on the desktop.
    const auto focus = [](QWidget* w) {
        QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(w, &in);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("frmEditCityLic closed by ") + c.way);
        // Every round starts from the same stored place; without this, the Omaha kept by the OK
        // round would be the start of the next.
        modJobLayers::SetCityOfLicense({0, 29077}, {0, 70000}, dir.filePath(QStringLiteral("job.mpl")));
        frmEditCityLic* f = openFromLayers();
        ASSERT_EQ(Texts(f->lstSelected), before);
        f->show();
        // Omaha in, Springfield out, as the user picks each and presses Add
        // and Remove.
        focus(f->lstCity);
        Pick(f->lstCity, chosen[0]);
        // click() works only on an enabled button, so this also checks that picking an item
        // enabled Add, which a direct call of cmdAdd_Click would not.
        f->cmdAdd->click();
        focus(f->lstSelected);
        Pick(f->lstSelected, before[0]);
        f->cmdRemove->click();
        ASSERT_EQ(Texts(f->lstSelected), chosen);
        switch (c.by) {
        case Way::OK: f->cmdOK->click(); break;
        case Way::ApplyThenCancel:
            f->cmdApply->click();
            f->cmdCancel->click();
            break;
        case Way::Cancel: f->cmdCancel->click(); break;
        case Way::Esc: {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // Esc goes to the list last given the focus, as a real key press would, so it has to
            // pass from there up to the window.
            QCoreApplication::sendEvent(f->lstSelected, &esc);
            break;
        }
        case Way::TitleBar: f->close(); break;
        }
        // Must come before the next check, whose openFromLayers deletes the window f points to.
        EXPECT_FALSE(f->isVisible());
        EXPECT_EQ(Texts(openFromLayers()->lstSelected).join(" | ").toStdString(), c.kept.join(" | ").toStdString())
            << "lstSelected after " << c.way;
    }
}

// A places file that is not there, and one that lists no place: the upper
// list says which and why in a greyed line; Add, Apply and OK take nothing.
TEST_F(EditCityLicTest, AMissingOrEmptyPlacesFileIsToldInTheListAndNothingIsTaken)
{
    // A null array means that no file is written at all, while eight zero bytes are not null and
    // do make a file, one that ends before its first record.
    const std::pair<QByteArray, QString> cases[] = {
        {QByteArray(), QStringLiteral("No city boundaries: job.mpl could not be read")},
        {QByteArray(8, '\0'), QStringLiteral("No city boundaries: job.mpl lists none")},
    };
    for (const auto& [bytes, said] : cases) {
        QFile::remove(dir.filePath(QStringLiteral("job.mpl")));
        if (!bytes.isNull()) {
            QFile f(dir.filePath(QStringLiteral("job.mpl")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        modJobLayers::ResetLayers();
        delete form;
        frmEditCityLic* f = Open({0, 29077}, {0, 70000});
        ASSERT_EQ(f->lstCity->count(), 1) << said.toStdString();
        EXPECT_EQ(f->lstCity->item(0)->text(), said);
        EXPECT_FALSE(f->lstCity->item(0)->flags() & (Qt::ItemIsEnabled | Qt::ItemIsSelectable));
        EXPECT_EQ(f->lstSelected->count(), 0);
        // Tries from code what the item's flags deny the user, so that Add itself has to turn the
        // line down.
        f->lstCity->setCurrentRow(0);
        f->lstCity->item(0)->setSelected(true);
        f->cmdAdd_Click();
        EXPECT_EQ(f->lstSelected->count(), 0);
        EXPECT_EQ(f->lstCity->count(), 1);
        f->cmdOK_Click();
        // The codes 29077 and 70000 given to Open match no entry here, and OK does not pass them
        // on: the layers keep just the filler 0.
        EXPECT_EQ(modJobLayers::Layers().gCOLStCo, std::vector<std::int32_t>{0});
        EXPECT_EQ(modJobLayers::Layers().gCOLPlace, std::vector<std::int32_t>{0});
        EXPECT_TRUE(msg->asked().empty());
    }
}

}  // namespace
