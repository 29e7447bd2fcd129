// Scripted input: parsing every action, refusing bad lines, and playing events back as messages.
#include "platform/InputScript.h"

#include <gtest/gtest.h>

#include "platform/KeyNames.h"
#include "platform/ScriptedInput.h"

namespace kestra {
namespace {

TEST(InputScript, ParsesEveryActionAndSortsByTimeKeepingFileOrder) {
  const char* text =
      "# comment line\n"
      "\n"
      "at 300 key RETURN   # trailing comment\n"
      "at 100 click 400 300\n"
      "AT 100 rclick 1 2\n"
      "at 200 down left 10 20\n"
      "at 210 up middle\n"
      "at 220 move 5 6\n"
      "at 230 wheel -2\n"
      "at 240 keydown ctrl\n"
      "at 250 keyup CONTROL\n"
      "at 260 key alt+f4\n"
      "at 270 shot shots/a.png\n"
      "at 280 answer No\n"
      "at 290 focus off\n"
      "at 900 quit\n";
  std::vector<ScriptEvent> e;
  std::string error;
  ASSERT_TRUE(ParseInputScript(text, e, error)) << error;
  ASSERT_EQ(e.size(), 14u);
  // The click and the rclick share time 100 and keep their order from the text, so the sort has to
  // be stable. An rclick is stored as an ordinary click with button 2.
  EXPECT_EQ(e[0].action, ScriptAction::kClick);
  EXPECT_EQ(e[0].button, 1);
  EXPECT_EQ(e[0].x, 400);
  EXPECT_EQ(e[1].action, ScriptAction::kClick);
  EXPECT_EQ(e[1].button, 2);
  EXPECT_EQ(e[2].action, ScriptAction::kDown);
  EXPECT_TRUE(e[2].hasPosition);
  EXPECT_EQ(e[3].action, ScriptAction::kUp);
  // Buttons use the values 1 for left, 2 for right and 4 for middle.
  EXPECT_EQ(e[3].button, 4);
  // The position is optional for down and up, so hasPosition has to be checked before x and y are
  // used.
  EXPECT_FALSE(e[3].hasPosition);
  EXPECT_EQ(e[5].amount, -2);
  EXPECT_EQ(e[6].key, VK_CONTROL);
  EXPECT_EQ(e[8].key, VK_F4);
  EXPECT_TRUE(e[8].alt);
  EXPECT_EQ(e[9].file, "shots/a.png");
  EXPECT_EQ(e[10].answer, IDNO);
  EXPECT_FALSE(e[11].on);
  EXPECT_EQ(e[12].action, ScriptAction::kKey);
  EXPECT_EQ(e[12].key, VK_RETURN);
  // Line numbers count from 1 and include comments and blank lines. The RETURN line is third in
  // the text and keeps that number although sorting moves its event to index 12.
  EXPECT_EQ(e[12].line, 3);
  EXPECT_EQ(e[13].action, ScriptAction::kQuit);
}

TEST(InputScript, BadLinesAreRefusedWithTheirNumber) {
  // Each entry breaks one rule: a missing or negative time, a wrong number of arguments, an
  // unknown name, a shot path that is absolute or climbs with "..", or a time too large for 32
  // bits. Flag 350 is one past 349, which is accepted in the next test.
  const char* bad[] = {
      "click 1 2",
      "at x click 1 2",
      "at -5 click 1 2",
      "at 10 click 1",
      "at 10 click 1 2 3",
      "at 10 key NOSUCHKEY",
      "at 10 key",
      "at 10 wheel 0",
      "at 10 down sideways",
      "at 10 shot /etc/x.png",
      "at 10 shot ../x.png",
      "at 10 shot a/../../x",
      "at 10 answer maybe",
      "at 10 focus half",
      "at 10 quit now",
      "at 10 dance",
      "at 99999999999 quit",
      // The debug windows' lines.
      "at 10 flag local 350 = 1",
      "at 10 flag local -1 = 1",
      "at 10 flag other 1 = 1",
      "at 10 flag local 1 1",
      "at 10 flag global x = 1",
      "at 10 flagwin click 1",
      "at 10 flagwin press SET",
      "at 10 flagwin shake",
      "at 10 monitor click 1 2",
      "at 10 shot flagwin ../f.txt",
      "at 10 shot monitor a b",
  };
  for (const char* line : bad) {
    std::vector<ScriptEvent> events;
    std::string error;
    // A valid line goes first, so the reported number must be 2. It also shows that one bad line
    // discards the events already parsed.
    std::string text = std::string("at 1 quit\n") + line + "\n";
    EXPECT_FALSE(ParseInputScript(text, events, error)) << line;
    // rfind with position 0 can only match at the start, so this checks the prefix and leaves the
    // rest of the message open.
    EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << line << " -> " << error;
    EXPECT_TRUE(events.empty());
  }
}

TEST(InputScript, DebugWindowLinesBecomeWindowActions) {
  using Kind = DialogAction::Kind;
  // Expected fields of one parsed line. Those a line doesn't use must stay at zero, false or
  // empty: id is set by press, x and y by click, number and global by flag.
  struct Case {
    const char* line;
    const char* dialog;
    Kind kind;
    int id, x, y, number;
    bool global;
    const char* text;  // Shift-JIS of the typed text
  };
  // Everything after "=" is kept as typed text and isn't checked as a number here: "1 2" goes
  // through whole, and nothing after "=" gives an empty string. The scope word may be in either
  // case.
  const Case cases[] = {
      {"flag local 123 = 5", "flagwin", Kind::kSetFlag, 0, 0, 0, 123, false, "5"},
      {"flag GLOBAL 349 =", "flagwin", Kind::kSetFlag, 0, 0, 0, 349, true, ""},
      {"flag local 0 = 1 2", "flagwin", Kind::kSetFlag, 0, 0, 0, 0, false, "1 2"},
      {"flagwin click 60 20", "flagwin", Kind::kButtonDown, 0, 60, 20, 0, false, ""},
      {"flagwin type 42", "flagwin", Kind::kEditText, 0, 0, 0, 0, false, "42"},
      {"flagwin type", "flagwin", Kind::kEditText, 0, 0, 0, 0, false, ""},
      {"flagwin press local>>", "flagwin", Kind::kCommand, 1102, 0, 0, 0, false, ""},
      {"flagwin press toggle", "flagwin", Kind::kCommand, 1205, 0, 0, 0, false, ""},
      {"flagwin press globalset", "flagwin", Kind::kCommand, 1211, 0, 0, 0, false, ""},
      {"flagwin close", "flagwin", Kind::kClose, 0, 0, 0, 0, false, ""},
      {"monitor close", "monitor", Kind::kClose, 0, 0, 0, 0, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<ScriptEvent> events;
    std::string error;
    ASSERT_TRUE(ParseInputScript(std::string("at 5 ") + c.line + "\n", events, error)) << error;
    ASSERT_EQ(events.size(), 1u);
    const ScriptEvent& e = events[0];
    EXPECT_EQ(e.action, ScriptAction::kDialog);
    EXPECT_EQ(e.dialog, c.dialog);
    EXPECT_EQ(e.dialogAction.kind, c.kind);
    EXPECT_EQ(e.dialogAction.id, c.id);
    EXPECT_EQ(e.dialogAction.x, c.x);
    EXPECT_EQ(e.dialogAction.y, c.y);
    EXPECT_EQ(e.dialogAction.number, c.number);
    EXPECT_EQ(e.dialogAction.global, c.global);
    // The text is passed on unread, so whatever receives the action has to cope with an empty or
    // non-numeric value.
    EXPECT_EQ(e.dialogAction.text, c.text);
  }
  // Played back, they come out as window steps and text shots, in time order.
  auto out = [] {
    // The lines are written out of order, 8 before 7. A single TakeDue(10) must return both, and
    // the flag action has to come first.
    std::vector<ScriptEvent> events;
    std::string error;
    EXPECT_TRUE(
        ParseInputScript("at 8 shot monitor m.txt\nat 7 flag local 1 = 2\n", events, error));
    ScriptedInput input;
    input.Load(events);
    std::vector<ScriptOutput> taken;
    input.TakeDue(10, taken);
    return taken;
  }();
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].kind, ScriptOutput::Kind::kDialog);
  EXPECT_EQ(out[0].dialog, "flagwin");
  EXPECT_EQ(out[0].action.number, 1);
  EXPECT_EQ(out[1].kind, ScriptOutput::Kind::kShot);
  EXPECT_EQ(out[1].dialog, "monitor");
  EXPECT_EQ(out[1].file, "m.txt");
}

TEST(KeyNames, NamesMapToVirtualKeys) {
  struct Case {
    const char* name;
    int key;
  };
  // Names match in either case. Function keys stop at F12, so F0 and F13 give 0, as do an empty
  // name and an unknown one; 0 thus stands for no key.
  const Case cases[] = {{"a", 'A'},
                        {"Z", 'Z'},
                        {"7", '7'},
                        {"F1", VK_F1},
                        {"f12", VK_F12},
                        {"F13", 0},
                        {"F0", 0},
                        {"Return", VK_RETURN},
                        {"esc", VK_ESCAPE},
                        {"SPACE", VK_SPACE},
                        {"up", VK_UP},
                        {"PageDown", VK_NEXT},
                        {"numpad3", VK_NUMPAD0 + 3},
                        {"", 0},
                        {"??", 0}};
  for (const Case& c : cases) EXPECT_EQ(VirtualKeyFromName(c.name), c.key) << c.name;
}

std::vector<ScriptOutput> Play(const char* text, std::uint32_t until) {
  std::vector<ScriptEvent> events;
  std::string error;
  EXPECT_TRUE(ParseInputScript(text, events, error)) << error;
  ScriptedInput input;
  input.Load(events);
  std::vector<ScriptOutput> out;
  // Time advances 1 ms per call, and each call appends to out. Outputs that fall due later, such
  // as a button release or a key repeat, therefore come out in the order of their times.
  for (std::uint32_t t = 0; t <= until; ++t) input.TakeDue(t, out);
  return out;
}

TEST(ScriptedInput, ClickMovesPressesAndReleasesWithButtonState) {
  auto out = Play("at 10 click 30 40\nat 20 move 31 40\nat 30 click 31 40\n", 200);
  // The first click gives a move and a press at 10 and a release at 60; the move comes at 20; the
  // second click presses at 30 and releases at 80. That makes six messages, with the two clicks
  // overlapping.
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(out[0].message.message, WM_MOUSEMOVE);
  EXPECT_EQ(MouseX(out[0].message.lParam), 30);
  EXPECT_EQ(MouseY(out[0].message.lParam), 40);
  EXPECT_EQ(out[1].message.message, WM_LBUTTONDOWN);
  EXPECT_EQ(out[1].message.wParam, MK_LBUTTON);
  // The move at 20 happens with the button still down (it goes up at 60): a drag.
  EXPECT_EQ(out[2].message.message, WM_MOUSEMOVE);
  // wParam carries the buttons held at that moment, so a plain move line becomes a drag when it
  // falls between press and release.
  EXPECT_EQ(out[2].message.wParam, MK_LBUTTON);
  // The second click is at the same place: no move, just the button.
  EXPECT_EQ(out[3].message.message, WM_LBUTTONDOWN);
  EXPECT_EQ(out[4].message.message, WM_LBUTTONUP);
  EXPECT_EQ(out[5].message.message, WM_LBUTTONUP);
  // The mask no longer includes the button being released, so the last release carries 0.
  EXPECT_EQ(out[5].message.wParam, 0u);
}

TEST(ScriptedInput, HeldKeyRepeatsLikeTheSystemAndStopsOnKeyUp) {
  // Another repeat would be due at 632. Playing on to 2000 shows that the release at 600 cancels
  // it.
  auto out = Play("at 0 keydown SPACE\nat 600 keyup SPACE\n", 2000);
  std::vector<std::uint32_t> messages;
  for (const auto& o : out) messages.push_back(o.message.message);
  // Down at 0, repeats at 500, 533, 566, 599, then up at 600, nothing after.
  ASSERT_EQ(messages.size(), 6u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(messages[i], WM_KEYDOWN) << i;
  EXPECT_EQ(messages[5], WM_KEYUP);
  // Bit 30 of lParam says the key was already down. It tells an automatic repeat from a first
  // press, for code that wants to react just once.
  EXPECT_EQ(out[1].message.lParam & (std::intptr_t{1} << 30), std::intptr_t{1} << 30);
}

TEST(ScriptedInput, AltKeyIsASystemKeyAndOtherActionsComeThrough) {
  auto out = Play(
      "at 5 key ALT+F4\nat 6 wheel 1\nat 7 shot a.png\nat 8 answer yes\n"
      "at 9 focus on\nat 10 quit\n",
      100);
  // Six lines give seven outputs because a key line yields both a press and a release.
  ASSERT_EQ(out.size(), 7u);
  EXPECT_EQ(out[0].message.message, WM_SYSKEYDOWN);
  EXPECT_EQ(out[0].message.wParam, static_cast<std::uintptr_t>(VK_F4));
  // Bit 29 of lParam is set while Alt is held, which goes together with the message being a system
  // key.
  EXPECT_NE(out[0].message.lParam & (std::intptr_t{1} << 29), 0);
  EXPECT_EQ(out[1].message.message, WM_MOUSEWHEEL);
  // The script counts wheel notches, and one notch is a delta of 120, so scripts needn't know the
  // unit.
  EXPECT_EQ(WheelDelta(out[1].message.wParam), 120);
  EXPECT_EQ(out[2].kind, ScriptOutput::Kind::kShot);
  EXPECT_EQ(out[3].kind, ScriptOutput::Kind::kAnswer);
  EXPECT_EQ(out[3].answer, IDYES);
  EXPECT_EQ(out[4].kind, ScriptOutput::Kind::kFocus);
  EXPECT_EQ(out[5].kind, ScriptOutput::Kind::kQuit);
  // Quit at 10 is only handed on as an output. It doesn't stop the playback, so the release due at
  // 55 still arrives.
  EXPECT_EQ(out[6].message.message, WM_SYSKEYUP);  // the key goes up at 55
}

}  // namespace
}  // namespace kestra
