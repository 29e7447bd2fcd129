// kestra-tool pack, list, unpack, scramble and unscramble, run as the real binary.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "common/TestPaths.h"
#include "platform/FileSystem.h"
#include "res/FileScrambler.h"
#include "res/PackArchive.h"

namespace kestra {
namespace {

using test::ReadFileBytes;
using test::RunCommand;
using test::ScratchDir;
using test::WriteFileBytes;

// Under a time limit: a tool that waits on a pipe or a huge allocation fails instead of hanging.
std::string Tool(const std::string& args, std::string* output = nullptr, int* status = nullptr) {
  std::string out;
  // timeout sends its signal after 120 seconds and a kill 5 seconds later. It then exits with 124
  // or 137, which matches none of the 0, 1 and 2 the tests expect.
  int rc = RunCommand("timeout -k 5 120 " + std::string(KESTRA_TOOL_BIN) + " " + args, &out);
  if (status) *status = rc;
  // The output is replaced, not appended to, so tests can reuse one string and still search only
  // the latest run.
  if (output) *output = out;
  return out;
}

int ToolStatus(const std::string& args, std::string* output = nullptr) {
  int rc = -1;
  Tool(args, output, &rc);
  return rc;
}

// Builds the little-endian words of hand-made archives whatever the host's byte order: 41 becomes
// the bytes 29 00 00 00 in hex.
std::string Le32(std::uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}

TEST(ArchiveTool, FolderOfHundredsOfFilesRoundTripsAndEveryMemberIsFoundByName) {
  std::string dir = ScratchDir("roundtrip");
  std::string src = dir + "/src";
  ASSERT_TRUE(MakeDirectory(src));
  // The fixed seed gives the same sizes and bytes on each run, so a failure can be repeated.
  std::mt19937 rng(1234);
  std::vector<std::pair<std::string, std::string>> files;
  for (int i = 0; i < 300; ++i) {
    // Every 50th file is empty, six in all; other multiples of 7 may reach 39999 bytes and the
    // rest 699. A random size can also come out as 0, which is why the check further down asks
    // bytes.empty() and not the index.
    std::size_t size = i % 50 == 0 ? 0 : rng() % (i % 7 == 0 ? 40000 : 700);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    std::string name = "p_" + std::to_string(i) + (i % 3 ? ".cwp" : ".Wav");
    files.emplace_back(name, bytes);
  }
  files.emplace_back("\xe8\x83\x8c\xe6\x99\xaf.bmp", "japanese name");  // 背景.bmp in UTF-8
  for (const auto& [name, bytes] : files) ASSERT_TRUE(WriteFileBytes(src + "/" + name, bytes));
  ASSERT_TRUE(MakeDirectory(src + "/subfolder"));

  std::string out;
  ASSERT_EQ(ToolStatus("pack " + dir + "/all.pck " + src, &out), 0) << out;
  EXPECT_NE(out.find("skipping folder"), std::string::npos);
  // 301 is the 300 generated files plus the Japanese one; the skipped subfolder is not counted as
  // a member.
  EXPECT_NE(out.find("packing 301/301 members (100%)"), std::string::npos) << out;
  ASSERT_EQ(ToolStatus("unpack " + dir + "/all.pck " + dir + "/out", &out), 0) << out;
  for (const auto& [name, bytes] : files) {
    ASSERT_TRUE(FileExists(dir + "/out/" + name)) << name;
    EXPECT_EQ(ReadFileBytes(dir + "/out/" + name), bytes) << name;
  }
  // Equal counts show that unpacking added nothing beyond the files already compared.
  EXPECT_EQ(ListDirectory(dir + "/out").size(), files.size());

  // The same archive is now opened with the engine's own reader, so the tool and the game must
  // agree on the format.
  PackArchive archive;
  ASSERT_EQ(archive.Open((dir + "/all.pck").c_str()), FileResult::kOk);
  EXPECT_EQ(archive.Count(), files.size());
  for (const auto& [name, bytes] : files) {
    std::string member = name;
    if (name[0] == '\xe8') {
      // The name is written out because the archive is searched by Shift-JIS bytes, not UTF-8. The
      // second bytes 0x77 and 0x69 equal ASCII 'w' and 'i', so the byte-wise upper-casing below
      // would turn them into different characters.
      member = "\x94\x77\x8c\x69.BMP";  // 背景 in Shift-JIS: its trail bytes are no letters
    } else {
      for (char& c : member) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);  // by the upper-case form
      }
    }
    MemoryFile m;
    FileResult r = archive.ReadByNameInto(member.c_str(), &m);
    // Reading an empty member reports kNullArgument although the member exists, so its presence is
    // proved through EntryByName instead.
    if (bytes.empty()) {
      EXPECT_EQ(r, FileResult::kNullArgument) << name;
      PackEntry e;
      EXPECT_EQ(archive.EntryByName(member.c_str(), &e), FileResult::kOk);
      continue;
    }
    ASSERT_EQ(r, FileResult::kOk) << name;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(m.Data()), m.Capacity()), bytes) << name;
  }
}

TEST(ArchiveTool, ListShowsNameOffsetAndSize) {
  std::string dir = ScratchDir("list");
  WriteFileBytes(dir + "/a.bmp", std::string(10, 'a'));
  WriteFileBytes(dir + "/bc.wav", std::string(20, 'b'));
  ASSERT_EQ(ToolStatus("pack " + dir + "/x.pck " + dir + "/a.bmp " + dir + "/bc.wav"), 0);
  std::string out;
  ASSERT_EQ(ToolStatus("list " + dir + "/x.pck", &out), 0);
  // The data starts after a 4-byte count, 12 bytes for each entry and the zero-ended names: 4 + 2
  // * 12 + 6 + 7 = 41. The second member follows at 41 + 10 = 51, and the file ends at 51 + 20 =
  // 71.
  EXPECT_EQ(out, "a.bmp\t41\t10\nbc.wav\t51\t20\n");
  EXPECT_EQ(ReadFileBytes(dir + "/x.pck").size(), 71u);
  // Packing the folder again leaves the archive itself out.
  ASSERT_EQ(ToolStatus("pack " + dir + "/x.pck " + dir, &out), 0) << out;
  ASSERT_EQ(ToolStatus("list " + dir + "/x.pck", &out), 0);
  EXPECT_EQ(out, "a.bmp\t41\t10\nbc.wav\t51\t20\n");
}

TEST(ArchiveTool, PackRefusesBadInputsAndLeavesNoArchive) {
  std::string dir = ScratchDir("packbad");
  ASSERT_TRUE(MakeDirectory(dir + "/one"));
  ASSERT_TRUE(MakeDirectory(dir + "/two"));
  WriteFileBytes(dir + "/one/Same.txt", "1");
  WriteFileBytes(dir + "/two/same.TXT", "2");
  struct Case {
    std::string args;
    int status;
    std::string message;
  };
  // Status 2 goes with a usage message, status 1 with inputs or outputs that cannot be used.
  // Same.txt and same.TXT clash because names are compared without regard to case, even across
  // folders.
  const std::vector<Case> cases = {
      {"pack", 2, "usage: kestra-tool pack"},
      {"pack " + dir + "/a.pck", 2, "usage"},
      {"pack " + dir + "/a.pck " + dir + "/missing", 1, "no such file or folder"},
      {"pack " + dir + "/a.pck " + dir + "/one " + dir + "/two", 1, "already has this name"},
      {"pack " + dir + "/a.pck " + dir + "/empty", 1, "no such file"},
      {"pack " + dir + "/no/such/dir/a.pck " + dir + "/one", 1, "a.pck"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(ToolStatus(c.args, &out), c.status) << c.args << "\n" << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.args << "\n" << out;
    // Checked after each case, so neither a finished archive nor its .part file may be left for
    // the next one.
    EXPECT_FALSE(FileExists(dir + "/a.pck"));
    EXPECT_FALSE(FileExists(dir + "/a.pck.part"));
  }
}

TEST(ArchiveTool, PackSkipsPipesInAFolderAndRefusesOneNamedOnTheCommandLine) {
  const std::string dir = ScratchDir("packpipe");
  ASSERT_TRUE(MakeDirectory(dir + "/src"));
  WriteFileBytes(dir + "/src/a.cwp", "picture");
  // Opening a pipe for reading blocks until someone writes to it, so the tool has to look at the
  // file type first.
  ASSERT_EQ(::mkfifo((dir + "/src/b.cwp").c_str(), 0600), 0);
  std::string out;
  ASSERT_EQ(ToolStatus("pack " + dir + "/x.pck " + dir + "/src", &out), 0) << out;
  EXPECT_NE(out.find("skipping '" + dir + "/src/b.cwp': not a regular file"), std::string::npos)
      << out;
  ASSERT_EQ(ToolStatus("list " + dir + "/x.pck", &out), 0);
  // One entry and the name "a.cwp" put the data at 4 + 12 + 6 = 22.
  EXPECT_EQ(out, "a.cwp\t22\t7\n");
  // A pipe met while walking a folder is only skipped, but one asked for by name is an error and
  // no archive is made.
  EXPECT_EQ(ToolStatus("pack " + dir + "/y.pck " + dir + "/src/b.cwp", &out), 1) << out;
  EXPECT_NE(out.find("b.cwp': not a regular file"), std::string::npos) << out;
  EXPECT_FALSE(FileExists(dir + "/y.pck"));
}

TEST(ArchiveTool, EveryCommandHasHelp) {
  for (const char* command : {"pack", "list", "unpack", "scramble", "unscramble"}) {
    std::string out;
    EXPECT_EQ(ToolStatus(std::string(command) + " --help", &out), 0) << command;
    EXPECT_NE(out.find(std::string("usage: kestra-tool ") + command), std::string::npos) << out;
  }
}

TEST(ArchiveTool, DamagedArchivesGiveClearErrors) {
  std::string dir = ScratchDir("damaged");
  WriteFileBytes(dir + "/zero.pck", Le32(0));
  // The count claims 0x40000000 entries while two bytes follow. At 12 bytes each that is 12 GiB,
  // and the product wraps to 0 in 32 bits, so a narrow size check would let it pass.
  WriteFileBytes(dir + "/huge.pck", Le32(0x40000000) + "xx");
  // Two entries take 4 + 24 bytes and the names 4 more, so "OK" sits at offset 32 and the file
  // ends at 34. Member a fits exactly; b claims 99 bytes from the same offset. The explicit length
  // 4 keeps the zero bytes in the name block.
  WriteFileBytes(dir + "/beyond.pck", Le32(2) + Le32(0) + Le32(32) + Le32(2) + Le32(0) + Le32(32) +
                                          Le32(99) + std::string("a\0b\0", 4) + "OK");
  std::string out;
  EXPECT_EQ(ToolStatus("list " + dir + "/zero.pck", &out), 1);
  EXPECT_NE(out.find("no members"), std::string::npos) << out;
  EXPECT_EQ(ToolStatus("list " + dir + "/huge.pck", &out), 1);
  EXPECT_NE(out.find("damaged"), std::string::npos) << out;
  EXPECT_EQ(ToolStatus("list " + dir + "/missing.pck", &out), 1);
  EXPECT_NE(out.find("cannot open"), std::string::npos) << out;
  EXPECT_EQ(ToolStatus("unpack " + dir + "/beyond.pck " + dir + "/out", &out), 1);
  // One bad member makes the command fail, yet the good one before it is still written.
  EXPECT_EQ(ReadFileBytes(dir + "/out/a"), "OK");
  EXPECT_FALSE(FileExists(dir + "/out/b"));  // never half a member
  EXPECT_NE(out.find("'b'"), std::string::npos) << out;
}

TEST(ArchiveTool, UnpackWritesNothingOutsideTheTargetFolder) {
  std::string dir = ScratchDir("unsafe");
  const std::vector<std::string> names = {
      "../escaped", "/tmp/kestra_abs_escape", "sub/inner", "..", "sub\\win", "", "good.txt",
      "GOOD.txt"};
  std::string index = Le32(static_cast<std::uint32_t>(names.size()));
  std::string nameBytes;
  for (const auto& n : names) nameBytes += n + std::string(1, '\0');
  // The eight names take 74 bytes with their zeros, so the data begins at 4 + 96 + 74 = 174.
  std::uint32_t header = 4 + 12 * static_cast<std::uint32_t>(names.size()) +
                         static_cast<std::uint32_t>(nameBytes.size());
  for (std::size_t i = 0; i < names.size(); ++i)
    index += Le32(0) + Le32(header + static_cast<std::uint32_t>(i)) + Le32(1);
  WriteFileBytes(dir + "/evil.pck", index + nameBytes + "ABCDEFGH");
  ASSERT_TRUE(MakeDirectory(dir + "/target"));
  std::string out;
  EXPECT_EQ(ToolStatus("unpack " + dir + "/evil.pck " + dir + "/target", &out), 1);
  EXPECT_FALSE(FileExists(dir + "/escaped"));
  EXPECT_FALSE(FileExists("/tmp/kestra_abs_escape"));
  EXPECT_FALSE(DirectoryExists(dir + "/target/sub"));
  auto written = ListDirectory(dir + "/target");
  // good.txt is the only name that may produce a file. GOOD.txt counts as a repeat because case is
  // ignored.
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].name, "good.txt");
  // good.txt has index 6 and so holds 'G'; an 'H' would mean the later GOOD.txt had overwritten
  // it.
  EXPECT_EQ(ReadFileBytes(dir + "/target/good.txt"), "G");
  EXPECT_NE(out.find("unsafe name '../escaped'"), std::string::npos) << out;
  EXPECT_NE(out.find("repeats an earlier name"), std::string::npos) << out;
}

TEST(ArchiveTool, ScrambleAndUnscrambleRoundTrip) {
  std::string dir = ScratchDir("scramble");
  const std::string payload = "v2_system data \x01\x02\x00\xff and more than sixteen bytes";
  WriteFileBytes(dir + "/plain.bin", payload);
  WriteFileBytes(dir + "/empty.bin", "");
  ASSERT_EQ(ToolStatus("scramble " + dir + "/plain.bin " + dir + "/s1.dat"), 0);
  ASSERT_EQ(ToolStatus("scramble " + dir + "/plain.bin " + dir + "/s2.dat"), 0);
  std::string s1 = ReadFileBytes(dir + "/s1.dat");
  // Scrambling adds a fixed 20 bytes, and the first four are always 0, 0, 0, 1.
  EXPECT_EQ(s1.size(), payload.size() + 20);
  EXPECT_EQ(s1.substr(0, 4), std::string("\0\0\0\1", 4));
  // Two runs over the same input give different bytes, so scrambled files can be compared only
  // after unscrambling.
  EXPECT_NE(s1, ReadFileBytes(dir + "/s2.dat"));
  ASSERT_EQ(ToolStatus("unscramble " + dir + "/s1.dat " + dir + "/back.bin"), 0);
  EXPECT_EQ(ReadFileBytes(dir + "/back.bin"), payload);

  // The tool and the engine's codec agree.
  FileScrambler codec;
  std::string s2 = ReadFileBytes(dir + "/s2.dat");
  // The buffer is sized beforehand to the scrambled size less the 20 added bytes, which is the
  // payload's length.
  std::string plain(payload.size(), '\0');
  ASSERT_EQ(codec.Unscramble(s2.data(), static_cast<std::uint32_t>(s2.size()), plain.data(),
                             static_cast<std::uint32_t>(plain.size())),
            FileResult::kOk);
  EXPECT_EQ(plain, payload);

  ASSERT_EQ(ToolStatus("scramble " + dir + "/empty.bin " + dir + "/e.dat"), 0);
  // An empty input still gets the full 20 bytes, and these must unscramble to an empty file, not
  // an error.
  EXPECT_EQ(ReadFileBytes(dir + "/e.dat").size(), 20u);
  ASSERT_EQ(ToolStatus("unscramble " + dir + "/e.dat " + dir + "/e.bin"), 0);
  EXPECT_EQ(ReadFileBytes(dir + "/e.bin"), "");

  std::string out;
  EXPECT_EQ(ToolStatus("unscramble " + dir + "/plain.bin " + dir + "/x.bin", &out), 1);
  EXPECT_NE(out.find("not a scrambled file"), std::string::npos) << out;
  // 19 bytes is one short of the smallest valid file, and the right first four bytes are there, so
  // only the length can give it away.
  WriteFileBytes(dir + "/short.dat", s1.substr(0, 19));
  EXPECT_EQ(ToolStatus("unscramble " + dir + "/short.dat " + dir + "/x.bin", &out), 1);
  // Covers both failed runs above, which named the same output: neither may leave a file.
  EXPECT_FALSE(FileExists(dir + "/x.bin"));
  EXPECT_EQ(ToolStatus("scramble " + dir + "/missing " + dir + "/x.bin", &out), 1);
  EXPECT_NE(out.find("no such file"), std::string::npos) << out;
  EXPECT_EQ(ToolStatus("scramble onlyone", &out), 2);
}

}  // namespace
}  // namespace kestra
