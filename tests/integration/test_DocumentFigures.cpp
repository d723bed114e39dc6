// The check that holds a document's figures to the program's reads the figure of
// the section it names and of no other.
#include "tests/integration/ProgramFixture.h"
#include "tests/testmain/CaughtFailures.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using integration::ExpectDocumentFigure;
using testmain::FailuresOf;

TEST(DocumentFigures, AFigureIsReadFromItsOwnSectionOnly)
{
    QTemporaryDir dir;
    const QString doc = dir.filePath(QStringLiteral("guide.md"));
    QFile f(doc);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("The figures of a guide.\n\n# Guide\n\n## Power\nThe station's power is given\nin the table.\n\n### Detail\nHAAT 151.3 m here.\n\n"
            "## Height\nHAAT 212.5 m at the site.\n\n# Appendix\n\n## Spare\nHAAT 99.9 m.\n");
    f.close();
    const QString haat = QStringLiteral("HAAT ([0-9.]+) m");
    struct Case {
        const char* section;
        double shown;
        const char* failure;   // "" where the check passes
    } cases[] = {
        {"## Power", 151.3, ""},             // a lower heading belongs to its section
        {"## Height", 212.5, ""},
        {"## Height", 212.4, "is 212.5 there"},
        {"### Detail", 151.3, ""},
        {"# Guide", 151.3, ""},              // the top section holds all below it
        {"## Spare", 99.9, ""},
    };
    for (const Case& c : cases) {
        const QStringList failures =
            FailuresOf([&] { ExpectDocumentFigure(doc, QString::fromLatin1(c.section), haat, c.shown, "HAAT"); });
        if (!*c.failure) {
            EXPECT_TRUE(failures.isEmpty()) << c.section << ": " << failures.join(QStringLiteral("; ")).toStdString();
        } else {
            ASSERT_EQ(failures.size(), 1) << c.section;
            EXPECT_TRUE(failures[0].contains(QString::fromLatin1(c.failure))) << failures[0].toStdString();
        }
    }
    // A section without the figure gives no figure, though the next section of its
    // level, or of a higher one, has it.
    const QString cut = dir.filePath(QStringLiteral("cut.md"));
    QFile g(cut);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write("# Cut\n\n## Power\nNo height here.\n\n## Height\nHAAT 212.5 m.\n\n### Note\nNone.\n\n# Appendix\nHAAT 99.9 m.\n");
    g.close();
    for (const char* section : {"## Power", "### Note"}) {
        const QStringList failures =
            FailuresOf([&] { ExpectDocumentFigure(cut, QString::fromLatin1(section), haat, 212.5, "HAAT"); });
        ASSERT_EQ(failures.size(), 1) << section;
        EXPECT_TRUE(failures[0].contains(QStringLiteral("no figure for HAAT"))) << failures[0].toStdString();
    }
}
