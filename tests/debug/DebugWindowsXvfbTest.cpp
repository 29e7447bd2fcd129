// The debug windows on a real X server (Xvfb): three windows in run mode 6, where they belong,
// owned by the game window, and the flag window's picture with its Japanese labels.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "common/TestPaths.h"
#include "e2e/E2eRun.h"

namespace kestra::test {
namespace {

bool HaveProgram(const std::string& name) {
  return RunCommand("command -v " + name + " >/dev/null") == 0;
}

// The geometry xwininfo gives for the top-level window called `name`, as "WxH+X+Y".
std::string Geometry(const std::string& tree, const std::string& name) {
  std::smatch m;
  const std::regex line("\"" + name + "\": \\([^)]*\\)  ([0-9]+x[0-9]+\\+-?[0-9]+\\+-?[0-9]+)");
  return std::regex_search(tree, m, line) ? m[1].str() : "(no window " + name + ")";
}

TEST(DebugWindows, RunModeSixOpensThreeWindowsAndTheFlagWindowShowsItsLabels) {
  for (const char* program : {"xvfb-run", "xdotool", "xwininfo", "xprop", "import"}) {
    if (!HaveProgram(program)) GTEST_SKIP() << program << " is missing (scripts/setup installs it)";
  }
  const std::string dir = ScratchDir("xvfb");
  // The global half shown and a flag set from the window, long before the picture is taken.
  WriteScript(dir, "input.txt",
              "at 300 flagwin press toggle\nat 400 flag global 12 = 42\nat 30000 quit\n");
  // Waits for all three windows, records them, and pictures the flag window while the game is
  // still on its logo (no flag touched by a story, the pointer away from the dialogs). xwininfo
  // finds windows by their UTF-8 titles, which xdotool's search does not read.
  std::string script = R"SH(cd @DIR@
timeout -k 5 40 @KESTRA@ 6 --game @GAME@ --save-dir saves --input input.txt > kestra.log 2>&1 &
pid=$!
id() { xwininfo -root -tree | grep -F "\"$1\":" | awk '{print $1}' | head -1; }
for i in $(seq 100); do
  [ -n "$(id 'VELKA2 Trial Edition')" ] && [ -n "$(id 'FLAG WINDOW')" ] &&
    [ -n "$(id '実行中のシナリオ表示')" ] && break
  sleep 0.2
done
sleep 1.5
xwininfo -root -tree > tree.txt
game=$(id 'VELKA2 Trial Edition'); flag=$(id 'FLAG WINDOW'); monitor=$(id '実行中のシナリオ表示')
[ -n "$monitor" ] || exit 3
echo $game > game.txt
xprop -id $flag WM_TRANSIENT_FOR > owners.txt
xprop -id $monitor WM_TRANSIENT_FOR >> owners.txt
import -window $flag flag.png
# Escape is the dialog's cancel command.
xdotool windowfocus --sync $flag key Escape
sleep 1
xwininfo -root -tree > after.txt
# Alt+F4 on the game window ends the game.
xdotool windowfocus --sync $game key alt+F4
wait $pid
echo $? > exit.txt
)SH";
  for (const auto& [key, value] : {std::pair<std::string, std::string>{"@DIR@", dir},
                                   {"@KESTRA@", KESTRA_BIN},
                                   {"@GAME@", DemoGameDir()}}) {
    script.replace(script.find(key), key.size(), value);
  }
  WriteScript(dir, "run.sh", script);
  std::string output;
  const int code =
      RunCommand("env -u WAYLAND_DISPLAY XDG_RUNTIME_DIR=" + dir +
                     " SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy xvfb-run -a -s "
                     "'-screen 0 1920x1080x24 -nolisten tcp' bash " +
                     dir + "/run.sh",
                 &output);
  ASSERT_EQ(code, 0) << output << ReadFileBytes(dir + "/kestra.log");
  EXPECT_EQ(ReadFileBytes(dir + "/exit.txt"), "0\n") << ReadFileBytes(dir + "/kestra.log");
  const std::string tree = ReadFileBytes(dir + "/tree.txt");
  EXPECT_EQ(Geometry(tree, "VELKA2 Trial Edition").substr(0, 7), "800x600") << tree;
  // 417 x 281 dialog units of a 9-point font (the global half shown).
  EXPECT_EQ(Geometry(tree, "FLAG WINDOW").substr(0, 7), "626x422") << tree;
  // 486 x 325 units of an 8-point font, at the screen place its dialog moves itself to.
  EXPECT_EQ(Geometry(tree, "実行中のシナリオ表示"), "729x447+800+10") << tree;
  // Both are owned by the game window, so the window manager keeps them in front of it.
  const std::string game = ReadFileBytes(dir + "/game.txt");
  const std::string owners = ReadFileBytes(dir + "/owners.txt");
  ASSERT_FALSE(game.empty());
  const std::string ownerLine = "window id # " + game.substr(0, game.size() - 1);
  EXPECT_EQ(owners, "WM_TRANSIENT_FOR(WINDOW): " + ownerLine + "\n" +
                        "WM_TRANSIENT_FOR(WINDOW): " + ownerLine + "\n");
  // The labels "ローカル", "グローバル", "Global表示/非表示", "<<", ">>" and the fields with g12's
  // new value, drawn in the IPA gothic.
  EXPECT_EQ(CompareWithGolden(dir + "/flag.png", "debug/flagwindow.png"), "");
  // Ending the flag window closes it; the game and the monitor go on.
  const std::string after = ReadFileBytes(dir + "/after.txt");
  EXPECT_EQ(after.find("\"FLAG WINDOW\""), std::string::npos) << after;
  EXPECT_NE(after.find("\"実行中のシナリオ表示\""), std::string::npos) << after;
  EXPECT_NE(after.find("\"VELKA2 Trial Edition\""), std::string::npos) << after;
}

}  // namespace
}  // namespace kestra::test
