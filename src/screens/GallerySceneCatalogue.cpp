// The gallery's entries, pages and the seen-picture order, from the CG list and its marks.
#include "screens/GallerySceneCatalogue.h"

#include <algorithm>
#include <utility>

#include "save/SystemData.h"
#include "script/DefineTable.h"

namespace kestra {

// Holds the CG names with their seen marks and derives from them the list of entries, the names
// ending in '0'. Grid cells index that entry list, while paging through pictures walks the full
// name list, so callers pass CG indexes between the two. Lookups outside the lists give -1, false
// or an empty name.
GalleryCatalogue::GalleryCatalogue(std::vector<ByteString> names, std::vector<bool> seen)
    : names(std::move(names)), seen(std::move(seen)) {
  // One mark per name, missing ones unseen, so an index checked against NameCount is valid in both
  // lists. `this->` is needed: the parameters hide the members and have been moved from.
  this->seen.resize(this->names.size(), false);
  for (int i = 0; i < NameCount(); ++i) {
    if (IsEntryName(this->names[static_cast<std::size_t>(i)])) entries.push_back(i);
  }
}

GalleryCatalogue GalleryCatalogue::FromGame(const DefineTable& define, const SystemData& system) {
  const int count = std::min(define.CgNameCount(), DefineTable::kCgNames);
  std::vector<ByteString> names;
  std::vector<bool> marks;
  for (int i = 0; i < count; ++i) {
    names.push_back(define.CgName(i));
    marks.push_back(system.CgFlag(i) != 0);
  }
  return GalleryCatalogue(std::move(names), std::move(marks));
}

bool GalleryCatalogue::IsEntryName(const ByteString& name) {
  // '0' (0x30) is never the second byte of a Shift-JIS character, so the last byte decides.
  const int n = name.Length();
  return n > 0 && name.CharAt(n - 1) == '0';
}

const ByteString& GalleryCatalogue::Name(int cg) const {
  static const ByteString kNone;
  return cg >= 0 && cg < NameCount() ? names[static_cast<std::size_t>(cg)] : kNone;
}

int GalleryCatalogue::EntryAt(int page, int cell) const {
  if (page < 0 || cell < 0 || cell >= kCellsPerPage) return -1;
  // Page 1, cell 2 is entry 1 * 12 + 2 = 14.
  const long e = static_cast<long>(page) * kCellsPerPage + cell;
  return e < EntryCount() ? entries[static_cast<std::size_t>(e)] : -1;
}

bool GalleryCatalogue::Seen(int cg) const {
  return cg >= 0 && cg < NameCount() && seen[static_cast<std::size_t>(cg)] && !Name(cg).Empty();
}

bool GalleryCatalogue::PageHasSeen(int page) const {
  for (int c = 0; c < kCellsPerPage; ++c) {
    if (Seen(EntryAt(page, c))) return true;
  }
  return false;
}

// The last step reaches `cg` itself, so a lone seen picture finds itself. An empty list skips the
// loop and its modulo by zero.
int GalleryCatalogue::NextSeen(int cg) const {
  const int n = NameCount();
  for (int step = 1; step <= n; ++step) {
    const int i = ((cg + step) % n + n) % n;
    if (Seen(i)) return i;
  }
  return -1;
}

int GalleryCatalogue::PreviousSeen(int cg) const {
  const int n = NameCount();
  for (int step = 1; step <= n; ++step) {
    // Adding n keeps the index positive: with 5 names, stepping back from 0 gives -1 + 5 = 4.
    const int i = ((cg - step) % n + n) % n;
    if (Seen(i)) return i;
  }
  return -1;
}

int GalleryCatalogue::PageOf(int cg) const {
  int entry = -1;
  // Entries are in ascending order, so the last one not past `cg` owns it: with entries 0, 3 and
  // 7, CG 5 belongs to entry 1, on page 0.
  for (int e = 0; e < EntryCount() && entries[static_cast<std::size_t>(e)] <= cg; ++e) entry = e;
  return entry < 0 ? -1 : entry / kCellsPerPage;
}

}  // namespace kestra
