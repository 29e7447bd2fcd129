// The stage under scripts compiled by the real compiler: composed pixels of layers, blends and
// colour modes in both pixel formats, the live record after each command, rebuilding after a
// load, and choices offered, picked by mouse and keys and branching the story.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "app/InputState.h"
#include "fx/FxRig.h"
#include "save/SaveStore.h"
#include "script/DefineTable.h"
#include "text/FontManager.h"
#include "vm/ChoiceDisplay.h"
#include "vm/Stage.h"
#include "vm/VmHarness.h"
#include "vm/VmLoadHooks.h"

namespace kestra::test {
namespace {

// Drives a Stage and a ChoiceDisplay with scripts that are compiled and run by the interpreter,
// then checks pixels, the live save record and calls noted by hooks. A test registers pictures by
// name in StageRig, calls Load with a script and then vm.Step, which runs the commands up to the
// next KeyWait or an open choice. The stage asks the rig's hooks for pictures and transitions, and
// the rig notes what was asked. Expected colours are worked out here by separate arithmetic for
// the 32-bit and the 555 format, so both sides must round alike.
constexpr COLORREF kSky = RGB(40, 80, 200);
constexpr COLORREF kRed = RGB(240, 16, 8);
// The channels of kSky and kRed are multiples of 8 and survive the cut to five bits unchanged.
// This colour does not: 10, 220, 30 become 8, 216, 24.
constexpr COLORREF kGreen = RGB(10, 220, 30);

// A stage over a real screen output and transition engine, driven by a real interpreter.
struct StageRig {
  // Only prepares the hooks; the stage itself is made in Load. The hooks capture this, so a rig
  // must stay where it was built and cannot be copied or moved.
  explicit StageRig(bool wide) : fx(wide) {
    StageHooks h;
    h.loadPicture = [this](Surface* s, const ByteString& name) -> int {
      auto it = pictures.find(std::string(name.View()));
      // A name that was never registered reports 0, which is how the tests stand in for a missing
      // picture file.
      if (it == pictures.end()) return 0;
      it->second(s);
      return 1;
    };
    h.transition = [this](BlitSurface* s, int n, const TransitionParams& p) {
      // One entry goes into each of the three lists per call, so the same index in transitions,
      // firstParams and patterns describes the same transition. They are noted before the engine
      // runs it.
      transitions.push_back(n);
      firstParams.push_back(p.Int(0));
      patterns.push_back(std::string(p.PatternName().View()));
      fx.engine.Transition(s, n, p);
    };
    h.skipping = [this] { return vm.vm && vm.vm->Skipping(); };
    h.refreshWindow = [this](BlitSurface*) { ++refreshes; };
    // Sleeps are noted and not waited for, which keeps timed fills instant and lets a test check
    // the requested durations.
    h.sleep = [this](std::uint32_t ms) { sleeps.push_back(static_cast<int>(ms)); };
    hooks = h;
  }
  ~StageRig() {
    // Members die in reverse order, so input would be gone before choice. Closing here happens
    // while the input state, the stage and the interpreter all still exist.
    choice.Close();
    stage.reset();
  }

  // A solid picture of w x h.
  void Solid(const std::string& name, int w, int h, COLORREF c) {
    // Size and colour are captured by value because the function runs later, when a script command
    // asks for the picture. It also captures this and fills through this rig's fx.
    pictures[name] = [this, w, h, c](Surface* s) {
      s->Create(w, h);
      fx.Fill(s, [c](int, int) { return c; });
    };
  }
  // A character picture: visible w x h of colour c, its mask grey m in the right half.
  void Character(const std::string& name, int w, int h, COLORREF c, int m) {
    pictures[name] = [this, w, h, c, m](Surface* s) {
      // The surface is twice the visible width: colour on the left, mask on the right. A picture
      // of 150 visible columns is thus 300 wide, which is why centring uses a quarter of the
      // surface's width.
      s->Create(2 * w, h);
      fx.Fill(s, [w, c, m](int x, int) { return x < w ? c : RGB(m, m, m); });
    };
  }

  // The script is loaded first and the stage built on the resulting store and system afterwards.
  // No script command runs until vm.Step, so tests can still prepare the screen or the mode in
  // between. Pictures may be added until they are asked for, but define must be set before this
  // call, since its pointer is handed to the stage here.
  void Load(const std::string& source) {
    vm.Load(source);
    stage = std::make_unique<Stage>(fx.out.get(), *vm.store, vm.system.get(), define, hooks);
    ChoiceHooks ch;
    ch.loadPicture = hooks.loadPicture;
    ch.antiAlias = [this] { return antiAlias; };
    ch.replaceNewest = [this](const ByteString& n, const ByteString& t) {
      replaced.push_back(U(n) + ":" + U(t));
    };
    ch.skipToChoice = [this](int chosen) { vm.vm->SkipToChoice(chosen); };
    // After a pick this runs the story on at once, so flags set in the chosen branch can be read
    // as soon as the pick returns.
    ch.step = [this] { vm.vm->Step(0); };
    input.ResetAll();
    choice.Attach(fx.out.get(), &input, vm.system.get(), ch);
    // The installed services are taken over and only two of them replaced; starting from an empty
    // set would drop the others.
    VmServices s = vm.vm->InstalledServices();
    s.stage = stage.get();
    s.choice = &choice;
    vm.vm->SetServices(s);
  }

  // Pixel helpers in the surface's own format.
  std::uint32_t At(int x, int y) const { return fx.At(stage->StageSurface(), x, y); }
  // The mask drops the bits above the pixel format, so values compare equal with what At reads
  // from a surface.
  std::uint32_t Native(COLORREF c) const { return fx.Value(c) & (fx.wide ? 0xFFFFFF : 0xFFFF); }
  // BltMask of source colour s over destination d with 8-bit mask m, by the documented
  // arithmetic of each format.
  std::uint32_t Masked(COLORREF d, COLORREF s, int m) const {
    int out[3];
    for (int ch = 0; ch < 3; ++ch) {
      const int dc = (d >> (8 * ch)) & 0xFF, sc = (s >> (8 * ch)) & 0xFF;
      if (fx.wide) {
        // Dividing by 256 with weights that add up to 255 loses a little even at full mask: 240 *
        // 255 >> 8 is 239.
        out[ch] = (dc * (255 - m) + sc * m) >> 8;
      } else {
        // All three values are cut to five bits and the weights add up to 31, so a full mask gives
        // the source exactly. Mask 128 becomes 16, a weight of 16/31. The shift back by 3 is for
        // Native, which takes eight-bit channels.
        const int a = dc >> 3, b = sc >> 3, t = m >> 3;
        out[ch] = ((a * (31 - t) + b * t) / 31) << 3;
      }
    }
    return Native(RGB(out[0], out[1], out[2]));
  }
  FieldBlock Live() { return vm.store->Live().Fields(); }

  // fx and vm are declared before the stage and therefore outlive it, as the stage is built on
  // their screen output, store and system.
  Rig fx;
  VmRig vm;
  StageHooks hooks;
  // Null means a game without a define file.
  const DefineTable* define = nullptr;
  std::unique_ptr<Stage> stage;
  ChoiceDisplay choice;
  InputState input;
  std::map<std::string, std::function<void(Surface*)>> pictures;
  std::vector<int> transitions;
  std::vector<int> firstParams;
  std::vector<std::string> patterns;
  std::vector<int> sleeps;
  std::vector<std::string> replaced;
  int refreshes = 0;
  int antiAlias = 0;
};

class StageFormats : public ::testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(BothFormats, StageFormats, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Xrgb32" : "Rgb555"; });

TEST_P(StageFormats, LayersComposeInIndexOrderWithTheirMasksOverTheBackground) {
  StageRig r(GetParam());
  r.Solid("bg", 800, 600, kSky);
  r.Character("red", 300, 500, kRed, 255);  // 600 x 500 picture, visible 300 x 500
  r.Character("green", 200, 100, kGreen, 128);
  r.Load(
      "CgFull bg\r\nCgMid 0 400 red\r\nCgMid 3 400 green\r\nCgMidXY 3 200 450\r\n"
      "CgMid 1 0 green\r\nCgMidMove 1 -50\r\nEffect 0\r\nKeyWait\r\n");
  // Where the figures stand: red covers columns 250 to 549 and rows 100 to 599; layer 3 covers
  // columns 200 to 399 and rows 450 to 549; layer 1 covers columns -50 to 149 and rows 500 to 599.
  // The sample points below are picked from these ranges.
  r.vm.Step();
  const Layer& red = r.stage->LayerAt(0);
  EXPECT_EQ(red.x, 250);  // centre 400 less a quarter of the picture's width
  EXPECT_EQ(red.y, 100);  // bottom-aligned
  EXPECT_EQ(r.stage->LayerAt(1).x, -50);
  // Only the Effect command asks for a transition; placing and moving layers shows nothing by
  // itself.
  EXPECT_EQ(r.transitions, std::vector<int>{0});

  EXPECT_EQ(r.At(100, 50), r.Native(kSky));  // background only
  // A full mask weighs the source by 255/256 in XRGB32 and is exact in RGB555.
  const COLORREF shownRed = r.fx.wide ? RGB(239, 15, 7) : (kRed & 0xF8F8F8);
  EXPECT_EQ(r.At(260, 110), r.Masked(kSky, kRed, 255));  // the opaque red layer
  EXPECT_EQ(r.At(249, 110), r.Native(kSky));             // just left of it
  // Layer 3 (green at half mask) lies over layer 0 where they meet: drawn later, on top.
  EXPECT_EQ(r.At(300, 460), r.Masked(shownRed, kGreen, 128));
  // Column 210 is inside layer 3 but left of the red figure, so green blends with the sky alone.
  EXPECT_EQ(r.At(210, 460), r.Masked(r.fx.wide ? kSky : (kSky & 0xF8F8F8), kGreen, 128));
  // Layer 1 at x = -50: its visible half from column 50 at the left edge, 150 columns wide.
  EXPECT_EQ(r.At(0, 550), r.Masked(r.fx.wide ? kSky : (kSky & 0xF8F8F8), kGreen, 128));
  EXPECT_EQ(r.At(149, 550), r.At(0, 550));
  EXPECT_EQ(r.At(150, 550), r.Native(kSky));
  // The screen shows the stage.
  EXPECT_TRUE(r.fx.Same(r.fx.back, r.stage->StageSurface()));
}

TEST_P(StageFormats, ColourModesTintTheStageByTheirArithmetic) {
  struct Case {
    const char* command;
    int mode;
  };
  // The recorded numbers do not follow the order of this table: mono is 4 and sepia is 3.
  const Case cases[] = {{"ColorModeDark 128 64 255", 1},
                        {"ColorModeLight 128 64 255", 2},
                        {"ColorModeMono", 4},
                        {"ColorModeSepia", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    StageRig r(GetParam());
    r.Solid("bg", 800, 600, RGB(200, 100, 40));
    r.Load(std::string("CgFull bg\r\n") + c.command + "\r\nEffect 0\r\nKeyWait\r\n");
    r.vm.Step();
    EXPECT_EQ(r.Live().Get32(save_record::kColourMode), c.mode);
    // Work in the surface's own depth from the start: 200, 100, 40 become 25, 12, 5 in the 555
    // format. Rounding at the end instead would give other results.
    const int R = r.fx.wide ? 200 : 200 >> 3, G = r.fx.wide ? 100 : 100 >> 3,
              B = r.fx.wide ? 40 : 40 >> 3;
    int e[3] = {R, G, B};
    const int tint[3] = {128, 64, 255};
    for (int ch = 0; ch < 3 && (c.mode == 1 || c.mode == 2); ++ch) {
      const int d = e[ch];
      if (r.fx.wide) {
        // For red 200 and tint 128, dark gives 200 * 128 >> 8 = 100, and light gives 200 + (55 *
        // 128 >> 8) = 227.
        e[ch] = c.mode == 1 ? d * tint[ch] >> 8 : d + ((255 - d) * tint[ch] >> 8);
      } else {
        const int t = tint[ch] >> 3;
        // The same channel in five bits is 25 with tint 16: dark gives 400 / 31 = 12, and light
        // gives 25 + 96 / 31 = 28.
        e[ch] = c.mode == 1 ? d * t / 31 : d + (31 - d) * t / 31;
      }
    }
    if (c.mode == 4) {
      // Weights of 3/8, 1/2 and 1/8, each term rounded down before adding: 75 + 50 + 5 = 130 in 32
      // bits. In five bits red is scaled by 12/31 instead, giving 9 + 6 + 0 = 15.
      const int v =
          r.fx.wide ? (3 * R >> 3) + (G >> 1) + (B >> 3) : 12 * R / 31 + (G >> 1) + (B >> 3);
      e[0] = e[1] = e[2] = v;
    }
    if (c.mode == 3) {
      if (r.fx.wide) {
        // The brightness stays a float and each product is cut off, not rounded. Here y is about
        // 0.484, so the result is 116, 96, 70.
        const float y = (0.3f * R + 0.59f * G + 0.11f * B) / 255;
        e[0] = static_cast<int>(240 * y), e[1] = static_cast<int>(200 * y),
        e[2] = static_cast<int>(145 * y);
      } else {
        // The factor is 1/64. With 25, 12, 5 the brightness is about 0.236 and the channels come
        // out as 14, 11, 8.
        const float y = (0.3f * R + 0.59f * G + 0.11f * B) * 0.015625f;
        e[0] = static_cast<int>(60 * y), e[1] = static_cast<int>(50 * y),
        e[2] = static_cast<int>(36 * y);
      }
    }
    // Pixels hold red in the highest bits and blue in the lowest, the reverse of a COLORREF, so
    // the channels are packed by hand.
    const std::uint32_t expected = r.fx.wide
                                       ? static_cast<std::uint32_t>(e[0] << 16 | e[1] << 8 | e[2])
                                       : static_cast<std::uint32_t>(e[0] << 10 | e[1] << 5 | e[2]);
    EXPECT_EQ(r.At(400, 300), expected);
  }
}

TEST_P(StageFormats, CgDrawTwiceWithTheDarkModeDarkensTwice) {
  StageRig r(GetParam());
  r.Solid("bg", 800, 600, RGB(200, 200, 200));
  r.Load(
      "CgFull bg\r\nColorModeDark 128 128 128\r\nCgDrawInit\r\nCgDraw 0\r\nKeyWait\r\n"
      "CgDraw 0\r\nKeyWait\r\n");
  r.vm.Step();
  // CgDraw tints the stage surface itself, so the value has to be read before the second step
  // draws again. Grey 200 goes to 100 and then 50; in five bits 25 goes to 12 and then 6.
  const std::uint32_t once = r.At(5, 5);
  r.vm.Step();
  const std::uint32_t twice = r.At(5, 5);
  if (r.fx.wide) {
    EXPECT_EQ(once & 0xFF, 200u * 128 >> 8);
    EXPECT_EQ(twice & 0xFF, (200u * 128 >> 8) * 128 >> 8);
  } else {
    EXPECT_EQ(once & 0x1F, 25u * 16 / 31);
    EXPECT_EQ(twice & 0x1F, (25u * 16 / 31) * 16 / 31);
  }
}

TEST_P(StageFormats, DrawingCommandsUseTheirSlotOrTheStage) {
  StageRig r(GetParam());
  r.Solid("bg", 800, 600, kSky);
  // Slot 2: left 100 columns red, right 100 columns a mask of 255 (for the blend pattern).
  r.Character("ev", 100, 50, kRed, 255);
  // The left ten columns are magenta, the key colour that CgDrawKey leaves out.
  r.pictures["keyed"] = [&r](Surface* s) {
    s->Create(20, 20);
    r.fx.Fill(s, [](int x, int) { return x < 10 ? RGB(255, 0, 255) : kGreen; });
  };
  // The blend command names slot 2, target (-30, 10), source (0, 0), size 100 x 50 and the mask's
  // place (100, 0), which is the right half of the picture. Cutting 30 columns at the screen's
  // edge leaves columns 0 to 69.
  r.Load(
      "CgFull bg\r\nCgDrawInit\r\nCgLoad 2 ev\r\nCgLoad 3 keyed\r\n"
      "CgDrawKey 3 500 500 0 0 20 20\r\nCgDrawBlendPattern 2 -30 10 0 0 100 50 100 0\r\n"
      "KeyWait\r\n");
  r.vm.Step();
  EXPECT_EQ(r.vm.Str(0), "");
  EXPECT_EQ(std::string(r.Live().TextView(save_record::kCgSlotNames, 2)), "ev");
  EXPECT_EQ(r.At(505, 505), r.Native(kSky));          // the key colour leaves the stage alone
  EXPECT_EQ(r.At(515, 505), r.Native(kGreen));        // the rest is copied
  EXPECT_EQ(r.At(0, 20), r.Masked(kSky, kRed, 255));  // 30 columns cut off at the left
  EXPECT_EQ(r.At(69, 20), r.At(0, 20));
  EXPECT_EQ(r.At(70, 20), r.Native(kSky));
}

TEST(StageRecord, LiveFieldsFollowEveryCommand) {
  StageRig r(true);
  r.Solid("bg", 800, 600, kSky);
  r.Character("chara", 150, 700, kRed, 255);  // taller than the screen: placed at y = 0
  r.Load(
      "CgFull bg\r\nCgMidAuto 2 chara\r\nKeyWait\r\nCgMidXY 2 33 44\r\nKeyWait\r\n"
      "EffectEnv 3\r\nColorModeDark 1 2 3\r\nKeyWait\r\nCgMidClear 2\r\nEffectEnvStop\r\n"
      "KeyWait\r\nColorFill 10 20 30 160 0\r\nKeyWait\r\nCgFullClear\r\nKeyWait\r\n");
  // Each step runs to the next of the six KeyWaits, so the checks between two steps belong to the
  // commands of one section of the script.
  r.vm.Step();
  EXPECT_EQ(std::string(r.Live().TextView(save_record::kBackgroundName)), "bg");
  // A picture layer records its own index as its kind.
  EXPECT_EQ(r.Live().GetU(save_record::kLayerKinds, 2), 2u);
  EXPECT_EQ(std::string(r.Live().TextView(save_record::kLayerNames, 2)), "chara");
  EXPECT_EQ(r.Live().Get32(save_record::kLayerX, 2), 400 - 75);  // centred: (800 - v) / 2
  // Aligning to the bottom would give 600 - 700 = -100; the place is held at 0 instead.
  EXPECT_EQ(r.Live().Get32(save_record::kLayerY, 2), 0);
  r.vm.Step();
  EXPECT_EQ(r.Live().Get32(save_record::kLayerX, 2), 33);
  EXPECT_EQ(r.Live().Get32(save_record::kLayerY, 2), 44);
  r.vm.Step();
  EXPECT_EQ(r.Live().Get32(save_record::kEnvironment), 3);
  EXPECT_EQ(r.Live().Get32(save_record::kColourMode), 1);
  EXPECT_EQ(r.Live().GetU(save_record::kColourModeRgb, 2), 3u);
  r.vm.Step();
  // For layer 2 a kind of 0 marks it as cleared. For layer 0 the same number is also its picture
  // kind, so there the name has to tell the two apart.
  EXPECT_EQ(r.Live().GetU(save_record::kLayerKinds, 2), 0u);
  EXPECT_EQ(std::string(r.Live().TextView(save_record::kLayerNames, 2)), "");
  EXPECT_EQ(r.Live().Get32(save_record::kEnvironment), 0);
  EXPECT_FALSE(r.stage->LayerAt(2).picture->HasPixels());
  r.vm.Step();
  // A fill with a duration dissolves in 16 steps of duration / 16 milliseconds.
  EXPECT_EQ(r.sleeps, std::vector<int>(16, 10));
  EXPECT_EQ(r.Live().GetU(save_record::kColourFilled), 1u);
  // A fill is recorded in layer 0 under kind 12, a number that differs from the layer's index and
  // so cannot be taken for a picture.
  EXPECT_EQ(r.Live().GetU(save_record::kLayerKinds, 0), 12u);
  // The fill's colour sits in the first three bytes of layer 0's name field as red, green, blue.
  // They are raw numbers, so they are read from the record's data and not as text.
  const std::uint8_t* name = r.vm.store->Live().Data() + save_record::kLayerNames.offset;
  EXPECT_EQ(name[0], 10);
  EXPECT_EQ(name[1], 20);
  EXPECT_EQ(name[2], 30);
  EXPECT_EQ(r.At(1, 1), r.Native(RGB(10, 20, 30)));
  r.vm.Step();
  EXPECT_EQ(std::string(r.Live().TextView(save_record::kBackgroundName)), "");
  EXPECT_EQ(r.Live().GetU(save_record::kColourFilled), 0u);
}

TEST(StageRecord, CgFullAloneChangesNothingOnScreenAndClearsTheLayers) {
  StageRig r(true);
  r.Solid("bg", 800, 600, kSky);
  r.Solid("bg2", 800, 600, kGreen);
  r.Character("chara", 100, 100, kRed, 255);
  r.Load(
      "CgFull bg\r\nCgMid 4 300 chara\r\nEffect 0\r\nKeyWait\r\nCgFull bg2\r\nKeyWait\r\n"
      "Effect 0\r\nKeyWait\r\n");
  r.vm.Step();
  // The figure covers columns 250 to 349 and rows 500 to 599, so this point shows it as long as
  // the old picture is on screen.
  const std::uint32_t before = r.fx.At(r.fx.back, 300, 550);
  EXPECT_EQ(before, r.Native(RGB(239, 15, 7)));
  r.vm.Step();
  // CgFull has already emptied the layers in the record, yet the screen keeps the old picture
  // until the next Effect.
  EXPECT_EQ(r.fx.At(r.fx.back, 300, 550), before);
  EXPECT_EQ(r.Live().GetU(save_record::kLayerKinds, 4), 0u);
  r.vm.Step();
  EXPECT_EQ(r.fx.At(r.fx.back, 300, 550), r.Native(kGreen));  // no characters
}

TEST_P(StageFormats, StageRebuiltFromTheRecordEqualsTheOriginal) {
  StageRig r(GetParam());
  r.Solid("bg", 800, 600, kSky);
  r.Character("a", 120, 300, kRed, 200);
  r.Character("b", 80, 200, kGreen, 90);
  r.Load(
      "CgFull bg\r\nCgMid 0 200 a\r\nCgMidAuto 5 b\r\nCgMidXY 5 -20 333\r\nCgMid 14 600 b\r\n"
      "ColorModeLight 30 60 90\r\nEffect 0\r\nKeyWait\r\n");
  r.vm.Step();
  std::vector<std::uint32_t> original;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) original.push_back(r.At(x, y));
  // This copies the whole record, so the first rig can be compared with it and the second started
  // from it.
  const SaveRecord saved = r.vm.store->Live();

  // A second stage, as after a load, from nothing but the record.
  StageRig other(GetParam());
  // The copied functions still point to the first rig and fill through its fx. That rig must
  // therefore outlive this one, and both must use the same pixel format.
  other.pictures = r.pictures;
  other.Load("KeyWait\r\n");
  other.vm.store->Live() = saved;
  other.stage->RebuildStage();
  int differing = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) differing += other.At(x, y) != original[y * 800 + x];
  EXPECT_EQ(differing, 0);
  for (int i : {0, 5, 14}) {
    EXPECT_EQ(other.stage->LayerAt(i).x, r.stage->LayerAt(i).x) << i;
    EXPECT_EQ(other.stage->LayerAt(i).y, r.stage->LayerAt(i).y) << i;
  }
  EXPECT_TRUE(other.vm.store->Live() == saved);  // rebuilding writes nothing new
  // The second rig never stepped its script, so this single plain transition came from
  // RebuildStage.
  EXPECT_EQ(other.transitions, std::vector<int>{0});
}

TEST(StageShowing, TransitionsAndTheirParametersPlayingAndSkipping) {
  for (bool skipping : {false, true}) {
    SCOPED_TRACE(skipping ? "skipping" : "playing");
    StageRig r(true);
    r.Solid("bg", 800, 600, kSky);
    r.pictures["pef_clo"] = [&r](Surface* s) {
      s->Create(800, 600);
      r.fx.Fill(s, [](int, int) { return RGB(128, 128, 128); });
    };
    r.Load(
        "CgFull bg\r\nEffect 5\r\nCgDraw 6\r\nEffectShake 3 4 5 6\r\nEffectFlash 250\r\n"
        "EffectPattern pef_clo\r\nColorFill 1 2 3 0 7\r\nKeyWait\r\n");
    // Mode 6 is skipping and 1 is normal play. It is set after Load and before Step, so the whole
    // script runs in that mode.
    r.vm.app.game.mode = skipping ? 6 : 1;
    r.vm.Step();
    if (skipping) {
      // Everything shows at once, but the flash stays a flash, cut short to 10.
      EXPECT_EQ(r.transitions, (std::vector<int>{0, 0, 0, 71, 0, 0}));
      EXPECT_EQ(r.firstParams[3], 10);
    } else {
      // In script order: Effect and CgDraw pass on their own numbers, shake is 70, flash 71,
      // pattern 50, and ColorFill passes its last argument, 7.
      EXPECT_EQ(r.transitions, (std::vector<int>{5, 6, 70, 71, 50, 7}));
      EXPECT_EQ(r.firstParams[2], 3);
      EXPECT_EQ(r.firstParams[3], 250);
      EXPECT_EQ(r.patterns[4], "pef_clo");
      EXPECT_EQ(r.firstParams[5], 0);  // the fill's rectangle (0, 0)-(800, 600)
    }
    // Effect, EffectPattern and ColorFill rebuild the window's panel afterwards.
    EXPECT_EQ(r.refreshes, 3);
  }
}

TEST(StageShowing, GoldenFrameOfLayersOverABackgroundInSepia) {
  StageRig r(true);
  // A sky that darkens downward, and two figures with masks that fade toward their edges.
  r.pictures["sky"] = [&r](Surface* s) {
    s->Create(800, 600);
    // The channels run from 60 to 159, 120 to 219 and 220 down to 71 across the picture, so none
    // leaves the range 0 to 255.
    r.fx.Fill(s, [](int x, int y) { return RGB(60 + x / 8, 120 + y / 6, 220 - y / 4); });
  };
  auto figure = [&r](COLORREF c) {
    // The colour is captured by value, since the returned function is called long after figure has
    // ended.
    return [&r, c](Surface* s) {
      s->Create(400, 400);
      r.fx.Fill(s, [c](int x, int y) {
        if (x < 200) return c;
        const int dx = x - 300, dy = y - 200;
        const int d = dx * dx + dy * dy;
        // The mask falls with the squared distance from the centre of the right half: 255 in the
        // middle, 255 - 63 = 192 at 50 pixels, 0 from 100 pixels on. Without the first case the
        // value would turn negative further out.
        const int m = d >= 100 * 100 ? 0 : 255 - d * 255 / (100 * 100);
        return RGB(m, m, m);
      });
    };
  };
  r.pictures["left"] = figure(RGB(230, 60, 50));
  r.pictures["right"] = figure(RGB(40, 200, 90));
  r.Load(
      "CgFull sky\r\nCgMid 0 300 left\r\nCgMid 1 380 right\r\nCgMidXY 1 330 150\r\n"
      "ColorModeSepia\r\nEffect 0\r\nKeyWait\r\n");
  r.vm.Step();
  ExpectGolden(r.fx.Shown(), "../stage/stage_layers_sepia.png");
}

TEST(StageShowing, CgShowCopiesOnlyItsRectangleToTheBackSurface) {
  StageRig r(true);
  r.Solid("bg", 800, 600, kGreen);
  r.Load("CgFull bg\r\nCgDrawInit\r\nCgShow 100 200 50 40\r\nKeyWait\r\n");
  // The back surface is blacked out before the script runs, so a coloured pixel can only come from
  // CgShow. The rectangle covers columns 100 to 149 and rows 200 to 239; the next column and row
  // must stay black.
  r.fx.back->FillRect(0, nullptr);
  r.vm.Step();
  EXPECT_EQ(r.fx.At(r.fx.back, 100, 200), r.Native(kGreen));
  EXPECT_EQ(r.fx.At(r.fx.back, 149, 239), r.Native(kGreen));
  EXPECT_EQ(r.fx.At(r.fx.back, 150, 239), 0u);
  EXPECT_EQ(r.fx.At(r.fx.back, 149, 240), 0u);
  EXPECT_EQ(r.fx.Shown()[200 * 800 + 100] & 0xFFFFFF, r.Native(kGreen));
}

TEST(StagePlacing, AutomaticPlacesAndTheRestartPositions) {
  struct Case {
    int layer;
    int visibleWidth;
    int x;
  };
  // Adding half the visible width gives the centre in these cases: 25 + 150 = 175 for layer 0, 400
  // for layer 2, 700 for layer 9 and 600 for layer 15. A figure of 900 is wider than the screen
  // and starts at 0.
  const Case cases[] = {{0, 300, 25}, {2, 300, 250}, {9, 100, 650}, {15, 200, 500}, {4, 900, 0}};
  for (const Case& c : cases) {
    StageRig r(true);
    r.Character("c", c.visibleWidth, 400, kRed, 255);
    r.Load("CgMidAuto " + std::to_string(c.layer) + " c\r\nKeyWait\r\n");
    r.vm.Step();
    EXPECT_EQ(r.stage->LayerAt(c.layer).x, c.x) << c.layer;
    EXPECT_EQ(r.stage->LayerAt(c.layer).y, 200) << c.layer;
  }
  StageRig r(true);
  r.Character("c", 100, 100, kRed, 255);
  r.Load("KeyWait\r\n");
  // Moves one layer away from its starting place, so the check after Restart shows that positions
  // are really set again.
  r.stage->MoveLayerXY(3, 1, 2);
  // The story composed a picture before it started again.
  r.stage->StageSurface()->FillRect(RGB(9, 9, 9), nullptr);
  r.vm.vm->Restart();
  const int xs[10] = {200, 400, 600, 200, 400, 200, 400, 600, 200, 400};
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(r.stage->LayerAt(i).x, i < 10 ? xs[i] : 0) << i;
    EXPECT_EQ(r.stage->LayerAt(i).y, i < 10 ? 300 : 0) << i;
  }
  EXPECT_EQ(r.At(400, 300), 0u) << "the stage starts black again";
  // Layer and slot numbers from outside 0..19 are refused and touch no record.
  const SaveRecord before = r.vm.store->Live();
  r.stage->PlaceLayer(20, 5, ByteString("c"));
  r.stage->MoveLayerXY(-1, 5, 5);
  r.stage->ClearLayer(99);
  r.stage->CgLoad(20, ByteString("c"));
  EXPECT_TRUE(r.vm.store->Live() == before);
}

TEST(StagePlacing, TheDefineFileKnowsFigureHeightsAndGalleryPictures) {
  DefineTable define;
  AliasTable aliases;
  CompileLog log;
  const ByteString source(
      Utf8ToSjis("SMPC chara 0 450 100 50 1 2\r\nFlagCGNameSet ev01\r\nFCGNS ev02\r\n"));
  const std::string bytes(source.View());
  const auto plain = define.CompileDefineSource(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                    bytes.size()),
      aliases, log);
  AliasTable loadAliases;
  // The records are read with an alias table of their own, separate from the one the compile
  // filled.
  define.ReadRecords(plain, &loadAliases);
  ASSERT_NE(define.FindBlink(ByteString("chara")), nullptr);

  StageRig r(true);
  // Has to come before Load, which hands this pointer to the new stage.
  r.define = &define;
  r.Character("chara", 100, 500, kRed, 255);
  r.Solid("ev02", 800, 600, kSky);
  r.Load("CgMid 3 300 chara\r\nCgFull ev02\r\nKeyWait\r\n");
  r.vm.Step();
  // The two gallery entries are numbered in the order of the define file, ev01 as 0 and ev02 as 1.
  // Only ev02 was shown, so only its flag is set.
  EXPECT_EQ(r.vm.system->CgFlag(0), 0);
  EXPECT_EQ(r.vm.system->CgFlag(1), 1);  // seen: shown in the gallery from now on
  // The placing happened before the background emptied the layers; replay it to look at it.
  r.stage->PlaceLayer(3, 300, ByteString("chara"));
  // The picture is 500 high, which would put the figure at 100. The define file's 450 takes
  // precedence and puts it at 150.
  EXPECT_EQ(r.stage->LayerAt(3).y, 600 - 450);
  EXPECT_EQ(r.stage->LayerAt(3).x, 300 - 50);
}

TEST(StageRecord, SavedAndLoadedEveryCharacterStandsWhereItStood) {
  StageRig r(true);
  r.Solid("bg", 800, 600, kSky);
  r.Solid("night", 800, 600, RGB(5, 5, 20));
  r.Character("a", 120, 300, kRed, 255);
  r.Character("b", 80, 200, kGreen, 160);
  r.Load(
      "CgFull bg\r\nCgMid 1 200 a\r\nCgMidAuto 6 b\r\nCgMidXY 6 -30 380\r\n"
      "ColorModeMono\r\nEffect 0\r\nKeyWait\r\n"
      "CgFull night\r\nColorModeNone\r\nCgMid 2 100 b\r\nEffect 0\r\nKeyWait\r\n");
  r.vm.Step();
  std::vector<std::uint32_t> saved;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) saved.push_back(r.At(x, y));
  ASSERT_EQ(r.vm.store->Save(3), 1);
  r.vm.Step();
  // Makes sure the story has moved on to another picture; otherwise the comparison after loading
  // would prove nothing.
  ASSERT_NE(r.At(400, 100), saved[100 * 800 + 400]);

  VmLoadHooks hooks(*r.vm.vm);
  r.vm.store->SetLoadHooks(&hooks);
  ASSERT_GT(r.vm.store->Load(3), 0);
  // The hooks are a local object and go away before the rig does, so the store must not keep the
  // pointer.
  r.vm.store->SetLoadHooks(nullptr);
  int differing = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) differing += r.At(x, y) != saved[y * 800 + x];
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(r.stage->LayerAt(6).x, -30);
  EXPECT_EQ(r.stage->LayerAt(6).y, 380);
  // Layer 2 was filled after the save, so loading has to empty it. The pointer may be null, hence
  // the first test.
  EXPECT_FALSE(r.stage->LayerAt(2).picture && r.stage->LayerAt(2).picture->HasPixels());
  EXPECT_EQ(std::string(r.stage->BackgroundName().View()), "bg");
}

TEST(StageRecord, DamagedStageFieldsRebuildWithoutHarm) {
  StageRig r(true);
  r.Solid("bg", 800, 600, kSky);
  r.Character("a", 120, 300, kRed, 255);
  r.Load("KeyWait\r\n");
  // The fixed seed gives the same sequence on each run, so a failing round can be repeated.
  std::mt19937 random(7);
  // The values sit at the ends of the 32-bit range, where adding a width or height would overflow,
  // and around the screen's edges.
  const std::int32_t extremes[] = {INT32_MIN, INT32_MIN + 1, -801, -120,     -1, 0,
                                   1,         799,           800,  INT32_MAX};
  const char* names[] = {"a", "bg", "", "missing"};
  for (int round = 0; round < 60; ++round) {
    SaveRecord& live = r.vm.store->Live();
    FieldBlock f = live.Fields();
    f.SetText(save_record::kBackgroundName, 0, round % 3 ? "bg" : "");  // "" is no background
    for (std::uint32_t i = 0; i < 20; ++i) {
      f.SetU(save_record::kLayerKinds, i, random() % 256);
      f.SetText(save_record::kLayerNames, i, names[random() % 4]);
      f.Set32(save_record::kLayerX, i, extremes[random() % 10]);
      f.Set32(save_record::kLayerY, i, extremes[random() % 10]);
    }
    f.Set32(save_record::kColourMode, 0, static_cast<std::int32_t>(random()));
    // Copied before the rebuild, so the expectations come from the fields as they were written.
    const SaveRecord read = live;
    r.stage->RebuildStage();
    ASSERT_EQ(r.stage->StageSurface()->Width(), 800);
    ASSERT_EQ(r.stage->StageSurface()->Height(), 600);
    for (std::uint32_t i = 0; i < 20; ++i) {
      const Layer& l = r.stage->LayerAt(static_cast<int>(i));
      const FieldBlock was = read.Fields();
      // A layer counts as a picture only if its kind equals its own index and its name is
      // registered. Kinds are drawn from 0 to 255, so most layers here must stay empty, whatever
      // name they carry.
      const bool picture = was.GetU(save_record::kLayerKinds, i) == i &&
                           (was.TextView(save_record::kLayerNames, i) == "a" ||
                            was.TextView(save_record::kLayerNames, i) == "bg");
      // Only a picture layer whose picture exists comes back, where it stood.
      EXPECT_EQ(l.picture && l.picture->HasPixels(), picture) << round << " " << i;
      if (picture) {
        // Even extreme positions come back unchanged; drawing has to cope with them without
        // adjusting the layer.
        EXPECT_EQ(l.x, was.Get32(save_record::kLayerX, i));
        EXPECT_EQ(l.y, was.Get32(save_record::kLayerY, i));
      }
    }
    // The slot runs from -1 to 20, one beyond each end of 0..19. A braced list is evaluated from
    // left to right, so the random draws keep their order.
    const std::int32_t v[9] = {static_cast<std::int32_t>(random() % 22) - 1,
                               extremes[random() % 10],
                               extremes[random() % 10],
                               extremes[random() % 10],
                               extremes[random() % 10],
                               extremes[random() % 10],
                               extremes[random() % 10],
                               extremes[random() % 10],
                               extremes[random() % 10]};
    // Nothing was loaded into the slots and nothing is compared: these calls only have to return
    // with such arguments.
    r.stage->CgDrawBlendPattern(v);
    r.stage->CgDrawKey(v[0], v[1], v[2], v[3], v[4], v[5], v[6], round % 2 == 0);
    r.stage->CgShow(v[1], v[2], v[3], v[4]);
  }
}

TEST(StageRecord, AColourFillComesBackFromTheRecord) {
  StageRig r(true);
  r.Solid("bg", 800, 600, kSky);
  r.Load("CgFull bg\r\nEffect 0\r\nColorFill 90 60 30 0 0\r\nKeyWait\r\n");
  r.vm.Step();
  const SaveRecord saved = r.vm.store->Live();
  StageRig other(true);
  other.pictures = r.pictures;
  other.Load("KeyWait\r\n");
  other.vm.store->Live() = saved;
  other.stage->RebuildStage();
  // The background is still in the script's past, but the fill came later and must be what the
  // rebuild shows.
  EXPECT_EQ(other.At(300, 300), r.Native(RGB(90, 60, 30)));
}

TEST(StageText, TextOutDrawsKeyedTextOntoTheBackSurface) {
  StageRig r(true);
  r.Load(
      "TextInit 300 40\r\nTextOutSet 100 100 300 40\r\nTextOutDefault ABC\r\n"
      "TextDrawDefault\r\nKeyWait\r\n");
  // A colour that neither the letters nor their shadow use, so each pixel the text touches counts
  // as changed.
  r.fx.back->FillRect(RGB(1, 2, 3), nullptr);
  r.vm.Step();
  int changed = 0, outside = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const bool in = x >= 100 && x < 400 && y >= 100 && y < 140;
      const bool differs = r.fx.At(r.fx.back, x, y) != r.Native(RGB(1, 2, 3));
      changed += in && differs;
      outside += !in && differs;
    }
  // The limits are loose because the exact shapes depend on the font: more than 20 pixels drawn,
  // but fewer than 6000 of the rectangle's 12000.
  EXPECT_GT(changed, 20);            // the letters
  EXPECT_EQ(outside, 0);             // nothing beyond the rectangle
  EXPECT_LT(changed, 300 * 40 / 2);  // and the key colour lets the rest through
  // The canvas draws 20-pixel bold text with a shadow, also after TextInit made it anew.
  const TextStyleRecord& font = r.stage->TextCanvas()->DefaultStyle().font;
  EXPECT_EQ(font.font.lfHeight, 20);
  EXPECT_EQ(font.font.lfWidth, 10);
  EXPECT_EQ(font.shadow, 1);
  EXPECT_EQ(font.bold, 1);
  int shadow = 0;
  for (int y = 100; y < 140; ++y)
    for (int x = 100; x < 400; ++x) shadow += r.fx.At(r.fx.back, x, y) == r.Native(RGB(0, 0, 0));
  EXPECT_GT(shadow, 10) << "the black shadow beside the white letters";
}

// Choices
// ------------------------------------------------------------------------------------------

const char* kThreeWay =
    "Select\r\ncase 北へ行く\r\nFlagSet f1 1\r\nbreak\r\ncase 南へ\r\nFlagSet f1 2\r\nbreak\r\n"
    "case 12345678901234567890\r\nFlagSet f1 3\r\nbreak\r\nendselect\r\nFlagSet f2 9\r\n"
    "KeyWait\r\n";

TEST(Choice, OpensWithLaidOutLinesAndHitAreas) {
  StageRig r(true);
  r.Load(kThreeWay);
  r.vm.Step();
  ASSERT_EQ(r.choice.Active(), 1);
  EXPECT_EQ(r.choice.Count(), 3);
  EXPECT_EQ(r.choice.Item(2).x, 240);  // 20 bytes: (800 - 300) / 2 - 10
  // The areas are 110 rows apart and 71 high, and they span the full width, so a click beside the
  // text counts too.
  const int ys[3] = {79, 189, 299};
  for (int i = 0; i < 3; ++i) {
    const HitArea& a = r.input.Area(10 + i);
    EXPECT_EQ(a.x, 0);
    EXPECT_EQ(a.y, ys[i]);
    EXPECT_EQ(a.width, 800);
    EXPECT_EQ(a.height, 71);
    EXPECT_EQ(a.enabled, 1);
  }
  EXPECT_EQ(r.Live().GetU(save_record::kBlockPosition), 0u);
  EXPECT_NE(r.Live().GetU(save_record::kResumePosition), 0u);
}

TEST(Choice, ClickingTheSecondLineBranchesTheStory) {
  StageRig r(true);
  r.Load(kThreeWay);
  r.vm.Step();
  ChoiceFrameState state;
  r.fx.platform.SetCursor(POINT{400, 200});  // inside line 2's area (189..259)
  // Registers the line under the cursor before the frame runs. A cursor that has moved since the
  // last hit test makes the frame only follow it and leave the click unused.
  r.input.HitTest();
  r.input.SetInput(ToInt(InputCode::kLeftButton));
  r.choice.ChoiceFrame(state, r.fx.back);
  EXPECT_EQ(r.choice.Active(), 0);
  EXPECT_EQ(r.vm.Local(1), 2);
  // This flag is set after endselect, so the story ran on past the whole choice and did not stop
  // in the branch.
  EXPECT_EQ(r.vm.Local(2), 9);
  EXPECT_EQ(r.replaced, std::vector<std::string>{"選択:南へ"});
  EXPECT_EQ(state.hover, -1);
  EXPECT_EQ(r.input.Area(11).enabled, 0);
}

TEST(Choice, KeysMoveTheSelectionAndEnterPicks) {
  StageRig r(true);
  r.Load(kThreeWay);
  r.vm.Step();
  ChoiceFrameState state;
  r.fx.platform.SetCursor(POINT{5, 5});  // over no line
  r.input.HitTest();
  const int keys[] = {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN};
  const int selections[] = {0, 1, 2, 0};
  for (int i = 0; i < 4; ++i) {
    r.input.SetInput(keys[i]);
    r.choice.ChoiceFrame(state, r.fx.back);
    // Takes the handled key away, so each frame sees one press.
    r.input.ClearInput();
    EXPECT_EQ(state.keySelection, selections[i]) << i;
    // Hover uses the hit area's number, which is the line's index plus 10.
    EXPECT_EQ(state.hover, 10 + selections[i]);
  }
  r.input.SetInput(VK_UP);  // from line 0 wraps to the last
  r.choice.ChoiceFrame(state, r.fx.back);
  EXPECT_EQ(state.keySelection, 2);
  r.input.SetInput(VK_RETURN);
  r.choice.ChoiceFrame(state, r.fx.back);
  EXPECT_EQ(r.choice.Active(), 0);
  EXPECT_EQ(r.vm.Local(1), 3);
}

TEST(Choice, AMovedMouseOnlyHoversAndOtherKeysGoToTheGameScreen) {
  StageRig r(true);
  r.Load(kThreeWay);
  r.vm.Step();
  ChoiceFrameState state;
  std::vector<int> handed;
  // Collects the keys that the choice does not use itself, in the order they were handed on.
  state.otherInput = [&handed](int code) { handed.push_back(code); };
  r.fx.platform.SetCursor(POINT{5, 5});
  r.input.HitTest();
  // The cursor moves onto line 3 while a click is pending: this frame only follows the mouse.
  r.fx.platform.SetCursor(POINT{400, 300});
  r.input.SetInput(ToInt(InputCode::kLeftButton));
  r.choice.ChoiceFrame(state, r.fx.back);
  EXPECT_EQ(state.hover, 12);
  EXPECT_EQ(state.keySelection, 2);
  EXPECT_EQ(r.choice.Active(), 1);
  EXPECT_EQ(r.choice.LastHovered(), 12);
  // Esc and S are the game screen's; the display does not redraw over what it opens.
  for (int code : {VK_ESCAPE, int('S')}) {
    r.input.ClearInput();
    r.input.SetInput(code);
    r.choice.ChoiceFrame(state, r.fx.back);
  }
  EXPECT_EQ(handed, (std::vector<int>{VK_ESCAPE, 'S'}));
  EXPECT_EQ(r.choice.Active(), 1);
  EXPECT_EQ(r.vm.Local(1), 0);
  // Enter with the message window hidden picks nothing.
  state.windowShown = false;
  r.input.ClearInput();
  r.input.SetInput(VK_RETURN);
  r.choice.ChoiceFrame(state, r.fx.back);
  EXPECT_EQ(r.choice.Active(), 1);
}

TEST(Choice, SkipModeEndsAtAPickUnlessTheSettingKeepsIt) {
  for (int keep : {0, 1}) {
    StageRig r(true);
    r.Load(kThreeWay);
    r.vm.system->Fields().SetU(system_data::kSkipAfterChoice, 0, static_cast<std::uint32_t>(keep));
    r.vm.Step();
    ChoiceFrameState state;
    state.mode = 6;
    // Picks the first line directly by its area number, without mouse, keys or a frame.
    r.choice.Pick(10, state);
    EXPECT_EQ(state.mode, keep ? 6 : 1);
    EXPECT_EQ(r.vm.Local(1), 1);
  }
}

TEST(Choice, DrawOnlyRedrawsWhenTheHoverChangesUnlessAskedWithMinusOne) {
  StageRig r(true);
  r.Load(kThreeWay);
  r.vm.Step();
  BlitSurface* target = r.fx.out->CreateBlitSurface(0);
  target->Create(800, 600);
  r.choice.Draw(target, 11);
  // Wiping the target makes a skipped draw visible: the pixel stays black unless something is
  // drawn again.
  target->FillRect(0, nullptr);
  r.choice.Draw(target, 11);  // the same hover: nothing drawn
  EXPECT_EQ(r.fx.At(target, 5, 5), 0u);
  r.choice.Draw(target, -1);
  EXPECT_NE(r.fx.At(target, 5, 5), 0u);
  target->FillRect(0, nullptr);
  // Repeated on purpose: -1 must draw even when the call before it was also -1.
  r.choice.Draw(target, -1);
  EXPECT_NE(r.fx.At(target, 5, 5), 0u);
  // The surface was made by the screen output and is given back to it here.
  r.fx.out->Remove(target);
}

TEST(Choice, GoldenFramesOfThePlainAndTheAntiAliasedLook) {
  for (int aa : {0, 1}) {
    StageRig r(true);
    r.antiAlias = aa;
    // The glyph rasterizer reads the font manager's own switch.
    const int wasAntiAlias = AntiAlias();
    SetAntiAlias(aa);
    r.Solid("bg", 800, 600, RGB(30, 50, 90));
    // The band picture: hovered band, its mask, the plain band.
    r.pictures["p_select"] = [&r](Surface* s) {
      // Three bands of 800 columns side by side. The mask rises from 0 in the top row to 71 * 3 =
      // 213 in the last, so the hovered band fades in downward.
      s->Create(2400, 72);
      r.fx.Fill(s, [](int x, int y) {
        if (x < 800) return RGB(200, 120, 40);
        if (x < 1600) return RGB(y * 3, y * 3, y * 3);
        return RGB(40, 60, 120);
      });
    };
    r.Load(std::string("CgFull bg\r\nEffect 0\r\n") + kThreeWay);
    r.vm.Step();
    r.choice.Draw(r.fx.back, 11);
    // Draw only changes the back surface; it has to be presented before Shown can return it.
    r.fx.out->PresentAll();
    ExpectGolden(r.fx.Shown(), aa ? "../stage/choice_aa.png" : "../stage/choice_plain.png");
    SetAntiAlias(wasAntiAlias);
  }
}

}  // namespace
}  // namespace kestra::test
