// Digests and snapshots of the story state that steers a story: flags, unlocks, position, gosubs.
#include "routes/StoryState.h"

#include <cstring>

#include "save/SaveRecord.h"
#include "save/SystemData.h"

namespace kestra::routes {
namespace {

// The flag blocks, word-aligned and each contiguous: the live record's numeric and string flags
// (with the string table's filler, which stays zero), then the system data's global flags, CG
// and replay unlocks. Nothing else in either block decides where the story goes: the stage,
// the music, the read marks and the settings only change what is shown and heard.
constexpr std::uint32_t kRecordBegin = save_record::kNumericFlags.offset;
constexpr std::uint32_t kRecordEnd = save_record::kAnimationsOn.offset;
constexpr std::uint32_t kSystemBegin = system_data::kGlobalFlags.offset;
constexpr std::uint32_t kSystemEnd = system_data::kSceneFlags.End();
constexpr std::uint32_t kRecordWords = (kRecordEnd - kRecordBegin) / 4;
static_assert(kRecordBegin % 4 == 0 && kRecordEnd % 4 == 0 && kSystemBegin % 4 == 0 &&
              kSystemEnd % 4 == 0);
static_assert(save_record::kStringFlags.offset == save_record::kNumericFlags.End());
static_assert(system_data::kCgFlags.offset == system_data::kGlobalFlags.End() &&
              system_data::kSceneFlags.offset == system_data::kCgFlags.End());

std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ULL;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBULL;
  x ^= x >> 31;
  return x;
}

std::uint64_t Rotl(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

struct Digest {
  std::uint64_t a = 0x243F6A8885A308D3ULL;
  std::uint64_t b = 0x13198A2E03707344ULL;
  void Add(std::uint64_t x) {
    a = Rotl(a, 23) ^ Mix(x + 0x9E3779B97F4A7C15ULL);
    b = Rotl(b, 41) + Mix(x ^ 0xC2B2AE3D27D4EB4FULL);
  }
  void AddBytes(std::string_view s) {
    Add(s.size());
    std::uint64_t word = 0;
    int n = 0;
    for (unsigned char c : s) {
      word = (word << 8) | c;
      if (++n == 8) Add(word), word = 0, n = 0;
    }
    if (n) Add(word);
  }
};

// Calls visit(word index, word) for every non-zero word of bytes[begin, end), numbering from
// `first`. Flag blocks are mostly zero, so 64 bytes are tested at once (the compiler turns the
// OR of eight words into vector code) and only blocks with something in them are looked into.
template <typename Visit>
void NonZeroWords(const std::uint8_t* bytes, std::uint32_t begin, std::uint32_t end,
                  std::uint32_t first, Visit&& visit) {
  auto each = [&](std::uint32_t from, std::uint32_t to) {
    for (std::uint32_t at = from; at < to; at += 4) {
      std::uint32_t w;
      std::memcpy(&w, bytes + at, 4);
      if (w) visit(first + (at - begin) / 4, w);
    }
  };
  std::uint32_t at = begin;
  for (; at + 64 <= end; at += 64) {
    std::uint64_t q[8];
    std::memcpy(q, bytes + at, 64);
    std::uint64_t any = 0;
    for (std::uint64_t v : q) any |= v;
    if (any) each(at, at + 64);
  }
  each(at, end);
}

template <typename Visit>
void FlagWords(const StoryParts& p, Visit&& visit) {
  NonZeroWords(p.live->Data(), kRecordBegin, kRecordEnd, 0, visit);
  NonZeroWords(p.system->Data(), kSystemBegin, kSystemEnd, kRecordWords, visit);
}

std::uint32_t GosubDepth(const SaveRecord& live) {
  const std::uint32_t depth = live.Fields().GetU(save_record::kGosubDepth);
  return depth <= save_record::kGosubStack.Count() ? depth : save_record::kGosubStack.Count();
}

}  // namespace

StateKey KeyOf(const StoryParts& p) {
  Digest d;
  d.Add(p.vm->Position());
  const std::uint32_t depth = GosubDepth(*p.live);
  d.Add(depth);
  for (std::uint32_t i = 0; i < depth; ++i)
    d.Add(p.live->Fields().GetU(save_record::kGosubStack, i));
  auto add = [&d](std::uint32_t index, std::uint32_t word) {
    d.Add((static_cast<std::uint64_t>(index) << 32) | word);
  };
  NonZeroWords(p.live->Data(), kRecordBegin, save_record::kNumericFlags.End(), 0, add);
  NonZeroWords(p.system->Data(), kSystemBegin, kSystemEnd, kRecordWords, add);
  // A string flag is read as the text up to its terminator, and every write zeroes the rest of
  // its entry: those texts are all a story can tell apart in the string block, and far fewer
  // bytes than the block (the digest is most of an explorer's time).
  const std::uint8_t* strings = p.live->Data() + save_record::kStringFlags.offset;
  const std::uint32_t stride = save_record::kStringFlags.stride;
  for (std::uint32_t n = 0; n < save_record::kStringFlags.Count(); ++n) {
    const char* text = reinterpret_cast<const char*>(strings + n * stride);
    if (!*text) continue;
    d.Add(0x5354520000000000ULL | n);
    d.AddBytes(std::string_view(text, strnlen(text, stride)));
  }
  const std::vector<EventRecord>& events = p.vm->Events();
  d.Add(events.size());
  for (const EventRecord& e : events)
    for (std::int32_t v : e.values) d.Add(static_cast<std::uint32_t>(v));
  const int aliasCount = p.aliases->Count();
  d.Add(static_cast<std::uint64_t>(aliasCount));
  for (int i = p.baseAliases; i < aliasCount; ++i) {
    d.AddBytes(p.aliases->At(i).name.View());
    d.AddBytes(p.aliases->At(i).replacement.View());
  }
  return StateKey{d.a, d.b};
}

StorySnapshot StorySnapshot::Capture(const StoryParts& p) {
  StorySnapshot s;
  s.pc = p.vm->Position();
  FlagWords(p,
            [&s](std::uint32_t index, std::uint32_t word) { s.words.emplace_back(index, word); });
  // The gosub stack as two words of its own, after the flag words' numbering.
  const std::uint32_t depth = GosubDepth(*p.live);
  s.gosub.assign(1, depth);
  for (std::uint32_t i = 0; i < depth; ++i)
    s.gosub.push_back(p.live->Fields().GetU(save_record::kGosubStack, i));
  s.events = p.vm->Events();
  for (int i = p.baseAliases; i < p.aliases->Count(); ++i)
    s.addedAliases.push_back(p.aliases->At(i));
  return s;
}

void StorySnapshot::Restore(const StoryParts& p) const {
  std::uint8_t* record = p.live->Data();
  std::uint8_t* system = p.system->Data();
  std::memset(record + kRecordBegin, 0, kRecordEnd - kRecordBegin);
  std::memset(system + kSystemBegin, 0, kSystemEnd - kSystemBegin);
  for (const auto& [index, word] : words) {
    std::uint8_t* at = index < kRecordWords ? record + kRecordBegin + 4 * index
                                            : system + kSystemBegin + 4 * (index - kRecordWords);
    std::memcpy(at, &word, 4);
  }
  FieldBlock f = p.live->Fields();
  const std::uint32_t depth = gosub.empty() ? 0 : gosub[0];
  f.SetU(save_record::kGosubDepth, 0, depth);
  for (std::uint32_t i = 0; i < depth && i + 1 < gosub.size(); ++i)
    f.SetU(save_record::kGosubStack, i, gosub[i + 1]);

  p.vm->ClearEvents();
  for (const EventRecord& e : events) p.vm->AddEvent(e);

  // The define file's aliases stay; the script's own are put back only when they differ.
  AliasTable& table = *p.aliases;
  bool same = table.Count() == p.baseAliases + static_cast<int>(addedAliases.size());
  for (std::size_t i = 0; same && i < addedAliases.size(); ++i) {
    const AliasTable::Entry& e = table.At(p.baseAliases + static_cast<int>(i));
    same = e.name == addedAliases[i].name && e.replacement == addedAliases[i].replacement;
  }
  if (!same) {
    std::vector<AliasTable::Entry> base;
    for (int i = 0; i < p.baseAliases && i < table.Count(); ++i) base.push_back(table.At(i));
    table.Clear();
    for (const AliasTable::Entry& e : base) table.AddAlias(e.name, e.replacement);
    for (const AliasTable::Entry& e : addedAliases) table.AddAlias(e.name, e.replacement);
  }

  p.vm->ClearFault();
  p.vm->SetPosition(pc);
}

std::size_t StorySnapshot::Bytes() const {
  return sizeof(*this) + words.capacity() * sizeof(words[0]) + gosub.capacity() * 4 +
         events.capacity() * sizeof(EventRecord) +
         addedAliases.capacity() * sizeof(AliasTable::Entry);
}

}  // namespace kestra::routes
