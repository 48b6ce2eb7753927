// cli_test.cpp - the command line of every program and tool, as a user meets it: --help
// and --version answered with status 0 on standard output, a wrong argument refused with
// the usage on standard error and status 2. (The programs' runs without arguments are
// tested with the programs.)
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Tool {
  const char* name;
  const char* path;
  bool takes_arguments;  // false: the programs, which take none at all
};

const std::vector<Tool>& Tools() {
  static const std::vector<Tool> tools = {
      {"graphdemo", GRAPHDEMO_BIN, false},        {"fontsnatch", FONTSNATCH_BIN, false},
      {"render_scenes", RENDER_SCENES_BIN, true}, {"glyph_sheet", GLYPH_SHEET_BIN, true},
      {"mkdriver", MKDRIVER_BIN, true},           {"replay_tool", REPLAY_TOOL_BIN, true},
#ifdef GRAPH_BENCH_BIN
      {"graph_bench", GRAPH_BENCH_BIN, true},
#endif
  };
  return tools;
}

struct Result {
  int status = -1;
  std::string out, err;
};

std::string ReadAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// No display and no keys: a program that started its run would end at its first key wait.
Result RunTool(const Tool& tool, const std::string& args) {
  const std::string cmd = std::string("PCSIM_DISPLAY=none ") + tool.path + " " + args +
                          " </dev/null >out.txt 2>err.txt";
  const int status = std::system(cmd.c_str());
  Result r;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadAll("out.txt");
  r.err = ReadAll("err.txt");
  return r;
}

bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

TEST(CommandLine, HelpVersionAndWrongArgumentsOfEveryProgramAndTool) {
  struct Case {
    std::string args;
    int status;
    std::string out, err;  // what each stream starts with, or all of it when `whole`
    bool whole;
  };
  for (const Tool& tool : Tools()) {
    const std::string name = tool.name;
    const std::string usage = "usage: " + name;
    const std::string version = name + " " + GRAPH_VERSION + " (Zozuvar Unit graphics toolkit)\n";
    std::vector<Case> cases = {
        {"--help", 0, usage + " ", "", false},
        {"-h", 0, usage + " ", "", false},
        {"--version", 0, version, "", true},
        {"--bogus", 2, "", name + ": unknown option --bogus\n" + usage + " ", false},
    };
    if (!tool.takes_arguments) {
      const std::string line = usage + " [--help | --version]\n";
      cases.push_back({"-x", 2, "", name + ": unknown option -x\n" + line, true});
      cases.push_back({"extra", 2, "", name + ": unexpected argument extra\n" + line, true});
      cases.push_back({"--help extra", 2, "", name + ": unexpected argument extra\n" + line, true});
    }
    for (const Case& c : cases) {
      SCOPED_TRACE(name + " " + c.args);
      const Result r = RunTool(tool, c.args);
      EXPECT_EQ(r.status, c.status);
      if (c.whole || c.out.empty())
        EXPECT_EQ(r.out, c.out);
      else
        EXPECT_TRUE(StartsWith(r.out, c.out)) << r.out;
      if (c.whole || c.err.empty())
        EXPECT_EQ(r.err, c.err);
      else
        EXPECT_TRUE(StartsWith(r.err, c.err)) << r.err;
    }
  }
}

}  // namespace
