// Label, jump and text tables; hashed lookups give the same first-match answers as a linear search.
#include "script/CompilerTables.h"

namespace kestra {

bool LabelTable::Add(const ByteString& name, std::int32_t offset) {
  if (Count() + 1 >= kLabelLimit) return false;
  // Must run before names grows, while Count() is still the index the new label gets. emplace
  // leaves an existing key alone, so a duplicate name keeps pointing at its first definition.
  first.emplace(std::string(name.View()), Count());
  names.push_back(name);
  offsets.push_back(offset);
  return true;
}

std::int32_t LabelTable::Find(const ByteString& name) const {
  auto it = first.find(std::string(name.View()));
  return it == first.end() ? -1 : offsets[it->second];
}

void LabelTable::Clear() {
  names.clear();
  offsets.clear();
  first.clear();
}

bool JumpTable::Add(const ByteString& name, std::int32_t position) {
  if (Count() + 1 >= kLabelLimit) return false;
  names.push_back(name);
  positions.push_back(position);
  return true;
}

void JumpTable::Clear() {
  names.clear();
  positions.clear();
}

int TextTable::Find(const ByteString& text) const {
  auto it = first.find(std::string(text.View()));
  return it == first.end() ? -1 : it->second;
}

// Does not look for an equal text itself: a caller that wants each text stored once calls Find
// first.
int TextTable::Add(const ByteString& text) {
  int index = Count();
  first.emplace(std::string(text.View()), index);
  texts.push_back(text);
  return index;
}

// pictures holds indexes into texts, so the two are emptied together.
void TextTable::Clear() {
  texts.clear();
  pictures.clear();
  first.clear();
}

}  // namespace kestra
