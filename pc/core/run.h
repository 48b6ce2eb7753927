// run.h - the machinery behind pc::Run for the backends: the signals that stop a run, and
// the terminal state the run borrows and must give back on every way out.
//
// Everything a backend borrows from the terminal is recorded here, not in the backend, so
// that pc::Run and the signal handlers it installs can give it back in one place:
//   - the modes of the terminal on standard input (single keys, no echo), with the modes
//     as found;
//   - the screen of the terminal on standard output (alternate screen, hidden cursor,
//     colours), as the bytes that give it back (SetScreenRestore);
//   - whether the run read keys from the terminal: then typed input it did not read is
//     discarded when the run lets go of the terminal at its end, never handed to the
//     shell. A window taking the keys for a while lets go of the modes only.
// Giving back is async-signal-safe and happens at most once per thing borrowed; the
// screen bytes are written whole, after a CAN that ends any escape sequence a frame
// being written was cut off in.
#pragma once

#include <termios.h>

#include <cstddef>
#include <string_view>

#include "pc/pc.h"

namespace pc {

// The Stop for a line that could not be written to standard output.
Stop OutputFailed(int error);

// ---- Signals ----

void InstallSignalHandlers();  // idempotent; pc::Run and the interactive backends call it
// Ctrl-C typed into a window: the same as SIGINT (a second one ends the program at once).
void RaiseInterrupt();
int PendingSignal();    // 0, or the signal that asked the program to stop
void ThrowIfStopped();  // throws the Stop of a pending signal (unless stops are held)
int WakeFd();           // readable once the run must end (never drained); -1 if none
void WakeWaits();       // makes WakeFd readable: a backend's reason to end (async-signal-safe)

// The run ends without the process's exit handlers (static destructors, atexit, the
// libraries' own): a library was left in a state where they would hang (async-signal-safe).
void SkipExitHandlers();

// A line written as the run ends (by a signal): to a terminal through a description of
// its own that never blocks, waiting two seconds at most for one that takes nothing,
// so that a terminal that stopped reading cannot hold up the ending; else as usual.
void WriteEndingLine(int fd, std::string_view line);

// ---- What the run borrows from the terminal ----

// The screen of standard output: `bytes` give it back (empty: nothing borrowed). At most
// kScreenRestoreMax bytes; a longer registration is refused with a message.
inline constexpr std::size_t kScreenRestoreMax = 1024;
void SetScreenRestore(std::string_view bytes);
// Ctrl-Z writes those bytes too, so that the shell has its screen while the program is
// stopped; this count goes up each time the program is continued, when a display that
// borrowed the screen takes it again and draws it whole.
unsigned TimesContinued();
// The screen given back now, as at the end of the run: a display leaving it (the modes
// and the keys stay borrowed).
void GiveBackScreen();
// A display's thread writing a picture to the borrowed screen (tty::ScreenWriter)
// brackets each write() with these. Begin answers false, and nothing may be written, once
// the screen has been given back (or was given back for Ctrl-Z and the program continued
// since `continued`); the giving back waits for a write in progress, so that no byte of
// a picture follows the bytes that give the screen back.
bool BeginScreenWrite(unsigned continued);
void EndScreenWrite();

// Standard input's modes, switched for single keys: `keys` is set now and `found` is
// given back. Returns false (nothing changed) when the modes cannot be set.
bool BorrowKeyModes(const termios& found, const termios& keys);
bool KeyModesBorrowed();
// The modes as found, now (a window takes the keys); typed input stays.
void GiveBackKeyModes();

// The terminal owes an answer to a question (tty::Keyboard::Ask), a sequence ending in
// `final`, for `ms` from now at most: giving the modes back meanwhile (an ending, say)
// first waits for it, no longer, and reads it, so that it is neither echoed nor left in
// the input for the shell.
void OweAnswer(char final, long ms);
void SettleAnswer();  // it came, or is no longer awaited

// Everything borrowed, as at the end of the run (async-signal-safe).
void GiveBackTerminal();

}  // namespace pc
