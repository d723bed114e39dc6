// ContourManagerCore: what the FM, TV and AM contour managers share, written
// once. The core owns the skeleton: the group tabs, the record grid and its
// selection, the pop-up menu and its record and group states, the field-units
// switch, the window's place and column widths, the keys, and the record and
// group commands (hide/highlight/copy/paste/delete, add/rename/remove group)
// with their prompts and messages. Each service's window derives from it and
// supplies what really differs: its records and columns, its levels, its
// group store and its engine calls, through the virtual functions below.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class QGroupBox;
class QHBoxLayout;
class QMenu;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabBar;
class QTableWidget;

class ContourManagerCore : public QWidget {
    Q_OBJECT
public:
    // A grid column's width setting: its key and its default in twips.
    struct ColumnWidth {
        const char* key;
        const char* def;
    };
    // What a window is called and how its grid is kept.
    struct Frame {
        const char* formName;              // the registry's name, also the error-trap object
        const char* title;                 // the caption
        int minWidthTw;                    // the smallest width, twips
        int gridRows;                      // the empty grid's rows
        Qt::ContextMenuPolicy gridMenu;    // how the grid's menu is asked for
        const char* columnSection;         // the settings section of the column widths
        std::array<ColumnWidth, 5> columns;
        double shareW, shareH;             // the first size, as shares of the screen
        int fieldUnits;                    // the levels' first unit (0 dB(uV/m), 1 mV/m)
        // The grid's columns widened to what they show after each refill.
        bool fitColumns = false;
        bool leftHeaders = true;   // the column captions aligned left, else centred
        // A refill keeps the grid's rows (and the selection on them) instead
        // of starting again from one.
        bool keepRows = false;
    };

    // A group as the commands see it.
    struct GroupState {
        bool exists = false;
        bool empty = true;
        bool deleted = false;   // the "Deleted" group
        int groups = 0;         // how many groups the job has
        QString name;
        // An existing group of that name (the "Deleted" one known by its name).
        static GroupState Of(const QString& name, bool empty, int groups);
        // The current group (a pointer, null for none) of a store keeping
        // its groups in a keyed collection, and that collection's names.
        template <class Group, class Groups>
        static GroupState OfCurrent(const Group& current, const Groups& groups)
        {
            return current ? Of(current->Name, current->Count() == 0, groups.Count()) : GroupState{};
        }
        template <class Groups>
        static QStringList NamesOf(const Groups& groups)
        {
            QStringList names;
            for (const auto& e : groups)
                names << e.item->Name;
            return names;
        }
    };
    // The service's record store where the window's state plays no part: the
    // engine's current record following the grid, whether it names a record,
    // the grid's stale flag (true, and cleared, when stale), the records of
    // the current group, the current group and the groups' names in tab order.
    struct StoreCalls {
        void (*noteRow)(int) = nullptr;
        bool (*hasRecord)() = nullptr;
        bool (*takeRefresh)() = nullptr;
        int (*count)() = nullptr;
        GroupState (*group)() = nullptr;
        QStringList (*groupNames)() = nullptr;
    };
    // A store's group names in tab order, each read by `name`.
    template <class Groups, class Name>
    static QStringList NamesOf(const Groups& groups, Name name)
    {
        QStringList names;
        for (const auto& g : groups)
            names << name(g);
        return names;
    }

    // Selected rows (1-based, lower and higher) and the current row.
    int Row() const;
    virtual void SelectRows(int lo, int hi);
    virtual std::pair<int, int> SelectedRange() const;

    // The grid's, the tabs' and the pop-up menu's commands, named as the
    // window's handlers; a service with commands of its own overrides them.
    virtual void mnuContourEdit_Click();
    virtual void mnuContourMultiEdit_Click() {}
    virtual void mnuContourCenter_Click();
    virtual void mnuContourHide_Click();
    virtual void mnuContourHighlight_Click();
    virtual void mnuContourCopy_Click();
    virtual void mnuContourPaste_Click();
    virtual void mnuContourDelete_Click();
    virtual void mnuGroupAdd_Click();
    virtual void mnuGroupRename_Click();
    virtual void mnuGroupRemove_Click();
    virtual void TabStrip1_Click();
    virtual void ResetToTab1();
    virtual void optFieldU_Click(int index);
    void MSFlexGrid1_MouseDown(Qt::MouseButton button);
    void MSFlexGrid1_DblClick() { mnuContourEdit_Click(); }
    void TabStrip1_MouseDown(Qt::MouseButton button);
    // "Group_N": the first such name no group has.
    QString DefaultGroupName() const;
    static QString FreeGroupName(const QStringList& names);

    // The inserts and "Options" every manager has ("Table" and "Manual" not
    // in the AM window); their clicks go to the service's handlers.
    virtual void cmdAddShorts_Click() {}
    virtual void cmdAddCenter_Click() {}
    virtual void cmdOptions_Click() {}
    QPushButton* cmdAddShorts = nullptr;
    QPushButton* cmdAddCenter = nullptr;
    QPushButton* cmdAll = nullptr;
    QPushButton* cmdUserDefined = nullptr;
    QPushButton* cmdOptions = nullptr;

    QTabBar* TabStrip1 = nullptr;
    QTableWidget* MSFlexGrid1 = nullptr;
    std::array<QRadioButton*, 2> optFieldU{};
    QPushButton* cmdQuit = nullptr;
    QStatusBar* StatusBar1 = nullptr;   // not in the TV window
    QMenu* mnuPUContour = nullptr;
    QAction* mnuContourEdit = nullptr;
    QAction* mnubar1 = nullptr;               // not in the TV menu
    QAction* mnuContourMultiEdit = nullptr;   // not in the AM menu
    QAction* mnuContourCenter = nullptr;
    QAction* mnuContourHide = nullptr;        // not in the TV menu
    QAction* mnuContourHighlight = nullptr;
    QAction* mnuBar2 = nullptr;               // not in the TV menu
    QAction* mnuContourCopy = nullptr;
    QAction* mnuContourPaste = nullptr;
    QAction* mnuContourDelete = nullptr;
    QAction* mnuGroupAdd = nullptr;
    QAction* mnuGroupRename = nullptr;
    QAction* mnuGroupRemove = nullptr;

    bool IsUnloaded() const { return unloaded_; }
    void StartUp() { Form_Load(); }
    // "Close": the map redrawn, the main window shown, the manager hidden.
    virtual void cmdQuit_Click();

protected:
    ContourManagerCore(QWidget* parent, const Frame& frame);

    // ---- what a service supplies to the shared record and group commands ----
    // (A service with commands of its own keeps the defaults: nothing, none.)
    StoreCalls store_;
    void NoteCurrentRow(int row) const;
    bool HasRecord() const;
    virtual bool HasCopies() const { return false; }
    // Refills the grid (the service's change flag set first).
    virtual void Refill() {}
    // The engine's calls where the services' stores have one shape: on rows
    // lo..hi of the current group, and on the groups (Rename from, to).
    struct EngineCalls {
        void (*hide)(int, int) = nullptr;
        void (*highlight)(int, int) = nullptr;
        void (*moveToDeleted)(int, int) = nullptr;
        void (*deleteForGood)(int, int) = nullptr;
        void (*addGroup)(const QString&) = nullptr;
        void (*renameGroup)(const QString&, const QString&) = nullptr;
        void (*removeGroup)() = nullptr;
    };
    EngineCalls calls_;
    // The copies, kept in the service's own record type: copy rows lo..hi
    // (lo > hi forgets them), or paste them into the current group.
    virtual void CopyRows(int /*lo*/, int /*hi*/) {}
    virtual void PasteRows() {}
    GroupState CurrentGroup() const;
    QStringList GroupNames() const;
    // The current group chosen: Select one by name (false when there is
    // none), Settle on `name` after the tabs are rebuilt, or go to the First.
    enum class GroupChange { Select, Settle, First };
    virtual bool ChangeGroups(GroupChange /*what*/, const QString& /*name*/) { return false; }
    // ---- what a service supplies to the grid refill ----
    virtual QStringList Headers() const { return {}; }
    virtual void FillRow(int /*row*/) {}        // 1-based
    virtual int RowAfterRefill(int /*curRow*/, int /*n*/) const { return 0; }
    virtual void RepaintWhenShown() {}
    // The windows that go with the manager (editors, the contour at the mouse).
    virtual void CloseCompanions() {}
    // The current record's site, for "Center Here".
    virtual std::pair<double, double> CurrentRecordSite() const { return {0.0, 0.0}; }
    // The group and delete prompts where the services differ: the new
    // group's box title and whether "Group_N" is offered in it, the icon
    // style added to "Delete Contours?", and whether a cancelled delete
    // leaves the job unmarked.
    const char* addGroupTitle_ = "Create New Contour Group";
    bool proposeGroupName_ = true;
    int deleteStyle_ = 0;
    bool cancelledDeleteKeepsJob_ = false;
    // Why a typed name may not name a new group, or become the current
    // group's (`old`) name: the message and its box style; an empty message
    // refuses silently. Nullopt when it may.
    struct Refusal {
        QString message;
        int style = 0;
    };
    virtual std::optional<Refusal> AddRefusal(const QString& name) const;
    virtual std::optional<Refusal> RenameRefusal(const QString& old, const QString& name) const;
    // Shows a refusal's message (when it has one); true when there was a refusal.
    static bool Refused(const std::optional<Refusal>& r);
    // Whether the delete command acts on a selection starting at row `lo`.
    virtual bool DeleteReady(int /*lo*/) const { return HasRecord(); }
    // Opens the current record's editor (after any earlier one is closed).
    virtual void OpenEditor() {}
    // A key the window takes before its controls; true when taken.
    virtual bool KeyDown(int key, Qt::KeyboardModifiers mods);

    // ---- the skeleton's parts ----
    static QPushButton* Button(QWidget* parent, const char* caption, const char* tip, int widthTw = 1095);
    QGroupBox* FieldUnitsBox(QWidget* parent);
    // "Insert Record(s)": "Affected", the centre insert (`center`) and, where
    // `tableManual`, "Table" and "Manual"; and "Set:" with "Options".
    QGroupBox* InsertBox(QWidget* parent, const char* center, bool tableManual);
    QGroupBox* SetBox(QWidget* parent);
    // The window's layout: the tabs, the grid, then a row for the service's
    // controls (returned, to be filled at its front) with "Close" aligned
    // `closeAlign`, and the status bar when asked for.
    QHBoxLayout* Arrange(Qt::Alignment closeAlign, bool statusBar);
    // The pop-up menu. The full menu (FM, AM) has the separators, Hide/Show
    // and the key labels, and shows either its record items (a press on the
    // grid) or its group items (a right press on the tabs); the plain one
    // (TV) shows all its items at once.
    void BuildMenu(bool full, bool multiEdit);
    // Load: the window's place and columns, the first unit, the first tab;
    // Unload: the place and columns kept, the companions closed.
    void Form_Load();
    void Form_Unload();
    void closeEvent(QCloseEvent* event) override;
    // "Options": the service's options window, then the main window.
    void OpenOptions(const char* form, const char* what);
    // The window's place (a share of the screen the first time) and its grid's columns.
    void PlaceWindow();
    void SaveWindow();
    void LoadColumnWidths();
    void SaveColumnWidths();
    // The tabs rebuilt from the group names (each also the tab's data), the
    // current group's tab selected.
    void FillTabs(const QStringList& names, const QString& current);
    // The inserts', "Options"' and "Close"'s clicks, the field-units switch
    // and the tabs' choice; and (for the shared record commands) the grid's
    // presses, double clicks and keys.
    void ConnectControls();
    void ConnectGridMenu();
    // A grid row's text cells (bold/italic) and its colour cell.
    void SetCells(int row, const QStringList& texts, bool bold, bool italic);
    void SetColourCell(int row, const QString& text, int colour, bool italic);
    // The error trap with this window's name.
    void Trap(const char* procedure, bool ask = true);
    // Runs `body` inside the error trap.
    void Guard(const char* procedure, const std::function<void()>& body, bool ask = true);

    // Hide/Show or Highlight/Dim on the selected rows.
    void MarkRows(const char* procedure, void (*mark)(int, int));
    // ---- the shared refill ----
    void LoadGrid(int curRow);
    void SetTabs();
    // The modifier-free Del, Ctrl(+Shift)+C/V and Esc.
    enum class Key { Other, Delete, Copy, Paste, Escape };
    static Key Classify(int key, Qt::KeyboardModifiers mods);

    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    const Frame frame_;
    int fieldUnits_ = 0;
    bool settingTabs_ = false;
    int lastTab_ = -1;
    // Hide and Highlight keep the rows they marked selected.
    bool reselectAfterMark_ = false;
    // WindowActivate refills the grid (changes made while the window was away).
    bool refillOnActivate_ = true;
    bool unloaded_ = false;

private:
    // The full menu showing its record items (all disabled) or its group items (all enabled).
    void ShowMenuPart(bool records);
    std::vector<QAction*> records_;
    std::vector<QAction*> bars_;
    QAction* paste_ = nullptr;
    std::array<QAction*, 3> groupItems_{};
};

// The one instance of a manager window: loaded on first call, and only while
// the job map window is loaded (a manager belongs to the open job). `make`
// builds the window; its Form_Load runs once it is the instance.
bool ManagerMayLoad();
template <class Form>
QPointer<Form>& WindowSlot()
{
    static QPointer<Form> p;
    return p;
}
// The loaded instance; nullptr when none is, or it is being unloaded.
template <class Form>
Form* ManagerInstance()
{
    Form* f = WindowSlot<Form>().data();
    return f && !f->IsUnloaded() ? f : nullptr;
}
template <class Form, class Make>
Form* LoadManagerOnce(Make make)
{
    QPointer<Form>& slot = WindowSlot<Form>();
    if (slot && !slot->IsUnloaded())
        return slot.data();
    if (!ManagerMayLoad())
        return nullptr;
    Form* f = make();
    f->setAttribute(Qt::WA_DeleteOnClose);
    slot = f;
    f->StartUp();
    return f;
}
