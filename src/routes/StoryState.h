// The part of a running story that decides where it goes next: the position, the gosub stack,
// every numeric and string flag, the CG and replay unlocks, the event areas and the aliases the
// script added. Two states equal here play on identically, so an explorer meets each once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "script/AliasTable.h"
#include "vm/ScriptVM.h"

namespace kestra {
class SaveRecord;
class SystemData;
}  // namespace kestra

namespace kestra::routes {

// A 128-bit digest of a state; equal digests are taken as equal states (the chance that two of
// a million different states collide is far below one in 10^25).
struct StateKey {
  std::uint64_t a = 0;
  std::uint64_t b = 0;
  bool operator==(const StateKey&) const = default;
};

struct StateKeyHash {
  std::size_t operator()(const StateKey& k) const { return static_cast<std::size_t>(k.a ^ k.b); }
};

// What the story state lives in: the interpreter, the live record, the system data and the
// alias table it reads. `baseAliases` is how many aliases the define file brought; the ones after
// them were added by the script.
struct StoryParts {
  ScriptVM* vm = nullptr;
  SaveRecord* live = nullptr;
  SystemData* system = nullptr;
  AliasTable* aliases = nullptr;
  int baseAliases = 0;
};

StateKey KeyOf(const StoryParts& parts);

// A state kept to come back to (a branch with options still to try). Only the non-zero words of
// the flag blocks are kept, so a snapshot costs bytes in proportion to the flags a story uses.
class StorySnapshot {
 public:
  static StorySnapshot Capture(const StoryParts& parts);
  // Puts the state back: everything KeyOf reads is as it was at Capture, and a fault is cleared.
  void Restore(const StoryParts& parts) const;
  std::size_t Bytes() const;

 private:
  std::uint32_t pc = 0;
  // (offset within the joined blocks / 4, word) for each non-zero word.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> words;
  std::vector<std::uint32_t> gosub;  // the depth, then that many return positions
  std::vector<EventRecord> events;
  std::vector<AliasTable::Entry> addedAliases;
};

}  // namespace kestra::routes
