// The judge of a greyed main button on windows of its own: a default button
// greyed with no tip, or with a tip on no line, is named; greyed with both,
// or on, it passes.

#include "CrawlGreyed.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

TEST(CrawlGreyed, AGreyedDefaultButtonThatSaysNothingIsNamed)
{
    struct Case {
        const char* name;
        bool greyed;
        const char* tip;
        bool lineShown;
        const char* named;  // "" where the window passes
    };
    const Case cases[] = {
        {"tip and line", true, "Tick a layer to export it.", true, ""},
        {"tip removed", true, "", true, "cmdOK \"OK\", its default button, is greyed and its tip says nothing"},
        {"line hidden", true, "Tick a layer to export it.", false, "is on no line of the window"},
        {"on, nothing said", false, "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.setObjectName(QStringLiteral("frmGreyed"));
        auto* layout = new QVBoxLayout(&window);
        auto* ok = new QPushButton(QStringLiteral("OK"));
        ok->setObjectName(QStringLiteral("cmdOK"));
        ok->setDefault(true);
        ok->setEnabled(!c.greyed);
        ok->setToolTip(QString::fromUtf8(c.tip));
        // A greyed button beside it that is not the default asks nothing.
        auto* preview = new QPushButton(QStringLiteral("Preview"));
        preview->setEnabled(false);
        auto* line = new QLabel(QStringLiteral("Tick a layer to export it."));
        line->setVisible(c.lineShown);
        layout->addWidget(ok);
        layout->addWidget(preview);
        layout->addWidget(line);
        window.show();
        QApplication::processEvents();
        const QStringList faults = crawlgreyed::GreyedDefaultFaults(&window, QStringLiteral("frmGreyed"));
        if (c.named[0] == '\0') {
            EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        } else {
            ASSERT_EQ(faults.size(), 1) << faults.join('\n').toStdString();
            EXPECT_TRUE(faults.front().startsWith(QStringLiteral("frmGreyed: ")));
            EXPECT_TRUE(faults.front().contains(QString::fromUtf8(c.named))) << faults.front().toStdString();
        }
    }
}
