// Reading scripted-input lines into timed events, with a clear error for every bad line.
#include "platform/InputScript.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/Encoding.h"
#include "platform/KeyNames.h"
#include "platform/WinTypes.h"

namespace kestra {
namespace {

// Turns a script text into a list of input events sorted by time. ParseInputScript cuts the text
// into lines, Words splits each line, and ParseAction fills one ScriptEvent, passing flag and
// dialog actions on to ParseFlag and ParseDialog. These three return an empty string for success
// or a problem text, to which ParseInputScript adds the line number before giving up on the whole
// script. The words are views into the caller's text, so events keep copies of what they need.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    size_t start = i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// Ignores case in word only: expected must already be lower case. Both must end together, so
// "click" matches neither "clic" nor "clicks".
bool Lower(std::string_view word, const char* expected) {
  size_t i = 0;
  for (; i < word.size() && expected[i]; ++i) {
    if (std::tolower(static_cast<unsigned char>(word[i])) != expected[i]) return false;
  }
  return i == word.size() && expected[i] == '\0';
}

bool ParseInt(std::string_view word, int& out) {
  const char* begin = word.data();
  const char* end = begin + word.size();
  // from_chars does not accept a leading plus.
  if (begin != end && *begin == '+') ++begin;
  auto result = std::from_chars(begin, end, out);
  // The whole word has to be used up, so "12px" fails, and so does a number too large for int.
  return result.ec == std::errc() && result.ptr == end;
}

bool ParseButton(std::string_view word, int& button) {
  if (Lower(word, "left"))
    button = 1;
  else if (Lower(word, "right"))
    button = 2;
  else if (Lower(word, "middle"))
    button = 4;
  else
    return false;
  return true;
}

// "ALT+F4" or "RETURN".
bool ParseKey(std::string_view word, ScriptEvent& event) {
  if (word.size() > 4 && Lower(word.substr(0, 4), "alt+")) {
    event.alt = true;
    word.remove_prefix(4);
  }
  event.key = VirtualKeyFromName(word);
  return event.key != 0;
}

// Looks at each part between slashes. An empty path, a leading '/' and a part equal to ".." are
// refused, so "a/../b" fails while "a..b" passes.
bool SafeRelativePath(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

// The words from `first` on, one space between them.
std::string Rest(const std::vector<std::string_view>& w, size_t first) {
  std::string text;
  for (size_t i = first; i < w.size(); ++i) {
    if (i > first) text += ' ';
    text += w[i];
  }
  return text;
}

// "flag local|global N = TEXT": the flag window's own way of setting a flag.
std::string ParseFlag(const std::vector<std::string_view>& w, ScriptEvent& e) {
  constexpr const char* kUsage = "expects local|global N = VALUE";
  e.action = ScriptAction::kDialog;
  e.dialog = "flagwin";
  DialogAction& a = e.dialogAction;
  a.kind = DialogAction::Kind::kSetFlag;
  // The = must be a word of its own: "flag local 5 = 1" passes, "flag local 5=1" does not. The
  // size test comes first so that w[5] exists.
  if (w.size() < 6 || !(Lower(w[3], "local") || Lower(w[3], "global")) || w[5] != "=") {
    return kUsage;
  }
  a.global = Lower(w[3], "global");
  if (!ParseInt(w[4], a.number)) return kUsage;
  if (a.number < 0 || a.number >= kFlagWindowShownFlags) {
    return "the flag window shows flags 0.." + std::to_string(kFlagWindowShownFlags - 1);
  }
  // Words has already split the value, so runs of blanks in it become one space. Nothing after the
  // = gives an empty text.
  a.text = Utf8ToSjis(Rest(w, 6));
  return {};
}

// "flagwin ..." and "monitor close".
std::string ParseDialog(const std::vector<std::string_view>& w, ScriptEvent& e) {
  e.action = ScriptAction::kDialog;
  const bool flagWindow = Lower(w[2], "flagwin");
  e.dialog = flagWindow ? "flagwin" : "monitor";
  DialogAction& a = e.dialogAction;
  // Cannot wrap below zero, since ParseInputScript passes on only lines of three words or more.
  const size_t args = w.size() - 3;
  std::string_view verb = args > 0 ? w[3] : std::string_view();
  if (Lower(verb, "close") && args == 1) {
    a.kind = DialogAction::Kind::kClose;
    return {};
  }
  // The monitor dialog knows only close, so everything after this concerns the flag window.
  if (!flagWindow) return "expects close";
  if (Lower(verb, "click")) {
    a.kind = DialogAction::Kind::kButtonDown;
    if (args != 3 || !ParseInt(w[4], a.x) || !ParseInt(w[5], a.y)) return "click expects X Y";
    return {};
  }
  if (Lower(verb, "type")) {
    a.kind = DialogAction::Kind::kEditText;
    a.text = Utf8ToSjis(Rest(w, 4));
    return {};
  }
  if (Lower(verb, "press") && args == 2) {
    for (const FlagWindowButtonName& b : kFlagWindowButtons) {
      if (Lower(w[4], b.name)) {
        a.kind = DialogAction::Kind::kCommand;
        a.id = b.id;
        return {};
      }
    }
    return "press expects local<< local>> global<< global>> toggle localset or globalset";
  }
  return "expects click X Y, type TEXT, press BUTTON or close";
}

// Everything after "at MS"; empty string on success, else what is wrong.
std::string ParseAction(const std::vector<std::string_view>& w, ScriptEvent& e) {
  std::string_view verb = w[2];
  size_t args = w.size() - 3;
  // Reads X and Y from two neighbouring words. Callers test args first, because w is indexed
  // without a check. A half-filled event is not seen outside, since an error drops the whole
  // script.
  auto position = [&](size_t first) {
    e.hasPosition = true;
    return ParseInt(w[first], e.x) && ParseInt(w[first + 1], e.y);
  };
  if (Lower(verb, "click") || Lower(verb, "rclick") || Lower(verb, "mclick")) {
    e.action = ScriptAction::kClick;
    // The same button values as in ParseButton: 1 left, 2 right, 4 middle.
    e.button = Lower(verb, "click") ? 1 : Lower(verb, "rclick") ? 2 : 4;
    if (args != 2 || !position(3)) return "expects X Y";
  } else if (Lower(verb, "down") || Lower(verb, "up")) {
    e.action = Lower(verb, "down") ? ScriptAction::kDown : ScriptAction::kUp;
    // One argument is the button alone, which leaves hasPosition untouched; three add X Y.
    if ((args != 1 && args != 3) || !ParseButton(w[3], e.button)) {
      return "expects left|right|middle and an optional X Y";
    }
    if (args == 3 && !position(4)) return "bad position";
  } else if (Lower(verb, "move")) {
    e.action = ScriptAction::kMove;
    if (args != 2 || !position(3)) return "expects X Y";
  } else if (Lower(verb, "wheel")) {
    e.action = ScriptAction::kWheel;
    if (args != 1 || !ParseInt(w[3], e.amount) || e.amount == 0) return "expects a non-zero count";
  } else if (Lower(verb, "key") || Lower(verb, "keydown") || Lower(verb, "keyup")) {
    e.action = Lower(verb, "key")       ? ScriptAction::kKey
               : Lower(verb, "keydown") ? ScriptAction::kKeyDown
                                        : ScriptAction::kKeyUp;
    if (args != 1 || !ParseKey(w[3], e)) return "expects a key name";
  } else if (Lower(verb, "shot")) {
    e.action = ScriptAction::kShot;
    // With two words the first names a dialog window. "shot flagwin" has only one, so there
    // flagwin is taken as the file name.
    if (args == 2 && (Lower(w[3], "flagwin") || Lower(w[3], "monitor"))) {
      e.dialog = Lower(w[3], "flagwin") ? "flagwin" : "monitor";
      if (!SafeRelativePath(w[4])) return "expects a relative file name";
      e.file = std::string(w[4]);
      return {};
    }
    if (args != 1 || !SafeRelativePath(w[3])) return "expects a relative file name";
    e.file = std::string(w[3]);
  } else if (Lower(verb, "answer")) {
    e.action = ScriptAction::kAnswer;
    if (args != 1) return "expects yes|no|ok|cancel";
    if (Lower(w[3], "yes"))
      e.answer = IDYES;
    else if (Lower(w[3], "no"))
      e.answer = IDNO;
    else if (Lower(w[3], "ok"))
      e.answer = IDOK;
    else if (Lower(w[3], "cancel"))
      e.answer = IDCANCEL;
    else
      return "expects yes|no|ok|cancel";
  } else if (Lower(verb, "focus")) {
    e.action = ScriptAction::kFocus;
    if (args != 1 || !(Lower(w[3], "on") || Lower(w[3], "off"))) return "expects on|off";
    e.on = Lower(w[3], "on");
  } else if (Lower(verb, "flag")) {
    return ParseFlag(w, e);
  } else if (Lower(verb, "flagwin") || Lower(verb, "monitor")) {
    return ParseDialog(w, e);
  } else if (Lower(verb, "quit")) {
    e.action = ScriptAction::kQuit;
    if (args != 0) return "takes no arguments";
  } else {
    return "unknown action '" + std::string(verb) + "'";
  }
  return {};
}

}  // namespace

bool ParseInputScript(std::string_view text, std::vector<ScriptEvent>& events, std::string& error) {
  // Cleared at once and filled only at the end, so a failing script leaves events empty.
  events.clear();
  std::vector<ScriptEvent> parsed;
  int lineNumber = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNumber;
    // Comments are cut before the words are split, so a # inside a value ends it too: "type a#b"
    // types "a".
    size_t hash = line.find('#');
    if (hash != std::string_view::npos) line = line.substr(0, hash);
    std::vector<std::string_view> w = Words(line);
    // Blank and comment-only lines are skipped but still counted, which keeps the reported line
    // numbers true to the text.
    if (w.empty()) continue;
    ScriptEvent event;
    event.line = lineNumber;
    int at = 0;
    std::string problem;
    // The three-word minimum also guarantees ParseAction its w[2]. Negative times are refused
    // before the cast to unsigned could turn them into huge ones.
    if (w.size() < 3 || !Lower(w[0], "at") || !ParseInt(w[1], at) || at < 0) {
      problem = "expected 'at MS ACTION ...'";
    } else {
      event.at = static_cast<std::uint32_t>(at);
      problem = ParseAction(w, event);
    }
    if (!problem.empty()) {
      error = "line " + std::to_string(lineNumber) + ": " + problem;
      return false;
    }
    parsed.push_back(std::move(event));
  }
  // Lines may stand in any order of time. The stable sort keeps events with equal times in script
  // order, so a down and an up both at 100 are not swapped.
  std::stable_sort(parsed.begin(), parsed.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.at < b.at; });
  events = std::move(parsed);
  return true;
}

}  // namespace kestra
