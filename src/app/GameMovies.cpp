// The application's side of the movie player: owner window, file search, volume, script commands.
#include "app/GameMovies.h"

#include "app/GameApp.h"
#include "audio/SoundChannels.h"
#include "gfx/ScreenOutput.h"
#include "platform/MovieDecoderMixerSink.h"
#include "platform/Platform.h"
#include "save/SaveStore.h"
#include "save/SystemData.h"

namespace kestra {
namespace {

constexpr int kMoviesOffFlag = 10;
// How long a started movie is polled for before the interpreter goes on without it.
constexpr std::uint32_t kStartWaitMs = 500;

}  // namespace

GameMovies& TheGameMovies() {
  static GameMovies movies(TheGameApp());
  return movies;
}

RECT GameMovies::ClientRect() const {
  return RECT{0, 0, GameApp::kScreenWidth, GameApp::kScreenHeight};
}

PixelFormat GameMovies::Format() const {
  return app.outputDepth == 16 ? PixelFormat::RGB555 : PixelFormat::XRGB32;
}

void GameMovies::ShowLayer(const PixelView& layer, const RECT& rect) {
  if (Platform* platform = ActivePlatform()) platform->Present(layer, rect);
}

void GameMovies::Uncover(const RECT& rect) {
  // The window shows the movie there, not the back surface the present would compare with.
  if (ScreenOutput* output = app.Output()) output->WindowOverdrawn(rect);
  app.PresentBackSurface(rect);
}

void GameMovies::SetFullScreen(bool on) {
  if (Platform* platform = ActivePlatform()) platform->SetFullScreen(on);
}

void GameMovies::InitPlayer() {
  MoviePlayer& player = app.moviePlayer;
  if (player.initialised) return;
  player.SetAudioOutput([] {
    Platform* platform = ActivePlatform();
    return MakeMixerMovieSink(platform ? platform->SoundOutput() : nullptr);
  });
  player.Init(this);
}

MovieResult GameMovies::OpenMovie(const ByteString& name, const RECT* rect, int flag) {
  InitPlayer();
  MoviePlayer& player = app.moviePlayer;
  MovieResult last = kMovieFileNotFound;
  app.dataLocation.OpenMovie(name, [&](const ByteString& path) {
    last = rect ? player.PlayInRect(path, rect->left, rect->top, rect->right - rect->left,
                                    rect->bottom - rect->top, flag)
                : player.PlayFullWindow(path, flag);
    return last == kMovieOk ? 1 : 0;
  });
  player.SetVolume(SoundChannels::VolumeFromLevel(GlobalSystemData().MusicVolume()), -1);
  return last;
}

MovieResult GameMovies::PlayMovie(const ByteString& name, const RECT* rect, int flag) {
  MovieResult result = kMovieFail;
  if (GlobalSystemData().GlobalFlag(kMoviesOffFlag) == 0) {
    result = OpenMovie(name, rect, flag);
    // Set after a successful start only: a failed start must not make a later plain start loop.
    if (result == kMovieOk && rect) app.moviePlayer.loop = 1;
  }
  FieldBlock live = GlobalSaveStore().Live().Fields();
  live.SetText(save_record::kMovieName, 0, name.View());
  const RECT saved = rect ? *rect : ClientRect();
  live.Set32(save_record::kMovieRect, 0, saved.left);
  live.Set32(save_record::kMovieRect, 1, saved.top);
  live.Set32(save_record::kMovieRect, 2, saved.right);
  live.Set32(save_record::kMovieRect, 3, saved.bottom);
  return result;
}

void GameMovies::StartMovie(const ByteString& name, const MovieRect& rect, int first, bool loop) {
  InitPlayer();
  const RECT r{rect.left, rect.top, rect.right, rect.bottom};
  // The short form of the command writes a zero rectangle: the whole window.
  const RECT* area = r.right > r.left && r.bottom > r.top ? &r : nullptr;
  if (loop) {
    PlayMovie(name, area, first);
  } else {
    OpenMovie(name, area, first);
  }
  const std::uint32_t start = TimeGetTime();
  while (!app.moviePlayer.Poll() && TimeGetTime() - start < kStartWaitMs) {
    if (Platform* platform = ActivePlatform()) {
      platform->Sleep(10);
    } else {
      break;
    }
  }
}

void GameMovies::SetRate(int slot, double rate) { app.moviePlayer.SetRate(rate, slot); }

void GameMovies::TogglePause() {
  MoviePlayer& player = app.moviePlayer;
  if (player.IsPaused(0)) {
    player.Resume(0);
  } else {
    player.Pause(0);
  }
}

void GameMovies::ReleaseAll() { app.moviePlayer.StopAll(); }

void GameMovies::RestartMovie(const ByteString& name, const MovieRect& rect) {
  app.moviePlayer.StopAll();
  const RECT r{rect.left, rect.top, rect.right, rect.bottom};
  // A damaged record's empty rectangle plays over the whole window instead.
  PlayMovie(name, r.right > r.left && r.bottom > r.top ? &r : nullptr, 0);
}

}  // namespace kestra
