// What the interpreter asks of the subsystems that show its commands: the application and its
// screens, window input, message window, game overlay, stage, sound, movies, choices and the debug
// dialogs.
#pragma once

#include <cstdint>

#include "platform/WinTypes.h"
#include "res/ByteString.h"
#include "vm/InputService.h"

namespace kestra {

class BlitSurface;

// Each interface below is the whole contract between the interpreter and one subsystem. The
// interpreter decodes every operand, resolves texts and flag values, writes its own fields of the
// live record and the system data, and then calls exactly one of these per effect, so whoever
// implements a subsystem only fills in its interface. Every method has an empty body, so an
// interpreter with only some subsystems installed (a test, a fuzzer, a run without the debug
// dialogs) still runs the story through its commands.

// The application and the screen the story plays on (app/AppShellService, over the scene table).
class ShellService {
 public:
  virtual ~ShellService() = default;
  // The current screen's mode (the game screen's GameMode, 6 while it skips); 0 without one.
  virtual int CurrentMode() { return 0; }
  // Asks the current screen for a mode.
  virtual void RequestMode(int /*mode*/) {}
  // The current screen back to its first state (the end of the game leaves it).
  virtual void ResetCurrentScreen() {}
  // The screens the story moves to: the replay screen when a replayed scene ends, the trial
  // title at the end of the game, and the end of the program.
  virtual void ShowReplayScreen() {}
  virtual void ShowTrialTitle() {}
  virtual void Quit() {}
  // The Sleep command's wait, in milliseconds.
  virtual void SetWait(std::uint16_t /*milliseconds*/) {}
  // The game screen while a saved game is loaded: its mode, the voice line its replay-voice
  // button plays, and its highlighted button forgotten.
  virtual void SetGameScreenMode(int /*mode*/) {}
  virtual void SetGameVoiceLine(int /*line*/) {}
  virtual void ClearGameSelection() {}
  // The game title, the caption of the interpreter's message boxes (Shift-JIS).
  virtual ByteString Title() const { return ByteString(); }
  // Bits per pixel of the screen output: 16, or 24 for true colour.
  virtual int OutputDepth() const { return 16; }
};

// The message window (text/) and the font manager behind it.
class MessageService {
 public:
  virtual ~MessageService() = default;
  // A new message: the window logs it, converts speaker and text (ConvertText) and, when
  // `convertedName` is given, stores the converted speaker name there. voice and speaker are null
  // when the message has none (the choice log passes an empty speaker and no name output).
  virtual void PushEntry(const ByteString* /*voice*/, const ByteString* /*speaker*/,
                         const ByteString& /*text*/, ByteString* /*convertedName*/) {}
  // Lays out the newest entry (target 0: the message window).
  virtual void ComposeEntry(int /*target*/) {}
  // Starts typing the composed entry on the default target.
  virtual void RestartTyping() {}
  // Window style 0..4 (the system data's windowStyle is already written).
  virtual void SetStyle(int /*style*/) {}
  // Rebuilds the window's panel from the stage surface.
  virtual void BuildPanel() {}
  // A loaded game: the window forgets the running story's message.
  virtual void Reset() {}
  // Font manager: FontSize, FontChange, FontSetName, FontReset.
  virtual void SetFontHeight(int /*height*/) {}
  virtual void SetBaseFaceName(const ByteString& /*face*/) {}
  virtual void AddFace(const ByteString& /*face*/) {}
  virtual void ResetFontHeight() {}
};

// The game screen's overlay (screens/GameHud): per-command state and the character animations,
// and the stage's links to them (the stage tells the overlay what it shows).
class HudService {
 public:
  virtual ~HudService() = default;
  // Called before every command: the overlay clears its per-command state and puts what it drew
  // back to rest, so that whatever the command does starts from the stage as composed.
  virtual void BeginCommand() {}
  // A message replaces the speaking mouths.
  virtual void StopMouths() {}
  // The mouth animations of the characters in the converted speaker name's mouth group.
  virtual void StartMouths(const ByteString& /*convertedSpeaker*/) {}
  // SetMepachiTime: the three values of the eye-blink timing.
  virtual void SetBlinkTiming(std::int32_t /*a*/, std::int32_t /*b*/, std::int32_t /*c*/) {}
  // A loaded game starts without the wait cursor of the game it replaced.
  virtual void HideWaitCursor() {}

  // The stage composed its background `name` from `picture`: its full-picture animations start.
  virtual void BackgroundComposed(const ByteString& /*name*/, BlitSurface* /*picture*/) {}
  // Layer i was drawn on the stage at (x, y) from `picture` (double width), showing `name`.
  virtual void LayerShown(int /*layer*/, const ByteString& /*name*/, BlitSurface* /*picture*/,
                          int /*x*/, int /*y*/) {}
  // Layer i's picture is about to be replaced or emptied.
  virtual void LayerChanged(int /*layer*/) {}
  // Loop slot n, or -1: every character animation, and the pictures they stand on.
  virtual void StopAnimations(int /*slot*/) {}
  // CgFullClear.
  virtual void ResetAnimations() {}
  // The stage is on the screen in `rect` now, tinted by the colour mode (Stage colour modes).
  virtual void StageShown(std::int32_t /*colourMode*/, COLORREF /*colour*/, const RECT& /*rect*/) {}
  // The stage changed: what lies under the overlay's pictures is taken from it again.
  virtual void CaptureBackgrounds(BlitSurface* /*stage*/) {}
  // A screen effect is about to start: the one running is taken off the screen first.
  virtual void ClearEnvironment() {}
  // The stage drew straight onto the screen in `rect` (the text canvas): the weather keeps it.
  virtual void ScreenDrawn(const RECT& /*rect*/) {}
};

// The sound and music channels (audio/), as GameApp's channel operations.
class SoundService {
 public:
  virtual ~SoundService() = default;
  virtual void PlayMusic(int /*track*/) {}  // looping
  virtual void StopMusic() {}
  virtual void FadeOutMusic(int /*seconds*/) {}
  virtual void PlaySound(const ByteString& /*name*/) {}      // once (not called while skipping)
  virtual void PlayLoopSound(const ByteString& /*name*/) {}  // live loopSound is already written
  virtual void StopLoopSound() {}                            // live loopSound is already empty
  // The sound-effect frequency setting; -1 for the device default.
  virtual void SetSoundFrequency(std::int32_t /*hz*/) {}
  virtual void PlayVoice(const ByteString& /*name*/) {}  // not called while skipping
  virtual void StopVoice() {}
};

// The movie player (movie/).
struct MovieRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const MovieRect&) const = default;
};

class MovieService {
 public:
  virtual ~MovieService() = default;
  // PlayCutMovie (loop false) and PlayCutMovieLoop (true): set the player up for the main window
  // if it is not yet, start the movie from the movie folder in `rect` (`first` is the command's
  // first value, passed on untouched), then poll until it reports playing, at most 500 ms.
  virtual void StartMovie(const ByteString& /*name*/, const MovieRect& /*rect*/, int /*first*/,
                          bool /*loop*/) {}
  virtual void SetRate(int /*slot*/, double /*rate*/) {}
  virtual void TogglePause() {}
  // Stops all ten slots (the live movieName is already empty).
  virtual void ReleaseAll() {}
  // A loaded game of the last ten slots: stop the player and start the recorded movie again.
  virtual void RestartMovie(const ByteString& /*name*/, const MovieRect& /*rect*/) {}
};

// The choice display (vm/, drawn over the game screen).
class ChoiceService {
 public:
  virtual ~ChoiceService() = default;
  // Opens the display for `count` lines in the area (60, 100)-(700, 500) of the back surface.
  virtual void Open(int /*count*/) {}
  virtual void AddChoice(int /*index*/, const ByteString& /*text*/) {}
  // Closes an open choice (a game is loaded over it).
  virtual void Close() {}
};

// The stage of pictures, the text canvas and the screen effects. Names are already resolved
// (string-flag references replaced); tagged values are already read.
class StageService {
 public:
  virtual ~StageService() = default;
  // Restart: every layer emptied, layer positions back to their start, the stage black with no
  // background and no picture in the drawing slots.
  virtual void ResetStage() {}
  // BuildPanel of the stage surface, and the overlay takes its backgrounds from it again.
  virtual void RefreshWindow() {}
  // After a load or for a replayed scene: the stage rebuilt from the live record's stage fields.
  virtual void RebuildStage() {}

  virtual void SetBackground(const ByteString& /*name*/) {}                         // 70
  virtual void ClearBackground() {}                                                 // 71
  virtual void PlaceLayer(int /*layer*/, int /*x*/, const ByteString& /*name*/) {}  // 72
  virtual void AutoPlaceLayer(int /*layer*/, const ByteString& /*name*/) {}         // 73, 130
  virtual void MoveLayer(int /*layer*/, int /*x*/) {}                               // 74
  virtual void MoveLayerXY(int /*layer*/, int /*x*/, int /*y*/) {}                  // 75
  virtual void ClearLayer(int /*layer*/) {}                                         // 76
  virtual void Effect(int /*transition*/) {}                                        // 77
  // 78: the seven values in stored order.
  virtual void FlashColour(const std::int32_t (&/*values*/)[7], bool /*skipping*/) {}
  virtual void Flash(int /*duration*/, bool /*skipping*/) {}                       // 79
  virtual void Shake(int /*a*/, int /*b*/, int /*c*/, int /*d*/) {}                // 80
  virtual void EffectPattern(const ByteString& /*pattern*/, bool /*skipping*/) {}  // 81
  virtual void StartEnvironment(int /*number*/) {}                                 // 83
  virtual void StopEnvironment() {}                                                // 84
  virtual void FadeOutEnvironment() {}                                             // 85
  virtual void ColorFill(int /*r*/, int /*g*/, int /*b*/, int /*duration*/, int /*transition*/) {
  }                                                                                      // 86
  virtual void SetColourMode(std::int32_t /*mode*/, int /*r*/, int /*g*/, int /*b*/) {}  // 87
  virtual void LoadEnvironmentPicture(const ByteString& /*name*/) {}                     // 88

  virtual void TextInit(int /*width*/, int /*height*/) {}                          // 140
  virtual void TextOutSet(int /*x*/, int /*y*/, int /*width*/, int /*height*/) {}  // 141
  virtual void TextOut(int /*x*/, int /*y*/, int /*width*/, int /*height*/,
                       const ByteString& /*text*/) {}         // 142
  virtual void TextOutDefault(const ByteString& /*text*/) {}  // 143
  // 144, and 146 with its position read from flags.
  virtual void TextDraw(int /*x*/, int /*y*/, int /*width*/, int /*height*/) {}
  virtual void TextDrawDefault() {}  // 145

  virtual void CgLoad(int /*slot*/, const ByteString& /*name*/) {}             // 147
  virtual void Recompose() {}                                                  // 148
  virtual void CgDraw(int /*transition*/) {}                                   // 149
  virtual void CgShow(int /*x*/, int /*y*/, int /*width*/, int /*height*/) {}  // 150
  // 151 (dodge false) and 152 (dodge true): slot, destination, source rectangle.
  virtual void CgDrawKey(int /*slot*/, int /*dx*/, int /*dy*/, int /*sx*/, int /*sy*/,
                         int /*width*/, int /*height*/, bool /*dodge*/) {}
  // 153: the nine values in stored order (slot, x, y, sx, sy, width, height, maskX, maskY).
  virtual void CgDrawBlendPattern(const std::int32_t (&/*values*/)[9]) {}
};

// The flag window and the scenario monitor (debug/), only called in the debug run modes.
class DebugService {
 public:
  virtual ~DebugService() = default;
  // A numeric flag was written (tag 61 local, 62 global) or read by TextDrawFlag.
  virtual void FlagChanged(int /*tag*/, int /*number*/) {}
  virtual void FlagRead(int /*tag*/, int /*number*/) {}
  // A command begins; `position` is just after its opcode byte (the scenario monitor finds the
  // command's source line from it).
  virtual void CommandBegins(std::uint32_t /*position*/) {}
  // Every flag changed at once (a game was loaded).
  virtual void RefreshFlagWindow() {}
};

// The set the interpreter calls; a null member means "nothing to do" for that subsystem.
struct VmServices {
  ShellService* shell = nullptr;
  InputService* input = nullptr;
  MessageService* message = nullptr;
  HudService* hud = nullptr;
  SoundService* sound = nullptr;
  MovieService* movie = nullptr;
  ChoiceService* choice = nullptr;
  StageService* stage = nullptr;
  DebugService* debug = nullptr;
};

}  // namespace kestra
