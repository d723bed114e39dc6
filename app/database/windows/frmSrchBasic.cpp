#include "app/database/windows/frmSrchBasic.h"

#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/windows/NumberBox.h"
#include "app/core/windows/modUtilForm.h"
#include "app/database/SearchFields.h"
#include "app/database/windows/frmDispData.h"
#include "app/jobs/modDbState.h"
#include "platform/db/Database.h"
#include "platform/tools/NumericLocale.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QFocusEvent>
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
#include <QTimer>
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
    // The channel box keeps every key and every paste as given: its text is read whole when the
    // user commits it (leaves the box, Return, Search), never while it is typed.
    numberbox::Declare(tbxChan, QStringLiteral("Channel"), modSrch::SearchChannels(Globals().gProgramMode));
    connect(tbxChan, &QLineEdit::textEdited, this, [this] { channelRead_.reset(); });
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
        numberbox::Declare(tbxChan, QStringLiteral("Channel"), modSrch::SearchChannels(mode));
        const QString work = mode == ModeTV ? DbState().gTVWorkDBPath : DbState().gFMWorkDBPath;
        const QString name = mode == ModeTV ? DbState().gTVDBPath : Globals().gFMDBPath;
        const bool present = !work.isEmpty() && QFileInfo::exists(work);
        bool result = false;
        if (present) {
            // A channel is not judged as it is typed ("2" on the way to "250", "1e" on the way to
            // "1e1"): any text in its box lets Search read it, and take it or refuse it by name.
            result = modSrch::InputsCount(mode, in) || !in.channel.isEmpty();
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

bool frmSrchBasic::ReadChannel()
{
    const int mode = Globals().gProgramMode;
    const QString text = tbxChan->text();
    channelRead_ = text;
    if (modSrch::CheckChannel(mode, text) != modSrch::ChannelCheck::Invalid)
        return true;
    const QString t = text.trimmed();
    if (HasDecimalComma(t))
        RefuseDecimalComma(t, windowTitle());
    else
        MsgBox(modSrch::ChannelRefusal(mode, text), vbOKOnly | vbExclamation, windowTitle());
    tbxChan->setFocus(Qt::OtherFocusReason);
    tbxChan->selectAll();
    return false;
}

void frmSrchBasic::ChannelLeft()
{
    // Read once the focus has settled where the user put it (a message shown from inside the
    // change would take the focus from a window still handing it on); a Search or Return that read
    // the same text meanwhile has told the user already, and a hidden dialog is not the user's.
    if (!isVisible() || !tbxChan->isEnabled())
        return;
    if (DecimalCommaRefusals() != commasOnEntry_) {
        // The program's watch over number boxes refused a decimal comma as the box was left and
        // gave it back what it held: the user corrects it there.
        commasOnEntry_ = DecimalCommaRefusals();
        tbxChan->setFocus(Qt::OtherFocusReason);
        tbxChan->selectAll();
        return;
    }
    if (channelRead_ != tbxChan->text())
        ReadChannel();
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
    channelRead_.reset();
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
            // Read before the pending events run: the press that brought the focus here from the
            // channel box has its own reading waiting, which then sees this one's.
            const long commas = DecimalCommaRefusals();
            if (!ReadChannel())
                return;
            cmdButton[0]->setEnabled(false);
            QCoreApplication::processEvents();
            if (DecimalCommaRefusals() != commas) {
                // A box left for this button with a decimal comma was refused on the way: the
                // user corrects it before anything is searched.
                cmdButton[0]->setEnabled(true);
                return;
            }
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
    if (!ReadChannel())
        return false;
    if (Globals().gProgramMode == ModeTV)
        return Simple_TV_Search();
    return Simple_FM_Search();
}

bool frmSrchBasic::Simple_FM_Search()
{
    try {
        if (!IsDataPresent())
            return false;   // nothing to search: the dialog stays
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
            return false;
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
    if (watched == tbxChan && event->type() == QEvent::FocusIn)
        commasOnEntry_ = DecimalCommaRefusals();
    if (watched == tbxChan && event->type() == QEvent::FocusOut) {
        // Left for another box or button of the dialog: the channel is committed. A window
        // given the focus elsewhere or a menu opened leaves it as typed, for Search to read.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            QTimer::singleShot(0, this, [this] { ChannelLeft(); });
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* ke = static_cast<QKeyEvent*>(event);
    if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
        if (IsDataPresent() && Simple_Search())
            hide();
        return true;
    }
    // Every key of the channel box is the user's: its whole text is read when committed.
    if (watched == tbxChan)
        return false;
    const QString text = ke->text();
    if (text.isEmpty())
        return false;
    const QChar ch = text.at(0);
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
