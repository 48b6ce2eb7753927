// render_scenes_test.cpp - the picture tool as a user runs it.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the tool through the shell, so one args string can carry several options, and discards its
// output. The result is the exit code, or -1 when the tool did not exit normally, for example when
// a signal ended it.
int RunTool(const std::string& args) {
  const std::string cmd = std::string(RENDER_SCENES) + " " + args + " >/dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(RenderScenes, OneSceneIsAFourByThreePicture) {
  // Leftovers from an earlier run would upset the count of files below.
  fs::remove_all("pictures");
  ASSERT_EQ(RunTool("--out pictures --scene 6 --frames 3 --scale 3"), 0);
  ASSERT_EQ(std::distance(fs::directory_iterator("pictures"), fs::directory_iterator()), 1);
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  // This reads only the header, which is enough to fill in width and height.
  ASSERT_TRUE(png_image_begin_read_from_file(&img, "pictures/scene06-filled-rectangles.png"));
  // A 320 by 200 screen at scale 3 is 960 by 600; the height of 720 is what makes it 4:3 (960 * 3
  // / 4).
  EXPECT_EQ(img.width, 960u);
  EXPECT_EQ(img.height, 720u);
  // The pixels are never read, so the reader's state has to be released by hand.
  png_image_free(&img);
}

TEST(RenderScenes, OneSceneAsAnAnimatedGif) {
  fs::remove_all("animations");
  ASSERT_EQ(RunTool("--out animations --scene 6 --gif 1"), 0);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator("animations")) names.push_back(e.path().filename());
  ASSERT_EQ(names, std::vector<std::string>{"scene06-filled-rectangles.gif"});  // nothing else
  std::ifstream in("animations/scene06-filled-rectangles.gif", std::ios::binary);
  // Zero-filled, so a file shorter than six bytes fails the comparison; there is no terminator,
  // hence the explicit length below.
  char head[6] = {};
  in.read(head, 6);
  EXPECT_EQ(std::string(head, 6), "GIF89a");
  EXPECT_NE(RunTool("--out animations --gif 0"), 0);
}

TEST(RenderScenes, BadArgumentsAreRefused) {
  // Each entry follows a valid "--out refused", so the bare "--out" is a second one lacking its
  // value.
  const char* cases[] = {"--scene 13", "--scene 0", "--frames 0", "--scale x",
                         "--seed -1",  "--bogus 1", "--out",      "--font no-such-file"};
  for (const char* args : cases)
    EXPECT_NE(RunTool(std::string("--out refused ") + args), 0) << args;
  // Directories cannot be created under /proc, even by root.
  EXPECT_EQ(RunTool("--out /proc/no-such-dir --scene 1"), 1);
}

// Run with no arguments from the top of a source tree, the tool writes nothing there
// (it has no default place for its pictures) and says what it needs.
TEST(RenderScenes, NoArgumentsWriteNothingAndSayWhatIsMissing) {
  fs::remove_all("top");
  fs::create_directories("top/docs");
  { std::ofstream("top/docs/scene01-rotating-words.png") << "tracked"; }
  // The redirections take effect after the cd, so "../" puts both logs beside top, where the
  // listing below does not see them. RENDER_SCENES must also resolve from inside top.
  const std::string cmd = "cd top && " + std::string(RENDER_SCENES) + " >../out.txt 2>../err.txt";
  const int status = std::system(cmd.c_str());
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2);
  std::ifstream err("err.txt");
  std::string first;
  std::getline(err, first);
  EXPECT_EQ(first, "render_scenes: say where the pictures go: --out DIR or --golden DIR");
  std::vector<std::string> files;
  // A directory is visited before its contents, which fixes the order of the two expected entries.
  for (const auto& e : fs::recursive_directory_iterator("top")) files.push_back(e.path().string());
  EXPECT_EQ(files, (std::vector<std::string>{"top/docs", "top/docs/scene01-rotating-words.png"}));
  // The listing would miss an overwritten file, so the planted contents are compared too.
  std::ifstream kept("top/docs/scene01-rotating-words.png");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "tracked");
}

}  // namespace
