// The subsystems a story runs against when nobody watches: no window, no drawing, no sound. They
// note what the commands name (and whether the game folder holds it), the CGs a background
// unlocks, the choice lines, how the story leaves the game screen, and, when asked, a timeline
// of what a player would see and do.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "res/ByteString.h"
#include "routes/GameAssets.h"
#include "vm/VmServices.h"

namespace kestra {
class DefineTable;
class SystemData;
}  // namespace kestra

namespace kestra::routes {

// A file a reached command names that the game folder does not hold.
struct MissingAsset {
  AssetKind kind = AssetKind::Picture;
  ByteString name;
  std::uint32_t firstPosition = 0;       // the command that named it on the shortest route
  std::vector<std::uint32_t> positions;  // every reached command naming it, sorted
};

// What a player meets on one route, in order, for its input script and its transcript.
struct TimelineEvent {
  enum Kind {
    kMessage,     // text, speaker (empty for none), voice (empty for none)
    kWait,        // value: milliseconds (Sleep)
    kClickWait,   // KeyWait: any input
    kMovieWait,   // a movie plays until its end or a click
    kTransition,  // a picture effect on the stage: takes time before the story goes on
  };
  Kind kind = kMessage;
  std::uint32_t position = 0;
  int value = 0;
  ByteString speaker;
  ByteString text;
  ByteString voice;
};

class StoryRecorder final : public ShellService,
                            public MessageService,
                            public SoundService,
                            public MovieService,
                            public ChoiceService,
                            public StageService {
 public:
  StoryRecorder(AssetCatalogue& assets, const DefineTable& define, SystemData& system)
      : assets(assets), define(define), system(system) {}

  VmServices Services();

  // The command whose effects are being noted.
  std::uint32_t position = 0;
  int opcode = 0;
  // Notes the timeline while true.
  bool recordTimeline = false;
  std::vector<TimelineEvent> timeline;

  // How the last command left the game screen; cleared by the caller before each command.
  bool endedGame = false;     // the trial title was asked for (the story's end)
  bool quit = false;          // the program was asked to end
  bool replayScreen = false;  // a replayed scene went back to its list
  // The lines of the choice the last choice command opened.
  std::vector<ByteString> choiceLines;
  // CGs unlocked by a background since the caller last looked (the caller clears it).
  std::vector<int> unlockedCgs;

  const std::map<std::pair<int, std::string>, MissingAsset>& Missing() const { return missing; }

  // ShellService.
  int CurrentMode() override { return 1; }  // normal reading: never skipping
  void RequestMode(int mode) override;
  void ShowReplayScreen() override { replayScreen = true; }
  void ShowTrialTitle() override { endedGame = true; }
  void Quit() override { quit = true; }
  void SetWait(std::uint16_t milliseconds) override;
  ByteString Title() const override { return ByteString("kestra-tool"); }
  int OutputDepth() const override { return 24; }

  // MessageService.
  void PushEntry(const ByteString* voice, const ByteString* speaker, const ByteString& text,
                 ByteString* convertedName) override;

  // SoundService.
  void PlayMusic(int track) override;
  void PlaySound(const ByteString& name) override { Need(AssetKind::Sound, name); }
  void PlayLoopSound(const ByteString& name) override { Need(AssetKind::Sound, name); }
  void PlayVoice(const ByteString& name) override { Need(AssetKind::Voice, name); }

  // MovieService.
  void StartMovie(const ByteString& name, const MovieRect& rect, int first, bool loop) override;

  // ChoiceService.
  void Open(int count) override;
  void AddChoice(int index, const ByteString& text) override;

  // StageService.
  void SetBackground(const ByteString& name) override;
  void PlaceLayer(int, int, const ByteString& name) override { Need(AssetKind::Picture, name); }
  void AutoPlaceLayer(int, const ByteString& name) override { Need(AssetKind::Picture, name); }
  void CgLoad(int, const ByteString& name) override { Need(AssetKind::Picture, name); }
  void LoadEnvironmentPicture(const ByteString& name) override { Need(AssetKind::Picture, name); }
  void EffectPattern(const ByteString& name, bool) override;
  void Effect(int transition) override;
  void CgDraw(int transition) override { Effect(transition); }
  void ColorFill(int, int, int, int, int transition) override { Effect(transition); }
  void Flash(int, bool) override { Note(TimelineEvent::kTransition, 1); }
  void FlashColour(const std::int32_t (&)[7], bool) override {
    Note(TimelineEvent::kTransition, 1);
  }
  void Shake(int, int, int, int) override { Note(TimelineEvent::kTransition, 1); }

 private:
  // True when the game holds the file; a missing one is noted against the current command.
  bool Need(AssetKind kind, const ByteString& name);
  void Note(TimelineEvent::Kind kind, int value);

  AssetCatalogue& assets;
  const DefineTable& define;
  SystemData& system;
  std::map<std::pair<int, std::string>, MissingAsset> missing;
};

}  // namespace kestra::routes
