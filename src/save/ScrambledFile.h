// One scrambled data file of a fixed payload size: whole reads, crash-safe writes, damage kept
// aside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "res/ByteString.h"
#include "res/FileResult.h"

namespace kestra {

// The save file and the system data share this. A file that is there but not a file of this kind
// (short, long, foreign tag, unreadable) is renamed aside rather than overwritten by the next
// write, and the player hears of it once; a failed write is reported once per session. The
// payload in memory is never touched by a failed read or write.
class ScrambledFile {
 public:
  enum class ReadResult {
    kOk,        // the payload was replaced by the file's contents
    kMissing,   // no file: nothing changed
    kRejected,  // a damaged file, now set aside (or, if that failed, left and protected)
  };
  // How the player is told: text and caption in Shift-JIS. Defaults to a warning message box.
  using Notifier = std::function<void(const ByteString& text, const ByteString& caption)>;

  ScrambledFile(const char* fileName, std::uint32_t payloadSize);

  void SetDirectory(const std::string& dir) { directory = dir; }
  const std::string& Directory() const { return directory; }
  void SetCaption(const ByteString& title) { caption = title; }
  void SetNotifier(Notifier notifier) { notify = std::move(notifier); }
  std::string Path() const;
  std::uint32_t PayloadSize() const { return payloadSize; }
  std::uint32_t FileSize() const { return payloadSize + 20; }

  // Reads the whole file into payload (payloadSize bytes).
  ReadResult Read(std::uint8_t* payload);
  // The same without side effects, for tools that only look: nothing is renamed, removed or
  // shown. kOpenFailed (13) when there is no file, kBadTag (10) when it is not one of ours.
  FileResult ReadQuietly(std::uint8_t* payload) const;
  // Scrambles payload with a fresh key and replaces the file crash-safe. A failure is told once
  // per session unless `report` is false (a caller that tells the player itself).
  FileResult Write(const std::uint8_t* payload, bool report = true);

  // Unscrambles a whole file held in memory: kBadTag unless it is exactly FileSize() bytes with
  // the right tag. payload is written only on success.
  FileResult Decode(const std::uint8_t* data, std::size_t size, std::uint8_t* payload) const;

  // Where the last rejected file was moved to ("" when none this session).
  const std::string& SetAsidePath() const { return setAsidePath; }

 private:
  void Tell(const std::string& utf8Text);
  bool SetAside();
  void RemoveStaleTemporaries();

  const char* fileName;
  std::uint32_t payloadSize;
  std::string directory = ".";
  ByteString caption;
  Notifier notify;
  std::string setAsidePath;
  bool toldRead = false;
  bool toldWrite = false;
  // A damaged file that could not be moved aside: writing would destroy it, so writes refuse.
  bool protectDamaged = false;
};

}  // namespace kestra
