// The real SDL window under Xvfb: 800x600 client area on the X screen, input, Alt+F4 and quit.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include "common/TestPaths.h"
#include "e2e/E2eRun.h"
#include "platform/InstanceLock.h"

namespace kestra::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A screen told by the colours at a few points of the 800x600 picture: the demo's logo and trial
// title (games/demo/art/make_art.py) and the game screen's placeholder.
struct Look {
  struct Point {
    int x, y;
    std::uint32_t colour;
  };
  std::vector<Point> points;
};
const Look kLogo{{{400, 150, 0x101430}, {0, 0, 0x101430}, {799, 599, 0x101430}}};
// The title panel and the ground, away from edges a scaled picture blends.
const Look kTrialTitle{{{400, 150, 0x282C5A}, {10, 560, 0x1E281E}, {790, 590, 0x1E281E}}};
// The short story opens on no background: the game screen shows its black stage above the
// message window, where the trial title's sky and ground were.
const Look kGame{{{400, 150, 0x000000}, {100, 300, 0x000000}, {700, 300, 0x000000}}};

bool HaveProgram(const std::string& name) {
  return RunCommand("command -v " + name + " >/dev/null") == 0;
}

// An Xvfb server on a display number it picks itself (-displayfd), stopped when destroyed.
class Xvfb {
 public:
  bool Start(const std::string& screen, std::string& error) {
    int fds[2];
    if (pipe(fds) != 0) {
      error = "pipe failed";
      return false;
    }
    pid = fork();
    if (pid == 0) {
      close(fds[0]);
      std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
             "tcp", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline && read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
    close(fds[0]);
    if (number.empty()) {
      error = "Xvfb did not report a display";
      return false;
    }
    display = ":" + number;
    return true;
  }
  ~Xvfb() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  std::string display;

 private:
  pid_t pid = -1;
};

// A window manager on the server (matchbox: it gives every window the whole screen, as a
// maximised or full-screen window has on a desktop), stopped when destroyed.
class WindowManager {
 public:
  bool Start(const std::string& display) {
    pid = fork();
    if (pid == 0) {
      setenv("DISPLAY", display.c_str(), 1);
      execlp("matchbox-window-manager", "matchbox-window-manager", "-use_titlebar", "no",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid > 0;
  }
  ~WindowManager() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }

 private:
  pid_t pid = -1;
};

class SdlWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveProgram("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
    ASSERT_TRUE(HaveProgram("xdotool")) << "xdotool is missing; run scripts/setup";
    ASSERT_TRUE(HaveProgram("import")) << "ImageMagick's import is missing; run scripts/setup";
    dir = ScratchDir("sdl");
  }

  // Runs a command with DISPLAY set for it alone.
  int OnDisplay(const std::string& command, std::string* output = nullptr) {
    return RunCommand("env DISPLAY=" + server.display + " " + command, output);
  }

  // Starts kestra in the background; its exit code lands in dir/rc. With a --renderer among the
  // arguments SDL picks its renderer itself (for the GPU path, OpenGL).
  void StartKestra(const std::string& args) {
    const bool chosen = args.find("--renderer") != std::string::npos;
    std::string command =
        "(env DISPLAY=" + server.display + (chosen ? "" : " SDL_RENDER_DRIVER=software") +
        " SDL_NO_SIGNAL_HANDLERS=1"
        " SDL_AUDIODRIVER=dummy timeout -k 5 60 " +
        KESTRA_BIN + " --save-dir " + SaveDirForTest() + " --game " + ShortStoryGame() + " " +
        args + " > " + dir + "/kestra.log 2>&1; echo $? > " + dir + "/rc) >/dev/null 2>&1 &";
    ASSERT_EQ(RunCommand(command), 0);
  }

  // The exit code once kestra has ended, -1 if it is still running after `seconds`.
  int WaitForExit(int seconds) {
    auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < deadline) {
      std::string rc = ReadFileBytes(dir + "/rc");
      if (!rc.empty()) return std::stoi(rc);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }

  std::string WindowId() {
    std::string out;
    if (OnDisplay("timeout 20 xdotool search --sync --name 'VELKA2 Trial Edition'", &out) != 0) {
      return {};
    }
    return out.substr(0, out.find('\n'));
  }

  // Clicks at a screen position, holding the button for 100 ms.
  void ClickAt(const std::string& id, int x, int y) {
    ASSERT_EQ(OnDisplay("xdotool windowfocus --sync " + id + " mousemove " + std::to_string(x) +
                        " " + std::to_string(y) + " sleep 0.1 mousedown 1 sleep 0.1 mouseup 1"),
              0);
  }

  // The screen until `ready` accepts it (or 10 s).
  template <typename Ready>
  bool WaitForShot(Ready ready, Picture& shot) {
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
      std::string path = dir + "/root.png";
      if (OnDisplay("import -window root " + path) == 0 && LoadPicture(path, shot) && ready(shot)) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  std::map<std::string, int> Geometry(const std::string& id) {
    std::string out;
    OnDisplay("xdotool getwindowgeometry --shell " + id, &out);
    std::map<std::string, int> values;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
      size_t eq = line.find('=');
      if (eq != std::string::npos) values[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    }
    return values;
  }

  // The window's geometry once it has the given size, or as it is after 10 s.
  std::map<std::string, int> WaitForSize(const std::string& id, int width, int height) {
    auto deadline = Clock::now() + std::chrono::seconds(10);
    auto g = Geometry(id);
    while (Clock::now() < deadline && (g["WIDTH"] != width || g["HEIGHT"] != height)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      g = Geometry(id);
    }
    return g;
  }

  // Screenshots the whole X screen until the window's client area shows `look` (or 10 s).
  bool WaitForScreen(const std::map<std::string, int>& g, const Look& look, Picture& shot) {
    auto deadline = Clock::now() + std::chrono::seconds(10);
    int x = g.at("X"), y = g.at("Y"), w = g.at("WIDTH"), h = g.at("HEIGHT");
    auto shows = [&] {
      for (const Look::Point& p : look.points) {
        if (shot.At(x + p.x * w / 800, y + p.y * h / 600) != p.colour) return false;
      }
      return true;
    };
    while (Clock::now() < deadline) {
      std::string path = dir + "/root.png";
      if (OnDisplay("import -window root " + path) == 0 && LoadPicture(path, shot) && x >= 0 &&
          y >= 0 && x + w <= shot.width && y + h <= shot.height && shows()) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  Xvfb server;
  std::string dir;
};

TEST_F(SdlWindowTest, WindowShowsTheClientAreaTakesInputAndClosesOnAltF4) {
  std::string error;
  ASSERT_TRUE(server.Start("1024x768x24", error)) << error;
  StartKestra("");
  std::string id = WindowId();
  ASSERT_FALSE(id.empty()) << ReadFileBytes(dir + "/kestra.log");
  std::string classes;
  OnDisplay("xprop -id " + id + " WM_CLASS", &classes);
  EXPECT_NE(classes.find("\"VELKA2 Trial Edition\""), std::string::npos) << classes;
  auto g = Geometry(id);
  EXPECT_EQ(g["WIDTH"], 800);
  EXPECT_EQ(g["HEIGHT"], 600);
  // Centred on the 1024x768 screen.
  EXPECT_EQ(g["X"], 112);
  EXPECT_EQ(g["Y"], 84);
  Picture shot;
  ASSERT_TRUE(WaitForScreen(g, kLogo, shot)) << "the logo never showed";
  // Outside the client area the X screen stays black.
  EXPECT_EQ(shot.At(g["X"] - 1, g["Y"] - 1), 0u);
  EXPECT_EQ(shot.At(g["X"] + 800, g["Y"] + 600), 0u);

  // The logo hands over to the trial title by itself; a click on its new-game button (288..531 x
  // 406..449) starts the game. The button is held for 100 ms as a hand would: down and up back
  // to back can both be handled before a scene polls, as on any desktop.
  ASSERT_TRUE(WaitForScreen(g, kTrialTitle, shot)) << "the trial title never showed";
  std::string cx = std::to_string(g["X"] + 400), cy = std::to_string(g["Y"] + 428);
  ASSERT_EQ(OnDisplay("xdotool windowfocus --sync " + id + " mousemove " + cx + " " + cy +
                      " sleep 0.1 mousedown 1 sleep 0.1 mouseup 1"),
            0);
  EXPECT_TRUE(WaitForScreen(g, kGame, shot)) << "the click was not taken";

  ASSERT_EQ(OnDisplay("xdotool windowfocus --sync " + id + " key alt+F4"), 0);
  EXPECT_EQ(WaitForExit(15), 0) << ReadFileBytes(dir + "/kestra.log");
}

TEST_F(SdlWindowTest, ScriptedQuitEndsWithExitZeroAndShotsComeFromTheWindow) {
  std::string error;
  ASSERT_TRUE(server.Start("1024x768x24", error)) << error;
  // Real clock: leave start-up time to finish even on a loaded machine before the shot.
  WriteScript(dir, "input.txt", "at 2500 shot logo.png\nat 2700 quit\n");
  StartKestra("--input " + dir + "/input.txt --shot-dir " + dir);
  EXPECT_EQ(WaitForExit(30), 0) << ReadFileBytes(dir + "/kestra.log");
  Picture logo;
  ASSERT_TRUE(LoadPicture(dir + "/logo.png", logo));
  EXPECT_EQ(logo.width, 800);
  EXPECT_EQ(logo.At(400, 100), kLogo.points[0].colour);
}

TEST_F(SdlWindowTest, ScaleMakesALargerWindowWithThePictureScaled) {
  std::string error;
  ASSERT_TRUE(server.Start("1920x1440x24", error)) << error;
  StartKestra("--scale 2 --max-ms 20000");
  std::string id = WindowId();
  ASSERT_FALSE(id.empty()) << ReadFileBytes(dir + "/kestra.log");
  auto g = Geometry(id);
  EXPECT_EQ(g["WIDTH"], 1600);
  EXPECT_EQ(g["HEIGHT"], 1200);
  Picture shot;
  EXPECT_TRUE(WaitForScreen(g, kLogo, shot));
  ASSERT_EQ(OnDisplay("xdotool windowfocus --sync " + id + " key alt+F4"), 0);
  EXPECT_EQ(WaitForExit(15), 0);
}

TEST_F(SdlWindowTest, BothWindowPathsShowTheSameFrame) {
  std::string error;
  ASSERT_TRUE(server.Start("1024x768x24", error)) << error;
  std::vector<std::uint32_t> shown[2];
  const char* paths[2] = {"surface", "gpu"};
  for (int i = 0; i < 2; ++i) {
    std::remove((dir + "/rc").c_str());
    StartKestra(std::string("--renderer ") + paths[i] + " --max-ms 20000");
    std::string id = WindowId();
    ASSERT_FALSE(id.empty()) << ReadFileBytes(dir + "/kestra.log");
    auto g = Geometry(id);
    Picture shot;
    ASSERT_TRUE(WaitForScreen(g, kLogo, shot)) << paths[i] << ": the logo never showed";
    for (int y = 0; y < 600; ++y) {
      for (int x = 0; x < 800; ++x) shown[i].push_back(shot.At(g["X"] + x, g["Y"] + y));
    }
    ASSERT_EQ(OnDisplay("xdotool windowfocus --sync " + id + " key alt+F4"), 0);
    EXPECT_EQ(WaitForExit(15), 0) << ReadFileBytes(dir + "/kestra.log");
  }
  std::size_t differing = 0;
  for (std::size_t k = 0; k < shown[0].size(); ++k) differing += shown[0][k] != shown[1][k];
  EXPECT_EQ(differing, 0u) << "pixels of the logo that the two paths show differently";
}

// In a real window the waiting message costs what it costs headless: its cursor's frames, at
// their pace, and nothing else (the wait sleeps between them).
TEST_F(SdlWindowTest, AWaitingMessageSendsOnlyItsCursorFramesOnTime) {
  std::string error;
  ASSERT_TRUE(server.Start("1024x768x24", error)) << error;
  const std::string trace = dir + "/trace.txt";
  setenv("KESTRA_TRACE", trace.c_str(), 1);
  StartKestra("--warp start --max-ms 8000");
  unsetenv("KESTRA_TRACE");
  ASSERT_EQ(WaitForExit(40), 0) << ReadFileBytes(dir + "/kestra.log");
  std::istringstream in(ReadFileBytes(trace));
  std::string wall, cpu, event, line;
  int cursorFrames = 0;
  while (in >> wall >> cpu >> event) {
    if (event == "present") {
      int at = 0, x = 0, y = 0, w = 0, h = 0;
      in >> at >> x >> y >> w >> h;
      if (at >= 3000 && at < 7000) {
        EXPECT_LE(w * h, 24 * 24) << "at " << at << " ms: " << x << "," << y << " " << w << "x"
                                  << h;
        ++cursorFrames;
      }
    }
    std::getline(in, line);
  }
  // One frame every 160 ms: 25 in four seconds, one more or less by where the run began.
  EXPECT_GE(cursorFrames, 24);
  EXPECT_LE(cursorFrames, 26);
}

// The window paths both letterbox a larger window and map the mouse back; auto takes the
// window surface under Xvfb, which has no GPU to offer.
class SdlWindowPathTest : public SdlWindowTest,
                          public ::testing::WithParamInterface<const char*> {};

INSTANTIATE_TEST_SUITE_P(Paths, SdlWindowPathTest, ::testing::Values("auto", "gpu"));

TEST_P(SdlWindowPathTest, LargerWindowLetterboxesAndMapsTheMouseBackTo800x600) {
  std::string error;
  ASSERT_TRUE(HaveProgram("matchbox-window-manager")) << "run scripts/setup";
  ASSERT_TRUE(server.Start("1280x768x24", error)) << error;
  WindowManager wm;
  ASSERT_TRUE(wm.Start(server.display));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  StartKestra(std::string("--renderer ") + GetParam());
  std::string id = WindowId();
  ASSERT_FALSE(id.empty()) << ReadFileBytes(dir + "/kestra.log");
  // 1280x768 holds the 4:3 picture as 1024x768 with 128-pixel bars left and right.
  auto shows = [](const Look& look) {
    return [&look](const Picture& p) {
      if (p.width != 1280 || p.height != 768 || p.At(120, 40) != 0 || p.At(1160, 40) != 0) {
        return false;
      }
      for (const Look::Point& pt : look.points) {
        if (p.At(128 + pt.x * 1024 / 800, pt.y * 768 / 600) != pt.colour) return false;
      }
      return true;
    };
  };
  Picture shot;
  ASSERT_TRUE(WaitForShot(shows(kLogo), shot)) << "no letterboxed logo";
  ASSERT_TRUE(WaitForShot(shows(kTrialTitle), shot));
  // Screen (300, 548) is (134, 428) of the picture: beside the new-game button (288..531 x
  // 406..449), so nothing happens. Were the position not mapped back, it would be on the button.
  ClickAt(id, 300, 548);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(WaitForShot(shows(kTrialTitle), shot));
  // Screen (640, 548) is (400, 428): on the button. Unmapped it would be below every button.
  ClickAt(id, 640, 548);
  ASSERT_TRUE(WaitForShot(shows(kGame), shot)) << "the click on the button was lost";
  // Full screen and back keep the picture letterboxed in the whole screen.
  ASSERT_EQ(OnDisplay("xdotool windowfocus --sync " + id + " key F"), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(WaitForShot(shows(kGame), shot));
  ASSERT_EQ(OnDisplay("xdotool windowfocus --sync " + id + " key W"), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(WaitForShot(shows(kGame), shot));
  ASSERT_EQ(OnDisplay("xdotool windowfocus --sync " + id + " key alt+F4"), 0);
  EXPECT_EQ(WaitForExit(15), 0) << ReadFileBytes(dir + "/kestra.log");
}

// With no window manager nobody acts on a full-screen request: F still covers the whole screen
// with the letterboxed picture, and W always gives the window back at its size.
TEST_F(SdlWindowTest, FullScreenWithoutAWindowManagerCoversTheScreenAndWGivesTheWindowBack) {
  std::string error;
  ASSERT_TRUE(server.Start("1024x768x24", error)) << error;
  StartKestra("");
  std::string id = WindowId();
  ASSERT_FALSE(id.empty()) << ReadFileBytes(dir + "/kestra.log");
  auto windowed = Geometry(id);
  ASSERT_EQ(windowed["WIDTH"], 800);
  Picture shot;
  ASSERT_TRUE(WaitForScreen(windowed, kTrialTitle, shot)) << "the trial title never showed";
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(OnDisplay("xdotool windowfocus --sync " + id + " key F"), 0);
    auto full = WaitForSize(id, 1024, 768);
    EXPECT_EQ(full["X"], 0);
    EXPECT_EQ(full["Y"], 0);
    EXPECT_EQ(full["WIDTH"], 1024);
    EXPECT_EQ(full["HEIGHT"], 768);
    EXPECT_TRUE(WaitForScreen(full, kTrialTitle, shot)) << "the picture fills the screen";
    ASSERT_EQ(OnDisplay("xdotool windowfocus --sync " + id + " key W"), 0);
    auto back = WaitForSize(id, 800, 600);
    EXPECT_EQ(back["WIDTH"], 800);
    EXPECT_EQ(back["HEIGHT"], 600);
    EXPECT_TRUE(WaitForScreen(back, kTrialTitle, shot)) << "the window shows the whole picture";
  }
  ASSERT_EQ(OnDisplay("xdotool windowfocus --sync " + id + " key alt+F4"), 0);
  EXPECT_EQ(WaitForExit(15), 0) << ReadFileBytes(dir + "/kestra.log");
}

TEST_F(SdlWindowTest, AScaleLargerThanTheDesktopTakesTheLargestThatFitsAndSaysSo) {
  std::string error;
  ASSERT_TRUE(server.Start("1700x1300x24", error)) << error;
  StartKestra("--scale 3 --max-ms 20000");
  std::string id = WindowId();
  ASSERT_FALSE(id.empty()) << ReadFileBytes(dir + "/kestra.log");
  auto g = Geometry(id);
  EXPECT_EQ(g["WIDTH"], 1600);
  EXPECT_EQ(g["HEIGHT"], 1200);
  Picture shot;
  EXPECT_TRUE(WaitForScreen(g, kLogo, shot));
  ASSERT_EQ(OnDisplay("xdotool windowfocus --sync " + id + " key alt+F4"), 0);
  EXPECT_EQ(WaitForExit(15), 0);
  EXPECT_NE(ReadFileBytes(dir + "/kestra.log").find("using --scale 2"), std::string::npos)
      << ReadFileBytes(dir + "/kestra.log");
}

// This process holds the game's lock as a running game would (the child shares XDG_RUNTIME_DIR
// with it): a second start in a window ends at once, silently, with no window.
TEST_F(SdlWindowTest, ASecondWindowedStartEndsAtOnceSilently) {
  std::string error;
  ASSERT_TRUE(server.Start("1024x768x24", error)) << error;
  InstanceLock lock;
  ASSERT_EQ(lock.Acquire("VELKA2 Trial Edition"), InstanceLock::Result::kAcquired);
  StartKestra("");
  EXPECT_EQ(WaitForExit(20), 0);
  EXPECT_EQ(ReadFileBytes(dir + "/kestra.log"), "");
  std::string out;
  EXPECT_NE(OnDisplay("xdotool search --name 'VELKA2 Trial Edition'", &out), 0) << out;
}

}  // namespace
}  // namespace kestra::test
