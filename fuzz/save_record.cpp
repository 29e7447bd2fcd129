// Fuzzes what a hand-edited save can reach: whole-file parsing, every text field and a full load.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "save/SaveStore.h"
#include "save/SystemData.h"

using namespace kestra;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Under /dev/null nothing can be created, so the writes a load or registration tries fail.
  static SaveStore* store = [] {
    auto* s = new SaveStore();
    s->SetDirectory("/dev/null/kestra-fuzz");
    s->File().SetNotifier([](const ByteString&, const ByteString&) {});
    return s;
  }();
  // The parser proper: anything but a whole save file must be refused untouched.
  store->ReadFrom(data, size);

  // The input as the bytes of slot 95 (a movie slot), then everything a load reads of it.
  SaveRecord* slot = store->SlotForWriting(95);
  std::memset(slot->Data(), 0, kSaveRecordSize);
  std::memcpy(slot->Data(), data, size < kSaveRecordSize ? size : kSaveRecordSize);
  slot->Data()[0] = 1;
  std::size_t total = 0;
  for (const LayoutField& f : kSaveRecordFields) {
    for (std::uint32_t i = 0; i < f.Count(); ++i) {
      total += slot->Fields().TextView(f, i).size();
      total += IsSafeStoredName(slot->Fields().TextView(f, i));
      total += slot->Fields().GetU(f, i) & 1;
    }
  }
  store->Load(95);

  // The same bytes as system data and a replay registration from the loaded record.
  static SystemData system;
  std::memset(system.Data(), 0, kSystemDataSize);
  std::memcpy(system.Data(), data, size < kSystemDataSize ? size : kSystemDataSize);
  system.SetDirectory("/dev/null/kestra-fuzz");
  system.File().SetNotifier([](const ByteString&, const ByteString&) {});
  system.MarkRead(static_cast<int>(total % 60000) - 5000);
  system.RegisterReplayScene(static_cast<int>(total % 120) - 10, 0, store->Live());
  return 0;
}
