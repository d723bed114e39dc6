#include "platform/ui/windows/QtMsgBoxService.h"

#include "platform/ui/windows/QuestionOwners.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QPointer>
#include <QScreen>

#include <algorithm>
#include <vector>

namespace {

QMessageBox::StandardButton QtButtonOf(int answer)
{
    switch (answer) {
    case vbOK: return QMessageBox::Ok;
    case vbCancel: return QMessageBox::Cancel;
    case vbAbort: return QMessageBox::Abort;
    case vbRetry: return QMessageBox::Retry;
    case vbIgnore: return QMessageBox::Ignore;
    case vbYes: return QMessageBox::Yes;
    case vbNo: return QMessageBox::No;
    default: return QMessageBox::NoButton;
    }
}

QMessageBox::Icon QtIconOf(int buttons)
{
    switch (buttons & 0x70) {
    case vbCritical: return QMessageBox::Critical;
    case vbQuestion: return QMessageBox::Question;
    case vbExclamation: return QMessageBox::Warning;
    case vbInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

bool IsPanel(const QWidget* w)
{
    return w->windowType() == Qt::Tool || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip;
}

// The program's main window: the first visible main window of the top levels.
QWidget* MainOwner()
{
    QWidget* best = nullptr;
    for (QWidget* t : QApplication::topLevelWidgets()) {
        if (!t->isVisible() || IsPanel(t))
            continue;
        if (qobject_cast<QMainWindow*>(t))
            return t;
        if (!best)
            best = t;
    }
    return best;
}

// True when `w`'s chain of owners reaches `main`: the window manager then
// keeps it, and a box over it, above the main window.
bool OwnedBy(const QWidget* w, const QWidget* main)
{
    for (; w; w = w->parentWidget())
        if (w == main)
            return true;
    return false;
}

// A window of the chain that can own a box: a tool palette (a panel kept
// above its owner) is not one, its own owner is.
QWidget* OwnerWindowOf(QWidget* w)
{
    if (w)
        w = w->window();
    while (w && IsPanel(w) && w->parentWidget())
        w = w->parentWidget()->window();
    return w && w->isVisible() && !IsPanel(w) ? w : nullptr;
}

std::vector<QPointer<QWidget>>& Speakers()
{
    static std::vector<QPointer<QWidget>> speakers;
    return speakers;
}

}  // namespace

QWidget* PromptOwner()
{
    if (QWidget* modal = OwnerWindowOf(QApplication::activeModalWidget()))
        return modal;
    for (auto it = Speakers().rbegin(); it != Speakers().rend(); ++it)
        if (QWidget* speaker = OwnerWindowOf(it->data()))
            return speaker;
    QWidget* main = MainOwner();
    QWidget* active = OwnerWindowOf(QApplication::activeWindow());
    if (active && (!main || OwnedBy(active, main)))
        return active;
    return main;
}

ScopedPromptSpeaker::ScopedPromptSpeaker(QWidget* speaker)
{
    Speakers().emplace_back(speaker);
}

ScopedPromptSpeaker::~ScopedPromptSpeaker()
{
    Speakers().pop_back();
}

namespace {

// Centres a shown box on its owner's outer rectangle, on the owner's screen,
// by the box's outer rectangle. Until the window manager has framed the box,
// Qt knows no border for it and a move places its client rectangle: the
// owner's border, given by the same window manager, stands in, so that a box
// taller than the room above its owner's middle does not ask for its title
// bar above the screen while its frame is still to come.
void CentreOn(QWidget& box, const QWidget* owner)
{
    if (!owner)
        return;
    const QRect o = owner->frameGeometry();
    const bool framed = box.frameGeometry() != box.geometry();
    const QRect inner = owner->geometry();
    const QMargins border = framed ? QMargins()
                                   : QMargins(inner.left() - o.left(), inner.top() - o.top(), o.right() - inner.right(),
                                              o.bottom() - inner.bottom());
    QRect r(QPoint(0, 0), box.frameGeometry().size().grownBy(border));
    r.moveCenter(o.center());
    if (const QScreen* screen = owner->screen()) {
        const QRect a = screen->availableGeometry();
        r.moveLeft(std::max(a.left(), std::min(r.left(), a.right() + 1 - r.width())));
        r.moveTop(std::max(a.top(), std::min(r.top(), a.bottom() + 1 - r.height())));
    }
    box.move(r.topLeft() + QPoint(border.left(), border.top()));
}

// Keeps a box centred on its owner: once when it is shown, and again when
// the window manager has framed it (its outer size is known only then).
class CentreOnOwner final : public QObject {
public:
    CentreOnOwner(QWidget& box, QWidget* owner) : QObject(&box), owner_(owner)
    {
        // Placed here by its outer rectangle: the program's screen fitter
        // is not to take the box's moves for Qt's own centring.
        box.setProperty("orbalyxCentresItself", true);
        box.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* box = qobject_cast<QWidget*>(o);
        if (box && owner_ && (e->type() == QEvent::Show || (e->type() == QEvent::Move && !framed_))) {
            framed_ = box->frameGeometry() != box->geometry();
            CentreOn(*box, owner_);
        }
        return false;
    }

private:
    QPointer<QWidget> owner_;
    bool framed_ = false;
};

}  // namespace

int TitleRoomPx(const QWidget& box, const QString& title)
{
    // The window manager draws the title in its own font beside its
    // buttons; the box's font, a tenth wider, and room for three buttons
    // and the frame stand in for what it needs.
    const int text = QFontMetrics(box.font()).horizontalAdvance(title);
    return text + text / 10 + 3 * QFontMetrics(box.font()).height() * 2 + 24;
}

void WidenForTitle(QMessageBox& box, const QString& title)
{
    // A short text gives a box narrower than its title, which the title bar
    // then cuts ("Rang... aring"): a blank row as wide as the title keeps it whole.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid || title.isEmpty())
        return;
    grid->addItem(new QSpacerItem(TitleRoomPx(box, title), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

int QtMsgBoxService::Show(const QString& text, int buttons, const QString& title)
{
    const auto answers = MsgBoxAnswersFor(buttons);
    QWidget* owner = PromptOwner();
    // On the heap and watched: should its owner go after all (deleted
    // outright), the box goes with it and is not deleted a second time here.
    QPointer<QMessageBox> box = new QMessageBox(QtIconOf(buttons), title, text, QMessageBox::NoButton, owner);
    for (int a : answers)
        box->addButton(QtButtonOf(a));
    box->setDefaultButton(QtButtonOf(MsgBoxDefaultAnswer(buttons)));
    WidenForTitle(*box, title);
    new CentreOnOwner(*box, owner);
    int clicked = QMessageBox::NoButton;
    {
        const QuestionOwnersHold hold(owner, box);
        clicked = box->exec();
    }
    delete box.data();
    for (int a : answers)
        if (clicked == QtButtonOf(a))
            return a;
    // Closed without a button.
    for (int fallback : {vbCancel, vbNo})
        for (int a : answers)
            if (a == fallback)
                return a;
    return MsgBoxDefaultAnswer(buttons);
}

bool QtMsgBoxService::CanShow() const
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}
