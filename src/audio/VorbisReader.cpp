// vorbisfile over a SoundData window: read, seek and tell callbacks; float to 16-bit conversion.
#include "audio/VorbisReader.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace kestra {

struct VorbisReader::State {
  OggVorbis_File file;
  bool open = false;
  SoundData* data = nullptr;
  std::uint64_t start = 0;
  std::uint64_t position = 0;  // relative to start
  int holes = 0;
  bool seekable = false;
};

namespace {

std::size_t ReadCallback(void* ptr, std::size_t size, std::size_t count, void* source) {
  auto* s = static_cast<VorbisReader::State*>(source);
  if (size == 0 || count == 0) return 0;
  std::size_t n = s->data->ReadAt(s->start + s->position, ptr, size * count);
  s->position += n;
  return n / size;
}

int SeekCallback(void* source, ogg_int64_t offset, int whence) {
  auto* s = static_cast<VorbisReader::State*>(source);
  std::uint64_t length = s->data->Size() - s->start;
  std::int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<std::int64_t>(s->position);
  if (whence == SEEK_END) base = static_cast<std::int64_t>(length);
  std::int64_t target = base + offset;
  if (target < 0 || static_cast<std::uint64_t>(target) > length) return -1;
  s->position = static_cast<std::uint64_t>(target);
  return 0;
}

long TellCallback(void* source) {
  return static_cast<long>(static_cast<VorbisReader::State*>(source)->position);
}

}  // namespace

VorbisReader::VorbisReader() : state(std::make_unique<State>()) {}

VorbisReader::~VorbisReader() { Close(); }

bool VorbisReader::IsOpen() const { return state->open; }

void VorbisReader::Close() {
  if (state->open) ov_clear(&state->file);
  state->open = false;
  channels = 0;
  rate = 0;
}

SoundFileResult VorbisReader::Open(SoundData* data, std::uint64_t start) {
  Close();
  if (!data || data->Size() < start + 4) return SoundFileResult::kNotVorbis;
  char magic[4];
  if (data->ReadAt(start, magic, 4) != 4 || std::memcmp(magic, "OggS", 4) != 0) {
    return SoundFileResult::kNotVorbis;
  }
  state->data = data;
  state->start = start;
  state->position = 0;
  state->holes = 0;
  // Seeking needs the stream's last page; in a file cut short vorbisfile finds none (or a
  // length of 0) and would decode nothing, so such a file is read from the front instead.
  bool seekable = OpenStream(true);
  if (seekable && ov_pcm_total(&state->file, -1) <= 0) {
    ov_clear(&state->file);
    state->open = false;
    seekable = false;
  }
  if (!seekable && !OpenStream(false)) return SoundFileResult::kBadVorbisHeader;
  vorbis_info* info = ov_info(&state->file, -1);
  if (!info) {
    Close();
    return SoundFileResult::kBadVorbisHeader;
  }
  channels = info->channels;
  rate = static_cast<int>(info->rate);
  if (channels < 1 || channels > 2 || info->rate < 100 || info->rate > 100000) {
    Close();
    return SoundFileResult::kUnsupportedFormat;
  }
  ogg_int64_t raw = ov_raw_tell(&state->file);
  headerEnd = start + (raw > 0 ? static_cast<std::uint64_t>(raw) : 0);
  return SoundFileResult::kOk;
}

bool VorbisReader::OpenStream(bool seekable) {
  state->position = 0;
  ov_callbacks callbacks{ReadCallback, seekable ? SeekCallback : nullptr, nullptr,
                         seekable ? TellCallback : nullptr};
  // ov_open_callbacks cleans up after itself on failure.
  if (ov_open_callbacks(state.get(), &state->file, nullptr, 0, callbacks) != 0) return false;
  state->open = true;
  state->seekable = seekable;
  return true;
}

std::int64_t VorbisReader::TotalFrames() {
  if (!state->open) return -1;
  ogg_int64_t total = ov_pcm_total(&state->file, -1);
  return total < 0 ? -1 : static_cast<std::int64_t>(total);
}

std::size_t VorbisReader::Read(std::int16_t* out, std::size_t frames) {
  if (!state->open) return 0;
  std::size_t done = 0;
  while (done < frames) {
    float** pcm = nullptr;
    int section = 0;
    int want = static_cast<int>(std::min<std::size_t>(frames - done, 4096));
    long got = ov_read_float(&state->file, &pcm, want, &section);
    if (got == OV_HOLE) {
      // A gap in the data: skip it, but do not spin on a file that is nothing but gaps.
      if (++state->holes > 64) break;
      continue;
    }
    if (got <= 0) break;
    // A chained stream may change its layout; what the mixer was told cannot change.
    vorbis_info* info = ov_info(&state->file, section);
    if (!info || info->channels != channels) break;
    for (long i = 0; i < got; ++i) {
      for (int c = 0; c < channels; ++c) {
        float v = pcm[c][i] * 32767.0f;
        v = std::clamp(v, -32768.0f, 32767.0f);
        out[(done + static_cast<std::size_t>(i)) * channels + c] = static_cast<std::int16_t>(v);
      }
    }
    done += static_cast<std::size_t>(got);
  }
  return done;
}

bool VorbisReader::SeekFrame(std::uint64_t frame) {
  if (!state->open) return false;
  state->holes = 0;
  if (state->seekable) return ov_pcm_seek(&state->file, static_cast<ogg_int64_t>(frame)) == 0;
  // Without seeking: start again from the front and decode up to the frame.
  ov_clear(&state->file);
  state->open = false;
  if (!OpenStream(false)) return false;
  std::vector<std::int16_t> skip(4096 * static_cast<std::size_t>(channels));
  std::uint64_t left = frame;
  while (left > 0) {
    std::size_t got =
        Read(skip.data(), static_cast<std::size_t>(std::min<std::uint64_t>(left, 4096)));
    if (got == 0) return false;
    left -= got;
  }
  return true;
}

}  // namespace kestra
