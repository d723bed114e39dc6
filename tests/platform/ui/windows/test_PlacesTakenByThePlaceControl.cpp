// A window that takes a place takes it through the one place control, which names the datum
// of its figures, reads it whole and hands on a place with its datum. A latitude or longitude
// typed into a number box or a spin box of a window's own has no datum and is read half by
// half. The list of files is the tree's own, read as the suite runs.

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace {

// The source without its comments (strings are kept: a caption is one).
QString WithoutComments(const QString& text)
{
    QString out;
    out.reserve(text.size());
    bool inString = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inString) {
            out += c;
            if (c == QLatin1Char('\\') && i + 1 < text.size())
                out += text[++i];
            else if (c == QLatin1Char('"'))
                inString = false;
            continue;
        }
        if (c == QLatin1Char('"')) {
            inString = true;
            out += c;
        } else if (text.mid(i, 2) == QLatin1String("//")) {
            while (i < text.size() && text[i] != QLatin1Char('\n'))
                ++i;
            out += QLatin1Char('\n');
        } else if (text.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? text.size() : end + 1;
        } else {
            out += c;
        }
    }
    return out;
}

// The call's argument text from its opening parenthesis to the matching one.
QString CallArguments(const QString& text, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('('))
            ++depth;
        else if (text[i] == QLatin1Char(')') && --depth == 0)
            return text.mid(open, i - open + 1);
    }
    return text.mid(open);
}

// What of a source takes a latitude or longitude outside the place control: a number box
// declared with the earth's latitude or longitude range or a caption naming one, a spin box
// given the range of either.
QStringList BareBoxes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("unreadable")};
    const QString text = WithoutComments(QString::fromUtf8(f.readAll()));
    static const QRegularExpression declare(QStringLiteral(R"(numberbox::Declare\s*\()"));
    static const QRegularExpression earth(QStringLiteral(R"(\bk(Latitude|Longitude)_deg\b)"));
    static const QRegularExpression caption(QStringLiteral(R"("[^"]*\b(Lat|Lon|Latitude|Longitude)\b(?! Column)[^"]*")"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression spin(
        QStringLiteral(R"((setRange\s*\(\s*-\s*(90|180)(\.0*)?\s*,)|(setMinimum\s*\(\s*-\s*(90|180)(\.0*)?\s*\)))"));
    QStringList hits;
    for (auto m = declare.globalMatch(text); m.hasNext();) {
        const QString call = CallArguments(text, m.next().capturedEnd() - 1);
        if (earth.match(call).hasMatch() || caption.match(call).hasMatch())
            hits << QStringLiteral("numberbox::Declare") + call.simplified();
    }
    for (auto m = spin.globalMatch(text); m.hasNext();)
        hits << m.next().captured(0).simplified();
    return hits;
}

}  // namespace

TEST(PlacesTakenByThePlaceControl, NoWindowTakesALatitudeOrLongitudeInABoxOfItsOwn)
{
    const QString root = QStringLiteral(ORBALYX_SOURCE_DIR "/");
    const QString control = QStringLiteral("components/tools/latlon/");
    int files = 0;
    QStringList outside;
    for (const char* top : {"app", "components", "platform", "server", "tools"}) {
        QDirIterator it(root + QLatin1String(top), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString relative = it.next().mid(root.size());
            ++files;
            if (relative.startsWith(control))
                continue;
            if (const QStringList hits = BareBoxes(root + relative); !hits.isEmpty())
                outside << relative + QStringLiteral(": ") + hits.join(QStringLiteral(" | "));
        }
    }
    ASSERT_GT(files, 500) << "the sources were not read from " ORBALYX_SOURCE_DIR;
    EXPECT_TRUE(outside.isEmpty()) << "take the place through the place control (QVXLatLon), told its datum:\n"
                                   << outside.join(QLatin1Char('\n')).toStdString();
}
