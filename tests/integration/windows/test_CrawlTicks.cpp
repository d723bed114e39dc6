// The settings walk's finding of windows on small windows made here: the
// window an Options item opened is the one handed to the judges, and the
// settings dialogs such a window opens by its buttons are judged too, while
// a file dialog or a message box one opens is closed unchanged. A finder
// that handed over the wrong window would leave the judges judging nothing.
#include "tests/integration/windows/CrawlTicks.h"
#include "tests/integration/windows/WindowManagerSession.h"

#include "app/core/StoredFlags.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

class CrawlJudgeWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string why = WhyNoWindowManager();
        if (!why.empty())
            GTEST_SKIP() << "needs Xvfb with openbox: " << why;
    }
};

QWidget* Form(const QString& name, QWidget* parent = nullptr)
{
    auto* f = new QWidget(parent);
    f->setObjectName(name);
    f->setWindowTitle(name);
    f->resize(parent ? 120 : 260, parent ? 60 : 180);
    return f;
}

// What the item's work was handed, and every window the item left behind
// closed, so that a finder handing over the wrong one ends the item all the
// same.
struct Handed {
    QStringList names;
    std::function<void(QWidget*)> work()
    {
        return [this](QWidget* w) {
            names << w->objectName();
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                modal->reject();
            w->close();
        };
    }
};

// An outer form with forms of its own inside, a form opened inside a form
// shown before, and a modal question a new form asks as it opens: each
// item's work is handed the window it opened, and an item that opens
// nothing hands over nothing.
TEST_F(CrawlJudgeWindows, TheWindowHandedToTheWorkIsTheOneTheItemOpened)
{
    std::unique_ptr<QWidget> shown(Form(QStringLiteral("frmShownBefore")));
    shown->move(40, 30);
    shown->show();
    QApplication::processEvents();

    QAction outer(QStringLiteral("Outer..."));
    QObject::connect(&outer, &QAction::triggered, [] {
        QWidget* f = Form(QStringLiteral("frmOuter"));
        f->setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(f);
        for (int i = 1; i <= 6; ++i)
            layout->addWidget(Form(QStringLiteral("frmPanel%1").arg(i), f));
        f->move(330, 70);
        f->show();
    });
    QAction inside(QStringLiteral("Inside..."));
    QPointer<QWidget> pane;
    QObject::connect(&inside, &QAction::triggered, [&] {
        pane = Form(QStringLiteral("frmInside"), shown.get());
        pane->move(17, 23);
        pane->show();
    });
    QAction asks(QStringLiteral("Asks..."));
    QObject::connect(&asks, &QAction::triggered, [] {
        std::unique_ptr<QWidget> host(Form(QStringLiteral("frmHost")));
        host->move(90, 260);
        host->show();
        QDialog ask(host.get());
        ask.setObjectName(QStringLiteral("frmAsk"));
        ask.setWindowTitle(QStringLiteral("Ask"));
        ask.exec();
    });
    QAction nothing(QStringLiteral("Nothing..."));

    struct Case {
        QAction* item;
        const char* opened;
    } cases[] = {
        // Three openings, each a window of its own: a finder taking any new
        // form rather than the outermost is met by an inner one at least once.
        {&outer, "frmOuter"}, {&outer, "frmOuter"}, {&outer, "frmOuter"},
        {&inside, "frmInside"},
        {&asks, "frmAsk"},
    };
    for (const Case& c : cases) {
        Handed handed;
        EXPECT_TRUE(crawlticks::WithWindow(c.item, handed.work())) << c.opened;
        EXPECT_EQ(handed.names.join(' ').toStdString(), c.opened) << c.item->text().toStdString();
    }
    delete pane;
    Handed none;
    EXPECT_FALSE(crawlticks::WithWindow(&nothing, none.work()));
    EXPECT_TRUE(none.names.isEmpty()) << none.names.join(' ').toStdString();
    EXPECT_TRUE(shown->isVisible());
}

// An Options-like window whose buttons open a dialog of settings with a
// combo box nothing names, a second one captioned with the ellipsis sign, a
// file dialog and a message box: the settings dialogs' unnamed controls are
// named under the button and the dialog, each dialog is left by its Cancel,
// the file dialog and the message box are closed unchanged and judged not,
// and no other button is pressed.
TEST_F(CrawlJudgeWindows, ASettingsDialogAnOptionsWindowOpensIsNamedAndCancelled)
{
    QWidget options;
    options.setObjectName(QStringLiteral("frmOptionsLike"));
    auto* layout = new QVBoxLayout(&options);
    std::map<QString, int> results;
    const auto button = [&](const QString& caption, const std::function<int()>& open) {
        auto* b = new QPushButton(caption);
        layout->addWidget(b);
        QObject::connect(b, &QPushButton::clicked, [&results, caption, open] { results[caption] = open(); });
    };
    const auto settings = [&](const QString& title, QWidget* control) {
        return [&options, title, control] {
            QDialog dlg(&options);
            dlg.setWindowTitle(title);
            auto* form = new QVBoxLayout(&dlg);
            control->setParent(&dlg);
            form->addWidget(control);
            // Kept by nothing: not named.
            auto* preview = new QCheckBox(QStringLiteral("Preview"), &dlg);
            preview->setProperty(storedflags::kControlProperty, QString::fromLatin1(storedflags::kKeptByNothing));
            form->addWidget(preview);
            auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
            form->addWidget(buttons);
            QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
            QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, [&dlg] { dlg.done(2); });
            return dlg.exec();
        };
    };
    auto* baud = new QComboBox;
    baud->setObjectName(QStringLiteral("cboBaud"));
    baud->addItems({QStringLiteral("9600"), QStringLiteral("4800")});
    button(QStringLiteral("Receiver &Settings..."), settings(QStringLiteral("Receiver"), baud));
    button(QStringLiteral("Units") + QChar(0x2026), settings(QStringLiteral("Units"), new QCheckBox(QStringLiteral("Metric"))));
    button(QStringLiteral("Load File..."), [&options] {
        QFileDialog dlg(&options, QStringLiteral("Load"));
        dlg.setOption(QFileDialog::DontUseNativeDialog);
        return dlg.exec() + 10;
    });
    button(QStringLiteral("About..."), [&options] {
        QMessageBox box(QMessageBox::Information, QStringLiteral("About"), QStringLiteral("A box"),
                        QMessageBox::Ok | QMessageBox::Cancel, &options);
        return box.exec() == QMessageBox::Ok ? 21 : 20;
    });
    button(QStringLiteral("Apply"), [] { return 1; });
    options.move(120, 90);
    options.show();
    QApplication::processEvents();

    QStringList walked;
    const QStringList faults =
        crawlticks::WalkSettingsDialogs(&options, QStringLiteral("mode 2 mnuOpt: frmOptionsLike"), walked);
    const auto names = [&](const QStringList& parts) {
        return std::any_of(faults.begin(), faults.end(), [&](const QString& f) {
            return std::all_of(parts.begin(), parts.end(), [&](const QString& p) { return f.contains(p); });
        });
    };
    const std::string all = faults.join('\n').toStdString();
    EXPECT_TRUE(names({"mode 2 mnuOpt: frmOptionsLike", "\"Receiver Settings...\"", "\"Receiver\"", "cboBaud \"9600\"",
                       "a choice the walk cannot judge"}))
        << all;
    EXPECT_TRUE(names({QStringLiteral("\"Units") + QChar(0x2026) + QLatin1Char('"'), "\"Metric\"", "a tick"})) << all;
    EXPECT_EQ(faults.size(), 2) << all;
    EXPECT_EQ(walked.join(QLatin1String(", ")),
              QStringLiteral("Receiver Settings... (Receiver), Units") + QChar(0x2026) + QStringLiteral(" (Units)"));
    // Cancelled, rejected, closed: nothing any of them holds was taken.
    QStringList ends;
    for (const auto& [caption, result] : results)
        ends << caption + QLatin1Char('=') + QString::number(result);
    EXPECT_EQ(ends.join(QLatin1String(", ")), QStringLiteral("About...=20, Load File...=10, Receiver &Settings...=2, Units") +
                                                  QChar(0x2026) + QStringLiteral("=2"));
    for (QWidget* t : QApplication::topLevelWidgets())
        EXPECT_FALSE(t != &options && t->isVisible() && t->isWindow() && t->windowType() != Qt::ToolTip)
            << t->metaObject()->className() << " \"" << t->windowTitle().toStdString() << "\" left open";
    EXPECT_TRUE(options.isVisible());
}

}  // namespace
