// Movie commands: the rectangle and name decoded here, the playing left to the movie player.
#include "save/SaveStore.h"
#include "vm/CommandFamilies.h"

namespace kestra {
namespace {

constexpr int kModeMovie = 9;

// 111 and 112: the first value, then left, top, right and bottom, then the movie's name.
void Start(ScriptVM& vm, const VmCommand& c, bool loop) {
  MovieRect rect{c.Int(1), c.Int(2), c.Int(3), c.Int(4)};
  vm.Movie().StartMovie(vm.Text(c.Op(5)), rect, c.Int(0), loop);
}

int PlayCutMovie(ScriptVM& vm, const VmCommand& c) {
  Start(vm, c, false);
  vm.RequestMode(kModeMovie);
  return c.opcode;
}

// A looping movie plays behind the story, which runs on.
int PlayCutMovieLoop(ScriptVM& vm, const VmCommand& c) {
  Start(vm, c, true);
  vm.Message().BuildPanel();
  return c.opcode;
}

int PlayMovieRateSet(ScriptVM& vm, const VmCommand& c) {
  vm.Movie().SetRate(c.Int(0), c.Int(1) / 10.0);
  return c.opcode;
}

int PlayMoviePause(ScriptVM& vm, const VmCommand& c) {
  vm.Movie().TogglePause();
  return c.opcode;
}

int ReleaseMovie(ScriptVM& vm, const VmCommand& c) {
  vm.Movie().ReleaseAll();
  vm.Store().Live().Fields().SetText(save_record::kMovieName, 0, {});
  vm.Message().BuildPanel();
  return c.opcode;
}

}  // namespace

void AddMovieCommands(HandlerTable& t) {
  t[111] = {PlayCutMovie};
  t[112] = {PlayCutMovieLoop};
  t[113] = {PlayMovieRateSet};
  t[114] = {PlayMoviePause};
  t[115] = {ReleaseMovie};
}

}  // namespace kestra
