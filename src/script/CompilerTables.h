// The compiler's label, jump-reference and text tables, with the limits the compiled file relies
// on.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "res/ByteString.h"

namespace kestra {

// At most 3999 labels and 3999 jump references: the 4000th is refused.
constexpr int kLabelLimit = 4000;
// At most 49,999 texts: the 50,000th ends the compile.
constexpr int kTextLimit = 50000;

// Labels in definition order. Duplicates are kept; lookups find the first (names compare exactly).
class LabelTable {
 public:
  // False when this would be the 4000th entry (nothing is stored then).
  bool Add(const ByteString& name, std::int32_t offset);
  // Offset of the first label so named, or -1.
  std::int32_t Find(const ByteString& name) const;
  int Count() const { return static_cast<int>(names.size()); }
  const ByteString& Name(int i) const { return names[i]; }
  std::int32_t Offset(int i) const { return offsets[i]; }
  void Clear();

 private:
  std::vector<ByteString> names;
  std::vector<std::int32_t> offsets;
  std::unordered_map<std::string, int> first;
};

// Jump references: a target name and the position of its 4-byte placeholder.
class JumpTable {
 public:
  bool Add(const ByteString& name, std::int32_t position);
  int Count() const { return static_cast<int>(names.size()); }
  const ByteString& Name(int i) const { return names[i]; }
  std::int32_t Position(int i) const { return positions[i]; }
  void Clear();

 private:
  std::vector<ByteString> names;
  std::vector<std::int32_t> positions;
};

// Texts by index, each stored once; beside them the list of texts used as picture names.
class TextTable {
 public:
  // Index of an equal text, or -1.
  int Find(const ByteString& text) const;
  // Appends and returns the new index.
  int Add(const ByteString& text);
  void AddPicture(int index) { pictures.push_back(index); }
  int Count() const { return static_cast<int>(texts.size()); }
  const ByteString& At(int i) const { return texts[i]; }
  const std::vector<int>& Pictures() const { return pictures; }
  void Clear();

 private:
  std::vector<ByteString> texts;
  std::vector<int> pictures;
  std::unordered_map<std::string, int> first;
};

}  // namespace kestra
