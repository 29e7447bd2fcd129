// kestra-tool saves and system: what a save file and the system data hold, readable without the
// game.
#include <cstdio>
#include <cstring>
#include <string>

#include "ToolCommand.h"
#include "app/GameApp.h"
#include "platform/Encoding.h"
#include "save/SaveLocation.h"
#include "save/SaveStore.h"
#include "save/SystemData.h"

namespace kestra::tool {
namespace {

// Lists what a game's save file and system data contain. RunSaves and RunSystem follow the same
// path: ParseOptions fills an Options, ChooseSaveLocation turns it into a folder, the store is
// pointed at that folder, and a peek loads the file. The directory must be set before the peek,
// and the contents are printed only when the peek returns 0; other codes go to ReportUnread, which
// picks the message and exit status. Stored Shift-JIS text is converted to UTF-8 and flattened to
// one line before it is printed.
struct Options {
  std::string gameDir = ".";
  std::string saveDir;
};

// Fields without an option keep their defaults, so the game folder stays "." and saveDir stays
// empty. Parsing stops at the first argument that is unknown or lacks its value, and the caller
// then returns 2.
bool ParseOptions(int argc, char** argv, Options& out, const char* command) {
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--game") == 0 && hasValue) {
      out.gameDir = argv[++i];
    } else if (std::strcmp(argv[i], "--save-dir") == 0 && hasValue) {
      out.saveDir = argv[++i];
    } else {
      std::fprintf(stderr, "kestra-tool %s: unexpected argument '%s'\n", command, argv[i]);
      return false;
    }
  }
  return true;
}

std::string Utf8(std::string_view sjis) { return SjisToUtf8(sjis); }

// One line of a stored text: line breaks and tabs would break the listing's columns.
std::string OneLine(std::string_view sjis) {
  std::string text = Utf8(sjis);
  // Replacing single bytes is harmless after the conversion: in UTF-8 the bytes of a multi-byte
  // character are all 0x80 or above, so none can be mistaken for a line break or tab.
  for (char& c : text) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  return text;
}

// Prints why a file could not be read and returns the exit status: a game without the file
// yet is not an error, a file that is not ours is.
int ReportUnread(int code, const std::string& path, const char* what) {
  // The missing file is reported on stdout with status 0, so a script that lists a fresh game does
  // not stop. The remaining codes are read as FileResult values for their text.
  if (code == 13) {
    std::printf("no %s at %s\n", what, path.c_str());
    return 0;
  }
  std::fprintf(stderr, "%s: not a %s (%s)\n", path.c_str(), what,
               FileResultText(static_cast<FileResult>(code)));
  return 1;
}

int RunSaves(int argc, char** argv) {
  Options o;
  if (!ParseOptions(argc, argv, o, "saves")) return 2;
  // RunSystem makes the same call with the same arguments, so both commands look in the same
  // place. The result also carries the reason for the choice, which is printed beside the path.
  const SaveLocation where = ChooseSaveLocation(o.gameDir, ByteString(kGameTitle), o.saveDir);
  SaveStore store;
  store.SetDirectory(where.directory);
  const int code = store.PeekFile();
  if (code != 0) return ReportUnread(code, store.File().Path(), "save file");

  int used = 0;
  for (int s = 0; s < kSaveSlotCount; ++s) {
    // The slots are walked by index and unused ones skipped, so the printed numbers can have gaps.
    const SaveRecord& r = *store.Slot(s);
    if (!r.Used()) continue;
    ++used;
    const FieldBlock f = r.Fields();
    // Slots count from 0 in the store but from 1 in the listing: index 0 is printed as No.001.
    std::printf("No.%03d  %04d-%02d-%02d %02d:%02d  %s%s\n", s + 1, r.Year(), r.Month(), r.Day(),
                r.Hour(), r.Minute(), OneLine(f.TextView(save_record::kTitle)).c_str(),
                OneLine(f.TextView(save_record::kSubtitle)).c_str());
    std::printf("        %s\n", OneLine(f.TextView(save_record::kLastMessage)).c_str());
    std::printf("        resume at %u (block %u)", r.ResumePosition(), r.BlockPosition());
    // Music number 0 is taken as no music and left out, as is an empty background name.
    if (r.MusicNumber()) std::printf(", music %d", r.MusicNumber());
    const std::string_view background = f.TextView(save_record::kBackgroundName);
    if (!background.empty()) std::printf(", background %s", OneLine(background).c_str());
    // ThumbnailName takes the index counted from 0, not the number printed at the start of the
    // entry.
    std::printf(", thumbnail %s.bmp\n", SaveStore::ThumbnailName(s).CStr());
  }
  // Printed even when no slot is used, so a readable but empty save file still gives one line of
  // output.
  std::printf("%d of %d slots used in %s (%s)\n", used, kSaveSlotCount, store.File().Path().c_str(),
              where.reason);
  return 0;
}

int CountNonZero(const SystemData& d, const LayoutField& field) {
  int n = 0;
  // The comparison binds tighter than +=, so each element adds 0 or 1 and not its value: 0, 3, 1
  // counts as 2.
  for (std::uint32_t i = 0; i < field.Count(); ++i) n += d.Fields().GetU(field, i) != 0;
  return n;
}

void PrintBytes(const char* label, const SystemData& d, const LayoutField& field) {
  // The label is padded to 18 characters like those in RunSystem, which keeps the values in one
  // column. The number of values comes from the field's own layout.
  std::printf("%-18s", label);
  for (std::uint32_t i = 0; i < field.Count(); ++i) std::printf(" %u", d.Fields().GetU(field, i));
  std::printf("\n");
}

int RunSystem(int argc, char** argv) {
  Options o;
  if (!ParseOptions(argc, argv, o, "system")) return 2;
  const SaveLocation where = ChooseSaveLocation(o.gameDir, ByteString(kGameTitle), o.saveDir);
  SystemData d;
  d.SetDirectory(where.directory);
  const int code = d.Peek();
  if (code != 0) return ReportUnread(code, d.File().Path(), "system data file");

  using namespace system_data;
  // Settings are read in two ways below: through the accessors of SystemData where those are used,
  // and otherwise straight from this block by field.
  const FieldBlock f = d.Fields();
  std::printf("%-18s %s (%s)\n", "file", d.File().Path().c_str(), where.reason);
  // Only the value 1 is shown as full screen; whatever else is stored reads as window.
  std::printf("%-18s %s\n", "screen mode", d.ScreenMode() == 1 ? "full screen" : "window");
  // The stored number is printed next to the word because every value except 2 reads as "all
  // effects".
  std::printf("%-18s %d (%s)\n", "transitions", d.TransitionMode(),
              d.TransitionMode() == 2 ? "reduced" : "all effects");
  std::printf("%-18s unread %u, after choice %u; auto after choice %u\n", "skip",
              f.GetU(kSkipUnread), f.GetU(kSkipAfterChoice), f.GetU(kAutoAfterChoice));
  std::printf("%-18s music %d, voice %d, sound %d (music option %u)\n", "volumes", d.MusicVolume(),
              d.VoiceVolume(), d.SoundVolume(), f.GetU(kMusicOption));
  std::printf("%-18s %d ms per character\n", "text speed", d.TextSpeed());
  // The pause is stored in steps of 40 ms, so 25 is shown as 25 (1000 ms).
  std::printf("%-18s %d (%d ms)\n", "auto pause", d.AutoPause(), d.AutoPause() * 40);
  PrintBytes("text colours", d, kTextColours);
  PrintBytes("window colours", d, kGlyphColours);
  std::printf("%-18s %d\n", "window style", d.WindowStyle());
  std::printf("%-18s animation %d, blink %d, mouth %d, option4 %d\n", "switches",
              f.Get32(kAnimationOption), f.Get32(kBlinkOption), f.Get32(kMouthOption),
              f.Get32(kOption4));
  std::printf("%-18s %s\n", "message font", OneLine(f.TextView(kFontName)).c_str());

  // The heading ends without a newline because the flags that are set follow on the same line.
  std::printf("%-18s %d of %d set:", "global flags", CountNonZero(d, kGlobalFlags),
              kGlobalFlagCount);
  for (int n = 0; n < kGlobalFlagCount; ++n) {
    // Flags hold numbers, not just on or off, so the value is shown too: flag 10 holding 1 prints
    // as g10=1. Flags at 0 are left out.
    if (d.GlobalFlag(n) != 0) std::printf(" g%d=%d", n, d.GlobalFlag(n));
  }
  std::printf("\n");
  std::printf("%-18s %d of %d\n", "CGs unlocked", CountNonZero(d, kCgFlags), kCgFlagCount);
  std::printf("%-18s %d of %d\n", "scenes unlocked", CountNonZero(d, kSceneFlags),
              kReplaySceneCount);
  for (int n = 0; n < kReplaySceneCount; ++n) {
    // Locked scenes are passed over, so the start, music and background are printed only for
    // unlocked ones.
    if (d.SceneFlag(n) == 0) continue;
    // The field accessors take an unsigned index. The same one picks the scene's entry from three
    // parallel arrays: start, music and background.
    const auto index = static_cast<std::uint32_t>(n);
    std::printf("  scene %2d: start %u, music %u, background %s\n", n, f.GetU(kReplayStart, index),
                f.GetU(kReplayMusic, index), OneLine(f.TextView(kReplayLabel, index)).c_str());
  }
  int read = 0;
  // The sum is a count because each message adds its read state as a number. Only the total is
  // printed, not which messages were read.
  for (int m = 0; m < kReadFlagCount; ++m) read += d.IsRead(m);
  std::printf("%-18s %d of %d\n", "messages read", read, kReadFlagCount);
  return 0;
}

}  // namespace

KESTRA_TOOL_COMMAND(Saves, "saves", "list the used save slots of a game",
                    "usage: kestra-tool saves [--game DIR] [--save-dir DIR]\n"
                    "Lists each used slot of v2_save.sav: number, date, title and subtitle, the\n"
                    "last message and where the story resumes. The file is looked for where the\n"
                    "game keeps it: --save-dir, else the game folder (default: the current\n"
                    "folder) when it is writable, else the per-user data folder.\n",
                    RunSaves);

KESTRA_TOOL_COMMAND(System, "system", "show the settings and unlocks of a game's system data",
                    "usage: kestra-tool system [--game DIR] [--save-dir DIR]\n"
                    "Prints the settings in v2_system.dat and how many global flags are set,\n"
                    "CGs and replay scenes unlocked and messages read. The file is found as for\n"
                    "'kestra-tool saves'.\n",
                    RunSystem);

}  // namespace kestra::tool
