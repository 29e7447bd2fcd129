// Define tables: reading "v2_define.dat" record by record, and the lookups the screens use.
#include "script/DefineTable.h"

#include <cstring>

#include "platform/FileSystem.h"
#include "platform/Platform.h"
#include "script/CompileDiagnostics.h"
#include "script/ScenarioFile.h"

namespace kestra {
namespace {

// Bounds-checked little-endian reads over the record stream.
class RecordReader {
 public:
  explicit RecordReader(std::span<const std::uint8_t> b) : bytes(b) {}
  bool More() const { return pos < bytes.size(); }
  bool Int(std::int32_t& v) {
    // pos never passes the end, so the subtraction cannot wrap. A few stray bytes at the end of
    // the stream count as a cut-off record.
    if (bytes.size() - pos < 4) return fail();
    const std::uint8_t* p = bytes.data() + pos;
    v = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | (std::uint32_t{p[1]} << 8) |
                                  (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24));
    pos += 4;
    return true;
  }
  // A NUL-terminated text of at most 32,767 characters, as the loader has always read them; the
  // rest of a longer one stays in the stream.
  bool Text(ByteString& out) {
    if (pos >= bytes.size()) return fail();
    std::size_t end = pos;
    // With pos at 100 the scan stops at 32,867 at the latest. A text of exactly 32,767 characters
    // has its terminator there and is read whole.
    const std::size_t limit = std::min(bytes.size(), pos + 32767);
    while (end < limit && bytes[end] != 0) ++end;
    if (end >= bytes.size()) return fail();
    out.Assign(reinterpret_cast<const char*>(bytes.data() + pos), static_cast<int>(end - pos));
    pos = end + 1;
    return true;
  }
  // Hands out a pointer into the stream without copying, so it is valid only as long as the bytes
  // the reader was built on.
  bool Block(std::size_t n, const std::uint8_t*& p) {
    if (bytes.size() - pos < n) return fail();
    p = bytes.data() + pos;
    pos += n;
    return true;
  }

 private:
  // Moves to the end, so that More() turns false and no later read can pick up bytes from the
  // middle of a broken record.
  bool fail() {
    pos = bytes.size();
    return false;
  }
  std::span<const std::uint8_t> bytes;
  std::size_t pos = 0;
};

// Field sizes of the tables: longer texts are cut at a character boundary.
ByteString Fit(const ByteString& text, int fieldSize) {
  // One byte of the field is kept for the terminator. With a field of 4 bytes and two double-byte
  // characters, max is 3: the first character fits, the second would end at 4, and the result is 2
  // bytes long.
  int max = fieldSize - 1;
  if (text.Length() <= max) return text;
  int end = 0;
  while (end < max) {
    int step = IsSjisLeadByte(text.CharAt(end)) ? 2 : 1;
    if (end + step > max) break;
    end += step;
  }
  ByteString s;
  s.Assign(text.CStr(), end);
  return s;
}

// Reads a fixed-size field that may lack its NUL, never looking past size bytes. A 40-byte field
// without a NUL gives 39 characters.
ByteString FixedText(const std::uint8_t* p, int size) {
  int len = 0;
  while (len < size && p[len] != 0) ++len;
  // A field without its terminator keeps size - 1 characters, as a C reader would stop there.
  if (len == size) --len;
  ByteString s;
  s.Assign(reinterpret_cast<const char*>(p), len);
  return s;
}

void PutLe32(std::uint8_t* p, std::int32_t v) {
  auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

std::int32_t GetLe32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | (std::uint32_t{p[1]} << 8) |
                                   (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24));
}

const ByteString& EmptyText() {
  // The accessors return references, so the answer for an index out of range has to be an object
  // that outlives the call.
  static const ByteString empty;
  return empty;
}

}  // namespace

// Layout: the name at 0, the group at kNameSize, and thirteen little-endian integers from offset
// 460, which end at 512. The order of the integers is the file format: Deserialize lists them in
// the same order, and a change to one list alone would mix up the fields of existing files.
void AnimationEntry::Serialize(std::uint8_t out[kSize]) const {
  // Clears the unused bytes, which gives both texts their terminators and makes equal entries
  // produce equal records.
  std::memset(out, 0, kSize);
  ByteString n = Fit(name, kNameSize);
  ByteString g = Fit(group, kGroupSize);
  // CStr() may be null here, and memcpy needs a valid pointer even when the length is 0.
  std::memcpy(out, n.CStr() ? n.CStr() : "", n.Length());
  std::memcpy(out + kNameSize, g.CStr() ? g.CStr() : "", g.Length());
  const std::int32_t fields[] = {sourceX,    sourceY,     frameWidth, frameHeight, maskX,
                                 maskY,      spotX,       spotY,      frameCount,  frameTime,
                                 cyclePause, randomPause, memberIndex};
  for (std::size_t i = 0; i < std::size(fields); ++i) PutLe32(out + 460 + 4 * i, fields[i]);
}

// The caller must provide kSize readable bytes; ReadRecords and ListDefineRecords check this
// before the call.
AnimationEntry AnimationEntry::Deserialize(const std::uint8_t in[kSize]) {
  AnimationEntry e;
  e.name = FixedText(in, kNameSize);
  e.group = FixedText(in + kNameSize, kGroupSize);
  std::int32_t* fields[] = {&e.sourceX,    &e.sourceY,   &e.frameWidth, &e.frameHeight,
                            &e.maskX,      &e.maskY,     &e.spotX,      &e.spotY,
                            &e.frameCount, &e.frameTime, &e.cyclePause, &e.randomPause,
                            &e.memberIndex};
  for (std::size_t i = 0; i < std::size(fields); ++i) *fields[i] = GetLe32(in + 460 + 4 * i);
  return e;
}

// Turns the two characters "@g" into a carriage return and line feed. An '@' before anything else,
// or at the very end, is kept.
ByteString ReplaceLineBreakMarks(const ByteString& text) {
  ByteString out;
  for (int i = 0; i < text.Length();) {
    unsigned char c = text.CharAt(i);
    // Double-byte characters are copied whole first, because the second byte of a Shift-JIS
    // character can have the value of '@' and would otherwise be taken for the start of a mark.
    if (IsSjisLeadByte(c) && i + 1 < text.Length()) {
      out.Append(text.CStr() + i, 2);
      i += 2;
    } else if (c == '@' && i + 1 < text.Length() && text.CharAt(i + 1) == 'g') {
      out.Append("\r\n");
      i += 2;
    } else {
      out.AppendChar(static_cast<char>(c));
      ++i;
    }
  }
  return out;
}

DefineTable::DefineTable() {
  Clear();
  // Set here and not in Clear, so these two entries and the names added by a compile survive the
  // Clear calls made while loading.
  systemParts = {ByteString("."), ByteString("..")};
}

// The numbered tables are filled to their full size with empty values. Code that has checked a
// number against the table's constant can then index without asking whether a record for it was
// read.
void DefineTable::Clear() {
  cgNames.assign(kCgNames, ByteString());
  cgNameCount = 0;
  blinkEntries.clear();
  blinkTiming = {};
  debugCgList = 0;
  mouthEntries.clear();
  mouthGroups.assign(kMouthGroups, AnimationGroup());
  fullEntries.clear();
  fullGroups.assign(kFullGroups, AnimationGroup());
  memoryTexts.assign(kMemoryTexts, MemoryText());
  memoryTextCount = 0;
  systemMessages.assign(kSystemMessages, ByteString());
  language = 0;
  flowPoints.assign(kFlowEntries, FlowPoint());
  flowTexts.assign(kFlowEntries, FlowText());
}

// Fills the tables from an unscrambled stream. Returns false at the first record that is cut off
// and keeps what was read before it. With a null aliases, alias records are stepped over but not
// stored.
bool DefineTable::ReadRecords(std::span<const std::uint8_t> plain, AliasTable* aliases) {
  Clear();
  RecordReader r(plain);
  // Animation entries belong to the group record most recently read before them. At -1 there is
  // none yet, and such entries are stored without joining a group.
  int mouthGroup = -1;
  int fullGroup = -1;
  auto inRange = [](std::int32_t n, int size) { return n >= 0 && n < size; };
  while (r.More()) {
    std::int32_t type = 0;
    if (!r.Int(type)) return false;
    switch (type) {
      case 2: {
        std::int32_t n = 0;
        ByteString name;
        // The whole record is read before its number is checked. Skipping the text for a bad
        // number would leave the reader in the middle of the record.
        if (!r.Int(n) || !r.Text(name)) return false;
        if (inRange(n, kCgNames)) cgNames[n] = Fit(name, AnimationEntry::kNameSize);
        // Counts records, not filled slots: one whose number is out of range is counted too.
        ++cgNameCount;
        break;
      }
      case 3:
      case 6:
      case 9: {
        const std::uint8_t* p = nullptr;
        if (!r.Block(AnimationEntry::kSize, p)) return false;
        AnimationEntry e = AnimationEntry::Deserialize(p);
        if (type == 3) {
          if (blinkEntries.size() < kEntries) blinkEntries.push_back(std::move(e));
        } else if (type == 6) {
          // The entry's bytes are already consumed, so leaving the switch here drops the entry and
          // reading goes on with the next record.
          if (mouthEntries.size() >= kEntries) break;
          if (inRange(mouthGroup, kMouthGroups) &&
              mouthGroups[mouthGroup].members.size() < kGroupMembers) {
            // The name is copied into the group before the entry is moved into the table, as the
            // move may leave it empty.
            mouthGroups[mouthGroup].members.push_back(e.name);
          }
          mouthEntries.push_back(std::move(e));
        } else {
          if (fullEntries.size() >= kEntries) break;
          // The stored memberIndex is replaced by the position within the group: the third entry
          // after a new group record gets 2. An entry with no valid group, or whose group is full,
          // keeps 0.
          e.memberIndex = 0;
          if (inRange(fullGroup, kFullGroups) &&
              fullGroups[fullGroup].members.size() < kGroupMembers) {
            e.memberIndex = static_cast<std::int32_t>(fullGroups[fullGroup].members.size());
            fullGroups[fullGroup].members.push_back(e.name);
          }
          fullEntries.push_back(std::move(e));
        }
        break;
      }
      case 4: {
        for (auto& v : blinkTiming) {
          if (!r.Int(v)) return false;
        }
        break;
      }
      case 5:
        debugCgList = 1;
        break;
      case 7:
      case 8: {
        std::int32_t n = 0;
        ByteString name;
        if (!r.Int(n) || !r.Text(name)) return false;
        if (type == 7) {
          // Remembered even when out of range, so that the entries that follow are not added to
          // the previous group.
          mouthGroup = n;
          if (inRange(n, kMouthGroups)) mouthGroups[n].name = Fit(name, 120);
        } else {
          fullGroup = n;
          if (inRange(n, kFullGroups)) fullGroups[n].name = Fit(name, 260);
        }
        break;
      }
      case 10:
        if (!r.Int(language)) return false;
        break;
      case 11: {
        std::int32_t f = 0, a = 0, b = 0, kind = 0;
        if (!r.Int(f) || !r.Int(a) || !r.Int(b) || !r.Int(kind)) return false;
        if (!inRange(f, kFlowEntries)) break;
        // The first record for a flow number wins; a later one is reported with its number and
        // dropped. The report goes to the messageBox handler when one is set, otherwise to the
        // platform's message box.
        if (flowPoints[f].used) {
          ByteString text = diag::Sjis("フローシステムのフラグ設定が重複しています(FlagNo:");
          text.AppendInt(f);
          text.AppendChar(')');
          if (messageBox) {
            messageBox(text, ByteString("SYSTEM"));
          } else {
            ShowMessageBox(text, ByteString("SYSTEM"), MB_OK);
          }
          break;
        }
        FlowPoint& p = flowPoints[f];
        p.a = a;
        p.b = b;
        p.kind = kind;
        // Kinds 0, 1 and 2 become modes 5, 6 and 7; other kinds give mode 0.
        p.mode = kind == 0 ? 5 : kind == 1 ? 6 : kind == 2 ? 7 : 0;
        p.used = true;
        break;
      }
      case 12: {
        std::int32_t n = 0;
        ByteString t[3];
        if (!r.Int(n) || !r.Text(t[0]) || !r.Text(t[1]) || !r.Text(t[2])) return false;
        if (inRange(n, kFlowEntries)) {
          // The sizes include the terminator, so the texts keep at most 79, 299 and 80 bytes.
          flowTexts[n].texts[0] = Fit(t[0], 80);
          flowTexts[n].texts[1] = Fit(t[1], 300);
          flowTexts[n].texts[2] = Fit(t[2], 81);
        }
        break;
      }
      case 13: {
        const std::uint8_t* p = nullptr;
        if (!r.Block(kAliasNameSize + kAliasReplacementSize, p)) return false;
        if (aliases) {
          aliases->AddAlias(FixedText(p, kAliasNameSize),
                            FixedText(p + kAliasNameSize, kAliasReplacementSize));
        }
        break;
      }
      case 14: {
        std::int32_t n = 0;
        ByteString title, description;
        if (!r.Int(n) || !r.Text(title) || !r.Text(description)) return false;
        if (inRange(n, kMemoryTexts)) {
          memoryTexts[n].title = Fit(title, 400);
          memoryTexts[n].description = Fit(description, 400);
        }
        ++memoryTextCount;
        break;
      }
      case 15: {
        std::int32_t n = 0;
        ByteString text;
        if (!r.Int(n) || !r.Text(text)) return false;
        // The marks are replaced before the cut to 269 bytes; the other way round, a mark lying
        // across the limit would leave a lone '@' in the message.
        if (inRange(n, kSystemMessages)) systemMessages[n] = Fit(ReplaceLineBreakMarks(text), 270);
        break;
      }
      default:
        break;  // unknown record types are skipped four bytes at a time
    }
  }
  return true;
}

// In run modes 2, 3 and 4 the source is compiled first if it exists; then, in whatever mode, the
// compiled file is read. Returns 0 without a base name, when the source cannot be read or the
// result cannot be written, and in mode 4 once the source has compiled. reason is filled only for
// the failures, so a mode 4 stop is told apart by compiledOut.
int DefineTable::LoadDefine(const std::string& baseName, int runMode, const std::string& dataDir,
                            AliasTable& aliases, bool* compiledOut, std::string* reason,
                            bool writePlain) {
  if (compiledOut) *compiledOut = false;
  if (baseName.empty()) {
    if (reason) *reason = "no define file name";
    return 0;
  }
  const std::string sourcePath = JoinPath(dataDir, baseName + ".txt");
  const std::string compiledPath = JoinPath(dataDir, baseName + ".dat");
  std::vector<std::uint8_t> source;
  bool compiled = false;
  if (runMode == 2 || runMode == 3 || runMode == 4) {
    // kOpenFailed counts as having no source, and the existing compiled file is then used.
    const FileResult read = LoadBytes(sourcePath, source, kMaxSourceBytes);
    // A source that is there but cannot be read must not leave an older compiled file in play.
    if (Failed(read) && read != FileResult::kOpenFailed) {
      if (reason) *reason = LoadFailure("define source", sourcePath, read, kMaxSourceBytes);
      return 0;
    }
    if (Ok(read)) {
      // A log left by an earlier run would mix with this run's alias warnings.
      CompileLog log(JoinPath(dataDir, "compile.log"));
      log.Reset();
      int ok = CompileDefine(source, dataDir, baseName, aliases, log, writePlain);
      compiled = true;
      // Set before the result is checked, so it is true even when writing the file failed.
      if (compiledOut) *compiledOut = true;
      if (!ok) {
        if (reason) *reason = "cannot write " + compiledPath;
        return 0;
      }
      if (runMode == 4) return 0;
    }
  }
  std::vector<std::uint8_t> file;
  std::vector<std::uint8_t> plain;
  // Needed for a missing or unusable file, where ReadRecords, which clears the tables itself, is
  // never reached and an earlier load would show through.
  Clear();
  // A file compiled just now is read back from disk too, so the tables are filled in the same way
  // with and without a source.
  const FileResult read = LoadBytes(compiledPath, file, kMaxCompiledFileBytes);
  // A missing file is a game without CG names, captions and system messages, as designed; one
  // that is there but unusable is told, naming it, and the game goes on with what could be read.
  const char* problem = nullptr;
  // The specific results are tested before the general failure, which would otherwise hide them.
  // kOpenFailed matches none of the branches, so a missing file stays silent.
  if (read == FileResult::kNotRegularFile) {
    problem = "通常のファイルではありません（名前付きパイプやデバイスなど）";
  } else if (read == FileResult::kFileTooLarge) {
    problem = "定義ファイルとしては大きすぎます";
  } else if (Failed(read) && read != FileResult::kOpenFailed) {
    problem = "読み込めません";
  } else if (Ok(read) && !UnscrambleBytes(file, plain)) {
    problem = file.empty() ? "空のファイルです" : "定義ファイルの形式ではありません";
  } else if (Ok(read) && !ReadRecords(plain, compiled ? nullptr : &aliases)) {
    // The compile already added this file's aliases; a second copy would only use capacity.
    problem = "途中で切れています。読めたところまでを使います";
  }
  if (problem) {
    // "The define file [path] could not be used: [problem]."
    ByteString text = diag::Sjis("定義ファイル「");
    text.Append(diag::Sjis(compiledPath));
    text.Append(diag::Sjis("」："));
    text.Append(diag::Sjis(problem));
    text.Append(diag::Sjis("。"));
    if (messageBox) {
      messageBox(text, ByteString("SYSTEM"));
    } else {
      ShowMessageBox(text, ByteString("SYSTEM"), MB_OK | MB_ICONWARNING);
    }
  }
  // Reached with 1 even after a problem was shown, with the tables empty or partly filled.
  return 1;
}

// Linear search in file order; the first match wins. This lookup ignores case, while the mouth and
// full animation lookups use ==. The pointer refers into the table and is no longer valid once the
// tables are cleared or loaded again.
const AnimationEntry* DefineTable::FindBlink(const ByteString& name) const {
  for (const auto& e : blinkEntries) {
    if (e.name.CompareNoCase(name) == 0) return &e;
  }
  return nullptr;
}

const AnimationEntry* DefineTable::FindMouth(const ByteString& name) const {
  for (const auto& e : mouthEntries) {
    if (e.name == name) return &e;
  }
  return nullptr;
}

// Needed when groups share entry names: FindMouth would return the first entry of that name,
// whatever its group.
const AnimationEntry* DefineTable::FindMouthInGroup(const ByteString& name,
                                                    const ByteString& group) const {
  for (const auto& e : mouthEntries) {
    if (e.name == name && e.group == group) return &e;
  }
  return nullptr;
}

// name is the group's name, which the compiler stores in the entries of a full animation, and
// index is the memberIndex assigned by ReadRecords, starting at 0. Asking for an index past the
// last member gives null, so a caller can step through a group until then.
const AnimationEntry* DefineTable::FindFullAnimation(int index, const ByteString& name) const {
  for (const auto& e : fullEntries) {
    if (e.name == name && e.memberIndex == index) return &e;
  }
  return nullptr;
}

// "." and ".." match from construction on; other names match only after a source with
// SystemPartsFile statements was compiled into this table.
bool DefineTable::IsSystemPart(const ByteString& name) const {
  for (const auto& p : systemParts) {
    if (p.CompareNoCase(name) == 0) return true;
  }
  return false;
}

const ByteString& DefineTable::CgName(int n) const {
  return n >= 0 && n < kCgNames ? cgNames[n] : EmptyText();
}

const MemoryText& DefineTable::GetMemoryText(int n) const {
  // A shared empty entry, so that an index out of range gives empty texts and callers need no
  // check of their own.
  static const MemoryText empty;
  return n >= 0 && n < kMemoryTexts ? memoryTexts[n] : empty;
}

const ByteString& DefineTable::SystemMessage(int n) const {
  return n >= 0 && n < kSystemMessages ? systemMessages[n] : EmptyText();
}

}  // namespace kestra
