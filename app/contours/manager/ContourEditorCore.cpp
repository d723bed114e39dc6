/*
 * Gives the contour editors their window setup, late-filled page, button row and Esc handling,
 * over either a QWidget or a QDialog. The buttons reach the editors' virtual handlers at click
 * time, so the row can be added while a derived constructor is still running.
 */
#include "app/contours/manager/ContourEditorCore.h"

#include "app/contours/manager/ContourCompanion.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QTabWidget>

#include <type_traits>

// formName is kept as a pointer, not copied, so it must outlive the window, as a string literal
// does.
template <class Window>
ContourEditorBase<Window>::ContourEditorBase(QWidget* parent, const char* formName)
    : Window(parent), formName_(formName)
{
    this->setObjectName(QString::fromLatin1(formName));
    if constexpr (!std::is_base_of_v<QDialog, Window>)
        this->setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

template <class Window>
void ContourEditorBase<Window>::MakePages(int popPage)
{
    tbsOptions = new QTabWidget(this);
    // popAreaLoaded_ is only read here. The editor has to set it when the page is filled and clear
    // it for a new record, or the page is filled at each visit or keeps the former record's
    // figures.
    QObject::connect(tbsOptions, &QTabWidget::currentChanged, this, [this, popPage](int i) {
        if (i == popPage && !popAreaLoaded_)
            LoadPopAreaTab();
    });
}

template <class Window>
void ContourEditorBase<Window>::AddEditButtons(QBoxLayout* into, bool withExport,
                                               std::initializer_list<companion::ButtonItem> more)
{
    companion::AddButtons(this, into,
                          {{&cmdOK, "OK", [this] { cmdOK_Click(); }},
                           {&cmdCancel, "Cancel", [this] { cmdCancel_Click(); }},
                           {&cmdApply, "Apply", [this] { cmdApply_Click(); }}});
    // Return in a box is OK's, not that of the first button on the pages
    // ("Edit Antenna").
    cmdOK->setDefault(true);
    companion::AddButtons(this, into, more);
    if (withExport)
        companion::AddButtons(this, into, {{&cmdExportChoose, "Export...", [this] { cmdExportChoose_Click(); }}});
}

template <class Window>
void ContourEditorBase<Window>::Trap(const char* procedure)
{
    companion::Trap(formName_, procedure);
}

template <class Window>
void ContourEditorBase<Window>::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cmdCancel_Click();
        return;
    }
    Window::keyPressEvent(event);
}

// The member definitions are in this source file, so each kind of window needs its instantiation
// here to link.
template class ContourEditorBase<QWidget>;
template class ContourEditorBase<QDialog>;
