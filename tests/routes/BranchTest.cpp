// The branches the explorer takes besides choices: the map's places by its table, the story's
// event areas, the player's movie switch, random draws; and how a route can end.
#include <gtest/gtest.h>

#include "routes/RouteRig.h"
#include "routes/StoryRunner.h"

namespace kestra::test {
namespace {

using routes::BranchKind;
using routes::EndingKind;
using routes::Stop;

// The first branch or ending of a story played from its start.
Stop FirstStop(routes::StoryFiles& files) {
  routes::AllAssets assets;
  routes::StoryRunner runner(files, assets);
  runner.Start(12);
  for (int i = 0; i < 100; ++i) {
    Stop stop = runner.Advance(100'000);
    if (stop.kind != Stop::kYield) return stop;
  }
  ADD_FAILURE() << "no branch";
  return {};
}

TEST(Branches, TheMapOffersThePlacesOfItsTableForTheCurrentPlace) {
  struct Case {
    int current;
    int progress;     // local flag 30
    int alternative;  // local flag 34
    bool fullyOpen;   // global flag 3: the way back is offered too (0)
    std::vector<int> places;
  };
  const Case cases[] = {
      {1, 4, 0, false, {1, 2, 4, 6, 7}},
      {1, 5, 0, false, {1, 2, 4, 6, 7, 5}},
      {4, 9, 2, false, {9}},
      {9, 0, 0, true, {9, 4, 10, 0}},
      {6, 8, 0, true, {6, 1, 8, 0}},
  };
  for (const Case& c : cases) {
    StorySource s;
    s.lines = {"FlagSet f30 " + std::to_string(c.progress),
               "FlagSet f34 " + std::to_string(c.alternative),
               std::string("FlagSet g3 ") + (c.fullyOpen ? "1" : "0"),
               "Map " + std::to_string(c.current),
               "\"着いた\"",
               "Program 0 0"};
    routes::StoryFiles files = CompileStory(s);
    const Stop stop = FirstStop(files);
    ASSERT_EQ(stop.kind, Stop::kBranch) << c.current;
    EXPECT_EQ(stop.branch.kind, BranchKind::kMap);
    EXPECT_EQ(stop.branch.options, c.places) << "current place " << c.current;
  }

  // Each place is a route of its own: the story reads the place from local flag 101.
  StorySource s;
  s.lines = {"Map 1",          "FlagCheck f101 = 4 sea",
             "\"ほかの場所\"", "Program 0 0",
             "Label sea",      "\"海\"",
             "Program 2 0"};
  routes::StoryFiles files = CompileStory(s);
  const routes::RouteReport r = Explore(files);
  ASSERT_EQ(r.endings.size(), 2u);
  EXPECT_EQ(r.endings[0].kind, EndingKind::kEndOfGame);
  EXPECT_EQ(r.endings[0].routes, 4u);  // places 1, 2, 6 and 7
  EXPECT_EQ(r.endings[1].kind, EndingKind::kQuit);
  EXPECT_EQ(Values(r.endings[1].path), (std::vector<int>{4}));
}

TEST(Branches, EventAreasAreTakenByTheirNumbersAndNoAreaIsADeadEnd) {
  StorySource s;
  s.lines = {"EventInit",
             "EventSet 10 10 100 100 3 0",
             "EventSet 200 10 100 100 5 0",
             "EventSet 400 10 100 100 3 0",    // area 3 again: one area, its last rectangle
             "EventSet 600 10 100 100 900 0",  // no such hit area: nothing to click
             "EventStart",
             "FlagCheck f0 = 5 five",
             "\"三\"",
             "Program 0 0",
             "Label five",
             "EventInit",
             "EventStart",
             "\"届かない\""};
  routes::StoryFiles files = CompileStory(s);
  const Stop stop = FirstStop(files);
  ASSERT_EQ(stop.kind, Stop::kBranch);
  EXPECT_EQ(stop.branch.kind, BranchKind::kEvent);
  EXPECT_EQ(stop.branch.options, (std::vector<int>{3, 5}));

  const routes::RouteReport r = Explore(files);
  ASSERT_EQ(r.endings.size(), 2u);
  EXPECT_EQ(r.endings[0].kind, EndingKind::kEndOfGame);
  EXPECT_EQ(r.endings[1].kind, EndingKind::kEventDeadEnd);
  EXPECT_EQ(r.endings[1].line, s.LineOf("EventStart") + 6);
  EXPECT_EQ(Values(r.endings[1].path), (std::vector<int>{5}));
  ASSERT_EQ(r.unreachedMessages.size(), 1u);
}

TEST(Branches, TheMovieSwitchAndRandomDrawsAreTakenEveryWayTheyCanGo) {
  StorySource s;
  s.lines = {"if (g10 == 1)",   "  \"映像なし\"",       "else",       "  \"映像あり\"", "endif",
             "FlagRand f1 0 3", "FlagCheck f1 = 2 two", "\"零か一\"", "Program 0 0",    "Label two",
             "\"二\"",          "Program 2 0"};
  routes::StoryFiles files = CompileStory(s);
  const routes::RouteReport r = Explore(files);
  EXPECT_TRUE(r.unreachedMessages.empty());
  ASSERT_EQ(r.endings.size(), 2u);
  EXPECT_EQ(r.endings[0].routes, 4u);  // movies on or off, then a draw of 0 or 1
  EXPECT_EQ(r.endings[1].routes, 2u);
  EXPECT_EQ(Values(r.endings[1].path), (std::vector<int>{0, 2}));
  EXPECT_EQ(r.endings[1].path[0].kind, BranchKind::kMovies);
  EXPECT_EQ(r.endings[1].path[1].kind, BranchKind::kRandom);
}

TEST(Branches, RandomDrawsTryEveryResultOfASmallRangeAndAFewOfALargeOne) {
  EXPECT_EQ(routes::RandomDraws(1), (std::vector<int>{0}));
  EXPECT_EQ(routes::RandomDraws(-5), (std::vector<int>{0}));
  EXPECT_EQ(routes::RandomDraws(3), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(routes::RandomDraws(100), (std::vector<int>{0, 1, 25, 50, 75, 98, 99}));
  // The generator gives 0..32767: a larger range cannot reach its top.
  EXPECT_EQ(routes::RandomDraws(1'000'000), (std::vector<int>{0, 1, 32767}));
}

TEST(Branches, HowARouteEnds) {
  struct Case {
    std::vector<std::string> lines;
    EndingKind kind;
    bool extended = true;
  };
  const Case cases[] = {
      {{"\"終わり\"", "Program 0 0"}, EndingKind::kEndOfGame},
      {{"\"終わり\"", "ReturnTitle"}, EndingKind::kBackToTitle},
      {{"\"終わり\"", "Program 2 0"}, EndingKind::kQuit},
      {{"\"最後の行の後は何もない\""}, EndingKind::kEndOfGame},
      {{"EventInit", "EventStart"}, EndingKind::kEventDeadEnd},
      {{"Map 11"}, EndingKind::kMapDeadEnd},
      // SelectPrint names three lines; only two have cases, so the third stops the story.
      {{"SelectPrint \"一\" \"二\" \"三\" end", "SelectDefault 1", "Program 0 0", "SelectDefault 2",
        "Program 0 0"},
       EndingKind::kStopped,
       false},
  };
  for (const Case& c : cases) {
    StorySource s;
    s.lines = c.lines;
    s.extended = c.extended;
    routes::StoryFiles files = CompileStory(s);
    const routes::RouteReport r = Explore(files);
    ASSERT_FALSE(r.endings.empty()) << c.lines[0];
    EXPECT_EQ(r.endings.back().kind, c.kind) << c.lines[0];
    if (c.kind == EndingKind::kStopped) {
      EXPECT_NE(r.endings.back().reason.find("no case"), std::string::npos)
          << r.endings.back().reason;
      EXPECT_EQ(Values(r.endings.back().path), (std::vector<int>{3}));
    }
  }
}

}  // namespace
}  // namespace kestra::test
