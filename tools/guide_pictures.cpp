// guide_pictures - the pictures of docs/guide.md, drawn by the library from the guide's
// own code: each code block whose info string names a picture
//
//   ```cpp picture=<name> [zoom=<n>] [monitor] [at=<x>,<y>] [marks]
//
// holds calls of the library (graph::SetColor(5, 0, 0); and so on, one a line), which are
// run on a cleared screen and shown zoomed as <out>/<name>.png, so that the pictures
// cannot drift from the code beside them. zoom: each pixel a square of n x n (default 8);
// monitor: each pixel 10 x 12, the shape it has on the 4:3 glass; at: the screen pixel
// in the top-left corner (default 0,0); marks: the real points the calls were given,
// marked with a small cross. A faint grid separates the pixels; column 0 and row 0 are
// tinted red, and what lies beyond the screen blue. Every picture is 640 x 480.
//
//   guide_pictures <guide.md> <out folder>      (run where font.dat is)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "graphlib/graphlib.h"
#include "pc/headless.h"
#include "pc/png.h"

namespace {

const cli::Program kProgram{
    "guide_pictures", "guide_pictures <guide.md> <out folder>",
    "Draws the pictures of the guide from its own code blocks (```cpp picture=<name> ...)\n"
    "and writes each as <out folder>/<name>.png. Run it where font.dat is.\n"};

constexpr int kWidth = 640, kHeight = 480;
constexpr std::uint8_t kGrid = 216, kEdge = 217, kOff = 218, kMark = 219;

struct Block {
  std::string name;
  int bw = 8, bh = 8;
  int ax = 0, ay = 0;
  bool marks = false;
  std::vector<std::string> calls;
  int line = 0;  // where it starts in the guide, for messages
};

[[noreturn]] void Fail(const Block& b, const std::string& why) {
  std::fprintf(stderr, "guide_pictures: line %d (picture %s): %s\n", b.line, b.name.c_str(),
               why.c_str());
  std::exit(1);
}

std::vector<Block> ReadBlocks(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "guide_pictures: cannot read %s\n", path.c_str());
    std::exit(1);
  }
  std::vector<Block> blocks;
  std::optional<Block> open;
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    ++n;
    if (open) {
      if (line.rfind("```", 0) == 0) {
        blocks.push_back(std::move(*open));
        open.reset();
      } else {
        open->calls.push_back(line);
      }
      continue;
    }
    if (line.rfind("```cpp picture=", 0) != 0) continue;
    Block b;
    b.line = n;
    std::istringstream words(line.substr(3));
    std::string word;
    words >> word;  // cpp
    while (words >> word) {
      const std::size_t eq = word.find('=');
      const std::string key = word.substr(0, eq),
                        value = eq == std::string::npos ? "" : word.substr(eq + 1);
      if (key == "picture")
        b.name = value;
      else if (key == "zoom")
        b.bw = b.bh = std::stoi(value);
      else if (key == "monitor")
        b.bw = 10, b.bh = 12;
      else if (key == "marks")
        b.marks = true;
      else if (key == "at")
        std::sscanf(value.c_str(), "%d,%d", &b.ax, &b.ay);
      else
        Fail(b, "unknown word " + word);
    }
    if (b.name.empty() || b.bw < 1 || kWidth % b.bw != 0 || kHeight % b.bh != 0)
      Fail(b, "a picture needs a name and a zoom that divides 640 x 480");
    open = std::move(b);
  }
  return blocks;
}

struct Call {
  std::string name;
  std::vector<std::string> args;
};

// "graph::Name(a, b, "text");" -> Name and its arguments as written.
std::optional<Call> Parse(std::string line) {
  if (const std::size_t c = line.find("//"); c != std::string::npos) line.erase(c);
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  line.erase(0, first);
  line.erase(line.find_last_not_of(' ') + 1);
  Call call;
  const std::size_t open = line.find('('), close = line.rfind(')');
  if (line.rfind("graph::", 0) != 0 || open == std::string::npos || close == std::string::npos ||
      line.substr(close) != ");")
    return Call{};
  call.name = line.substr(7, open - 7);
  std::string arg;
  bool quoted = false;
  for (std::size_t i = open + 1; i < close; ++i) {
    const char ch = line[i];
    if (ch == '"') quoted = !quoted;
    if (ch == ',' && !quoted) {
      call.args.push_back(arg);
      arg.clear();
    } else if (ch != ' ' || quoted) {
      arg += ch;
    }
  }
  if (!arg.empty()) call.args.push_back(arg);
  return call;
}

double Real(const Block& b, const std::string& s) {
  std::size_t used = 0;
  double v = 0;
  try {
    v = std::stod(s, &used);
  } catch (const std::exception&) {}
  if (used == 0 || used != s.size()) Fail(b, "not a number: " + s);
  return v;
}

// Runs one call; answers the real points it was given (for marks).
std::vector<std::pair<double, double>> Run(const Block& b, const Call& c) {
  const std::map<std::string, std::size_t> arity{
      {"SetColor", 3}, {"SetFill", 1}, {"PutPixel", 2}, {"Line", 4},      {"Rectangle", 4},
      {"Circle", 3},   {"Ellipse", 4}, {"Triangle", 6}, {"OutTextXY", 3}, {"ClearBuffer", 0}};
  const auto it = arity.find(c.name);
  if (it == arity.end() || it->second != c.args.size())
    Fail(b, "not a drawing call of the library: " + c.name);
  std::vector<double> v;
  for (std::size_t i = 0; i < c.args.size(); ++i)
    if (c.name != "SetFill" && !(c.name == "OutTextXY" && i == 2)) v.push_back(Real(b, c.args[i]));
  if (c.name == "SetColor")
    graph::SetColor(std::uint8_t(v[0]), std::uint8_t(v[1]), std::uint8_t(v[2]));
  if (c.name == "SetFill") graph::SetFill(c.args[0] == "true");
  if (c.name == "PutPixel") graph::PutPixel(v[0], v[1]);
  if (c.name == "Line") graph::Line(v[0], v[1], v[2], v[3]);
  if (c.name == "Rectangle") graph::Rectangle(v[0], v[1], v[2], v[3]);
  if (c.name == "Circle") graph::Circle(v[0], v[1], v[2]);
  if (c.name == "Ellipse") graph::Ellipse(v[0], v[1], v[2], v[3]);
  if (c.name == "Triangle") graph::Triangle(v[0], v[1], v[2], v[3], v[4], v[5]);
  if (c.name == "ClearBuffer") graph::ClearBuffer();
  if (c.name == "OutTextXY") {
    const std::string& t = c.args[2];
    if (t.size() < 2 || t.front() != '"' || t.back() != '"') Fail(b, "text in double quotes");
    graph::OutTextXY(std::int16_t(v[0]), std::int16_t(v[1]), t.substr(1, t.size() - 2));
  }
  std::vector<std::pair<double, double>> points;
  if (c.name == "PutPixel" || c.name == "Line")
    for (std::size_t i = 0; i + 1 < v.size(); i += 2) points.emplace_back(v[i], v[i + 1]);
  return points;
}

pc::Picture Zoomed(const Block& b, const pc::Picture& screen,
                   const std::vector<std::pair<double, double>>& marks) {
  pc::Picture out{pc::kMode12h, std::vector<std::uint8_t>(kWidth * kHeight), screen.dac};
  out.dac[kGrid] = {44, 44, 52};
  out.dac[kEdge] = {60, 8, 8};
  out.dac[kOff] = {10, 20, 70};
  out.dac[kMark] = {0, 255, 255};
  const bool grid = b.bw >= 6;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const int sx = b.ax + x / b.bw, sy = b.ay + y / b.bh;
      std::uint8_t p;
      if (sx < 0 || sy < 0 || sx >= 320 || sy >= 200)
        p = kOff;
      else if (std::uint8_t s = screen.pixels[std::size_t(sx + 320 * sy)]; s != 0)
        p = s;
      else
        p = sx == 0 || sy == 0 ? kEdge : 0;
      if (grid && (x % b.bw == 0 || y % b.bh == 0)) p = kGrid;
      out.pixels[std::size_t(x + kWidth * y)] = p;
    }
  // A pixel's centre is its whole-number position: a real point lies (v - a + 0.5) blocks in.
  for (const auto& [mx, my] : marks) {
    const int cx = int((mx - b.ax + 0.5) * b.bw), cy = int((my - b.ay + 0.5) * b.bh);
    for (int d = -4; d <= 4; ++d)
      for (const auto& [x, y] : {std::pair(cx + d, cy), std::pair(cx, cy + d)})
        if (x >= 0 && y >= 0 && x < kWidth && y < kHeight)
          out.pixels[std::size_t(x + kWidth * y)] = kMark;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto status = cli::Positional(kProgram, argc, argv, 2, 2)) return *status;
  const std::string out = argv[2];
  if (!std::filesystem::exists("font.dat")) {
    std::fprintf(stderr, "guide_pictures: no font.dat here: the text pictures need it\n");
    return 1;
  }
  std::filesystem::create_directories(out);
  pc::headless::Install();
  graph::StartGraphics();
  const std::vector<Block> blocks = ReadBlocks(argv[1]);
  for (const Block& b : blocks) {
    graph::ClearBuffer();
    graph::SetFill(false);
    graph::SetColor(5, 5, 5);
    std::vector<std::pair<double, double>> marks;
    for (const std::string& line : b.calls) {
      const std::optional<Call> call = Parse(line);
      if (!call) continue;
      if (call->name.empty()) Fail(b, "not a call: " + line);
      for (const auto& p : Run(b, *call)) marks.push_back(p);
    }
    graph::ShowBuffer();
    const pc::Picture screen = pc::headless::Screen();
    int lit = 0;
    for (std::uint8_t p : screen.pixels) lit += p != 0;
    const std::string path = out + "/" + b.name + ".png";
    if (!pc::headless::SaveIndexedPng(Zoomed(b, screen, b.marks ? marks : decltype(marks){}),
                                      path)) {
      std::fprintf(stderr, "guide_pictures: cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s: %d pixels lit\n", path.c_str(), lit);
  }
  graph::StopGraphics();
  if (blocks.empty()) {
    std::fprintf(stderr, "guide_pictures: no pictures in %s\n", argv[1]);
    return 1;
  }
  return 0;
}
