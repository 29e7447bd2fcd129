// Reader and builder of the ".pck" pack archives: an index of named members followed by their
// bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "res/MemoryFile.h"
#include "res/NamedFile.h"

namespace kestra {

// File layout, all integers unsigned 32-bit little-endian:
//   N (at least 1), N entries of {key, offset from the start of the file, size}, then N
//   NUL-terminated Shift-JIS names (at most 259 bytes each) in the same order, then the members'
//   bytes. The builder stores members contiguously in index order from the end of the names (H);
//   a reader relies only on each entry's offset and size.
struct PackEntry {
  std::uint32_t key = 0;  // chosen by the builder; lookups by name ignore it
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
};

enum class PackState : std::int32_t { kReading = 0, kBuilding = 1, kWriting = 2 };

// Reading: Open loads the index once; members are then fetched whole by name (pictures) or located
// by EntryByName so a streaming reader can read them itself (sounds). No handle is held between
// reads: every member read opens and closes the archive.
//
// Building: BeginBuild, AddFileMember / AddMemoryMember any number of times, FinishIndex (writes
// the index), then WriteNextMember until it returns 18, or Build for all of it.
//
// Member names match without regard to ASCII case; the second byte of a Shift-JIS character is
// compared exactly, so two different kana never match. The first of several equal names wins.
class PackArchive : public NamedFile {
 public:
  static constexpr std::uint32_t kEntrySize = 12;
  static constexpr std::uint32_t kMaxMemberName = 259;

  PackArchive() = default;
  ~PackArchive() override;

  // ---- Tables ----
  void ClearTables();
  // 2 for n = 0, 4 when the tables cannot be allocated; state becomes reading.
  FileResult AllocateTables(std::uint32_t n);
  // Adds n slots to each table: 2 for n = 0, 5 without tables, 4 (tables unchanged) on failure.
  FileResult GrowTables(std::uint32_t n);
  void Reset();

  // ---- Reading ----
  // Reset, remember the path, read the index. A failed open leaves no entries.
  FileResult Open(const char* path);
  // Reads the index of the archive at Name(). A damaged index (a count the file cannot hold,
  // entries or names cut short, a name over 259 bytes) is refused with 4 and leaves no entries.
  FileResult ReadIndex();
  // The same from an image of the archive's start held in memory (at least the whole index).
  FileResult LoadIndex(const std::uint8_t* data, std::size_t size);

  // Index of the first member with that name (ignoring ASCII case) or key; -1 if none.
  int FindByName(const char* name) const;
  int FindByKey(std::uint32_t key) const;
  // 9 without an index, 3 for a null argument, 13 when not found.
  FileResult EntryByName(const char* name, PackEntry* entry) const;
  FileResult EntryByKey(std::uint32_t key, PackEntry* entry) const;
  // Reads member index's bytes into buffer (which holds its size). 14 when the member lies beyond
  // the end of the archive file, so a damaged entry never yields a half-filled buffer.
  FileResult ReadMember(std::uint32_t index, void* buffer);
  // Allocates file to the member's size and reads the member into it. 5 without an index, 3 for
  // a null file or a member of size 0, 13 when not found.
  FileResult ReadByNameInto(const char* name, MemoryFile* file);
  FileResult ReadByKeyInto(std::uint32_t key, MemoryFile* file);
  // Reads into a caller's buffer of room bytes: too small is 1 by name, 6 by key.
  FileResult ReadByName(const char* name, void* buffer, std::uint32_t room);
  FileResult ReadByKey(std::uint32_t key, void* buffer, std::uint32_t room);

  // ---- Building ----
  FileResult BeginBuild(std::uint32_t n);
  // 17 unless building, 5 without tables; grows the tables by 100 when they are full.
  FileResult EnsureRoom();
  // Appends an index entry: 3 for null, 8 for a name over 259 bytes, 7 when the members would
  // no longer fit in 32-bit offsets.
  FileResult AddEntry(const char* name, std::uint32_t key, std::uint32_t size);
  // A member copied from a memory file (its whole block).
  FileResult AddMemoryMember(const char* name, const MemoryFile* file, std::uint32_t key = 0);
  // A member read from a file when it is written; its name is the path's last component.
  FileResult AddFileMember(const char* path, std::uint32_t key = 0);
  // The same under a name of the caller's choosing (the tools give Shift-JIS names to files
  // whose names on disk are UTF-8).
  FileResult AddFileMemberAs(const char* path, const char* name, std::uint32_t key = 0);
  // Creates the archive at path and writes the index: 17 unless building, 5 without members.
  FileResult FinishIndex(const char* path);
  // Appends the next member's bytes: 17 unless writing, 18 when all are written. Reports the
  // members written so far and the percentage done. 14 when a file member's size changed since it
  // was added (the index would lie about it).
  FileResult WriteNextMember(std::uint32_t* written, std::uint32_t* done);
  FileResult Build(const char* path);

  // ---- Queries ----
  PackState State() const { return state; }
  std::uint32_t Count() const { return count; }
  std::uint32_t TableCapacity() const { return capacity; }
  // Name and entry of member i (i < Count()).
  const char* MemberName(std::uint32_t i) const { return names[i].c_str(); }
  const PackEntry& Entry(std::uint32_t i) const { return entries[i]; }

 private:
  FileResult WriteIndex();
  // 14 when member index lies beyond the end of the archive file: checked before a block of the
  // member's size is allocated, so a damaged entry cannot ask for gigabytes.
  FileResult CheckMemberFits(std::uint32_t index) const;
  bool HasIndex() const { return count > 0 && !names.empty() && !entries.empty(); }

  PackState state = PackState::kReading;
  std::uint32_t capacity = 0;
  std::uint32_t count = 0;
  std::uint32_t nextMember = 0;
  std::vector<std::unique_ptr<MemoryFile>> memberBuffers;
  std::vector<std::string> sourcePaths;
  std::vector<std::string> names;
  std::vector<PackEntry> entries;
};

}  // namespace kestra
