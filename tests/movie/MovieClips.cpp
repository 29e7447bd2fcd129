// Makes the movie tests' clips with ffmpeg; each is written under a private name and renamed into
// place, so test processes running at once never read a half-written file.
#include "movie/MovieClips.h"

#include <unistd.h>

#include <filesystem>

#include "common/TestPaths.h"

namespace kestra::test {

// Turns a clip kind into a file name and ffmpeg arguments, and returns the path of the file under
// the build tree's scratch directory. A file that already exists is returned without running
// ffmpeg, so new arguments take effect only after the old file is deleted or the name changes.
// Otherwise ffmpeg writes a temporary file, which is then renamed to the final path. On failure
// the result is empty and the reason goes to `error` unless that is null.
std::string ClipPath(Clip clip, std::string* error) {
  // These defaults describe kBarsWithTone, which has no branch below; a new enumerator without a
  // branch would also get this clip.
  const char* name = "bars_tone.avi";
  std::string streams =
      "-f lavfi -i smptebars=size=64x48:rate=10 -f lavfi -i sine=frequency=440:sample_rate=22050 "
      "-t 2 -c:v mpeg4 -q:v 1 -g 5 -c:a pcm_s16le";
  if (clip == Clip::kBarsSilent) {
    name = "bars_silent.avi";
    streams = "-f lavfi -i smptebars=size=64x48:rate=10 -t 2 -c:v mpeg4 -q:v 1 -g 5 -an";
  } else if (clip == Clip::kShortTone) {
    name = "bars_short_tone.avi";
    // The lengths are set per input because one -t would give picture and sound the same limit.
    streams =
        "-f lavfi -i smptebars=size=64x48:rate=10:duration=6 -f lavfi -i "
        "sine=frequency=440:sample_rate=44100:duration=0.5 -c:v mpeg4 -q:v 5 -g 10 -c:a pcm_s16le";
  } else if (clip == Clip::kBarsMpeg1) {
    name = "bars.mpg";
    streams =
        "-f lavfi -i smptebars=size=64x48:rate=25 -f lavfi -i sine=frequency=440:sample_rate=44100 "
        "-t 2 -c:v mpeg1video -q:v 2 -c:a mp2 -b:a 128k -f mpeg";
  } else if (clip == Clip::kBarsWmv) {
    name = "bars.wmv";
    streams =
        "-f lavfi -i smptebars=size=64x48:rate=25 -f lavfi -i sine=frequency=440:sample_rate=44100 "
        "-t 2 -c:v wmv2 -q:v 2 -c:a wmav2 -b:a 64k";
  } else if (clip == Clip::kToneOnly) {
    name = "tone.wav";
    streams = "-f lavfi -i sine=frequency=440:sample_rate=22050 -t 1";
  } else if (clip == Clip::kBarsMp4) {
    name = "bars_aac.mp4";
    streams =
        "-f lavfi -i smptebars=size=64x48:rate=10 -f lavfi -i sine=frequency=440:sample_rate=44100 "
        "-t 2 -c:v mpeg4 -q:v 1 -g 5 -c:a aac -b:a 64k";
  }
  const std::string dir = BuildPath("scratch/movie-clips");
  const std::string path = dir + "/" + name;
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) return path;
  std::filesystem::create_directories(dir, ec);
  // The real extension is repeated at the end, as in bars.mpg.123.tmp.mpg, because ffmpeg picks
  // the container from it when no -f is given for the output.
  const std::string temp = path + "." + std::to_string(getpid()) + ".tmp" +
                           std::filesystem::path(name).extension().string();
  std::string output;
  const int status =
      RunCommand("ffmpeg -nostdin -v error -y " + streams + " '" + temp + "' 2>&1", &output);
  if (status != 0) {
    if (error) *error = "ffmpeg failed (" + std::to_string(status) + "): " + output;
    std::filesystem::remove(temp, ec);
    return {};
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    if (error) *error = "rename failed: " + ec.message();
    return {};
  }
  return path;
}

}  // namespace kestra::test
