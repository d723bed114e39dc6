/*
 * Filters a window's push buttons down to the shown, disabled default ones and looks for each
 * one's tip among the visible labels, adding at most one fault a button and leaving the window
 * untouched.
 */
#include "CrawlGreyed.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace crawlgreyed {

namespace {

QString Named(const QPushButton* b)
{
    // Without the mnemonic mark, "&OK" is named "OK".
    const QString caption = QString(b->text()).remove(QLatin1Char('&'));
    return b->objectName().isEmpty() ? QStringLiteral("\"%1\"").arg(caption)
                                     : QStringLiteral("%1 \"%2\"").arg(b->objectName(), caption);
}

// A line of the window the user sees now that gives the words.
bool ShownOnALine(QWidget* window, const QString& words)
{
    // simplified() folds line breaks and runs of blanks, so a tip broken over two lines still
    // matches a one-line label; otherwise the whole text must agree, case included.
    for (const QLabel* l : window->findChildren<QLabel*>())
        if (l->window() == window && l->isVisible() && l->text().simplified() == words.simplified())
            return true;
    return false;
}

}  // namespace

QStringList GreyedDefaultFaults(QWidget* window, const QString& where)
{
    QStringList faults;
    if (!window)
        return faults;
    for (const QPushButton* b : window->findChildren<QPushButton*>()) {
        // findChildren also reaches into child dialogs, whose buttons window() rules out. The
        // window passed must itself be top-level, or no button matches.
        if (b->window() != window || !b->isVisible() || !b->isDefault() || b->isEnabled())
            continue;
        // A tip of blanks alone becomes empty and is caught before the label search, where it
        // would equal a visible label with no text.
        const QString tip = b->toolTip().trimmed();
        if (tip.isEmpty())
            faults << QStringLiteral("%1: %2, its default button, is greyed and its tip says nothing of what it waits for")
                          .arg(where, Named(b));
        else if (!ShownOnALine(window, tip))
            faults << QStringLiteral("%1: %2, its default button, is greyed and what it waits for (\"%3\") is on no line "
                                     "of the window")
                          .arg(where, Named(b), tip);
    }
    return faults;
}

}  // namespace crawlgreyed
