#pragma once
// The program's windows lent to the components' error traps. A component logs
// and counts its errors but never shows a window itself; once this host is
// installed, its question "Attempt to Continue?", its shutdown notice and its
// log failure are shown through the MsgBox service, on the thread that owns
// the windows only (elsewhere the component just logs). Start-up installs it
// first thing; a program without windows (the path-loss server, the tools)
// never does.

// Installs the host; installing again replaces it.
void InstallComponentTrapHost();
