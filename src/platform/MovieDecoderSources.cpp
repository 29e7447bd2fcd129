// Byte sources the movie decoder reads containers from: a memory buffer and a file.
#include <algorithm>
#include <utility>

#include "platform/FileSystem.h"
#include "platform/MovieDecoder.h"

namespace kestra {
namespace {

class MemorySource final : public MovieByteSource {
 public:
  explicit MemorySource(std::vector<std::uint8_t> data) : bytes(std::move(data)) {}
  int Read(std::uint8_t* out, int size) override {
    if (size <= 0) return 0;
    const std::int64_t left = static_cast<std::int64_t>(bytes.size()) - position;
    if (left <= 0) return 0;
    const int count = static_cast<int>(left < size ? left : size);
    if (count <= 0) return 0;
    std::copy_n(bytes.begin() + position, count, out);
    position += count;
    return count;
  }
  // Past the end is allowed, as a file allows it: reads there find the end.
  bool SeekTo(std::int64_t to) override {
    if (to < 0) return false;
    position = to;
    return true;
  }
  std::int64_t Position() const override { return position; }
  std::int64_t Size() const override { return static_cast<std::int64_t>(bytes.size()); }

 private:
  std::vector<std::uint8_t> bytes;
  std::int64_t position = 0;
};

// Read through the files layer, so a movie name is found regardless of ASCII case like every
// other loose data file.
class FileSource final : public MovieByteSource {
 public:
  FileSource(OsFile f, std::int64_t size) : file(f), size(size) {}
  ~FileSource() override { OsClose(file); }
  int Read(std::uint8_t* out, int count) override {
    if (count <= 0) return 0;
    const std::int64_t got = OsRead(file, out, static_cast<std::size_t>(count));
    if (got < 0) return -1;
    position += got;
    return static_cast<int>(got);
  }
  bool SeekTo(std::int64_t to) override {
    if (to < 0 || to > size) return false;
    if (!OsSeek(file, static_cast<std::uint64_t>(to))) return false;
    position = to;
    return true;
  }
  std::int64_t Position() const override { return position; }
  std::int64_t Size() const override { return size; }

 private:
  OsFile file;
  std::int64_t size;
  std::int64_t position = 0;
};

}  // namespace

std::unique_ptr<MovieByteSource> MemoryMovieSource(std::vector<std::uint8_t> bytes) {
  return std::make_unique<MemorySource>(std::move(bytes));
}

std::unique_ptr<MovieByteSource> FileMovieSource(const std::string& path, MovieResult* result) {
  const OsFile f = OsOpen(path.c_str(), OsOpenMode::kReadShared);
  const std::int64_t size = f == kNoFile ? -1 : OsFileSize(f);
  if (size < 0) {
    if (f != kNoFile) OsClose(f);
    if (result) *result = kMovieFileNotFound;
    return nullptr;
  }
  if (result) *result = kMovieOk;
  return std::make_unique<FileSource>(f, size);
}

}  // namespace kestra
