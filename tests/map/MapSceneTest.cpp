// The map's rules without a window: which places are offered, which hit areas exist, what each
// control does to the flags and scenes, and where the arrow keys go.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "app/AppServices.h"
#include "app/InputState.h"
#include "gfx/ScreenEffects.h"
#include "save/SaveStore.h"
#include "save/SystemData.h"
#include "screens/MapScene.h"

namespace kestra::test {
namespace {

// The flags the map reads, set in the program's live record and system data for one test and
// cleared after it.
class MapFlags : public ::testing::Test {
 protected:
  // Clearing before the test as well as after it keeps state left in the global save store, system
  // data and input state by another suite out of the first case.
  void SetUp() override { Clear(); }
  void TearDown() override {
    Clear();
    // A test may have installed a RecordingApp that lives on its own stack. It is gone once the
    // test body returns, so the global pointer to it must not outlast the test.
    SetServices(nullptr);
  }
  static void Clear() {
    GlobalSaveStore().ClearLive();
    // This flag is held in the system data rather than the live record, so clearing the live
    // record does not reset it.
    GlobalSystemData().SetGlobalFlag(MapScene::kFullyOpenFlag, 0);
    TheInputState().ResetAll();
  }
  // Sets everything that decides which places and controls are offered. The result and acted flags
  // are left as they were, so a test that checks those has to set them itself.
  static void Set(int current, int progress, int alternative, bool fullyOpen) {
    SaveRecord& live = GlobalSaveStore().Live();
    live.SetNumericFlag(MapScene::kCurrentPlaceFlag, current);
    live.SetNumericFlag(MapScene::kProgressFlag, progress);
    live.SetNumericFlag(MapScene::kAlternativeFlag, alternative);
    GlobalSystemData().SetGlobalFlag(MapScene::kFullyOpenFlag, fullyOpen ? 1 : 0);
  }
  static std::int32_t Local(int n) { return GlobalSaveStore().Live().NumericFlag(n); }
  // Goes through every area index rather than just those the map uses, so a stray area left
  // enabled also makes a comparison fail. Being a set, it says nothing about order.
  static std::set<int> EnabledAreas() {
    std::set<int> areas;
    for (int i = 0; i < InputState::kAreaCount; ++i) {
      if (TheInputState().Area(i).enabled) areas.insert(i);
    }
    return areas;
  }
};

TEST_F(MapFlags, PlacesFollowTheCurrentPlaceTheStorysProgressAndTheAlternativeSets) {
  struct Case {
    int current, progress, alternative;
    std::vector<int> areas;
  };
  const Case cases[] = {
      {1, 4, 0, {4, 5, 7, 9, 10}},
      {1, 5, 0, {4, 5, 7, 9, 10, 8}},
      {2, 9, 2, {5, 6, 4}},
      {3, 0, 0, {5, 6}},
      {4, 4, 0, {7, 4}},
      {4, 5, 0, {7, 4, 8}},
      {4, 9, 2, {12}},
      {5, 0, 0, {8, 4, 7}},
      {6, 7, 0, {9, 4}},
      {6, 8, 0, {9, 4, 11}},
      {7, 0, 2, {10, 4, 9}},
      {8, 0, 0, {11, 9}},
      {9, 0, 1, {12, 7, 13}},
      {9, 0, 2, {13}},
      {10, 9, 2, {13, 12}},
      {0, 9, 0, {}},
      {11, 9, 0, {}},
      {-1, 9, 0, {}},
  };
  // The lists are compared as vectors, so the order counts as well as the content: from place 1,
  // progress 5 adds area 8 after 10, not in numeric position. A place's area is its number plus 3,
  // so area 8 stands for place 5. Current places 0, 11 and -1 lie outside 1 to 10 and offer
  // nothing.
  for (const Case& c : cases) {
    EXPECT_EQ(OfferedPlaces(c.current, c.progress, c.alternative), c.areas)
        << "place " << c.current << ", progress " << c.progress << ", alternative "
        << c.alternative;
  }
}

TEST_F(MapFlags, HitAreasAreTheBarAndTheOfferedPlacesAndBackOnlyOnceTheMapIsFullyOpen) {
  struct Case {
    int current, progress;
    bool fullyOpen;
    std::set<int> areas;
  };
  const Case cases[] = {
      {1, 4, false, {0, 1, 2, 4, 5, 7, 9, 10}},
      {1, 5, true, {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 15}},
      {0, 0, true, {0, 1, 2, 3, 15}},
      {11, 0, false, {0, 1, 2}},
  };
  // Areas 3 and 15 are expected only in the fully open cases, and they appear even from place 0,
  // where no place is offered. The bar's areas 0 to 2 are there in every case.
  for (const Case& c : cases) {
    // Areas left by the screen before are cleared.
    TheInputState().SetArea(40, 0, 0, 10, 10);
    Set(c.current, c.progress, 0, c.fullyOpen);
    MapScene map;
    map.LayOut();
    EXPECT_EQ(EnabledAreas(), c.areas) << "place " << c.current << ", open " << c.fullyOpen;
  }
  const struct {
    int area;
    HitArea at;
  } rects[] = {{0, {445, 553, 65, 22, 1}},   {3, {648, 553, 65, 22, 1}},
               {15, {703, 486, 83, 90, 1}},  {4, {476, 270, 178, 39, 1}},
               {10, {662, 340, 178, 39, 1}}, {13, {30, 90, 178, 39, 1}}};
  Set(10, 0, 0, true);
  MapScene map;
  map.LayOut();
  // The same map is laid out a second time from another place, so the areas checked below must
  // come from the current flags and not from the first layout.
  Set(7, 0, 0, true);
  map.LayOut();
  for (const auto& r : rects) {
    const HitArea& a = TheInputState().Area(r.area);
    // Area 13 belongs to place 10, which must be off here, so only its enabled flag is checked and
    // the loop moves on before comparing coordinates.
    if (r.area == 13) {
      EXPECT_EQ(a.enabled, 0) << "place 10 is not offered from place 7";
      continue;
    }
    EXPECT_EQ(a.x, r.at.x) << r.area;
    EXPECT_EQ(a.y, r.at.y) << r.area;
    EXPECT_EQ(a.width, r.at.width) << r.area;
    EXPECT_EQ(a.height, r.at.height) << r.area;
  }
}

// A scene table that records what the map asks of the scenes it opens.
class RecordingScene : public Scene {
 public:
  std::vector<int> modes;
  // Stays -1 until the map calls SetSaveLoadMode, which tells "never told" apart from 0 for saving
  // and 1 for loading.
  int loading = -1;
  int resets = 0;
  void Reset() override { ++resets; }
  void Release() override {}
  int Step() override { return 0; }
  void SetMode(int m) override { modes.push_back(m); }
  void SetSaveLoadMode(int l) override { loading = l; }
  void Frame() override {}
};

class RecordingApp : public AppServices {
 public:
  RecordingScene scenes[kSceneCount];
  std::vector<int> changes;
  int current = ToInt(SceneId::kMap);
  ByteString title{"test"};
  // Only notes the request and the new current scene; no scene is run, so the map's own state can
  // be examined right after the call.
  int SetScene(int id) override {
    changes.push_back(id);
    current = id;
    return 1;
  }
  Scene* GetScene(int id) override { return id >= 0 && id < 10 ? &scenes[id] : nullptr; }
  int CurrentScene() const override { return current; }
  int CurrentSceneMode() override { return -1; }
  int IsWaiting() override { return 0; }
  void SetWait(std::uint16_t) override {}
  const ByteString& Title() const override { return title; }
  int RunMode() const override { return 0; }
};

TEST_F(MapFlags, EachControlClearsTheActedFlagAndDoesItsOwnThing) {
  // A value none of the controls writes. It separates "flag left alone" from the 0 that the back
  // controls store and from a place number such as 7.
  constexpr int kUnset = 77;
  struct Case {
    const char* what;
    bool fullyOpen;
    int area;
    int result;                // local flag 101 afterwards
    std::vector<int> changes;  // scene changes
    int loading;               // what the save/load screen was told, -1 nothing
    int state;
  };
  const int game = ToInt(SceneId::kGame), saveLoad = ToInt(SceneId::kSaveLoad);
  const Case cases[] = {
      {"place 7", false, 10, 7, {game}, -1, MapScene::kFirstEntry},
      {"place 1", true, 4, 1, {game}, -1, MapScene::kFirstEntry},
      {"back", true, MapScene::kBack, 0, {game}, -1, MapScene::kFirstEntry},
      {"back in the side panel", true, MapScene::kPanelBack, 0, {game}, -1, MapScene::kFirstEntry},
      {"no back before the map is fully open",
       false,
       MapScene::kBack,
       kUnset,
       {},
       -1,
       MapScene::kMenu},
      {"nor in the side panel", false, MapScene::kPanelBack, kUnset, {}, -1, MapScene::kMenu},
      {"a place not offered from here", false, 13, kUnset, {}, -1, MapScene::kMenu},
      {"nothing under the pointer", false, -1, kUnset, {}, -1, MapScene::kMenu},
      {"title", false, MapScene::kTitle, kUnset, {}, -1, MapScene::kDialog},
      {"save", false, MapScene::kSave, kUnset, {saveLoad}, 0, MapScene::kDraw},
      {"load", true, MapScene::kLoad, kUnset, {saveLoad}, 1, MapScene::kDraw},
  };
  for (const Case& c : cases) {
    // A fresh app for each case starts with empty records, so the expected scene changes are those
    // of one control alone.
    RecordingApp app;
    SetServices(&app);
    // Place 1 with progress 4 offers areas 4, 5, 7, 9 and 10. Area 10 is therefore a valid choice
    // giving place 7, while 13 must be ignored.
    Set(1, 4, 0, c.fullyOpen);
    SaveRecord& live = GlobalSaveStore().Live();
    live.SetNumericFlag(MapScene::kResultFlag, kUnset);
    // Starts nonzero so that the 0 expected below proves Act cleared it, even when the area is -1
    // or not offered.
    live.SetNumericFlag(MapScene::kActedFlag, 5);
    MapScene map;
    map.SetMode(game);
    // As after the map was faded in.
    while (map.StateValue() != MapScene::kMenu) map.Step();
    map.Act(c.area);
    EXPECT_EQ(Local(MapScene::kActedFlag), 0) << c.what;
    EXPECT_EQ(Local(MapScene::kResultFlag), c.result) << c.what;
    EXPECT_EQ(app.changes, c.changes) << c.what;
    EXPECT_EQ(app.scenes[saveLoad].loading, c.loading) << c.what;
    if (c.loading >= 0) {
      // Comparing with a one-element list also checks that the mode was set exactly once, with the
      // map's own scene id.
      EXPECT_EQ(app.scenes[saveLoad].modes, std::vector<int>{ToInt(SceneId::kMap)}) << c.what;
    }
    EXPECT_EQ(map.StateValue(), c.state) << c.what;
  }
}

TEST_F(MapFlags, BackToTheTitleStopsTheScreenEffectsAndForgetsTheMovie) {
  RecordingApp app;
  SetServices(&app);
  TheScreenEffects().Start(3);
  // Without a running effect the later check for type 0 would pass whatever BackToTitle did, so
  // the test stops here if the start failed.
  ASSERT_EQ(TheScreenEffects().Type(), 3);
  // The same block is read again after the call, so it has to look into the live record itself,
  // not a snapshot of it.
  FieldBlock f = GlobalSaveStore().Live().Fields();
  f.SetText(save_record::kMovieName, 0, "op01");
  MapScene map;
  map.BackToTitle();
  EXPECT_EQ(TheScreenEffects().Type(), 0);
  EXPECT_EQ(f.TextView(save_record::kMovieName), "");
  EXPECT_EQ(app.changes, std::vector<int>{ToInt(SceneId::kTitle)});
  // Coming back to the map later draws it afresh.
  EXPECT_EQ(map.StateValue(), MapScene::kDraw);
}

TEST_F(MapFlags, ArrowKeysWalkTheBarAndThePlacesInTheirOrder) {
  struct Case {
    bool fullyOpen;
    int current;
    int from;
    int key;
    int to;
  };
  // From place 1 with progress 4 the places are areas 4, 5, 7, 9, 10.
  const Case cases[] = {
      {false, 1, -1, VK_DOWN, 4},  {false, 1, 4, VK_DOWN, 5},   {false, 1, 10, VK_DOWN, 0},
      {false, 1, 1, VK_DOWN, 4},   {false, 1, -1, VK_UP, 10},   {false, 1, 4, VK_UP, 0},
      {false, 1, 2, VK_UP, 10},    {false, 1, -1, VK_RIGHT, 0}, {false, 1, -1, VK_LEFT, 2},
      {false, 1, 2, VK_RIGHT, 0},  {false, 1, 0, VK_LEFT, 2},   {true, 1, 2, VK_RIGHT, 3},
      {true, 1, 3, VK_RIGHT, 0},   {true, 1, 0, VK_LEFT, 3},    {true, 1, 15, VK_LEFT, 2},
      {false, 1, 10, VK_RIGHT, 4}, {false, 1, 4, VK_LEFT, 10},  {false, 1, 7, VK_RIGHT, 9},
      {false, 0, -1, VK_DOWN, 0},  {false, 0, 1, VK_UP, 0},     {false, 0, 1, VK_RIGHT, 2},
  };
  // Left and Right wrap within their own row: 10 goes to 4 among the places, and 2 goes to 0 in
  // the bar, or to 3 once fully open. Up and Down cross between the rows, so Down from the last
  // place reaches bar area 0 and Up from the bar reaches the last place. Area 15 moves Left to 2,
  // just as area 3 would. With current place 0 there are no places, and Up and Down end at 0.
  for (const Case& c : cases) {
    Set(c.current, 4, 0, c.fullyOpen);
    MapScene map;
    map.LayOut();
    EXPECT_EQ(map.Neighbour(c.from, c.key), c.to)
        << "from " << c.from << " key " << c.key << (c.fullyOpen ? " (fully open)" : "");
  }
}

}  // namespace
}  // namespace kestra::test
