// Every file question of the program goes through the dialog service, where
// its start folder and proposed name are made; a window that builds or calls
// the toolkit's file dialog itself would start wherever the toolkit last was.
// The list of files is the tree's own, read as the suite runs.

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace {

// The lines of a source that call the toolkit's file dialog or make one,
// comments left out.
QStringList FileDialogUses(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("unreadable")};
    static const QRegularExpression use(QStringLiteral(
        R"(QFileDialog\s*::\s*get\w+|new\s+QFileDialog\b|<\s*QFileDialog\s*>|\bQFileDialog\s+\w+\s*[({;]|\bQFileDialog\s*[({])"));
    QStringList hits;
    int number = 0;
    bool inBlock = false;
    for (QString line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        ++number;
        if (inBlock) {
            const int end = line.indexOf(QStringLiteral("*/"));
            if (end < 0)
                continue;
            line = line.mid(end + 2);
            inBlock = false;
        }
        if (const int block = line.indexOf(QStringLiteral("/*")); block >= 0) {
            inBlock = line.indexOf(QStringLiteral("*/"), block) < 0;
            line = line.left(block);
        }
        if (const int comment = line.indexOf(QStringLiteral("//")); comment >= 0)
            line = line.left(comment);
        if (line.trimmed().startsWith(QStringLiteral("#include")) && !line.contains(QStringLiteral("QFileDialog")))
            continue;
        if (use.match(line).hasMatch())
            hits << QStringLiteral("%1:%2: %3").arg(path).arg(number).arg(line.trimmed());
    }
    return hits;
}

}  // namespace

TEST(FileQuestions, NoCodeOutsideTheDialogServiceCallsOrMakesTheToolkitsFileDialog)
{
    const QString root = QStringLiteral(ORBALYX_SOURCE_DIR "/");
    const QString service = QStringLiteral("platform/ui/windows/QtDialogService.cpp");
    int files = 0;
    QStringList outside;
    QStringList inService;
    for (const char* top : {"app", "components", "platform", "server", "tools"}) {
        QDirIterator it(root + QLatin1String(top), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = path.mid(root.size());
            ++files;
            const QStringList uses = FileDialogUses(path);
            (relative == service ? inService : outside) << uses;
        }
    }
    ASSERT_GT(files, 500) << "the sources were not read from " ORBALYX_SOURCE_DIR;
    // The scan sees the service's own calls, so it would see another's.
    EXPECT_GE(inService.size(), 4) << inService.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(outside.isEmpty()) << "ask through CurrentDialogService():\n"
                                   << outside.join(QLatin1Char('\n')).toStdString();
}
