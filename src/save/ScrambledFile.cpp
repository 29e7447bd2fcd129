// Scrambled data files: size and tag checks before use, setting damaged files aside, atomic writes.
#include "save/ScrambledFile.h"

#include <cstring>
#include <vector>

#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "platform/Platform.h"
#include "platform/WinTypes.h"
#include "res/AtomicFile.h"
#include "res/DataBuffer.h"
#include "res/FileScrambler.h"

namespace kestra {

ScrambledFile::ScrambledFile(const char* fileName, std::uint32_t payloadSize)
    : fileName(fileName), payloadSize(payloadSize) {}

std::string ScrambledFile::Path() const { return JoinPath(directory, fileName); }

void ScrambledFile::Tell(const std::string& utf8Text) {
  const ByteString text(Utf8ToSjis(utf8Text));
  if (notify) {
    notify(text, caption);
  } else {
    ShowMessageBox(text, caption, MB_OK | MB_ICONWARNING);
  }
}

FileResult ScrambledFile::Decode(const std::uint8_t* data, std::size_t size,
                                 std::uint8_t* payload) const {
  if (!data || !payload) return FileResult::kNullArgument;
  // A short file would leave part of the payload unread and a long one is not ours either;
  // both count as foreign, like a wrong tag.
  if (size != FileSize()) return FileResult::kBadTag;
  // Into a scratch block first, so a refused file leaves the caller's payload untouched.
  std::vector<std::uint8_t> plain(payloadSize);
  FileScrambler scrambler;
  const FileResult result =
      scrambler.Unscramble(data, static_cast<std::uint32_t>(size), plain.data(), payloadSize);
  if (Ok(result)) std::memcpy(payload, plain.data(), payloadSize);
  return result;
}

bool ScrambledFile::SetAside() {
  const std::string path = Path();
  // Never overwrite an earlier damaged copy: each one may be somebody's only saves.
  for (int n = 1; n < 1000; ++n) {
    std::string target = path + ".unreadable";
    if (n > 1) target += "-" + std::to_string(n);
    if (QueryFileInfo(target).exists) continue;
    if (!RenameFile(path, target)) return false;
    setAsidePath = target;
    return true;
  }
  return false;
}

void ScrambledFile::RemoveStaleTemporaries() {
  // A write cut short by a crash leaves its temporary ("." + name + six random characters)
  // beside the file; only one game runs per folder, so any such file is an orphan.
  const std::string pattern = std::string(".") + fileName + ".??????";
  for (const DirEntry& e : ListDirectory(directory, pattern)) {
    if (!e.isDirectory) RemoveFile(JoinPath(directory, e.name));
  }
}

FileResult ScrambledFile::ReadQuietly(std::uint8_t* payload) const {
  if (!payload) return FileResult::kNullArgument;
  const std::string path = Path();
  const FileInfo info = QueryFileInfo(path);
  if (!info.exists) return FileResult::kOpenFailed;
  // The size is checked before anything is loaded, so a huge foreign file costs nothing.
  if (info.isDirectory || info.size != FileSize()) return FileResult::kBadTag;
  DataBuffer buffer;
  FileResult result = buffer.LoadFrom(path.c_str(), FileSize());
  if (Failed(result)) return result;
  if (!buffer.Data() || buffer.Capacity() != FileSize()) return FileResult::kIoFailed;
  return Decode(buffer.Data(), buffer.Capacity(), payload);
}

ScrambledFile::ReadResult ScrambledFile::Read(std::uint8_t* payload) {
  RemoveStaleTemporaries();
  const FileResult result = ReadQuietly(payload);
  if (Ok(result)) {
    protectDamaged = false;
    return ReadResult::kOk;
  }
  if (result == FileResult::kOpenFailed && !QueryFileInfo(Path()).exists) {
    return ReadResult::kMissing;
  }

  // There is something under our name that we cannot use. Keep it for the player (it may be
  // the only copy of their saves) instead of letting the next write replace it.
  const bool moved = !QueryFileInfo(Path()).isDirectory && SetAside();
  if (!moved) protectDamaged = true;
  if (!toldRead) {
    toldRead = true;
    if (moved) {
      Tell(std::string("「") + fileName + "」を読み込めませんでした。元のファイルは「" +
           std::string(BaseName(setAsidePath)) + "」として残してあります。");
    } else {
      Tell(std::string("「") + fileName +
           "」を読み込めませんでした。元のファイルを守るため、このファイルへの保存は行いません。");
    }
  }
  return ReadResult::kRejected;
}

FileResult ScrambledFile::Write(const std::uint8_t* payload, bool report) {
  if (!payload) return FileResult::kNullArgument;
  FileResult result = FileResult::kOk;
  if (protectDamaged) {
    result = FileResult::kOpenFailed;
  } else {
    DataBuffer plain;
    plain.Allocate(payloadSize);
    DataBuffer scrambled;
    if (!plain.Data()) {
      result = FileResult::kOutOfMemory;
    } else {
      plain.PutBytes(payload, payloadSize);
      FileScrambler scrambler;
      result = scrambler.ScrambleBuffer(&plain, &scrambled);
      if (Ok(result) && !MakeDirectory(directory)) result = FileResult::kOpenFailed;
      if (Ok(result)) result = AtomicWriteFile(Path(), scrambled.Data(), scrambled.Cursor());
    }
  }
  if (Failed(result) && report && !toldWrite) {
    toldWrite = true;
    Tell(std::string("「") + fileName + "」を保存できませんでした（" + Path() +
         "）。空き容量と書き込み権限を確かめてください。");
  }
  return result;
}

}  // namespace kestra
