// Command enabling (frmMain.My_Buttons) as a pure computation: from the facts
// of the moment (active window, open job, mode, the map's undo queue, ...) the
// enabled state of the toolbar buttons and the enabled and visible states of
// the menu items, in the order they are applied. The main window derives the
// facts from its windows and applies the result; tests check the result.
#pragma once

#include <QString>
#include <QStringList>

#include <concepts>
#include <optional>
#include <stdexcept>
#include <vector>

struct EnableFacts {
    int mode = 0;                   // 0 FM, 1 AM, 2 TV
    QString activeForm;             // name of the active window ("" when none)
    bool activeVisibleNotMinimized = false;  // the active window is visible and not minimized
    bool jobMapVisible = false;
    bool jobMapMinimized = false;
    bool stationTableMinimized = false;   // the current mode's station table
    bool closeupLoadedVisible = false;
    QString caller;                 // gCaller
    int rdqCount = 0;               // frmDispJobMap.RDQs entries
    int rdqCurrent = 0;             // frmDispJobMap.RDQcc
    QString jobClass;               // frmDispJobMap.JobClass
    bool profileOpen = false;
    bool jobOpen = false;           // gJobDBPath not empty
    bool jobMapLoaded = false;      // the job map window is loaded
    bool localDbOpen = false;       // gLocalDBPath not empty
    bool tv6AnalyserLoaded = false;
};

struct DerivedConditions {
    bool searchResultsShown = false;
    bool jobViewShown = false;
    bool closeupFocused = false;
    bool undoAvailable = false;
    bool redoAvailable = false;
};
DerivedConditions DeriveConditions(const EnableFacts& facts);
// Whether the activation of the window of that name changes the states: the
// job windows (station tables, panel, map, contour windows, close-up), the
// FM and TV search results and the master database editor. Another window
// coming forward (a key, a tool palette) leaves them as they are.
bool ActivationTakesStates(const QString& formName);

struct MenuItemState {
    QString item;   // control name
    enum Prop { Enabled, Visible } prop = Enabled;
    bool value = false;
    bool ignoreErrors = false;
};

struct CommandStates {
    std::vector<std::pair<QString, bool>> buttons;   // toolbar key, enabled
    std::vector<MenuItemState> items;                // in application order
};

CommandStates ComputeCommandStates(const EnableFacts& facts);

// A command's rule, as the command table gives it for each key. `state` is
// what must hold before the command runs (a key that arrives while it does
// not hold does nothing); `view` what the user must have in front of them
// for its menu items and toolbar buttons to be enabled; `modes` the program
// modes that serve it. A view of the job is only shown with its job open and
// its map loaded, so where a view is named it decides the enabled state.
//
// Each state and view is one of its named values and nothing else: neither
// has a default (`CommandState{}` would be the first state, "any state",
// without its name), and none is made from a number. A switch reads one by
// its name.
class CommandState {
public:
    enum class Name : unsigned char { Always, JobMap, JobOpen, NoJob };
    static const CommandState Always, JobMap, JobOpen, NoJob;
    CommandState() = delete;
    constexpr operator Name() const { return name_; }
    friend constexpr bool operator==(CommandState, CommandState) = default;

private:
    constexpr explicit CommandState(Name name) : name_(name) {}
    Name name_;
};
inline constexpr CommandState CommandState::Always{Name::Always};
inline constexpr CommandState CommandState::JobMap{Name::JobMap};
inline constexpr CommandState CommandState::JobOpen{Name::JobOpen};
inline constexpr CommandState CommandState::NoJob{Name::NoJob};

class CommandView {
public:
    enum class Name : unsigned char {
        Any,              // the state alone
        JobView,          // a job window in front (the map or a station table shown)
        MapView,          // the job view, the close-up map not in focus
        ViewOrSearch,     // the job view or search results in front
        UndoQueue,        // the job view with a map move to undo
        RedoQueue,        // the job view with a map move to redo
        JobOpen,          // a job open, whatever is in front
        ViewOrLocalDb,    // the job view, or the local database open
        FullServiceView,  // the job view of a job that is no low-power FM class
    };
    static const CommandView Any, JobView, MapView, ViewOrSearch, UndoQueue, RedoQueue, JobOpen, ViewOrLocalDb,
        FullServiceView;
    CommandView() = delete;
    constexpr operator Name() const { return name_; }
    friend constexpr bool operator==(CommandView, CommandView) = default;

private:
    constexpr explicit CommandView(Name name) : name_(name) {}
    Name name_;
};
inline constexpr CommandView CommandView::Any{Name::Any};
inline constexpr CommandView CommandView::JobView{Name::JobView};
inline constexpr CommandView CommandView::MapView{Name::MapView};
inline constexpr CommandView CommandView::ViewOrSearch{Name::ViewOrSearch};
inline constexpr CommandView CommandView::UndoQueue{Name::UndoQueue};
inline constexpr CommandView CommandView::RedoQueue{Name::RedoQueue};
inline constexpr CommandView CommandView::JobOpen{Name::JobOpen};
inline constexpr CommandView CommandView::ViewOrLocalDb{Name::ViewOrLocalDb};
inline constexpr CommandView CommandView::FullServiceView{Name::FullServiceView};
enum CommandModes : unsigned { kFMMode = 1u, kAMMode = 2u, kTVMode = 4u, kAllModes = 7u };
// Modes joined stay modes, so a rule takes kFMMode | kTVMode as it takes one.
constexpr CommandModes operator|(CommandModes a, CommandModes b)
{
    return static_cast<CommandModes>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
// A rule has no default: every registration writes its state, view and modes,
// or names kAnyState where the command is meant to run whatever holds, so a
// key registered without a thought for its rule does not compile. Each part
// is named by its own type: a `{}` in its place (which would be the first
// state or view, or no mode at all) or a bare number gives the constructor no
// type to take, so it does not compile either. A rule is made only while
// compiling (its constructor is consteval): modes cast from a number that
// names none, or a bit no mode has, do not compile wherever the rule is
// written, a table built as the program starts as much as a constant. Its
// modes are read, never written: a rule copied into a variable cannot be
// given none at run time (a whole rule put in its place is made as any is).
struct CommandRule {
    CommandRule() = delete;
    template <class S, class V, class M>
        requires std::same_as<S, CommandState> && std::same_as<V, CommandView> && std::same_as<M, CommandModes>
    consteval CommandRule(S s, V v, M m) : state(s), view(v), modes_(NamedModes(m))
    {
    }
    CommandState state;
    CommandView view;
    constexpr unsigned Modes() const { return modes_; }

private:
    unsigned modes_;

    static consteval unsigned NamedModes(CommandModes m)
    {
        const auto bits = static_cast<unsigned>(m);
        if (bits == 0 || (bits & ~static_cast<unsigned>(kAllModes)) != 0)
            throw std::invalid_argument("a command rule names at least one program mode, and modes only");
        return bits;
    }
};
namespace commandrules {
// Runs and is enabled whatever holds, in every mode.
inline constexpr CommandRule kAnyState{CommandState::Always, CommandView::Any, kAllModes};
}  // namespace commandrules

// Whether the state holds with the job as it is (no view needed).
bool CommandStateHolds(CommandState state, bool jobOpen, bool jobMapLoaded);
// The one place a rule becomes an enabled state.
bool CommandRuleHolds(const CommandRule& rule, const EnableFacts& facts);
// The rule of a key of the command table (the main window's own and those
// the subsystems registered); nullopt for a key the table does not hold.
std::optional<CommandRule> BuiltinCommandRule(const QString& key);
