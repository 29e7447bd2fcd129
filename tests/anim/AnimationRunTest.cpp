// The demo's art on the real game screen in a headless run: a character that speaks while her
// voice plays and blinks, snow falling over the stage and never over the message window.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/TestPaths.h"
#include "e2e/E2eRun.h"
#include "platform/WinTypes.h"

namespace kestra::test {
namespace {

// Mina on layer 2 of the lighthouse at night: her figure (320 wide, 540 tall) stands at (240, 60),
// so her blink frames land at (350, 178) and her mouth frames at (375, 230). `switches` are the
// story's three animation commands.
std::string Story(const std::string& name, const std::string& switches) {
  return DemoGameWithScenario(name,
                              "KestraScript\n"
                              "CompileLevel 1\n" +
                                  switches +
                                  "SetMepachiTime 300 0 120\n"
                                  "CgBg bg_lighthouse_n\n"
                                  "CMA ch_mina_a 2\n"
                                  "Effect 0\n"
                                  "\"wmina002ミナ「やっぱりここにいた。駅前の時計、好きだよね」\"\n"
                                  "\"風が冷たくなってきた。\"\n"
                                  "EffectEnv 4\n"
                                  "\"雪が降ってきた。\"\n"
                                  "Program 0 0\n");
}

const std::string& LivingGame() {
  static const std::string dir = Story("living-game", "AnimeFullOn\nAnimeMepachiOn\nAnimeKutiOn\n");
  return dir;
}

constexpr RECT kEyes{350, 178, 450, 218};
constexpr RECT kMouth{375, 230, 425, 255};
// The lighthouse's lamp, a loop animation of the background.
constexpr RECT kLamp{340, 75, 460, 115};

bool Inside(const RECT& r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

std::vector<std::uint32_t> Region(const Picture& p, const RECT& r) {
  std::vector<std::uint32_t> out;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) out.push_back(p.At(x, y));
  return out;
}

TEST(AnimationRun, MinaSpeaksWhileHerVoicePlaysBlinksAndTheSnowStaysAboveTheWindow) {
  ASSERT_FALSE(LivingGame().empty()) << "the story did not compile";
  std::string script = "at 7000 click 400 428\n";
  constexpr int kSpeaking = 30, kAfter = 12;
  auto shots = [&](const char* prefix, int from, int count) {
    for (int i = 0; i < count; ++i)
      script +=
          "at " + std::to_string(from + 40 * i) + " shot " + prefix + std::to_string(i) + ".png\n";
  };
  shots("s", 7200, kSpeaking);
  // Finish typing, then on to the narration: her voice stops.
  script += "at 12000 click 100 300\nat 12100 click 100 300\n";
  shots("n", 13000, kAfter);
  // On again: the snow begins; it has fallen well into the picture 4 s later.
  script += "at 14000 click 100 300\n";
  shots("w", 18000, kAfter);
  script += "at 18600 quit\n";
  const std::string dir = ScratchDir("living");
  std::string output;
  const int code = RunKestra("--headless --game " + LivingGame() + " --input " +
                                 WriteScript(dir, "input.txt", script) + " --shot-dir " + dir +
                                 " --save-dir " + dir + "/save",
                             &output);
  ASSERT_EQ(code, 0) << output;
  auto shot = [&](const std::string& name) {
    Picture p;
    EXPECT_TRUE(LoadPicture(dir + "/" + name, p)) << name;
    if (p.width != 800 || p.height != 600)
      p = Picture{800, 600, std::vector<std::uint32_t>(480000)};
    return p;
  };
  std::set<std::vector<std::uint32_t>> mouths, eyes, afterMouths;
  for (int i = 0; i < kSpeaking; ++i) {
    const Picture p = shot("s" + std::to_string(i) + ".png");
    mouths.insert(Region(p, kMouth));
    eyes.insert(Region(p, kEyes));
  }
  for (int i = 0; i < kAfter; ++i)
    afterMouths.insert(Region(shot("n" + std::to_string(i) + ".png"), kMouth));
  EXPECT_GE(mouths.size(), 3u) << "closed, half open and open while the voice plays";
  EXPECT_GE(eyes.size(), 2u) << "she blinks";
  ASSERT_EQ(afterMouths.size(), 1u) << "the mouth rests once the line is left";
  EXPECT_EQ(mouths.count(*afterMouths.begin()), 1u)
      << "resting is the closed mouth she speaks from";

  // The snow moves over the stage; under the window nothing changes but the wait cursor.
  const Picture first = shot("w0.png"), last = shot("w" + std::to_string(kAfter - 1) + ".png");
  int stageChanged = 0, windowChanged = 0;
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      if (first.At(x, y) == last.At(x, y)) continue;
      if (y >= 420) {
        windowChanged += !(y >= 480 && y < 540);
      } else {
        stageChanged += !Inside(kEyes, x, y) && !Inside(kMouth, x, y) && !Inside(kLamp, x, y);
      }
    }
  }
  EXPECT_GT(stageChanged, 50) << "flakes fall";
  EXPECT_EQ(windowChanged, 0) << "the window is never snowed on";
}

TEST(AnimationRun, TheStorysSwitchesHoldTheLampTheEyesAndTheMouthStill) {
  const std::string game = Story("still-game", "AnimeFullOff\nAnimeMepachiOff\nAnimeKutiOff\n");
  ASSERT_FALSE(game.empty()) << "the story did not compile";
  std::string script = "at 7000 click 400 428\n";
  for (int i = 0; i < 30; ++i)
    script += "at " + std::to_string(7200 + 40 * i) + " shot s" + std::to_string(i) + ".png\n";
  script += "at 8500 quit\n";
  const std::string dir = ScratchDir("still");
  std::string output;
  ASSERT_EQ(
      RunKestra("--headless --game " + game + " --input " + WriteScript(dir, "input.txt", script) +
                    " --shot-dir " + dir + " --save-dir " + dir + "/save",
                &output),
      0)
      << output;
  std::set<std::vector<std::uint32_t>> lamps, eyes, mouths;
  for (int i = 0; i < 30; ++i) {
    Picture p;
    ASSERT_TRUE(LoadPicture(dir + "/s" + std::to_string(i) + ".png", p));
    lamps.insert(Region(p, kLamp));
    eyes.insert(Region(p, kEyes));
    mouths.insert(Region(p, kMouth));
  }
  EXPECT_EQ(lamps.size(), 1u);
  EXPECT_EQ(eyes.size(), 1u);
  EXPECT_EQ(mouths.size(), 1u);
}

}  // namespace
}  // namespace kestra::test
