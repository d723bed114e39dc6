#pragma once
// The crawl's judge of one window, callable on any window shown: what the
// walk through the program's windows looks for, and what the judge's own
// tests plant in small windows of their own to see it found by name. Each
// judgement gives back its faults, one line each naming the window, the
// control and the input; the caller fails on them.

#include <QString>
#include <Qt>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

class QAbstractButton;
class QAction;
class QLineEdit;
class QTimer;
class QWidget;

namespace crawljudge {

// Every queued event handled, within a bound.
void Drain();

// Every input a user gives the window's controls. Tab and Shift+Tab round
// the window; on every control that takes the focus Up, Down, Left, Right,
// Page Up, Page Down, Home, End, Space, Return, Delete, Backspace, Escape, F1
// and Shift+F10 (a multi-line box the user types into, which holds the
// job's texts, only those that move through its text, with Ctrl+Home and
// Ctrl+End: a key that changes its text is named and the text given back;
// a tab strip the keys moved off its tab clicked back to it, so the page it
// showed keeps its controls shown for their keys);
// the wheel up and down over every slider, spin box, combo
// box, list and scroll area, with and without the focus; a right-click on
// every control and on a list's first, middle and last rows (each item of a
// context menu it brings taken once, those that take away what the user
// made left); a double-click on those rows; a character typed in each box
// at a cursor inside its text and taken out again by Backspace; a click on
// each choice not chosen, and on the one chosen before. After each: no event handed
// round without end (a handler that sends its event to itself is stopped
// after a bound and named), each window the input opened closed again (a
// second copy of a window an input on the same control opened before, the
// first still alive, named), each control's value its own (a slider within
// its range, a list's current row one it holds). Return and Escape that reach the window itself are held
// back (the window's default button and its closing are the walk's own
// steps), and so are Space and Return on a button (its click; a tick is
// given Space twice, turned and turned back, as the user turns it).
// `walkedElsewhere` names the menu items the caller runs as steps of their
// own (the main window's commands, in the walk's order): left here.
QStringList JudgeInput(QWidget* window, const QString& where,
                       const std::function<bool(const QAction*)>& walkedElsewhere = {});

// The keys reach a list, table or tree as the user gives them: its rows said
// (a "[ keys on  ]" line each), its first row clicked so that a current row
// is set, the focus on it. Those that held no row when the last JudgeInput
// pressed its keys on them, by "<window class>/<control name>": the caller
// fills them first by the window's own action or names why they stay empty.
std::vector<QString> EmptyListsKeyed();

// The input JudgeInput is giving (window, control, input and the menu item
// taken), as a line for a handler of a signal that ends the process ("" when
// none is under way). SayInputOnDeath installs such a handler: a crash, an
// abort or a division by zero from now on writes it before the process dies.
const char* InputUnderWay();
void SayInputOnDeath();

// What the user's study holds beyond the window's controls, by name (the
// stored settings, the job's changed mark), as texts to compare: a wheel
// turned over a control without the focus must leave each as it was, and the
// control's value too. Set once by the caller; without it only the value is
// judged.
void SetStudyState(std::function<std::map<QString, QString>()> state);

// The records the user made that the windows show or edit (markers,
// polygons, contours, stations), counted by kind, and the questions the
// program has asked so far: after each input JudgeInput gives, a count
// lower with no question asked and no window opened is a fault naming the
// input and the kind. Set once by the caller; without it records are not
// judged.
//
// After each input JudgeInput also judges: the window keeps its title; the
// application's focus and active window stay in the window (or in one the
// input opened); no other tick or choice of the window turns with the
// control given the input (those of one exclusive set aside), and where
// that control sets a value (a tick, a choice, a combo box, a spin box, a
// box), no other combo box, spin box or editable box changes its value
// with it, unless it declares it follows that control
// (linkedcontrols::DeclareFollows; a control hidden, disabled or read only
// shows what the window makes of the others and is not judged, a box's
// number written otherwise is the same value, and a box left empty by the
// keys before holds none to keep); a spin box's
// or slider's range stays a range, Up, Down, Page Up and Page Down move its
// value their way or leave it at the end it was at, and the wheel moves it
// its way or not at all;
// in a window with a Cancel, no key, click or wheel on a control changes
// the study (SetStudyState), which Cancel could not give back;
// the input's own effect on its control is what Qt's contract says that
// kind of control does (an input that asked a question or opened a window
// aside): a character typed, Backspace and Delete change a box's text at
// the cursor as Qt's line edit does (its validator and length heeded); an
// arrow or page key steps a spin box or slider by its single or page step
// (a spin box's page ten single steps) within its range, Home and End take
// a slider to its ends; Space turns a tick to its next state; a click on a
// choice checks it and leaves none other of its exclusive set checked; the
// wheel over a list, text area or scroll area scrolled to its middle moves
// its vertical bar its way, and leaves a list's current row where it was.
void SetRecordCounts(std::function<std::map<QString, long>()> counts, std::function<long()> asked);
// (A kind may carry its scope in brackets at the end of its name, "the
// job's station rows (about 40.5826 -96.6211 within 30 km)": an input that
// moves the scope lists other records, and the kind under the scope before
// it, no longer counted, is not taken as gone. A kind without a scope that
// is no longer counted is gone whole.)
// Whether the program has finished what an input started (no rebuild of a
// list it asked for still waiting on its timer, no task still running):
// the records are counted, before an input and after it, once it says so,
// within a bound, so that a rebuild one input started is not taken as the
// next one's doing.
void SetProgramIdle(std::function<bool()> idle);
// What that says now (idle where none was set).
bool ProgramIdleNow();

// A window with a Cancel closed (by Esc, its title bar or its Cancel) gives
// up what was done in it: the study changed since `studyBefore` is a fault
// naming `what` (the window and the input) and what changed, both ways
// (a setting changed, added or taken away), and `since`, what the study
// before is as of. EscFault judges this itself, and so does JudgeInput of
// an input that closes the window.
QString CancelKeptFault(const QString& what, const std::map<QString, QString>& studyBefore, bool cancels,
                        const QString& since = {});
bool CancelsOnClose(const QWidget* window);

// What a window's Cancel, Esc or title-bar close is to leave: the study as
// the window (one with a Cancel) was shown, with what was under way as it
// opened done (taken again as the first input reaches the program, or as it
// closes), not as it was just before it closed; where an accepting action was done since (a click on a button
// other than Cancel or Close, a menu item, or of JudgeInput's: a Return in a
// box, a double-click on a row, a context menu's item, a control that stores
// as it moves by design; ReturnAppliesOnce's Returns), as that action left
// it, taken as the action ends and again as the next input reaches the
// program or the window is closed (what the action does a moment later is
// the action's). WatchCancelBaselines, called once before the windows to judge are
// made, watches their showing and the clicks; a window shown before it, or
// without a Cancel, has the study as it is now (`since` says which).
void WatchCancelBaselines();
std::map<QString, QString> CancelBaseline(const QWidget* window, QString* since = nullptr);

// A wheel turned over a spin box, combo box or slider without the focus that
// changed its value or the study: the control, the wheel and what changed.
// (JudgeInput turns the wheel and judges this itself.)
QString WheelWithoutFocusFault(const QString& where, const QWidget* control, const QString& wheel,
                               const QString& valueBefore, const std::map<QString, QString>& studyBefore);
// The value a wheel turns, as text ("" for a control the wheel does not turn).
QString WheelValue(const QWidget* control);
std::map<QString, QString> StudyNow();

// Tab leaves every multi-line box that is not for tabbed text: each box
// focused and given a Tab must lose the focus and gain no TAB; a fault names
// the window and the box. The box's text is given back as it was.
QStringList TabLeavesBoxes(QWidget* window, const QString& where);

// Tab and Shift+Tab leave every list, table and tree of the window that Tab
// reaches, for another control: each given the focus on its first row and
// each key; a view that keeps the focus (moving from cell to cell) is a
// fault naming the window, the view and the key. A view that is the only
// control Tab reaches has nowhere to hand it and is not judged. Its current
// row is given back as it was.
QStringList TabLeavesItemViews(QWidget* window, const QString& where);

// The window that opened others holds the keys again once they have closed:
// the application's active window is `opener` (waited for within a bound:
// the window manager answers in its own time) with the focus on `focus`
// where that is still shown and enabled. A fault names the opener, the
// windows closed (`closed`) and the window or control that holds the keys.
// No window of the program holding them is said in `unjudged`, no fault:
// the walk's input reaches the program without the window system, which
// then weighs the program's asking for the keys against no user's input.
QString KeysBackFault(const QWidget* opener, const QWidget* focus, const QString& closed, const QString& where,
                      QString* unjudged = nullptr);

// Space and Return on every push button of the window the keyboard reaches
// press it: each pressed by each key with its signals held and its press
// seen as a check it is given for the moment (so nothing the button does is
// done), then put back as it was. A key taken on its way (by a handler of
// the window or the whole program) is a fault naming the window, the button
// and the key.
QStringList KeysPressButtons(QWidget* window, const QString& where);

// A dialog's default button is one it chose: a dialog that chose none by
// the time it is first shown has its first automatic-default button (or the
// first such button the focus reaches) made the default by Qt, and Return
// presses a button no one chose for it ("Add...", "Browse", "Delete").
// WatchDefaultButtons, called once before the windows to judge are made,
// notes at each dialog's first showing whether it chose one; a dialog
// shown before it is not judged. A dialog with no default at all (Return
// presses only the focused button) chose that. The fault names the window
// and the button Return presses, unless `left` names the window's class
// (then its reason is given back in `leftWhy`, no fault).
void WatchDefaultButtons();
const std::map<QString, QString>& DefaultsLeftToQt();
QString DefaultButtonFault(const QWidget* window, const QString& where, QString* leftWhy = nullptr,
                           const std::map<QString, QString>& left = DefaultsLeftToQt());

// The windows Esc leaves open by design, by class, and why (the main
// window, the job's panels that stay open while the job is).
const std::map<QString, QString>& KeptOpenByEsc();

// Esc as a user presses it: to the control holding the window's focus (the
// window itself when none holds it), and it must close
// the window. A window it leaves open is a fault naming the window and the
// control, and the window's Cancel or Close where it has one, unless `kept`
// names its class (then the reason is given back in `keptWhy`, no fault); a
// window with a Cancel or Close fails whatever `kept` says. A window it
// closes gives up what it would have applied: one with a Cancel gives back
// the study as Cancel does; in one without, the study just before the Esc
// is as it was after it (a change is named with what changed).
QString EscFault(QWidget* window, const QString& where, QString* keptWhy = nullptr,
                 const std::map<QString, QString>& kept = KeptOpenByEsc());

// Return in a box applies the window's action once, as a press of the
// button it stands for does: for each box of the window, what `made` counts
// (the rows, contours and records the program holds) after one Return is
// compared with what one press of the button the Return pressed makes; a
// Return that makes more (the action applied on the key's press and again
// on its release) is a fault naming the box and both counts. A Return that
// closes the window is left to the walk's own OK step.
QStringList ReturnAppliesOnce(QWidget* window, const QString& where, const std::function<long()>& made);

// Return in each box of the window (a text, number or spin box, a combo box,
// a tick or choice) as the user types it there, and what it pressed: every
// push button of the window held (its press seen as a check it is given for
// the moment, so nothing it does is done) and the box's own signals held.
// A Return that pressed a button whose caption destroys (CaptionDestroys) is
// a fault naming the window, the box and the button, whether the window
// chose that button as its default or Qt made it so.
QStringList ReturnPressesNoDestroyer(QWidget* window, const QString& where);

// The judge's own rule of a button that destroys, taken from what the user
// reads, never from the program's: the verbs the desktops' guidelines give
// for a destructive action (by lower case, each with where it comes from),
// and whether a caption's verb, its first word written in letters, is one.
const std::map<QString, QString>& DestroyingVerbs();
bool CaptionDestroys(const QString& caption);

// A tick, option or combo box of a settings window that shows a stored flag
// (it names the flag by storedflags::kControlProperty): its control, its
// caption (a combo box's entry shown), the flag's name ("!" at its end where
// the control shows the flag's opposite) and whether it is ticked (a combo
// box's entry 1).
struct StoredTick {
    QString control;
    QString caption;
    QString flag;
    bool ticked = false;
};
// The stored ticks of the window the user can reach (shown and enabled): a
// check box or option button by its tick, a combo box showing a flag by its
// entry (0 off, 1 on); or those among the controls `reached`.
std::vector<StoredTick> StoredTicks(const QWidget* window);
std::vector<StoredTick> StoredTicks(const QWidget* window, const std::set<const QWidget*>& reached);
// The controls to click to turn each stored flag of the window over once: a
// check box itself, of a choice the button of the pair not chosen now.
std::vector<QAbstractButton*> TickTogglers(const QWidget* window);
// What the program's one reader of each flag takes now, against the ticks
// chosen before the window's OK: one fault per tick the program takes
// otherwise, naming the window, the control, the flag and its stored text.
QStringList TickTakenFaults(const QString& where, const std::vector<StoredTick>& chosen);
// The ticks the window shows on opening again against those chosen: one
// fault per tick shown otherwise.
QStringList TickShownFaults(const QString& where, const std::vector<StoredTick>& chosen,
                            const std::vector<StoredTick>& shownAgain);

// A stored choice a settings window shows (it names the choice by
// storedflags::kChoiceProperty: a combo box by the choice's name, each option
// button of a group by "<name>=<value>"): the control showing it (the combo,
// or the button chosen), its caption, the choice's name and the value shown
// (nullopt: none of the group's buttons chosen, or a combo's entry beyond
// the choice's values).
struct StoredChoice {
    QString control;
    QString caption;
    QString choice;
    std::optional<int> value;
};
// The stored choices of the window the user can reach, or those among the
// controls `reached`.
std::vector<StoredChoice> StoredChoices(const QWidget* window);
std::vector<StoredChoice> StoredChoices(const QWidget* window, const std::set<const QWidget*>& reached);
// Picks another value of each stored choice as the user does (the combo's
// next entry, the group's next button), so OK stores a choice not stored
// before, or (given `back`) the value each choice showed there; returns
// what was picked, "<control>: <caption>" each.
QStringList PickOtherChoices(QWidget* window, const std::vector<StoredChoice>* back = nullptr);

// The controls the user can reach on the page the window shows and on every
// page reached by turning its tabs (nested too, each tab clicked as the
// user clicks it), the tabs clicked back to those shown before.
std::set<const QWidget*> ReachedOnEveryPage(QWidget* window);
// On every page the user reaches, each stored flag turned over once (its
// check box clicked, the option of the pair not chosen, a combo box showing
// it picked to its other entry, `activated` emitted) and another value of
// each stored choice picked as PickOtherChoices picks it; the window is left
// on the last page turned to, whose OK the user presses. Returns what was
// turned, "<control>: <caption>" each.
QStringList TurnOverOnEveryPage(QWidget* window, const std::vector<StoredChoice>* back = nullptr);
// What the program's one reader of each choice takes now against the
// choices shown at OK: one fault per choice taken otherwise, naming the
// window, the control, the choice and its stored text.
QStringList ChoiceTakenFaults(const QString& where, const std::vector<StoredChoice>& chosen);
// The choices shown on opening again against those chosen.
QStringList ChoiceShownFaults(const QString& where, const std::vector<StoredChoice>& chosen,
                              const std::vector<StoredChoice>& shownAgain);

// The check boxes, option buttons and combo boxes of a settings window the
// user can reach that name neither a stored flag or choice nor the mark of
// one nothing keeps (storedflags::kKeptByNothing): what they show cannot be
// compared with what the program takes. One fault each, naming the window,
// the control and its caption. An editable combo box whose text is declared
// a number box is a box of typed numbers, judged as one.
QStringList UnnamedChoices(const QWidget* window, const QString& where);
// The same among the controls `reached` (ReachedOnEveryPage).
QStringList UnnamedChoices(const QWidget* window, const QString& where, const std::set<const QWidget*>& reached);

// Controls drawn one over another: any two shown controls of the window,
// whatever their parents, whose seen rectangles meet where neither is
// inside the other nor a frame that wholly covers the other (a meeting of
// up to 4 pixels, the rounding of a place given in twips and a frame's
// border, aside). A label drawing only its background (a colour's sample)
// is drawn. Qt's own composite controls (a spin box's edit, a scroll area's
// bars) and a stacked layout's pages are theirs to lay out and are not
// judged inside.
QStringList Overlaps(const QWidget* window, const QString& where);

// What the program holds at a moment: every top-level widget and every live
// repeating timer of the application and its top-level widgets.
struct Alive {
    std::set<const QWidget*> windows;
    std::set<const QTimer*> timers;
};
Alive AliveNow();

// What came since `before` and is still there: every top-level widget,
// whatever its class or parent, and every live repeating timer, whichever
// control owns it; Qt's own helpers (QtHelpers) aside, and those `kept`
// names by class with their reason (said, not failed). `ignored` are
// windows the caller owns (the job's windows), with their pop-ups and the
// timers of their controls; a dialog of theirs is not theirs.
QStringList Leftovers(const Alive& before, const std::map<QString, QString>& kept,
                      const std::set<const QWidget*>& ignored = {});

// Qt's own top-level helpers, by class, and why they are not the program's
// leftovers.
const std::map<QString, QString>& QtHelpers();

// The numbers a box takes as the judge holds them: the FCC form's limits or
// the physical ones, whatever the window declares.
struct Range {
    double least = 0;
    double most = 0;
    bool aboveLeast = false;
    bool whole = false;
    const char* why = "";
};

// The judge's own ranges, by the caption a box carries.
const std::map<QString, Range>& Ranges();

// Boxes that hold a name, a path or a text, where any text is what the user
// means, by "<window class>/<box key>", and why.
const std::map<QString, QString>& TextBoxes();

// The range the judge holds for `box`, by its caption (its declared one,
// else the label beside it).
std::optional<Range> RangeOf(const QLineEdit* box);

// Every editable line edit of the window is in Ranges() or TextBoxes(): a
// box in neither is a fault naming the window and its caption, whatever the
// window declares for it (a declaration is what is judged, never the
// judge). A box that declares a range declares the judge's: a fault names
// the box, its caption and both ranges.
QStringList RangeFaults(const QWidget* window, const QString& where);

// The caption the user reads beside the box: its declared caption, else the
// label to its left, the heading above it, or the frame that holds it alone.
QString CaptionOf(const QLineEdit* e);
// A box's key: its name, else its frame's and its place among the boxes.
QString KeyOf(const QLineEdit* e);
// The window's class, or, for a plain widget or dialog, its name.
QString ClassOf(const QWidget* window);

}  // namespace crawljudge
