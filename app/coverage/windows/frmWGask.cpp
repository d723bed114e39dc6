/*
 * Collects the settings of a white/gray study and reports the user's choice through its state
 * instead of a return code. The caller sets the range with SetRange(), runs the window, then reads
 * Range() and DataFile(): -1 means cancelled, a file name means an existing analysis, and an empty
 * name means a new one. The three buttons end the window through done(), because reject() is
 * emptied. range_ is kept beside the text of its box, since the box shows only one decimal. Values
 * on the window outlast each showing, so showEvent() takes a copy that Cancel puts back.
 */
#include "app/coverage/windows/frmWGask.h"

#include "app/contours/FMContourInfo.h"
#include "app/coverage/modWhiteGray.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/windows/NumberBox.h"
#include "app/core/windows/ProgramWindow.h"
#include "app/terrain/modPropagation.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Dialogs.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The study's analysis range; a contour value is a contour's field, as the
// contour engines draw it.
constexpr numberbox::Range kRange_km = modWhiteGray::kRange_km;
constexpr numberbox::Range kContourValue_dBu = kContourField_dBu;

// The range as it is typed: one number, or the form the panel's range is shown in, with
// thousands separators ("1,200.0"); any other text ("12abc", "1,5") holds no range (0), which
// OK reads from the box and refuses by its name.
float TypedRange(const QString& text)
{
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    // Commas are removed before parsing, then checked by printing the number again. "1,200.0"
    // gives 1200, which prints the same and is accepted; "1,5" gives 15, which prints as "15.0"
    // and yields 0. "1,200" also yields 0, as it lacks the decimal. Text without a comma skips
    // this check.
    const auto v = modPropagation::TextNumber(QString(text).remove(QLatin1Char(',')));
    if (!v || (text.contains(QLatin1Char(',')) && en.toString(*v, 'f', 1) != text))
        return 0;
    return static_cast<float>(*v);
}

// The frame and its label are made without a parent; the layouts they are added to give them one,
// so Qt deletes them with the window.
QGroupBox* ValueFrame(const QString& title, QLineEdit* edit, const QString& unit)
{
    auto* box = new QGroupBox(title);
    auto* row = new QHBoxLayout(box);
    row->addWidget(edit);
    row->addWidget(new QLabel(unit));
    return box;
}

}  // namespace

frmWGask::frmWGask(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmWGask"));
    setWindowTitle(QStringLiteral("White-Gray Setup"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    // Made without a parent, like the range box below; ValueFrame() and the main layout adopt
    // both.
    tbxContourValue = new QLineEdit(QStringLiteral("60"));
    tbxContourValue->setObjectName(QStringLiteral("tbxContourValue"));
    tbxRange = new QLineEdit(QStringLiteral("60"));
    tbxRange->setObjectName(QStringLiteral("tbxRange"));
    auto check = [this](const char* name, const QString& caption, bool on) {
        auto* c = new QCheckBox(caption, this);
        c->setObjectName(QString::fromLatin1(name));
        c->setChecked(on);
        return c;
    };
    ckNCE = check("ckNCE", QStringLiteral("Full Service NCE Stations."), true);
    ckComm = check("ckComm", QStringLiteral("Full Service Comm Stations."), false);
    ckLP = check("ckLP", QStringLiteral("LPFM Stations."), false);
    ckClassD = check("ckClassD", QStringLiteral("Class D Stations."), false);
    ckShowList = check("ckShowList", QStringLiteral("Show List of Stations."), true);
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    cmdOpen = button("cmdOpen", QStringLiteral("Open Existing..."));
    cmdOK = button("cmdOK", QStringLiteral("Run New Analysis..."));
    cmdOpen->setToolTip(QStringLiteral("Open an Existing Analysis Database."));
    cmdOK->setToolTip(QStringLiteral("Create a New Analysis."));
    cmdCancel = button("cmdCancel", QStringLiteral("Cancel"));
    // Enter therefore opens an existing analysis unless another button has the focus.
    cmdOpen->setDefault(true);

    auto* include = new QGroupBox(QStringLiteral("Include:"));
    auto* incl = new QVBoxLayout(include);
    for (QCheckBox* c : {ckNCE, ckComm, ckLP, ckClassD})
        incl->addWidget(c);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdOpen, cmdOK, cmdCancel})
        buttons->addWidget(b);
    auto* all = new QVBoxLayout(this);
    all->addWidget(ValueFrame(QStringLiteral("Contour Value:"), tbxContourValue, QStringLiteral("dBu")));
    all->addWidget(ValueFrame(QStringLiteral("Analysis Range:"), tbxRange, QStringLiteral("km")));
    all->addWidget(include);
    all->addWidget(ckShowList);
    all->addLayout(buttons);
    // Ties the window to the size its contents ask for, so the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // textEdited fires for the user's typing but not for setText(). With textChanged,
    // SetRange(60.04) would write "60.0" to the box and read the rounded 60 back into range_.
    connect(tbxRange, &QLineEdit::textEdited, this,
            [this](const QString& text) { range_ = TypedRange(text); });
    connect(cmdOK, &QPushButton::clicked, this, &frmWGask::cmdOK_Click);
    connect(cmdOpen, &QPushButton::clicked, this, &frmWGask::cmdOpen_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmWGask::cmdCancel_Click);

    // A cancelled dialog becomes an empty string, which cmdOpen_Click() treats as no choice. The
    // member can be replaced after construction.
    chooseExisting = [](QWidget* parent) {
        FileDialogOptions o;
        o.title = QStringLiteral("Read Analysis From:");
        o.filter = QStringLiteral("Database File (*.mdb)");
        o.parent = parent;
        return CurrentDialogService().GetOpenFileName(o).value_or(QString());
    };
}

frmWGask& frmWGask::Shared()
{
    return ProgramWindow<frmWGask>();
}

// range_ keeps the full value while the box shows one decimal: 1234.56 appears as "1,234.6". The
// US English locale is fixed because cmdOK_Click() compares the box with text made the same way.
void frmWGask::SetRange(float km)
{
    range_ = km;
    QLocale en(QLocale::English, QLocale::UnitedStates);
    tbxRange->setText(en.toString(static_cast<double>(km), 'f', 1));
}

// Text that is not a number reads as 0. cmdOK_Click() has checked the box before a new analysis
// uses this value; opening an existing one does not check it.
double frmWGask::ContourVal() const { return modPropagation::TextNumber(tbxContourValue->text()).value_or(0.0); }
bool frmWGask::ShowFlag() const { return ckShowList->isChecked(); }
bool frmWGask::NCEFlag() const { return ckNCE->isChecked(); }
bool frmWGask::CommFlag() const { return ckComm->isChecked(); }
bool frmWGask::ClsDFlag() const { return ckClassD->isChecked(); }
bool frmWGask::LPFlag() const { return ckLP->isChecked(); }

void frmWGask::cmdOK_Click()
{
    if (!numberbox::Read(tbxContourValue, QStringLiteral("Contour Value (dBu)"), kContourValue_dBu))
        return;
    // The range as the panel gave it is shown with thousands separators
    // ("1,200.0"); what the user typed is read as typed.
    QLocale en(QLocale::English, QLocale::UnitedStates);
    // Text equal to the printed form of range_ means the unrounded value still holds, so a range
    // of 60.04 shown as "60.0" stays 60.04. A typed "75" differs from "75.0" and is read and
    // checked. The second test sends zero, negative and NaN values to the same check.
    if (tbxRange->text() != en.toString(static_cast<double>(range_), 'f', 1) || !(range_ > 0)) {
        const auto km = numberbox::Read(tbxRange, QStringLiteral("Analysis Range (km)"), kRange_km);
        if (!km)
            return;
        range_ = static_cast<float>(*km);
    }
    // An empty DataFile() is how the caller recognises a new analysis, so a file left from an
    // earlier showing has to go.
    dataFile_.clear();
    done(Accepted);
}

// Leaves the contour and range boxes unchecked, because an existing analysis does not use them.
void frmWGask::cmdOpen_Click()
{
    const QString chosen = chooseExisting ? chooseExisting(this) : QString();
    if (chosen.isEmpty() || !QFileInfo::exists(chosen))
        return;  // nothing chosen: the window stays for another choice
    dataFile_ = chosen;
    done(Accepted);
}

// Runs each time the window is shown. The order of the five ticks must match the array in
// cmdCancel_Click(), or Cancel would restore them to the wrong boxes.
void frmWGask::showEvent(QShowEvent* event)
{
    heldContour_ = tbxContourValue->text();
    const QCheckBox* ticks[5] = {ckNCE, ckComm, ckLP, ckClassD, ckShowList};
    for (int i = 0; i < 5; ++i)
        heldTicks_[i] = ticks[i]->isChecked();
    QDialog::showEvent(event);
}

void frmWGask::cmdCancel_Click()
{
    // The window lasts for the program's run: what was typed or ticked
    // before Cancel must not be there the next time it comes up.
    tbxContourValue->setText(heldContour_);
    QCheckBox* ticks[5] = {ckNCE, ckComm, ckLP, ckClassD, ckShowList};
    for (int i = 0; i < 5; ++i)
        ticks[i]->setChecked(heldTicks_[i]);
    // The caller takes -1 as the sign of a cancelled setup. The box then reads "-1.0" until
    // SetRange() is called again before the next showing.
    SetRange(-1);
    Settings().SaveSetting(Globals().AppTitle, QStringLiteral("Map"), QStringLiteral("gMapOptWGStudy"),
                           QStringLiteral("0"));
    if (cancelled)
        cancelled();
    done(Rejected);
}

// QDialog sends both Esc and a close request through reject(). With nothing done here the window
// stays visible and the close is refused; Cancel is unaffected because it calls done().
void frmWGask::reject() {}

// Esc has to be caught before the base class, which would pass it to the empty reject(). Esc with
// a modifier key goes on to the base class.
void frmWGask::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cmdCancel_Click();
        return;
    }
    QDialog::keyPressEvent(event);
}
