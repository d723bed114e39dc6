#include "tests/integration/windows/CrawlWholeText.h"

#include "tests/integration/windows/CrawlJudge.h"

#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/windows/NumberBox.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/tools/NumericLocale.h"
#include "platform/tools/Range.h"
#include "platform/tools/SettingsStore.h"
#include "platform/tools/TextNumber.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

#include <iostream>
#include <memory>
#include <optional>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace crawlwholetext {
namespace {

constexpr qsizetype kLineEditMost = 32767;

// Boxes of a text that hold no number as their window opens, by "<class>/<box key>".
const std::map<QString, QString>& TextsNotNumbers()
{
    static const std::map<QString, QString> table{
        {"frmSrchBasic/State", "the state searched for, its two-letter code"},
    };
    return table;
}

// Number boxes that still change what they are given, by "<class>/<box key>", with how: found by
// this judge and left, said at each meeting so the list is seen (the reading at the window's
// action is judged by the bad numbers' table all the same).
const std::map<QString, QString>& KnownFaults()
{
    static const std::map<QString, QString> table{};
    return table;
}

std::set<QString>& Judged()
{
    static std::set<QString> judged;
    return judged;
}

// What a line edit makes of a line end is Qt's own (the box is one line): the rest of the text
// is what must stay.
QString OneLine(QString text)
{
    return text.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
}

void TypeKeys(QLineEdit* e, const QString& text)
{
    QPointer<QLineEdit> box(e);
    e->setFocus(Qt::TabFocusReason);
    e->selectAll();
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(e, &del);
    if (box && !e->text().isEmpty())
        e->clear();   // a combo box's edit completes what is left: the user's next key replaces it
    for (const QChar c : text) {
        if (!box)
            return;
        if (c == QLatin1Char('\n'))
            continue;   // Return is the window's commit, not a character of the box
        QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(e, &k);
    }
}

void Paste(QLineEdit* e, const QString& text)
{
    e->setFocus(Qt::TabFocusReason);
    e->selectAll();
    QApplication::clipboard()->setText(text);
    e->paste();   // where Ctrl+V and the box's menu's Paste both go
}

// The first word of `said` that neither names `boxName` nor is the house's one message for a
// decimal comma (which names the text, not the box); empty when every word names the box. The user mends the box a
// refusal names: a word naming another box, or none, sends them to the wrong one.
QString NotNaming(const QStringList& said, const QString& boxName)
{
    for (const QString& t : said)
        if (!t.contains(boxName) && !t.contains(QLatin1String("decimal point")))
            return t;
    return {};
}

QStringList AskedTexts(const std::vector<ScriptedMsgBoxService::Asked>& asked)
{
    QStringList out;
    for (const auto& a : asked)
        out << a.text;
    return out;
}

// The words the program says while it is installed, each handed on to the service it replaced
// (the walk's own, which answers and keeps its record of what was asked).
class HeardWords final : public MsgBoxService {
public:
    HeardWords() = default;
    int Show(const QString& text, int buttons, const QString& title) override
    {
        said << text;
        return previous ? previous->Show(text, buttons, title) : MsgBoxDefaultAnswer(buttons);
    }
    bool CanShow() const override { return previous ? previous->CanShow() : true; }

    QStringList said;
    std::shared_ptr<MsgBoxService> previous;
};

// Listens for the life of the object.
class Listening {
public:
    explicit Listening(std::shared_ptr<HeardWords> heard) : heard_(std::move(heard))
    {
        heard_->previous = SetMsgBoxService(heard_);
    }
    ~Listening() { SetMsgBoxService(std::move(heard_->previous)); }
    Listening(const Listening&) = delete;
    Listening& operator=(const Listening&) = delete;

private:
    std::shared_ptr<HeardWords> heard_;
};

// The other half of the judgement, where the walk can read the value back: the box read as its
// window's action reads it (its declared reader, the text committed as it stands) yields the
// whole text's own reading where that is a number of the box's range, or nothing, with the user
// told by the box's name (a decimal comma by the house's one message for it) and the focus back
// in the box. Empty when so, else what went wrong.
QString JudgeReading(QLineEdit* e)
{
    const auto declared = numberbox::DeclaredOf(e);
    if (!declared)
        return {};
    const QString text = e->text().trimmed();
    const textnumber::Reading whole = textnumber::Read(text.toStdString());
    const bool comma = HasDecimalComma(text);
    const bool takes = !text.isEmpty() && !comma && whole.ok() && valuerange::Holds(declared->range, whole.value);
    auto told = std::make_shared<ScriptedMsgBoxService>();
    std::optional<double> read;
    {
        ScopedMsgBoxService scope{told};
        read = numberbox::Read(e);
    }
    const QString shown = text.size() > 40 ? QStringLiteral("%1 characters").arg(text.size()) : QLatin1Char('"') + text + QLatin1Char('"');
    if (takes) {
        if (!read || *read != whole.value)
            return QStringLiteral("committed %1 reads %2, not the whole text's %3")
                .arg(shown, read ? QString::number(*read, 'g', 17) : QStringLiteral("nothing"), QString::number(whole.value, 'g', 17));
        if (!told->asked().empty())
            return QStringLiteral("committed %1 is taken and yet refused: \"%2\"").arg(shown, told->asked().front().text);
        return {};
    }
    if (read)
        return QStringLiteral("committed %1 is no number of its range and yet read as %2").arg(shown).arg(*read, 0, 'g', 17);
    if (told->asked().empty())
        return QStringLiteral("committed %1 is refused without a word naming \"%2\"").arg(shown, declared->boxName);
    if (const QString other = NotNaming(AskedTexts(told->asked()), declared->boxName); !other.isEmpty())
        return QStringLiteral("committed %1 is refused by a word naming another box or none: \"%2\"").arg(shown, other);
    // The window's own focus (the walk's window may not be the active one as it is judged); an
    // editable combo box holds the focus for its edit.
    const QWidget* focus = e->window()->focusWidget();
    if (focus != e && !(focus && qobject_cast<const QComboBox*>(e->parentWidget()) && focus == e->parentWidget()))
        return QStringLiteral("committed %1 is refused and the focus is not back in the box").arg(shown);
    return {};
}

}  // namespace

const QList<Given>& Texts()
{
    static const QList<Given> texts = [] {
        QList<Given> t{{QStringLiteral("-5"), true},     {QStringLiteral("1e1"), true},
                       {QStringLiteral("40 48 12.5 N"), true}, {QStringLiteral("1000kHz"), true},
                       {QStringLiteral("1 000"), true},  {QStringLiteral("5 "), true},
                       {QStringLiteral("+5"), true},     {QStringLiteral("1,000"), true},
                       // Arabic-Indic digits: "٤٥"
                       {QString(QChar(0x0664)) + QChar(0x0665), true},
                       {QStringLiteral("5\n5"), true}};
        t.push_back({QString(100000, QLatin1Char('7')), false});
        return t;
    }();
    return texts;
}

QStringList JudgeKeysKept(QWidget* window, const QString& where, const QList<QLineEdit*>& boxes)
{
    QStringList faults;
    QPointer<QWidget> win(window);
    const QString klass = crawljudge::ClassOf(window);
    const QString clipboardBefore = QApplication::clipboard()->text();
    // Qt's own dialogs (the print preview's page box) hold no number of the program's.
    if (klass.startsWith(QLatin1Char('Q'))) {
        std::cout << "[ not judged ] " << where.toStdString() << ": Qt's own dialog, its boxes Qt's\n";
        return faults;
    }
    for (QLineEdit* e : boxes) {
        QPointer<QLineEdit> box(e);
        if (!win || !win->isVisible())
            break;
        // A text box the walk took for a number box (it held none as it opened) is not judged.
        const QString boxKey = klass + QLatin1Char('/') + crawljudge::KeyOf(e);
        if (crawljudge::TextBoxes().count(boxKey) || TextsNotNumbers().count(boxKey))
            continue;
        const auto known = KnownFaults().find(boxKey);
        if (!box || !e->isVisible() || !e->isEnabled() || e->isReadOnly() ||
            !Judged().insert(klass + QLatin1Char('/') + crawljudge::KeyOf(e)).second)
            continue;
        const QString before = e->text();
        const std::optional<numberbox::Declared> declaredBox = numberbox::DeclaredOf(e);
        // A box of the place control reads a place written whole as the place: spread over its
        // row, the box holding its own part. The control is given back its place each time.
        auto* place = qobject_cast<QVXLatLon*>(e->parentWidget());
        const bool latitudeRow = place && (e == place->txtLatD || e == place->txtLatM || e == place->txtLatS);
        const double lat0 = place ? place->LatDDeg() : 0, lon0 = place ? place->LonDDeg() : 0;
        std::vector<std::pair<QLineEdit*, QString>> rowTexts;
        if (place)
            for (QLineEdit* b : {place->txtLatD, place->txtLatM, place->txtLatS, place->txtLonD, place->txtLonM, place->txtLonS})
                rowTexts.emplace_back(b, b->text());
        for (const Given& g : Texts())
            for (const bool typed : {true, false}) {
                if (typed && !g.typed)
                    continue;
                if (!box || !win || !win->isVisible())
                    break;
                const long commasBefore = DecimalCommaRefusals();
                // What the window says as a declared box is given the text: a refusal there names
                // the box (the house's decimal-comma message aside), as its reading's would.
                auto given = std::make_shared<HeardWords>();
                {
                    std::optional<Listening> listening;
                    if (declaredBox)
                        listening.emplace(given);
                    if (typed)
                        TypeKeys(e, g.text);
                    else
                        Paste(e, g.text);
                }
                if (declaredBox && box)
                    if (const QString other = NotNaming(given->said, declaredBox->boxName);
                        !other.isEmpty()) {
                        const QString fault = QStringLiteral("%1: box %2 %3 \"%4\" is refused by a word naming another box or none: \"%5\"")
                                                  .arg(where, crawljudge::KeyOf(e), typed ? QStringLiteral("typed") : QStringLiteral("pasted"),
                                                       g.text.left(40), other);
                        if (known != KnownFaults().end())
                            std::cout << "[ known box fault ] " << fault.toStdString() << "\n";
                        else
                            faults << fault;
                    }
                // A decimal comma refused at the key by the boxes read as they are typed, and told:
                // the box keeps what it held, the user was shown why.
                const bool commaTold = DecimalCommaRefusals() != commasBefore;
                if (!box)
                    break;
                const QString held = e->text();
                const bool readAsPlace = place && QVXLatLon::ReadWrittenPlace(g.text, latitudeRow).has_value();
                // A line edit holds at most 32767 characters, Qt's own most for one line: a longer
                // text is held to that (and, no number, refused by the reading).
                const bool qtMost = g.text.size() > kLineEditMost && held == g.text.left(kLineEditMost);
                // The place control's own way, judged by its own tests and said here: a full part
                // hands the next keys on to the next box. A part out of its range stays as given,
                // said beside the box, for the host's reading to refuse by name.
                const bool handedOn = place && typed && QApplication::focusWidget() != e &&
                                      qobject_cast<QVXLatLon*>(QApplication::focusWidget() ? QApplication::focusWidget()->parentWidget() : nullptr) == place;
                const bool refusedByPlace = place && !readAsPlace && handedOn;
                // A box refused a decimal comma at the key by its window, given back what it held,
                // with the user told: its window reads it as it is typed.
                if (commaTold && (e->text() == before || e->text().isEmpty())) {
                    std::cout << "[ box keeps its own ] " << where.toStdString() << ": box "
                              << crawljudge::KeyOf(e).toStdString() << (typed ? " typed " : " pasted ")
                              << g.text.left(40).toStdString() << ": a decimal comma refused at the key, and told\n";
                } else if (refusedByPlace || (qtMost && !place)) {
                    std::cout << "[ box keeps its own ] " << where.toStdString() << ": box " << crawljudge::KeyOf(e).toStdString()
                              << (typed ? " typed " : " pasted ") << g.text.left(40).toStdString() << " holds "
                              << held.left(40).toStdString()
                              << (qtMost ? " (a line edit's most)" : " (keys handed on to the next part)")
                              << "\n";
                } else if (!readAsPlace && !qtMost && OneLine(held) != OneLine(g.text) &&
                           held != g.text.section(QLatin1Char('\n'), 0, 0)) {
                    const QString shown = g.text.size() > 40 ? QStringLiteral("%1 characters").arg(g.text.size())
                                                             : QLatin1Char('"') + g.text + QLatin1Char('"');
                    const QString kept = held.size() > 40 ? QStringLiteral("%1 characters").arg(held.size())
                                                          : QLatin1Char('"') + held + QLatin1Char('"');
                    const QString fault = QStringLiteral("%1: box %2 %3 %4 holds %5: the box changed what was given")
                                              .arg(where, crawljudge::KeyOf(e),
                                                   typed ? QStringLiteral("typed") : QStringLiteral("pasted"), shown, kept);
                    if (known != KnownFaults().end())
                        std::cout << "[ known box fault ] " << fault.toStdString() << " (" << known->second.toStdString()
                                  << ")\n";
                    else
                        faults << fault;
                }
                // A text pasted whole and kept whole, committed: taken as its reading or refused by
                // name (a place read whole is the place's, spread over its row: not this box's alone).
                if (!typed && !readAsPlace && box && OneLine(e->text()) == OneLine(g.text).left(kLineEditMost))
                    if (const QString wrong = JudgeReading(e); !wrong.isEmpty()) {
                        const QString fault = QStringLiteral("%1: box %2 %3").arg(where, crawljudge::KeyOf(e), wrong);
                        if (known != KnownFaults().end())
                            std::cout << "[ known box fault ] " << fault.toStdString() << "\n";
                        else
                            faults << fault;
                    }
                if (!box || !win || !win->isVisible())
                    break;
                // Given back as it was, as if never touched: the window's own reading is the bad
                // numbers' judge's.
                if (place) {
                    for (auto& [b, t] : rowTexts)
                        b->setText(t);
                    place->setLatDDeg(lat0);
                    place->setLonDDeg(lon0);
                } else {
                    e->setText(before);
                }
            }
        if (box) {
            e->setText(before);
            e->clearFocus();
        }
    }
    QApplication::clipboard()->setText(clipboardBefore);
    return faults;
}

void Forget() { Judged().clear(); }

std::map<QString, QString> StoredSettings()
{
    std::map<QString, QString> out;
    SettingsStore& store = Settings();
    for (const QString& app : {Globals().AppTitle, kCommonApp})
        for (const QString& section : store.GetSections(app))
            for (const QString& key : store.GetKeys(app, section))
                out[app + QLatin1Char('/') + section + QLatin1Char('/') + key] = store.GetSetting(app, section, key);
    return out;
}

QString JudgeStored(const std::map<QString, QString>& before, const std::map<QString, QString>& after,
                    const QString& given, const QString& held, bool refused)
{
    QStringList changed;
    std::vector<QString> values;
    for (const auto& [key, value] : after)
        if (const auto was = before.find(key); was == before.end() || was->second != value) {
            changed << key + QStringLiteral(" = \"") + value.left(40) + QLatin1Char('"');
            values.push_back(value);
        }
    for (const auto& [key, value] : before)
        if (!after.count(key))
            changed << key + QStringLiteral(" removed");
    if (refused)
        return changed.isEmpty() ? QString() : QStringLiteral("refused by name and yet stored: ") + changed.join(QStringLiteral("; "));
    // Nothing changed in the settings: the window keeps this box elsewhere (a file of its own, the
    // job), judged by what it shows when opened again.
    const textnumber::Reading whole = textnumber::Read(given.trimmed().toStdString());
    if (!whole.ok() || changed.isEmpty())
        return {};
    for (const QString& v : values)
        if (const textnumber::Reading r = textnumber::Read(v.trimmed().toStdString()); r.ok() && r.value == whole.value)
            return {};
    if (const textnumber::Reading was = textnumber::Read(held.trimmed().toStdString()); was.ok() && was.value == whole.value)
        return {};
    return QStringLiteral("taken and stored as: ") + changed.join(QStringLiteral("; "));
}

}  // namespace crawlwholetext
