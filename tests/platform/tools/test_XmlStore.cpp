/*
 * Checks a store of text values under slash-separated key paths, held as a tree and saved as
 * nested XML key elements. SetValue and Remove change the tree, Save writes it out, and a
 * constructor given a path, or Load, reads it back, so the round trips write with one store and
 * read with another. Loading throws FileError for text that does not parse, has another root
 * element or nests too deep. Tests that touch the disk each use a temporary folder of their own,
 * so none relies on another's files.
 */
#include "platform/tools/FileTools.h"
#include "platform/tools/XmlStore.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(XmlStore, MissingFileIsEmptyStore)
{
    // A store may be built on a path where no file exists, and reading from it must not create
    // one.
    QTemporaryDir tmp;
    XmlStore x(tmp.filePath("FormPosn.xml"));
    EXPECT_EQ(x.GetValue("Data/frmMain/L-T-W-H", "none"), "none");
    EXPECT_TRUE(x.Children("").isEmpty());
    EXPECT_FALSE(QFile::exists(tmp.filePath("FormPosn.xml")));
}

TEST(XmlStore, SetSaveLoadRoundTrip)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath("sub/FormPosn.xml");  // folder made on save
    {
        // The block destroys this store before y opens the path, so what y returns has come from
        // the file.
        XmlStore x(path);
        x.SetValue("Data/frmMain/L-T-W-H", "120,80,9000,6000");
        x.SetValue("Data/frmDispJobMap/L-T-W-H", "0,0,-1,-1");
        x.SetValue("Data/Export KML folder", "/home/user/My Maps");  // blanks in names
        // An XML reader turns a raw tab or newline in an attribute into a blank, so these survive
        // only if written as character references. The two blanks at the end show that values are
        // not trimmed.
        x.SetValue("Data/tab\tand\nline", "v\tw\nx  ");                 // control characters
        x.Save();
    }
    XmlStore y(path);
    EXPECT_EQ(y.GetValue("Data/frmMain/L-T-W-H"), "120,80,9000,6000");
    EXPECT_EQ(y.GetValue("Data/frmDispJobMap/L-T-W-H"), "0,0,-1,-1");
    EXPECT_EQ(y.GetValue("Data/Export KML folder"), "/home/user/My Maps");
    EXPECT_EQ(y.GetValue("Data/tab\tand\nline"), "v\tw\nx  ");
    // Names are exact: another case is another key.
    EXPECT_EQ(y.GetValue("data/frmMain/L-T-W-H", "none"), "none");
}

TEST(XmlStore, ChildrenKeepInsertionOrder)
{
    XmlStore x;
    const QStringList files{"/jobs/z.fmj", "/jobs/a.fmj", "/jobs/m.fmj"};
    // The keys go in as File3, File2, File1, so a store that sorted its names would fail the check
    // below.
    for (int i = 0; i < files.size(); ++i)
        x.SetValue(QString("MRU/FM/File%1").arg(3 - i), files[i]);
    EXPECT_EQ(x.Children("MRU/FM"), (QStringList{"File3", "File2", "File1"}));
    EXPECT_EQ(x.Children("MRU"), QStringList{"FM"});
    EXPECT_EQ(x.Children(""), QStringList{"MRU"});
    EXPECT_TRUE(x.Children("MRU/TV").isEmpty());
}

TEST(XmlStore, RemoveTakesTheWholeBranch)
{
    XmlStore x;
    x.SetValue("MRU/FM/File1", "a");
    x.SetValue("MRU/FM/File2", "b");
    x.SetValue("MRU/AM/File1", "c");
    EXPECT_TRUE(x.Remove("MRU/FM"));
    EXPECT_FALSE(x.Exists("MRU/FM/File1"));
    EXPECT_EQ(x.GetValue("MRU/AM/File1"), "c");
    EXPECT_FALSE(x.Remove("MRU/FM"));
    EXPECT_FALSE(x.Remove(""));  // the root stays
}

TEST(XmlStore, ParentKeyWithoutValueGivesDefault)
{
    XmlStore x;
    x.SetValue("Data/frmMain/L-T-W-H", "1,2,3,4");
    // frmMain exists only as the parent of L-T-W-H and holds no value, hence the default. Giving
    // it one later must leave its child alone.
    EXPECT_TRUE(x.Exists("Data/frmMain"));
    EXPECT_EQ(x.GetValue("Data/frmMain", "def"), "def");
    x.SetValue("Data/frmMain", "now set");
    EXPECT_EQ(x.GetValue("Data/frmMain"), "now set");
    EXPECT_EQ(x.GetValue("Data/frmMain/L-T-W-H"), "1,2,3,4");
    EXPECT_THROW(x.SetValue("", "x"), std::invalid_argument);
}

TEST(XmlStore, MalformedOrForeignFileThrows)
{
    QTemporaryDir tmp;
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The first text has the right root but is never closed; the second is well formed but has a
    // foreign root.
    const Case cases[] = {{"broken.xml", "<OrbalyxStore><key name=\"a\">"},
                          {"foreign.xml", "<?xml version=\"1.0\"?><html/>"}};
    for (const Case& c : cases) {
        const QString path = tmp.filePath(c.name);
        FileTools::WriteFileAtomic(path, c.bytes);
        XmlStore x;
        EXPECT_THROW(x.Load(path), FileError) << c.name;
    }
}

TEST(XmlStore, UserFileIsInPerUserFolder)
{
    // XDG_DATA_HOME is read here, not set, so the environment of the test run has to supply it.
    EXPECT_EQ(XmlStore::UserFile("MRUFile.xml"), qEnvironmentVariable("XDG_DATA_HOME") + "/orbalyx/MRUFile.xml");
}

// A store nested far deeper than the program ever nests one is written
// without indentation, so the file grows with its content and not with the
// square of its depth; it reads back whole. A usual store stays indented.
TEST(XmlStore, DeepStoreIsSavedFlat)
{
    QTemporaryDir tmp;
    constexpr int kDepth = 4000;
    QStringList parts;
    for (int i = 0; i < kDepth; ++i)
        parts << QStringLiteral("k");
    const QString deepKey = parts.join(QLatin1Char('/'));
    XmlStore x;
    x.SetValue(deepKey, "bottom");
    x.SetValue("Data/frmMain/L-T-W-H", "1,2,3,4");
    const QString path = tmp.filePath("Deep.xml");
    // Unindented, a level costs about 20 bytes for its opening and closing tags, so 4000 levels
    // take some 80,000, well below the limit of 160,000.
    x.Save(path);
    // Indented, the file would hold about 2 * 2 * kDepth^2 / 2 = 32 MB of blanks.
    EXPECT_LT(QFileInfo(path).size(), 40 * kDepth);
    XmlStore back(path);
    EXPECT_EQ(back.GetValue(deepKey), "bottom");
    EXPECT_EQ(back.GetValue("Data/frmMain/L-T-W-H"), "1,2,3,4");

    XmlStore shallow;
    shallow.SetValue("Data/frmMain/L-T-W-H", "1,2,3,4");
    shallow.Save(tmp.filePath("Shallow.xml"));
    QFile f(tmp.filePath("Shallow.xml"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Two blanks a level: Data has 2, frmMain 4 and L-T-W-H 6.
    EXPECT_TRUE(f.readAll().contains("\n      <key name=\"L-T-W-H\""));
}

// A file nested far deeper than any store is refused before it is parsed, so a hostile file
// costs a pass over its bytes; what a tag hides in quotes, comments and CDATA does not count.
TEST(XmlStore, AFileNestedBeyondTheBoundIsRefused)
{
    // The root counts as the first level, so the loops start at 1: a depth of 10000 is the root
    // and 9999 keys around the inner text.
    auto nested = [](int depth, const QByteArray& inner) {
        QByteArray b = "<?xml version=\"1.0\"?>\n<OrbalyxStore version=\"1\">";
        for (int i = 1; i < depth; ++i)
            b += "<key name=\"k\">";
        b += inner;
        for (int i = 1; i < depth; ++i)
            b += "</key>";
        return b + "</OrbalyxStore>";
    };
    struct Case { const char* what; QByteArray text; bool refused; };
    // Starting from 9999 leaves room for one more level, so counting the 20000 empty elements as
    // nested, or the tags inside quotes, comment and CDATA, would pass 10000 and refuse the file.
    const Case cases[] = {
        {"at the bound", nested(10000, "<key name=\"v\" value=\"x\"/>"), false},
        {"one over", nested(10001, ""), true},
        {"a million deep", nested(1000000, ""), true},
        {"empty elements do not nest", nested(9999, QByteArray("<key name=\"e\"/>").repeated(20000)), false},
        {"quotes, comments and CDATA hide tags",
         nested(9999, "<key name=\"a>b<c\" value='<d><e>'/><!-- <f><g> --><![CDATA[<h><i>]]>"), false},
    };
    QTemporaryDir tmp;
    for (const Case& c : cases) {
        const QString path = tmp.filePath("Nested.xml");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.text);
        // Closing flushes the buffered bytes; Load opens the path itself and could otherwise see a
        // shortened file.
        f.close();
        XmlStore x;
        if (c.refused) {
            EXPECT_THROW(x.Load(path), FileError) << c.what;
        } else {
            EXPECT_NO_THROW(x.Load(path)) << c.what;
        }
    }
}
