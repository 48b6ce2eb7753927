// cli.cpp - see cli.h.
#include "cli/cli.h"

#include <cstdio>

namespace cli {
namespace {

// Each line of the usage after the first is indented under the first form.
void PrintUsage(std::FILE* to, const Program& program) {
  std::fputs("usage: ", to);
  for (const char* c = program.usage; *c != '\0'; ++c) {
    std::fputc(*c, to);
    // Seven spaces match the width of "usage: ", so every form starts in the same column.
    if (*c == '\n') std::fputs("       ", to);
  }
  std::fputc('\n', to);
}

}  // namespace

int Help(const Program& program) {
  PrintUsage(stdout, program);
  std::printf("\n%s", program.about);
  return 0;
}

int Version(const Program& program) {
  std::printf("%s %s (Zozuvar Unit graphics toolkit)\n", program.name, GRAPH_VERSION);
  return 0;
}

int Usage(const Program& program, std::string_view why) {
  // A string_view need not end in a null byte, so the length is passed as the precision.
  std::fprintf(stderr, "%s: %.*s\n", program.name, int(why.size()), why.data());
  PrintUsage(stderr, program);
  return kStatusUsage;
}

// An empty optional means "not one of these"; a status of 0 is still a value, so callers test for
// presence, not for nonzero.
std::optional<int> Standard(const Program& program, std::string_view arg) {
  if (arg == "--help" || arg == "-h") return Help(program);
  if (arg == "--version") return Version(program);
  return std::nullopt;
}

std::optional<int> NoArguments(const Program& program, int argc, char** argv) {
  if (argc <= 1) return std::nullopt;
  if (argc == 2) {
    if (const auto status = Standard(program, argv[1])) return status;
  }
  // --help or --version with more after it: the first of the rest is the one in the way.
  const std::string_view first = argv[1];
  const bool standard = first == "--help" || first == "-h" || first == "--version";
  // argv[2] exists here: a lone standard option has already returned above, so standard being true
  // implies argc is at least 3.
  const std::string_view bad = standard ? std::string_view(argv[2]) : first;
  // The emptiness test must come before bad[0]; an empty argument counts as unexpected, not as an
  // option.
  const char* what = !bad.empty() && bad[0] == '-' ? "unknown option " : "unexpected argument ";
  return Usage(program, what + std::string(bad));
}

std::optional<int> Positional(const Program& program, int argc, char** argv, int min, int max) {
  // Options are looked at before the count, so "a b c --help" prints the help even when max is 2.
  // The first option met decides: "-x --help" is a usage error.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (const auto status = Standard(program, arg)) return status;
    // A lone "-" passes as a plain argument.
    if (arg.size() > 1 && arg[0] == '-') return Usage(program, "unknown option " + arg);
  }
  if (argc - 1 < min) return Usage(program, "missing arguments");
  if (argc - 1 > max) return Usage(program, "too many arguments");
  return std::nullopt;
}

}  // namespace cli
