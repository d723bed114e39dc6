/*
 * Keeps a station filter in the settings store and asks the map layer, through a hook, to take it
 * up. Form_Load fills the controls from the store and applies them at once. cmdApply_Click writes
 * the controls back, raises a pending flag and calls ApplyWhenFree, which runs the hook or, while
 * the program is busy, leaves a timer to try again. The hook takes no arguments, so the settings
 * have to be written before it runs. Flag, timer and hook are static, so a request outlives the
 * window that made it.
 */
#include "app/map/windows/frmShowAllSelect.h"

#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/windows/modUtilForm.h"
#include "platform/tools/SettingsStore.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// Clears itself when the dialog is destroyed, which is why the destructor has nothing to do.
QPointer<frmShowAllSelect>& ShowAllLoaded()
{
    static QPointer<frmShowAllSelect> form;
    return form;
}

// The position in this table is also the number in the stored "ckExClass_" keys, so reordering it
// would attach saved choices to other classes. The order on screen is set separately in the
// constructor.
const char* const kClassNames[frmShowAllSelect::kClasses] = {"C",  "C0", "C1", "C2",          "C3",       "B", "B1",
                                                             "A",  "L1", "L2", "Translators", "Boosters", "D"};

// FM channels 200..300, shown with their frequency: 221 is "221 (92.1 MHz)".
class ChannelBox : public QSpinBox {
public:
    explicit ChannelBox(QWidget* parent) : QSpinBox(parent)
    {
        // The range must come before the value: a spin box starts with 0 to 99 and would clamp 221
        // to 99.
        setRange(200, 300);
        setValue(221);
    }

protected:
    QString textFromValue(int ch) const override
    {
        // Channels lie 0.2 MHz apart, counted from 87.9 at channel 200: channel 300 gives 87.9 +
        // 0.2 * 100 = 107.9.
        return QStringLiteral("%1 (%2 MHz)").arg(ch).arg(87.9 + 0.2 * (ch - 200), 0, 'f', 1);
    }
    // Only the part before the first space is read, so "221" and "221 (92.1 MHz)" both give 221.
    int valueFromText(const QString& text) const override { return text.section(QLatin1Char(' '), 0, 0).toInt(); }
    QValidator::State validate(QString& text, int&) const override
    {
        bool ok = false;
        const int ch = text.section(QLatin1Char(' '), 0, 0).toInt(&ok);
        if (!ok)
            return text.trimmed().isEmpty() ? QValidator::Intermediate : QValidator::Invalid;
        // A number outside the range is Intermediate, not Invalid, so that typing can go on: "22"
        // must be allowed on the way to "221".
        return ch >= minimum() && ch <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
    }
};

QString Read(const QString& key, const char* def)
{
    return SettingsStore::instance().GetSetting(Globals().AppTitle, QStringLiteral("ShowAllFM"), key,
                                                QString::fromLatin1(def));
}

void Write(const QString& key, int value)
{
    SettingsStore::instance().SaveSetting(Globals().AppTitle, QStringLiteral("ShowAllFM"), key, QString::number(value));
}

// A stored value as a 16-bit whole number; anything else is an error naming
// the key (the controls after it keep their values).
int Number(const QString& key, const char* def)
{
    const QString text = Read(key, def).trimmed();
    bool ok = false;
    const double v = text.toDouble(&ok);
    // The range is checked before the cast below, since converting a double that does not fit an
    // int is undefined.
    if (!ok || v < -32768 || v > 32767)
        throw std::runtime_error("ShowAllFM/" + key.toStdString() + " is not a number: \"" + text.toStdString() + "\"");
    // Rounds halves away from zero, where the cast alone would truncate: 220.5 becomes 221 and
    // -1.5 becomes -2.
    return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5);
}

// A single flag, not a count: several requests made during one busy spell end in one run of the
// hook.
bool& Pending()
{
    static bool pending = false;
    return pending;
}

// Polls for the end of a busy spell; lives with the application, not with
// the window, so a switch asked for just before closing still happens.
QTimer& RetryTimer()
{
    // The application object owns the timer and must exist at the first call; the QPointer turns
    // null if that owner deletes it.
    static QPointer<QTimer> timer;
    if (!timer) {
        timer = new QTimer(QCoreApplication::instance());
        timer->setInterval(250);
        QObject::connect(timer, &QTimer::timeout, [] { frmShowAllSelect::ApplyWhenFree(); });
    }
    return *timer;
}

}  // namespace

bool frmShowAllSelect::ApplyPending()
{
    return Pending();
}

frmShowAllSelect* frmShowAllSelect::Instance()
{
    return ShowAllLoaded().data();
}

// Returned by reference so that the layer's code can install its function here. Until then the
// hook is empty and applying only stores the settings.
std::function<void()>& frmShowAllSelect::ApplyLayerHook()
{
    static std::function<void()> hook;
    return hook;
}

frmShowAllSelect::frmShowAllSelect(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmShowAllSelect"));
    setWindowTitle(QStringLiteral("Show All FM Stations"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    ShowAllLoaded() = this;
    auto* top = new QVBoxLayout(this);
    ckRangeLimit = new QCheckBox(QStringLiteral("Limit Stations by Range."), this);
    top->addWidget(ckRangeLimit, 0, Qt::AlignRight);

    auto* chans = new QGroupBox(QStringLiteral("Exclude Stations Between Channels:"), this);
    auto* cg = new QGridLayout(chans);
    for (int n = 0; n < kRanges; ++n) {
        ckExcludeChan[n] = new QCheckBox(QStringLiteral("Exclude"), chans);
        ChanLower[n] = new ChannelBox(chans);
        ChanUpper[n] = new ChannelBox(chans);
        cg->addWidget(ckExcludeChan[n], n, 0);
        cg->addWidget(ChanLower[n], n, 1);
        cg->addWidget(ChanUpper[n], n, 2);
        // Connected only once both boxes of the pair exist, because each handler reads both.
        connect(ChanLower[n], &QSpinBox::valueChanged, this, [this, n] { ChanLower_chanChange(n); });
        connect(ChanUpper[n], &QSpinBox::valueChanged, this, [this, n] { ChanUpper_chanChange(n); });
    }
    top->addWidget(chans);

    auto* classes = new QGroupBox(QStringLiteral("Exclude Classes:"), this);
    auto* kg = new QGridLayout(classes);
    // Rows as shown: C..C3; B, B1, A, L1, L2; D, Translators, Boosters.
    const int order[kClasses] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 10, 11};
    for (int i = 0; i < kClasses; ++i) {
        // i is the place on screen and k the class index: i = 10 gives k = 12, "D", at row 2,
        // column 0. Storing the box under k keeps its settings key independent of the layout.
        const int k = order[i];
        ckExcludeClass[k] = new QCheckBox(QString::fromLatin1(kClassNames[k]), classes);
        kg->addWidget(ckExcludeClass[k], i / 5, i % 5);
    }
    cmdClearAll = new QPushButton(QStringLiteral("clear"), classes);
    cmdSet = new QPushButton(QStringLiteral("set"), classes);
    cmdInvert = new QPushButton(QStringLiteral("invert"), classes);
    auto* cb = new QHBoxLayout;
    cb->addWidget(cmdClearAll);
    cb->addWidget(cmdSet);
    cb->addWidget(cmdInvert);
    kg->addLayout(cb, 3, 0, 1, 5);
    top->addWidget(classes);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdApply = new QPushButton(QStringLiteral("Apply"), this);
    bottom->addWidget(cmdClose);
    bottom->addWidget(cmdApply);
    // Return applies the filter, wherever the focus is: left to itself the
    // dialog would make "clear" its default and Return would clear the classes.
    for (QPushButton* b : {cmdClearAll, cmdSet, cmdInvert, cmdClose})
        b->setAutoDefault(false);
    cmdApply->setDefault(true);
    top->addLayout(bottom);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdApply, &QPushButton::clicked, this, &frmShowAllSelect::cmdApply_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmShowAllSelect::cmdClose_Click);
    connect(cmdClearAll, &QPushButton::clicked, this, &frmShowAllSelect::cmdClearAll_Click);
    connect(cmdSet, &QPushButton::clicked, this, &frmShowAllSelect::cmdSet_Click);
    connect(cmdInvert, &QPushButton::clicked, this, &frmShowAllSelect::cmdInvert_Click);
}

frmShowAllSelect::~frmShowAllSelect() = default;

// Must be called from a catch block, as it reports the exception in flight.
void frmShowAllSelect::Trap(const char* procedure)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string("frmShowAllSelect:") + procedure + ":1", show, std::current_exception());
}

void frmShowAllSelect::Form_Load()
{
    try {
        long t = 0, l = 0, w = 0, h = 0;
        modUtilForm::GetScrnPosn("frmShowAllSelect", t, l, w, h);
        // A stored position with neither value above zero counts as none, and the window stays
        // where Qt puts it.
        if (t > 0 || l > 0)
            modUtilForm::RestoreFormPosn(this, "frmShowAllSelect", false);
        modUtilForm::UpdateFormList("frmShowAllSelect", "load");
        GetFromRegistry();
        // Opening the window therefore switches the filter on. It also writes back what the
        // controls show after loading: a stored channel of 350 was clamped to 300 and is saved as
        // 300.
        cmdApply_Click();
    } catch (...) {
        Trap("Form_Load");
    }
}

void frmShowAllSelect::GetFromRegistry()
{
    try {
        // Only a value that rounds to 1 ticks a box; any other number leaves it clear.
        ckRangeLimit->setChecked(Number(QStringLiteral("ckAffect"), "1") == 1);
        for (int n = 0; n < kRanges; ++n) {
            const QString ns = QString::number(n);
            ckExcludeChan[n]->setChecked(Number(QStringLiteral("ckExChan_") + ns, "0") == 1);
            // Setting a box runs the pair's handlers. With 230 and 240 stored, the lower box first
            // drags the upper to 230, then the next line sets 240. A reversed pair, 240 and 230,
            // ends with both at 230.
            ChanLower[n]->setValue(Number(QStringLiteral("LowerChan_") + ns, "200"));
            ChanUpper[n]->setValue(Number(QStringLiteral("UpperChan_") + ns, "220"));
        }
        for (int n = 0; n < kClasses; ++n)
            ckExcludeClass[n]->setChecked(Number(QStringLiteral("ckExClass_") + QString::number(n), "0") == 1);
    } catch (...) {
        Trap("GetFromRegistry");
    }
}

// Has no handler of its own: a failed write passes to cmdApply_Click before the pending flag is
// raised, so the hook is not asked for. Keys must match those in GetFromRegistry.
void frmShowAllSelect::UpdateRegistry()
{
    Write(QStringLiteral("ckAffect"), ckRangeLimit->isChecked() ? 1 : 0);
    for (int n = 0; n < kRanges; ++n) {
        const QString ns = QString::number(n);
        Write(QStringLiteral("ckExChan_") + ns, ckExcludeChan[n]->isChecked() ? 1 : 0);
        Write(QStringLiteral("LowerChan_") + ns, ChanLower[n]->value());
        Write(QStringLiteral("UpperChan_") + ns, ChanUpper[n]->value());
    }
    for (int n = 0; n < kClasses; ++n)
        Write(QStringLiteral("ckExClass_") + QString::number(n), ckExcludeClass[n]->isChecked() ? 1 : 0);
}

void frmShowAllSelect::cmdApply_Click()
{
    try {
        UpdateRegistry();
        Pending() = true;
        ApplyWhenFree();
    } catch (...) {
        Trap("cmdApply_Click");
    }
}

void frmShowAllSelect::ApplyWhenFree()
{
    if (!Pending())
        return;
    // A busy program refuses commands: the stored filter is switched on as
    // soon as it is free instead of being dropped.
    if (Globals().gBusy) {
        // Starting a running timer would restart its interval, so repeated requests would keep
        // putting off the next try.
        if (!RetryTimer().isActive())
            RetryTimer().start();
        return;
    }
    RetryTimer().stop();
    // Cleared before the hook runs, so a hook that throws is reported once rather than retried,
    // and a nested call finds nothing pending.
    Pending() = false;
    try {
        // Calling an empty std::function would throw, hence the test.
        if (ApplyLayerHook())
            ApplyLayerHook()();
    } catch (...) {
        // This function is static and may run after the window has gone, so it cannot use the
        // member Trap.
        bool show = true;
        modErrorTrap::ErrTrap("frmShowAllSelect:cmdApply_Click:1", show, std::current_exception());
    }
}

void frmShowAllSelect::cmdClose_Click()
{
    // Closing applies nothing: changes made since the last Apply are neither stored nor shown on
    // the map.
    close();
}

void frmShowAllSelect::cmdClearAll_Click()
{
    // Touches the class boxes only; the channel ranges and the range limit stay as they are.
    for (QCheckBox* b : ckExcludeClass)
        b->setChecked(false);
}

void frmShowAllSelect::cmdSet_Click()
{
    for (QCheckBox* b : ckExcludeClass)
        b->setChecked(true);
}

void frmShowAllSelect::cmdInvert_Click()
{
    for (QCheckBox* b : ckExcludeClass)
        b->setChecked(!b->isChecked());
}

void frmShowAllSelect::ChanLower_chanChange(int index)
{
    // The box just changed wins: raising the lower to 230 over an upper of 220 moves the upper to
    // 230. That change calls the other handler, which finds the two equal and stops.
    if (ChanUpper[index]->value() < ChanLower[index]->value())
        ChanUpper[index]->setValue(ChanLower[index]->value());
}

void frmShowAllSelect::ChanUpper_chanChange(int index)
{
    if (ChanUpper[index]->value() < ChanLower[index]->value())
        ChanLower[index]->setValue(ChanUpper[index]->value());
}

void frmShowAllSelect::closeEvent(QCloseEvent* event)
{
    try {
        // A close event can arrive more than once; the form list and the saved position are
        // updated only the first time.
        if (!closed_) {
            closed_ = true;
            modUtilForm::UpdateFormList("frmShowAllSelect", "unload");
            modUtilForm::SaveFormPosn(this, "frmShowAllSelect", false);
        }
    } catch (...) {
        Trap("Form_Unload");
    }
    // Accepted even after an error above, so a failure to save the position cannot keep the window
    // open.
    event->accept();
}
