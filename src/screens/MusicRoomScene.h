// Scene 5: the music room: the game's 20 background music tracks, any of which can be played.
#pragma once

#include "app/Scene.h"
#include "platform/WinTypes.h"

namespace kestra {

class BlitSurface;

// "p_music" holds the background in (0,0)-(800,600) and, below it, each track's label in three
// forms, 238x37, label i in the row y = 600 + 37·i: normal at x = 0, highlighted (under the
// pointer or the keyboard) at x = 238, playing at x = 476; the playing form wins when the playing
// track is also highlighted. Under the labels the stop button at (0, 1340) and the back button at
// (182, 1340), 182x34 each, with their highlighted forms 34 pixels lower.
//
// The tracks stand in three columns of 8, 8 and 4 on the rows the design gives (y = 63 + 53·row,
// 37 high), the first column at x = 36. The design's labels are 338 wide and 345 apart, which
// puts the third column at x = 726, reaching past the 800-pixel screen to 1064, where its titles
// can be neither read nor pointed at. The columns are narrowed instead, 238 wide and 245 apart
// (the design's 7-pixel gap), so all three fit with the first column's 36-pixel margin on each
// side; the buttons keep their places.
class MusicRoomScene final : public Scene {
 public:
  enum State { kFirstEntry = 0, kRoom = 3 };
  enum Area { kFirstTrack = 0, kBack = 20, kStop = 21 };
  static constexpr int kTracks = 20;
  static constexpr int kRows = 8;
  static constexpr int kLabelWidth = 238;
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
