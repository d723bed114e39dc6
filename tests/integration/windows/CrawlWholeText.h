#pragma once
// Every key and every paste a number box is given stays in it: the box is typed into key by key
// and pasted into whole with the texts users give (a sign, an exponent, a unit written after the
// number, blanks inside and after it, a "+", a thousands comma, digits of another script, a text
// of 100,000 characters, one with a line end), and afterwards holds the whole text as given. A
// validator that drops a key ("-5" becoming 5, "1e1" becoming 11, "1000kHz" becoming "1000z") or
// a length that cuts a paste ("40 48 12.5 N" becoming "40") leaves the window's reading of the
// box a text the user never typed. A text pasted whole and kept is then committed through the
// box's declared reader: taken as the whole text's reading, or refused naming the box with the
// focus back in it and nothing read. The window's own action is judged by the bad numbers' table
// (CrawlValues). Each box is given back what it held.

#include <QList>
#include <QString>
#include <QStringList>

#include <map>

class QLineEdit;
class QWidget;

namespace crawlwholetext {

// The texts, each with whether it is typed key by key (the 100,000 characters only pasted).
struct Given {
    QString text;
    bool typed;
};
const QList<Given>& Texts();

// The faults of `boxes` of `window`, one line each naming the window (`where`), the box, the
// text, the road (typed or pasted) and what the box held instead. Once per window class and box.
QStringList JudgeKeysKept(QWidget* window, const QString& where, const QList<QLineEdit*>& boxes);

// Forgets the boxes judged so far (the judge's own tests reuse window names).
void Forget();

// What the program has stored, by "<title>/<section>/<key>": the program's own title and the
// shared one, where the windows' OK stores their settings.
std::map<QString, QString> StoredSettings();

// The settings a window's OK stored for a box given `given` (the box held `held` before), judged
// from what was stored before and after: a text refused by the box's name stores nothing; a text
// taken that changes the settings stores its whole reading (a stored value that reads as that
// number) unless the box already held that number. Empty when so, else what went wrong.
QString JudgeStored(const std::map<QString, QString>& before, const std::map<QString, QString>& after,
                    const QString& given, const QString& held, bool refused);

}  // namespace crawlwholetext
