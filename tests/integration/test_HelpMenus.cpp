// Help > Contents as a user reads it: the menu list it gives is the program's
// own menu bar, item for item, in each service; the page is titled as the
// Help titles itself, and its pictures fit the pane they are shown in.
#include "app/core/modGlobals.h"
#include "app/shell/ShellToolWindows.h"
#include "app/shell/frmMain.h"
#include "tests/integration/ProgramFixture.h"

#include <QAction>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScrollBar>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace integration {
namespace {

// An item's text as the menu shows it: without its accelerator mark.
QString Shown(const QAction* a)
{
    QString t = a->text();
    t.replace(QLatin1String("&&"), QLatin1String("\x01"));
    t.remove(QLatin1Char('&'));
    t.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return t.trimmed();
}

// Each menu the user can open ("File", "Tools > Calculators") with the items it
// shows, in order. The recent jobs of File and the open windows of Window are
// the user's own, not the program's items, and are left out.
void Walk(const QString& path, const QMenu* menu, std::map<QString, QStringList>& out)
{
    QStringList& items = out[path];
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible() || Shown(a).isEmpty())
            continue;
        static const QRegularExpression ownEntry(QStringLiteral("^[0-9]+ "));
        if (ownEntry.match(Shown(a)).hasMatch())
            continue;
        if (QMenu* sub = a->menu()) {
            items << Shown(a);
            Walk(path + QStringLiteral(" > ") + Shown(a), sub, out);
        } else {
            items << Shown(a);
        }
    }
}

std::map<QString, QStringList> MenusOf(frmMain& w)
{
    std::map<QString, QStringList> out;
    for (QAction* top : w.menuBar()->actions())
        if (top->isVisible() && top->menu())
            Walk(Shown(top), top->menu(), out);
    return out;
}

class HelpMenus : public ProgramFixture {
protected:
    static int ClickModeButton(frmMain& w)
    {
        auto* bar = w.findChild<QToolBar*>(QStringLiteral("Toolbar1"));
        auto* button = bar ? qobject_cast<QToolButton*>(bar->widgetForAction(w.toolAction(QStringLiteral("PgmMode"))))
                           : nullptr;
        if (!button) {
            ADD_FAILURE() << "no mode button";
            return -1;
        }
        button->click();
        Settle(300);
        return Globals().gProgramMode;
    }
};

// One item of the Help's menu list: its texts (a toggle has two) and the
// services it is shown in (empty: all).
struct HelpItem {
    QStringList texts;
    std::set<int> services;
};

std::set<int> ServicesOf(const QString& tag)
{
    std::set<int> out;
    for (const QString& s : tag.split(QStringLiteral(", ")))
        out.insert(s == QLatin1String("FM") ? ModeFM : s == QLatin1String("AM") ? ModeAM : ModeTV);
    return out;
}

// The menu list of the Help the program shows ("- Tools > Calculators: a · b (FM, TV) · c / d").
struct HelpMenuList {
    std::map<QString, std::set<int>> menus;
    std::map<QString, std::vector<HelpItem>> items;
};

HelpMenuList ReadHelpMenuList(const QString& file)
{
    HelpMenuList out;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no Help at " << file.toStdString();
        return out;
    }
    const QString text = QString::fromUtf8(f.readAll());
    const int from = text.indexOf(QLatin1String("## The menus"));
    const int to = text.indexOf(QLatin1String("\n## "), from + 1);
    const QString section = text.mid(from, to - from);
    const QRegularExpression line(QStringLiteral("^- (.+?)(?: \\(((?:FM|AM|TV)(?:, (?:FM|AM|TV))*)\\))?: (.+)$"),
                                  QRegularExpression::MultilineOption);
    const QRegularExpression tagged(QStringLiteral("^(.*?)(?: \\(((?:FM|AM|TV)(?:, (?:FM|AM|TV))*)\\))?$"));
    for (auto m = line.globalMatch(section); m.hasNext();) {
        const auto l = m.next();
        const QString menu = l.captured(1);
        out.menus[menu] = l.captured(2).isEmpty() ? std::set<int>{} : ServicesOf(l.captured(2));
        for (const QString& entry : l.captured(3).split(QStringLiteral(" · "))) {
            const auto t = tagged.match(entry.trimmed());
            HelpItem item;
            item.texts = t.captured(1).split(QStringLiteral(" / "));
            if (!t.captured(2).isEmpty())
                item.services = ServicesOf(t.captured(2));
            out.items[menu].push_back(item);
        }
    }
    return out;
}

bool ShownIn(const std::set<int>& services, int mode) { return services.empty() || services.count(mode) > 0; }

const char* Service(int mode) { return mode == ModeFM ? "FM" : mode == ModeAM ? "AM" : "TV"; }

// Help > Contents... through the menu bar, as the user opens it; the Help
// window it shows.
QWidget* OpenHelpContents(frmMain& w)
{
    for (QAction* top : w.menuBar()->actions())
        if (top->menu() && Shown(top) == QLatin1String("Help"))
            for (QAction* a : top->menu()->actions())
                if (Shown(a) == QLatin1String("Contents..."))
                    a->trigger();
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t->objectName() == QLatin1String("frmHelp") && t->isVisible())
            return t;
    return nullptr;
}

// The Help's menu list is the menu bar as each service shows it with no job
// open, and as FM shows it with a job open: every item shown is listed, in its
// menu and for its service, and every item listed is shown.
TEST_F(HelpMenus, TheHelpListsTheMenusAsTheyAreShown)
{
    const QString folder = shelltools::DocumentationFolder();
    ASSERT_FALSE(folder.isEmpty());
    const HelpMenuList help = ReadHelpMenuList(folder + QStringLiteral("/README.md"));
    ASSERT_GE(help.menus.size(), 9u);   // the menu bar's nine menus at least

    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    std::set<std::pair<QString, QString>> seen;
    std::set<QString> menusSeen;
    auto compare = [&](const char* state) {
        const int mode = Globals().gProgramMode;
        SCOPED_TRACE(std::string(state) + " in " + Service(mode));
        for (const auto& [menu, items] : MenusOf(*w)) {
            const auto listed = help.menus.find(menu);
            if (listed == help.menus.end() || !ShownIn(listed->second, mode)) {
                ADD_FAILURE() << "the Help does not list the menu " << menu.toStdString() << " for " << Service(mode);
                continue;
            }
            menusSeen.insert(menu);
            const std::vector<HelpItem>& helpItems = help.items.at(menu);
            for (const QString& item : items) {
                const bool ok = std::any_of(helpItems.begin(), helpItems.end(), [&](const HelpItem& h) {
                    return h.texts.contains(item) && ShownIn(h.services, mode);
                });
                EXPECT_TRUE(ok) << menu.toStdString() << " > " << item.toStdString() << " is shown in "
                                << Service(mode) << " but the Help does not list it there";
                seen.insert({menu, item});
            }
        }
    };
    compare("no job");
    for (int k = 0; k < 2; ++k) {
        ASSERT_NO_FATAL_FAILURE(ClickModeButton(*w));
        compare("no job");
    }
    ASSERT_NO_FATAL_FAILURE(ClickModeButton(*w));
    ASSERT_EQ(Globals().gProgramMode, ModeFM);
    const TypedSite site{QStringLiteral("Lisbon"), QStringLiteral("N44:12:41.0"), QStringLiteral("W071:54:37.0"), 237};
    ASSERT_NO_FATAL_FAILURE(BuildTypedJob(*w, site));
    compare("a job open");

    for (const auto& [menu, items] : help.items) {
        EXPECT_TRUE(menusSeen.count(menu)) << "the Help lists the menu " << menu.toStdString() << ", which is never shown";
        for (const HelpItem& h : items)
            for (const QString& text : h.texts)
                EXPECT_TRUE(seen.count({menu, text}))
                    << "the Help lists " << menu.toStdString() << " > " << text.toStdString() << ", which is never shown";
    }
}

// Help > Contents... shows the Help under its own title (not its file's name),
// reads no other folder, and fits each picture in the pane, however narrow the
// window is made.
TEST_F(HelpMenus, TheHelpPageIsTitledAndItsPicturesFitThePane)
{
    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    QWidget* help = OpenHelpContents(*w);
    ASSERT_NE(help, nullptr);
    auto* list = help->findChild<QListWidget*>();
    auto* view = help->findChild<QTextBrowser*>(QStringLiteral("txtHelp"));
    ASSERT_NE(view, nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Orbalyx Help"));
    for (const int width : {960, 700, 520}) {
        SCOPED_TRACE(width);
        help->resize(width, 600);
        Settle(200);
        const qreal room = view->viewport()->width();
        int pictures = 0;
        for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat f = it.fragment().charFormat();
                if (!f.isImageFormat())
                    continue;
                ++pictures;
                const QTextImageFormat image = f.toImageFormat();
                const QImage shown = view->document()->resource(QTextDocument::ImageResource, QUrl(image.name())).value<QImage>();
                ASSERT_FALSE(shown.isNull()) << image.name().toStdString();
                const qreal drawn = image.width() > 0 ? image.width() : shown.width();
                // Where the picture starts: its block's indent (a list item's) and its place in its line.
                const int at = it.fragment().position() - b.position();
                const QTextLine line = b.layout()->lineForTextPosition(at);
                const qreal left = b.layout()->position().x() + (line.isValid() ? line.cursorToX(at) : 0.0);
                EXPECT_LE(left + drawn, room) << image.name().toStdString() << " is wider than the pane";
                if (image.width() > 0) {
                    EXPECT_NEAR(image.height() / image.width(), double(shown.height()) / shown.width(), 0.01)
                        << image.name().toStdString() << " is drawn out of proportion";
                }
            }
        }
        EXPECT_GE(pictures, 6);
    }
    help->close();
}

// A left click, pressed and released, at a point of a widget.
void ClickAt(QWidget& widget, const QPoint& at)
{
    const QPointF global = widget.mapToGlobal(QPointF(at));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

// The Help's left pane lists its sections, in the page's order, under the
// Help's title; choosing one shows the page from that section's heading, the
// title the page's top. A click on a picture drawn smaller than it is opens it
// whole, at its own size, so that its text can be read.
TEST_F(HelpMenus, TheHelpListsItsSectionsAndOpensAPictureWhole)
{
    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    QWidget* help = OpenHelpContents(*w);
    ASSERT_NE(help, nullptr);
    help->resize(960, 600);
    Settle(200);
    auto* list = help->findChild<QListWidget*>();
    auto* view = help->findChild<QTextBrowser*>(QStringLiteral("txtHelp"));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(view, nullptr);
    // The page's own second-level headings, as it shows them.
    QStringList headings;
    for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next())
        if (b.blockFormat().headingLevel() == 2)
            headings << b.text().trimmed();
    ASSERT_GE(headings.size(), 8) << headings.join(" | ").toStdString();
    QStringList listed;
    for (int r = 1; r < list->count(); ++r)
        listed << list->item(r)->text().trimmed();
    EXPECT_EQ(listed, headings);
    // From the last section back to the first, then the title: the page's top.
    for (int r = list->count() - 1; r >= 0; --r) {
        SCOPED_TRACE(list->item(r)->text().toStdString());
        list->setCurrentRow(r);
        Settle(50);
        const QTextBlock top = view->cursorForPosition(QPoint(4, 4)).block();
        if (r == 0) {
            EXPECT_EQ(view->verticalScrollBar()->value(), 0);
            continue;
        }
        const int scrolled = view->verticalScrollBar()->value();
        // The heading at the top, or the page scrolled as far as it goes.
        if (scrolled < view->verticalScrollBar()->maximum())
            EXPECT_EQ(top.text().trimmed(), headings[r - 1]) << "the page's top shows " << top.text().toStdString();
        else
            EXPECT_GE(view->document()->documentLayout()->blockBoundingRect(top).top(), 0);
        EXPECT_GT(scrolled, 0);
    }

    // The first picture: found on the page, clicked, opened whole.
    QString name;
    QRectF drawn;
    for (QTextBlock b = view->document()->begin(); b.isValid() && name.isEmpty(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat())
                continue;
            name = f.toImageFormat().name();
            QTextCursor c(view->document());
            c.setPosition(it.fragment().position());
            view->setTextCursor(c);
            view->ensureCursorVisible();
            Settle(50);
            const QRect at = view->cursorRect(c);
            drawn = QRectF(at.topLeft(), QSizeF(f.toImageFormat().width(), f.toImageFormat().height()));
            break;
        }
    }
    ASSERT_FALSE(name.isEmpty());
    const QImage natural(QDir(shelltools::DocumentationFolder()).filePath(name));
    ASSERT_FALSE(natural.isNull()) << name.toStdString();
    EXPECT_LT(drawn.width(), natural.width()) << "the picture is drawn whole in the pane already";
    const QPoint inside = drawn.center().toPoint();
    ClickAt(*view->viewport(), inside);
    Settle(100);
    QWidget* whole = nullptr;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t->objectName() == QLatin1String("frmHelpPicture") && t->isVisible())
            whole = t;
    ASSERT_NE(whole, nullptr) << "a click on " << name.toStdString() << " opened nothing";
    auto* label = whole->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->pixmap().size(), natural.size());
    EXPECT_TRUE(whole->windowTitle().contains(name)) << whole->windowTitle().toStdString();
    whole->close();
    // A click on the text opens nothing.
    ClickAt(*view->viewport(), QPoint(6, 6));
    Settle(100);
    for (QWidget* t : QApplication::topLevelWidgets())
        EXPECT_FALSE(t->objectName() == QLatin1String("frmHelpPicture") && t->isVisible());
    help->close();
}

}  // namespace
}  // namespace integration
