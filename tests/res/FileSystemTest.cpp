// The files layer: separators, case-insensitive lookup, folders, atomic writes and volume labels.
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include "common/TestPaths.h"
#include "res/AtomicFile.h"

namespace kestra {
namespace {

using test::ReadFileBytes;
using test::ScratchDir;
using test::WriteFileBytes;

// Exercises the path and file functions that let scripts name files with backslashes, any letter
// case and Shift-JIS, whatever the spelling on disk. The pure string functions are checked from
// tables. The others build a small tree in a scratch folder and then ask for it under a different
// spelling, so a pass shows that the name was resolved first. Volume lookup gets a made-up label
// folder and mount table, which keeps it independent of the machine's real disks.
TEST(FileSystem, BackslashesBecomeSlashesButShiftJisTrailBytesStay) {
  struct Case {
    const char* in;
    const char* out;
  };
  // A two-byte character has to be stepped over as a pair. In 95 5C 5C 78 the first 5C belongs to
  // the character and stays, while the second is a separator and becomes a slash.
  const Case cases[] = {
      {"cg\\p_title.cwp", "cg/p_title.cwp"},
      {"a\\b\\c", "a/b/c"},
      {"\x95\x5C\\x", "\x95\x5C/x"},  // "表" keeps its 5C trail byte
      {"\x95\x5C", "\x95\x5C"},
      {"\\\\", "//"},
      {"\x81", "\x81"},  // a lone lead byte at the end
  };
  for (const Case& c : cases) EXPECT_EQ(NormalizeSeparators(c.in), c.out) << c.in;
}

TEST(FileSystem, BaseAndDirNames) {
  EXPECT_EQ(BaseName("a/b/c.txt"), "c.txt");
  EXPECT_EQ(BaseName("a\\b\\c.txt"), "c.txt");
  EXPECT_EQ(BaseName("plain"), "plain");
  // The split is at the first 5C. The later one is the trail byte of the character, so cutting
  // there would leave just ".bmp".
  EXPECT_EQ(BaseName("x\\\x95\x5C.bmp"), "\x95\x5C.bmp");
  EXPECT_EQ(DirName("a/b/c.txt"), "a/b");
  EXPECT_EQ(DirName("/c"), "/");
  // No folder gives an empty string, not ".". JoinPath adds no slash after an empty folder, so
  // joining DirName and BaseName of "c" gives "c" again and not "/c".
  EXPECT_EQ(DirName("c"), "");
  EXPECT_EQ(JoinPath("a", "b"), "a/b");
  EXPECT_EQ(JoinPath("a/", "b"), "a/b");
  EXPECT_EQ(JoinPath("", "b"), "b");
}

TEST(FileSystem, ResolvePathFindsEveryComponentRegardlessOfCase) {
  std::string dir = ScratchDir("resolve");
  ASSERT_TRUE(MakeDirectory(dir + "/Voice/Sub"));
  WriteFileBytes(dir + "/Voice/Sub/A001.ogg", "v");
  // Each component is matched on its own, and the result carries the spelling on disk: voice
  // becomes Voice, SUB becomes Sub, a001.OGG becomes A001.ogg.
  EXPECT_EQ(ResolvePath(dir + "/voice/SUB/a001.OGG"), dir + "/Voice/Sub/A001.ogg");
  EXPECT_EQ(ResolvePath(dir + "\\VOICE\\sub\\A001.ogg"), dir + "/Voice/Sub/A001.ogg");
  // A missing name keeps the caller's spelling below the last folder found.
  EXPECT_EQ(ResolvePath(dir + "/voice/New/X.ogg"), dir + "/Voice/New/X.ogg");
  EXPECT_TRUE(FileExists(dir + "/VOICE/sub/a001.ogg"));
  EXPECT_TRUE(DirectoryExists(dir + "/voice"));
  // The name resolves to the folder Voice, but a folder does not count as a file.
  EXPECT_FALSE(FileExists(dir + "/voice"));
}

TEST(FileSystem, ShiftJisNamesFindTheirUtf8SpellingOnDisk) {
  std::string dir = ScratchDir("sjis");
  // 背景 in UTF-8 on disk, asked for in Shift-JIS (94 77 8C 69) by a script.
  ASSERT_TRUE(MakeDirectory(dir + "/CG"));
  WriteFileBytes(dir + "/CG/\xe8\x83\x8c\xe6\x99\xaf.bmp", "pic");
  // Separators, folder case, character encoding and extension case all differ from the disk here,
  // so the steps have to work together.
  EXPECT_EQ(ResolvePath(dir + "\\cg\\\x94\x77\x8c\x69.BMP"),
            dir + "/CG/\xe8\x83\x8c\xe6\x99\xaf.bmp");
  EXPECT_TRUE(FileExists(dir + "/cg/\x94\x77\x8c\x69.bmp"));
  // One trail byte differs, 78 for 77. The match must be on the converted character, not on a
  // loose comparison of bytes.
  EXPECT_FALSE(FileExists(dir + "/cg/\x94\x78\x8c\x69.bmp"));  // another character
}

TEST(FileSystem, ExactNameWinsOverOtherCases) {
  std::string dir = ScratchDir("exact");
  // The two names have to be separate files, so this test needs a scratch folder on a
  // case-sensitive file system.
  WriteFileBytes(dir + "/b.txt", "lower");
  WriteFileBytes(dir + "/B.txt", "upper");
  EXPECT_EQ(ReadFileBytes(ResolvePath(dir + "/B.txt")), "upper");
  EXPECT_EQ(ReadFileBytes(ResolvePath(dir + "/b.txt")), "lower");
  // Neither file matches exactly. 'B' (0x42) sorts before 'b' (0x62), so B.txt is chosen and the
  // answer does not depend on the order in which the folder is read.
  EXPECT_EQ(ResolvePath(dir + "/B.TXT"), dir + "/B.txt");  // smallest of the matches
}

TEST(FileSystem, FilesAndFolders) {
  std::string dir = ScratchDir("ops");
  WriteFileBytes(dir + "/one.txt", "1");
  WriteFileBytes(dir + "/two.TXT", "22");
  WriteFileBytes(dir + "/three.bin", "333");
  ASSERT_TRUE(MakeDirectory(dir + "/sub/deeper"));
  EXPECT_TRUE(MakeDirectory(dir + "/sub"));  // already there

  auto all = ListDirectory(dir);
  // Three files and sub. The folder deeper is not counted, because listing does not descend. The
  // order is by name: one.txt, sub, three.bin, two.TXT, which puts the folder at index 1.
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].name, "one.txt");
  EXPECT_TRUE(all[1].isDirectory);
  auto texts = ListDirectory(dir, "*.txt");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1].name, "two.TXT");
  EXPECT_EQ(texts[1].size, 2u);
  // A missing folder lists as empty without an error, so an empty list does not prove that the
  // folder exists.
  EXPECT_TRUE(ListDirectory(dir + "/none").empty());

  FileInfo info = QueryFileInfo(dir + "/three.bin");
  EXPECT_TRUE(info.exists);
  EXPECT_EQ(info.size, 3u);
  EXPECT_FALSE(info.readOnly);
  EXPECT_FALSE(QueryFileInfo(dir + "/nothing").exists);

  // The source is resolved too: ONE.txt finds one.txt. Its content "1" replaces the "333" in
  // three.bin.
  EXPECT_TRUE(RenameFile(dir + "/ONE.txt", dir + "/three.bin"));  // replaces the target
  EXPECT_EQ(ReadFileBytes(dir + "/three.bin"), "1");
  EXPECT_FALSE(FileExists(dir + "/one.txt"));
  EXPECT_TRUE(RemoveFile(dir + "/Three.bin"));
  EXPECT_FALSE(RemoveFile(dir + "/three.bin"));
}

TEST(FileSystem, WildcardsIgnoreCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // '?' takes exactly one character, so p_?.cwp refuses p_ab.cwp. "*.*" matches a name without a
  // dot, which reading the dot literally would not allow.
  const Case cases[] = {
      {"*", "anything", true},        {"*.txt", "a.TXT", true},
      {"*.txt", "a.txt.bak", false},  {"p_?.cwp", "P_a.cwp", true},
      {"p_?.cwp", "p_ab.cwp", false}, {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},     {"", "", true},
      {"*.*", "noext", true},         {"", "x", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchWildcard(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(FileSystem, AtomicWriteReplacesWholeFilesAndLeavesNoTemporaries) {
  std::string dir = ScratchDir("atomic");
  ASSERT_EQ(AtomicWriteFile(dir + "/save.dat", "first", 5), FileResult::kOk);
  // The target is resolved before writing. Otherwise SAVE.dat would become a second file and the
  // count of entries below would be three.
  ASSERT_EQ(AtomicWriteFile(dir + "/SAVE.dat", "second!", 7), FileResult::kOk);  // same file
  EXPECT_EQ(ReadFileBytes(dir + "/save.dat"), "second!");
  // A null pointer is accepted together with size 0 and writes an empty file. With size 3 it is
  // refused below.
  ASSERT_EQ(AtomicWriteFile(dir + "/empty.dat", nullptr, 0), FileResult::kOk);
  EXPECT_EQ(ReadFileBytes(dir + "/empty.dat"), "");
  // A missing parent folder is an open failure; it is not created on the way.
  EXPECT_EQ(AtomicWriteFile(dir + "/missing/x.dat", "x", 1), FileResult::kOpenFailed);
  EXPECT_EQ(AtomicWriteFile(dir + "/x.dat", nullptr, 3), FileResult::kNullArgument);
  auto entries = ListDirectory(dir);
  ASSERT_EQ(entries.size(), 2u);  // no temporaries left behind
  EXPECT_EQ(entries[0].name, "empty.dat");
  EXPECT_EQ(entries[1].name, "save.dat");
}

TEST(FileSystem, VolumesAreFoundByLabelLinkOrMountPointName) {
  std::string dir = ScratchDir("volumes");
  ASSERT_TRUE(MakeDirectory(dir + "/by-label"));
  ASSERT_TRUE(MakeDirectory(dir + "/dev"));
  WriteFileBytes(dir + "/dev/sr0", "");
  // The link name holds a literal backslash followed by x20 for the space, while the mount table
  // writes the same space as octal \040. The lookup has to decode both forms.
  std::string link = dir + "/by-label/GAME\\x20DISC";
  // The single quotes keep the shell from treating the backslash as an escape. The link is
  // relative to by-label, so it leads to dev/sr0 in the scratch folder, the device named in the
  // mount table.
  ASSERT_EQ(test::RunCommand("ln -s ../dev/sr0 '" + link + "'"), 0);
  std::string mounts = "proc /proc proc rw 0 0\n" + dir +
                       "/dev/sr0 /mnt/game\\040disc iso9660 ro 0 0\n"
                       "/dev/sdb1 /media/user/KESTRA01 vfat rw 0 0\n";
  EXPECT_EQ(FindVolumeByLabelIn("GAME DISC", dir + "/by-label", mounts), "/mnt/game disc");
  // No link has this label, so the match comes from the last component of the mount point.
  EXPECT_EQ(FindVolumeByLabelIn("KESTRA01", dir + "/by-label", mounts), "/media/user/KESTRA01");
  EXPECT_EQ(FindVolumeByLabelIn("OTHER", dir + "/by-label", mounts), "");
  EXPECT_EQ(FindVolumeByLabelIn("", dir + "/by-label", mounts), "");
  EXPECT_EQ(FindVolumeByLabel("no-such-volume-label-here"), "");
}

TEST(FileSystem, ProgramFolderTimeAndRandomBytes) {
  EXPECT_TRUE(DirectoryExists(ProgramDirectory()));
  LocalTime t = GetLocalTime();
  EXPECT_GE(t.year, 2024);
  EXPECT_GE(t.month, 1);
  EXPECT_LE(t.month, 12);
  EXPECT_LT(t.milliseconds, 1000);
  // Both arrays start as zeros. If the call reported success without writing, they would stay
  // equal and the comparison below would fail.
  unsigned char a[16] = {}, b[16] = {};
  ASSERT_TRUE(SecureRandomBytes(a, 16));
  ASSERT_TRUE(SecureRandomBytes(b, 16));
  EXPECT_NE(std::string(reinterpret_cast<char*>(a), 16),
            std::string(reinterpret_cast<char*>(b), 16));
}

}  // namespace
}  // namespace kestra
