// The message window tests' stage: a screen output, drawn window sheets, the live record and the
// system data, a fake game screen that records modes and delays, and Shift-JIS helpers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/AppServices.h"
#include "app/InputState.h"
#include "common/TestPaths.h"
#include "gfx/BlitSurface.h"
#include "gfx/ScreenOutput.h"
#include "platform/Encoding.h"
#include "save/SaveRecord.h"
#include "save/SystemData.h"
#include "text/MessageWindow.h"

namespace kestra::test {

// The tests' literals are UTF-8 while the window works on Shift-JIS bytes, so Japanese text goes
// through here before it is pushed or compared.
inline ByteString Sjis(const char* utf8) { return ByteString(Utf8ToSjis(utf8)); }

// Records what the typing asks of the game screen.
class RecordingScene final : public Scene {
 public:
  void Reset() override {}
  void Release() override {}
  int Step() override { return 0; }
  void Frame() override {}
  // Requests are kept in call order, repeats included, so back() is the latest one.
  void SetMode(int mode) override { modes.push_back(mode); }
  void SetTypeDelay(int delay) override { delays.push_back(delay); }
  std::vector<int> modes;
  std::vector<int> delays;
};

// Stands in for the application with the game screen permanently current. Only the game's id
// yields a scene; other ids give null. The fixture's hooks reach the recorder directly through its
// game member.
class WindowTestApp final : public AppServices {
 public:
  int SetScene(int) override { return 1; }
  Scene* GetScene(int id) override { return id == ToInt(SceneId::kGame) ? &game : nullptr; }
  int CurrentScene() const override { return ToInt(SceneId::kGame); }
  int CurrentSceneMode() override { return 0; }
  int IsWaiting() override { return 0; }
  void SetWait(std::uint16_t) override {}
  const ByteString& Title() const override { return title; }
  int RunMode() const override { return 0; }
  RecordingScene game;
  ByteString title{"test"};
};

// Pixels of a window sheet the panel and the buttons are built from: a blue-green picture, a
// light second picture, a panel shape with a clear border, and button faces with bar labels.
inline void PaintSheet(Surface& s, int variant) {
  // A sheet is three 800-pixel pictures side by side in rows 0 to 179, with the button faces below
  // in rows 180 to 201; everything under that stays black.
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) {
      COLORREF c = 0;
      const int col = x % 800;
      if (y < 180) {
        // The variant shifts the green so that sheets can be told apart: at column 0, variant 1
        // gives 130 and variant 2 gives 170.
        if (x < 800) c = RGB(40 + col / 8, 90 + variant * 40, 160 - y / 2);
        const bool inside = y >= 12 && y < 172 && col >= 6 && col < 794;
        if (x >= 800) c = inside ? (x < 1600 ? RGB(200, 200, 200) : RGB(255, 255, 255)) : 0;
      } else if (y < 202) {
        // Faces are 65 pixels wide. Face 0 is a solid block; the others carry a bar in columns 9
        // to 55, white up to face 8 and yellow from face 9, which starts at x = 585.
        const int cellX = x % 65, k = x / 65;
        if (k == 0)
          c = RGB(70, 70, 120);
        else
          c = (cellX > 8 && cellX < 56 && y > 186 && y < 196)
                  ? (k > 8 ? RGB(255, 255, 0) : RGB(255, 255, 255))
                  : 0;
      }
      // A COLORREF keeps red in its low byte while the 32-bit pixel keeps blue there, so the
      // channels are repacked one by one.
      if (BytesPerPixel(s.FormatType()) == 4) {
        s.Row<std::uint32_t>(y)[x] =
            0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
      } else {
        // Five bits a channel: the low three bits are dropped, so white becomes 31, 31, 31, or
        // 0x7FFF.
        s.Row<std::uint16_t>(y)[x] = static_cast<std::uint16_t>(
            ((GetRValue(c) >> 3) << 10) | ((GetGValue(c) >> 3) << 5) | (GetBValue(c) >> 3));
      }
    }
}

// The backlog sheet: every channel 0 or 255, so masks are all-or-nothing and drawing a piece
// twice gives the same pixels; neighbouring pieces differ.
inline void PaintLogSheet(Surface& s) {
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) {
      // Red flips every 7 columns and green every 5 rows, while blue stays full, so shifting a
      // piece by a few pixels changes the picture.
      const std::uint32_t r = ((x / 7) & 1) ? 0xFF : 0, g = ((y / 5) & 1) ? 0xFF : 0;
      if (BytesPerPixel(s.FormatType()) == 4)
        s.Row<std::uint32_t>(y)[x] = 0xFF0000FFu | (r << 16) | (g << 8);
      else
        s.Row<std::uint16_t>(y)[x] =
            static_cast<std::uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | 31);
    }
}

// Each test gets a new window whose hooks point back into this fixture: what the window asks for
// lands in the vectors below, and what it reads comes from the live record, the system data and
// the cursor. A test can swap single hooks by changing a copy from Hooks() and handing it back
// with SetHooks.
class MsgWinTest : public ::testing::Test {
 protected:
  explicit MsgWinTest(int depth = 24) : depth(depth) {}

  void SetUp() override {
    // Smoothing is switched off before each test and again in TearDown, because a test may turn it
    // on and the setting lives outside the fixture.
    SetAntiAlias(0);
    out = depth == 16 ? std::unique_ptr<ScreenOutput>(new ScreenOutput16)
                      : std::unique_ptr<ScreenOutput>(new ScreenOutput32);
    ScreenConfig config;
    config.depth = depth;
    ASSERT_EQ(out->Init(&config), 0);
    MessageWindowHooks h;
    h.surfaces = out.get();
    // The name is recorded before anything is painted, so the list shows the order of loading and
    // its length serves as the variant: the first sheet loaded is painted as variant 1. Create
    // reports success as 0, the hook as 1.
    h.loadPicture = [this](Surface* s, const ByteString& name) {
      loaded.push_back(std::string(name.View()));
      const bool log = name == "p_message_log";
      // As the game's picture resolver: 1 when the picture was loaded.
      if (s->Create(log ? 800 : 2400, log ? 1300 : 606) != 0) return 0;
      if (log)
        PaintLogSheet(*s);
      else
        PaintSheet(*s, static_cast<int>(loaded.size()));
      return 1;
    };
    h.live = &live;
    h.system = &system;
    h.setTypeDelay = [this](int delay) { app.game.SetTypeDelay(delay); };
    h.requestMode = [this](int mode) { app.game.SetMode(mode); };
    h.caption = app.title;
    h.clearAreas = [this] { input.ClearAreas(); };
    h.setArea = [this](int i, int x, int y, int width, int height) {
      input.SetArea(i, x, y, width, height);
    };
    h.messageBox = [this](const ByteString& text, const ByteString&) {
      boxes.push_back(std::string(text.View()));
    };
    h.showWaitMarker = [this](int x, int y, int kind) { markers.push_back({x, y, kind}); };
    h.playVoice = [this](const ByteString& v) { voicesPlayed.push_back(std::string(v.View())); };
    h.cursorPos = [this] { return cursor; };
    h.chosenLinePrefix = [] { return Sjis("選択："); };
    h.dataDir = ByteString((ScratchDir("msgwin") + "/").c_str());
    h.outputDepth = depth;
    w = std::make_unique<MessageWindow>();
    // The hooks are moved into the window before Start, so h is spent after this line.
    w->SetHooks(std::move(h));
    ASSERT_EQ(w->Start(), 1);
  }

  void TearDown() override {
    // Released while the output, the records and the recording vectors still exist. Members are
    // destroyed in reverse order, so the vectors declared after the window go before it does.
    w->Release();
    SetAntiAlias(0);
  }

  // Pushes and composes a line the way the interpreter's message command does.
  int Say(const char* nameUtf8, const char* textUtf8, const char* voice = nullptr) {
    ByteString name = nameUtf8 ? Sjis(nameUtf8) : ByteString();
    ByteString text = textUtf8 ? Sjis(textUtf8) : ByteString();
    ByteString v = voice ? ByteString(voice) : ByteString();
    // A null argument is passed on as a null pointer, not as an empty string, because the log
    // tells a missing name or text from an empty one.
    w->PushEntry(voice ? &v : nullptr, nameUtf8 ? &name : nullptr, textUtf8 ? &text : nullptr,
                 nullptr);
    // Entry 0 is the line just pushed. The result is the layout's own: 1, or -1 when neither name
    // nor text was given.
    return w->ComposeEntry(0);
  }

  std::vector<GlyphCell> Cells() {
    std::vector<GlyphCell> c;
    // The walk ends at the first cell that is not valid, even if more are linked behind it. The
    // cells are copied, so a list taken earlier survives the next message, but the next pointers
    // in the copies still lead into the window.
    for (GlyphCell* p = w->FirstCell(); p && p->valid; p = p->next) c.push_back(*p);
    return c;
  }

  std::vector<TextBlock> Blocks() {
    std::vector<TextBlock> b;
    for (TextBlock* p = w->FirstBlock(); p && p->valid; p = p->next) b.push_back(*p);
    return b;
  }

  // Reads the live save record, not the log, so it shows what a push wrote for the save slot.
  std::string LastMessage() {
    return std::string(live.Fields().Text(save_record::kLastMessage).View());
  }

  struct Marker {
    int x, y, kind;
  };

  int depth;
  std::unique_ptr<ScreenOutput> out;
  SaveRecord live;
  SystemData system;
  WindowTestApp app;
  InputState input;
  std::unique_ptr<MessageWindow> w;
  std::vector<std::string> loaded;
  std::vector<std::string> boxes;
  std::vector<Marker> markers;
  std::vector<std::string> voicesPlayed;
  // Read by the hook at the moment of each call, so a test moves the mouse by assigning here.
  POINT cursor{0, 0};
};

}  // namespace kestra::test
