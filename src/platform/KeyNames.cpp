// The table from key names to virtual-key codes used by scripted input.
#include "platform/KeyNames.h"

#include <cctype>

#include "platform/WinTypes.h"

namespace kestra {
namespace {

// Resolves a script's key name by trying rules in turn: a single letter or digit, an F-number,
// NUMPAD with a digit, then a linear search of a table that holds the remaining names and their
// aliases. No state is kept between calls, and a name that no rule matches gives 0.
struct KeyName {
  const char* name;
  int key;
};

constexpr KeyName kKeyNames[] = {
    {"RETURN", VK_RETURN},   {"ENTER", VK_RETURN},      {"ESCAPE", VK_ESCAPE},
    {"ESC", VK_ESCAPE},      {"SPACE", VK_SPACE},       {"TAB", VK_TAB},
    {"BACK", VK_BACK},       {"BACKSPACE", VK_BACK},    {"SHIFT", VK_SHIFT},
    {"CONTROL", VK_CONTROL}, {"CTRL", VK_CONTROL},      {"MENU", VK_MENU},
    {"ALT", VK_MENU},        {"PAUSE", VK_PAUSE},       {"PRIOR", VK_PRIOR},
    {"PAGEUP", VK_PRIOR},    {"NEXT", VK_NEXT},         {"PAGEDOWN", VK_NEXT},
    {"END", VK_END},         {"HOME", VK_HOME},         {"LEFT", VK_LEFT},
    {"UP", VK_UP},           {"RIGHT", VK_RIGHT},       {"DOWN", VK_DOWN},
    {"INSERT", VK_INSERT},   {"DELETE", VK_DELETE},     {"MULTIPLY", VK_MULTIPLY},
    {"ADD", VK_ADD},         {"SUBTRACT", VK_SUBTRACT}, {"DECIMAL", VK_DECIMAL},
    {"DIVIDE", VK_DIVIDE},
};

// Only `a` is upper-cased, so `b` must already be in capitals; a table name with a lower-case
// letter could never match.
bool EqualsNoCase(std::string_view a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
  }
  // Both strings must end together, or "PAGE" would match "PAGEUP".
  return i == a.size() && b[i] == '\0';
}

}  // namespace

int VirtualKeyFromName(std::string_view name) {
  if (name.size() == 1) {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;  // VK codes are ASCII here
  }
  if ((name.size() == 2 || name.size() == 3) && (name[0] == 'F' || name[0] == 'f')) {
    int n = 0;
    for (size_t i = 1; i < name.size(); ++i) {
      // The return skips the table, so a two- or three-letter name starting with F would be
      // unreachable there.
      if (!std::isdigit(static_cast<unsigned char>(name[i]))) return 0;
      n = n * 10 + (name[i] - '0');
    }
    // "F12" gives n = 12 and so VK_F1 + 11; "F0" and "F13" give 0.
    return n >= 1 && n <= 12 ? VK_F1 + n - 1 : 0;
  }
  if (name.size() == 7 && EqualsNoCase(name.substr(0, 6), "NUMPAD") &&
      std::isdigit(static_cast<unsigned char>(name[6]))) {
    return VK_NUMPAD0 + (name[6] - '0');
  }
  for (const KeyName& entry : kKeyNames) {
    if (EqualsNoCase(name, entry.name)) return entry.key;
  }
  return 0;
}

}  // namespace kestra
