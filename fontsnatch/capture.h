// capture.h - fontsnatch: captures the graphics driver's 8x8 font into font.dat.
//
// One straight run: open the output, start the driver, draw each code 0..255 at the
// top-left corner, read its 8x8 cell back (column outer, row inner) into the file, clear
// the cell, close the file, leave graphics, print "Font Snaching complete..." and wait
// for one key. Exit status 0.
//
// The capture goes to a temporary file beside font.dat (font.dat.XXXXXX) that replaces
// font.dat only once it is complete, flushed and closed and graphics are closed, just
// before "Font Snaching complete..." is written; on any failure or stop before that (a
// file error, Ctrl-C, a signal, a lost display, a crash) an earlier font.dat, or its
// absence, stays as it was and the temporary file is removed. A symlink named font.dat
// is replaced, never written through.
//
// A file error ends the run with the run-time's report on the text screen (standard
// output), "Runtime error <n> at <operation>(font.dat).", and status n: the system's
// error number, or 101 when a write stores fewer bytes than asked. The operations named
// are Rewrite (creating the temporary file), Write, Close (flush and close) and Rename.
// When graphics cannot start the driver ends the run with status 1.
#pragma once

namespace fontsnatch {

inline constexpr int kShortWrite = 101;

int RunCapture();

}  // namespace fontsnatch
