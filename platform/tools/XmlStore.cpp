#include "platform/tools/XmlStore.h"

#include "platform/tools/FileTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pugixml.hpp>

#include <cstring>
#include <sstream>
#include <string>

namespace {

constexpr const char* kRoot = "OrbalyxStore";
constexpr const char* kNode = "key";

// Attribute values keep tabs and line breaks as they are (pugixml writes them
// as character references, so they survive the round trip).
constexpr unsigned kParseFlags = pugi::parse_default & ~pugi::parse_wconv_attribute;

QStringList splitKey(const QString& key)
{
    QStringList parts = key.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts;
}

pugi::xml_node child(pugi::xml_node parent, const std::string& name)
{
    for (pugi::xml_node n : parent.children(kNode))
        if (name == n.attribute("name").value())
            return n;
    return {};
}

// Deepest nesting that is still written indented. Indentation grows with the
// depth, so a store nested n levels deep would take O(n^2) bytes; a deeper
// store (never one the program builds itself) is written without line breaks
// or indentation, which keeps the file as small as its content.
constexpr int kMaxIndentedDepth = 64;

// True when some element lies deeper than the limit below the document. The
// walk follows parent and sibling links, so any depth is safe.
bool deeperThan(const pugi::xml_node& top, int limit)
{
    int depth = 0;
    pugi::xml_node n = top.first_child();
    if (n)
        depth = 1;
    while (n) {
        if (depth > limit)
            return true;
        if (n.first_child()) {
            n = n.first_child();
            ++depth;
            continue;
        }
        while (n && !n.next_sibling()) {
            n = n.parent();
            --depth;
            if (n == top)
                return false;
        }
        if (n)
            n = n.next_sibling();
    }
    return false;
}

// Deepest nesting a file may have: far beyond any key this program makes (a few levels), and
// small enough that the parser's work on a hostile file stays in proportion to a sane one.
constexpr int kMaxLoadDepth = 10000;

// True when the element nesting of the text goes deeper than the limit, by one pass over the
// bytes before any parsing: start tags count up, end tags and empty-element tags down; comments,
// CDATA sections, declarations and processing instructions are skipped whole, and quoted
// attribute values may hold any character.
bool nestedDeeperThan(const QByteArray& text, int limit)
{
    const char* p = text.constData();
    const char* const end = p + text.size();
    auto skipPast = [&](const char* from, const char* what) {
        const std::size_t n = std::strlen(what);
        for (const char* q = from; q + n <= end; ++q)
            if (std::memcmp(q, what, n) == 0)
                return q + n;
        return end;
    };
    int depth = 0;
    while (p < end) {
        p = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)));
        if (!p)
            break;
        const char* q = p + 1;
        if (q < end && *q == '!') {
            if (end - q >= 3 && q[1] == '-' && q[2] == '-')
                p = skipPast(q + 3, "-->");
            else if (end - q >= 8 && std::memcmp(q, "![CDATA[", 8) == 0)
                p = skipPast(q + 8, "]]>");
            else
                p = skipPast(q, ">");
            continue;
        }
        if (q < end && *q == '?') {
            p = skipPast(q, "?>");
            continue;
        }
        const bool closing = q < end && *q == '/';
        char quote = 0;
        for (; q < end; ++q) {
            if (quote) {
                if (*q == quote)
                    quote = 0;
            } else if (*q == '"' || *q == '\'') {
                quote = *q;
            } else if (*q == '>') {
                break;
            }
        }
        const bool empty = q < end && q > p + 1 && q[-1] == '/' && !closing;
        if (closing)
            --depth;
        else if (!empty && ++depth > limit)
            return true;
        p = q < end ? q + 1 : end;
    }
    return false;
}

}  // namespace

struct XmlStore::Impl {
    pugi::xml_document doc;

    Impl() { reset(); }
    void reset()
    {
        doc.reset();
        auto decl = doc.append_child(pugi::node_declaration);
        decl.append_attribute("version") = "1.0";
        decl.append_attribute("encoding") = "UTF-8";
        doc.append_child(kRoot).append_attribute("version") = "1";
    }
    pugi::xml_node root() const { return doc.child(kRoot); }

    pugi::xml_node find(const QString& key) const
    {
        pugi::xml_node n = root();
        for (const QString& part : splitKey(key)) {
            n = child(n, part.toStdString());
            if (!n)
                break;
        }
        return n;
    }
    pugi::xml_node make(const QString& key)
    {
        pugi::xml_node n = root();
        for (const QString& part : splitKey(key)) {
            const std::string name = part.toStdString();
            pugi::xml_node c = child(n, name);
            if (!c) {
                c = n.append_child(kNode);
                c.append_attribute("name") = name.c_str();
            }
            n = c;
        }
        return n;
    }
};

XmlStore::XmlStore() : d_(std::make_unique<Impl>()) {}

XmlStore::XmlStore(const QString& path) : XmlStore() { Load(path); }

XmlStore::~XmlStore() = default;
XmlStore::XmlStore(XmlStore&&) noexcept = default;
XmlStore& XmlStore::operator=(XmlStore&&) noexcept = default;

QString XmlStore::UserFile(const QString& fileName)
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/orbalyx/") + fileName);
}

void XmlStore::Load(const QString& path)
{
    path_ = path;
    d_->reset();
    if (!QFile::exists(path))
        return;
    const QByteArray bytes = FileTools::ReadFile(path);
    if (nestedDeeperThan(bytes, kMaxLoadDepth))
        throw FileError(QStringLiteral("Not a settings XML file of this program (nested more than %1 levels deep)")
                            .arg(kMaxLoadDepth),
                        path);
    pugi::xml_document doc;
    const pugi::xml_parse_result r =
        doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()), kParseFlags, pugi::encoding_utf8);
    if (!r)
        throw FileError(QStringLiteral("Not a readable XML file (") + QString::fromUtf8(r.description()) +
                            QLatin1Char(')'),
                        path);
    if (!doc.child(kRoot))
        throw FileError(QStringLiteral("Not a settings XML file of this program"), path);
    d_->doc.reset(doc);
}

void XmlStore::Save()
{
    if (path_.isEmpty())
        throw FileError(QStringLiteral("No file to save the XML store to"), path_);
    std::ostringstream out;
    const unsigned format = deeperThan(d_->doc, kMaxIndentedDepth) ? pugi::format_raw : pugi::format_default;
    d_->doc.save(out, "  ", format, pugi::encoding_utf8);
    FileTools::CheckFolder(QFileInfo(path_).absolutePath());
    FileTools::WriteFileAtomic(path_, QByteArray::fromStdString(out.str()));
}

void XmlStore::Save(const QString& path)
{
    path_ = path;
    Save();
}

QString XmlStore::GetValue(const QString& key, const QString& def) const
{
    pugi::xml_node n = d_->find(key);
    if (!n || n == d_->root())
        return def;
    pugi::xml_attribute v = n.attribute("value");
    return v ? QString::fromUtf8(v.value()) : def;
}

void XmlStore::SetValue(const QString& key, const QString& value)
{
    if (splitKey(key).isEmpty())
        throw std::invalid_argument("XmlStore: empty key");
    pugi::xml_node n = d_->make(key);
    pugi::xml_attribute v = n.attribute("value");
    if (!v)
        v = n.append_attribute("value");
    v.set_value(value.toUtf8().constData());
}

bool XmlStore::Exists(const QString& key) const
{
    pugi::xml_node n = d_->find(key);
    return n && n != d_->root();
}

bool XmlStore::Remove(const QString& key)
{
    pugi::xml_node n = d_->find(key);
    if (!n || n == d_->root())
        return false;
    return n.parent().remove_child(n);
}

QStringList XmlStore::Children(const QString& key) const
{
    QStringList out;
    pugi::xml_node n = d_->find(key);
    if (!n)
        return out;
    for (pugi::xml_node c : n.children(kNode))
        out << QString::fromUtf8(c.attribute("name").value());
    return out;
}

void XmlStore::Clear() { d_->reset(); }
