// MovieDecoder over the decoder module, which is found and loaded when the first movie opens.
#include "platform/MovieDecoder.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/FileSystem.h"
#include "platform/MovieCodec.h"

namespace kestra {
namespace {

using VersionFn = int (*)();
using OpenFn = MovieCodec* (*)(MovieByteSource*, std::int32_t*);

// The module lies beside the program in the build tree, one folder up from the tests and the
// benchmarks, and in lib/kestra/ of an installation; KESTRA_MOVIE_MODULE names another.
OpenFn LoadModule() {
  // The search runs once, on the first call, and its outcome is kept even when it is nullptr, so
  // later movies neither search nor print the message again. C++ makes concurrent first callers
  // wait for this initialisation.
  static OpenFn open = [] () -> OpenFn {
    std::vector<std::string> candidates;
    // A non-empty override replaces the default places entirely; if it fails to load, they are not
    // tried.
    if (const char* forced = std::getenv("KESTRA_MOVIE_MODULE"); forced && *forced) {
      candidates.push_back(forced);
    } else {
      const std::string dir = ProgramDirectory();
      candidates = {JoinPath(dir, kMovieCodecModule), JoinPath(dir, std::string("../") + kMovieCodecModule),
                    JoinPath(dir, std::string("../lib/kestra/") + kMovieCodecModule)};
    }
    std::string tried;
    for (const std::string& path : candidates) {
      // RTLD_NOW resolves the module's functions at load, so a missing one fails here and not in
      // the middle of a movie.
      void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!module) {
        tried += "\n  " + path + ": " + dlerror();
        continue;
      }
      auto version = reinterpret_cast<VersionFn>(dlsym(module, kMovieCodecVersionEntry));
      auto entry = reinterpret_cast<OpenFn>(dlsym(module, kMovieCodecOpenEntry));
      // The version must match before the open entry is called, since a different MovieCodec
      // layout would send virtual calls to the wrong functions. An accepted module is not closed:
      // the returned pointer and the codecs' code live in it.
      if (version && entry && version() == kMovieCodecVersion) return entry;
      tried += "\n  " + path + ": made for another build of kestra";
      dlclose(module);
    }
    std::fprintf(stderr, "kestra: movies cannot be played: no usable %s%s\n", kMovieCodecModule,
                 tried.c_str());
    return nullptr;
  }();
  return open;
}

}  // namespace

struct MovieDecoder::Impl {
  std::unique_ptr<MovieCodec> codec;
};

MovieDecoder::MovieDecoder(std::unique_ptr<Impl> impl) : impl(std::move(impl)) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
MovieDecoder::~MovieDecoder() = default;

std::unique_ptr<MovieDecoder> MovieDecoder::Open(std::unique_ptr<MovieByteSource> source,
                                                 MovieResult* result) {
  MovieResult dummy = kMovieOk;
  MovieResult& r = result ? *result : dummy;
  if (!source) {
    r = kMovieInvalidArg;
    return nullptr;
  }
  OpenFn open = LoadModule();
  if (!open) {
    r = kMovieFail;
    return nullptr;
  }
  std::int32_t code = kMovieOk;
  // release() hands the source to the module, which deletes it on failure too, so nothing here may
  // touch it afterwards.
  std::unique_ptr<MovieCodec> codec(open(source.release(), &code));
  r = codec ? kMovieOk : code;
  if (!codec) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->codec = std::move(codec);
  // make_unique cannot reach the private constructor.
  return std::unique_ptr<MovieDecoder>(new MovieDecoder(std::move(impl)));
}

std::unique_ptr<MovieDecoder> MovieDecoder::OpenFile(const std::string& path, MovieResult* result) {
  auto source = FileMovieSource(path, result);
  // FileMovieSource has already set the result.
  if (!source) return nullptr;
  return Open(std::move(source), result);
}

// These forward unchecked: Open builds a MovieDecoder only around a non-null codec, so impl->codec
// is valid for the object's whole life.
int MovieDecoder::SourceWidth() const { return impl->codec->SourceWidth(); }
int MovieDecoder::SourceHeight() const { return impl->codec->SourceHeight(); }
bool MovieDecoder::HasAudio() const { return impl->codec->HasAudio(); }
std::int64_t MovieDecoder::DurationMs() const { return impl->codec->DurationMs(); }
MovieResult MovieDecoder::SetOutput(int width, int height, PixelFormat format) {
  return impl->codec->SetOutput(width, height, format);
}
void MovieDecoder::SetAudioSink(MovieAudioSink* sink) { impl->codec->SetAudioSink(sink); }
bool MovieDecoder::AdvanceTo(std::int64_t ms) { return impl->codec->Advance(ms); }
PixelView MovieDecoder::Frame() const { return impl->codec->Frame(); }
bool MovieDecoder::Finished() const { return impl->codec->Finished(); }
std::int64_t MovieDecoder::EndMs() const { return impl->codec->EndMs(); }
int MovieDecoder::FramesShown() const { return impl->codec->FramesShown(); }
MovieResult MovieDecoder::Rewind() { return impl->codec->Restart(); }

}  // namespace kestra
