// kestra-tool scramble and unscramble: the codec of the engine's own data files, for authors.
#include <cstdio>
#include <string>

#include "ToolCommand.h"
#include "platform/FileSystem.h"
#include "res/AtomicFile.h"
#include "res/DataBuffer.h"
#include "res/FileScrambler.h"

namespace kestra::tool {
namespace {

// Loads a whole file; an empty file is a valid (empty) input. False with a message on failure.
bool LoadInput(const char* command, const char* path, DataBuffer& into) {
  FileInfo info = QueryFileInfo(path);
  if (!info.exists || info.isDirectory) {
    std::fprintf(stderr, "kestra-tool %s: '%s': no such file\n", command, path);
    return false;
  }
  // Keeps the file size plus the scrambled form's header below 0xFFFFFFFF. With a 20-byte header
  // the largest accepted file is 4294967274 bytes, and its scrambled form is 4294967294. The same
  // limit applies to unscrambling, where the output is smaller than the input.
  if (info.size >= 0xFFFFFFFFull - FileScrambler::kHeaderSize) {
    std::fprintf(stderr, "kestra-tool %s: '%s': too large\n", command, path);
    return false;
  }
  // An empty file skips LoadFrom and leaves the buffer as the caller constructed it, which both
  // commands then hand to the codec.
  if (info.size == 0) return true;
  FileResult r = into.LoadFrom(path, 0);
  if (Failed(r)) {
    std::fprintf(stderr, "kestra-tool %s: '%s': %s\n", command, path, FileResultText(r));
    return false;
  }
  return true;
}

// Writes Capacity() bytes, so the buffer must be sized exactly to its contents: spare room in it
// would end up in the file.
bool SaveOutput(const char* command, const char* path, const DataBuffer& from) {
  FileResult r = AtomicWriteFile(path, from.Data(), from.Capacity());
  if (Failed(r)) {
    std::fprintf(stderr, "kestra-tool %s: cannot write '%s'\n", command, path);
    return false;
  }
  return true;
}

constexpr const char kScrambleUsage[] =
    "usage: kestra-tool scramble IN OUT\n"
    "\n"
    "Writes IN in the engine's scrambled form (the form of compiled scenarios, define files,\n"
    "saves and system data) to OUT: a 4-byte tag, a fresh random 16-byte key and the payload,\n"
    "20 bytes longer than IN. Scrambling keeps casual readers from editing a file; it is no\n"
    "protection.\n";

// Returns 2 for a wrong argument count and 1 when loading, scrambling or writing fails. argv[0] is
// the command name, so argc is 3 for two paths.
int Scramble(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "%s", kScrambleUsage);
    return 2;
  }
  DataBuffer plain, scrambled;
  if (!LoadInput("scramble", argv[1], plain)) return 1;
  FileScrambler scrambler;
  // The result goes to a second buffer, and OUT is written only after the codec has succeeded, so
  // a failed run leaves an existing OUT alone.
  FileResult r = scrambler.ScrambleBuffer(&plain, &scrambled);
  if (Failed(r)) {
    std::fprintf(stderr, "kestra-tool scramble: '%s': %s\n", argv[1], FileResultText(r));
    return 1;
  }
  return SaveOutput("scramble", argv[2], scrambled) ? 0 : 1;
}

constexpr const char kUnscrambleUsage[] =
    "usage: kestra-tool unscramble IN OUT\n"
    "\n"
    "Writes the plain payload of the scrambled file IN to OUT. Refuses files that do not start\n"
    "with the scrambled form's tag (00 00 00 01) or are shorter than its 20-byte header.\n";

int Unscramble(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "%s", kUnscrambleUsage);
    return 2;
  }
  DataBuffer scrambled, plain;
  if (!LoadInput("unscramble", argv[1], scrambled)) return 1;
  FileScrambler scrambler;
  FileResult r = scrambler.UnscrambleBuffer(&scrambled, &plain);
  // A bad tag is the likely user mistake, a file that was never scrambled, so it gets its own
  // wording ahead of the general failure below.
  if (r == FileResult::kBadTag) {
    std::fprintf(stderr,
                 "kestra-tool unscramble: '%s' is not a scrambled file (wrong tag or shorter than "
                 "its header)\n",
                 argv[1]);
    return 1;
  }
  if (Failed(r)) {
    std::fprintf(stderr, "kestra-tool unscramble: '%s': %s\n", argv[1], FileResultText(r));
    return 1;
  }
  return SaveOutput("unscramble", argv[2], plain) ? 0 : 1;
}

}  // namespace

// The first argument only names the static registration object; the quoted string is what the user
// types.
KESTRA_TOOL_COMMAND(scramble, "scramble", "write a file in the engine's scrambled form",
                    kScrambleUsage, Scramble);
KESTRA_TOOL_COMMAND(unscramble, "unscramble", "recover the plain bytes of a scrambled file",
                    kUnscrambleUsage, Unscramble);

}  // namespace kestra::tool
