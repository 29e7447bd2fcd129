// Fuzzes the pack archive's index reader, from memory and from a file, and its member reads.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "res/PackArchive.h"

using namespace kestra;

namespace {

const std::string& ScratchPath() {
  static const std::string path = "/dev/shm/kestra_fuzz_pack_" + std::to_string(getpid()) + ".pck";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PackArchive memory;
  FileResult fromMemory = memory.LoadIndex(data, size);
  if (Ok(fromMemory)) {
    for (std::uint32_t i = 0; i < memory.Count(); ++i) {
      const char* name = memory.MemberName(i);
      if (std::strlen(name) > PackArchive::kMaxMemberName) std::abort();
      int found = memory.FindByName(name);
      if (found < 0 || static_cast<std::uint32_t>(found) > i) std::abort();
      PackEntry e;
      if (Failed(memory.EntryByName(name, &e))) std::abort();
    }
  } else if (memory.Count() != 0) {
    std::abort();  // a refused index must leave nothing behind
  }

  // The same bytes as a file: the chunked reader must agree with the memory reader, and every
  // member read must either succeed in full or fail without touching memory it does not own.
  std::FILE* f = std::fopen(ScratchPath().c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  PackArchive file;
  FileResult fromFile = file.Open(ScratchPath().c_str());
  bool bothOk = Ok(fromFile) && Ok(fromMemory);
  if (Ok(fromFile) != Ok(fromMemory)) std::abort();
  if (bothOk) {
    if (file.Count() != memory.Count()) std::abort();
    std::uint32_t limit = file.Count() < 64 ? file.Count() : 64;
    for (std::uint32_t i = 0; i < limit; ++i) {
      if (std::strcmp(file.MemberName(i), memory.MemberName(i)) != 0) std::abort();
      const PackEntry& e = file.Entry(i);
      if (e.size > (1u << 20)) continue;
      MemoryFile m;
      FileResult r = file.ReadByNameInto(file.MemberName(i), &m);
      if (Ok(r)) {
        int first = file.FindByName(file.MemberName(i));
        const PackEntry& fe = file.Entry(static_cast<std::uint32_t>(first));
        if (m.Capacity() != fe.size) std::abort();
        if (std::uint64_t{fe.offset} + fe.size > size) std::abort();
        if (std::memcmp(m.Data(), data + fe.offset, fe.size) != 0) std::abort();
      }
    }
  }
  unlink(ScratchPath().c_str());  // leave nothing in /dev/shm once the run ends
  return 0;
}
