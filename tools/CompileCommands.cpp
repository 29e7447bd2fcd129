// kestra-tool compile and dump: what scenario writers use to see what their script became.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ToolCommand.h"
#include "app/DataLocation.h"
#include "platform/FileSystem.h"
#include "script/CommandDecoder.h"
#include "script/DefineTable.h"
#include "script/GameCompile.h"
#include "script/ScenarioFile.h"

namespace kestra::tool {
namespace {

// Turns a game folder's script sources into compiled files, and lists a compiled file back as
// text. RunCompile hands the folder, two tables and a picture check to CompileGameFolder and
// reduces the result to a summary line and an exit status. RunDump loads one file, unscrambles it
// if needed, then tries the scenario reader and after it the define reader. The two share no state
// and meet through files on disk. Both return 0 for success, 1 when the work fails and 2 for bad
// arguments.
int RunCompile(int argc, char** argv) {
  std::string dir = ".";
  bool plain = false;
  for (int i = 1; i < argc; ++i) {
    // The test of i + 1 keeps ++i inside argv: a trailing --game without a folder falls through to
    // the unknown-argument branch and ends with 2. If --game is repeated, the last folder wins.
    if (std::strcmp(argv[i], "--game") == 0 && i + 1 < argc) {
      dir = argv[++i];
    } else if (std::strcmp(argv[i], "--plain") == 0) {
      plain = true;
    } else {
      std::fprintf(stderr, "compile: unknown argument '%s'\n", argv[i]);
      return 2;
    }
  }
  DefineTable define;
  AliasTable aliases;
  // Pictures are checked where the game loads them from: the graphics archive in cg/ or loose
  // files there. An authoring machine has no game disc, so none is looked for.
  DataLocation location;
  location.volumeFinder = [](std::string_view) { return std::string(); };
  location.SetProgramDir(ByteString(std::string_view(dir)));
  location.LocateGraphics();
  // The query holds location by reference, so location has to outlive the compile that calls it.
  // PictureExists answers with a number, and anything but 0 counts as found.
  PictureQuery query = [&location](const ByteString& name) {
    return location.PictureExists(name) != 0;
  };
  GameCompileResult r = CompileGameFolder(dir, define, aliases, query, plain);
  const CompileStats& s = r.scenario.stats;
  // Printed for a failed compile too, so the counts are shown either way. The reason for a failure
  // goes to stderr.
  std::printf("%s: %d lines, %d messages, %d labels, %d texts, %d warnings, %.3f s\n",
              r.ok ? "compiled" : "failed", s.lines, s.messages, s.labels, s.texts, s.warnings,
              r.seconds);
  if (!r.ok) {
    std::fprintf(stderr, "kestra-tool compile: %s\n", r.reason.c_str());
    return 1;
  }
  return 0;
}

int RunDump(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kestra-tool dump FILE\n");
    return 2;
  }
  std::vector<std::uint8_t> file;
  const FileResult read = LoadBytes(argv[1], file, kMaxCompiledFileBytes);
  if (Failed(read)) {
    std::fprintf(stderr, "dump: %s\n",
                 LoadFailure("compiled file", argv[1], read, kMaxCompiledFileBytes).c_str());
    return 1;
  }
  std::vector<std::uint8_t> plain;
  // Scrambling is judged from the bytes, not from the file name, so either form can be given. From
  // here on plain holds the readable layout.
  if (LooksScrambled(file)) {
    if (!UnscrambleBytes(file, plain)) {
      std::fprintf(stderr, "dump: %s cannot be unscrambled\n", argv[1]);
      return 1;
    }
  } else {
    plain = file;
  }
  ScenarioTables tables;
  std::string why;
  // A define file fails this first attempt quietly: the reason waits in why and is printed only if
  // the define reader refuses the file as well.
  if (ReadScenarioTables(plain, tables, &why)) {
    std::fputs(ListScenario(plain, tables).c_str(), stdout);
    return 0;
  }
  std::string listing;
  // The listing is built in full before its heading is printed, so a refused file leaves nothing
  // on stdout.
  if (ListDefineRecords(plain, listing)) {
    std::printf("define file: %zu bytes\n", plain.size());
    std::fputs(listing.c_str(), stdout);
    return 0;
  }
  std::fprintf(stderr, "dump: %s is neither a compiled scenario (%s) nor a define file\n", argv[1],
               why.c_str());
  return 1;
}

}  // namespace

KESTRA_TOOL_COMMAND(
    Compile, "compile", "compile v2_define.txt and v2_sce.txt of a game folder",
    "usage: kestra-tool compile [--game DIR] [--plain]\n"
    "  Compiles DIR/v2_define.txt (when present) and DIR/v2_sce.txt (default DIR:\n"
    "  the current folder) into v2_define.dat, v2_sce.dat and modebug.bin, with\n"
    "  findings in DIR/compile.log, and prints one summary line. --plain also\n"
    "  writes the unscrambled layouts as v2_sce.dat.plain and v2_define.dat.plain.\n"
    "  Exits with 1 when the compile fails.\n",
    RunCompile);

KESTRA_TOOL_COMMAND(Dump, "dump", "list a compiled scenario or define file",
                    "usage: kestra-tool dump FILE\n"
                    "  Disassembles a compiled scenario (v2_sce.dat, scrambled or plain): header,\n"
                    "  label and text tables, then one line per command with its offset, opcode,\n"
                    "  keyword and operands. A define file is listed record by record.\n",
                    RunDump);

}  // namespace kestra::tool
