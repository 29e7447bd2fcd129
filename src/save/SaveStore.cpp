// Save slots: clearing, saving with a time stamp, the file round trip and restoring a game.
#include "save/SaveStore.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace kestra {
namespace {

static_assert(sizeof(SaveRecord) == kSaveRecordSize, "slots are written as one block");
static_assert(sizeof(std::array<SaveRecord, kSaveSlotCount>) == kSaveFilePayloadSize);

bool ValidSlot(int slot) { return slot >= 0 && slot < kSaveSlotCount; }

// Picture layers carry a file name; kinds 11 and 12 use the name bytes as data (grey kind, RGB).
bool LayerHoldsPicture(std::uint8_t kind) { return kind <= 9; }

}  // namespace

// A record of zero bytes is what SaveRecord() makes, and the records' copies and destructor are
// trivial, so zeroed storage holds 100 empty slots as it is.
static_assert(std::is_trivially_copyable_v<SaveRecord> &&
              std::is_trivially_destructible_v<SaveRecord>);

void SaveStore::SlotsDeleter::operator()(std::array<SaveRecord, kSaveSlotCount>* p) const {
  std::free(p);
}

SaveStore::SaveStore()
    : slots(static_cast<std::array<SaveRecord, kSaveSlotCount>*>(
          std::calloc(1, sizeof(std::array<SaveRecord, kSaveSlotCount>)))),
      file(kSaveFileName, kSaveFilePayloadSize),
      clock(GetLocalTime) {
  // Without the memory there is no store at all: fail as make_unique did.
  if (!slots) throw std::bad_alloc();
}

const SaveRecord* SaveStore::Slot(int slot) const {
  return ValidSlot(slot) ? &(*slots)[static_cast<std::size_t>(slot)] : nullptr;
}

SaveRecord* SaveStore::SlotForWriting(int slot) {
  if (!ValidSlot(slot)) return nullptr;
  unwritten = true;
  return &(*slots)[static_cast<std::size_t>(slot)];
}

int SaveStore::ClearSlot(int slot) {
  if (!ValidSlot(slot)) return 0;
  (*slots)[static_cast<std::size_t>(slot)].Clear();
  unwritten = true;
  return 1;
}

int SaveStore::StoreLive(int slot, bool report) {
  const LocalTime now = clock ? clock() : LocalTime{};
  FieldBlock f = live.Fields();
  f.SetU(save_record::kYear, 0, static_cast<std::uint32_t>(now.year));
  f.SetU(save_record::kMonth, 0, static_cast<std::uint32_t>(now.month));
  f.SetU(save_record::kDay, 0, static_cast<std::uint32_t>(now.day));
  f.SetU(save_record::kHour, 0, static_cast<std::uint32_t>(now.hour));
  f.SetU(save_record::kMinute, 0, static_cast<std::uint32_t>(now.minute));
  SaveRecord& target = (*slots)[static_cast<std::size_t>(slot)];
  target = live;
  target.Fields().SetU(save_record::kUsed, 0, 1);
  unwritten = true;
  return WriteSlots(report);
}

int SaveStore::Save(int slot) {
  if (!ValidSlot(slot)) return 0;
  return StoreLive(slot, true) == 0 ? 1 : 0;
}

int SaveStore::SaveOrKeep(int slot) {
  if (!ValidSlot(slot)) return 0;
  SaveRecord& target = (*slots)[static_cast<std::size_t>(slot)];
  const auto before = std::make_unique<SaveRecord>(target);
  const bool unwrittenBefore = unwritten;
  if (StoreLive(slot, false) == 0) return 1;
  target = *before;
  unwritten = unwrittenBefore;
  return 0;
}

int SaveStore::DeleteAll() {
  const auto before = std::make_unique<std::array<SaveRecord, kSaveSlotCount>>(*slots);
  const bool unwrittenBefore = unwritten;
  for (int s = 0; s < kSaveSlotCount; ++s) ClearSlot(s);
  if (WriteSlots(false) == 0) return 1;
  *slots = *before;
  unwritten = unwrittenBefore;
  return 0;
}

int SaveStore::CopySlotToLive(int slot) {
  if (!ValidSlot(slot)) {
    refusal = LoadRefusal::kBadSlot;
    return 0;
  }
  // The file is read again so that a load sees what is on disk. When a write failed earlier,
  // memory holds the newer games and stays the source, as it does when the file is missing. A
  // file damaged since it was listed is set aside by the read, and the game on screen stays as
  // it is: nothing on disk matches what the player picked any more.
  if (!unwritten) {
    switch (file.Read(SlotBytes())) {
      case ScrambledFile::ReadResult::kOk:
        unwritten = false;
        break;
      case ScrambledFile::ReadResult::kMissing:
        break;
      case ScrambledFile::ReadResult::kRejected:
        refusal = LoadRefusal::kUnreadableFile;
        return 0;
    }
  }
  const SaveRecord& source = (*slots)[static_cast<std::size_t>(slot)];
  if (!source.Used()) {
    refusal = LoadRefusal::kEmptySlot;
    return 0;
  }
  live = source;
  return 1;
}

void SaveStore::SanitizeLiveNames() {
  FieldBlock f = live.Fields();
  auto check = [&f](const LayoutField& field, std::uint32_t index) {
    if (!IsSafeStoredName(f.TextView(field, index))) f.SetText(field, index, "");
  };
  check(save_record::kBackgroundName, 0);
  check(save_record::kLoopSound, 0);
  check(save_record::kMovieName, 0);
  for (std::uint32_t i = 0; i < save_record::kCgSlotNames.Count(); ++i) {
    check(save_record::kCgSlotNames, i);
  }
  for (std::uint32_t i = 0; i < save_record::kLayerNames.Count(); ++i) {
    const auto kind = static_cast<std::uint8_t>(f.GetU(save_record::kLayerKinds, i));
    if (LayerHoldsPicture(kind) && !IsSafeStoredName(f.TextView(save_record::kLayerNames, i))) {
      f.SetText(save_record::kLayerNames, i, "");
      f.SetU(save_record::kLayerKinds, i, 0);
    }
  }
}

int SaveStore::Load(int slot) {
  refusal = LoadRefusal::kNone;
  const SaveRecord* chosen = Slot(slot);
  if (!chosen || !chosen->Used()) {
    refusal = chosen ? LoadRefusal::kEmptySlot : LoadRefusal::kBadSlot;
    return -1;
  }
  // Without the slot's game in the live record, rebuilding would show the previous story under
  // the loaded slot's name; refuse instead.
  if (CopySlotToLive(slot) != 1) return -1;
  // Names from the file become paths below; a hand-edited save must not reach outside the game.
  SanitizeLiveNames();

  LoadHooks fallback;
  LoadHooks& h = hooks ? *hooks : fallback;
  FieldBlock f = live.Fields();

  h.ResetMessageWindow();
  const int music = live.MusicNumber();
  f.SetU(save_record::kMusicNumber, 0, 0);
  h.StopMusic();
  h.PlayMusic(music);

  h.RebuildStage();

  const ByteString loop = f.Text(save_record::kLoopSound);
  if (!loop.Empty()) {
    h.PlayLoopSound(loop);
  } else {
    h.StopLoopSound();
  }

  h.PrepareGameScreen();

  // Only the last ten slots restart a movie: they are the ones the story saves into itself.
  if (slot >= 90) {
    const ByteString movie = f.Text(save_record::kMovieName);
    if (!movie.Empty()) {
      std::int32_t rect[4];
      for (std::uint32_t i = 0; i < 4; ++i) rect[i] = f.Get32(save_record::kMovieRect, i);
      h.RestartMovie(movie, rect);
    }
  }

  int result;
  const std::uint32_t resume = live.ResumePosition();
  if (resume != live.BlockPosition() && resume != 0) {
    h.SetPosition(resume);
    h.Step();
    result = 1;
  } else {
    h.ReleaseChoice();
    h.ClearSelection();
    h.SetPosition(resume);
    h.Step();
    live.Fields().SetU(save_record::kResumePosition, 0, resume);
    result = 2;
  }
  h.RefreshFlagWindow();
  return result;
}

int SaveStore::WriteFile() { return WriteSlots(true); }

int SaveStore::WriteSlots(bool report) {
  const FileResult result = file.Write(SlotBytes(), report);
  if (Ok(result)) unwritten = false;
  return Code(result);
}

bool SaveStore::ReadFile() {
  if (file.Read(SlotBytes()) != ScrambledFile::ReadResult::kOk) return false;
  unwritten = false;
  return true;
}

int SaveStore::PeekFile() {
  const FileResult result = file.ReadQuietly(SlotBytes());
  if (Ok(result)) unwritten = false;
  return Code(result);
}

bool SaveStore::ReadFrom(const std::uint8_t* data, std::size_t size) {
  if (!Ok(file.Decode(data, size, SlotBytes()))) return false;
  unwritten = false;
  return true;
}

ByteString SaveStore::ThumbnailName(int slot) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%02d", ValidSlot(slot) ? slot : 0);
  ByteString name("p_SaveThumb");
  name.Append(digits);
  return name;
}

std::string SaveStore::ThumbnailPath(int slot) const {
  return JoinPath(file.Directory(), std::string(ThumbnailName(slot).View()) + ".bmp");
}

SaveStore& GlobalSaveStore() {
  static SaveStore store;
  return store;
}

}  // namespace kestra
