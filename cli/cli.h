// cli.h - the command line every program and tool of the toolkit shares: --help and
// --version answered on standard output with status 0; a wrong argument answered on
// standard error with the reason and the usage line, status 2.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cli {

inline constexpr int kStatusUsage = 2;

struct Program {
  const char* name;   // "graphdemo"
  const char* usage;  // what follows "usage: "; more forms on lines of their own
  const char* about;  // --help's text after the usage, each line ending in '\n'
};

int Help(const Program& program);     // returns 0
int Version(const Program& program);  // returns 0
// "<name>: <why>" and the usage on standard error; returns kStatusUsage.
int Usage(const Program& program, std::string_view why);

// --help and --version: their answer's status; nothing for any other argument.
std::optional<int> Standard(const Program& program, std::string_view arg);

// For a program that takes no arguments: nothing when there are none (the run goes
// on), otherwise the status to end with (--help, --version, or a wrong argument).
std::optional<int> NoArguments(const Program& program, int argc, char** argv);

// For a tool that takes between `min` and `max` plain arguments (file names) and no
// options: nothing when they are fine, otherwise the status to end with.
std::optional<int> Positional(const Program& program, int argc, char** argv, int min, int max);

}  // namespace cli
