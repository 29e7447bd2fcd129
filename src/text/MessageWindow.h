// The message window: the 61-line message log, the markup layout of one line into blocks and
// glyph cells, typing cell by cell, the panel built from the window sheets, and the backlog view.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/WinTypes.h"
#include "res/ByteString.h"
#include "text/FontManager.h"
#include "text/GlyphRenderer.h"

namespace kestra {

class BlitSurface;
class SaveRecord;
class Surface;
class SurfaceList;
class SystemData;

constexpr int kLogEntries = 61;
constexpr int kWindowStyles = 5;
constexpr int kLineWidth = 680;  // where the layout breaks a line, in text-area pixels
constexpr int kMarkNormal = 14;
constexpr int kMarkClickWait = 12;
constexpr int kModeClickWait = 12;  // game-screen modes the typing asks for
constexpr int kModeEndOfPage = 13;
// The define file's system message that prefixes a chosen line in the log.
constexpr int kChosenLineMessage = 4;

// What the window needs from the rest of the program. Start-up fills it from the running game;
// tests fill it with their own. Every member may be empty: the window then does without.
struct MessageWindowHooks {
  SurfaceList* surfaces = nullptr;  // creates every surface; its back surface is the default target
  std::function<int(Surface*, const ByteString&)> loadPicture;  // 1 when loaded
  // The alias and flag conversion of speaker names and texts (identity when empty).
  std::function<ByteString(const ByteString&)> convertText;
  // Flag values the markup inserts ("@s", "@f", "@g").
  std::function<ByteString(int)> stringFlag;
  std::function<std::int32_t(int)> localFlag;
  std::function<std::int32_t(int)> globalFlag;
  SaveRecord* live = nullptr;    // its lastMessage is written by PushEntry
  SystemData* system = nullptr;  // appearance bytes, panel colours
  std::function<ByteString()> chosenLinePrefix;
  // The game screen's wait marker: kind 12 waits for a click, 13 ends the page.
  std::function<void(int x, int y, int kind)> showWaitMarker;
  std::function<void(const ByteString&)> playVoice;  // the voice channel
  std::function<POINT()> cursorPos;                  // client pixels (backlog scrollbar)
  // The backlog's hit areas: all cleared, then one set (index, x, y, width, height).
  std::function<void()> clearAreas;
  std::function<void(int index, int x, int y, int width, int height)> setArea;
  // The game screen takes each typed character's delay; the screen on show is asked for the
  // click-wait (12) and end-of-page (13) modes when typing reaches them.
  std::function<void(int delay)> setTypeDelay;
  std::function<void(int mode)> requestMode;
  ByteString caption;  // of the window's message boxes: the game title (Shift-JIS)
  std::function<void(const ByteString& text, const ByteString& caption)> messageBox;
  ByteString dataDir;  // where "fonttype.txt" lies
  int outputDepth = 24;
};

class MessageWindow {
 public:
  MessageWindow();
  ~MessageWindow();
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;

  void SetHooks(MessageWindowHooks hooks);
  const MessageWindowHooks& Hooks() const { return hooks; }

  // Makes the surfaces and reads the font settings; the window styles' sheets and the backlog's
  // are decoded when first drawn with. 1 on success, 0 when the surfaces cannot be made (the
  // window then draws nothing).
  int Start();
  void Release();
  void SetStyle(int n);
  void BuildPanel(Surface* stage);
  void PushEntry(const ByteString* voice, const ByteString* name, const ByteString* text,
                 ByteString* nameOut);
  int ComposeEntry(int index);
  void ReplaceNewest(const ByteString* voice, const ByteString* name, const ByteString* text);
  void RestartTyping(BlitSurface* target = nullptr);
  int TypeStep(BlitSurface* target, int entry, int logFlag);
  void DrawPanel(BlitSurface* target = nullptr);
  void ToggleWindow(BlitSurface* target = nullptr);
  void DrawWindowButtons(BlitSurface* target, int hovered, int choiceActive);
  void ApplyColourSettings() { glyphs.ApplyColourSettings(); }
  void ClearLog();
  // A new game, a loaded one or a changed font: the layout state back to the base font and the
  // default colours, nothing left to type, the window shown. The log is kept.
  void ResetText();
  // The settings' font becomes face 0 and the base font is made afresh at the base size. What is
  // laid out stays, so a message composed before the game screen came up still types.
  void ResetFont(const ByteString& face);
  // A new story: the log emptied, nothing laid out, face 0 taken afresh from `face`.
  void Reset(const ByteString& face) {
    ClearLog();
    ResetText();
    ResetFont(face);
  }

  // A message is laid out in the chains (it may be typed partly, wholly or not at all).
  bool HasMessage() const { return laidOutEntry >= 0; }
  // Every cell of the laid-out message has been typed.
  bool TypingFinished() const { return HasMessage() && !typingCursor; }
  // Draws the cells typed so far onto the target, as typing drew them, without moving the typing
  // on or telling the game screen anything (screens rebuilt under a transition use it).
  void RedrawTyped(BlitSurface* target);
  // Lays the message out again in the current font, typed as far as it was (the settings may
  // have changed the font, the backlog may have laid its rows out in the same chains).
  void Relayout();

  // Backlog.
  void OpenBacklog();
  void DrawBacklog(int dragging);
  void DrawBacklogHover(BlitSurface* target, int hovered);
  void ScrollOlder();
  void ScrollNewer();
  void DragScrollbar();
  void ReplayRowVoice(int area);
  void ReplayVoice(int entry);
  // Leaving the backlog: the text area the game screen rebuilds its window with.
  void CloseBacklog();

  // The log: 0 is the newest; null where an entry has no such string.
  const ByteString* Voice(int i) const { return InLog(i) ? voices[i].get() : nullptr; }
  const ByteString* Name(int i) const { return InLog(i) ? names[i].get() : nullptr; }
  const ByteString* Text(int i) const { return InLog(i) ? texts[i].get() : nullptr; }

  // Layout output, for the typing driver and tests.
  TextBlock* FirstBlock() { return blocks.empty() ? nullptr : blocks.front().get(); }
  GlyphCell* FirstCell() { return cells.empty() ? nullptr : cells.front().get(); }
  GlyphCell* TypingCursor() const { return typingCursor; }
  // Delay and mark of the cell typed last (the typing driver's pace and click waits).
  int LastTypedDelay() const { return lastTypedDelay; }
  int LastTypedMark() const { return lastTypedMark; }

  FontManager fonts;
  GlyphRenderer glyphs;

  int currentEntry = 0;
  RECT windowRect{0, 420, 800, 600};
  RECT textRect{10, 455, 790, 590};
  RECT buttonRect{237, 452, 772, 480};
  std::array<BlitSurface*, kWindowStyles> sheets{};  // 3 and 4 are the spare sheets
  BlitSurface* savedBackground = nullptr;
  BlitSurface* panel = nullptr;
  BlitSurface* logSheet = nullptr;
  BlitSurface* backlogWork = nullptr;
  int visible = 1;
  int style = 0;
  int typingDelay = 0;
  int runX = 0;
  int rowY = 0;
  int penX = 0;
  int lineY = 0;
  int indent = 0;
  int bold = 0;
  std::uint8_t italic = 0;
  int groupTyping = 0;
  COLORREF textColour = kDefaultTextColour;
  COLORREF shadowColour = kDefaultShadowColour;
  COLORREF defaultTextColour = kDefaultTextColour;
  COLORREF defaultShadowColour = kDefaultShadowColour;
  int sizeOverride = 0;
  int nextMark = kMarkNormal;
  std::uint32_t clearColour = kPlainClearColour;
  int scroll = 0;
  int entryCount = 0;

 private:
  friend class MessageLayout;

  void PushEntryChecked(const ByteString* voice, const ByteString* name, const ByteString* text,
                        ByteString* nameOut);
  // Lays entry `index` out drawn as entry `shownAs` (the window draws its message as entry 0,
  // the backlog its rows as themselves).
  int ComposeAs(int index, int shownAs);
  int ComposeEntryChecked(int index, int shownAs);
  void RelayoutEntry(int entry, int typed);
  void ReportOutOfMemory();
  static bool InLog(int i) { return i >= 0 && i < kLogEntries; }
  void ResetForLayout();
  int TypedCellCount() const;
  void RunLayout(const ByteString& text, int indentFlag);
  TextBlock* BlockAfter(TextBlock* block);
  GlyphCell* CellAfter(GlyphCell* cell);
  BlitSurface* DefaultTarget() const;
  // Style n's sheet, decoded the first time it is asked for (null before Start).
  BlitSurface* Sheet(int n);
  // The backlog's sheet and work picture, made the first time the backlog opens.
  bool LoadBacklogPictures();
  BlitSurface* NewSurface(int kind, int width, int height, std::uint32_t fill);
  void ReleaseSurface(BlitSurface*& s);
  ByteString Convert(const ByteString& s) const;
  void WriteLastMessage(const ByteString* name, const ByteString* text);
  void DrawCell(BlitSurface* target, const GlyphCell& cell, int entry, int logFlag);
  // Backlog pieces.
  void DrawBacklogThumb(BlitSurface* target, int highlighted);
  void DrawVoiceIcon(BlitSurface* target, int row, int highlighted);
  bool RowHasVoice(int row) const;

  MessageWindowHooks hooks;
  std::unique_ptr<ByteString> voices[kLogEntries];
  std::unique_ptr<ByteString> names[kLogEntries];
  std::unique_ptr<ByteString> texts[kLogEntries];
  std::vector<std::unique_ptr<TextBlock>> blocks;
  std::vector<std::unique_ptr<GlyphCell>> cells;
  GlyphCell* typingCursor = nullptr;
  int lastTypedDelay = 0;
  int lastTypedMark = kMarkNormal;
  int laidOutEntry = -1;  // the entry the chains hold, -1 when the last compose laid nothing out
  // The backlog lays its rows out in the same chains; the message on screen is laid out again,
  // typed as far as it was, when the backlog closes.
  int entryBeforeBacklog = -1;
  int typedBeforeBacklog = 0;
  bool started = false;
};

// The one message window of the running program.
MessageWindow& TheMessageWindow();

}  // namespace kestra
