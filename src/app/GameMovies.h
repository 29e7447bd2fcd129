// Movies in the game: the main window under the movie player, where movie files are found, the
// volume they play at, and the interpreter's movie commands.
#pragma once

#include "movie/MoviePlayer.h"
#include "platform/WinTypes.h"
#include "res/ByteString.h"
#include "vm/VmServices.h"

namespace kestra {

class GameApp;

// The application's side of the movie player. It owns nothing: the player is GameApp's.
class GameMovies final : public MovieOwner, public MovieService {
 public:
  explicit GameMovies(GameApp& app) : app(app) {}

  // The main window as the player's owner: movie layers are shown over the back surface, which
  // is shown again where a movie goes away.
  RECT ClientRect() const override;
  PixelFormat Format() const override;
  void ShowLayer(const PixelView& layer, const RECT& rect) override;
  void Uncover(const RECT& rect) override;
  void SetFullScreen(bool on) override;

  // Readies the player for the main window (once), with its sound through the active
  // platform's mixer.
  void InitPlayer();
  // Plays `name` from the program's "movie/" folder, else from the disc's: into `rect` (in slot
  // `flag`), or over the whole window when rect is nullptr (`flag` 1 also switches to full
  // screen). Then every playing movie takes the music level's volume. The player's result:
  // kMovieFileNotFound when no place had the file.
  MovieResult OpenMovie(const ByteString& name, const RECT* rect, int flag);
  // The scenario's form: nothing is played while global flag 10 is set (movies switched off);
  // a movie that plays in a rectangle loops. In every case the live record keeps the name and
  // the rectangle (the whole screen for none), so that loading the game starts it again.
  MovieResult PlayMovie(const ByteString& name, const RECT* rect, int flag);

  // MovieService.
  void StartMovie(const ByteString& name, const MovieRect& rect, int first, bool loop) override;
  void SetRate(int slot, double rate) override;
  void TogglePause() override;
  void ReleaseAll() override;
  // A loaded game names a movie: every slot stops and the movie starts again in its recorded
  // rectangle (as the scenario's looping start).
  void RestartMovie(const ByteString& name, const MovieRect& rect) override;

 private:
  GameApp& app;
};

GameMovies& TheGameMovies();

}  // namespace kestra
