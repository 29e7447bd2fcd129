// kestra-tool pack, list and unpack: build, show and extract ".pck" archives.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ToolCommand.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "res/AtomicFile.h"
#include "res/PackArchive.h"

namespace kestra::tool {
namespace {

// Archive members carry Shift-JIS names; files on a Linux disk have UTF-8 names. ASCII names
// (the usual case) are the same in both.
bool IsAscii(std::string_view s) {
  // The loop variable must be unsigned: where plain char is signed, bytes from 0x80 up are
  // negative and the test would never catch them.
  for (unsigned char c : s) {
    if (c >= 0x80) return false;
  }
  return true;
}

// The Shift-JIS form of a UTF-8 file name, or "" when CP932 cannot hold it exactly.
std::string MemberNameFor(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  std::string sjis = Utf8ToSjis(utf8);
  // Converting back and comparing catches a character that was replaced or dropped on the way,
  // which a non-empty result alone would not show.
  if (sjis.empty() || SjisToUtf8(sjis) != utf8) return {};
  return sjis;
}

// The UTF-8 form of a member name for the terminal and the disk, or "" when it is not valid
// Shift-JIS.
std::string DisplayName(std::string_view sjis) {
  if (IsAscii(sjis)) return std::string(sjis);
  std::string utf8 = SjisToUtf8(sjis);
  // The same round trip in the other direction. Callers must handle the empty result: List falls
  // back to an approximate name, and Unpack refuses the member.
  if (Utf8ToSjis(utf8) != sjis) return {};
  return utf8;
}

// Folds ASCII letters only, without regard to the locale. The result is a key for spotting
// duplicates; files and members keep their own spelling.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return out;
}

// A member name is written only as a plain file name inside the target folder: nothing that
// could climb out of it or name another folder.
bool IsSafeFileName(std::string_view name) {
  // An empty name also stands for one that DisplayName could not convert, so such members are
  // refused here too.
  if (name.empty() || name == "." || name == "..") return false;
  // Expects the UTF-8 name. In Shift-JIS the second byte of a character can be 0x5C, the code of
  // the backslash, and a harmless kanji name would be refused.
  for (char c : name) {
    if (c == '/' || c == '\\' || c == '\0') return false;
  }
  return true;
}

// Keeps the path to read from beside the name to store, since the member name has lost its folder
// and may be in another encoding.
struct Input {
  std::string path;
  std::string member;  // Shift-JIS
};

constexpr const char kPackUsage[] =
    "usage: kestra-tool pack ARCHIVE FILE|FOLDER...\n"
    "\n"
    "Builds the pack archive ARCHIVE (for example v2_gra.pck) from the given files, and from the\n"
    "files directly inside each given folder (sub-folders, pipes and devices are skipped).\n"
    "Members are named after their file names without any folder; two names that differ only in\n"
    "letter case are refused, since the engine could only ever find the first. The archive is\n"
    "written next to its final name and renamed into place when complete, so a failed pack\n"
    "leaves no partial archive.\n";

// Works in stages: collect and check every input, build the index, write the members to a ".part"
// file, then rename it. Returns 2 for wrong usage, 1 for any failure and 0 on success.
int Pack(int argc, char** argv) {
  // argv[0] is the command's own slot, so three arguments mean an archive and at least one input.
  if (argc < 3) {
    std::fprintf(stderr, "%s", kPackUsage);
    return 2;
  }
  const std::string archive = argv[1];
  std::vector<Input> inputs;
  // Input problems only set this flag, so one run reports all of them before giving up.
  bool failed = false;
  auto addFile = [&](const std::string& path) {
    std::string member = MemberNameFor(BaseName(path));
    if (member.empty()) {
      std::fprintf(stderr, "kestra-tool pack: '%s': the name cannot be written in Shift-JIS\n",
                   path.c_str());
      failed = true;
      return;
    }
    // The limit counts Shift-JIS bytes, not characters: ten kanji take 20.
    if (member.size() > PackArchive::kMaxMemberName) {
      std::fprintf(stderr, "kestra-tool pack: '%s': the name is longer than %u bytes\n",
                   path.c_str(), PackArchive::kMaxMemberName);
      failed = true;
      return;
    }
    inputs.push_back({path, member});
  };
  // An archive rebuilt inside the folder it is made from must not swallow its old self.
  auto isArchive = [&](const std::string& path) {
    // Compares the files themselves, so different spellings of one path still match. With an error
    // code passed in, an archive that does not exist yet gives false instead of an exception.
    std::error_code ec;
    return std::filesystem::equivalent(path, archive, ec);
  };
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    FileInfo info = QueryFileInfo(arg);
    if (!info.exists) {
      std::fprintf(stderr, "kestra-tool pack: '%s': no such file or folder\n", arg.c_str());
      failed = true;
    } else if (info.isDirectory) {
      for (const DirEntry& e : ListDirectory(arg)) {
        if (e.isDirectory) {
          std::fprintf(stderr, "kestra-tool pack: skipping folder '%s'\n",
                       JoinPath(arg, e.name).c_str());
          // Skipping inside a folder is no failure, whereas a pipe or device named directly on the
          // command line is.
          continue;
        }
        // A named pipe or device in the folder is no member: reading one could wait forever.
        if (!e.isRegular) {
          std::fprintf(stderr,
                       "kestra-tool pack: skipping '%s': not a regular file (a named pipe, device "
                       "or socket)\n",
                       JoinPath(arg, e.name).c_str());
          continue;
        }
        std::string path = JoinPath(arg, e.name);
        // Also passes over a ".part" file left by an interrupted run, which would otherwise become
        // a member.
        if (isArchive(path) || path == archive + ".part") continue;
        addFile(path);
      }
    } else if (!info.isRegular) {
      std::fprintf(stderr, "kestra-tool pack: '%s': %s\n", arg.c_str(),
                   FileResultText(FileResult::kNotRegularFile));
      failed = true;
    } else {
      addFile(arg);
    }
  }
  std::set<std::string> seen;
  for (const Input& in : inputs) {
    // The insert fails when the lowercased name is already there: after "BG01.bmp", a "bg01.bmp"
    // from another folder is reported and the pack fails.
    if (!seen.insert(Lower(in.member)).second) {
      std::fprintf(stderr, "kestra-tool pack: '%s': another file already has this name\n",
                   in.path.c_str());
      failed = true;
    }
  }
  // The last exit before any output is opened, so bad input leaves the disk untouched.
  if (failed) return 1;
  if (inputs.empty()) {
    std::fprintf(stderr, "kestra-tool pack: no files to pack\n");
    return 1;
  }

  PackArchive builder;
  // The builder is told the member count up front, so inputs must be final by now.
  FileResult r = builder.BeginBuild(static_cast<std::uint32_t>(inputs.size()));
  for (const Input& in : inputs) {
    // A failed BeginBuild skips adding, FinishIndex and writing, and is reported once after the
    // write loop.
    if (Failed(r)) break;
    r = builder.AddFileMemberAs(in.path.c_str(), in.member.c_str());
    if (Failed(r)) {
      std::fprintf(stderr, "kestra-tool pack: '%s': %s\n", in.path.c_str(), FileResultText(r));
      // Can return without cleaning up, because the ".part" name is first used by FinishIndex
      // below.
      return 1;
    }
  }
  const std::string partial = archive + ".part";
  if (Ok(r)) r = builder.FinishIndex(partial.c_str());
  // 64 bits wide, as the sum of many 32-bit sizes can pass 4 GiB.
  std::uint64_t total = 0;
  for (std::uint32_t i = 0; i < builder.Count(); ++i) total += builder.Entry(i).size;
  // Big archives take a while; show how far along they are.
  const bool progress = builder.Count() >= 200 || total >= (64u << 20);
  // No real percentage, so the first one reported, even 0, differs from it and is printed.
  std::uint32_t shown = 101;
  for (std::uint32_t i = 0; Ok(r) && i < builder.Count(); ++i) {
    std::uint32_t written = 0, done = 0;
    // Members are written in the order they were added, which is why inputs[i] names the right
    // file in the error below.
    r = builder.WriteNextMember(&written, &done);
    if (Failed(r)) {
      std::fprintf(stderr, "%skestra-tool pack: '%s': %s\n", progress ? "\n" : "",
                   inputs[i].path.c_str(), FileResultText(r));
      RemoveFile(partial);
      return 1;
    }
    // Prints only when the percentage changes, so thousands of small members do not flood the
    // terminal.
    if (progress && done != shown) {
      std::fprintf(stderr, "\rpacking %u/%u members (%u%%)", written, builder.Count(), done);
      shown = done;
    }
  }
  if (progress) std::fprintf(stderr, "\n");
  // Failures of BeginBuild and FinishIndex end up here; a failed member has already returned from
  // the loop.
  if (Failed(r)) {
    std::fprintf(stderr, "kestra-tool pack: '%s': %s\n", archive.c_str(), FileResultText(r));
    RemoveFile(partial);
    return 1;
  }
  // Renaming comes last, so an existing archive of this name stays in place until the new one is
  // complete.
  if (!RenameFile(partial, archive)) {
    std::fprintf(stderr, "kestra-tool pack: cannot move the archive into place as '%s'\n",
                 archive.c_str());
    RemoveFile(partial);
    return 1;
  }
  std::printf("packed %u members (%" PRIu64 " bytes) into %s\n", builder.Count(), total,
              archive.c_str());
  return 0;
}

// Opens an archive for list and unpack, reporting why it cannot be read.
bool OpenArchive(const char* command, const char* path, PackArchive& archive) {
  FileResult r = archive.Open(path);
  if (Ok(r)) return true;
  const char* why = FileResultText(r);
  // These three codes get wording that fits an archive; any other keeps the general text.
  if (r == FileResult::kOpenFailed) why = "cannot open the file";
  if (r == FileResult::kZeroLength) why = "the archive has no members";
  if (r == FileResult::kIndexIncomplete) why = "the index is damaged or cut short";
  std::fprintf(stderr, "kestra-tool %s: '%s': %s\n", command, path, why);
  return false;
}

constexpr const char kListUsage[] =
    "usage: kestra-tool list ARCHIVE\n"
    "\n"
    "Prints one line per member of the pack archive: name, offset and size in bytes, separated\n"
    "by tabs, in index order.\n";

int List(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "%s", kListUsage);
    return 2;
  }
  PackArchive archive;
  if (!OpenArchive("list", argv[1], archive)) return 1;
  for (std::uint32_t i = 0; i < archive.Count(); ++i) {
    std::string name = DisplayName(archive.MemberName(i));
    // A name that does not convert exactly is still listed in its approximate form, so every
    // member gets its line.
    if (name.empty()) name = SjisToUtf8(archive.MemberName(i));
    const PackEntry& e = archive.Entry(i);
    std::printf("%s\t%u\t%u\n", name.c_str(), e.offset, e.size);
  }
  return 0;
}

constexpr const char kUnpackUsage[] =
    "usage: kestra-tool unpack ARCHIVE FOLDER\n"
    "\n"
    "Writes every member of the pack archive as a file in FOLDER (made when missing). A member\n"
    "whose name is not a plain file name (empty, '.', '..', or holding '/' or '\\') is refused,\n"
    "so nothing is written outside FOLDER. Of several members whose names differ only in\n"
    "letter case, the first is written and the others are reported, as the engine only ever\n"
    "finds the first. Exits with 1 if any member could not be written.\n";

// A bad member is reported and passed over, so one damaged entry does not cost the rest. The exit
// code is 1 if any was left out.
int Unpack(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "%s", kUnpackUsage);
    return 2;
  }
  PackArchive archive;
  if (!OpenArchive("unpack", argv[1], archive)) return 1;
  const std::string dir = argv[2];
  if (!MakeDirectory(dir)) {
    std::fprintf(stderr, "kestra-tool unpack: cannot make the folder '%s'\n", dir.c_str());
    return 1;
  }
  bool failed = false;
  std::set<std::string> seen;
  std::vector<std::uint8_t> bytes;
  std::uint32_t writtenCount = 0;
  for (std::uint32_t i = 0; i < archive.Count(); ++i) {
    std::string raw = archive.MemberName(i);
    std::string name = DisplayName(raw);
    if (!IsSafeFileName(name)) {
      std::fprintf(stderr, "kestra-tool unpack: member %u: refusing the unsafe name '%s'\n", i,
                   SjisToUtf8(raw).c_str());
      failed = true;
      continue;
    }
    // The name is claimed before its data is read, so if the first member fails to extract, a
    // later one of the same name is still skipped and does not take its place.
    if (!seen.insert(Lower(name)).second) {
      std::fprintf(stderr, "kestra-tool unpack: member %u: '%s' repeats an earlier name; skipped\n",
                   i, name.c_str());
      failed = true;
      continue;
    }
    const PackEntry& e = archive.Entry(i);
    // At least one byte, because data() of an empty vector may be null.
    bytes.assign(e.size > 0 ? e.size : 1, 0);
    FileResult r = e.size > 0 ? archive.ReadMember(i, bytes.data()) : FileResult::kOk;
    // Writes e.size bytes, not the buffer's size, so an empty member becomes an empty file despite
    // the spare byte.
    if (Ok(r)) r = AtomicWriteFile(JoinPath(dir, name), bytes.data(), e.size);
    if (Failed(r)) {
      // This code can come from reading the archive or from writing the file, so the message names
      // both.
      std::fprintf(stderr, "kestra-tool unpack: '%s': %s\n", name.c_str(),
                   r == FileResult::kIoFailed ? "cannot be read (damaged archive?) or written"
                                              : FileResultText(r));
      failed = true;
      continue;
    }
    ++writtenCount;
  }
  std::printf("unpacked %u of %u members into %s\n", writtenCount, archive.Count(), dir.c_str());
  return failed ? 1 : 0;
}

}  // namespace

// The usage text registered here is the same one the handler prints when its argument count is
// wrong, so one edit changes both.
KESTRA_TOOL_COMMAND(pack, "pack", "build a .pck archive from files or folders", kPackUsage, Pack);
KESTRA_TOOL_COMMAND(list, "list", "list the members of a .pck archive", kListUsage, List);
KESTRA_TOOL_COMMAND(unpack, "unpack", "extract every member of a .pck archive", kUnpackUsage,
                    Unpack);

}  // namespace kestra::tool
