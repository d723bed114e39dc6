// The main toolbar as data: the button set of each program mode, each button's
// tag (the command key its click sends), tooltip, image key, enabled, visible
// and pressed state, and SetButtonState, the one place that changes a button's
// look. The main window mirrors this model onto its Qt toolbar; tests read the
// model directly.
//
// A display toggle's state names the display just put into effect; the button
// then offers the opposite command (its tag), and the matching Display menu
// item gets the caption of that opposite command.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

struct ToolButtonModel {
    enum class Kind { Button, Separator, Group, DropDown };
    QString key;       // "" for separators
    Kind kind = Kind::Button;
    QString tag;
    QString tooltip;
    QString image;
    bool enabled = true;
    bool visible = true;
    bool pressed = false;
    std::vector<std::pair<QString, QString>> menu;   // drop-down items: key, text
};

// The menu item a toggle rewrites, and its new caption.
struct MenuCaptionChange {
    QString menuItem;   // "mnuCalls", ...
    QString caption;
};

class ToolbarModel {
public:
    // Removes every button and adds the set of the mode (0 FM, 1 AM, 2 TV);
    // "MeasureMode" is pressed afterwards. Toggle captions go to the sink.
    void Build(int mode, const std::function<void(const MenuCaptionChange&)>& captionSink = {});
    // enab: 0 false, 1 leaves the enabled flag alone (any value >= 1), -1 true
    // (the classic True), so callers pass EnabTrue / EnabFalse / EnabKeep.
    // Returns the caption change of a toggle, when there is one.
    std::optional<MenuCaptionChange> SetButtonState(const QString& key, const QString& tag, int enab, int mode);
    // Presses a group member (releases the other members).
    bool Press(const QString& key);

    ToolButtonModel* Find(const QString& key);
    const ToolButtonModel* Find(const QString& key) const;
    const std::vector<ToolButtonModel>& Buttons() const { return buttons_; }
    // Keys in order, separators as "|".
    QStringList Layout() const;

    // The layout the user customised, as stored under "Orbalyx", "ToolBar1",
    // "ToolBar1": the keys of the buttons shown, in order, separators as "|",
    // joined by commas.
    QString SaveLayout() const;
    // Beside it, under "Orbalyx", "ToolBar1", "Hidden": the keys the user hid,
    // joined by commas: those of this toolbar, then those of `before` (the
    // list stored so far) that this mode's toolbar lacks, so that a choice
    // made in one mode outlives a customisation in another.
    QString SaveHidden(const QString& before) const;
    // Applies a stored layout to the toolbar as built. With the hidden list,
    // the buttons it names are hidden and every other one is shown, so a
    // button no stored text names (new in this version) shows. Without it (a
    // layout stored before the list was kept) a button the text leaves out is
    // hidden when every mode's toolbar has it, as the text's own toolbar then
    // had it too. The sort buttons stay hidden, separators stay, and an empty
    // text without a list changes nothing.
    void RestoreLayout(const QString& text, const std::optional<QString>& hidden = std::nullopt);
    // What the customise dialog applies: the buttons named are shown, the
    // others hidden (the sort buttons stay hidden).
    void ShowOnly(const QStringList& shownKeys);
    // The sort buttons keep their place but are never shown.
    static bool IsAlwaysHidden(const QString& key);

private:
    std::vector<ToolButtonModel> buttons_;
};

inline constexpr int EnabTrue = -1;
inline constexpr int EnabFalse = 0;
inline constexpr int EnabKeep = 1;

// The program-wide toolbar key table, in the record's order.
const QStringList& ToolbarKeyTable();
