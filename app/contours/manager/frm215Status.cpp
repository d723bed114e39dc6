/*
 * Asks the user to settle a station's rule, antenna kind and pattern number, and stores the
 * answer. InitMe() resets the state, reads the fm_data row into the left side and shows the dialog
 * modally; the click handlers collect the answer in rule_, directional_ and patternNumber_;
 * cmdOK_Click() tries that answer on a record in memory and, unless the rule stays undecided,
 * writes it to the row. The caller reads Status_Uncertain() after InitMe() returns: a missing row,
 * a cancel and an error while loading all leave it true.
 */
#include "app/contours/manager/frm215Status.h"

#include "app/contours/manager/ContourCompanion.h"
#include "app/contours/manager/ContourManager.h"
#include "app/contours/manager/ModalDialog.h"
#include "app/contours/StationRecord.h"
#include "app/contours/StationRule.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/windows/NumberBox.h"
#include "app/core/windows/modUtilForm.h"
#include "platform/db/Database.h"
#include "platform/ui/MsgBox.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <limits>
#include <optional>

namespace {

// Call this from inside a catch block only: std::current_exception() is null anywhere else.
void Trap(const char* procedure)
{
    bool ask = true;
    modErrorTrap::ErrTrap(std::string("frm215Status:") + procedure + ":", ask, std::current_exception());
}

QLabel* Shown(QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setFrameShape(QFrame::Box);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

}  // namespace

frm215Status::frm215Status(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm215Status"));
    // CustomizeWindowHint with the title hint alone asks for a title bar without a close button;
    // Escape still arrives through reject().
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* db = new QGroupBox(QStringLiteral("FCC Database Says:"), this);
    lblRule = Shown(db);
    lblOmni = Shown(db);
    lblAntPatNo = Shown(db);
    auto* ld = new QVBoxLayout(db);
    ld->addWidget(contourmgr::Framed(db, "Station authorized under rule:", {lblRule}));
    ld->addWidget(contourmgr::Framed(db, "Station Antenna Pattern is:", {lblOmni}));
    ld->addWidget(contourmgr::Framed(db, "Antenna Pattern Number:", {lblAntPatNo}));

    auto* user = new QGroupBox(QStringLiteral("User Input:"), this);
    // The radio buttons start without a parent. Framed() gives each set its own group box, and
    // since Qt makes such buttons exclusive per parent, choosing a rule does not uncheck the
    // antenna kind.
    optRule[0] = new QRadioButton(QStringLiteral(".207"));
    optRule[1] = new QRadioButton(QStringLiteral(".215"));
    optRule[2] = new QRadioButton(QStringLiteral(".509"));
    optOmni[0] = new QRadioButton(QStringLiteral("Directional"));
    optOmni[1] = new QRadioButton(QStringLiteral("Omni"));
    tbxAntPatNo = new QLineEdit;
    tbxAntPatNo->setAlignment(Qt::AlignCenter);
    // Digits only (Backspace too is refused by the original key filter; editing
    // by selection still works here).
    tbxAntPatNo->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), tbxAntPatNo));
    // A pattern number is a pattern's key: 0 is none, and a number is never
    // read in part.
    numberbox::Declare(tbxAntPatNo, QStringLiteral("Antenna Pattern Number"),
                       {1, static_cast<double>(std::numeric_limits<std::int32_t>::max()), false, true});
    auto* lu = new QVBoxLayout(user);
    lu->addWidget(contourmgr::Framed(user, "Station authorized under rule:", {optRule[0], optRule[1], optRule[2]}));
    lu->addWidget(contourmgr::Framed(user, "Station Antenna Pattern is:", {optOmni[0], optOmni[1]}));
    lu->addWidget(contourmgr::Framed(user, "Antenna Pattern Number:", {tbxAntPatNo}));

    cmdCopy = new QPushButton(QStringLiteral("Copy-->"), this);
    cmdViewAnts = new QPushButton(QStringLiteral("View Ants"), this);
    auto* grid = new QGridLayout(this);
    grid->addWidget(db, 0, 0);
    grid->addWidget(cmdCopy, 0, 1, Qt::AlignVCenter);
    grid->addWidget(user, 0, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdViewAnts);
    buttons->addStretch();
    companion::AddOkCancel(this, buttons, {&cmdOK, "OK", [this] { cmdOK_Click(); }},
                           {&cmdCancel, "Cancel", [this] { cmdCancel_Click(); }});
    grid->addLayout(buttons, 1, 0, 1, 3);

    // clicked, unlike toggled, is not emitted by setChecked(), so InitMe() and the handlers can
    // set a button without starting a handler again.
    for (int i = 0; i < 3; ++i)
        connect(optRule[static_cast<std::size_t>(i)], &QRadioButton::clicked, this, [this, i] { optRule_Click(i); });
    for (int i = 0; i < 2; ++i)
        connect(optOmni[static_cast<std::size_t>(i)], &QRadioButton::clicked, this, [this, i] { optOmni_Click(i); });
    // textEdited comes from the user's editing, while textChanged also follows setText(). Code
    // that fills the box therefore sets patternEntered_ itself.
    connect(tbxAntPatNo, &QLineEdit::textEdited, this, [this] { patternEntered_ = true; });
    connect(tbxAntPatNo, &QLineEdit::textChanged, this, &frm215Status::tbxAntPatNo_Change);
    connect(cmdCopy, &QPushButton::clicked, this, &frm215Status::cmdCopy_Click);
    connect(cmdViewAnts, &QPushButton::clicked, this, &frm215Status::cmdViewAnts_Click);

    companion::MoveToKept(this, "frm215Status");
}

// The name has to match the one given to MoveToKept() in the constructor.
frm215Status::~frm215Status() { companion::KeepPlace(this, "frm215Status", true, nullptr); }

void frm215Status::InitMe(std::int32_t applicationId)
{
    try {
        // One dialog object can be asked about several stations in turn, so everything left from
        // the last answer is cleared before the row is read.
        rule_.clear();
        directional_.clear();
        patternNumber_ = -1;
        patternEntered_ = false;
        rowHasPattern_ = false;
        uncertain_ = true;
        {
            const QSignalBlocker quiet(tbxAntPatNo);
            tbxAntPatNo->clear();
        }
        tbxAntPatNo->setEnabled(false);
        // The question is put only for a station on the commercial channels
        // (the reserved band's rule is settled without it), so no rule is
        // offered as the answer: ".509" is the user's choice, never a default.
        for (QRadioButton* b : {optRule[0], optRule[1], optRule[2], optOmni[0], optOmni[1]}) {
            // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted
            // for the moment of clearing.
            b->setAutoExclusive(false);
            b->setChecked(false);
            b->setAutoExclusive(true);
        }
        bool found = false;
        {
            // The block ends the life of the read-only database object before the dialog opens;
            // cmdOK_Click() opens its own for writing.
            db::Database d(Globals().gJobDBPath, db::OpenMode::ReadOnly);
            db::Statement st = d.Prepare(QStringLiteral("SELECT rule_73_215_req_ind, da_ind, antenna_id, fac_callsign "
                                                        "FROM fm_data WHERE application_id = ?1"));
            st.Bind(1, static_cast<qint64>(applicationId));
            found = st.Step();
            if (found) {
                setWindowTitle(st.GetText(3));
                // Trimming and upper-casing let "y " count as "Y". A text other than Y or N, an
                // empty one included, shows UNKNOWN and leaves rule_ empty for the user to settle.
                const QString rule = st.GetText(0).trimmed().toUpper();
                if (rule == QLatin1String("Y")) {
                    lblRule->setText(QStringLiteral("73.215"));
                    optRule[1]->setChecked(true);
                    rule_ = QStringLiteral("Y");
                } else if (rule == QLatin1String("N")) {
                    lblRule->setText(QStringLiteral("73.207"));
                    optRule[0]->setChecked(true);
                    rule_ = QStringLiteral("N");
                } else {
                    lblRule->setText(QStringLiteral("UNKNOWN"));
                }
                const QString da = st.GetText(1).trimmed().toUpper();
                if (da == QLatin1String("Y")) {
                    lblOmni->setText(QStringLiteral("Directional"));
                    directional_ = QStringLiteral("Y");
                    // The pattern box is open only for a directional antenna, and cmdOK_Click()
                    // asks for a number only while it is enabled.
                    tbxAntPatNo->setEnabled(true);
                } else if (da == QLatin1String("N")) {
                    lblOmni->setText(QStringLiteral("Omni"));
                    directional_ = QStringLiteral("N");
                } else {
                    lblOmni->setText(QStringLiteral("UNKNOWN"));
                }
                if (st.IsNull(2))
                    lblAntPatNo->clear();
                else {
                    const QString ant = st.GetText(2).trimmed().toUpper();
                    lblAntPatNo->setText(ant.isEmpty() ? QStringLiteral("None") : ant);
                    // A number other than 0 and -1: the rule reads those as no pattern.
                    bool number = false;
                    const double n = ant.toDouble(&number);
                    // For example "1234" gives true, while "0", "-1" and an empty text give false;
                    // a NULL column keeps the false set at the start.
                    rowHasPattern_ = number && n != 0 && n != -1;
                }
            }
        }
        // With no row there is nothing to ask: the dialog is not shown and uncertain_ remains
        // true.
        if (!found) {
            hide();
            return;
        }
        // Set before the dialog is shown, because cmdOK_Click() uses it to find the row to update.
        key_ = applicationId;
        contourmgr::ShowModalDialog(*this);
    } catch (...) {
        uncertain_ = true;
        Trap("InitMe");
    }
}

void frm215Status::optRule_Click(int index)
{
    optRule[static_cast<std::size_t>(index)]->setChecked(true);
    if (index == 0)
        rule_ = QStringLiteral("N");
    else if (index == 1)
        rule_ = QStringLiteral("Y");
}

// Index 0 is Directional, which stores "Y" and opens the pattern box; index 1 is Omni, which
// stores "N" and closes it.
void frm215Status::optOmni_Click(int index)
{
    optOmni[static_cast<std::size_t>(index)]->setChecked(true);
    tbxAntPatNo->setEnabled(index == 0);
    directional_ = index == 0 ? QStringLiteral("Y") : QStringLiteral("N");
}

void frm215Status::tbxAntPatNo_Change()
{
    bool ok = false;
    const qlonglong v = tbxAntPatNo->text().trimmed().toLongLong(&ok);
    // The text is parsed as 64 bits so that a value too large for 32 bits is noticed and not
    // wrapped: 3000000000 parses but fails this test, and patternNumber_ keeps its previous value.
    // An empty box keeps it too; for a directional answer cmdOK_Click() reads the box again.
    if (ok && v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
        patternNumber_ = static_cast<std::int32_t>(v);
}

void frm215Status::cmdCopy_Click()
{
    // Nothing is copied while the box is closed, as it is for an omni antenna.
    if (!tbxAntPatNo->isEnabled())
        return;
    patternEntered_ = true;
    tbxAntPatNo->setText(lblAntPatNo->text());
}

void frm215Status::cmdViewAnts_Click()
{
    try {
        // An empty result means that no pattern was picked, and the box is left as it is.
        if (const auto n = contourmgr::PickAntPattern()) {
            patternEntered_ = true;
            tbxAntPatNo->setText(QString::number(*n));
        }
    } catch (...) {
        Trap("cmdViewAnts_Click");
    }
}

void frm215Status::cmdOK_Click()
{
    // A directional station needs its pattern: the number typed is read
    // whole, and an empty box is taken only where the row has its own (a
    // directional row without one would be asked again at once).
    if (tbxAntPatNo->isEnabled() && directional_ == QLatin1String("Y")) {
        // The row's own number is kept by clearing patternEntered_, which leaves pattern empty
        // below and so keeps antenna_id out of the UPDATE.
        if (rowHasPattern_ && tbxAntPatNo->text().trimmed().isEmpty()) {
            patternEntered_ = false;
        } else {
            const auto number = numberbox::Read(tbxAntPatNo);
            // Without a number from the box the dialog stays open and nothing is written.
            if (!number)
                return;
            patternNumber_ = static_cast<std::int32_t>(*number);
            patternEntered_ = true;
        }
    }
    try {
        // The pattern number written: the one the user gave; for an omni
        // answer without one, -1 (none), since the rule reads any pattern
        // number as a directional antenna and an omni station holding one
        // would stay undecided; else the row's own.
        std::optional<std::int32_t> pattern;
        // A directional answer with 1234 typed gives 1234; an omni answer with nothing entered
        // gives -1, replacing a number the row held; a directional answer that relies on the row's
        // own number gives no value.
        if (patternEntered_ && patternNumber_ != -1)
            pattern = patternNumber_;
        else if (directional_ == QLatin1String("N"))
            pattern = -1;
        // One answer closes the question: an answer the rule still cannot
        // settle is not written, and the user is told what it lacks.
        StationRecord answered = ReadStationRecord(key_, Globals().gJobDBPath);
        answered.Fm.Rule215.value = rule_;
        answered.Fm.DaInd.value = directional_;
        if (pattern)
            answered.Fm.AntennaId.value = QString::number(*pattern);
        // The record was read afresh and overlaid with the answer, so Status_Rule() judges what
        // the row would hold after the write while the row itself is still unchanged. A result
        // below 1 counts as undecided.
        if (answered.Fm.Found && Status_Rule(answered, false) < 1) {
            // With the antenna chosen and no rule, the message asks for "the rule it is authorized
            // under (.207 or .215)" alone. The last of the three texts serves an answer that gives
            // both and still leaves the rule undecided.
            QStringList lacking;
            if (directional_.isEmpty())
                lacking << QStringLiteral("whether its antenna is Directional or Omni");
            if (rule_.isEmpty())
                lacking << QStringLiteral("the rule it is authorized under (.207 or .215)");
            if (lacking.isEmpty())
                lacking << QStringLiteral("its rule (.207 or .215) and its antenna (Directional or Omni)");
            MsgBox(QStringLiteral("This answer leaves the rule of %1 undecided: choose %2, then OK.")
                       .arg(windowTitle(), lacking.join(QStringLiteral(" and "))),
                   vbOKOnly + vbExclamation);
            // The dialog stays open, so the user can complete the answer.
            return;
        }
        uncertain_ = false;
        db::Database d(Globals().gJobDBPath, db::OpenMode::ReadWrite);
        // There are two statements so that antenna_id is not touched when no pattern number is to
        // be written.
        if (pattern)
            d.Execute(QStringLiteral("UPDATE fm_data SET rule_73_215_req_ind = ?1, da_ind = ?2, antenna_id = ?3 "
                                     "WHERE application_id = ?4"),
                      rule_, directional_, static_cast<qint64>(*pattern), static_cast<qint64>(key_));
        else
            d.Execute(QStringLiteral("UPDATE fm_data SET rule_73_215_req_ind = ?1, da_ind = ?2 WHERE application_id = ?3"),
                      rule_, directional_, static_cast<qint64>(key_));
    } catch (...) {
        Trap("cmdOK_Click");
    }
    hide();
    done(QDialog::Accepted);
}

void frm215Status::cmdCancel_Click()
{
    // The answer collected so far is dropped, and uncertain_ tells the caller that the question is
    // still open; the database is not touched.
    rule_.clear();
    directional_.clear();
    patternNumber_ = -1;
    uncertain_ = true;
    hide();
    done(QDialog::Rejected);
}

// Escape reaches QDialog through reject(); sending it to Cancel gives both ways out the same
// reset. done() does not call reject(), so this cannot loop.
void frm215Status::reject() { cmdCancel_Click(); }
