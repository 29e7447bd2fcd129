// Saves the 100 slots and the system data in an endless loop, for the test that kills it mid-write.
#include <cstdio>
#include <string>
#include <vector>

#include "KillPattern.h"
#include "save/SaveStore.h"
#include "save/SystemData.h"

using namespace kestra;

// usage: save_loop_helper DIR. Continues from the generation on disk, prints "ready" once the
// first new generation of both files is written, then keeps writing until it is killed.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: save_loop_helper DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  auto quiet = [](const ByteString&, const ByteString&) {};
  SaveStore store;
  store.SetDirectory(dir);
  store.File().SetNotifier(quiet);
  SystemData system;
  system.SetDirectory(dir);
  system.File().SetNotifier(quiet);

  std::uint32_t generation = 0;
  if (store.ReadFile()) generation = test::GenerationOf(store.Slot(0)->Data());
  std::vector<std::uint8_t> block(kSaveFilePayloadSize);
  for (bool first = true;; first = false) {
    ++generation;
    test::FillGeneration(block.data(), kSaveFilePayloadSize, generation);
    for (int s = 0; s < kSaveSlotCount; ++s) {
      std::memcpy(store.SlotForWriting(s)->Data(), block.data() + s * kSaveRecordSize,
                  kSaveRecordSize);
    }
    test::FillGeneration(system.Data(), kSystemDataSize, generation);
    if (store.WriteFile() != 0 || system.Save() != 0) {
      std::fprintf(stderr, "save_loop_helper: write failed\n");
      return 1;
    }
    if (first) {
      std::printf("ready\n");
      std::fflush(stdout);
    }
  }
}
