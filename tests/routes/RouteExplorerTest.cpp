// Exploring every route of small stories compiled for the test: shared tails met once, loops that
// end, what no route reaches, files the folder lacks, unlocks on some routes and on none.
#include <gtest/gtest.h>

#include <algorithm>

#include "routes/RouteReport.h"
#include "routes/RouteRig.h"

namespace kestra::test {
namespace {

using routes::EndingKind;

// Two choices one after the other, both joining again, then a tail of `tail` messages.
StorySource Diamond(int tail, bool casesDiffer) {
  // With casesDiffer the first choice leaves f1 at 1 or 2, so two states go on from it; without it
  // the cases only show different messages and the state after them is the same. The second choice
  // changes no flag, so its cases join again either way.
  StorySource s;
  s.lines = {"\"始まり\"",
             "Select (2)",
             "case \"左\"",
             casesDiffer ? "  FlagSet f1 1" : "  \"左の道\"",
             "  break",
             "case \"右\"",
             casesDiffer ? "  FlagSet f1 2" : "  \"右の道\"",
             "  break",
             "endselect",
             "Select (2)",
             "case \"上\"",
             "  \"上の道\"",
             "  break",
             "case \"下\"",
             "  \"下の道\"",
             "  break",
             "endselect"};
  for (int i = 0; i < tail; ++i) s.lines.push_back("\"共通の終わり " + std::to_string(i) + "\"");
  s.lines.push_back("Program 0 0");
  return s;
}

// Two choices of two cases give 2 x 2 = 4 routes, but they all end at the same Program 0 0, so
// there is one ending that counts 4. The stories differ only in the length of the tail, which lets
// the difference in commands show how often the tail was played.
TEST(RouteExplorer, ADiamondOfChoicesHasOneEndingFourRoutesAndItsTailPlayedOnce) {
  StorySource shortTail = Diamond(5, false);
  StorySource longTail = Diamond(25, false);
  routes::StoryFiles a = CompileStory(shortTail), b = CompileStory(longTail);
  const routes::RouteReport ra = Explore(a), rb = Explore(b);
  for (const routes::RouteReport* r : {&ra, &rb}) {
    ASSERT_TRUE(r->complete) << r->stopReason;
    ASSERT_EQ(r->endings.size(), 1u);
    const routes::EndingReport& e = r->endings[0];
    EXPECT_EQ(e.kind, EndingKind::kEndOfGame);
    EXPECT_EQ(e.routes, 4u);
    EXPECT_FALSE(e.loops);
    // The path kept for an ending is one of its four routes, here the one with the first case
    // taken both times.
    EXPECT_EQ(Values(e.path), (std::vector<int>{1, 1}));
    EXPECT_TRUE(r->unreachedMessages.empty());
  }
  // Twenty more messages in the tail cost twenty more commands, not eighty: the four routes
  // meet before the tail and it is played once.
  EXPECT_EQ(rb.commands - ra.commands, 20u);

  // When the cases leave different flags behind, the routes stay apart until the end: the tail
  // runs once per state that reaches it.
  routes::StoryFiles c = CompileStory(Diamond(5, true)), d = CompileStory(Diamond(25, true));
  const routes::RouteReport rc = Explore(c), rd = Explore(d);
  ASSERT_EQ(rc.endings.size(), 1u);
  // Two routes arrive with f1 at 1 and two with f1 at 2, yet they share one ending: endings are
  // not split by the state they are reached in.
  EXPECT_EQ(rc.endings[0].routes, 4u);
  // The second choice joins again within each value of f1, so the tail runs twice, not four times:
  // 2 x 20 = 40 more commands.
  EXPECT_EQ(rd.commands - rc.commands, 2u * 20u);
}

TEST(RouteExplorer, LoopsEndTheExploration) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::size_t endings;
    EndingKind kind;
    bool loops;
  };
  // In the first story, asking again leads back to a state already seen, so the lap adds no route
  // and only sets loops. The kind in the row without endings is never compared.
  const Case cases[] = {
      {"a question asked again until the player leaves",
       {"Label top", "\"もう一度？\"", "Select (2)", "case \"もう一度\"", "  Goto top",
        "case \"やめる\"", "  break", "endselect", "Program 0 0"},
       1,
       EndingKind::kEndOfGame,
       true},
      // No ending at all: the story goes round for ever, and the exploration still stops.
      {"a story that comes back to a message it showed, nothing changed",
       {"Label top", "\"同じ場面\"", "Goto top"},
       0,
       EndingKind::kEndOfGame,
       false},
      {"a loop that never waits for the player",
       {"\"最初\"", "Label spin", "Goto spin"},
       1,
       EndingKind::kEndless,
       false},
  };
  for (const Case& c : cases) {
    StorySource s;
    s.lines = c.lines;
    routes::StoryFiles files = CompileStory(s);
    routes::ExploreOptions options;
    options.stepCommandLimit = 10'000;
    const routes::RouteReport r = Explore(files, options);
    // Even the story that never waits counts as completely explored: its endless run is the ending
    // of that route, not a limit on the whole search.
    EXPECT_TRUE(r.complete) << c.what << ": " << r.stopReason;
    ASSERT_EQ(r.endings.size(), c.endings) << c.what;
    if (c.endings == 0) continue;
    EXPECT_EQ(r.endings[0].kind, c.kind) << c.what;
    EXPECT_EQ(r.endings[0].loops, c.loops) << c.what;
    EXPECT_EQ(r.endings[0].routes, 1u) << c.what;
    if (c.kind == EndingKind::kEndless) {
      EXPECT_NE(r.endings[0].reason.find("without waiting"), std::string::npos) << c.what;
      EXPECT_EQ(r.endings[0].line, s.LineOf("Goto spin")) << c.what;
    }
  }
}

TEST(RouteExplorer, WhatNoRouteReachesIsReportedWithItsSourceLine) {
  StorySource s;
  // The goto jumps over the orphan label and the two commands under it, while finish is reached by
  // the jump.
  s.lines = {"\"最初\"",     "Goto finish",  "Label orphan", "\"誰も読まない\"",
             "FlagSet f3 1", "Label finish", "\"最後\"",     "Program 0 0"};
  routes::StoryFiles files = CompileStory(s);
  const routes::RouteReport r = Explore(files);
  ASSERT_EQ(r.unreachedLabels.size(), 1u);
  EXPECT_EQ(U(r.unreachedLabels[0].name), "orphan");
  EXPECT_EQ(r.unreachedLabels[0].line, s.LineOf("Label orphan"));
  ASSERT_EQ(r.unreachedMessages.size(), 1u);
  EXPECT_EQ(r.unreachedMessages[0].line, s.LineOf("誰も読まない"));
  EXPECT_EQ(U(r.unreachedMessages[0].text), "誰も読まない");
  // Counts all messages of the story, the unreached one included.
  EXPECT_EQ(r.messageCount, 3);
  // The label's own line is not listed, only the two with commands under it. They follow each
  // other, so LineRanges joins them into one range, first-last.
  EXPECT_EQ(r.unreachedLines, (std::vector<int>{s.LineOf("誰も読まない"), s.LineOf("FlagSet f3")}));
  EXPECT_EQ(routes::LineRanges(r.unreachedLines), std::to_string(s.LineOf("誰も読まない")) + "-" +
                                                      std::to_string(s.LineOf("FlagSet f3")));
}

TEST(RouteExplorer, EachFileTheFolderLacksIsReportedOnceWithTheFirstLineThatNamesIt) {
  StorySource s;
  // A message that begins with a voice name also asks for that voice file. wgone001 is named
  // before the choice and again in the first case, so it is reported once, with 2 commands and the
  // earlier line.
  s.lines = {"CgBg bg_there",
             "\"wthere01ミナ「声あり」\"",
             "\"wgone001ミナ「声なし」\"",
             "Select (2)",
             "case \"一\"",
             "  \"wgone001ミナ「同じ声をもう一度」\"",
             "  break",
             "case \"二\"",
             "  CgBg bg_gone",
             "  SEP se_gone",
             "  MusicPlay 7",
             "  Movie gone.avi",
             "  break",
             "endselect",
             "MusicPlay 3",
             "Program 0 0"};
  routes::StoryFiles files = CompileStory(s);
  // Plays the part of the folder: a file is missing if its name contains gone or is exactly 7, so
  // bg_there, wthere01 and track 3 are present and must not be reported.
  routes::AssetList assets([](routes::AssetKind, const ByteString& name) {
    return name.View().find("gone") == std::string_view::npos && name.View() != "7";
  });
  const routes::RouteReport r = routes::ExploreRoutes(files, assets, {});
  struct Expected {
    routes::AssetKind kind;
    const char* name;
    int line;
    int commands;
  };
  const Expected expected[] = {
      {routes::AssetKind::Voice, "wgone001", s.LineOf("声なし"), 2},
      {routes::AssetKind::Picture, "bg_gone", s.LineOf("bg_gone"), 1},
      {routes::AssetKind::Sound, "se_gone", s.LineOf("se_gone"), 1},
      {routes::AssetKind::Music, "7", s.LineOf("MusicPlay 7"), 1},
      {routes::AssetKind::Movie, "gone.avi", s.LineOf("gone.avi"), 1},
  };
  ASSERT_EQ(r.missing.size(), std::size(expected));
  for (const Expected& e : expected) {
    // Each expected kind appears once, so the kind finds the entry and the order of the report
    // stays free.
    auto it = std::find_if(r.missing.begin(), r.missing.end(),
                           [&](const auto& m) { return m.kind == e.kind; });
    ASSERT_NE(it, r.missing.end()) << e.name;
    EXPECT_EQ(U(it->name), e.name);
    EXPECT_EQ(it->line, e.line) << e.name;
    EXPECT_EQ(it->commands, e.commands) << e.name;
  }
}

TEST(RouteExplorer, ACgOnOneBranchIsUnlockedAndOneBehindAnImpossibleConditionIsNot) {
  const std::string define =
      "FlagCGNameSet ev_beach\r\nFlagCGNameSet ev_night\r\nFlagCGNameSet ev_unused\r\n"
      "MemoryText 0 \"浜辺\" \"説明\"\r\nMemoryText 1 \"夜\" \"説明\"\r\n";
  StorySource s;
  // Nothing sets f5, so the block under f5 == 99 is compiled but never played; ev_unused is
  // defined but named by no command.
  s.lines = {"\"最初\"",          "Select (2)",     "case \"浜辺へ\"", "  CgFull ev_beach",
             "  VideoStart 0",    "  \"海\"",       "  break",         "case \"家へ\"",
             "  \"家\"",          "  break",        "endselect",       "if (f5 == 99)",
             "  CgFull ev_night", "  VideoStart 1", "  FlagCg 4",      "endif",
             "Program 0 0"};
  routes::StoryFiles files = CompileStory(s, define);
  const routes::RouteReport r = Explore(files);
  ASSERT_EQ(r.cgs.size(), 4u);  // three named CGs and the one a command unlocks by number
  EXPECT_TRUE(r.cgs[0].unlocked);
  EXPECT_EQ(U(r.cgs[0].name), "ev_beach");
  // The path leads to the unlock, not to an ending: the choice of the beach is its only step.
  EXPECT_EQ(Values(r.cgs[0].path), (std::vector<int>{1}));
  EXPECT_FALSE(r.cgs[1].unlocked);
  // A CG that stays locked still gets the line of the command that would unlock it.
  EXPECT_EQ(r.cgs[1].line, s.LineOf("CgFull ev_night"));
  EXPECT_FALSE(r.cgs[2].unlocked);
  EXPECT_EQ(r.cgs[2].line, 0);  // nothing in the story unlocks it
  EXPECT_EQ(r.cgs[3].number, 4);
  EXPECT_FALSE(r.cgs[3].unlocked);
  EXPECT_EQ(r.cgs[3].line, s.LineOf("FlagCg 4"));
  ASSERT_EQ(r.scenes.size(), 2u);
  EXPECT_TRUE(r.scenes[0].unlocked);
  EXPECT_EQ(Values(r.scenes[0].path), (std::vector<int>{1}));
  EXPECT_FALSE(r.scenes[1].unlocked);
  EXPECT_EQ(r.scenes[1].line, s.LineOf("VideoStart 1"));
}

TEST(RouteExplorer, ReportsComeOutAsTextAndJson) {
  StorySource s = Diamond(1, false);
  routes::StoryFiles files = CompileStory(s);
  const routes::RouteReport r = Explore(files);
  const std::string text = routes::ReportText(r);
  EXPECT_NE(text.find("Endings (1):"), std::string::npos) << text;
  // The line feed makes the match exact, since routes: 40 would not fit.
  EXPECT_NE(text.find("routes: 4\n"), std::string::npos) << text;
  EXPECT_NE(text.find("shortest: 1,1  choice 1 「左」"), std::string::npos) << text;
  const std::string json = routes::ReportJson(r);
  EXPECT_NE(json.find("\"kind\":\"end-of-game\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"pathValues\":\"1,1\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"text\":\"左\""), std::string::npos) << json;
}

}  // namespace
}  // namespace kestra::test
