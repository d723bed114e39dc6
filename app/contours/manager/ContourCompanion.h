// What the contour managers' companion windows share across FM, TV and AM:
// the editors, the multiple edits, the job-centre details and the "ask"
// dialogs. Each keeps its own name, fields and behaviour; the pieces below
// are the ones that were written once per service and drifted apart.
#pragma once

#include "app/contours/manager/ContourManagerCore.h"

#include <QCheckBox>
#include <QString>

#include <array>
#include <functional>
#include <exception>
#include <initializer_list>
#include <memory>

class QBoxLayout;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;
class qvXAntDisp;

namespace companion {

// A dialog's OK and Cancel, and with Apply, held under the names its
// handlers and tests know (AddOkCancel and AddButtons make them).
struct OkCancel {
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
};
struct ApplyOkCancel : OkCancel {
    QPushButton* cmdApply = nullptr;
};

// The fields the FM and TV multiple edits both show, each group behind its
// switch in Checked; the curve choices differ and stay with each window.
struct MultiEditFields : ApplyOkCancel {
    std::array<QCheckBox*, 8> Checked{};
    QLineEdit* tbxID = nullptr;
    QLineEdit* tbxAdj = nullptr;
    QLineEdit* tbxERP = nullptr;
    QPushButton* lbChangeColor = nullptr;
    QLineEdit* tbxdBu = nullptr;
    std::array<QRadioButton*, 2> optSig{};       // "dB(uV)", "mV/m"
    std::array<QRadioButton*, 2> optPattern{};   // "Omni", "Directional"
    QLineEdit* tbxRotation = nullptr;
    QPushButton* cmdBrowse = nullptr;
    qvXAntDisp* qvXAntDisp1 = nullptr;
    QComboBox* cboTRes = nullptr;   // 1-second, 3-second, GLOBE, FCC
};

// The error trap for window `form` ("<form>:<procedure>:"), asking whether to continue.
void Trap(const char* form, const char* procedure);

// The window moved to where the user last left it (its size is its own).
void MoveToKept(QWidget* window, const char* form);
// The window's place (and size, where `withSize`) kept for its next opening,
// and its going noted in the list of loaded forms under `listed` (nullptr:
// not noted). Nothing here may keep a closing window open.
void KeepPlace(const QWidget* window, const char* form, bool withSize, const char* listed);

// The manager's grid and tabs stay disabled while a companion works on its
// selection (nothing when the manager is not loaded).
void LockManager(ContourManagerCore* manager, bool locked);

// A push button of the window: created on `owner`, added to `into`, its
// click handed to `click`.
struct ButtonItem {
    QPushButton** button;
    const char* caption;
    std::function<void()> click;
};
void AddButtons(QWidget* owner, QBoxLayout* into, std::initializer_list<ButtonItem> buttons);
// A dialog's OK (its default button) and Cancel, side by side or one over the other.
void AddOkCancel(QWidget* owner, QBoxLayout* into, ButtonItem ok, ButtonItem cancel);

// OK of a multiple edit: what is still to apply (Apply is enabled while
// anything is) applied first, then the window closed.
void ApplyThenClose(QWidget* window, const QPushButton* apply, const std::function<void()>& applyNow);
// Cancel: the answer the engine reads set to "Cancel", then the window closed.
void CloseCancelled(QWidget* window, QString& answer);

// A form's captioned field rows, in order (an empty caption for none).
struct FieldRow {
    const char* caption;
    QWidget* field;
};
void AddRows(QFormLayout* form, std::initializer_list<FieldRow> rows);

// Radio buttons in `box`, created and laid out (one row, or one column
// where `column`) in the order given, each into its slot.
struct Choice {
    QRadioButton** slot;
    const char* caption;
};
void AddChoices(QGroupBox* box, std::initializer_list<Choice> choices, bool column);

// The user-defined level of the FM and TV "Add Contour Type:" dialogs: a
// "Curve F-50:" frame of option buttons in one row, then a "dBu" frame whose
// box starts at "70", both created on `parent` and added to `into`. The box
// is declared under `caption` with the levels the curves reach, so that OK
// reads it through the one refusal of a number box.
struct UserLevel {
    QGroupBox* curveFrame = nullptr;
    QGroupBox* dBuFrame = nullptr;
    QLineEdit* dBu = nullptr;
};
UserLevel AddUserLevel(QWidget* parent, QBoxLayout* into, std::initializer_list<Choice> curves,
                       const QString& caption);

// A T built from `args`; nullptr, with the reason told under `title`, when
// it cannot be (a printer that will not open, say).
void SayFailure(const QString& title, const std::exception& e);
template <class T, class... Args>
std::unique_ptr<T> MakeOrSay(const QString& title, Args&... args)
{
    try {
        return std::make_unique<T>(args...);
    } catch (const std::exception& e) {
        SayFailure(title, e);
        return nullptr;
    }
}

// A fresh companion: the earlier one closed, the new one deleted when it
// closes and kept as the one instance.
template <class Form, class Make>
Form* OpenFresh(Form* earlier, Make make)
{
    if (earlier)
        earlier->close();
    Form* f = make();
    f->setAttribute(Qt::WA_DeleteOnClose);
    WindowSlot<Form>() = f;
    return f;
}

// The field groups the FM and TV multiple edits copy alike from the sample
// into a selected record where ticked: ERP (2), colour (3), level (4),
// curve (5) and the antenna with its rotation and pattern (7).
template <class Record, class Flags>
void CopyTickedFields(Record& to, const Record& from, const Flags& use)
{
    if (use[2])
        to.mERP = from.mERP;
    if (use[3])
        to.Color = from.Color;
    if (use[4])
        to.dBu = from.dBu;
    if (use[5])
        to.Curve = from.Curve;
    if (use[7]) {
        to.ant = from.ant;
        to.ant_rot = from.ant_rot;
        to.APat = from.APat;
    }
}

// A record is computed again when its ERP, level, curve, terrain or antenna changed.
template <class Flags>
bool Recomputes(const Flags& use)
{
    return use[2] || use[4] || use[5] || use[6] || use[7];
}

// The ticked boxes read into flags; `clear` unticks them as they are read.
template <class Flags, class Boxes>
Flags ReadTicks(const Boxes& boxes, bool clear)
{
    Flags f{};
    for (std::size_t i = 0; i < f.size(); ++i) {
        f[i] = boxes[i]->isChecked();
        if (clear)
            boxes[i]->setChecked(false);
    }
    return f;
}

}  // namespace companion
