// The built demo game holds every file its story names (pictures, voices, sounds, music, movies)
// in the form the engine reads, compiles without a finding, and shows two characters as reviewed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/DataLocation.h"
#include "audio/AudioTestUtil.h"
#include "audio/SoundData.h"
#include "audio/VorbisReader.h"
#include "audio/WavFile.h"
#include "common/TestPaths.h"
#include "e2e/E2eRun.h"
#include "gfx/BlitSurface.h"
#include "gfx/ScreenOutput.h"
#include "platform/Encoding.h"
#include "platform/headless/HeadlessPlatform.h"
#include "res/PackArchive.h"
#include "save/SystemData.h"
#include "screens/TrialTitleScene.h"

namespace kestra::test {
namespace {

namespace fs = std::filesystem;

std::string DemoSource(const std::string& name) {
  return SjisToUtf8(ReadFileBytes(std::string(KESTRA_SOURCE_DIR) + "/games/demo/script/" + name));
}

// Every match of a pattern's first group in the scenario's lines, comments left out.
std::set<std::string> Named(const std::string& source, const std::string& pattern) {
  std::set<std::string> out;
  const std::regex re(pattern);
  std::size_t start = 0;
  while (start < source.size()) {
    std::size_t end = source.find('\n', start);
    if (end == std::string::npos) end = source.size();
    std::string line = source.substr(start, end - start);
    start = end + 1;
    const std::size_t comment = line.find("//");
    const bool message = !line.empty() && line.find_first_not_of(" ") != std::string::npos &&
                         line[line.find_first_not_of(" ")] == '"';
    if (comment != std::string::npos && !message) line.resize(comment);
    std::smatch m;
    if (std::regex_search(line, m, re)) out.insert(m[1]);
  }
  return out;
}

std::string Member(PackArchive& pack, const std::string& name) {
  PackEntry entry;
  if (pack.EntryByName(name.c_str(), &entry) != FileResult::kOk) return {};
  std::string bytes(entry.size, '\0');
  const int index = pack.FindByName(name.c_str());
  if (index < 0 ||
      pack.ReadMember(static_cast<std::uint32_t>(index), bytes.data()) != FileResult::kOk)
    return {};
  return bytes;
}

std::uint32_t Le32(const std::string& b, std::size_t at) {
  return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8 |
         static_cast<std::uint8_t>(b[at + 2]) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}

class DemoStoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetActivePlatform(&platform);
    location.SetTitle("demo");
    location.SetProgramDir(ByteString(std::string_view(DemoGameDir())));
    location.LocateGraphics();
    surface = output.CreateBlitSurface(0);
    source = DemoSource("v2_sce.txt");
    ASSERT_FALSE(source.empty());
  }
  void TearDown() override { SetActivePlatform(nullptr); }

  HeadlessPlatform platform;
  ScreenOutput32 output;
  DataLocation location;
  BlitSurface* surface = nullptr;
  std::string source;
};

TEST_F(DemoStoryTest, CompilesWithoutAFinding) {
  EXPECT_TRUE(fs::exists(DemoGameDir() + "/v2_sce.dat"));
  EXPECT_TRUE(fs::exists(DemoGameDir() + "/v2_define.dat"));
  // The compiler deletes the log when it starts and writes one only for a finding.
  const std::string log = DemoGameDir() + "/compile.log";
  EXPECT_FALSE(fs::exists(log)) << SjisToUtf8(ReadFileBytes(log));
}

TEST_F(DemoStoryTest, EveryPictureTheStoryNamesIsInTheArchiveAtItsSize) {
  ASSERT_EQ(location.looseGraphics, 0) << "no cg/v2_gra.pck in " << DemoGameDir();
  const std::set<std::string> backgrounds =
      Named(source, R"(^\s*(?:CgBg|CB|CgFull|CF)\s+([A-Za-z0-9_]+))");
  const std::set<std::string> characters = Named(source, R"(^\s*(?:CgMidAuto|CMA)\s+(\w+))");
  ASSERT_GE(backgrounds.size(), 10u) << "several places and times of day, and the CGs";
  ASSERT_GE(characters.size(), 6u) << "two characters with three expressions each";
  for (const std::string& name : backgrounds) {
    SCOPED_TRACE(name);
    ASSERT_EQ(location.LoadPicture(surface, name.c_str()), 1);
    EXPECT_EQ(surface->Width(), 800);
    EXPECT_GE(surface->Height(), 600);
  }
  // A character: the figure and its mask side by side, and below the figure (540 rows, the
  // height its define entry gives) the blink and mouth frames.
  for (const std::string& name : characters) {
    SCOPED_TRACE(name);
    ASSERT_EQ(location.LoadPicture(surface, name.c_str()), 1);
    EXPECT_EQ(surface->Width(), 640);
    EXPECT_EQ(surface->Height(), 540 + 3 * 40);
    EXPECT_NE(source.find(name), std::string::npos);
    const std::string define = DemoSource("v2_define.txt");
    EXPECT_NE(define.find("SetMepachi " + name + " 0 540 100 40 110 127"), std::string::npos);
    EXPECT_NE(define.find("SetKutiAnime " + name + " 110 540 50 25 135 170"), std::string::npos);
    // The first blink frame (eyes open) and the first mouth frame (closed) are the figure as it
    // stands, so drawing them at their spots changes nothing: the spots are where the face is.
    const auto* px = static_cast<const std::uint32_t*>(surface->Pixels());
    ASSERT_NE(px, nullptr);
    const int row = surface->Stride();  // pixels per row
    auto same = [&](int fromX, int fromY, int toX, int toY, int w, int h) {
      int differ = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          differ += (px[(fromY + y) * row + fromX + x] & 0xFFFFFF) !=
                    (px[(toY + y) * row + toX + x] & 0xFFFFFF);
      return differ;
    };
    EXPECT_EQ(same(0, 540, 110, 127, 100, 40), 0) << "open eyes";
    EXPECT_EQ(same(110, 540, 135, 170, 50, 25), 0) << "closed mouth";
    EXPECT_GT(same(0, 580, 110, 127, 100, 40), 100) << "half-shut eyes differ from open ones";
    EXPECT_GT(same(110, 590, 135, 170, 50, 25), 20) << "an open mouth differs from a closed one";
  }
  for (const std::string& name :
       Named(source, R"(^\s*(?:EffectPattern|EFP|CgLoad \d+|EffectEnvLoadAlpha)\s+(\w+))")) {
    SCOPED_TRACE(name);
    EXPECT_EQ(location.LoadPicture(surface, name.c_str()), 1);
  }
  // Every gallery and replay tab opens a sheet of its own.
  for (int page = 1; page <= 13; ++page) {
    const std::string name = "p_cgtn" + std::string(page < 10 ? "0" : "") + std::to_string(page);
    ASSERT_EQ(location.LoadPicture(surface, name.c_str()), 1) << name;
    EXPECT_EQ(surface->Width(), 640);
    EXPECT_EQ(surface->Height(), 360);
  }
  for (int page = 1; page <= 8; ++page) {
    const std::string name = "p_metn0" + std::to_string(page);
    ASSERT_EQ(location.LoadPicture(surface, name.c_str()), 1) << name;
    EXPECT_EQ(surface->Width(), 640);
    EXPECT_EQ(surface->Height(), 240);
  }
}

TEST_F(DemoStoryTest, EveryVoiceAndSoundIsACrmFramedOggMemberAndTheMusicRoomIsFull) {
  PackArchive pack;
  ASSERT_EQ(pack.Open((DemoGameDir() + "/voice/v2_wave.pck").c_str()), FileResult::kOk);
  const std::set<std::string> voices = Named(source, R"(^\s*"(w[a-z]{4}\d{3}))");
  const std::set<std::string> sounds =
      Named(source, R"(^\s*(?:SEP|SoundEffectPlay|WavePlayLoop|WPL|SEPL)\s+(\w+))");
  ASSERT_GE(voices.size(), 50u);
  ASSERT_GE(sounds.size(), 8u);
  std::set<std::string> all = voices;
  all.insert(sounds.begin(), sounds.end());
  for (const std::string& name : all) {
    SCOPED_TRACE(name);
    const std::string bytes = Member(pack, name + ".eog");
    ASSERT_GE(bytes.size(), 12u) << "missing from the archive";
    // "CRM", a spare byte, the decoded size, then the Ogg stream: what a whole-decoded sound needs.
    EXPECT_EQ(bytes.substr(0, 3), "CRM");
    EXPECT_EQ(bytes.substr(8, 4), "OggS");
    EXPECT_GT(Le32(bytes, 4), 44100u * 4 / 4) << "at least a quarter second of stereo sound";
  }
  // The debug windows' click: a RIFF WAVE in the archive, beside the game and in voice/.
  EXPECT_EQ(Member(pack, "flagwindow.wav").substr(0, 4), "RIFF");
  for (const char* loose : {"/flagwindow.wav", "/voice/flagwindow.wav"})
    EXPECT_EQ(ReadFileBytes(DemoGameDir() + loose).substr(0, 4), "RIFF") << loose;
  for (int n = 1; n <= 20; ++n) {
    const std::string path =
        DemoGameDir() + "/bgm/" + (n < 10 ? "0" : "") + std::to_string(n) + ".eog";
    EXPECT_EQ(ReadFileBytes(path).substr(0, 4), "OggS") << path;
  }
  for (const std::string& movie :
       Named(source, R"(^\s*(?:Movie|MV|PlayCutMovie(?:\s+-?\d+){5})\s+([\w.]+))"))
    EXPECT_GT(fs::file_size(DemoGameDir() + "/movie/" + movie), 10000u) << movie;
  EXPECT_TRUE(fs::exists(DemoGameDir() + "/fonttype.txt"));
}

// "MusicPlay" loops a track from its first sample, so a track must run from its last sample into
// its first without a click: at the seam the signal moves no further than it does from sample to
// sample just before and after it (a note cut off by the end of the file jumps several times that).
TEST(DemoStoryMusic, EveryTrackIsStereo44kAndWrapsAroundWithoutAClick) {
  for (int n = 1; n <= 20; ++n) {
    const std::string path =
        DemoGameDir() + "/bgm/" + (n < 10 ? "0" : "") + std::to_string(n) + ".eog";
    SCOPED_TRACE(path);
    const std::string bytes = ReadFileBytes(path);
    MemorySoundData data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    VorbisReader reader;
    ASSERT_EQ(reader.Open(&data, 0), SoundFileResult::kOk);
    ASSERT_EQ(reader.Channels(), 2);
    ASSERT_EQ(reader.Rate(), 44100);
    std::vector<std::int16_t> pcm;
    std::vector<std::int16_t> chunk(2 * 4096);
    while (std::size_t got = reader.Read(chunk.data(), 4096))
      pcm.insert(pcm.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(2 * got));
    const std::size_t frames = pcm.size() / 2;
    ASSERT_GT(frames, 44100u * 5) << "a track plays for more than a few seconds";
    auto step = [&](std::size_t a, std::size_t b, int c) {
      return std::abs(pcm[2 * a + c] - pcm[2 * b + c]);
    };
    int seam = 0, local = 1;
    for (int c = 0; c < 2; ++c) {
      seam = std::max(seam, step(frames - 1, 0, c));
      for (std::size_t i = 0; i + 1 < 100; ++i)
        local = std::max({local, step(i, i + 1, c), step(frames - 2 - i, frames - 1 - i, c)});
    }
    EXPECT_LE(seam, 2 * local) << "the loop seam jumps by " << seam;
  }
}

// Reviewed frame: ミナ and ソラ at the seaside in the evening, ミナ speaking, in the demo's own
// font settings (anti-aliased text). The character animations are switched off so the frame
// does not depend on when a blink falls.
TEST(DemoStoryRun, TwoCharactersAtTheSeaside) {
  const std::string game =
      DemoGameWithScenario("seaside",
                           "KestraScript\n"
                           "AnimeMepachiOff\nAnimeKutiOff\nAnimeFullOff\nStringSet s1 カイ\n"
                           "CB bg_sea_e\nCMA ch_mina_b 0\nCMA ch_sora_a 4\nEffect 0\n"
                           "\"wmina041ミナ「ねえ、三人で写真撮ろうよ。@s001が出発する前に」\"\n"
                           "Program 0 0\n");
  ASSERT_FALSE(game.empty());
  fs::copy_file(std::string(KESTRA_SOURCE_DIR) + "/games/demo/loose/fonttype.txt",
                game + "/fonttype.txt", fs::copy_options::overwrite_existing);
  const std::string dir = ScratchDir("seaside-run");
  const std::string input = WriteScript(dir, "input.txt",
                                        "at 7000 click 400 428\n"
                                        "at 11000 shot seaside.png\n"
                                        "at 11100 quit\n");
  std::string output;
  ASSERT_EQ(
      RunKestra("--headless --game " + game + " --input " + input + " --shot-dir " + dir, &output),
      0)
      << output;
  EXPECT_EQ(output.find("["), std::string::npos) << "no message box: " << output;
  EXPECT_EQ(CompareWithGolden(dir + "/seaside.png", "demo/two-characters.png"), "");
}

// A voiced line is heard: with the music muted in the settings, the mixed sound of the run is
// silent on the trial title and carries the voice once ミナ's line is shown.
TEST(DemoStoryRun, ASpeakingCharacterIsHeard) {
  const std::string game =
      DemoGameWithScenario("voice",
                           "KestraScript\nCB bg_sea_e\nCMA ch_mina_b 2\nEffect 0\n"
                           "\"wmina041ミナ「ねえ、三人で写真撮ろうよ。」\"\nProgram 0 0\n");
  ASSERT_FALSE(game.empty());
  const std::string saves = ScratchDir("voice-saves");
  SystemData settings;
  settings.SetDirectory(saves);
  settings.SetMusicVolume(0);
  ASSERT_EQ(settings.Save(), 0);
  const std::string dir = ScratchDir("voice-run");
  const std::string input = WriteScript(dir, "input.txt", "at 7000 click 400 428\nat 10000 quit\n");
  std::string output;
  ASSERT_EQ(RunKestra("--headless --save-dir " + saves + " --game " + game + " --input " + input +
                          " --audio-out " + dir + "/run.wav",
                      &output),
            0)
      << output;
  EXPECT_EQ(output.find("["), std::string::npos) << "no message box: " << output;
  const std::string wav = ReadFileBytes(dir + "/run.wav");
  WavInfo info;
  ASSERT_EQ(
      ParseWav(reinterpret_cast<const std::uint8_t*>(wav.data()), wav.size(), wav.size(), info),
      SoundFileResult::kOk);
  std::vector<std::int16_t> samples(info.dataSize / 2);
  std::memcpy(samples.data(), wav.data() + info.dataOffset, info.dataSize);
  const double before = RmsLeft(samples, 44100 * 6, 44100 * 7);
  const double speaking = RmsLeft(samples, 44100 * 7 + 22050, 44100 * 9);
  EXPECT_LT(before, 5.0) << "the trial title is silent with the music muted";
  EXPECT_GT(speaking, 300.0) << "the voice of the line is playing";
}

// A whole game played as a person would, headless: a new game from the trial title, then a click
// every quarter second at one point of the screen until the story has ended. Each point is chosen
// so that on every screen it meets it does one thing: it moves the story on, it picks one place on
// the map, and it falls on one line of each choice. So each run takes one route to one ending.
struct Ending {
  const char* what;
  int x, y;
  int scene;             // the replay scene the ending registers
  std::vector<int> cgs;  // CG numbers of the define file the ending unlocks
};

TEST(DemoStoryRun, EveryEndingIsReachedByPlayingAndReturnsToTheMarkedTrialTitle) {
  const Ending endings[] = {
      // The shopping street on the map (610..788 x 130..169) and the first line of every choice:
      // ミナ is called and told the truth, the street visited four times, ミナ chosen at the end.
      {"桜の約束", 700, 140, 1, {2, 3, 4}},
      // The library (662..800 x 340..379) four times, the last line of each choice: a night's
      // sleep, then walking alone, which leads to ソラ, whom every library visit brought closer.
      {"名残雪の歌", 720, 350, 2, {5, 6}},
  };
  const auto& newGame = TrialTitleScene::kButtons[TrialTitleScene::kNewGame];
  for (const Ending& e : endings) {
    SCOPED_TRACE(e.what);
    const std::string saves = ScratchDir(std::string("saves-") + std::to_string(e.scene));
    const std::string dir = ScratchDir(std::string("play-") + std::to_string(e.scene));
    std::string script = "at 7000 click " + std::to_string(newGame.x + 20) + " " +
                         std::to_string(newGame.y + 22) + "\n";
    int t = 8000;
    for (int i = 0; i < 1200; ++i, t += 250)
      script += "at " + std::to_string(t) + " click " + std::to_string(e.x) + " " +
                std::to_string(e.y) + "\n";
    script +=
        "at " + std::to_string(t) + " shot end.png\nat " + std::to_string(t + 100) + " quit\n";
    const std::string input = WriteScript(dir, "input.txt", script);
    std::string output;
    ASSERT_EQ(RunKestra("--headless --save-dir " + saves + " --game " + DemoGameDir() +
                            " --input " + input + " --shot-dir " + dir,
                        &output, 300),
              0)
        << output;
    EXPECT_EQ(output.find("["), std::string::npos) << "no message box: " << output;

    SystemData system;
    system.SetDirectory(saves);
    ASSERT_EQ(system.Load(), ScrambledFile::ReadResult::kOk);
    EXPECT_EQ(system.GlobalFlag(TrialTitleScene::kCompletedFlag), 1) << "the story was finished";
    EXPECT_EQ(system.GlobalFlag(20), 1) << "one ending seen";
    EXPECT_EQ(system.SceneFlag(e.scene), 1) << "the ending's replay scene is registered";
    EXPECT_EQ(system.SceneFlag(3 - e.scene), 0) << "and not the other ending's";
    for (int cg : e.cgs) EXPECT_EQ(system.CgFlag(cg), 1) << "CG " << cg;

    // The last frame is the trial title with its completion mark: the very frame a new start
    // with these saves shows.
    const std::string again = ScratchDir(std::string("again-") + std::to_string(e.scene));
    const std::string look =
        WriteScript(again, "input.txt", "at 8000 shot mark.png\nat 8100 quit\n");
    ASSERT_EQ(RunKestra("--headless --save-dir " + saves + " --game " + DemoGameDir() +
                            " --input " + look + " --shot-dir " + again,
                        &output),
              0)
        << output;
    Picture end, mark;
    ASSERT_TRUE(LoadPicture(dir + "/end.png", end));
    ASSERT_TRUE(LoadPicture(again + "/mark.png", mark));
    EXPECT_TRUE(end.pixels == mark.pixels) << "the run did not end at the marked trial title";
  }
}

}  // namespace
}  // namespace kestra::test
