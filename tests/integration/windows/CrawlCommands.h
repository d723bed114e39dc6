#pragma once
// Which commands of the main window the crawl walked: every key that
// frmMain::CommandKeys() lists is run by some item or button the crawl
// pressed in the service's walk, or is named in the skip table with the
// reason the walk cannot press it.

#include <QString>

#include <set>

class frmMain;

namespace crawlcommands {

// The keys of the main window's commands that the menu items, pop-up items,
// toolbar buttons and drop-down items the crawl pressed (`crawled`: the names
// it pressed, among the windows it met) run in the service (0 FM, 1 AM, 2 TV).
std::set<QString> WalkedKeys(const frmMain& w, int mode, const std::set<QString>& crawled);

// Fails for each key of the main window's commands that is not among
// `walked` (WalkedKeys of every part of the service's walk) and that the
// skip table does not name for the service; and for each skip of the
// service whose key the crawl did walk, so the table keeps no stale entry.
// `inputsJudged`: the pass gave the windows' controls the judge's keys,
// clicks and wheel (which make some commands' state).
void ExpectEveryCommandWalked(const std::set<QString>& walked, int mode, const QString& pass, bool inputsJudged);

}  // namespace crawlcommands
