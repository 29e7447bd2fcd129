// The route report as text for people and as JSON for tools.
#include "routes/RouteReport.h"

#include <cstdint>
#include <cstdio>
#include <sstream>

#include "routes/MessageText.h"

namespace kestra::routes {
namespace {

// The markup comes out first, while the text is still a ByteString; TerminalText then turns the
// rest into the UTF-8 that the brackets around it are written in.
std::string Quoted(const ByteString& sjis) {
  return "「" + TerminalText(PlainMessage(sjis)) + "」";
}

std::string At(const std::string& source, int line) {
  return line > 0 ? source + ":" + std::to_string(line) : source;
}

// A JSON string: quotes, backslashes and control characters escaped; UTF-8 passes as it is.
std::string Json(std::string_view utf8) {
  std::string out = "\"";
  for (char c : utf8) {
    // Plain char may be signed, and then a UTF-8 byte such as 0xE3 would be -29, pass the test
    // below 0x20 and be escaped as a control character. As unsigned it is 227 and is copied
    // through.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", u);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string Json(const char* utf8) { return Json(std::string_view(utf8)); }
// Script text has to become UTF-8 before it is escaped, because the escaping looks at single bytes
// and expects UTF-8.
std::string Json(const ByteString& sjis) { return Json(std::string_view(TerminalText(sjis))); }

std::string JsonPath(const RoutePath& path) {
  std::string out = "[";
  for (std::size_t i = 0; i < path.size(); ++i) {
    const Decision& d = path[i];
    if (i) out += ",";
    out += "{\"kind\":" + Json(BranchKindName(d.kind)) + ",\"line\":" + std::to_string(d.line) +
           ",\"position\":" + std::to_string(d.position) + ",\"value\":" + std::to_string(d.value);
    // The key is left out when the decision has no text, so a reader of the JSON must treat "text"
    // as optional.
    if (!d.text.Empty()) out += ",\"text\":" + Json(TerminalText(PlainMessage(d.text)));
    out += "}";
  }
  return out + "]";
}

std::string JsonUnlocks(const std::vector<UnlockReport>& list) {
  std::string out = "[";
  for (std::size_t i = 0; i < list.size(); ++i) {
    const UnlockReport& u = list[i];
    if (i) out += ",";
    out += "{\"number\":" + std::to_string(u.number) + ",\"name\":" + Json(TerminalText(u.name)) +
           ",\"unlocked\":" + (u.unlocked ? "true" : "false") +
           ",\"line\":" + std::to_string(u.line);
    // An entry that stays locked has no "path" key, while one unlocked before any decision has an
    // empty array; the two cases stay distinct.
    if (u.unlocked) out += ",\"path\":" + JsonPath(u.path);
    out += "}";
  }
  return out + "]";
}

// Only exactly 1 takes the singular, so zero reads "0 states".
std::string Plural(std::uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string EndingWords(EndingKind kind) {
  switch (kind) {
    case EndingKind::kEndOfGame:
      return "end of the game";
    case EndingKind::kBackToTitle:
      return "back to the title (a new run from the first command)";
    case EndingKind::kQuit:
      return "the game quits";
    case EndingKind::kEventDeadEnd:
      return "event areas with nothing to click";
    case EndingKind::kMapDeadEnd:
      return "a map with no place to go";
    case EndingKind::kStopped:
      return "the story stops";
    case EndingKind::kEndless:
      return "the story loops without waiting";
  }
  // Reached only by a value outside the cases above; without it such a value would run off the end
  // of a function that must return a string.
  return "ending";
}

}  // namespace

// Gives the comma form that ParsePathValues reads: decisions with the values 2, 0 and 1 become
// "2,0,1", and a path without decisions becomes an empty string.
std::string PathValues(const RoutePath& path) {
  std::string out;
  for (const Decision& d : path) {
    if (!out.empty()) out += ",";
    out += std::to_string(d.value);
  }
  return out;
}

// Empty text is a valid path with no decisions. On false, `values` still holds the items read
// before the bad one, so a caller should use it only after true.
bool ParsePathValues(const std::string& text, std::vector<int>& values) {
  values.clear();
  if (text.empty()) return true;
  std::size_t at = 0;
  // The test is <= so that a trailing comma is caught. "1,2" moves `at` through 0, 2 and 4 and
  // ends past the size of 3; "1," brings `at` to 2, equal to the size, and the empty item there is
  // refused.
  while (at <= text.size()) {
    std::size_t end = text.find(',', at);
    if (end == std::string::npos) end = text.size();
    const std::string item = text.substr(at, end - at);
    if (item.empty() || item.size() > 10) return false;
    std::size_t used = 0;
    long v = 0;
    try {
      v = std::stol(item, &used);
    } catch (...) {
      return false;
    }
    // stol stops quietly at the first character it can't use, so "12x" gives used = 2 against a
    // size of 3 and is refused. The range test matters where long has 64 bits: 9999999999 parses
    // there but would not survive the cast to int.
    if (used != item.size() || v < INT32_MIN || v > INT32_MAX) return false;
    values.push_back(static_cast<int>(v));
    at = end + 1;
  }
  return true;
}

std::string DescribePath(const RoutePath& path) {
  if (path.empty()) return "no decision";
  std::string out;
  for (const Decision& d : path) {
    if (!out.empty()) out += ", ";
    switch (d.kind) {
      case BranchKind::kChoice:
        out += "choice " + std::to_string(d.value) + " " + Quoted(d.text);
        break;
      case BranchKind::kMap:
        out += d.value == 0 ? std::string("map: back") : "map place " + std::to_string(d.value);
        break;
      case BranchKind::kEvent:
        out += "event area " + std::to_string(d.value);
        break;
      case BranchKind::kMovies:
        // The value says whether movies are off, so 0 reads "movies on" and anything else "movies
        // off".
        out += d.value ? "movies off" : "movies on";
        break;
      case BranchKind::kRandom:
        out += "random " + std::to_string(d.value);
        break;
    }
    if (d.line > 0) out += " (line " + std::to_string(d.line) + ")";
  }
  return out;
}

// Joins neighbours into ranges: for 3, 4, 5, 9 the inner loop carries j from the 3 to the 5,
// giving "3-5", and i goes on at the 9, giving "3-5, 9". Only a step of exactly +1 extends a
// range, so the list must be ascending to be joined fully.
std::string LineRanges(const std::vector<int>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size();) {
    std::size_t j = i;
    while (j + 1 < lines.size() && lines[j + 1] == lines[j] + 1) ++j;
    if (!out.empty()) out += ", ";
    out += std::to_string(lines[i]);
    if (j > i) out += "-" + std::to_string(lines[j]);
    i = j + 1;
  }
  return out;
}

std::string ReportText(const RouteReport& r) {
  std::ostringstream o;
  const std::string& src = r.sourceName;
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.3f s", r.seconds);
  o << "Routes of " << src << ": " << Plural(r.states, "state", "states") << ", "
    << Plural(r.branchPoints, "branch point", "branch points") << ", "
    << Plural(r.commands, "command", "commands") << " run, " << seconds << "\n";
  // When the exploration gave up early, the lists of what was never reached may name things that a
  // longer run would have met.
  if (!r.complete) o << "PARTIAL: " << r.stopReason << "\n";

  o << "\nEndings (" << r.endings.size() << "):\n";
  for (const EndingReport& e : r.endings) {
    o << "  " << At(src, e.line) << ": " << EndingWords(e.kind);
    if (!e.reason.empty()) o << ": " << e.reason;
    o << "\n    routes: " << e.routes
      << (e.loops ? " without going round a loop (a loop lies on the way)" : "")
      << "\n    shortest: " << (e.path.empty() ? std::string("(none)") : PathValues(e.path)) << "  "
      << DescribePath(e.path) << "\n";
  }

  o << "\nNever reached: " << r.unreachedMessages.size() << " of " << r.messageCount
    << " messages, " << r.unreachedLabels.size() << " of " << r.labelCount << " labels, "
    << r.unreachedLines.size() << " of " << r.lineCount << " lines with commands\n";
  if (!r.unreachedLines.empty()) o << "  lines: " << LineRanges(r.unreachedLines) << "\n";
  for (const UnreachedLabel& l : r.unreachedLabels)
    o << "  " << At(src, l.line) << ": label " << TerminalText(l.name) << "\n";
  for (const UnreachedMessage& m : r.unreachedMessages) {
    o << "  " << At(src, m.line) << ": message " << m.number << " ";
    // A line with a speaker carries its own brackets, so Quoted is used only where there is no
    // speaker; otherwise they would be doubled.
    if (m.speaker.Empty()) {
      o << Quoted(m.text) << "\n";
    } else {
      o << TerminalText(m.speaker) << TerminalText(PlainMessage(m.text)) << "\n";
    }
  }

  // The heading gives the count before the entries, hence a separate pass to add it up. A locked
  // entry with a line has a command that would unlock it, but no explored route runs it; without a
  // line it reads plain NEVER.
  auto unlocks = [&](const char* title, const std::vector<UnlockReport>& list) {
    int unlocked = 0;
    for (const UnlockReport& u : list) unlocked += u.unlocked ? 1 : 0;
    o << "\n" << title << ": " << unlocked << " of " << list.size() << " unlocked on some route\n";
    for (const UnlockReport& u : list) {
      o << "  " << u.number << " " << TerminalText(u.name) << ": ";
      if (u.unlocked) {
        o << (u.path.empty() ? std::string("(no decision)") : PathValues(u.path)) << "  "
          << DescribePath(u.path) << "\n";
      } else if (u.line > 0) {
        o << "NEVER (" << At(src, u.line) << " would unlock it, on no route)\n";
      } else {
        o << "NEVER\n";
      }
    }
  };
  unlocks("CGs", r.cgs);
  unlocks("Replay scenes", r.scenes);

  o << "\nMissing files (" << r.missing.size() << "):\n";
  for (const MissingReport& m : r.missing)
    o << "  " << At(src, m.line) << ": " << AssetKindName(m.kind) << " " << TerminalText(m.name)
      << " (named by " << Plural(static_cast<std::uint64_t>(m.commands), "command", "commands")
      << " on the routes)\n";

  // This section disappears when there are no notes, unlike the endings and missing files, whose
  // headings are printed even with a count of 0.
  if (!r.notes.empty()) {
    o << "\nThe interpreter said (" << r.notes.size() << "):\n";
    for (const NoteReport& n : r.notes)
      o << "  " << At(src, n.line) << ": " << TerminalText(n.text) << "\n";
  }
  return o.str();
}

// Written by hand in one pass: strings go through Json for quoting and escaping, numbers are
// streamed as they are. The keys at the top level are present even when their lists are empty, and
// "stopReason" even when the exploration is complete.
std::string ReportJson(const RouteReport& r) {
  std::ostringstream o;
  o << "{\"source\":" << Json(std::string_view(r.sourceName))
    << ",\"complete\":" << (r.complete ? "true" : "false")
    << ",\"stopReason\":" << Json(std::string_view(r.stopReason)) << ",\"states\":" << r.states
    << ",\"branchPoints\":" << r.branchPoints << ",\"commands\":" << r.commands
    << ",\"seconds\":" << r.seconds;
  o << ",\"endings\":[";
  for (std::size_t i = 0; i < r.endings.size(); ++i) {
    const EndingReport& e = r.endings[i];
    // The comma goes before each element but the first, as JSON allows none after the last.
    // "pathValues" holds the short comma form, "path" the decisions in full.
    o << (i ? "," : "") << "{\"kind\":" << Json(EndingKindName(e.kind)) << ",\"line\":" << e.line
      << ",\"position\":" << e.position << ",\"reason\":" << Json(std::string_view(e.reason))
      << ",\"routes\":" << e.routes << ",\"loops\":" << (e.loops ? "true" : "false")
      << ",\"pathValues\":" << Json(std::string_view(PathValues(e.path)))
      << ",\"path\":" << JsonPath(e.path) << "}";
  }
  // Each block's opening string first closes the array of the block before it, so moving or
  // removing a block means mending its neighbours' brackets too.
  o << "],\"messages\":" << r.messageCount << ",\"unreachedMessages\":[";
  for (std::size_t i = 0; i < r.unreachedMessages.size(); ++i) {
    const UnreachedMessage& m = r.unreachedMessages[i];
    o << (i ? "," : "") << "{\"number\":" << m.number << ",\"line\":" << m.line
      << ",\"speaker\":" << Json(m.speaker) << ",\"text\":" << Json(PlainMessage(m.text)) << "}";
  }
  o << "],\"labels\":" << r.labelCount << ",\"unreachedLabels\":[";
  for (std::size_t i = 0; i < r.unreachedLabels.size(); ++i)
    o << (i ? "," : "") << "{\"name\":" << Json(r.unreachedLabels[i].name)
      << ",\"line\":" << r.unreachedLabels[i].line << "}";
  // The lines are listed singly here, 3,4,5 where the text report prints 3-5.
  o << "],\"lines\":" << r.lineCount << ",\"unreachedLines\":[";
  for (std::size_t i = 0; i < r.unreachedLines.size(); ++i)
    o << (i ? "," : "") << r.unreachedLines[i];
  o << "],\"cgs\":" << JsonUnlocks(r.cgs) << ",\"scenes\":" << JsonUnlocks(r.scenes);
  o << ",\"missing\":[";
  for (std::size_t i = 0; i < r.missing.size(); ++i) {
    // The path that leads to the missing file is given only here; the text report leaves it out.
    const MissingReport& m = r.missing[i];
    o << (i ? "," : "") << "{\"kind\":" << Json(AssetKindName(m.kind))
      << ",\"name\":" << Json(m.name) << ",\"line\":" << m.line << ",\"commands\":" << m.commands
      << ",\"path\":" << JsonPath(m.path) << "}";
  }
  o << "],\"notes\":[";
  for (std::size_t i = 0; i < r.notes.size(); ++i)
    o << (i ? "," : "") << "{\"line\":" << r.notes[i].line << ",\"text\":" << Json(r.notes[i].text)
      << "}";
  o << "]}\n";
  return o.str();
}

}  // namespace kestra::routes
