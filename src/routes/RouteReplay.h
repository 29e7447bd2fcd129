// One route played through: the decisions of a path taken in order, what the player meets on the
// way, the route's messages as text for proofreading, and the headless input script that plays it
// in the real engine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "routes/GameAssets.h"
#include "routes/RouteExplorer.h"
#include "routes/RouteReport.h"
#include "routes/StoryFiles.h"
#include "routes/StoryRecorder.h"

namespace kestra::routes {

struct ReplayStep {
  enum Kind { kEvent, kDecision };
  Kind kind = kEvent;
  int line = 0;                    // kEvent: the source line of the command
  TimelineEvent event;             // kEvent; a message's speaker and text with its flags filled in
  std::vector<int> typing;         // a message: milliseconds of typing before each click it takes
  Decision decision;               // kDecision
  int choiceCount = 0;             // kChoice: how many lines the choice shows
  std::vector<EventRecord> areas;  // kEvent decisions: the areas on the screen
};

struct Replay {
  bool ok = false;
  std::string error;  // why the path cannot be played (UTF-8)
  std::vector<ReplayStep> steps;
  EndingKind ending = EndingKind::kEndOfGame;
  std::uint32_t endPosition = 0;
  int endLine = 0;
  std::string reason;  // kStopped, kEndless
  // Decisions the engine leaves to chance or to the settings: a script cannot make them.
  std::vector<Decision> unscriptable;
};

// Plays the path `values` (what the story receives at each branch, as `routes` prints it) from
// options.start. Fails when a value is not an option at its branch, when the path ends before
// the story does, or when the story loops without a decision.
Replay ReplayRoute(StoryFiles& files, AssetCatalogue& assets, const std::vector<int>& values,
                   const ExploreOptions& options);

// The route's messages and decisions, one per line: "v2_sce.txt:57: ミナ「…」" (UTF-8).
std::string ReadingText(const Replay& replay, const std::string& sourceName);

// A headless input script for `kestra --headless --input` that starts a new game from the trial
// title and plays the route: clicks through the messages and waits, clicks the chosen choice
// lines, map places and event areas, takes "route-end.png" at the route's last message and quits
// once the ending has had time to show.
std::string InputScript(const Replay& replay, const std::string& sourceName);

}  // namespace kestra::routes
