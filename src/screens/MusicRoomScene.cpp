// The music room: the track labels, the playing track marked, and starting or stopping a track.
#include "screens/MusicRoomScene.h"

#include <algorithm>

#include "app/AppServices.h"
#include "app/GameApp.h"
#include "app/InputState.h"
#include "audio/GameSound.h"
#include "audio/SoundChannels.h"
#include "gfx/BlitSurface.h"
#include "gfx/TransitionEngine.h"
#include "screens/TitleDialog.h"

namespace kestra {
namespace {

constexpr int kEnterTransition = 20;
constexpr int kFirstColumnX = 36;
constexpr int kLabelGap = 7;
// Works out to 245, so the columns start at x = 36, 281 and 526 and the last one ends at 764,
// leaving 36 pixels on the right as on the left.
constexpr int kColumnStep = kLabelGap + MusicRoomScene::kLabelWidth;
constexpr int kFirstRowY = 63;
constexpr int kRowStep = 53;
constexpr int kLabelRow = 600;
constexpr int kButtonRow = 1340;
constexpr int kButtonWidth = 182;
constexpr int kButtonHeight = 34;
constexpr int kClick = ToInt(InputCode::kLeftButton);
constexpr int kRightClick = ToInt(InputCode::kRightButton);
constexpr RECT kBackground{0, 0, GameApp::kScreenWidth, GameApp::kScreenHeight};

// The last column takes what is left over: column 2 gives min(8, 20 − 16) = 4, the others 8.
int ColumnLength(int column) {
  return std::min(MusicRoomScene::kRows, MusicRoomScene::kTracks - column * MusicRoomScene::kRows);
}

// Must cover kTracks at kRows per column; Move wraps on it and takes the column above the back
// button from it.
constexpr int kColumns = 3;

bool IsCurrent(const Scene* scene) {
  AppServices* app = Services();
  return app && app->GetScene(app->CurrentScene()) == scene;
}

bool Usable(const BlitSurface* s) { return s && s->HasPixels(); }

// Index 0 is stop and 1 is back, side by side in the sheet; the lit back button, for example, is
// read from (182,1374)-(364,1408).
RECT ButtonImage(int index, bool lit) {
  const int x = index * kButtonWidth, y = kButtonRow + (lit ? kButtonHeight : 0);
  return RECT{x, y, x + kButtonWidth, y + kButtonHeight};
}

}  // namespace

// Tracks fill a column from top to bottom before the next one starts: track 17 is column 2, row 1,
// so its corner is at (526,116).
RECT MusicRoomScene::TrackRect(int i) {
  const int x = kFirstColumnX + kColumnStep * (i / kRows), y = kFirstRowY + kRowStep * (i % kRows);
  return RECT{x, y, x + kLabelWidth, y + kLabelHeight};
}

// Works on area numbers alone, which for the tracks equal the track index. The back button counts
// as standing under the last column, so Down from track 15 reaches it but Up from there gives 19.
int MusicRoomScene::Move(int from, int key) {
  // Below the columns: stop under the first, back under the other two.
  auto buttonUnder = [](int column) { return column == 0 ? kStop : kBack; };
  if (from == kStop || from == kBack) {
    const int column = from == kStop ? 0 : kColumns - 1;
    switch (key) {
      case VK_LEFT:
      case VK_RIGHT:
        return from == kStop ? kBack : kStop;
      case VK_UP:
        return column * kRows + ColumnLength(column) - 1;
      case VK_DOWN:
        return column * kRows;
      default:
        return from;
    }
  }
  // With nothing selected, whichever arrow is pressed first selects the top left track.
  if (from < 0 || from >= kTracks) return kFirstTrack;
  const int column = from / kRows, row = from % kRows;
  switch (key) {
    case VK_UP:
      return row == 0 ? buttonUnder(column) : from - 1;
    case VK_DOWN:
      return row == ColumnLength(column) - 1 ? buttonUnder(column) : from + 1;
    case VK_LEFT:
    case VK_RIGHT: {
      // Left adds kColumns − 1 instead of subtracting 1, which keeps the remainder from going
      // negative: from column 0 it gives 2.
      const int next = (column + (key == VK_RIGHT ? 1 : kColumns - 1)) % kColumns;
      // Clamping the row keeps the result on an existing track: Right from track 14 (row 6) gives
      // 16 + 3 = 19, and Left from there goes to 11, not back to 14.
      return next * kRows + std::min(row, ColumnLength(next) - 1);
    }
    default:
      return from;
  }
}

MusicRoomScene::~MusicRoomScene() { Release(); }

// Clearing prepared is what makes the next Enter load the picture again; without an output nothing
// changes here.
void MusicRoomScene::Release() {
  if (!TheGameApp().Output()) return;
  FreeMenuSurface(sheet);
  FreeMenuSurface(work);
  prepared = false;
}

void MusicRoomScene::Enter() {
  if (!prepared) {
    if (!work) work = CreateMenuSurface(GameApp::kScreenWidth, GameApp::kScreenHeight);
    LoadMenuPicture(sheet, "p_music");
    prepared = true;
  }
  InputState& input = TheInputState();
  input.ClearAreas();
  for (int i = 0; i < kTracks; ++i) {
    const RECT r = TrackRect(i);
    input.SetArea(kFirstTrack + i, r.left, r.top, kLabelWidth, kLabelHeight);
  }
  input.SetArea(kBack, kBackRect.left, kBackRect.top, kButtonWidth, kButtonHeight);
  input.SetArea(kStop, kStopRect.left, kStopRect.top, kButtonWidth, kButtonHeight);
  // Done before Step draws the first picture, so the room opens with no label highlighted or
  // marked as playing.
  hover = keySelection = previousSelection = -1;
  playing = -1;
}

// Serves both the work surface for the opening transition and the back surface for later changes.
// Without a usable sheet it leaves a plain fill, while the hit areas set by Enter stay active.
void MusicRoomScene::DrawLabels(BlitSurface* target) {
  if (!target) return;
  if (!Usable(sheet)) {
    target->FillRect(0, &kBackground);
    return;
  }
  target->Blt(0, 0, sheet, &kBackground);
  const int lit = Highlighted();
  for (int i = 0; i < kTracks; ++i) {
    // Testing playing first lets its mark win over the highlight: track 3 while playing is copied
    // from x = 476, y = 711.
    const int form = i == playing ? 2 : i == lit ? 1 : 0;
    const int y = kLabelRow + kLabelHeight * i;
    const RECT image{form * kLabelWidth, y, (form + 1) * kLabelWidth, y + kLabelHeight};
    const RECT at = TrackRect(i);
    target->Blt(at.left, at.top, sheet, &image);
  }
  const RECT stop = ButtonImage(0, lit == kStop);
  const RECT back = ButtonImage(1, lit == kBack);
  target->Blt(kStopRect.left, kStopRect.top, sheet, &stop);
  target->Blt(kBackRect.left, kBackRect.top, sheet, &back);
}

void MusicRoomScene::Redraw() {
  DrawLabels(TheGameApp().BackBlitSurface());
  PresentScreen();
}

int MusicRoomScene::Step() {
  if (state == kFirstEntry) {
    Enter();
    DrawLabels(work);
    TheTransitionEngine().Transition(work, kEnterTransition);
    state = kRoom;
    // Whatever the title played stops here; the room is silent until a track is chosen.
    SoundChannels& sound = TheSoundChannels();
    sound.StopMusic();
    sound.Device().Stop(SoundChannels::kSoundHandle);
    sound.StopLoopSound();
    sound.StopVoice();
    sound.FadeOutMusic(SoundChannels::kMusicFadeSeconds);
  } else if (state == kRoom) {
    Frame();
  } else {
    state = kFirstEntry;
    return 1;
  }
  // Leave only switches the scene, so the surfaces are given up here, once Frame has returned and
  // another scene is current.
  if (!IsCurrent(this)) Release();
  return 0;
}

// Sets both selection fields to the same area, so pointer and keyboard share one highlight and the
// latest input decides it. The early return avoids redrawing the screen while the highlight stays
// put.
void MusicRoomScene::Select(int area) {
  if (area == Highlighted()) return;
  previousSelection = Highlighted();
  hover = keySelection = area;
  Redraw();
}

void MusicRoomScene::Frame() {
  InputState& input = TheInputState();
  const int code = PollMenuInput([this](int area) { Select(area); });
  switch (code) {
    case 0:
      return;
    case kClick:
      input.ClearInput();
      Act(input.HitTest());
      return;
    case VK_RETURN:
      input.ClearInput();
      // With nothing highlighted this passes −1, which matches no branch in Act.
      Act(Highlighted());
      return;
    case kRightClick:
    case VK_ESCAPE:
      Leave();
      return;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      input.ClearInput();
      Select(Move(Highlighted(), code));
      return;
    default:
      if (!HandleDisplayKey(code)) input.ClearInput();
      return;
  }
}

void MusicRoomScene::Act(int area) {
  SoundChannels& sound = TheSoundChannels();
  if (area >= kFirstTrack && area < kFirstTrack + kTracks) {
    const int track = area - kFirstTrack;
    // Choosing the playing track again must not fade it out and restart it.
    if (track == playing) return;
    // The old track fades out first; the channels start the new one once it has stopped.
    sound.FadeOutMusic(SoundChannels::kMusicFadeSeconds);
    playing = track;
    // Areas and labels count tracks from 0, PlayMusic is given numbers from 1: the first label
    // asks for 1.
    sound.PlayMusic(track + 1, 1);
    Redraw();
  } else if (area == kStop) {
    sound.FadeOutMusic(SoundChannels::kMusicFadeSeconds);
    playing = -1;
    Redraw();
  } else if (area == kBack) {
    Leave();
  }
}

void MusicRoomScene::Leave() {
  if (AppServices* app = Services()) app->SetScene(ToInt(SceneId::kTitle));
  TheSoundChannels().StopMusic();
  TheInputState().ClearInput();
  // Makes the next visit run Enter and the transition again, even if nobody calls Reset.
  state = kFirstEntry;
}

}  // namespace kestra
