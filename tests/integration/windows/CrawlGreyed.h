#pragma once
// The crawl's judge of a window's main button greyed: a default button the
// user sees greyed says what it waits for, on its tip and on a line of the
// window the user sees (a keyboard user, whom Tab takes past it, reads no
// tip). Each fault is one line naming the window and the button.

#include <QString>
#include <QStringList>

class QWidget;

namespace crawlgreyed {

QStringList GreyedDefaultFaults(QWidget* window, const QString& where);

}  // namespace crawlgreyed
