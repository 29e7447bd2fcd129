// The live story record, the 100 save slots, their scrambled file and the thumbnail names.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/FileSystem.h"
#include "res/ByteString.h"
#include "save/SaveRecord.h"
#include "save/ScrambledFile.h"

namespace kestra {

inline constexpr int kSaveSlotCount = 100;
inline constexpr std::uint32_t kSaveFilePayloadSize = kSaveRecordSize * kSaveSlotCount;
inline constexpr const char* kSaveFileName = "v2_save.sav";

// Local wall-clock time as a save stamps it; tests put in a fixed one.
using LocalClock = std::function<LocalTime()>;

// What a load needs from the running game to rebuild itself around the restored live record.
// The message window, music, stage, looping sound, movie and interpreter belong to other
// subsystems; each of them implements its part here. Every call has a harmless default so a
// store without a running game (tools, tests) can still load.
class LoadHooks {
 public:
  virtual ~LoadHooks() = default;
  virtual void ResetMessageWindow() {}
  virtual void StopMusic() {}
  virtual void PlayMusic(int /*number*/) {}
  virtual void RebuildStage() {}
  virtual void PlayLoopSound(const ByteString& /*name*/) {}
  virtual void StopLoopSound() {}
  // Hides the wait cursor and, on the game screen, sets its mode 1 and voice line 0.
  virtual void PrepareGameScreen() {}
  virtual void RestartMovie(const ByteString& /*name*/, const std::int32_t (&/*rect*/)[4]) {}
  virtual void ReleaseChoice() {}
  virtual void ClearSelection() {}
  virtual void SetPosition(std::uint32_t /*position*/) {}
  virtual void Step() {}
  virtual void RefreshFlagWindow() {}
};

// Why the last Load restored nothing, for the screen that tells the player.
enum class LoadRefusal {
  kNone,
  kBadSlot,         // a number outside 0..99
  kEmptySlot,       // nothing saved there (also when the file on disk has it empty now)
  kUnreadableFile,  // the save file was damaged when it was read again for the load
};

class SaveStore {
 public:
  SaveStore();

  // Where "v2_save.sav" and the thumbnails live, and the caption of the message boxes.
  void SetDirectory(const std::string& dir) { file.SetDirectory(dir); }
  const std::string& Directory() const { return file.Directory(); }
  void SetCaption(const ByteString& title) { file.SetCaption(title); }
  ScrambledFile& File() { return file; }
  void SetClock(LocalClock clock) { this->clock = std::move(clock); }
  void SetLoadHooks(LoadHooks* hooks) { this->hooks = hooks; }

  SaveRecord& Live() { return live; }
  const SaveRecord& Live() const { return live; }
  // The slot's record, or null for a number outside 0..99.
  const SaveRecord* Slot(int slot) const;
  // The same for editing in place (tools and tests); marks memory as newer than the file.
  SaveRecord* SlotForWriting(int slot);

  void ClearLive() { live.Clear(); }
  // 1 on success, 0 for a bad slot. The file is not written until the next WriteFile.
  int ClearSlot(int slot);
  // Stamps the live record with the local time, copies it into the slot, marks it used and
  // writes the file. 1 when the game is saved to disk; 0 for a bad slot or a failed write (the
  // slot in memory still holds the game then, and the next successful write stores it).
  int Save(int slot);
  // Save for a player who picked the slot on the save screen: a failed write puts the slot back
  // as it was, so memory keeps matching the file and the list shows what a load would find. The
  // failure is not reported here; the screen tells the player. 1 saved; 0 bad slot or failed.
  int SaveOrKeep(int slot);
  // Empties every slot and writes the file. When the write fails every slot comes back as it
  // was, for the same reason (and the failure is again left to the caller). 1 on success.
  int DeleteAll();
  // Re-reads the file when memory holds nothing newer, then copies the slot into the live
  // record. 1 on success; 0 for a bad slot, one that is empty after the read, or a file found
  // damaged by that read (it is set aside and the live record is left alone). A file that is
  // missing leaves memory the source.
  int CopySlotToLive(int slot);
  // Restores a saved game: -1 when nothing could be restored (LastLoadRefusal says why; the live
  // record and the running game are untouched then), 1 when the interpreter resumes a running
  // block, 2 when it restarts at the saved position.
  int Load(int slot);
  LoadRefusal LastLoadRefusal() const { return refusal; }

  // All 100 slots to the file, crash-safe. 0 on success, else the file layer's code.
  int WriteFile();
  // The file into the slots; false (slots unchanged) when it is missing or not a save file.
  bool ReadFile();
  // ReadFile for tools that only look: the file is neither set aside nor reported. 0 on
  // success, 13 without a file, 10 for a file that is not a save file.
  int PeekFile();
  // True when a slot changed in memory since the file last matched it.
  bool HasUnwrittenChanges() const { return unwritten; }

  // Parses a whole save file held in memory into the slots; false (slots unchanged) unless it
  // is a save file of exactly the right size.
  bool ReadFrom(const std::uint8_t* data, std::size_t size);

  // "p_SaveThumb" and the slot in two digits: the picture name the save screen loads.
  static ByteString ThumbnailName(int slot);
  // Directory() + "/" + ThumbnailName(slot) + ".bmp": where the save screen writes it.
  std::string ThumbnailPath(int slot) const;

 private:
  void SanitizeLiveNames();
  // Stamps and copies the live record into the slot and writes the file (reporting a failure
  // through the file's notice when `report`). 0 on success, else the file layer's code.
  int StoreLive(int slot, bool report);
  int WriteSlots(bool report);
  // The 100 records as the one block the file holds, in slot order.
  std::uint8_t* SlotBytes() { return reinterpret_cast<std::uint8_t*>(slots->data()); }

  SaveRecord live;
  // Heap-held: 3 MB is too much for the stack of whoever makes a store. The block comes zeroed
  // from the system (calloc), so slots nobody reads or writes take no memory.
  struct SlotsDeleter {
    void operator()(std::array<SaveRecord, kSaveSlotCount>* p) const;
  };
  std::unique_ptr<std::array<SaveRecord, kSaveSlotCount>, SlotsDeleter> slots;
  ScrambledFile file;
  LocalClock clock;
  LoadHooks* hooks = nullptr;
  bool unwritten = false;
  LoadRefusal refusal = LoadRefusal::kNone;
};

// The one save store of the running program.
SaveStore& GlobalSaveStore();

}  // namespace kestra
