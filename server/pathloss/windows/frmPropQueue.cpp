/*
 * Shows the job files of a queue folder in three lists and turns button presses into changes to
 * those files. reload_array fills queued_, held_ and the lists together; each queued or held line
 * carries the position of its entry, which SelectedQueued and SelectedHeld turn back into a
 * pointer. cmdButton_Click sends the buttons to methods that hold, requeue, delete, edit, add or
 * import jobs and then read the folder again. Moving a line works the other way round: the list
 * changes first, and update_array passes its order to RestampQueue.
 */
#include "server/pathloss/windows/frmPropQueue.h"
#include "server/pathloss/windows/ServerPlaces.h"

#include "platform/tools/FileTools.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "server/pathloss/CsvImport.h"
#include "server/pathloss/JobQueue.h"
#include "server/pathloss/windows/StatusWindows.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace fs = std::filesystem;

namespace pathloss {

namespace {

constexpr int kEntryRole = Qt::UserRole;  // the line's position in its job list

}  // namespace

// store is kept as a reference and must outlive the window. The lists are filled at the end, so a
// folder that cannot be listed already brings up its message here.
frmPropQueue::frmPropQueue(fs::path queue_folder, fs::path output_folder, QString client_app, SettingsStore& store,
                           TerrainOpener opener, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      queue_(std::move(queue_folder)),
      output_(std::move(output_folder)),
      clientApp_(std::move(client_app)),
      store_(store),
      opener_(std::move(opener))
{
    setObjectName(QStringLiteral("frmPropQueue"));
    setWindowTitle(QStringLiteral("Propagation Queue File Control"));
    // Follows the Button enum, since the array index is the button's number: captions[4] is "Raise
    // Priority" and RaisePriority is 4. A new button needs its place in both.
    static const char* captions[10] = {"About", "Cancel", "OK", "Lower Priority", "Raise Priority", "Delete",
                                       "Edit...", "Add New...", "Import...", "Queue / UnQueue"};
    for (int i = 0; i < 10; ++i) {
        cmdButton[i] = new QPushButton(QString::fromLatin1(captions[i]), this);
        cmdButton[i]->setAutoDefault(false);
        connect(cmdButton[i], &QPushButton::clicked, this, [this, i] { cmdButton_Click(i); });
    }
    cmdButton[OK]->setDefault(true);

    QFont fixed(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    auto list = [&](const char* name) {
        auto* l = new QListWidget(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setSelectionMode(QAbstractItemView::SingleSelection);
        l->setFont(fixed);
        l->setMinimumWidth(260);
        return l;
    };
    List_Hold = list("List_Hold");
    List_Queue = list("List_Queue");
    List_Running = list("List_Running");
    List_Running->setSelectionMode(QAbstractItemView::NoSelection);
    List_Running->setMaximumHeight(90);
    // A press in one list clears the other's selection. Queue / UnQueue looks at List_Queue first,
    // so a line left selected there would be unqueued in place of the held one just pressed.
    connect(List_Queue, &QListWidget::itemPressed, this, [this] { List_Hold->clearSelection(); });
    connect(List_Hold, &QListWidget::itemPressed, this, [this] { List_Queue->clearSelection(); });

    auto* hold = new QGroupBox(QStringLiteral("On-Hold"), this);
    (new QVBoxLayout(hold))->addWidget(List_Hold);
    auto* control = new QGroupBox(QStringLiteral("Queue Control:"), this);
    auto* cl = new QVBoxLayout(control);
    for (int i : {AddNew, Edit, Delete, QueueUnQueue, RaisePriority, LowerPriority, Import}) cl->addWidget(cmdButton[i]);
    auto* middle = new QVBoxLayout;
    middle->addWidget(control);
    middle->addWidget(cmdButton[About]);
    middle->addStretch();
    auto* inQueue = new QGroupBox(QStringLiteral("In Queue"), this);
    (new QVBoxLayout(inQueue))->addWidget(List_Queue);
    auto* running = new QGroupBox(QStringLiteral("Running"), this);
    (new QVBoxLayout(running))->addWidget(List_Running);
    auto* right = new QVBoxLayout;
    right->addWidget(inQueue, 1);
    right->addWidget(running);
    auto* top = new QHBoxLayout;
    top->addWidget(hold, 1);
    top->addLayout(middle);
    top->addLayout(right, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cmdButton[OK]);
    bottom->addWidget(cmdButton[Cancel]);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(bottom);

    RestorePlace(this);
    reload_array();
}

// Replaces the vectors along with the lists, so pointers from SelectedQueued and SelectedHeld are
// dead afterwards and the selection is gone. listing_ turns a nested call into a no-op, which
// keeps entries from being listed twice.
void frmPropQueue::reload_array()
{
    if (listing_) return;
    listing_ = true;
    List_Hold->clear();
    List_Queue->clear();
    List_Running->clear();
    // A queue that cannot be listed is said, not shown as an empty one.
    std::string fault, heldFault;
    queued_ = GetFileNamesFromDisk(queue_, "queued", &fault);
    for (const QueueFile_Type& q : queued_) {
        QString line = QString::fromStdString(q.ID);
        if (IsPaused(output_, q)) line += QStringLiteral(" (Paused)");
        // A job a server could not run on its node says why, so a wait is never silent.
        const QString note = QString::fromStdString(JobNote(q.Path));
        if (!note.isEmpty()) line += QStringLiteral(" - given back: ") + note;
        auto* item = new QListWidgetItem(line, List_Queue);
        // Index must be the entry's position in queued_ at this point, because SelectedQueued and
        // update_array use the stored number as a subscript.
        item->setData(kEntryRole, q.Index);
        item->setToolTip(note);
    }
    held_ = GetFileNamesFromDisk(queue_, "unqueued", &heldFault);
    // Leads to one message at most: the first fault is kept, from the queued files, then the held
    // ones, then the running jobs.
    if (fault.empty()) fault = heldFault;
    for (const QueueFile_Type& h : held_) {
        const QString note = QString::fromStdString(JobNote(h.Path));
        QString line = QString::fromStdString(h.ID);
        if (!note.isEmpty()) line += QStringLiteral(" - ") + note;
        auto* item = new QListWidgetItem(line, List_Hold);
        item->setData(kEntryRole, h.Index);
        item->setToolTip(note);
    }
    const JobQueue queue(queue_);
    for (const JobQueue::Running& r : queue.RunningJobs()) {
        const auto head = ReadHeaderFile(r.file);
        const QString id = head ? QString::fromStdString(head->Site.ID.raw()) : QString::fromStdString(r.base);
        // The ID is joined on outside arg, so a "%1" within it is not taken for a placeholder.
        new QListWidgetItem(id + QStringLiteral(" on %1 (%2)").arg(QString::fromStdString(r.host)).arg(r.pid),
                            List_Running);
    }
    if (fault.empty()) fault = queue.ListFault();
    // Lowered before the message, so a reload asked for while it is open is carried out.
    listing_ = false;
    if (!fault.empty())
        MsgBox(QStringLiteral("The queue folder cannot be listed: %1.").arg(QString::fromStdString(fault)),
               vbOKOnly + vbExclamation);
}

// Passes on the paths from the top row down. queued_ itself is not reordered, so the positions
// stored in the lines stay good: with A, B, C at 0, 1, 2 and C raised once, the rows hold 0, 2, 1,
// the paths go out as A, C, B, and queued_[2].Index becomes 1.
void frmPropQueue::update_array()
{
    std::vector<fs::path> order;
    for (int j = 0; j < List_Queue->count(); ++j) {
        const int e = List_Queue->item(j)->data(kEntryRole).toInt();
        if (e < 0 || e >= static_cast<int>(queued_.size())) continue;
        queued_[static_cast<std::size_t>(e)].Index = j;
        order.push_back(queued_[static_cast<std::size_t>(e)].Path);
    }
    RestampQueue(order);
}

// Null when nothing is selected or the stored position lies outside queued_. The pointer aims into
// queued_ and holds only until the next reload_array.
const QueueFile_Type* frmPropQueue::SelectedQueued() const
{
    const auto sel = List_Queue->selectedItems();
    if (sel.isEmpty()) return nullptr;
    const int e = sel.front()->data(kEntryRole).toInt();
    return e >= 0 && e < static_cast<int>(queued_.size()) ? &queued_[static_cast<std::size_t>(e)] : nullptr;
}

const QueueFile_Type* frmPropQueue::SelectedHeld() const
{
    const auto sel = List_Hold->selectedItems();
    if (sel.isEmpty()) return nullptr;
    const int e = sel.front()->data(kEntryRole).toInt();
    return e >= 0 && e < static_cast<int>(held_.size()) ? &held_[static_cast<std::size_t>(e)] : nullptr;
}

// Speaks only for a refusal that carries a reason; other results pass silently.
void frmPropQueue::Show(const QueueResult& r)
{
    if (r.kind == QueueResult::Refused && !r.message.empty()) MsgBox(QString::fromStdString(r.message));
}

void frmPropQueue::cmdButton_Click(int index)
{
    switch (index) {
    case About: {
        frmAbout about(clientApp_, this);
        about.exec();
        break;
    }
    // Takes nothing back: holds, deletions and moves were carried out when their buttons were
    // pressed. QDialog::reject is called by name because this class's reject leads back to this
    // case.
    case Cancel:
        List_Queue->clear();
        SavePlace();
        QDialog::reject();
        break;
    case OK:
        // Has to come before the clear: update_array reads the rows, and an emptied list would
        // give RestampQueue no paths.
        update_array();
        List_Queue->clear();
        SavePlace();
        accept();
        break;
    case LowerPriority: MoveSelected(+1); break;
    case RaisePriority: MoveSelected(-1); break;
    case Delete: RemoveHeldQueueFile(); break;
    case Edit: EditQueuedFile(); break;
    case AddNew: AddNewFile(); break;
    case Import: ImportFile(); break;
    case QueueUnQueue:
        if (SelectedQueued()) UnqueueFile();
        else if (SelectedHeld()) ReQueueFile();
        break;
    default: break;
    }
}

void frmPropQueue::reject() { cmdButton_Click(Cancel); }

void frmPropQueue::SavePlace()
{
    // Qualified, because inside the class the plain name finds this member, which takes no
    // argument.
    pathloss::SavePlace(this);
}

// step is -1 for up and +1 for down; a move past either end does nothing.
void frmPropQueue::MoveSelected(int step)
{
    if (List_Queue->count() < 2) return;
    const auto sel = List_Queue->selectedItems();
    if (sel.isEmpty()) return;
    const int row = List_Queue->row(sel.front());
    const int to = row + step;
    if (to < 0 || to >= List_Queue->count()) return;
    // takeItem hands over the item without deleting it, and insertItem gives it back to the list.
    // The target row needs no correction: row 1 of three moving down has 2 as its target, and with
    // two lines left after the take, 2 is the end.
    QListWidgetItem* item = List_Queue->takeItem(row);
    List_Queue->insertItem(to, item);
    List_Queue->setCurrentItem(item);
    item->setSelected(true);
    update_array();
}

void frmPropQueue::UnqueueFile()
{
    // The job a server computes is a claim, not a queued file: every queued line can be held.
    const QueueFile_Type* q = SelectedQueued();
    if (!q) return;
    const QueueResult r = HoldJob(*q);
    Show(r);
    // A refusal leaves the lists and the selection as they are. q points into queued_, so it must
    // not be used after the reload.
    if (r.kind == QueueResult::Done) reload_array();
}

void frmPropQueue::ReQueueFile()
{
    const QueueFile_Type* h = SelectedHeld();
    if (!h) return;
    const QueueResult r = RequeueJob(*h);
    Show(r);
    if (r.kind == QueueResult::Done) reload_array();
}

void frmPropQueue::RemoveHeldQueueFile()
{
    const QueueFile_Type* h = SelectedHeld();
    if (!h) {
        if (SelectedQueued()) MsgBox(QStringLiteral("Cannot delete a Queued file!"));
        return;
    }
    std::error_code ec;
    // The error_code form does not throw: a file that is gone, or cannot be checked, ends the
    // command without a question.
    if (!fs::exists(h->Path, ec)) return;
    if (MsgBox(QStringLiteral("Are you sure you want to delete\n") + QString::fromStdString(h->ID), vbYesNo) != vbYes)
        return;
    Show(DeleteHeldJob(output_, *h));
    reload_array();
}

void frmPropQueue::EditQueuedFile()
{
    if (const QueueFile_Type* q = SelectedQueued()) {
        std::error_code ec;
        if (fs::exists(q->Path, ec)) {
            bool drop = false;
            if (IsPaused(output_, *q)) {
                if (MsgBox(QStringLiteral("Delete previous work on this job?"), vbYesNo) != vbYes) return;
                drop = true;  // removed only once the edited job is written
            }
            // A copy, since q points into queued_ and a reload while the dialog is open would
            // leave it dangling.
            const QueueFile_Type entry = *q;
            if (runAddDialog) runAddDialog(&entry, drop);
        }
    } else if (SelectedHeld()) {
        MsgBox(QStringLiteral("Only Queued Files can be edited."));
    }
    reload_array();
}

void frmPropQueue::AddNewFile()
{
    if (runAddDialog) runAddDialog(nullptr, false);
    reload_array();
}

void frmPropQueue::ImportFile()
{
    FileDialogOptions o;
    o.title = QStringLiteral("Import Jobs");
    o.filter = QStringLiteral("CSV files (*.csv)|*.csv|All files|*.*");
    o.parent = this;
    const auto file = CurrentDialogService().GetOpenFileName(o);
    // No value and an empty name both count as no choice, and only the reload remains.
    if (file && !file->isEmpty()) {
        const ImportReport r = ImportCSVFile(file->toStdString(), queue_, output_, opener_);
        if (!r.refused.empty())
            MsgBox(QString::fromStdString(r.refused), vbOKOnly + vbExclamation);
        else
            MsgBox(QStringLiteral("%1 jobs queued, %2 lines rejected.").arg(r.queued).arg(r.rejected));
    }
    reload_array();
}

// Needs runAddDialog to be set beforehand; otherwise the flag is used up and AddNewFile does no
// more than reload the lists.
void frmPropQueue::Activate()
{
    const QString flag = store_.GetSetting(clientApp_, QStringLiteral("SITE"), QStringLiteral("AutoAdd"), false);
    // "True" counts in upper or lower case, "-1" and "1" only exactly; another text, such as "yes"
    // or "0", opens nothing.
    const bool autoAdd = flag.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0 || flag == QStringLiteral("-1") ||
                         flag == QStringLiteral("1");
    if (!autoAdd) return;
    // Cleared first, so a later show of the window does not open the dialog again.
    store_.SaveSetting(clientApp_, QStringLiteral("SITE"), QStringLiteral("AutoAdd"), false);
    AddNewFile();
}

}  // namespace pathloss
