// Playing one route through the interpreter, and writing it out as text and as an input script.
#include "routes/RouteReplay.h"

#include <algorithm>
#include <sstream>
#include <unordered_set>

#include "app/InputState.h"
#include "routes/MessageText.h"
#include "routes/StoryRunner.h"
#include "save/SaveRecord.h"
#include "save/SystemData.h"
#include "screens/MapScene.h"
#include "vm/ChoiceDisplay.h"
#include "vm/ScriptVM.h"

namespace kestra::routes {
namespace {

// A route of a million waits without a decision is a story that never ends.
constexpr std::uint64_t kMaxStops = 1'000'000;

std::string OptionList(const Branch& b) {
  std::string out;
  for (int v : b.options) out += (out.empty() ? "" : ", ") + std::to_string(v);
  return out;
}

// A text with its flag references filled from the story as it stands when the message is shown.
ByteString Converted(const ByteString& text, StoryRunner& runner) {
  TextFlagSource flags;
  ScriptVM& vm = runner.Vm();
  SaveRecord& live = runner.Live();
  SystemData& system = runner.System();
  flags.stringFlag = [&vm](int n) { return vm.Flags().String(n); };
  flags.localFlag = [&live](int n) { return live.NumericFlag(n); };
  flags.globalFlag = [&system](int n) { return system.GlobalFlag(n); };
  flags.unknownAlias = [](const ByteString&) {};
  return ConvertText(text, vm.Aliases(), flags);
}

// The same as the reader sees it: the markup taken out.
ByteString Shown(const ByteString& text, StoryRunner& runner) {
  return PlainMessage(Converted(text, runner));
}

}  // namespace

Replay ReplayRoute(StoryFiles& files, AssetCatalogue& assets, const std::vector<int>& values,
                   const ExploreOptions& options) {
  if (files.lineIndex.empty()) files.IndexLines();
  Replay out;
  StoryRunner runner(files, assets);
  runner.Start(options.start);
  StoryRecorder& rec = runner.Recorder();
  rec.recordTimeline = true;
  std::size_t next = 0;
  // States met since the last decision: meeting one again means the route goes round for ever.
  std::unordered_set<StateKey, StateKeyHash> since;
  for (std::uint64_t stops = 0;; ++stops) {
    if (stops >= kMaxStops) {
      out.error = "the route does not end within a million waits for the player";
      return out;
    }
    Stop stop = runner.Advance(options.stepCommandLimit);
    for (TimelineEvent& e : rec.timeline) {
      ReplayStep step;
      if (e.kind == TimelineEvent::kMessage) {
        const ByteString converted = Converted(e.text, runner);
        step.typing = TypingTimes(converted, runner.System().TextSpeed());
        e.text = PlainMessage(converted);
        e.speaker = Shown(e.speaker, runner);
      }
      step.line = files.LineOf(e.position);
      step.event = std::move(e);
      out.steps.push_back(std::move(step));
    }
    rec.timeline.clear();
    if (stop.kind == Stop::kEnding) {
      out.ok = true;
      out.ending = stop.ending;
      out.endPosition = stop.position;
      out.endLine = files.LineOf(stop.position);
      out.reason = stop.reason;
      if (next < values.size()) {
        out.ok = false;
        out.error = "the story ends at line " + std::to_string(out.endLine) + " after " +
                    std::to_string(next) + " of the path's " + std::to_string(values.size()) +
                    " decisions";
      }
      return out;
    }
    if (stop.kind == Stop::kYield) {
      if (!since.insert(runner.Key()).second) {
        out.error = "from line " + std::to_string(files.LineOf(stop.position)) +
                    " the route goes round for ever without a decision";
        return out;
      }
      continue;
    }
    const Branch& b = stop.branch;
    const int line = files.LineOf(b.position);
    if (next >= values.size()) {
      out.error = "the path ends before the story does: at line " + std::to_string(line) + " the " +
                  BranchKindName(b.kind) + " offers " + OptionList(b);
      return out;
    }
    const auto found = std::find(b.options.begin(), b.options.end(), values[next]);
    if (found == b.options.end()) {
      out.error = "decision " + std::to_string(next + 1) + " of the path is " +
                  std::to_string(values[next]) + ", but at line " + std::to_string(line) + " the " +
                  BranchKindName(b.kind) + " offers " + OptionList(b);
      return out;
    }
    const auto index = static_cast<std::size_t>(found - b.options.begin());
    ReplayStep step;
    step.kind = ReplayStep::kDecision;
    step.decision.kind = b.kind;
    step.decision.position = b.position;
    step.decision.line = line;
    step.decision.value = values[next];
    if (b.kind == BranchKind::kChoice) {
      step.decision.text = Shown(b.lines[index], runner);
      step.choiceCount = static_cast<int>(b.options.size());
    }
    if (b.kind == BranchKind::kEvent) step.areas = runner.Vm().Events();
    if (b.kind == BranchKind::kMovies || b.kind == BranchKind::kRandom)
      out.unscriptable.push_back(step.decision);
    out.steps.push_back(std::move(step));
    runner.Choose(b, index);
    ++next;
    since.clear();
  }
}

std::string ReadingText(const Replay& replay, const std::string& source) {
  std::ostringstream o;
  auto at = [&source](int line) { return line > 0 ? source + ":" + std::to_string(line) : source; };
  for (const ReplayStep& s : replay.steps) {
    if (s.kind == ReplayStep::kDecision) {
      const Decision& d = s.decision;
      o << at(d.line) << ": [" << BranchKindName(d.kind) << " " << d.value;
      if (!d.text.Empty()) o << " 「" << TerminalText(d.text) << "」";
      o << "]\n";
      continue;
    }
    const TimelineEvent& e = s.event;
    if (e.kind != TimelineEvent::kMessage) continue;
    // A speaker's line carries its own brackets: "ミナ「…」".
    o << at(s.line) << ": " << TerminalText(e.speaker) << TerminalText(e.text) << "\n";
  }
  o << at(replay.endLine) << ": [" << EndingKindName(replay.ending);
  if (!replay.reason.empty()) o << ": " << replay.reason;
  o << "]\n";
  return o.str();
}

}  // namespace kestra::routes

namespace kestra::routes {
namespace {

// Times on the engine's clock, in milliseconds. A headless run moves its clock only while the
// engine waits, so generous gaps cost little and keep clicks from landing before the screen
// that takes them is up.
constexpr int kNewGameAt = 7000;     // the logo and the warning have passed: the trial title
constexpr int kFirstStoryAt = 8000;  // the game screen is up
constexpr int kTypingMargin = 500;   // after a message is typed, before the click reads on
constexpr int kShotBeforeClick = 200;
constexpr int kAfterMessage = 300;
constexpr int kTransition = 2500;  // a picture effect runs inside the story's step
constexpr int kAfterClickWait = 500;
constexpr int kMovieClickAfter = 1000;
constexpr int kDecisionSettle = 1000;  // the choice, the map or the areas have come up
constexpr int kMapOpens = 2500;        // the map comes in with a transition
constexpr int kMapCloses = 2500;       // and the story's screen comes back with one
constexpr int kEndingShown = 5000;

struct Point {
  int x = 0;
  int y = 0;
};

bool Inside(const EventRecord& e, Point p) {
  const std::int32_t* v = e.values;
  return v[4] >= 0 && v[4] < InputState::kAreaCount && v[0] <= p.x && p.x < v[0] + v[2] &&
         v[1] <= p.y && p.y < v[1] + v[3];
}

// The rectangle an area number ends up with: the last EventSet for it wins.
const EventRecord* AreaOf(const std::vector<EventRecord>& areas, int number) {
  const EventRecord* found = nullptr;
  for (const EventRecord& e : areas)
    if (e.values[4] == number) found = &e;
  return found;
}

// A point a click on which reaches area `number`: inside it and inside no lower-numbered area
// (the hit test takes the lowest). False when every point of it is covered, or it has no size.
bool ClickPointFor(const std::vector<EventRecord>& areas, int number, Point& out) {
  const EventRecord* own = AreaOf(areas, number);
  if (!own || own->values[2] <= 0 || own->values[3] <= 0) return false;
  const std::int32_t* v = own->values;
  constexpr int kGrid = 9;
  for (int gy = 0; gy < kGrid; ++gy) {
    for (int gx = 0; gx < kGrid; ++gx) {
      // From the middle outwards.
      const int dx = (gx % 2 ? -1 : 1) * ((gx + 1) / 2);
      const int dy = (gy % 2 ? -1 : 1) * ((gy + 1) / 2);
      Point p{v[0] + v[2] / 2 + dx * v[2] / (kGrid + 1), v[1] + v[3] / 2 + dy * v[3] / (kGrid + 1)};
      if (p.x < 0 || p.y < 0 || p.x >= 800 || p.y >= 600 || !Inside(*own, p)) continue;
      bool covered = false;
      for (const EventRecord& e : areas) {
        const EventRecord* last = AreaOf(areas, e.values[4]);
        if (&e == last && e.values[4] < number && Inside(e, p)) covered = true;
      }
      if (!covered) {
        out = p;
        return true;
      }
    }
  }
  return false;
}

class ScriptWriter {
 public:
  explicit ScriptWriter(const std::string& source) : source(source) {}

  void Comment(const std::string& text) { o << "# " << text << "\n"; }
  void Click(Point p, const char* why = nullptr) {
    o << "at " << t << " click " << p.x << " " << p.y;
    if (why) o << "  # " << why;
    o << "\n";
  }
  void Key(const char* name) { o << "at " << t << " key " << name << "\n"; }
  void Shot(const char* name) { o << "at " << t << " shot " << name << "\n"; }
  void Quit() { o << "at " << t << " quit\n"; }
  std::string Line(int line) const {
    return line > 0 ? source + ":" + std::to_string(line) : source;
  }

  int t = 0;
  std::ostringstream o;

 private:
  std::string source;
};

}  // namespace

std::string InputScript(const Replay& replay, const std::string& source) {
  ScriptWriter w(source);
  w.Comment("The route " + PathValues([&] {
              RoutePath p;
              for (const ReplayStep& s : replay.steps)
                if (s.kind == ReplayStep::kDecision) p.push_back(s.decision);
              return p;
            }()) +
            " of " + source + ", ending: " + EndingKindName(replay.ending) + " at " +
            w.Line(replay.endLine) + ".");
  w.Comment(
      "Play it with: kestra --headless --game DIR --save-dir NEW --input THIS --shot-dir DIR");
  for (const Decision& d : replay.unscriptable)
    w.Comment("NOTE: at " + w.Line(d.line) + " the route takes " + BranchKindName(d.kind) + " " +
              std::to_string(d.value) + ", which no input can choose; the run may go elsewhere.");

  // Clicks that only read on land where no event area of the route lies, so that one arriving
  // early at the areas takes none of them; choice lines, the map's places and the menu bar are
  // clear of all of these.
  const Point candidates[] = {{400, 590}, {20, 590}, {780, 590}, {400, 5}, {20, 5}, {780, 5}};
  Point advance = candidates[0];
  bool spareSafe = false;
  for (const Point& p : candidates) {
    bool free = true;
    for (const ReplayStep& s : replay.steps)
      for (const EventRecord& e : s.areas) free = free && !Inside(e, p);
    if (free) {
      advance = p, spareSafe = true;
      break;
    }
  }
  int lastMessage = -1;
  for (std::size_t i = 0; i < replay.steps.size(); ++i)
    if (replay.steps[i].kind == ReplayStep::kEvent &&
        replay.steps[i].event.kind == TimelineEvent::kMessage)
      lastMessage = static_cast<int>(i);

  w.t = kNewGameAt;
  w.Click({400, 428}, "new game on the trial title");
  w.t = kFirstStoryAt;
  bool shotTaken = false;
  auto spare = [&] {
    // Spare clicks before a decision make up for a click a long effect swallowed; at the
    // decision itself they hit nothing.
    if (!spareSafe) return;
    w.Click(advance);
    w.t += 400;
    w.Click(advance);
  };
  for (std::size_t i = 0; i < replay.steps.size(); ++i) {
    const ReplayStep& s = replay.steps[i];
    if (s.kind == ReplayStep::kEvent) {
      const TimelineEvent& e = s.event;
      switch (e.kind) {
        case TimelineEvent::kMessage:
          // One click a message, once it is typed: a click on a message still being typed only
          // finishes it, so clicking after the typing keeps the script in step with the story.
          // A "@kw" inside takes a click of its own.
          for (std::size_t k = 0; k < s.typing.size(); ++k) {
            w.t += s.typing[k] + kTypingMargin;
            if (static_cast<int>(i) == lastMessage && k + 1 == s.typing.size()) {
              w.Shot("route-end.png");
              shotTaken = true;
              w.t += kShotBeforeClick;
            }
            w.Click(advance, k == 0 ? ("message at " + w.Line(s.line)).c_str() : nullptr);
          }
          w.t += kAfterMessage;
          break;
        case TimelineEvent::kWait:
          w.t += e.value + 100;
          break;
        case TimelineEvent::kClickWait:
          w.Click(advance, ("click wait at " + w.Line(s.line)).c_str());
          w.t += kAfterClickWait;
          break;
        case TimelineEvent::kMovieWait:
          w.t += kMovieClickAfter;
          w.Click(advance, ("movie at " + w.Line(s.line)).c_str());
          w.t += kAfterMessage;
          break;
        case TimelineEvent::kTransition:
          w.t += kTransition;
          break;
      }
      continue;
    }
    const Decision& d = s.decision;
    const std::string where = BranchKindName(d.kind) + std::string(" ") + std::to_string(d.value) +
                              " at " + w.Line(d.line);
    switch (d.kind) {
      case BranchKind::kChoice: {
        spare();
        w.t += kDecisionSettle;
        const int y = ChoiceDisplay::LineY(s.choiceCount, d.value - 1) + 14;
        w.Click({400, y}, where.c_str());
        w.t += kAfterMessage;
        break;
      }
      case BranchKind::kMap: {
        spare();
        w.t += kMapOpens;
        const RECT r = MapScene::AreaRect(d.value == 0 ? MapScene::kBack
                                                       : d.value + MapScene::kFirstPlace - 1);
        w.Click({(r.left + r.right) / 2, (r.top + r.bottom) / 2}, where.c_str());
        w.t += kMapCloses;
        break;
      }
      case BranchKind::kEvent: {
        spare();
        w.t += kDecisionSettle;
        Point p;
        if (ClickPointFor(s.areas, d.value, p)) {
          w.Click(p, where.c_str());
        } else {
          // No point of the area can be clicked: the arrow keys walk the areas in the order
          // the story declared them, Enter takes the one framed.
          w.Comment(where + ": by the keys");
          std::vector<int> order;
          for (const EventRecord& e : s.areas) {
            const int a = e.values[4];
            if (a >= 0 && a < InputState::kAreaCount &&
                std::find(order.begin(), order.end(), a) == order.end())
              order.push_back(a);
          }
          const auto at = std::find(order.begin(), order.end(), d.value) - order.begin();
          for (long k = 0; k <= at; ++k, w.t += 200) w.Key("RIGHT");
          w.Key("RETURN");
        }
        w.t += kAfterMessage;
        break;
      }
      case BranchKind::kMovies:
      case BranchKind::kRandom:
        w.Comment(where + ": not an input");
        break;
    }
  }
  if (!shotTaken) w.Shot("route-end.png");
  // A click a long effect swallowed on the way leaves the story a message behind: a few more
  // make up for it where the ending's screen ignores them (the trial title's buttons, event
  // areas and the map lie elsewhere). A new run from the start would take them as its own.
  if (replay.ending != EndingKind::kBackToTitle && spareSafe) {
    for (int k = 0; k < 3; ++k) {
      w.t += 1000;
      w.Click(advance);
    }
  }
  w.t += kEndingShown;
  w.Quit();
  return w.o.str();
}

}  // namespace kestra::routes
