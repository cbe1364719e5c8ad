#pragma once

// The program's one end when the X server goes away (killed, crashed, the session gone).
//
// Several connections find the loss, each on its own thread: Qt's (the windows), and Xlib's
// (the window search, the picture's sink). Left to themselves each ends the process with
// exit(), so two threads could run the exit handlers at once while others still use the
// connections. From Install() on, whichever finds the loss first writes one line on stderr and
// ends the process at once with exit code 1, running no exit handlers. Nothing is saved then:
// what the user changes is stored when it changes.
//
// Thread: Install() on the user-interface thread, with the QApplication made.

namespace displayloss {

// Installs the Xlib handler for a lost connection and an exit handler that ends the process
// the same way when Qt's connection has broken. Each call registers the exit handler once
// more, so that it runs before the exit handlers registered up to then; calling it again just
// before the event loop starts puts it ahead of those made during the start.
void Install();

} // namespace displayloss
