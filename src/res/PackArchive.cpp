// PackArchive: index tables, the hardened index reader, lookups, member reads and the builder.
#include "res/PackArchive.h"

#include <cstring>
#include <new>

#include "platform/FileSystem.h"
#include "res/ByteString.h"

namespace kestra {
namespace {

// Reads and builds packs laid out as a little-endian member count, fixed-size entries,
// NUL-terminated names and then the member bytes. Open loads the index into memory; each member
// read then opens the file, seeks, reads and closes. A build runs BeginBuild, the Add methods,
// FinishIndex and one WriteNextMember per member, with state refusing later steps out of turn. The
// tables run parallel: slot i of each describes member i, and the first count of capacity slots
// are in use. Offsets count from the end of the index until WriteIndex makes them absolute.
std::uint32_t Load32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}

// Lowest byte first whatever the host's order: 0x01020304 is stored as 04 03 02 01, which Load32
// turns back.
void Store32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}

// Independent of the locale, and bytes above 0x7F pass unchanged.
unsigned char AsciiLower(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

// ASCII letters compare without case; both bytes of a Shift-JIS character compare exactly, since
// a trail byte in the letter range (0x41..0x7A) belongs to a kana or kanji, not to a letter.
bool MemberNameEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto ca = static_cast<unsigned char>(a[i]);
    auto cb = static_cast<unsigned char>(b[i]);
    if (IsSjisLeadByte(ca)) {
      if (ca != cb) return false;
      // A lead byte that ends the name has no partner, so nothing is read past the end.
      if (i + 1 < a.size()) {
        ++i;
        if (a[i] != b[i]) return false;
      }
      continue;
    }
    if (AsciiLower(ca) != AsciiLower(cb)) return false;
  }
  return true;
}

// Smallest archive that can hold n members: the count, n entries and n one-byte (empty) names.
std::uint64_t MinimumIndexSize(std::uint64_t n) { return 4 + n * (PackArchive::kEntrySize + 1); }

}  // namespace

PackArchive::~PackArchive() {
  ClearTables();
  FileStream::Close();
}

// ---- Tables ------------------------------------------------------------------------------------

void PackArchive::ClearTables() {
  // clear alone would keep the vectors' memory; shrink_to_fit asks for its release. state and
  // nextMember are left alone, which is why Reset sets them itself.
  memberBuffers.clear();
  memberBuffers.shrink_to_fit();
  sourcePaths.clear();
  sourcePaths.shrink_to_fit();
  names.clear();
  names.shrink_to_fit();
  entries.clear();
  entries.shrink_to_fit();
  capacity = 0;
  count = 0;
}

FileResult PackArchive::AllocateTables(std::uint32_t n) {
  // Returns before ClearTables, so a zero request leaves the existing tables in place.
  if (n == 0) return FileResult::kZeroLength;
  ClearTables();
  try {
    memberBuffers.resize(n);
    sourcePaths.resize(n);
    names.resize(n);
    entries.resize(n);
  } catch (const std::bad_alloc&) {
    // Some tables may already have grown when a later one failed; clearing brings them back to
    // equal length.
    ClearTables();
    return FileResult::kOutOfMemory;
  }
  capacity = n;
  state = PackState::kReading;
  return FileResult::kOk;
}

FileResult PackArchive::GrowTables(std::uint32_t n) {
  if (n == 0) return FileResult::kZeroLength;
  if (capacity == 0) return FileResult::kNoEntries;
  // Tests the room left instead of the sum, which could wrap.
  if (n > 0xFFFFFFFFu - capacity) return FileResult::kOutOfMemory;
  std::uint32_t grown = capacity + n;
  // Grow into fresh tables first, so a failure leaves the old ones as they were.
  try {
    // These four lines make the allocations. The string and pointer moves below do not throw, so
    // bad_alloc comes before anything has left the old tables.
    std::vector<std::unique_ptr<MemoryFile>> b(grown);
    std::vector<std::string> p(grown);
    std::vector<std::string> nm(grown);
    std::vector<PackEntry> e(grown);
    for (std::uint32_t i = 0; i < capacity; ++i) {
      b[i] = std::move(memberBuffers[i]);
      p[i] = std::move(sourcePaths[i]);
      nm[i] = std::move(names[i]);
      e[i] = entries[i];
    }
    memberBuffers = std::move(b);
    sourcePaths = std::move(p);
    names = std::move(nm);
    entries = std::move(e);
  } catch (const std::bad_alloc&) {
    return FileResult::kOutOfMemory;
  }
  capacity = grown;
  return FileResult::kOk;
}

void PackArchive::Reset() {
  Close();
  state = PackState::kReading;
  nextMember = 0;
  ClearTables();
}

// ---- Reading -----------------------------------------------------------------------------------

FileResult PackArchive::Open(const char* path) {
  Reset();
  FileResult r = SetName(path);
  if (Failed(r)) return r;
  return ReadIndex();
}

// Parses an index image held in memory. Bytes after the last name are ignored, so ReadIndex may
// pass a buffer that runs on into member data. count is set last, and each failure leaves it 0, so
// lookups never see a half-read index.
FileResult PackArchive::LoadIndex(const std::uint8_t* data, std::size_t size) {
  ClearTables();
  if (!data) return FileResult::kNullArgument;
  if (size < 4) return FileResult::kIndexIncomplete;
  std::uint32_t n = Load32(data);
  if (n == 0) return FileResult::kZeroLength;
  // Refuse a count the bytes cannot hold before allocating anything for it.
  if (MinimumIndexSize(n) > size) return FileResult::kIndexIncomplete;
  FileResult r = AllocateTables(n);
  if (Failed(r)) return r;
  const std::uint8_t* p = data + 4;
  for (std::uint32_t i = 0; i < n; ++i, p += kEntrySize) {
    entries[i].key = Load32(p);
    entries[i].offset = Load32(p + 4);
    entries[i].size = Load32(p + 8);
  }
  std::size_t pos = 4 + std::size_t{n} * kEntrySize;
  try {
    for (std::uint32_t i = 0; i < n; ++i) {
      // Cannot wrap: the size check above covers the entries, and each NUL is found within left,
      // so pos never passes size.
      std::size_t left = size - pos;
      // One byte more than the longest name, to leave room for its NUL. With nothing left, the
      // search finds no NUL and the index counts as incomplete.
      std::size_t limit = left < kMaxMemberName + 1 ? left : kMaxMemberName + 1;
      const void* nul = std::memchr(data + pos, 0, limit);
      if (!nul) {
        ClearTables();
        return FileResult::kIndexIncomplete;  // cut short, or a name too long to be ours
      }
      std::size_t len = static_cast<const std::uint8_t*>(nul) - (data + pos);
      names[i].assign(reinterpret_cast<const char*>(data + pos), len);
      pos += len + 1;
    }
  } catch (const std::bad_alloc&) {
    ClearTables();
    return FileResult::kOutOfMemory;
  }
  count = n;
  return FileResult::kOk;
}

// Gathers the count, entries and names into one image and leaves the parsing to LoadIndex, so the
// file is already closed when the tables are filled.
FileResult PackArchive::ReadIndex() {
  ClearTables();
  FileResult r = OpenRead(Name());
  if (Failed(r)) return r;
  std::uint64_t fileSize = Size();
  std::uint8_t head[4];
  r = Read(head, 4);
  // A short read is kOk, so the position decides: a 3-byte file stops at 3 and is refused.
  if (Ok(r) && Tell() < 4) r = FileResult::kIndexIncomplete;
  std::vector<std::uint8_t> image;
  if (Ok(r)) {
    std::uint32_t n = Load32(head);
    if (n == 0) {
      r = FileResult::kZeroLength;
    } else if (MinimumIndexSize(n) > fileSize) {
      r = FileResult::kIndexIncomplete;
    } else {
      // The entries in one read, then the names in chunks until n NULs have come in. Neither can
      // outgrow the file, whose size bounds n above.
      std::uint64_t entryBytes = std::uint64_t{n} * kEntrySize;
      // Caps the name loop when NULs are scarce. It is tested before each chunk, so the last read
      // may go somewhat past it.
      std::uint64_t nameLimit = std::uint64_t{n} * (kMaxMemberName + 1);
      try {
        image.resize(4 + entryBytes);
      } catch (const std::bad_alloc&) {
        r = FileResult::kOutOfMemory;
      }
      if (Ok(r)) {
        std::memcpy(image.data(), head, 4);
        std::uint32_t before = Tell();
        r = Read(image.data() + 4, static_cast<std::uint32_t>(entryBytes));
        if (Ok(r) && Tell() - before < entryBytes) r = FileResult::kIndexIncomplete;
      }
      std::uint32_t nulsSeen = 0;
      std::uint64_t nameBytes = 0;
      constexpr std::uint32_t kChunk = 64 * 1024;
      // Reaching the end of the file early is no error here; LoadIndex finds the missing NUL and
      // reports it.
      while (Ok(r) && nulsSeen < n && nameBytes < nameLimit && !IsEof()) {
        std::size_t at = image.size();
        try {
          image.resize(at + kChunk);
        } catch (const std::bad_alloc&) {
          r = FileResult::kOutOfMemory;
          break;
        }
        std::uint32_t before = Tell();
        r = Read(image.data() + at, kChunk);
        std::uint32_t got = Ok(r) ? Tell() - before : 0;
        // Trimmed to what arrived, because resize filled the chunk with zeros that would otherwise
        // pass for the ends of empty names.
        image.resize(at + got);
        // Zeros in member data at the tail of a chunk count as well. That does not matter: the
        // first n NULs are the name ends, so once n are seen the names are complete.
        for (std::uint32_t k = 0; k < got; ++k) nulsSeen += image[at + k] == 0;
        nameBytes += got;
      }
    }
  }
  FileResult closed = Close();
  if (Failed(r)) return r;
  r = LoadIndex(image.data(), image.size());
  return Failed(r) ? r : closed;
}

// A linear search over the used slots; among duplicate names the one added first wins. FindByKey
// treats duplicate keys the same way.
int PackArchive::FindByName(const char* name) const {
  if (!name) return -1;
  std::string_view wanted(name);
  for (std::uint32_t i = 0; i < count; ++i) {
    if (MemberNameEquals(names[i], wanted)) return static_cast<int>(i);
  }
  return -1;
}

int PackArchive::FindByKey(std::uint32_t key) const {
  for (std::uint32_t i = 0; i < count; ++i) {
    if (entries[i].key == key) return static_cast<int>(i);
  }
  return -1;
}

FileResult PackArchive::EntryByName(const char* name, PackEntry* entry) const {
  if (!HasIndex()) return FileResult::kIndexNotLoaded;
  if (!entry || !name) return FileResult::kNullArgument;
  int i = FindByName(name);
  if (i < 0) return FileResult::kNotFound;
  *entry = entries[i];
  return FileResult::kOk;
}

FileResult PackArchive::EntryByKey(std::uint32_t key, PackEntry* entry) const {
  if (count == 0 || entries.empty()) return FileResult::kIndexNotLoaded;
  if (!entry) return FileResult::kNullArgument;
  int i = FindByKey(key);
  if (i < 0) return FileResult::kNotFound;
  *entry = entries[i];
  return FileResult::kOk;
}

// Runs before the ReadBy...Into methods allocate, so an entry that claims more bytes than the
// archive has is refused without asking for that much memory.
FileResult PackArchive::CheckMemberFits(std::uint32_t index) const {
  FileInfo info = QueryFileInfo(Name() ? Name() : "");
  if (!info.exists || info.isDirectory) return FileResult::kOpenFailed;
  const PackEntry& e = entries[index];
  // Added in 64 bits: offset 0xFFFFFFF0 with size 0x20 gives 0x100000010, where 32 bits would wrap
  // to 0x10 and pass.
  if (std::uint64_t{e.offset} + e.size > info.size) return FileResult::kIoFailed;
  return FileResult::kOk;
}

// buffer must have room for the entry's full size; the callers arrange that, by allocating or by
// checking room.
FileResult PackArchive::ReadMember(std::uint32_t index, void* buffer) {
  if (index >= count) return FileResult::kNotFound;
  if (!buffer) return FileResult::kNullArgument;
  const PackEntry& e = entries[index];
  FileResult r = OpenRead(Name());
  if (Failed(r)) return r;
  // Checked on the open file, since ReadByName and ReadByKey come here without CheckMemberFits and
  // the file may have changed since an earlier check.
  if (std::uint64_t{e.offset} + e.size > Size()) {
    Close();
    return FileResult::kIoFailed;
  }
  r = Seek(e.offset);
  if (Ok(r)) {
    r = Read(buffer, e.size);
    // A short read is kOk, so the distance moved from the offset must equal the size.
    if (Ok(r) && Tell() - e.offset != e.size) r = FileResult::kIoFailed;
  }
  FileResult closed = Close();
  return Failed(r) ? r : closed;
}

FileResult PackArchive::ReadByNameInto(const char* name, MemoryFile* file) {
  if (!HasIndex()) return FileResult::kNoEntries;
  if (!file || !name) return FileResult::kNullArgument;
  int i = FindByName(name);
  if (i < 0) return FileResult::kNotFound;
  FileResult r = CheckMemberFits(static_cast<std::uint32_t>(i));
  if (Failed(r)) return r;
  file->Allocate(entries[i].size);
  if (entries[i].size > 0 && !file->Data()) return FileResult::kOutOfMemory;
  return ReadMember(static_cast<std::uint32_t>(i), file->Data());
}

FileResult PackArchive::ReadByKeyInto(std::uint32_t key, MemoryFile* file) {
  if (!HasIndex()) return FileResult::kNoEntries;
  if (!file) return FileResult::kNullArgument;
  int i = FindByKey(key);
  if (i < 0) return FileResult::kNotFound;
  FileResult r = CheckMemberFits(static_cast<std::uint32_t>(i));
  if (Failed(r)) return r;
  file->Allocate(entries[i].size);
  if (entries[i].size > 0 && !file->Data()) return FileResult::kOutOfMemory;
  return ReadMember(static_cast<std::uint32_t>(i), file->Data());
}

FileResult PackArchive::ReadByName(const char* name, void* buffer, std::uint32_t room) {
  if (!HasIndex()) return FileResult::kNoEntries;
  if (!buffer || !name) return FileResult::kNullArgument;
  int i = FindByName(name);
  if (i < 0) return FileResult::kNotFound;
  // Refused before the file is opened, so a buffer that is too small stays untouched. The code
  // differs from the one ReadByKey gives.
  if (room < entries[i].size) return FileResult::kDestinationTooSmallByName;
  return ReadMember(static_cast<std::uint32_t>(i), buffer);
}

FileResult PackArchive::ReadByKey(std::uint32_t key, void* buffer, std::uint32_t room) {
  if (!HasIndex()) return FileResult::kNoEntries;
  if (!buffer) return FileResult::kNullArgument;
  int i = FindByKey(key);
  if (i < 0) return FileResult::kNotFound;
  if (room < entries[i].size) return FileResult::kDestinationTooSmallByKey;
  return ReadMember(static_cast<std::uint32_t>(i), buffer);
}

// ---- Building ----------------------------------------------------------------------------------

FileResult PackArchive::BeginBuild(std::uint32_t n) {
  FileResult r = AllocateTables(n);
  // Set after AllocateTables, which itself puts state to kReading. n is only a first guess, since
  // EnsureRoom grows the tables.
  if (Ok(r)) state = PackState::kBuilding;
  return r;
}

FileResult PackArchive::EnsureRoom() {
  if (state != PackState::kBuilding) return FileResult::kWrongState;
  if (capacity == 0) return FileResult::kNoEntries;
  // Full tables grow by 100 slots: 10 members in 10 slots make the capacity 110.
  if (count >= capacity) return GrowTables(100);
  return FileResult::kOk;
}

FileResult PackArchive::AddEntry(const char* name, std::uint32_t key, std::uint32_t size) {
  if (!name) return FileResult::kNullArgument;
  if (count >= capacity) return FileResult::kNoEntries;
  std::size_t length = std::strlen(name);
  // The same limit LoadIndex searches within, so a name accepted here can be read back.
  if (length > kMaxMemberName) return FileResult::kNameTooLong;
  // Offsets stay relative to the end of the index until WriteIndex; the final check against
  // 32 bits, with the index added, happens there.
  std::uint64_t offset =
      count == 0 ? 0 : std::uint64_t{entries[count - 1].offset} + entries[count - 1].size;
  // Members lie back to back in the order added: sizes 10 and 20 get offsets 0 and 10, and a third
  // would start at 30.
  if (offset + size > 0xFFFFFFFFu) return FileResult::kArchiveTooLarge;
  try {
    names[count].assign(name, length);
  } catch (const std::bad_alloc&) {
    return FileResult::kOutOfMemory;
  }
  entries[count] = {key, static_cast<std::uint32_t>(offset), size};
  // Raised last, so a failed add leaves no visible entry.
  ++count;
  return FileResult::kOk;
}

FileResult PackArchive::AddMemoryMember(const char* name, const MemoryFile* file,
                                        std::uint32_t key) {
  FileResult r = EnsureRoom();
  if (Failed(r)) return r;
  if (!file || !name) return FileResult::kNullArgument;
  auto copy = std::unique_ptr<MemoryFile>(new (std::nothrow) MemoryFile);
  if (!copy) return FileResult::kOutOfMemory;
  // The member gets its own copy, so the caller may change or destroy file before the archive is
  // written. The whole capacity is stored, wherever the cursor stands.
  copy->Allocate(file->Capacity());
  if (file->Capacity() > 0) {
    if (!copy->Data()) return FileResult::kOutOfMemory;
    std::memcpy(copy->Data(), file->Data(), file->Capacity());
  }
  r = AddEntry(name, key, file->Capacity());
  // AddEntry has already raised count, so the new slot is count - 1.
  if (Ok(r)) memberBuffers[count - 1] = std::move(copy);
  return r;
}

FileResult PackArchive::AddFileMember(const char* path, std::uint32_t key) {
  // Passed on rather than refused here, so a wrong state or a missing table is still reported
  // ahead of the null path.
  if (!path) return AddFileMemberAs(nullptr, nullptr, key);
  // Windows-style and POSIX paths alike: the name is what follows the last separator.
  std::string memberName(BaseName(path));
  return AddFileMemberAs(path, memberName.c_str(), key);
}

FileResult PackArchive::AddFileMemberAs(const char* path, const char* name, std::uint32_t key) {
  FileResult r = EnsureRoom();
  if (Failed(r)) return r;
  if (!path || !name) return FileResult::kNullArgument;
  // Only the size is taken now; the bytes are read in WriteNextMember, so the source file must
  // keep its size until then. A separate stream leaves the archive's own handle alone.
  FileStream probe;
  r = probe.OpenRead(path);
  if (Failed(r)) return r;
  std::uint32_t size = probe.Size();
  probe.Close();
  r = AddEntry(name, key, size);
  if (Failed(r)) return r;
  try {
    sourcePaths[count - 1] = path;
  } catch (const std::bad_alloc&) {
    // Takes back the entry AddEntry just counted, as it would have no source to read from.
    --count;
    return FileResult::kOutOfMemory;
  }
  return FileResult::kOk;
}

FileResult PackArchive::WriteIndex() {
  std::uint64_t header = 4 + std::uint64_t{count} * kEntrySize;
  // Each name costs its length plus a NUL: "a" and "bc" add 2 and 3 bytes.
  for (std::uint32_t i = 0; i < count; ++i) header += names[i].size() + 1;
  std::uint64_t end = header;
  if (count > 0) end += std::uint64_t{entries[count - 1].offset} + entries[count - 1].size;
  // Offsets ascend, so the last member ends highest. If that end fits in 32 bits, adding the index
  // size to any entry's offset cannot wrap.
  if (end > 0xFFFFFFFFu) return FileResult::kArchiveTooLarge;
  std::vector<std::uint8_t> image;
  try {
    image.resize(header);
  } catch (const std::bad_alloc&) {
    return FileResult::kOutOfMemory;
  }
  auto h = static_cast<std::uint32_t>(header);
  Store32(image.data(), count);
  std::uint8_t* p = image.data() + 4;
  for (std::uint32_t i = 0; i < count; ++i, p += kEntrySize) {
    entries[i].offset += h;  // from here on the entries hold offsets from the start of the file
    Store32(p, entries[i].key);
    Store32(p + 4, entries[i].offset);
    Store32(p + 8, entries[i].size);
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    std::memcpy(p, names[i].c_str(), names[i].size() + 1);
    p += names[i].size() + 1;
  }
  FileResult r = OpenWrite(Name());
  if (Failed(r)) return r;
  r = Write(image.data(), h);
  if (Ok(r) && Tell() != h) r = FileResult::kIoFailed;
  FileResult closed = Close();
  return Failed(r) ? r : closed;
}

FileResult PackArchive::FinishIndex(const char* path) {
  if (state != PackState::kBuilding) return FileResult::kWrongState;
  if (count == 0) return FileResult::kNoEntries;
  // Tries the path before anything changes: if it cannot be opened, the stored name, the relative
  // offsets and the building state stay as they were. WriteIndex opens the file again for the real
  // write.
  FileResult r = OpenWrite(path);
  if (Failed(r)) return r;
  r = SetName(path);
  if (Ok(r)) r = WriteIndex();
  if (Failed(r)) {
    Close();
    return r;
  }
  FileResult closed = Close();
  nextMember = 0;
  // From here the Add methods answer kWrongState, since the offsets on disk are fixed.
  state = PackState::kWriting;
  return closed;
}

// Appends one member per call, so a caller can show progress between calls. nextMember moves on
// only after the member is fully written.
FileResult PackArchive::WriteNextMember(std::uint32_t* written, std::uint32_t* done) {
  if (state != PackState::kWriting) return FileResult::kWrongState;
  if (nextMember >= count) return FileResult::kAllWritten;
  const PackEntry& e = entries[nextMember];
  // OpenWrite would truncate the file and lose the index and the earlier members.
  FileResult r = OpenAlways(Name());
  // SeekEnd makes the position the file's size, so the comparison below catches missing or surplus
  // bytes left by an earlier step.
  if (Ok(r)) r = SeekEnd();
  if (Failed(r)) {
    Close();
    return r;
  }
  // The member must land where the index says it starts.
  if (Tell() != e.offset) {
    Close();
    return FileResult::kIoFailed;
  }
  // Write refuses a zero count, so an empty member skips the transfer and is just counted.
  if (e.size > 0) {
    MemoryFile loaded;
    const MemoryFile* source = memberBuffers[nextMember].get();
    // No stored copy means the member was added by path and is loaded only now, so one such file
    // is in memory at a time.
    if (!source) {
      r = loaded.LoadFrom(sourcePaths[nextMember].c_str(), 0);
      // A source that changed size since it was added would push later members off their recorded
      // offsets.
      if (Ok(r) && loaded.Capacity() != e.size) r = FileResult::kIoFailed;
      source = &loaded;
    }
    if (Ok(r)) r = Write(source->Data(), e.size);
    if (Ok(r) && Tell() != std::uint64_t{e.offset} + e.size) r = FileResult::kIoFailed;
    if (Failed(r)) {
      Close();
      return r;
    }
  }
  ++nextMember;
  if (written) *written = nextMember;
  // With 3 members this gives 33, 66 and 100. The product is 64-bit so that a large count cannot
  // overflow it, and count is above 0 once the kAllWritten test has passed.
  if (done) *done = static_cast<std::uint32_t>(std::uint64_t{nextMember} * 100 / count);
  return Close();
}

FileResult PackArchive::Build(const char* path) {
  FileResult r = FinishIndex(path);
  if (Failed(r)) return r;
  // One call per member, in table order. A failure stops at once and leaves the file as far as it
  // got.
  for (std::uint32_t i = 0; i < count; ++i) {
    r = WriteNextMember(nullptr, nullptr);
    if (Failed(r)) return r;
  }
  return FileResult::kOk;
}

}  // namespace kestra
