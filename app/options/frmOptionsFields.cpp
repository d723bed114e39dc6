/*
 * Lets the user pick and order the columns of a search or station table and writes the choice into
 * the column table held in memory. reload_array fills the two lists from that table, the buttons
 * then change only list items, and update_array copies the shown list back and asks for a grid
 * refresh. The tab and gProgramMode together select the table, and a caption links a list row to
 * its table entry. loading_ and busy_ keep the tab switch made during a fill from starting another
 * one.
 */
#include "app/options/frmOptionsFields.h"

#include "app/options/modOptionValues.h"

#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/database/SearchFields.h"
#include "app/jobview/modStationTables.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace fieldoptions {

// nullptr comes back only for the AM search table, so callers have to test the result. With
// stationTable set, a mode other than AM or TV gets the FM fields.
std::vector<DispField_Type>* TableFor(int mode, bool stationTable)
{
    if (stationTable)
        return &stationtables::FieldsOfMode(mode == ModeAM || mode == ModeTV ? mode : ModeFM);
    if (mode == ModeTV)
        return &searchfields::gTVDispFields();
    if (mode == ModeAM)
        return nullptr;   // the AM search results keep a fixed column list
    return &searchfields::gDispFields();
}

// Returns a reference so that other code can assign the function. Until then it is empty, and
// calling an empty std::function throws, which is why update_array tests it first.
std::function<void(int, bool)>& RefreshGrids()
{
    static std::function<void(int, bool)> refresh;
    return refresh;
}

// Capitals come before small letters: "call", "Zone", "Area" becomes "Area", "Zone", "call".
void SortCaptions(std::vector<QString>& captions)
{
    std::stable_sort(captions.begin(), captions.end(),
                     [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; });
}

}  // namespace fieldoptions

namespace {

// An empty name counts as a search caller, so a dialog opened without one starts on the search tab
// instead of closing itself.
bool IsSearchCaller(const QString& name)
{
    return name.isEmpty() || name == QLatin1String("frmDispData") || name == QLatin1String("frmSrchBasic") ||
           name == QLatin1String("frmMain") || name == QLatin1String("frmTVDispData");
}

bool IsStationCaller(const QString& name)
{
    return name == QLatin1String("frmDispJob") || name == QLatin1String("frmDispJobMap");
}

}  // namespace

frmOptionsFields::frmOptionsFields(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOptionsFields"));
    setWindowTitle(QStringLiteral("Search and Display Options"));
    TabStrip1 = new QTabBar;
    TabStrip1->addTab(QStringLiteral("Search Table"));
    TabStrip1->addTab(QStringLiteral("Station Table"));
    List_notdisp = new QListWidget;
    List_disp = new QListWidget;
    for (auto* l : {List_notdisp, List_disp}) {
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
        l->setMinimumWidth(150);
    }
    // The position in this list is the action number that cmdButton_Click switches on and that the
    // layout below uses, so captions cannot be reordered alone.
    const char* captions[] = {"Apply",      "Cancel",     "OK",        "Move Down",  "  Move  Up",
                              "<---- Remove from Display List", "Add to Display List ---->",
                              "Clear All",  "Select All", "Clear All", "Select All"};
    for (int i = 0; i < 11; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(captions[i]));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] { cmdButton_Click(i); });
        cmdButton.push_back(b);
    }
    cmdButton[2]->setDefault(true);

    auto* middle = new QGridLayout;
    middle->addWidget(cmdButton[10], 0, 0);
    middle->addWidget(cmdButton[9], 1, 0);
    middle->addWidget(cmdButton[8], 0, 1);
    middle->addWidget(cmdButton[7], 1, 1);
    middle->addWidget(cmdButton[6], 2, 0, 1, 2);
    middle->addWidget(cmdButton[5], 3, 0, 1, 2);
    middle->addWidget(cmdButton[4], 4, 1);
    middle->addWidget(cmdButton[3], 5, 1);
    middle->setRowStretch(6, 1);
    auto* lists = new QHBoxLayout;
    auto* hiddenCol = new QVBoxLayout;
    hiddenCol->addWidget(new QLabel(QStringLiteral("Don't Display")));
    hiddenCol->addWidget(List_notdisp);
    auto* shownCol = new QVBoxLayout;
    shownCol->addWidget(new QLabel(QStringLiteral("Display")));
    shownCol->addWidget(List_disp);
    lists->addLayout(hiddenCol);
    lists->addLayout(middle);
    lists->addLayout(shownCol);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cmdButton[2]);
    bottom->addWidget(cmdButton[1]);
    bottom->addWidget(cmdButton[0]);
    auto* all = new QVBoxLayout(this);
    all->addWidget(TabStrip1);
    all->addLayout(lists);
    all->addLayout(bottom);
    connect(TabStrip1, &QTabBar::currentChanged, this, &frmOptionsFields::TabStrip1_Click);
    resize(494, 448);   // 7410 by 6720 twips

    // An empty target makes reload_array take the caller from gCallingForm. The tab signal is
    // already connected, but loading_ mutes it while the starting tab is set.
    targetForm_.clear();
    cmdButton[0]->setEnabled(Globals().gCallingForm == QLatin1String("frmMain"));
    reload_array();
    optionvalues::EnterWindow(this, "frmOptionsFields");
}

std::vector<DispField_Type>* frmOptionsFields::Table() const
{
    return fieldoptions::TableFor(Globals().gProgramMode, TabStrip1->currentIndex() == 1);
}

QStringList frmOptionsFields::Shown() const
{
    QStringList out;
    for (int i = 0; i < List_disp->count(); ++i)
        out << List_disp->item(i)->text();
    return out;
}

QStringList frmOptionsFields::Hidden() const
{
    QStringList out;
    for (int i = 0; i < List_notdisp->count(); ++i)
        out << List_notdisp->item(i)->text();
    return out;
}

// Apply and OK need at least one shown column. The AM search tab has no table, so switching to it
// empties the list and turns both off.
void frmOptionsFields::Enable()
{
    const bool any = List_disp->count() > 0;
    cmdButton[0]->setEnabled(any);
    cmdButton[2]->setEnabled(any);
}

// The target has to be named before the reload, because reload_array sets the tab from it and
// would switch back with the old name. The lists are refilled from the new table, so moves not yet
// applied are dropped.
void frmOptionsFields::TabStrip1_Click()
{
    if (loading_)
        return;
    if (TabStrip1->currentIndex() == 0)
        targetForm_ = Globals().gProgramMode == ModeTV ? QStringLiteral("frmTVDispData") : QStringLiteral("frmDispData");
    else
        targetForm_ = QStringLiteral("frmDispJobMap");
    reload_array();
    Enable();
}

void frmOptionsFields::reload_array()
{
    // Both flags are reset after the catch block, so an error during the fill does not leave the
    // dialog locked.
    if (busy_)
        return;
    busy_ = true;
    loading_ = true;
    try {
        List_disp->clear();
        List_notdisp->clear();
        if (targetForm_.isEmpty())
            targetForm_ = Globals().gCallingForm;
        if (IsSearchCaller(targetForm_)) {
            TabStrip1->setCurrentIndex(0);
        } else if (IsStationCaller(targetForm_)) {
            TabStrip1->setCurrentIndex(1);
        } else {
            valid_ = false;
            // This can run inside the constructor, before the window is shown, so the timer puts
            // the reject off until the event loop runs.
            QTimer::singleShot(0, this, &QDialog::reject);
        }
        const auto* table = valid_ ? Table() : nullptr;
        if (table) {
            // Shown columns in order of their numbers; entries that share a
            // number or follow a gap keep their table order, so no shown
            // column is lost and the next Apply numbers them 0, 1, 2 ...
            std::vector<size_t> shown;
            std::vector<QString> hidden;
            for (size_t i = 0; i < table->size(); ++i) {
                if ((*table)[i].Disp)
                    shown.push_back(i);
                else
                    hidden.push_back((*table)[i].Caption);
            }
            // DispOrdr values 5, 2, 2 at table indexes 0, 1, 2 give the order 1, 2, 0.
            std::stable_sort(shown.begin(), shown.end(),
                             [table](size_t a, size_t b) { return (*table)[a].DispOrdr < (*table)[b].DispOrdr; });
            for (size_t i : shown)
                List_disp->addItem((*table)[i].Caption);
            fieldoptions::SortCaptions(hidden);
            for (const QString& c : hidden)
                List_notdisp->addItem(c);
        }
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("frmOptionsFields:reload_array:1", show, std::current_exception());
    }
    loading_ = false;
    busy_ = false;
}

// Clearing every Disp flag first is what hides the removed columns. A hidden field keeps its old
// DispOrdr, which reload_array ignores while Disp is false.
void frmOptionsFields::update_array()
{
    try {
        auto* table = Table();
        if (!table)
            return;
        for (auto& f : *table)
            f.Disp = false;
        int k = 0;
        for (const QString& caption : Shown()) {
            const auto at = std::find_if(table->begin(), table->end(),
                                         [&caption](const DispField_Type& f) { return f.Caption == caption; });
            // A caption without a table entry uses up no number: for B, X, A with X unknown, B
            // gets 0 and A gets 1.
            if (at == table->end())
                continue;
            at->Disp = true;
            at->DispOrdr = k++;
        }
        if (fieldoptions::RefreshGrids())
            fieldoptions::RefreshGrids()(Globals().gProgramMode, TabStrip1->currentIndex() == 1);
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("frmOptionsFields:update_array:1", show, std::current_exception());
    }
}

void frmOptionsFields::cmdButton_Click(int index)
{
    try {
        auto selected = [](QListWidget* l) {
            std::vector<int> rows;
            for (int i = 0; i < l->count(); ++i)
                if (l->item(i)->isSelected())
                    rows.push_back(i);
            return rows;
        };
        // Texts are gathered from the top so that they arrive in list order, but rows are removed
        // from the bottom so that the indexes still to visit do not shift. takeItem hands the item
        // to the caller, hence the delete.
        auto move = [this](QListWidget* from, QListWidget* to) {
            std::vector<QString> moved;
            for (int i = 0; i < from->count(); ++i)
                if (from->item(i)->isSelected())
                    moved.push_back(from->item(i)->text());
            if (moved.empty())
                return;
            for (int i = from->count() - 1; i >= 0; --i)
                if (from->item(i)->isSelected())
                    delete from->takeItem(i);
            for (const QString& c : moved)
                to->addItem(c);
            // The hidden list is rebuilt in sorted order after an arrival; the shown list has the
            // user's order, so new columns go to its end.
            if (to == List_notdisp) {
                std::vector<QString> all;
                for (int i = 0; i < to->count(); ++i)
                    all.push_back(to->item(i)->text());
                fieldoptions::SortCaptions(all);
                to->clear();
                for (const QString& c : all)
                    to->addItem(c);
            }
        };
        switch (index) {
        case 0:
            update_array();
            break;
        case 1:
            Globals().gCallingForm.clear();
            reject();
            break;
        case 2:
            update_array();
            accept();
            break;
        case 3:
        case 4: {
            const auto rows = selected(List_disp);
            const int n = List_disp->count();
            if (n < 2 || rows.empty())
                return;
            const bool up = index == 4;
            // A selection touching the edge it would move towards stays put as a whole; otherwise
            // its separate rows would close up against each other.
            if ((up && rows.front() == 0) || (!up && rows.back() == n - 1))
                return;
            std::vector<QString> texts;
            // char and not bool, since std::swap cannot bind to the proxy elements of
            // std::vector<bool>.
            std::vector<char> sel;
            for (int i = 0; i < n; ++i) {
                texts.push_back(List_disp->item(i)->text());
                sel.push_back(List_disp->item(i)->isSelected());
            }
            // Starts at the end the rows move towards, so each selected row steps once: A B C D
            // with C and D selected goes to A C B D, then A C D B. From the other end, a row would
            // be met again and carried all the way.
            if (up) {
                for (int i = 1; i < n; ++i)
                    if (sel[i]) {
                        std::swap(texts[i], texts[i - 1]);
                        std::swap(sel[i], sel[i - 1]);
                    }
            } else {
                for (int i = n - 2; i >= 0; --i)
                    if (sel[i]) {
                        std::swap(texts[i], texts[i + 1]);
                        std::swap(sel[i], sel[i + 1]);
                    }
            }
            for (int i = 0; i < n; ++i) {
                List_disp->item(i)->setText(texts[i]);
                List_disp->item(i)->setSelected(sel[i]);
            }
            Enable();
            break;
        }
        case 5:
            if (selected(List_disp).empty())
                return;
            move(List_disp, List_notdisp);
            Enable();
            break;
        case 6:
            if (selected(List_notdisp).empty())
                return;
            move(List_notdisp, List_disp);
            Enable();
            break;
        case 7:
        case 8:
        case 9:
        case 10: {
            QListWidget* l = index <= 8 ? List_disp : List_notdisp;
            const bool on = index == 8 || index == 10;
            for (int i = l->count() - 1; i >= 0; --i)
                l->item(i)->setSelected(on);
            break;
        }
        default:
            break;
        }
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("frmOptionsFields:cmdButton_Click:1", show, std::current_exception());
    }
}

// accept() and reject() both end here, so LeaveWindow runs for either one, before QDialog::done
// hides the window.
void frmOptionsFields::done(int result)
{
    optionvalues::LeaveWindow(this, "frmOptionsFields");
    QDialog::done(result);
}
