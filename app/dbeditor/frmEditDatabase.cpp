/*
 * Shows one record of a master database table beside its local counterpart and writes changes
 * through an EditorSession. Moving, finding, sorting or reloading sets the session's master
 * position; localKey_ then follows the master's key, with 0 for no local record, and ShowRecords
 * fills both columns, the captions and the button states. Changes take two steps: an operation
 * button only stores its name in pendingOp_, and Update carries it out or Cancel drops it.
 * labels_, masterBoxes_ and localBoxes_ run parallel to the session's field list, so BuildPanel
 * must follow the opening of a table with other fields.
 */
#include "app/dbeditor/frmEditDatabase.h"

#include "app/dbeditor/frmEditFind.h"

#include "app/core/modErrorTrap.h"
#include "app/core/windows/modUtilForm.h"
#include "platform/ui/MsgBox.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The parent owns the button, so callers keep the plain pointer and never delete it. Geometry and
// signals are left to the caller.
QPushButton* Button(QWidget* parent, const char* name, const char* caption, const char* tip)
{
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(QString::fromLatin1(tip));
    return b;
}

// Gives a minimum width in pixels for both boxes of a field. The divisions are whole-number ones:
// 2500 / 15 gives 166, 4000 / 15 gives 266, and a field not listed here gets 1500 / 15 = 100.
int FieldWidth(const QString& field)
{
    // Wider boxes for the long texts (twips / 15).
    if (field == QLatin1String("comm_city") || field == QLatin1String("party_city") ||
        field == QLatin1String("party_email"))
        return 2500 / 15;
    if (field == QLatin1String("party_address1") || field == QLatin1String("party_address2") ||
        field == QLatin1String("party_legal_name") || field == QLatin1String("party_name"))
        return 4000 / 15;
    if (field == QLatin1String("party_company"))
        return 3800 / 15;
    if (field == QLatin1String("party_phone"))
        return 2000 / 15;
    return 1500 / 15;
}

}  // namespace

// The order matters: the session exists before any handler that uses it is connected, and
// ReloadData runs last because it needs the table list, the grid, the captions, the buttons and
// the timer. Closing the window deletes it, so a caller must not keep a plain pointer to it past
// the close.
frmEditDatabase::frmEditDatabase(const QString& masterPath, const QString& localPath, bool hasTv6x, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmEditDatabase"));
    setWindowTitle(QStringLiteral("Edit Database"));
    setAttribute(Qt::WA_DeleteOnClose);
    session_ = std::make_unique<modEditDatabase::EditorSession>(masterPath, localPath);

    // The command frame keeps its fixed places (twips / 15).
    auto* frameCmd = new QWidget(this);
    frameCmd->setObjectName(QStringLiteral("FrameCmd"));
    frameCmd->setFixedSize(9135 / 15, 750 / 15);
    // Takes the old twip measures and cuts each to whole pixels. The table list, 1335 by 315,
    // becomes 89 by 21; the Exit button's left edge, 8350, becomes 556, inside the frame's 609.
    const auto place = [](QWidget* w, int left, int top, int width, int height) {
        w->setGeometry(left / 15, top / 15, width / 15, height / 15);
    };
    lstTables = new QComboBox(frameCmd);
    lstTables->setObjectName(QStringLiteral("lstTables"));
    // Picking another table here loads nothing by itself, since no signal of the list is
    // connected; "Reload Data" reads the choice.
    lstTables->addItems(modEditDatabase::EditableTables(hasTv6x));
    place(lstTables, 0, 0, 1335, 315);
    cmdReload = Button(frameCmd, "cmdReload", "Reload Data", "Load a different Database Table");
    place(cmdReload, 0, 375, 1335, 375);
    cmdFind = Button(frameCmd, "cmdFind", "Find...", "Search the Master Database");
    place(cmdFind, 1440, 0, 1455, 375);
    cmdPrevFind = Button(frameCmd, "cmdFindPrev", "Prev", "Find the Previous match in  the Master Database");
    place(cmdPrevFind, 1440, 375, 735, 375);
    cmdNext = Button(frameCmd, "cmdFindNext", "Next", "Find the Next match in the Master Database");
    place(cmdNext, 2160, 375, 735, 375);
    cmdSort = Button(frameCmd, "cmdSort", "Sort...", "Sort the Master Database");
    place(cmdSort, 3000, 0, 735, 375);
    cmdDelete = Button(frameCmd, "cmdDelete", "Delete", "Delete the Current Master Database Record");
    place(cmdDelete, 3840, 0, 735, 375);
    cmdUpdate = Button(frameCmd, "cmdUpdate", "Update", "Perform the pending Add, Delete, Edit or Kill");
    place(cmdUpdate, 3840, 375, 2205, 375);
    cmdClone = Button(frameCmd, "cmdClone", "Clone",
                      "Insert the Current Master Record in the Local Database as a new Record");
    place(cmdClone, 4575, 0, 735, 375);
    cmdAdd = Button(frameCmd, "cmdAdd", "Add", "Add the Current Master Record to the Local Database");
    place(cmdAdd, 5310, 0, 735, 375);
    cmdEdit = Button(frameCmd, "cmdEdit", "Edit", "Modify the Current Local Database Record");
    place(cmdEdit, 6045, 0, 735, 375);
    cmdCancel = Button(frameCmd, "cmdCancel", "Cancel", "Cancel the pending Add, Delete, Edit or Kill");
    place(cmdCancel, 6045, 375, 2205, 375);
    cmdInsert = Button(frameCmd, "cmdInsert", "Insert", "Insert a New Blank Record into the Local Database");
    place(cmdInsert, 6780, 0, 735, 375);
    cmdKill = Button(frameCmd, "cmdKill", "Kill", "Delete the Current Local Database Record");
    place(cmdKill, 7515, 0, 735, 375);
    cmdExit = Button(frameCmd, "cmdExit", "Exit", "");
    place(cmdExit, 8350, 0, 735, 375);

    // The record frame: the master and local positions with their steps.
    auto* frame1 = new QFrame(this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    frame1->setFrameShape(QFrame::Box);
    auto* top = new QHBoxLayout(frame1);
    cmdFirst = Button(frame1, "cmdFirst", "|<", "First master record");
    cmdPrev = Button(frame1, "cmdPrevRec", "<", "Previous master record");
    cmdNextRec = Button(frame1, "cmdNextRec", ">", "Next master record");
    cmdLast = Button(frame1, "cmdLast", ">|", "Last master record");
    lblMasterCaption = new QLabel(frame1);
    lblLocalCaption = new QLabel(frame1);
    // The element type is spelled out because the list mixes buttons and labels, from which the
    // compiler cannot deduce a common type.
    for (QWidget* w : std::initializer_list<QWidget*>{cmdFirst, cmdPrev, lblMasterCaption, cmdNextRec, cmdLast,
                                                      lblLocalCaption})
        top->addWidget(w);
    top->addStretch();

    // The panel gets its layout before it goes into the scroll area, as QScrollArea asks;
    // otherwise its contents may not be shown. The scroll area then owns the panel.
    panel_ = new QWidget;
    grid_ = new QGridLayout(panel_);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ViewPort"));
    scroll->setWidget(panel_);
    scroll->setWidgetResizable(true);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(120 / 15, 120 / 15, 120 / 15, 120 / 15);
    v->addWidget(frameCmd);
    v->addWidget(frame1);
    v->addWidget(scroll, 1);

    // Stepping through records changes the key boxes quickly: the two records
    // are compared once, 150 ms after the first change.
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(150);
    connect(Timer1, &QTimer::timeout, this, &frmEditDatabase::compareRec);

    connect(cmdReload, &QPushButton::clicked, this, &frmEditDatabase::ReloadData);
    // The four step buttons differ only in the position they ask for. It is worked out at the
    // click, not here, and goes to the session as it is: "<" on the first record asks for -1.
    connect(cmdFirst, &QPushButton::clicked, this, [this] { MoveMaster(0); });
    connect(cmdLast, &QPushButton::clicked, this, [this] { MoveMaster(session_->MasterCount() - 1); });
    connect(cmdPrev, &QPushButton::clicked, this, [this] { MoveMaster(session_->MasterPos() - 1); });
    connect(cmdNextRec, &QPushButton::clicked, this, [this] { MoveMaster(session_->MasterPos() + 1); });
    // The six operation names are also what cmdUpdate_Click compares with, and "Edit" and "Insert"
    // are tested elsewhere too, so a name changed here must change in those places. The capture
    // copies op, because the loop variable is gone by the time of a click.
    for (auto [b, op] : {std::pair{cmdAdd, "Add"}, {cmdDelete, "Delete"}, {cmdEdit, "Edit"}, {cmdInsert, "Insert"},
                         {cmdClone, "Clone"}, {cmdKill, "Kill"}})
        connect(b, &QPushButton::clicked, this, [this, op = op] { Pending(QString::fromLatin1(op)); });
    connect(cmdUpdate, &QPushButton::clicked, this, &frmEditDatabase::cmdUpdate_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmEditDatabase::cmdCancel_Click);
    connect(cmdNext, &QPushButton::clicked, this, [this] { FindNext(1); });
    connect(cmdPrevFind, &QPushButton::clicked, this, [this] { FindNext(-1); });
    connect(cmdExit, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdFind, &QPushButton::clicked, this, [this] {
        // The old criterion goes before the dialog opens. After a cancelled Find, "Next" and
        // "Prev" therefore answer "Invalid Search Parameters" until a new one is chosen.
        SelFind = {};
        frmEditFind dlg(session_->Fields(), findlast, findlaststr, this);
        const bool found = dlg.exec() == QDialog::Accepted;
        // The dialog's memory is taken back even when it was cancelled, so the next Find opens
        // with what was last entered. Sort keeps its memory only when accepted.
        findlast = dlg.findlast;
        findlaststr = dlg.findlaststr;
        raise();
        activateWindow();
        if (!found || dlg.field.isEmpty())
            return;
        // Wildcards are translated for LIKE alone, so K?L* becomes K_L%. With any other operator *
        // and ? stay ordinary characters of the value.
        QString value = dlg.value;
        if (dlg.op == QLatin1String("LIKE")) {
            // The dialog's patterns use * and ?; the database's LIKE uses % and _.
            value.replace(QLatin1Char('*'), QLatin1Char('%')).replace(QLatin1Char('?'), QLatin1Char('_'));
        }
        SelFind = {dlg.field, dlg.op, value};
        // From the first record on, the first record included: the search
        // steps forward from the last one and wraps to the first.
        if (session_->MasterCount() > 0)
            session_->MoveTo(session_->MasterCount() - 1);
        FindNext(1);
    });
    connect(cmdSort, &QPushButton::clicked, this, [this] {
        SelField.clear();
        frmEditSortby dlg(session_->Fields(), sortlast, this);
        const bool ok = dlg.exec() == QDialog::Accepted && !dlg.field.isEmpty();
        raise();
        activateWindow();
        if (!ok)
            return;
        sortlast = dlg.sortlast;
        SelField = dlg.field;
        SelAscending = dlg.ascending;
        try {
            // Sorting opens the table again in the chosen order, so the local key must be taken
            // anew from whatever master record is current afterwards.
            session_->OpenTable(lstTables->currentText(), SelField, SelAscending);
            localKey_ = session_->MasterKey().value_or(0);
            ShowRecords();
        } catch (const std::exception&) {
            Trap("cmdSort_Click", 1);
        }
    });

    // The index relies on fm_data being the second entry of EditableTables. It is set before
    // ReloadData, which loads whichever table the list shows.
    lstTables->setCurrentIndex(1);  // fm_data
    ReloadData();
}

frmEditDatabase::~frmEditDatabase() = default;

// Reports a failure under a tag such as "frmEditDatabase:ReloadData:1". The number is a fixed mark
// given by the caller, not a source line.
void frmEditDatabase::Trap(const char* procedure, int line)
{
    bool show = true;
    modErrorTrap::ErrTrap("frmEditDatabase:" + std::string(procedure) + ":" + std::to_string(line), show, nullptr);
}

// Finds the label by the field's place in the session's list. The result is nullptr for an unknown
// field, and also when the panel has fewer rows than the session has fields, as between opening a
// table and BuildPanel. MasterBox and LocalBox work the same way.
QLabel* frmEditDatabase::FieldLabel(const QString& field) const
{
    const int i = static_cast<int>(session_->Fields().indexOf(field));
    return i < 0 || i >= static_cast<int>(labels_.size()) ? nullptr : labels_[static_cast<std::size_t>(i)];
}

QLineEdit* frmEditDatabase::MasterBox(const QString& field) const
{
    const int i = static_cast<int>(session_->Fields().indexOf(field));
    return i < 0 || i >= static_cast<int>(masterBoxes_.size()) ? nullptr : masterBoxes_[static_cast<std::size_t>(i)];
}

QLineEdit* frmEditDatabase::LocalBox(const QString& field) const
{
    const int i = static_cast<int>(session_->Fields().indexOf(field));
    return i < 0 || i >= static_cast<int>(localBoxes_.size()) ? nullptr : localBoxes_[static_cast<std::size_t>(i)];
}

// Loads the table chosen in the list and starts afresh in its default order. OpenTable comes first
// because the key and the field list are read from the opened table; if it throws, the panel is
// not rebuilt and the error goes to Trap.
void frmEditDatabase::ReloadData()
{
    try {
        pendingOp_.clear();
        // The criterion stays, so "Next" and "Prev" go on searching the newly
        // loaded table; the dialogs' memory starts again.
        findlast = 0;
        sortlast = 0;
        findlaststr.clear();
        SelField.clear();
        session_->OpenTable(lstTables->currentText());
        localKey_ = session_->MasterKey().value_or(0);
        BuildPanel();
        ShowRecords();
    } catch (const std::exception&) {
        Trap("ReloadData", 1);
    }
}

// Makes one row per field: name, master value, local value. Deleting a widget also takes it out of
// the grid, and the vectors must be cleared with it, since they would otherwise hold pointers to
// deleted widgets.
void frmEditDatabase::BuildPanel()
{
    for (auto* w : labels_)
        delete w;
    for (auto* w : masterBoxes_)
        delete w;
    for (auto* w : localBoxes_)
        delete w;
    labels_.clear();
    masterBoxes_.clear();
    localBoxes_.clear();
    const QStringList& fields = session_->Fields();
    for (int n = 0; n < fields.size(); ++n) {
        auto* l = new QLabel(fields[n], panel_);
        l->setObjectName(QStringLiteral("lbl%1").arg(n + 1));
        auto* m = new QLineEdit(panel_);
        m->setObjectName(QStringLiteral("Master%1").arg(n + 1));
        m->setReadOnly(true);
        auto* lo = new QLineEdit(panel_);
        lo->setObjectName(QStringLiteral("Local%1").arg(n + 1));
        // Local boxes start disabled; only SetLocalEditing opens them, once Edit is pending.
        // Master boxes are read-only instead, so their text can still be selected and copied.
        lo->setEnabled(false);
        for (QLineEdit* e : {m, lo})
            e->setMinimumWidth(FieldWidth(fields[n]));
        grid_->addWidget(l, n, 0);
        grid_->addWidget(m, n, 1);
        grid_->addWidget(lo, n, 2);
        labels_.push_back(l);
        masterBoxes_.push_back(m);
        localBoxes_.push_back(lo);
    }
    // The empty column 3 and the empty row after the last field take up the spare room, keeping
    // the boxes together at the top left. With 40 fields the rows are 0 to 39 and row 40
    // stretches.
    grid_->setColumnStretch(3, 1);
    grid_->setRowStretch(static_cast<int>(fields.size()), 1);
}

// Rereads both records from the session, so text typed but not stored is overwritten. The local
// side is looked up by localKey_, which can name another record than the master's after an Insert
// or Clone. Stepping passes true to put off the comparison; other callers have it done at once.
void frmEditDatabase::ShowRecords(bool delayedCompare)
{
    const std::vector<QVariant> master = session_->MasterValues();
    const auto local = localKey_ ? session_->LocalValues(localKey_) : std::nullopt;
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        masterBoxes_[i]->setText(i < master.size() ? master[i].toString() : QString());
        localBoxes_[i]->setText(local ? (*local)[i].toString() : QString());
    }
    const int n = session_->MasterCount();
    // Positions count from 0 and the caption from 1: position 0 of 12 reads "Record 1 of 12". A
    // negative position means there is no current record.
    lblMasterCaption->setText(session_->MasterPos() >= 0
                                  ? QStringLiteral("Record %1 of %2").arg(session_->MasterPos() + 1).arg(n)
                                  : QStringLiteral("No Matching Record"));
    lblLocalCaption->setText(local ? QStringLiteral("Local record of %1 rows").arg(session_->LocalCount())
                                   : QStringLiteral("No Matching Record"));
    ResetButtonState();
    if (!delayedCompare) {
        // A comparison still waiting from earlier steps is dropped, as the one made here covers
        // it. In the other branch a running timer is left alone, because restarting it would push
        // the comparison back with each step.
        Timer1->stop();
        compareRec();
    } else if (!Timer1->isActive()) {
        Timer1->start();
    }
}

void frmEditDatabase::compareRec()
{
    // Only two records under the same key are compared. With no master record, or a local record
    // under another key, the list stays empty and the loop clears marks left from the previous
    // record.
    const bool sameKey = session_->MasterKey() && localKey_ == *session_->MasterKey();
    const QStringList differ = sameKey ? session_->DifferingFields() : QStringList{};
    for (QLabel* label : labels_) {
        const bool marked = differ.contains(label->text());
        QFont f = label->font();
        f.setBold(marked);
        label->setFont(f);
        label->setStyleSheet(marked ? QStringLiteral("color: rgb(255, 0, 0);") : QString());
    }
}

void frmEditDatabase::keyPressEvent(QKeyEvent* e)
{
    // Esc closes the window only while no box of the panel has the focus.
    if (e->key() == Qt::Key_Escape && (!focusWidget() || focusWidget() == this)) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

// The frame is closed through a zero-delay timer, after this close event has been handled. The
// frame is also the timer's context object, so nothing runs if it is destroyed first.
void frmEditDatabase::closeEvent(QCloseEvent* e)
{
    modUtilForm::SaveFormPosn(this, "frmEditDatabase", true);
    QWidget::closeEvent(e);
    // The editor is shown in an MDI frame of its own: leaving the editor
    // (Exit, Esc, the registry's unload) closes that frame too, so no empty
    // maximised frame is left over the map and the job's windows.
    if (e->isAccepted())
        if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
            QTimer::singleShot(0, frame, [frame] { frame->close(); });
}

void frmEditDatabase::MoveMaster(int pos)
{
    // A pending operation other than Insert concerns the record on show, so moving on before
    // Update would apply it to a different one. Insert makes a blank record and depends on no
    // position.
    if (!pendingOp_.isEmpty() && pendingOp_ != QLatin1String("Insert"))
        return;
    session_->MoveTo(pos);
    localKey_ = session_->MasterKey().value_or(0);
    ShowRecords(true);
}

// Puts the buttons in line with pendingOp_ and the records. While an operation waits, Update and
// Cancel are enabled and the other operations, searching, sorting and reloading are not.
void frmEditDatabase::ResetButtonState()
{
    const bool idle = pendingOp_.isEmpty();
    const bool haveMaster = session_->MasterKey().has_value();
    const bool haveLocal = localKey_ && session_->LocalValues(localKey_).has_value();
    // Asked separately from haveLocal, because localKey_ may name a record other than the
    // master's. Add and Delete need a master record whose key has no local record yet; Edit and
    // Kill need the local record on show.
    const bool masterHasLocal = haveMaster && session_->LocalValues(*session_->MasterKey()).has_value();
    cmdAdd->setEnabled(idle && haveMaster && !masterHasLocal);
    cmdDelete->setEnabled(idle && haveMaster && !masterHasLocal);
    cmdEdit->setEnabled(idle && haveLocal);
    cmdKill->setEnabled(idle && haveLocal);
    cmdClone->setEnabled(idle && haveMaster);
    cmdInsert->setEnabled(idle);
    for (QPushButton* b : {cmdFind, cmdNext, cmdPrevFind, cmdSort, cmdReload})
        b->setEnabled(idle);
    const bool canMove = idle || pendingOp_ == QLatin1String("Insert");
    for (QPushButton* b : {cmdFirst, cmdPrev, cmdNextRec, cmdLast})
        b->setEnabled(canMove);
    cmdUpdate->setEnabled(!idle);
    cmdCancel->setEnabled(!idle);
}

void frmEditDatabase::SetLocalEditing(bool on)
{
    // The key box stays closed even while editing, so the user cannot change the key by which the
    // record is found. Fields are recognised by their label's text, which must therefore remain
    // the plain field name.
    for (std::size_t i = 0; i < localBoxes_.size(); ++i)
        localBoxes_[i]->setEnabled(on && labels_[i]->text() != modEditDatabase::kKeyField);
}

// Nothing is written here. Edit alone needs input from the user, so it opens the local boxes at
// once; the other operations just wait for Update or Cancel.
void frmEditDatabase::Pending(const QString& op)
{
    pendingOp_ = op;
    if (op == QLatin1String("Edit"))
        SetLocalEditing(true);
    ResetButtonState();
}

void frmEditDatabase::cmdUpdate_Click()
{
    const QString op = pendingOp_;
    try {
        if (op == QLatin1String("Add")) {
            session_->Add();
        } else if (op == QLatin1String("Delete")) {
            session_->Delete();
        } else if (op == QLatin1String("Insert")) {
            // Insert and Clone return the key of the new record. Keeping it makes the ShowRecords
            // below display that record on the local side while the master side stays on its own.
            localKey_ = session_->Insert();
        } else if (op == QLatin1String("Clone")) {
            localKey_ = session_->Clone();
        } else if (op == QLatin1String("Kill")) {
            session_->Kill(localKey_);
        } else if (op == QLatin1String("Edit")) {
            // Every field goes along as a pair of name and text, the disabled key box included.
            std::vector<std::pair<QString, QString>> texts;
            for (std::size_t i = 0; i < labels_.size(); ++i)
                texts.emplace_back(labels_[i]->text(), localBoxes_[i]->text());
            // A value that does not fit its field is the user's to correct, so it is answered with
            // a message here instead of reaching Trap through the outer handler. The edit still
            // ends: the boxes close and show the stored values again.
            try {
                session_->Edit(localKey_, texts);
            } catch (const modEditDatabase::ValueError& e) {
                MsgBox(QStringLiteral("Encountered errors. Check data types and values.\n\n") +
                           QString::fromStdString(e.what()),
                       vbOKOnly, QString());
            }
        }
    } catch (const std::exception&) {
        Trap("cmdUpdate_Click", 1);
    }
    // Whatever happened, the window leaves the pending state and shows what is stored.
    pendingOp_.clear();
    SetLocalEditing(false);
    ShowRecords();
}

// An operation is carried out only by Update, so there is nothing to undo in the database.
// ShowRecords puts the stored values back over whatever was typed.
void frmEditDatabase::cmdCancel_Click()
{
    pendingOp_.clear();
    SetLocalEditing(false);
    ShowRecords();
}

// Steps from the current master record to the next match, forward for 1 and backward for -1.
// Without a match localKey_ keeps its value, and the records are shown again either way.
void frmEditDatabase::FindNext(int direction)
{
    if (SelFind.field.isEmpty()) {
        MsgBox(QStringLiteral("Invalid Search Parameters"), vbOKOnly, QString());
        return;
    }
    try {
        if (session_->Find(SelFind, direction))
            localKey_ = session_->MasterKey().value_or(0);
        // The comparison is made at once here, unlike in MoveMaster, and this call also ends one
        // still waiting on the timer.
        ShowRecords();
    } catch (const modEditDatabase::ValueError&) {
        MsgBox(QStringLiteral("Invalid Search Parameters"), vbOKOnly, QString());
    }
}
