// bgi.h - the stand-in for the platform's graphics driver interface: the operations the
// capture tool uses, drawing in place into the PC stand-in's video memory.
//
// InitGraph finds the one adapter the stand-in has (PcVga), loads its driver file
// pcvga.drv (see bgi/driverfile.h) from the given directory (empty: the current
// directory) and switches to video mode 12h: 640x480, 16 colours, one byte per pixel,
// cleared to colour 0. Defaults after it: drawing colour 15, solid fill in colour 15, the
// driver's 8x8 font, horizontal text at size 1, justified left and top, the whole screen
// as the viewport. InitGraph reports failure only through `driver` (a negative value)
// and GraphResult().
//
// Colours are numbers 0..15; larger values keep their low 4 bits, as on a 4-plane card.
// Drawing is clipped to the screen. Any operation other than InitGraph and GraphResult
// while graphics are not up writes "BGI Error: Graphics not initialized (use InitGraph)"
// to the text screen and ends the program with status 1 (pc::Stop).
#pragma once

#include <cstdint>
#include <string_view>

namespace bgi {

// Drivers and modes.
inline constexpr int Detect = 0;
inline constexpr int PcVga = 1;    // the stand-in's adapter
inline constexpr int PcVgaHi = 0;  // its mode: 640x480, 16 colours

// Fill patterns.
inline constexpr int EmptyFill = 0;  // fills with colour 0
inline constexpr int SolidFill = 1;  // fills with the fill colour

// Results (GraphResult, and `driver` after a failed InitGraph).
inline constexpr int Ok = 0;
inline constexpr int NoAdapter = -1;      // a driver that is not PcVga was asked for
inline constexpr int DriverMissing = -2;  // no readable driver file
inline constexpr int DriverInvalid = -3;  // wrong size, magic, version, count or checksum
inline constexpr int BadMode = -4;        // a mode the driver does not have
inline constexpr int BadArgument = -5;    // an unknown fill pattern

void InitGraph(int& driver, int& mode, std::string_view path);
int GraphResult();  // the latest result, reset to Ok by the call
void SetColor(int colour);
void SetFillStyle(int pattern, int colour);
// Draws the text with its first cell's top-left pixel at (x, y), 8 pixels per character:
// ink in the drawing colour, the rest of each cell left as it was.
void OutTextXY(int x, int y, std::string_view text);
// The colour number at (x, y); 0 off the screen.
std::uint16_t GetPixel(int x, int y);
// Fills the rectangle between the two corners, both included, with the fill; no outline.
void Bar(int left, int top, int right, int bottom);
// Back to the video mode that was active before InitGraph.
void CloseGraph();

}  // namespace bgi
