// Which CGs the gallery offers where: entries and their variations, pages, and paging through the
// seen pictures.
#pragma once

#include <vector>

#include "res/ByteString.h"

namespace kestra {

class DefineTable;
class SystemData;

// The define file's CG list in order, with the seen marks of the system data. A name ending in the
// digit 0 is an entry of the grid; the names after it up to the next entry are its variations,
// which the grid does not show: they are reached by paging while a picture is shown.
class GalleryCatalogue {
 public:
  static constexpr int kCellsPerPage = 12;

  GalleryCatalogue() = default;
  GalleryCatalogue(std::vector<ByteString> names, std::vector<bool> seen);
  // The running game's list: the define file's names and the system data's CG flags.
  static GalleryCatalogue FromGame(const DefineTable& define, const SystemData& system);

  static bool IsEntryName(const ByteString& name);

  int NameCount() const { return static_cast<int>(names.size()); }
  const ByteString& Name(int cg) const;
  // (names div 12) + 1, as the tabs and the page keys count them: variations count too, so a
  // list can end in empty pages.
  int PageCount() const { return NameCount() / kCellsPerPage + 1; }
  int EntryCount() const { return static_cast<int>(entries.size()); }
  // The CG index of the entry in `cell` of `page`, or -1 for a cell with no entry.
  int EntryAt(int page, int cell) const;
  // Seen, and a picture that can be named (an empty name cannot be loaded).
  bool Seen(int cg) const;
  bool PageHasSeen(int page) const;
  // The seen CG after `cg` in the whole list, wrapping to the first; -1 when none is seen. The
  // previous one likewise, wrapping to the last.
  int NextSeen(int cg) const;
  int PreviousSeen(int cg) const;
  // The page of the entry a CG belongs to (itself, or the entry before a variation); a CG before
  // the first entry has none and gives -1.
  int PageOf(int cg) const;

 private:
  std::vector<ByteString> names;
  std::vector<bool> seen;
  std::vector<int> entries;  // CG indexes of the entry names, in order
};

}  // namespace kestra
