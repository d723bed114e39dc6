/*
 * Holds the toolbar as a list of button records that is rebuilt for each program mode. Build walks
 * a fixed layout table, appends the rows the mode has and sends each button through
 * SetButtonState, which takes tag, tooltip and image from the state tables. SaveLayout and
 * SaveHidden turn the visible flags into comma-joined key lists, and RestoreLayout or ShowOnly
 * sets the flags again. Build starts from an empty list, so a stored layout has to be applied
 * after it, and pointers got from Find do not outlive it.
 */
#include "app/shell/modToolbar.h"

#include <array>

namespace {

// One button or separator, with a flag for each mode that has it. The key names the button and the
// state selects its first look; they differ for some buttons, as with "Fill", which starts from
// "EmptyCircles".
struct LayoutRow {
    const char* key;  // nullptr: separator
    ToolButtonModel::Kind kind;
    bool fm, tv, am;
    const char* state;  // the state passed at the build
    bool enabled;
};

using K = ToolButtonModel::Kind;

// The button set in toolbar order; every mode keeps the relative order.
const std::array<LayoutRow, 37> kLayout{{
    {nullptr, K::Separator, true, true, true, nullptr, true},
    {"NewJob", K::Button, true, true, true, "NewJob", true},
    {"OpenJob", K::Button, true, true, true, "OpenJob", true},
    {"CloseJob", K::Button, true, true, true, "CloseJob", true},
    {"SaveJob", K::Button, true, true, true, "SaveJob", true},
    {nullptr, K::Separator, true, true, true, nullptr, true},
    {"PgmMode", K::Button, true, true, true, "PgmMode", true},
    {nullptr, K::Separator, true, true, true, nullptr, true},
    {"Print", K::Button, true, true, true, "Print", true},
    {nullptr, K::Separator, true, true, true, nullptr, true},
    {"Fill", K::Button, true, true, false, "EmptyCircles", false},
    {"Calls", K::Button, true, true, true, "noCalls", false},
    {"Colors", K::Button, true, true, true, "ChannelColor", false},
    {"Borders", K::Button, true, true, true, "noBorders", false},
    {"AM", K::Button, true, true, false, "noAM", false},
    {"AutoScan", K::Button, true, false, false, "AutoScan", false},
    {"Contours", K::Button, true, true, true, "Contours", false},
    {"UndoMove", K::Button, true, true, true, "UndoMove", false},
    {"RedoMove", K::Button, true, true, true, "RedoMove", false},
    {nullptr, K::Separator, true, true, true, nullptr, true},
    {"SelFields", K::Button, true, true, true, "SelFields", true},
    {"SearchDB", K::Button, true, true, true, "SearchDB", true},
    {"GPS", K::Button, true, false, false, "GPS", false},
    {nullptr, K::Separator, true, true, true, nullptr, true},
    {"SrchBasic", K::Button, true, true, true, "SrchBasic", true},
    {nullptr, K::Separator, true, true, true, nullptr, true},
    {"Calc", K::DropDown, true, true, false, "Calc", true},
    {nullptr, K::Separator, true, true, false, nullptr, true},
    {"SortAsc", K::Button, true, true, false, "SortAsc", false},
    {"SortDesc", K::Button, true, true, false, "SortDesc", false},
    {nullptr, K::Separator, true, true, true, nullptr, true},
    {"MeasureMode", K::Group, true, true, true, "MeasureMode", false},
    {"CloseupMode", K::Group, true, true, true, "CloseupMode", false},
    {"DrawMode", K::Group, true, true, true, "DrawMode", false},
    {"LabelMode", K::Group, true, true, true, "LabelMode", false},
    {"EditMode", K::Group, true, true, true, "EditMode", false},
    {nullptr, K::Separator, true, true, true, nullptr, true},
}};

// A state that becomes the button's tag unchanged, unlike a toggle state, which puts its opposite
// there.
struct PlainState {
    const char* state;
    const char* tooltip;
    const char* image;
};
const PlainState kPlain[] = {
    {"MeasureMode", "Measure Distance on Map", "measuremode"},
    {"DrawMode", "Draw Lines on Map", "drawmode"},
    {"EditMode", "Move Lines and Labels", "editmap"},
    {"LabelMode", "Edit Labels", "labelmode"},
    {"CloseupMode", "Show Closeup Map", "closeupmode"},
    {"Contours", "Access the Contour Manager", "Contours"},
    {"UndoMove", "Undo Move", "Undo"},
    {"RedoMove", "Redo Move", "Redo"},
    {"AutoScan", "AutoScan for Open Channels", "AutoScan"},
    {"NewJob", "Build New Job", "NewJob"},
    {"SelFields", "Select Fields to Display", "Fields"},
    {"SrchBasic", "Basic Database Search", "Find"},
    {"SearchDB", "Select Database", "SearchDB"},
    {"SaveJob", "Save Job", "SaveJob"},
    {"OpenJob", "Open Job", "OpenJob"},
    {"CloseJob", "Close Job", "Close"},
    {"GPS", "GPS", "GPS"},
    {"Calc", "Calculators", "Calc"},
    {"SortDesc", "Sort in Descending Order", "SortDesc"},
    {"SortAsc", "Sort in Ascending Order", "SortAsc"},
    {"Print", "Print", "Print"},
};

struct ToggleState {
    const char* state;
    const char* newTag;
    const char* tooltip;
    const char* image;
    const char* menuItem;
    const char* caption;
};
// Traced for "noCalls": the button's tag becomes "Calls", its tooltip "Show Callsigns", and
// mnuCalls gets the caption "Show Call&signs". Passing "Calls" later matches the first row and
// turns all of this round.
const ToggleState kToggles[] = {
    {"Calls", "noCalls", "Hide Callsigns", "noCalls", "mnuCalls", "Hide Call&signs"},
    {"noCalls", "Calls", "Show Callsigns", "Calls", "mnuCalls", "Show Call&signs"},
    {"ChannelColor", "ClearColor", "Color by Clearance", "ColorSep", "mnuColors", "C&olor by Clearance"},
    {"ClearColor", "ChannelColor", "Color by Channel", "ColorChan", "mnuColors", "C&olor by Channel"},
    {"Borders", "noBorders", "Hide Map Details", "noBorders", "mnuBorders", "Hide Map &Details"},
    {"noBorders", "Borders", "Show Map Details", "Borders", "mnuBorders", "Show Map &Details"},
    {"AM", "noAM", "Show AM Stations", "AM", "mnuAM", "Show &AM Stations"},
    {"noAM", "AM", "Hide AM Stations", "NoAM", "mnuAM", "Hide &AM Stations"},
    {"EmptyCircles", "FillCircles", "Fill Circles", "Filled", "mnuCircles", "Fill &Circles"},
    {"FillCircles", "EmptyCircles", "Empty Circles", "Circle", "mnuCircles", "Empty &Circles"},
};

}  // namespace

const QStringList& ToolbarKeyTable()
{
    // Wider than the layout table: it also lists "MapGrid" and the items of the Calc drop-down,
    // such as "mERP", which have no toolbar button of their own.
    static const QStringList keys{"Contours",  "Fill",      "Colors",   "Calls",    "AM",        "MapGrid",
                                  "Borders",   "NewJob",    "OpenJob",  "CloseJob", "SelFields", "SearchDB",
                                  "SrchBasic", "SaveJob",   "SortAsc",  "SortDesc", "Print",     "Calc",
                                  "mERP",      "Cont",      "TRou",     "UCon",     "Prof",      "AutoScan",
                                  "GPS",       "UndoMove",  "RedoMove", "PgmMode",  "DrawMode",  "MeasureMode",
                                  "EditMode",  "LabelMode", "CloseupMode"};
    return keys;
}

void ToolbarModel::Build(int mode, const std::function<void(const MenuCaptionChange&)>& captionSink)
{
    buttons_.clear();
    for (const LayoutRow& row : kLayout) {
        // A mode other than 1 or 2 counts as FM. The Calc menu below and the "PgmMode" look in
        // SetButtonState use the same default, so a new mode needs a change in all three places.
        const bool present = mode == 1 ? row.am : mode == 2 ? row.tv : row.fm;
        if (!present)
            continue;
        ToolButtonModel b;
        b.kind = row.kind;
        if (row.key)
            b.key = QString::fromLatin1(row.key);
        // The record must be in the list before SetButtonState runs, because that method finds it
        // there by key.
        buttons_.push_back(b);
        if (!row.key)
            continue;
        const auto change =
            SetButtonState(b.key, QString::fromLatin1(row.state), row.enabled ? EnabTrue : EnabFalse, mode);
        if (change && captionSink)
            captionSink(*change);
        if (b.key == QLatin1String("Calc")) {
            // The list holds a copy of b, so the menu has to be added to the record in the list.
            // The pointer is used at once, since a later push_back may move the records.
            ToolButtonModel* calc = Find(b.key);
            calc->menu.emplace_back("Prof", "Lat/Lon Profiler...");
            // The AM toolbar has no Calc row, so in effect this test leaves the item out of the TV
            // menu alone.
            if (mode != 1 && mode != 2)
                calc->menu.emplace_back("mERP", "Maximum ERP...");
            calc->menu.emplace_back("Cont", "Contours...");
            calc->menu.emplace_back("TRou", "Terrain Roughness...");
            calc->menu.emplace_back("UCon", "Unit Conversion...");
        }
        // MeasureMode is the first group member in the layout. The members appended after it start
        // unpressed, so it ends as the only one pressed.
        if (b.key == QLatin1String("MeasureMode"))
            Press(b.key);
    }
}

std::optional<MenuCaptionChange> ToolbarModel::SetButtonState(const QString& key, const QString& tag, int enab,
                                                              int mode)
{
    ToolButtonModel* b = Find(key);
    // The menu caption is held back too: in AM mode, which has no Fill button, "EmptyCircles"
    // returns no caption change.
    if (!b)
        return std::nullopt;   // not on this mode's toolbar: nothing changes
    if (enab < 1)
        b->enabled = enab != 0;
    // The enabled flag has been handled by now, so "Skip" lets a caller change that flag and keep
    // the button's look.
    if (tag == QLatin1String("Skip"))
        return std::nullopt;
    // This look depends on the mode as well as the state, so it cannot come from the fixed tables.
    if (tag == QLatin1String("PgmMode")) {
        b->tag = tag;
        b->tooltip = mode == 1 ? "AM Mode" : mode == 2 ? "TV Mode" : "FM Mode";
        b->image = mode == 1 ? "AM" : mode == 2 ? "TV" : "FM";
        return std::nullopt;
    }
    for (const PlainState& p : kPlain) {
        if (tag == QLatin1String(p.state)) {
            b->tag = tag;
            b->tooltip = QString::fromLatin1(p.tooltip);
            b->image = QString::fromLatin1(p.image);
            // Setting the state hides the sort buttons, and this already happens during Build.
            // RestoreLayout and ShowOnly pass over both, so neither brings them back.
            if (tag == QLatin1String("SortAsc") || tag == QLatin1String("SortDesc"))
                b->visible = false;
            return std::nullopt;
        }
    }
    for (const ToggleState& t : kToggles) {
        if (tag == QLatin1String(t.state)) {
            b->tag = QString::fromLatin1(t.newTag);
            b->tooltip = QString::fromLatin1(t.tooltip);
            b->image = QString::fromLatin1(t.image);
            return MenuCaptionChange{QString::fromLatin1(t.menuItem), QString::fromLatin1(t.caption)};
        }
    }
    // An unknown tag leaves the look as it was, though the enabled flag may have changed above.
    return std::nullopt;
}

bool ToolbarModel::Press(const QString& key)
{
    ToolButtonModel* b = Find(key);
    if (!b)
        return false;
    // A button outside the group is marked pressed without releasing any group member.
    if (b->kind == ToolButtonModel::Kind::Group)
        for (ToolButtonModel& other : buttons_)
            if (other.kind == ToolButtonModel::Kind::Group)
                other.pressed = false;
    b->pressed = true;
    return true;
}

ToolButtonModel* ToolbarModel::Find(const QString& key)
{
    // Separators have empty keys, so without this test an empty key would return the first
    // separator.
    if (key.isEmpty())
        return nullptr;
    for (ToolButtonModel& b : buttons_)
        if (b.key == key)
            return &b;
    return nullptr;
}

const ToolButtonModel* ToolbarModel::Find(const QString& key) const
{
    // Casting away const is harmless here because the other overload only reads the list.
    return const_cast<ToolbarModel*>(this)->Find(key);
}

QStringList ToolbarModel::Layout() const
{
    QStringList l;
    for (const ToolButtonModel& b : buttons_)
        l << (b.kind == ToolButtonModel::Kind::Separator ? QStringLiteral("|") : b.key);
    return l;
}

QString ToolbarModel::SaveLayout() const
{
    QStringList l;
    for (const ToolButtonModel& b : buttons_) {
        // Separators are written whatever their visible flag says; hidden buttons, the sort
        // buttons among them, are left out.
        if (b.kind == ToolButtonModel::Kind::Separator)
            l << QStringLiteral("|");
        else if (b.visible)
            l << b.key;
    }
    return l.join(QLatin1Char(','));
}

QString ToolbarModel::SaveHidden(const QString& before) const
{
    QStringList hidden;
    for (const ToolButtonModel& b : buttons_)
        if (b.kind != ToolButtonModel::Kind::Separator && !IsAlwaysHidden(b.key) && !b.visible)
            hidden << b.key;
    // Keys this toolbar has are skipped, as their visible flags were read above; a button shown
    // again thus drops off the list. With "GPS,Fill" stored, AM mode has neither button and
    // carries both over, while FM mode decides both by its own flags.
    for (const QString& key : before.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!Find(key) && !hidden.contains(key))
            hidden << key;
    return hidden.join(QLatin1Char(','));
}

namespace {
bool OnEveryModesToolbar(const QString& key)
{
    // Reads the layout table because buttons_ holds one mode's set only. "Print" gives true;
    // "GPS", which only FM has, gives false.
    for (const LayoutRow& row : kLayout)
        if (row.key && key == QLatin1String(row.key))
            return row.fm && row.tv && row.am;
    return false;
}
}  // namespace

void ToolbarModel::RestoreLayout(const QString& text, const std::optional<QString>& hidden)
{
    // A hidden list that is present but empty still counts: it hides nothing, so all buttons
    // except the sort ones are shown.
    if (!hidden && text.trimmed().isEmpty())
        return;
    const QStringList shown = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QStringList hid = hidden ? hidden->split(QLatin1Char(','), Qt::SkipEmptyParts) : QStringList();
    for (ToolButtonModel& b : buttons_) {
        if (b.kind == ToolButtonModel::Kind::Separator || IsAlwaysHidden(b.key))
            continue;
        // With a list, a key named in both texts is shown. Without one, the text "NewJob,OpenJob"
        // hides "Print", which every mode has, but leaves "GPS" visible, since the text may come
        // from a mode that lacks it.
        if (hidden)
            b.visible = !hid.contains(b.key) || shown.contains(b.key);
        else
            b.visible = shown.contains(b.key) || !OnEveryModesToolbar(b.key);
    }
}

void ToolbarModel::ShowOnly(const QStringList& shownKeys)
{
    // Unlike RestoreLayout, this makes no allowance for other modes: a button that is not named is
    // hidden.
    for (ToolButtonModel& b : buttons_)
        if (b.kind != ToolButtonModel::Kind::Separator && !IsAlwaysHidden(b.key))
            b.visible = shownKeys.contains(b.key);
}

bool ToolbarModel::IsAlwaysHidden(const QString& key)
{
    // SetButtonState names the same two keys itself when it hides them, so a change here has to be
    // made there as well.
    return key == QLatin1String("SortAsc") || key == QLatin1String("SortDesc");
}
