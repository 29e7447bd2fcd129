// What exploring every route of a story found, and its two forms: text for people, JSON for
// tools.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "res/ByteString.h"
#include "routes/GameAssets.h"
#include "routes/StoryRunner.h"

namespace kestra::routes {

// One decision on a route: at the branch command at `position`, the story received `value`.
struct Decision {
  BranchKind kind = BranchKind::kChoice;
  std::uint32_t position = 0;
  int line = 0;
  int value = 0;
  ByteString text;  // a choice's line (Shift-JIS); empty otherwise
};
using RoutePath = std::vector<Decision>;

// "2,1,3": the values of a path, the form `routes --path` takes.
std::string PathValues(const RoutePath& path);
// Parses that form; false for anything but comma-separated integers.
bool ParsePathValues(const std::string& text, std::vector<int>& values);

struct EndingReport {
  EndingKind kind = EndingKind::kEndOfGame;
  std::uint32_t position = 0;  // the command where the route ends
  int line = 0;
  std::string reason;  // why a route stops (kStopped, kEndless)
  RoutePath path;      // the shortest one
  // Distinct paths of decisions that end here without going round a loop (saturating).
  std::uint64_t routes = 0;
  // A loop the player can go round (a map's way back, a question asked again) lies on some
  // way here: going round it gives routes without end besides those counted.
  bool loops = false;
};

struct UnlockReport {
  int number = 0;
  ByteString name;  // a CG's picture name, a replay scene's caption
  bool unlocked = false;
  RoutePath path;                // the shortest route that unlocks it
  std::uint32_t unlockedAt = 0;  // a command that would unlock it, 0 when the story has none
  int line = 0;
};

struct UnreachedMessage {
  std::uint32_t position = 0;
  int number = 0;
  int line = 0;
  ByteString speaker;
  ByteString text;
};

struct UnreachedLabel {
  ByteString name;
  std::uint32_t position = 0;
  int line = 0;
};

struct MissingReport {
  AssetKind kind = AssetKind::Picture;
  ByteString name;
  std::uint32_t position = 0;
  int line = 0;
  int commands = 0;  // reached commands naming it
  RoutePath path;    // a shortest route that needs it
};

struct NoteReport {
  std::uint32_t position = 0;
  int line = 0;
  ByteString text;
};

struct RouteReport {
  std::string sourceName = "v2_sce.txt";
  bool complete = true;
  std::string stopReason;  // why not every route was explored
  std::uint64_t states = 0;
  std::uint64_t branchPoints = 0;
  std::uint64_t commands = 0;
  double seconds = 0;

  std::vector<EndingReport> endings;
  int messageCount = 0;
  std::vector<UnreachedMessage> unreachedMessages;
  int labelCount = 0;
  std::vector<UnreachedLabel> unreachedLabels;
  int lineCount = 0;                // source lines that hold a command
  std::vector<int> unreachedLines;  // those whose commands never run
  std::vector<UnlockReport> cgs;
  std::vector<UnlockReport> scenes;
  std::vector<MissingReport> missing;
  std::vector<NoteReport> notes;  // what the interpreter said on the way (message boxes, log)
};

// The report for people, UTF-8.
std::string ReportText(const RouteReport& report);
// The report for tools: one JSON object, UTF-8.
std::string ReportJson(const RouteReport& report);
// One line describing a path for people: "choice 2 「…」, map 4, …" (UTF-8).
std::string DescribePath(const RoutePath& path);
// "12-15, 40": sorted line numbers as ranges.
std::string LineRanges(const std::vector<int>& lines);

}  // namespace kestra::routes
