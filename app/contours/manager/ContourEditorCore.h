// ContourEditorCore: what the FM, TV and AM editors of one contour share: the
// window's kind, its pages with the "Pop/Area" page filled only when it first
// comes into view after a record is loaded, the contour's ID box and area
// label, the OK, Cancel, Apply and "Export..." buttons, and the error trap
// under the window's name. Each editor supplies its fields and what its
// buttons do.
//
// The TV and AM editors are tool windows; the FM editor has always been a
// dialog (Enter presses its default button), so the core is built over
// either kind of window. Esc is Cancel in all three.
#pragma once

#include "app/contours/manager/ContourCompanion.h"

#include <QDialog>
#include <QWidget>

#include <initializer_list>

class QBoxLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

template <class Window>
class ContourEditorBase : public Window, public companion::ApplyOkCancel {
public:
    virtual void cmdApply_Click() = 0;
    virtual void cmdOK_Click() = 0;
    virtual void cmdCancel_Click() = 0;
    virtual void cmdExportChoose_Click() = 0;
    // The "Pop/Area" page: filled once per loaded record when it comes into view.
    virtual void LoadPopAreaTab() = 0;
    bool PopAreaLoaded() const { return popAreaLoaded_; }

    QTabWidget* tbsOptions = nullptr;
    QLineEdit* tbxID = nullptr;
    QLabel* lblArea = nullptr;
    QPushButton* cmdExportChoose = nullptr;

protected:
    ContourEditorBase(QWidget* parent, const char* formName);
    // The pages; the one at `popPage` is the "Pop/Area" page.
    void MakePages(int popPage);
    // OK, Cancel and Apply, then `more` (the FM editor's "Print..."), then
    // "Export..." where `withExport`, added to `into` in that order.
    void AddEditButtons(QBoxLayout* into, bool withExport, std::initializer_list<companion::ButtonItem> more = {});
    void Trap(const char* procedure);
    // Esc is the Cancel button in every editor: a dialog's own reject would
    // only hide it, leaving the answer unset and the manager locked.
    void keyPressEvent(QKeyEvent* event) override;

    bool popAreaLoaded_ = false;

private:
    const char* formName_;
};

using ContourEditorCore = ContourEditorBase<QWidget>;
using ContourEditorDialog = ContourEditorBase<QDialog>;
extern template class ContourEditorBase<QWidget>;
extern template class ContourEditorBase<QDialog>;
