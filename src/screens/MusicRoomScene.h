// Scene 5: the music room: the game's 20 background music tracks, any of which can be played.
#pragma once

#include "app/Scene.h"
#include "platform/WinTypes.h"

namespace kestra {

class BlitSurface;

// "p_music" holds the background in (0,0)-(800,600) and, below it, each track's label in four
// forms, 240x37, label i in the row y = 600 + 37·i: normal at x = 0, highlighted (under the pointer
// or the keyboard) at x = 240, playing at x = 480, playing and highlighted at x = 720. Under the
// labels, in the row y = 1340, the stop and back buttons, 182x34: stop at x = 0, stop highlighted
// at 182, back at 364, back highlighted at 546.
//
// The tracks stand in three columns of 8, 8 and 4. The columns are 240 wide at x = 24, 280 and
// 536, so that the third one lies on the screen (338-wide columns 345 apart would put tracks 16
// to 19 mostly past its right edge). Track i plays background music number i + 1.
class MusicRoomScene final : public Scene {
 public:
  enum State { kFirstEntry = 0, kRoom = 3 };
  enum Area { kFirstTrack = 0, kBack = 20, kStop = 21 };
  static constexpr int kTracks = 20;
  static constexpr int kRows = 8;
  static constexpr int kLabelWidth = 240;
  static constexpr int kLabelHeight = 37;
  static constexpr RECT kBackRect{590, 512, 772, 546};
  static constexpr RECT kStopRect{55, 512, 237, 546};

  // Track i's hit area and label position on the screen.
  static RECT TrackRect(int i);
  // Where an arrow key moves the selection from `from` (-1: none): Up and Down run down a column
  // and through the button under it (stop under the first column, back under the other two),
  // Left and Right go to the next column on the same row (the last track of a shorter column)
  // and between the two buttons; all of them wrap.
  static int Move(int from, int key);

  MusicRoomScene() = default;
  ~MusicRoomScene() override;

  void Reset() override { state = kFirstEntry; }
  void Release() override;
  int Step() override;
  void Frame() override;

  int State() const { return state; }
  int Playing() const { return playing; }

 private:
  void Enter();
  void DrawLabels(BlitSurface* target);
  void Redraw();
  void Select(int area);
  void Act(int area);
  void Leave();
  int Highlighted() const { return hover >= 0 ? hover : keySelection; }

  int state = kFirstEntry;
  int hover = -1;
  int keySelection = -1;
  int previousSelection = -1;
  int playing = -1;  // the track playing, -1 for none
  bool prepared = false;
  BlitSurface* sheet = nullptr;  // "p_music"
  BlitSurface* work = nullptr;
};

}  // namespace kestra
