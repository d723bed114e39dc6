#include "app/dbeditor/frmEditDatabase.h"

#include "app/core/modErrorTrap.h"
#include "platform/ui/MsgBox.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QPushButton* Button(QWidget* parent, const char* name, const char* caption, const char* tip)
{
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(QString::fromLatin1(tip));
    return b;
}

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

frmEditDatabase::frmEditDatabase(const QString& masterPath, const QString& localPath, bool hasTv6x, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmEditDatabase"));
    setWindowTitle(QStringLiteral("Edit Database"));
    setAttribute(Qt::WA_DeleteOnClose);
    session_ = std::make_unique<modEditDatabase::EditorSession>(masterPath, localPath);

    auto* top = new QHBoxLayout;
    lstTables = new QComboBox(this);
    lstTables->setObjectName(QStringLiteral("lstTables"));
    lstTables->addItems(modEditDatabase::EditableTables(hasTv6x));
    cmdReload = Button(this, "cmdReload", "Reload Data", "Load the chosen table");
    cmdFirst = Button(this, "cmdFirst", "|<", "First master record");
    cmdPrev = Button(this, "cmdPrevRec", "<", "Previous master record");
    cmdNextRec = Button(this, "cmdNextRec", ">", "Next master record");
    cmdLast = Button(this, "cmdLast", ">|", "Last master record");
    lblMasterCaption = new QLabel(this);
    lblLocalCaption = new QLabel(this);
    for (QWidget* w : std::initializer_list<QWidget*>{lstTables, cmdReload, cmdFirst, cmdPrev, lblMasterCaption,
                                                      cmdNextRec, cmdLast, lblLocalCaption})
        top->addWidget(w);
    top->addStretch();

    panel_ = new QWidget;
    grid_ = new QGridLayout(panel_);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(panel_);
    scroll->setWidgetResizable(true);

    auto* commands = new QHBoxLayout;
    cmdAdd = Button(this, "cmdAdd", "Add", "Add the Current Master Record to the Local Database");
    cmdDelete = Button(this, "cmdDelete", "Delete", "Delete the Current Master Record in the Local Database");
    cmdEdit = Button(this, "cmdEdit", "Edit", "Edit the Current Local Database Record");
    cmdInsert = Button(this, "cmdInsert", "Insert", "Insert a New Blank Record into the Local Database");
    cmdClone = Button(this, "cmdClone", "Clone", "Insert the Current Master Record in the Local Database as a new Record");
    cmdKill = Button(this, "cmdKill", "Kill", "Delete the Current Local Database Record");
    cmdUpdate = Button(this, "cmdUpdate", "Update", "Perform the pending Add, Delete, Edit or Kill");
    cmdCancel = Button(this, "cmdCancel", "Cancel", "Cancel the pending Add, Delete, Edit or Kill");
    cmdFind = Button(this, "cmdFind", "Find...", "Find a master record");
    cmdNext = Button(this, "cmdNext", "Next", "Next record that meets the criterion");
    cmdPrevFind = Button(this, "cmdPrev", "Prev", "Previous record that meets the criterion");
    cmdSort = Button(this, "cmdSort", "Sort...", "Sort the table by one field");
    cmdExit = Button(this, "cmdExit", "Exit", "Close the editor");
    for (QPushButton* b : {cmdAdd, cmdDelete, cmdEdit, cmdInsert, cmdClone, cmdKill, cmdUpdate, cmdCancel, cmdFind,
                           cmdNext, cmdPrevFind, cmdSort, cmdExit})
        commands->addWidget(b);

    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(scroll, 1);
    v->addLayout(commands);

    connect(cmdReload, &QPushButton::clicked, this, &frmEditDatabase::ReloadData);
    connect(cmdFirst, &QPushButton::clicked, this, [this] { MoveMaster(0); });
    connect(cmdLast, &QPushButton::clicked, this, [this] { MoveMaster(session_->MasterCount() - 1); });
    connect(cmdPrev, &QPushButton::clicked, this, [this] { MoveMaster(session_->MasterPos() - 1); });
    connect(cmdNextRec, &QPushButton::clicked, this, [this] { MoveMaster(session_->MasterPos() + 1); });
    for (auto [b, op] : {std::pair{cmdAdd, "Add"}, {cmdDelete, "Delete"}, {cmdEdit, "Edit"}, {cmdInsert, "Insert"},
                         {cmdClone, "Clone"}, {cmdKill, "Kill"}})
        connect(b, &QPushButton::clicked, this, [this, op = op] { Pending(QString::fromLatin1(op)); });
    connect(cmdUpdate, &QPushButton::clicked, this, &frmEditDatabase::cmdUpdate_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmEditDatabase::cmdCancel_Click);
    connect(cmdNext, &QPushButton::clicked, this, [this] { FindNext(1); });
    connect(cmdPrevFind, &QPushButton::clicked, this, [this] { FindNext(-1); });
    connect(cmdExit, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdFind, &QPushButton::clicked, this, [this] {
        QDialog dlg(this);
        dlg.setWindowTitle(QStringLiteral("Find"));
        auto* form = new QFormLayout(&dlg);
        auto* field = new QComboBox(&dlg);
        field->addItems(session_->Fields());
        field->setCurrentText(SelFind.field);
        auto* op = new QComboBox(&dlg);
        op->addItems({QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"), QStringLiteral(">"),
                      QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("LIKE")});
        auto* value = new QLineEdit(SelFind.value, &dlg);
        form->addRow(QStringLiteral("Field"), field);
        form->addRow(QStringLiteral("Comparison"), op);
        form->addRow(QStringLiteral("Value"), value);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
        form->addRow(buttons);
        connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
        if (dlg.exec() != QDialog::Accepted)
            return;
        SelFind = {field->currentText(), op->currentText(), value->text()};
        FindNext(1);
    });
    connect(cmdSort, &QPushButton::clicked, this, [this] {
        QStringList items;
        for (const QString& f : session_->Fields())
            items << f + QStringLiteral(" ASC") << f + QStringLiteral(" DESC");
        bool ok = false;
        const QString pick = QInputDialog::getItem(this, QStringLiteral("Sort"), QStringLiteral("Sort by"), items, 0,
                                                   false, &ok);
        if (!ok || pick.isEmpty())
            return;
        SelField = pick.section(QLatin1Char(' '), 0, 0);
        SelAscending = pick.endsWith(QLatin1String(" ASC"));
        try {
            session_->OpenTable(lstTables->currentText(), SelField, SelAscending);
            localKey_ = session_->MasterKey().value_or(0);
            ShowRecords();
        } catch (const std::exception&) {
            Trap("cmdSort_Click", 1);
        }
    });

    lstTables->setCurrentIndex(1);  // fm_data
    ReloadData();
}

frmEditDatabase::~frmEditDatabase() = default;

void frmEditDatabase::Trap(const char* procedure, int line)
{
    bool show = true;
    modErrorTrap::ErrTrap("frmEditDatabase:" + std::string(procedure) + ":" + std::to_string(line), show, nullptr);
}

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

void frmEditDatabase::ReloadData()
{
    try {
        pendingOp_.clear();
        SelFind = {};
        SelField.clear();
        session_->OpenTable(lstTables->currentText());
        localKey_ = session_->MasterKey().value_or(0);
        BuildPanel();
        ShowRecords();
    } catch (const std::exception&) {
        Trap("ReloadData", 1);
    }
}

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
    grid_->setColumnStretch(3, 1);
    grid_->setRowStretch(static_cast<int>(fields.size()), 1);
}

void frmEditDatabase::ShowRecords()
{
    const std::vector<QVariant> master = session_->MasterValues();
    const auto local = localKey_ ? session_->LocalValues(localKey_) : std::nullopt;
    const bool sameKey = session_->MasterKey() && localKey_ == *session_->MasterKey();
    const QStringList differ = sameKey ? session_->DifferingFields() : QStringList{};
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        masterBoxes_[i]->setText(i < master.size() ? master[i].toString() : QString());
        localBoxes_[i]->setText(local ? (*local)[i].toString() : QString());
        const bool marked = differ.contains(labels_[i]->text());
        QFont f = labels_[i]->font();
        f.setBold(marked);
        labels_[i]->setFont(f);
        labels_[i]->setStyleSheet(marked ? QStringLiteral("color: rgb(255, 0, 0);") : QString());
    }
    const int n = session_->MasterCount();
    lblMasterCaption->setText(session_->MasterPos() >= 0
                                  ? QStringLiteral("Record %1 of %2").arg(session_->MasterPos() + 1).arg(n)
                                  : QStringLiteral("No Matching Record"));
    lblLocalCaption->setText(local ? QStringLiteral("Local record of %1 rows").arg(session_->LocalCount())
                                   : QStringLiteral("No Matching Record"));
    ResetButtonState();
}

void frmEditDatabase::MoveMaster(int pos)
{
    if (!pendingOp_.isEmpty() && pendingOp_ != QLatin1String("Insert"))
        return;
    session_->MoveTo(pos);
    localKey_ = session_->MasterKey().value_or(0);
    ShowRecords();
}

void frmEditDatabase::ResetButtonState()
{
    const bool idle = pendingOp_.isEmpty();
    const bool haveMaster = session_->MasterKey().has_value();
    const bool haveLocal = localKey_ && session_->LocalValues(localKey_).has_value();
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
    for (std::size_t i = 0; i < localBoxes_.size(); ++i)
        localBoxes_[i]->setEnabled(on && labels_[i]->text() != modEditDatabase::kKeyField);
}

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
            localKey_ = session_->Insert();
        } else if (op == QLatin1String("Clone")) {
            localKey_ = session_->Clone();
        } else if (op == QLatin1String("Kill")) {
            session_->Kill(localKey_);
        } else if (op == QLatin1String("Edit")) {
            std::vector<std::pair<QString, QString>> texts;
            for (std::size_t i = 0; i < labels_.size(); ++i)
                texts.emplace_back(labels_[i]->text(), localBoxes_[i]->text());
            try {
                session_->Edit(localKey_, texts);
            } catch (const modEditDatabase::ValueError&) {
                MsgBox(QStringLiteral("Encountered errors. Check data types and values."), vbOKOnly, QString());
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

void frmEditDatabase::cmdCancel_Click()
{
    pendingOp_.clear();
    SetLocalEditing(false);
    ShowRecords();
}

void frmEditDatabase::FindNext(int direction)
{
    if (SelFind.field.isEmpty()) {
        MsgBox(QStringLiteral("Invalid Search Parameters"), vbOKOnly, QString());
        return;
    }
    try {
        if (session_->Find(SelFind, direction))
            localKey_ = session_->MasterKey().value_or(0);
        ShowRecords();
    } catch (const modEditDatabase::ValueError&) {
        MsgBox(QStringLiteral("Invalid Search Parameters"), vbOKOnly, QString());
    }
}
