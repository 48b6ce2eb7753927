// replay_tool - replays a replay file (docs/replay.md) with no display, every frame checked,
// and writes what was shown: an animated GIF, PNGs of chosen frames, the frame hashes.
//
//   replay_tool FILE [--gif OUT.gif [--from N] [--to N]] [--png N OUT.png]... [--hashes OUT]
//
// It replays the programs it holds (graphdemo, fontsnatch) in the current directory, as
// the program would run there (font.dat, pcvga.drv). Its status is the replay's: 0 when
// every frame was as recorded, 6 at the first one that was not, 2 for a file that cannot
// be replayed or an output that cannot be written.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli.h"
#include "fontsnatch/capture.h"
#include "graphdemo/demo.h"
#include "pc/core/backend.h"
#include "pc/core/replay.h"
#include "pc/gif.h"
#include "pc/headless.h"
#include "pc/png.h"
#include "pc/shared/pacing.h"
#include "pc/shared/picture.h"

namespace {

constexpr cli::Program kProgram{
    "replay_tool",
    "replay_tool FILE [--gif OUT.gif [--from N] [--to N]] [--png N OUT.png]... [--hashes OUT]",
    "Replays FILE, a run recorded with PCSIM_RECORD (docs/replay.md), with no display, in\n"
    "the current directory (font.dat there; pcvga.drv for fontsnatch), every frame checked\n"
    "against the file, and writes what was shown:\n"
    "  --gif OUT.gif   the frames as an animated GIF at period speed, from frame --from\n"
    "                  (default 1) to frame --to (default: the last), while the mode stays\n"
    "                  that of the first of them\n"
    "  --png N OUT.png frame N (counted from 1) as a PNG; may be given more than once\n"
    "  --hashes OUT    every frame's number and hash, one a line (- for standard output)\n"
    "Status 0 when every frame was as recorded, 6 at the first that was not (named on\n"
    "standard error), 2 for a file that cannot be replayed or an output not written.\n"};

struct Known {
  const char* name;
  int (*body)();
};
// The names are compared with the program named in the replay file. main's message for a program
// not listed here spells both names out again, so a new entry needs that text changed too.
constexpr Known kKnown[] = {{"graphdemo", demo::RunDemo}, {"fontsnatch", fontsnatch::RunCapture}};

struct Options {
  std::string file;
  std::string gif, hashes;
  // The default end is the largest 64-bit value, so without --to no frame number lies past it.
  std::uint64_t from = 1, to = ~0ull;
  // Keyed by frame number, so a second --png for the same frame replaces the path of the first.
  std::map<std::uint64_t, std::string> pngs;
};

// The test of the first character turns away signs, spaces, zero, leading zeros and the empty
// text, all before *end counts: "12" passes, "12x" and "07" do not. out is overwritten even when
// the answer is false.
bool FrameNumber(const char* text, std::uint64_t& out) {
  char* end = nullptr;
  out = std::strtoull(text, &end, 10);
  return text[0] >= '1' && text[0] <= '9' && *end == '\0';
}

// Answers the status to exit with, or nullopt when the arguments are complete and the run may go
// on.
std::optional<int> ParseArguments(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (const auto status = cli::Standard(kProgram, arg)) return status;
    // True when n more arguments follow the current one; --png asks for two. It sees i by
    // reference, so it must be called before i is advanced.
    const auto value = [&](int n = 1) -> bool { return i + n < argc; };
    if (arg == "--gif" && value()) {
      o.gif = argv[++i];
    } else if (arg == "--hashes" && value()) {
      o.hashes = argv[++i];
    } else if ((arg == "--from" || arg == "--to") && value()) {
      if (!FrameNumber(argv[++i], arg == "--from" ? o.from : o.to))
        return cli::Usage(kProgram, std::string(arg) + " takes a frame number (from 1)");
    } else if (arg == "--png" && value(2)) {
      std::uint64_t n = 0;
      if (!FrameNumber(argv[++i], n))
        return cli::Usage(kProgram, "--png takes a frame number (from 1)");
      o.pngs[n] = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && o.file.empty()) {
      // Only the first bare word becomes the file. A second one, an empty argument or a lone "-"
      // falls through to the last branch.
      o.file = arg;
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A known option gets here only when its values ran out, as "--png 5" at the end of the line
      // does, so it is told apart from an unknown one.
      const bool needs_value =
          arg == "--gif" || arg == "--hashes" || arg == "--from" || arg == "--to" || arg == "--png";
      return cli::Usage(kProgram, needs_value ? std::string(arg) + " needs a value"
                                              : "unknown option " + std::string(arg));
    } else {
      return cli::Usage(kProgram, "unexpected argument " + std::string(arg));
    }
  }
  if (o.file.empty()) return cli::Usage(kProgram, "no replay file given");
  return std::nullopt;
}

// What the replayed run showed, gathered as its frames are copied.
struct Outputs {
  const Options* options = nullptr;
  std::FILE* hashes = nullptr;
  // Empty until the first frame at or after --from arrives; Finish relies on that to tell that no
  // frame was ever in range.
  std::optional<pc::gif::FileRecorder> gif;
  bool gif_done = false;
  pc::gif::Clock::time_point t{};  // period time: each copy costs what it cost then
  std::uint8_t gif_mode = 0;
  std::vector<std::string> errors;
  std::uint64_t frames = 0;  // copied so far

  void Frame(pc::Vga& vga, std::uint64_t frame, std::uint64_t hash) {
    const pc::Picture picture = pc::CurrentPicture(vga);
    frames = frame;
    if (hashes != nullptr)
      std::fprintf(hashes, "%llu %s\n", (unsigned long long)frame, pc::replay::Hex(hash).c_str());
    if (const auto png = options->pngs.find(frame); png != options->pngs.end())
      if (!pc::headless::SavePng(picture, png->second))
        errors.push_back("cannot write " + png->second);
    // With --from 3 --to 5, frame 3 starts the GIF, 4 and 5 are added, and 6 only ends it. A
    // change of mode ends it the same way, and gif_done keeps later frames from starting it again.
    if (!options->gif.empty() && !gif_done && frame >= options->from) {
      std::string error;
      if (!gif) {
        gif.emplace(options->gif);
        gif_mode = picture.mode;
        if (!gif->Start(picture, t, error)) {
          errors.push_back(error);
          gif_done = true;
        }
      } else if (picture.mode != gif_mode || frame > options->to) {
        FinishGif();  // the last frame is shown until this one comes
      } else {
        gif->recorder().Add(picture, t);
      }
    }
    // Advanced after the frame is used and for skipped frames too: frame 1 is stamped 0, frame 2
    // the cost of copying frame 1.
    t += pc::PeriodBus::CopyCost(picture.pixels.size());
  }

  // Reached from Frame when the range or mode ends, and again from Finish after the run, also when
  // Start failed; the Active test lets only a running recording be finished.
  void FinishGif() {
    gif_done = true;
    if (gif && gif->recorder().Active()) {
      std::string error;
      if (!gif->Finish(t, error)) errors.push_back(error);
    }
  }

  // Call once the run is over: frames then holds the last number copied, so --png 10 in a run of 8
  // frames is reported here.
  void Finish() {
    if (gif) FinishGif();
    if (!options->gif.empty() && !gif) errors.push_back("no frames for " + options->gif);
    for (const auto& [n, path] : options->pngs)
      if (n > frames) errors.push_back("no frame " + std::to_string(n) + " for " + path);
  }
};

// ReplayBody and the frame watcher take nothing from main directly, so main leaves the run's state
// here before pc::Run.
Outputs g_outputs;
std::string g_file, g_program;
int (*g_body)() = nullptr;

// The replay is started inside the run, just before the program's own body, so that its keys and
// checks are in place from the first call.
int ReplayBody() {
  pc::replay::StartReplay(g_file, g_program);
  return g_body();
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (const auto status = ParseArguments(argc, argv, options)) return *status;

  std::ifstream in(options.file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::string error;
  // Copying through rdbuf leaves the state of in alone, so this test tells whether the file was
  // opened; an empty file still goes to Parse.
  const std::optional<pc::replay::File> file =
      in ? pc::replay::Parse(text.str(), error) : std::nullopt;
  if (!in) error = "cannot read it";
  if (!file) {
    std::fprintf(stderr, "replay_tool: cannot replay %s: %s\n", options.file.c_str(),
                 error.c_str());
    return pc::replay::kStatusBadReplay;
  }
  for (const Known& k : kKnown)
    if (file->program == k.name) g_body = k.body;
  if (g_body == nullptr) {
    std::fprintf(stderr,
                 "replay_tool: %s is a replay of %s; this tool replays graphdemo and fontsnatch\n",
                 options.file.c_str(), file->program.c_str());
    return pc::replay::kStatusBadReplay;
  }
  g_file = options.file;
  g_program = file->program;
  // A pointer to main's local, good because every use of g_outputs falls before main returns.
  g_outputs.options = &options;
  if (options.hashes == "-") {
    g_outputs.hashes = stdout;
  } else if (!options.hashes.empty()) {
    g_outputs.hashes = std::fopen(options.hashes.c_str(), "w");
    if (g_outputs.hashes == nullptr) {
      std::fprintf(stderr, "replay_tool: cannot write %s\n", options.hashes.c_str());
      return pc::replay::kStatusBadReplay;
    }
  }

  // The headless machine keeps no frames itself, as the watcher below takes each picture while it
  // is on the screen.
  pc::headless::Install({.keep_frames = 0, .keep_last_frame = false, .record = false});
  pc::replay::AddFrameWatcher([](pc::Vga& vga, std::uint64_t frame, std::uint64_t hash) {
    g_outputs.Frame(vga, frame, hash);
  });
  int status = pc::Run(ReplayBody);
  g_outputs.Finish();
  // Buffered lines may fail to reach the disk only at the close, so its result counts as a write
  // error; standard output is left open.
  if (g_outputs.hashes != nullptr && g_outputs.hashes != stdout &&
      std::fclose(g_outputs.hashes) != 0)
    g_outputs.errors.push_back("cannot write " + options.hashes);
  for (const std::string& e : g_outputs.errors)
    std::fprintf(stderr, "replay_tool: %s\n", e.c_str());
  // An output error replaces only a status of 0, so a replay that failed keeps its own status.
  if (status == 0 && !g_outputs.errors.empty()) status = pc::replay::kStatusBadReplay;
  return status;
}
