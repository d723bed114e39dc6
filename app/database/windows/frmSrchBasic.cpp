#include "app/database/windows/frmSrchBasic.h"

#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/windows/modUtilForm.h"
#include "app/database/SearchFields.h"
#include "app/database/windows/frmDispData.h"
#include "app/jobs/modDbState.h"
#include "platform/db/Database.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {
QPointer<frmSrchBasic>& SrchBasicSlot()
{
    static QPointer<frmSrchBasic> s;
    return s;
}
}  // namespace

frmSrchBasic* frmSrchBasic::Instance()
{
    if (!SrchBasicSlot())
        SrchBasicSlot() = new frmSrchBasic(modUtilForm::MainWindow());
    return SrchBasicSlot();
}

frmSrchBasic* frmSrchBasic::Loaded() { return SrchBasicSlot().data(); }

frmSrchBasic::frmSrchBasic(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSrchBasic"));
    setWindowTitle(QStringLiteral("Basic Database Search"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(false);
    auto* frame = new QGroupBox(this);
    auto* grid = new QGridLayout(frame);
    auto box = [this, grid](QLineEdit*& edit, const char* name, const char* caption, int row, int col, int span) {
        edit = new QLineEdit;
        edit->setObjectName(QString::fromLatin1(name));
        grid->addWidget(new QLabel(QString::fromLatin1(caption)), row, col);
        grid->addWidget(edit, row, col + 1, 1, span);
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { BoxChanged(edit); });
    };
    box(CallSign, "CallSign", "Callsign", 0, 0, 1);
    box(tbxChan, "tbxChan", "Channel", 0, 2, 1);
    box(Owner, "Owner", "Owner", 1, 0, 3);
    box(City, "City", "City", 2, 0, 1);
    box(State, "State", "State", 2, 2, 1);
    State->setMaxLength(2);
    auto* buttons = new QHBoxLayout;
    const char* captions[3] = {"Cancel", "Clear Fields", "Search"};
    for (int i : {2, 1, 0}) {
        cmdButton[i] = new QPushButton(QString::fromLatin1(captions[i]));
        cmdButton[i]->setObjectName(QStringLiteral("cmdButton%1").arg(i));
        cmdButton[i]->setAutoDefault(false);
        buttons->addWidget(cmdButton[i]);
        connect(cmdButton[i], &QPushButton::clicked, this, [this, i] { cmdButton_Click(i); });
    }
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    status_ = new QLabel(StatusBar1);
    StatusBar1->addWidget(status_, 1);
    auto* v = new QVBoxLayout(this);
    v->addWidget(frame);
    v->addLayout(buttons);
    v->addWidget(StatusBar1);

    modUtilForm::RestoreFormPosn(this, "frmSrchBasic", false);
    modUtilForm::UpdateFormList("frmSrchBasic", "load");
    IsDataPresent();
}

frmSrchBasic::~frmSrchBasic() = default;

void frmSrchBasic::Trap(const char* procedure, int line)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string("frmSrchBasic:") + procedure + ":" + std::to_string(line), show,
                          std::current_exception());
}

QString frmSrchBasic::statusText() const { return status_->text(); }

modSrch::SearchInputs frmSrchBasic::inputs() const
{
    return {CallSign->text().trimmed(), Owner->text().trimmed(), City->text().trimmed(), State->text().trimmed(),
            tbxChan->text().trimmed()};
}

bool frmSrchBasic::IsDataPresent()
{
    if (evaluating_)
        return false;
    try {
        const int mode = Globals().gProgramMode;
        const modSrch::SearchInputs in = inputs();
        // A TV channel is judged once it has two digits; a single digit is
        // judged when the search runs.
        const bool judge = mode == ModeFM || in.channel.size() >= 2;
        const bool refused = judge && modSrch::CheckChannel(mode, in.channel) == modSrch::ChannelCheck::Invalid;
        // The refused channel stays for the user to correct, and every other
        // box's change evaluates the dialog again: it is said once for each
        // text the box comes to hold, and again at Enter.
        if (!refused) {
            refusedChannel_.clear();
        } else if (in.channel != refusedChannel_) {
            refusedChannel_ = in.channel;
            RefuseChannel(mode);
        }
        const QString work = mode == ModeTV ? DbState().gTVWorkDBPath : DbState().gFMWorkDBPath;
        const QString name = mode == ModeTV ? DbState().gTVDBPath : Globals().gFMDBPath;
        const bool present = !work.isEmpty() && QFileInfo::exists(work);
        bool result = false;
        if (present) {
            result = !refused && modSrch::InputsCount(mode, in);
            status_->setText(QStringLiteral("Searching: ") + QFileInfo(name).fileName());
        } else {
            status_->setText(QStringLiteral("No Current Database"));
        }
        cmdButton[2]->setEnabled(result);
        cmdButton[1]->setEnabled(present);
        for (QLineEdit* e : {CallSign, tbxChan, Owner, City, State})
            e->setEnabled(present);
        return result;
    } catch (...) {
        Trap("IsDataPresent", 1);
        return false;
    }
}

void frmSrchBasic::RefuseChannel(int mode)
{
    MsgBox(modSrch::ChannelRefusal(mode, tbxChan->text()), vbOKOnly);
    tbxChan->setFocus(Qt::OtherFocusReason);
    tbxChan->selectAll();
}

void frmSrchBasic::BoxChanged(QLineEdit* box)
{
    if (!box->text().isEmpty() && box->text().trimmed().isEmpty()) {
        box->clear();
        return;
    }
    IsDataPresent();
}

void frmSrchBasic::Clear_Fields()
{
    for (QLineEdit* e : {CallSign, Owner, City, State, tbxChan}) {
        const QSignalBlocker block(e);
        e->clear();
    }
    IsDataPresent();
}

void frmSrchBasic::PrepareForShow()
{
    const int mode = Globals().gProgramMode;
    if (fieldsMode_ != mode) {
        fieldsMode_ = mode;
        Clear_Fields();
    } else {
        IsDataPresent();
    }
}

void frmSrchBasic::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The user types at once: the call sign box takes the keys.
    activateWindow();
    if (CallSign->isEnabled())
        CallSign->setFocus(Qt::OtherFocusReason);
}

void frmSrchBasic::cmdButton_Click(int index)
{
    try {
        if (index == 0) {
            hide();
            if (QWidget* m = modUtilForm::MainWindow()) {
                m->show();
                m->raise();
            }
        } else if (index == 1) {
            Clear_Fields();
        } else if (index == 2) {
            cmdButton[0]->setEnabled(false);
            QCoreApplication::processEvents();
            if (Simple_Search())
                hide();
            cmdButton[0]->setEnabled(true);
        }
    } catch (...) {
        Trap("cmdButton_Click", index);
    }
}

bool frmSrchBasic::Simple_Search()
{
    if (Globals().gProgramMode == ModeTV)
        return Simple_TV_Search();
    return Simple_FM_Search();
}

bool frmSrchBasic::Simple_FM_Search()
{
    try {
        if (!IsDataPresent())
            return refusedChannel_.isEmpty();
        const QString work = DbState().gFMWorkDBPath;
        QStringList columns;
        {
            db::Database d(work, db::OpenMode::ReadOnly);
            columns = d.Columns(QStringLiteral("fm_data"));
        }
        const modSrch::Query q = modSrch::FMSearchQuery(inputs(), columns);
        hide();
        frmDispData::Get(frmDispData::Service::FM)
            ->NewSearch(work, q, searchfields::FMColumnDefinition(searchfields::FMBasicColumnOrder()));
    } catch (...) {
        Trap("Simple_Search", 1);
    }
    return true;
}

bool frmSrchBasic::Simple_TV_Search()
{
    try {
        if (!IsDataPresent())
            return refusedChannel_.isEmpty();
        // A single digit, not judged while it is typed, is judged now.
        if (modSrch::CheckChannel(ModeTV, tbxChan->text()) == modSrch::ChannelCheck::Invalid) {
            refusedChannel_ = tbxChan->text().trimmed();
            RefuseChannel(ModeTV);
            return false;
        }
        const modSrch::Query q = modSrch::TVSearchQuery(inputs());
        hide();
        frmDispData::Get(frmDispData::Service::TV)
            ->NewSearch(DbState().gTVWorkDBPath, q, searchfields::TVColumnDefinition());
    } catch (...) {
        Trap("Simple_TV_Search", 1);
    }
    return true;
}

bool frmSrchBasic::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* ke = static_cast<QKeyEvent*>(event);
    if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
        refusedChannel_.clear();   // a refused channel is said again
        if (IsDataPresent() && Simple_Search())
            hide();
        return true;
    }
    const QString text = ke->text();
    if (text.isEmpty())
        return false;
    const QChar ch = text.at(0);
    if (watched == tbxChan) {
        if (ch == QLatin1Char('.'))
            return true;
        if (ch.isDigit() || ke->key() == Qt::Key_Backspace)
            return false;
        if (ch.isPrint()) {
            QApplication::beep();
            return true;
        }
        return false;
    }
    if (ch == QLatin1Char('[') || ch == QLatin1Char('|')) {
        QApplication::beep();
        if (watched == State)
            hide();
        return true;
    }
    return false;
}

void frmSrchBasic::reject() { cmdButton_Click(0); }

void frmSrchBasic::closeEvent(QCloseEvent* event)
{
    modUtilForm::SaveFormPosn(this, "frmSrchBasic", false);
    modUtilForm::UpdateFormList("frmSrchBasic", "unload");
    QDialog::closeEvent(event);
}
