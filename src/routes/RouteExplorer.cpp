// Breadth-first exploration of a story's states, and the report built from what it met.
#include "routes/RouteExplorer.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <unordered_map>

#include "routes/StoryRunner.h"
#include "script/CommandDecoder.h"
#include "vm/ScriptVM.h"

namespace kestra::routes {
namespace {

constexpr std::uint8_t kOpCgFull = 70;
constexpr std::uint8_t kOpFlagCg = 35;
constexpr std::uint8_t kOpVideoStart = 2;
constexpr std::uint8_t kOpVideoStartAnime = 3;
constexpr const char* kSystemLabelPrefix = "_SYSLABEL_";

bool IsMessage(std::uint8_t op) { return op >= 230 && op <= 233; }

// A state met on some route. The shortest way to it is kept as its parent link: the explorer
// goes breadth-first over decisions, so the first way found has the fewest.
struct Node {
  std::int32_t parent = -1;
  std::int32_t option = -1;  // the parent's option taken, when the parent is a branch
  std::uint32_t depth = 0;   // decisions from the start
  std::int32_t branch = -1;  // index into the branches, for a branch
  std::int32_t ending = -1;  // index into the endings met, for an ending
};

struct EndingMet {
  EndingKind kind;
  std::uint32_t position;
  std::string reason;
};

// Where something was first met: after `option` of node `node` (option -1: no decision there).
struct Witness {
  std::int32_t node = -1;
  std::int32_t option = -1;
};

class Explorer {
 public:
  Explorer(StoryFiles& files, AssetCatalogue& assets, const ExploreOptions& options)
      : files(files), options(options), runner(files, assets) {}

  RouteReport Run();

 private:
  struct Pending {
    std::uint32_t node;
    std::uint32_t option;
  };

  // Runs from the current state until the route meets a known state, a branch or an ending.
  void Segment(std::int32_t from, std::int32_t option);
  // The node for the runner's state, or -1 when it was met before (the edge is added then).
  std::int32_t Meet(const StateKey& key, std::int32_t from, std::int32_t option);
  void Collect(std::int32_t from, std::int32_t option);
  bool OverBudget();
  RoutePath PathTo(std::int32_t node, std::int32_t option) const;
  Decision DecisionAt(std::int32_t node, std::int32_t option) const;
  void CountRoutes(std::vector<std::uint64_t>& counts, std::vector<bool>& loopy) const;
  void Report(RouteReport& r);

  StoryFiles& files;
  ExploreOptions options;
  StoryRunner runner;

  std::vector<Node> nodes;
  std::unordered_map<StateKey, std::int32_t, StateKeyHash> seen;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> edges;
  std::vector<Branch> branches;
  std::unordered_map<std::int32_t, std::unique_ptr<StorySnapshot>> snapshots;
  std::deque<Pending> pending;
  std::vector<EndingMet> endingsMet;

  std::unordered_map<int, Witness> cgWitness;
  std::unordered_map<int, Witness> sceneWitness;
  std::map<std::pair<int, std::string>, Witness> missingWitness;
  bool stopped = false;
  std::string stopReason;
};

std::int32_t Explorer::Meet(const StateKey& key, std::int32_t from, std::int32_t option) {
  auto [it, added] = seen.try_emplace(key, static_cast<std::int32_t>(nodes.size()));
  if (from >= 0) edges.emplace_back(static_cast<std::uint32_t>(from), it->second);
  if (!added) return -1;
  Node n;
  n.parent = from;
  n.option = option;
  if (from >= 0) n.depth = nodes[static_cast<std::size_t>(from)].depth + (option >= 0 ? 1 : 0);
  nodes.push_back(n);
  return it->second;
}

void Explorer::Collect(std::int32_t from, std::int32_t option) {
  const Witness w{from, option};
  for (int k : runner.TakeUnlockedCgs()) cgWitness.try_emplace(k, w);
  for (int k : runner.TakeUnlockedScenes()) sceneWitness.try_emplace(k, w);
  const auto& missing = runner.Recorder().Missing();
  if (missing.size() != missingWitness.size())
    for (const auto& [key, m] : missing) missingWitness.try_emplace(key, w);
}

bool Explorer::OverBudget() {
  if (stopped) return true;
  if (nodes.size() >= options.maxStates) {
    stopped = true;
    stopReason = "stopped after " + std::to_string(nodes.size()) +
                 " distinct states (raise --max-states to go further)";
  } else if (runner.CommandsRun() >= options.totalCommandLimit) {
    stopped = true;
    stopReason = "stopped after " + std::to_string(runner.CommandsRun()) + " commands";
  }
  return stopped;
}

void Explorer::Segment(std::int32_t from, std::int32_t option) {
  while (!OverBudget()) {
    Stop stop = runner.Advance(options.stepCommandLimit);
    Collect(from, option);
    // A wait that follows the last one by necessity cannot be where two routes meet.
    if (stop.kind == Stop::kYield && !stop.mayJoin) continue;
    StateKey key = runner.Key();
    if (stop.kind == Stop::kEnding) {
      // The same state can end two ways only if the story differs, so the kind joins the key.
      key.b ^= 0x5EED0000ULL + static_cast<std::uint64_t>(stop.ending);
      const std::int32_t n = Meet(key, from, option);
      if (n < 0) return;
      nodes[static_cast<std::size_t>(n)].ending = static_cast<std::int32_t>(endingsMet.size());
      endingsMet.push_back({stop.ending, stop.position, stop.reason});
      return;
    }
    // The movie switch and random draws branch before their command runs, in the state the wait
    // before them left: the branch is a state of its own after that wait.
    if (stop.kind == Stop::kBranch &&
        (stop.branch.kind == BranchKind::kMovies || stop.branch.kind == BranchKind::kRandom))
      key.b ^= 0xB4A2C40000ULL;
    const std::int32_t n = Meet(key, from, option);
    if (n < 0) return;  // met before: everything from here on is known
    if (stop.kind == Stop::kBranch) {
      nodes[static_cast<std::size_t>(n)].branch = static_cast<std::int32_t>(branches.size());
      branches.push_back(stop.branch);
      snapshots[n] = std::make_unique<StorySnapshot>(runner.Capture());
      for (std::size_t i = 0; i < stop.branch.options.size(); ++i)
        pending.push_back({static_cast<std::uint32_t>(n), static_cast<std::uint32_t>(i)});
      return;
    }
    from = n;
    option = -1;
  }
}

Decision Explorer::DecisionAt(std::int32_t node, std::int32_t option) const {
  const Branch& b =
      branches[static_cast<std::size_t>(nodes[static_cast<std::size_t>(node)].branch)];
  Decision d;
  d.kind = b.kind;
  d.position = b.position;
  d.line = files.LineOf(b.position);
  d.value = b.options[static_cast<std::size_t>(option)];
  if (b.kind == BranchKind::kChoice) d.text = b.lines[static_cast<std::size_t>(option)];
  return d;
}

RoutePath Explorer::PathTo(std::int32_t node, std::int32_t option) const {
  RoutePath path;
  if (node >= 0 && option >= 0) path.push_back(DecisionAt(node, option));
  for (std::int32_t n = node; n >= 0;) {
    const Node& at = nodes[static_cast<std::size_t>(n)];
    if (at.parent >= 0 && at.option >= 0) path.push_back(DecisionAt(at.parent, at.option));
    n = at.parent;
  }
  std::reverse(path.begin(), path.end());
  return path;
}

// Routes into each state. `loopy`: a loop the player can go round lies on some way to it (on
// the full graph of states, the nodes a topological order never frees). `counts`: the paths
// from the start that never go round a loop, counted over the graph without the edges that
// close one (the back edges of a depth-first walk), saturating.
void Explorer::CountRoutes(std::vector<std::uint64_t>& counts, std::vector<bool>& loopy) const {
  const std::size_t n = nodes.size();
  std::vector<std::uint32_t> first(n + 1, 0);
  for (const auto& e : edges) ++first[e.first + 1];
  for (std::size_t i = 0; i < n; ++i) first[i + 1] += first[i];
  std::vector<std::uint32_t> targets(edges.size());
  std::vector<std::uint32_t> fill(first.begin(), first.end() - 1);
  for (const auto& e : edges) targets[fill[e.first]++] = e.second;

  auto order = [&](const std::vector<bool>& dropped, std::vector<std::uint64_t>* paths) {
    std::vector<std::uint32_t> indegree(n, 0);
    for (std::size_t k = 0; k < targets.size(); ++k)
      if (!dropped[k]) ++indegree[targets[k]];
    std::vector<bool> freed(n, false);
    std::vector<std::uint32_t> ready;
    if (paths) paths->assign(n, 0);
    if (n && paths) (*paths)[0] = 1;
    for (std::uint32_t i = 0; i < n; ++i)
      if (indegree[i] == 0) ready.push_back(i);
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    while (!ready.empty()) {
      const std::uint32_t at = ready.back();
      ready.pop_back();
      freed[at] = true;
      for (std::uint32_t k = first[at]; k < first[at + 1]; ++k) {
        if (dropped[k]) continue;
        const std::uint32_t to = targets[k];
        if (paths) {
          std::uint64_t& c = (*paths)[to];
          c = c > kMax - (*paths)[at] ? kMax : c + (*paths)[at];
        }
        if (--indegree[to] == 0) ready.push_back(to);
      }
    }
    return freed;
  };
  const std::vector<bool> none(targets.size(), false);
  const std::vector<bool> freed = order(none, nullptr);
  loopy.assign(n, false);
  for (std::size_t i = 0; i < n; ++i) loopy[i] = !freed[i];

  // Depth-first from the start, without recursion: an edge to a node still on the walk's stack
  // closes a loop.
  std::vector<bool> back(targets.size(), false);
  std::vector<std::uint8_t> colour(n, 0);                      // 0 unseen, 1 on the stack, 2 done
  std::vector<std::pair<std::uint32_t, std::uint32_t>> stack;  // node, next edge
  if (n) stack.emplace_back(0, first[0]), colour[0] = 1;
  while (!stack.empty()) {
    auto& [at, k] = stack.back();
    if (k == first[at + 1]) {
      colour[at] = 2;
      stack.pop_back();
      continue;
    }
    const std::uint32_t edge = k++;
    const std::uint32_t to = targets[edge];
    if (colour[to] == 1) {
      back[edge] = true;
    } else if (colour[to] == 0) {
      colour[to] = 1;
      stack.emplace_back(to, first[to]);
    }
  }
  order(back, &counts);
}

RouteReport Explorer::Run() {
  const auto started = std::chrono::steady_clock::now();
  runner.Start(options.start);
  Segment(-1, -1);
  while (!pending.empty() && !OverBudget()) {
    const Pending p = pending.front();
    pending.pop_front();
    const auto node = static_cast<std::int32_t>(p.node);
    const Branch& b = branches[static_cast<std::size_t>(nodes[p.node].branch)];
    auto snap = snapshots.find(node);
    runner.Restore(*snap->second);
    // The options of a branch wait next to each other: after the last, its state is not needed.
    if (p.option + 1 == b.options.size()) snapshots.erase(snap);
    runner.Choose(b, p.option);
    Segment(node, static_cast<std::int32_t>(p.option));
  }
  RouteReport r;
  r.complete = !stopped;
  r.stopReason = stopReason;
  r.states = nodes.size();
  r.branchPoints = branches.size();
  r.commands = runner.CommandsRun();
  Report(r);
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return r;
}

void Explorer::Report(RouteReport& r) {
  r.sourceName = files.sourceName;
  // Endings, grouped by how and where the story ends.
  std::vector<std::uint64_t> counts;
  std::vector<bool> loopy;
  CountRoutes(counts, loopy);
  std::map<std::pair<int, std::uint32_t>, std::size_t> byPlace;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const Node& node = nodes[i];
    if (node.ending < 0) continue;
    const EndingMet& met = endingsMet[static_cast<std::size_t>(node.ending)];
    const auto place = std::make_pair(static_cast<int>(met.kind), met.position);
    auto [it, added] = byPlace.try_emplace(place, r.endings.size());
    if (added) {
      EndingReport e;
      e.kind = met.kind;
      e.position = met.position;
      e.line = files.LineOf(met.position);
      e.reason = met.reason;
      e.path = PathTo(static_cast<std::int32_t>(i), -1);
      r.endings.push_back(std::move(e));
    }
    EndingReport& e = r.endings[it->second];
    e.loops = e.loops || loopy[i];
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    e.routes = e.routes > kMax - counts[i] ? kMax : e.routes + counts[i];
  }

  // What never ran: one pass over the command stream as the compiler laid it out.
  const std::vector<std::uint8_t>& bytes = files.scenario.commands;
  const std::vector<std::uint8_t>& reached = runner.Reached();
  const ScenarioTables& tables = files.scenario.tables;
  const std::uint32_t end = files.StreamEnd();
  std::set<int> lines, linesReached;
  std::map<int, std::uint32_t> cgCommands, sceneCommands;
  auto text = [&tables](const DecodedOperand& op) {
    return op.value >= 0 && op.value < static_cast<std::int64_t>(tables.texts.size())
               ? tables.texts[static_cast<std::size_t>(op.value)]
               : ByteString();
  };
  for (std::uint32_t pc = ScriptVM::kFirstCommand; pc < end;) {
    DecodedCommand c;
    if (!FindOpcode(bytes[pc]) || !DecodeCommand(bytes, pc, end, c)) {
      ++pc;
      continue;
    }
    const std::uint8_t op = c.info->opcode;
    // The end command the compiler closes every stream with is no line of the author's.
    if (op == kOpEnd && pc + c.length == end) break;
    const bool ran = reached[pc] != 0;
    const int line = files.LineOf(pc);
    if (line > 0) {
      lines.insert(line);
      if (ran) linesReached.insert(line);
    }
    if (IsMessage(op)) {
      ++r.messageCount;
      if (!ran) {
        UnreachedMessage m;
        m.position = pc;
        m.line = line;
        m.number = static_cast<int>(c.operands.back().value);
        if (op == 230 || op == 231) m.speaker = text(c.operands[op == 230 ? 1 : 0]);
        m.text = text(c.operands[c.operands.size() - 2]);
        r.unreachedMessages.push_back(std::move(m));
      }
    }
    if (!c.operands.empty()) {
      const DecodedOperand& first = c.operands[0];
      if (op == kOpFlagCg) cgCommands.try_emplace(static_cast<int>(first.value), pc);
      if (op == kOpVideoStart || op == kOpVideoStartAnime)
        sceneCommands.try_emplace(static_cast<int>(first.value), pc);
      if (op == kOpCgFull && first.kind == Operand::Picture) {
        const ByteString name = text(first);
        for (int k = 0; k < files.define.CgNameCount(); ++k)
          if (files.define.CgName(k) == name) cgCommands.try_emplace(k, pc);
      }
    }
    pc += c.length;
  }
  r.lineCount = static_cast<int>(lines.size());
  std::set_difference(lines.begin(), lines.end(), linesReached.begin(), linesReached.end(),
                      std::back_inserter(r.unreachedLines));

  for (std::size_t i = 0; i < tables.labelNames.size(); ++i) {
    const ByteString& name = tables.labelNames[i];
    // The compiler's own labels (if, select) say nothing the author wrote.
    if (name.View().starts_with(kSystemLabelPrefix)) continue;
    ++r.labelCount;
    const auto at = static_cast<std::uint32_t>(tables.labelOffsets[i]);
    if (at < reached.size() && reached[at]) continue;
    r.unreachedLabels.push_back({name, at, files.LabelLine(static_cast<int>(i))});
  }

  // Unlocks: every CG the define file names or a command unlocks by number, every replay scene
  // with a caption or a command that registers it.
  auto unlocks = [&](std::set<int> numbers, const std::map<int, std::uint32_t>& commands,
                     const std::unordered_map<int, Witness>& witness, bool cg) {
    for (const auto& [k, at] : commands) numbers.insert(k);
    std::vector<UnlockReport> out;
    for (int k : numbers) {
      UnlockReport u;
      u.number = k;
      u.name = cg ? files.define.CgName(k) : files.define.GetMemoryText(k).title;
      auto w = witness.find(k);
      u.unlocked = w != witness.end();
      if (u.unlocked) u.path = PathTo(w->second.node, w->second.option);
      auto c = commands.find(k);
      if (c != commands.end()) u.unlockedAt = c->second, u.line = files.LineOf(c->second);
      out.push_back(std::move(u));
    }
    return out;
  };
  std::set<int> cgNumbers, sceneNumbers;
  for (int k = 0; k < files.define.CgNameCount(); ++k) cgNumbers.insert(k);
  for (int k = 0; k < DefineTable::kMemoryTexts; ++k)
    if (!files.define.GetMemoryText(k).title.Empty()) sceneNumbers.insert(k);
  r.cgs = unlocks(cgNumbers, cgCommands, cgWitness, true);
  r.scenes = unlocks(sceneNumbers, sceneCommands, sceneWitness, false);

  for (const auto& [key, m] : runner.Recorder().Missing()) {
    MissingReport x;
    x.kind = m.kind;
    x.name = m.name;
    x.position = m.firstPosition;
    x.line = files.LineOf(m.firstPosition);
    x.commands = static_cast<int>(m.positions.size());
    auto w = missingWitness.find(key);
    if (w != missingWitness.end()) x.path = PathTo(w->second.node, w->second.option);
    r.missing.push_back(std::move(x));
  }
  std::sort(r.missing.begin(), r.missing.end(), [](const auto& a, const auto& b) {
    return std::tie(a.position, a.kind) < std::tie(b.position, b.kind);
  });
  for (const RuntimeNote& n : runner.Notes())
    r.notes.push_back({n.position, files.LineOf(n.position), n.text});
}

}  // namespace

RouteReport ExploreRoutes(StoryFiles& files, AssetCatalogue& assets,
                          const ExploreOptions& options) {
  if (files.lineIndex.empty()) files.IndexLines();
  Explorer explorer(files, assets, options);
  return explorer.Run();
}

bool FindLabel(const StoryFiles& files, const std::string& name, std::uint32_t& position) {
  const ScenarioTables& t = files.scenario.tables;
  for (std::size_t i = 0; i < t.labelNames.size(); ++i) {
    if (t.labelNames[i].CompareNoCase(name.c_str()) == 0) {
      position = static_cast<std::uint32_t>(t.labelOffsets[i]);
      return true;
    }
  }
  return false;
}

}  // namespace kestra::routes
