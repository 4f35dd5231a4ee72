#pragma once

// Every way the drop picker ends. Exit status is 0 in each; the host tells
// a choice from a cancel only by whether standard output is empty.
//
// With a choice, through finish() (Finish.h), which writes every path in
// one hand-off and ends:
//  1. a drop of acceptable items on the drop zone (DropView::urlsDropped,
//     which App connects to its handOff);
//  2. a folder confirmed in the folder chooser (App::chooseFolder).
// Without output, through platform::terminate():
//  3. the user closes the window (App::windowWillClose, its cancel);
//  4. there is no display to show the window on, outside snapshot mode
//     (main.cpp);
//  5. snapshot mode, once the PNG is written or could not be
//     (runSnapshotMode, Snapshot.h);
//  6. any signal that would end a process (SIGTERM, SIGINT, SIGHUP, SIGQUIT,
//     SIGUSR1, the real-time signals, ...), but those of a crash; during the
//     one write of a whole answer, that write ends the process instead
//     (platform::endQuietlyOnSignals, HandOff.h);
//  7. the display goes away under the running program: status 0 whoever
//     notices it (platform::endQuietlyOnDisplayLoss for Xlib's handler and
//     Qt's Wayland plugin, platform::endEveryExitWithZero for Qt's X11
//     plugin's exit(1); both armed in main.cpp).
// A display that lacks the screen asked for, or does not answer within a
// few seconds, counts as none (4; snapshot mode renders off screen).
