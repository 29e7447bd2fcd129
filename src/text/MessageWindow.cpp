// The message window's life cycle, its log, the panel composed from the window sheets, and
// typing the laid-out cells into a target surface.
#include "text/MessageWindow.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "gfx/BlitSurface.h"
#include "gfx/SurfaceList.h"
#include "platform/Platform.h"
#include "save/SaveRecord.h"
#include "save/SystemData.h"
#include "text/InstalledFonts.h"

namespace kestra {

namespace {

// "選択": the name of a chosen line in the log.
constexpr char kChosenName[] = "\x91\x49\x91\xF0";
// "（": a text that opens with it is inner speech; no character speaks it.
constexpr char kInnerSpeech[] = "\x81\x69";
// "長すぎます。不正終了を発生させる危険があるので、セーブコメントを保存せずに無視します："
constexpr char kTooLongText[] =
    "\x92\xB7\x82\xB7\x82\xAC\x82\xDC\x82\xB7\x81\x42\x95\x73\x90\xB3\x8F\x49\x97\xB9\x82\xF0"
    "\x94\xAD\x90\xB6\x82\xB3\x82\xB9\x82\xE9\x8A\xEB\x8C\xAF\x82\xAA\x82\xA0\x82\xE9\x82\xCC"
    "\x82\xC5\x81\x41\x83\x5A\x81\x5B\x83\x75\x83\x52\x83\x81\x83\x93\x83\x67\x82\xF0\x95\xDB"
    "\x91\xB6\x82\xB9\x82\xB8\x82\xC9\x96\xB3\x8E\x8B\x82\xB5\x82\xDC\x82\xB7\x81\x46";
// "メモリ確保に失敗しました"
constexpr char kOutOfMemoryText[] =
    "\x83\x81\x83\x82\x83\x8A\x8A\x6D\x95\xDB\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82"
    "\xBD";
constexpr char kTooLongCaption[] = "lastMessage";
// In bytes: beside a name, a text of 399 is still added to the save line, while one of 400 is left
// out and reported.
constexpr std::size_t kTooLongForSave = 400;
constexpr std::size_t kQuotedTextLimit = 1000;
// Names of the window sheets per style; styles 3 and 4 use sheets nothing loads.
constexpr const char* kSheetNames[3] = {"p_message", "p_message2", "p_message3"};
// The sheet has three columns of 800. The pictures occupy rows 0 to 180 and the buttons 180 to
// 202; BuildPanel uses the rows from 202 and from 404 as its work bands, so it never overwrites
// its own input.
constexpr int kSheetWidth = 2400;
constexpr int kSheetHeight = 606;

bool Empty(const std::unique_ptr<ByteString>& s) { return !s || s->Empty(); }

// Null stays null, which keeps an entry without a name distinct from one whose name is empty.
std::unique_ptr<ByteString> Copy(const ByteString* s) {
  return s ? std::make_unique<ByteString>(*s) : nullptr;
}

// Cut to at most `limit` bytes, never inside a double-byte character.
std::string CutSjis(std::string_view s, std::size_t limit) {
  std::size_t n = 0;
  while (n < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[n]);
    // A lead byte with no trail after it counts as one byte. With a limit of 3, two double-byte
    // characters are cut to 2 bytes, since the second would end at 4.
    const std::size_t len = ((c >= 0x81 && c <= 0x9F) || c >= 0xE0) && n + 1 < s.size() ? 2 : 1;
    if (n + len > limit) break;
    n += len;
  }
  return std::string(s.substr(0, n));
}

}  // namespace

MessageWindow::MessageWindow() = default;

MessageWindow::~MessageWindow() = default;

MessageWindow& TheMessageWindow() {
  static MessageWindow window;
  return window;
}

void MessageWindow::SetHooks(MessageWindowHooks h) {
  hooks = std::move(h);
  // The renderer reads the settings straight from the system data's bytes, so a changed setting
  // counts at the next use. Those bytes must stay where they are for as long as the renderer
  // points at them.
  if (hooks.system)
    glyphs.settings = reinterpret_cast<const TextColourSettings*>(hooks.system->Data() +
                                                                  system_data::kTextColours.offset);
}

BlitSurface* MessageWindow::DefaultTarget() const {
  return hooks.surfaces ? hooks.surfaces->BackSurface() : nullptr;
}

BlitSurface* MessageWindow::NewSurface(int kind, int width, int height, std::uint32_t fill) {
  if (!hooks.surfaces) return nullptr;
  BlitSurface* s = hooks.surfaces->CreateBlitSurface(kind);
  if (!s) return nullptr;
  // A width of 0 skips creation and leaves the sizing to the caller, as the backlog sheet does
  // before loading its picture. If creating or filling fails, the surface is taken out of the list
  // again, so no half-made surface is returned.
  if (width > 0 && (s->Create(width, height) != 0 || s->FillRect(fill, nullptr) != 0)) {
    hooks.surfaces->Remove(s);
    return nullptr;
  }
  return s;
}

void MessageWindow::ReleaseSurface(BlitSurface*& s) {
  // The pointer is passed by reference and cleared, so releasing the same member twice does
  // nothing the second time.
  if (s && hooks.surfaces) hooks.surfaces->Remove(s);
  s = nullptr;
}

BlitSurface* MessageWindow::Sheet(int n) {
  if (n < 0 || n >= kWindowStyles) return nullptr;
  BlitSurface*& sheet = sheets[static_cast<std::size_t>(n)];
  // A style's sheet is decoded when it is first drawn with: each is 2400 x 606, and a game
  // shows one style at a time.
  if (!sheet && started) {
    // A sheet that fails to load keeps this blank one; its panel then shows the stage alone.
    sheet = NewSurface(0, kSheetWidth, kSheetHeight, 0);
    // Only the first three styles have a name to load; the test on n also keeps the index inside
    // kSheetNames.
    if (n < 3 && sheet && hooks.loadPicture &&
        hooks.loadPicture(sheet, ByteString(kSheetNames[n])) != 1) {
      // Created and cleared again, so that nothing a failed load left in the surface is drawn.
      sheet->Create(kSheetWidth, kSheetHeight);
      sheet->FillRect(0, nullptr);
    }
  }
  return sheet;
}

bool MessageWindow::LoadBacklogPictures() {
  if (!started) return false;
  // The backlog's sheet and work picture wait for the backlog's first opening.
  if (!logSheet) {
    logSheet = NewSurface(0, 0, 0, 0);
    if (logSheet &&
        (!hooks.loadPicture || hooks.loadPicture(logSheet, ByteString("p_message_log")) != 1)) {
      // The blank sheet still counts as loaded: the function returns true when both surfaces
      // exist, whether or not the picture was found.
      logSheet->Create(800, 1300);
      logSheet->FillRect(0, nullptr);
    }
  }
  if (!backlogWork) backlogWork = NewSurface(0, 800, 600, 0);
  return logSheet && backlogWork;
}

int MessageWindow::Start() {
  // Lets Start be called again without leaking the surfaces and records of the previous run.
  // windowRect and textRect must be set beforehand, as the sizes below come from them.
  Release();
  const int windowWidth = windowRect.right - windowRect.left;
  const int windowHeight = windowRect.bottom - windowRect.top;
  savedBackground = NewSurface(0, windowWidth, windowHeight, 0);
  panel = NewSurface(0, windowWidth, windowHeight, 0);
  const int textWidth = textRect.right - textRect.left;
  const int textHeight = textRect.bottom - textRect.top;
  // Three text areas high: an area 140 high gives a surface of 420. It starts in the clear colour
  // of the current drawing path.
  glyphs.glyphSurface = NewSurface(1, textWidth, 3 * textHeight, glyphs.ClearColour());
  glyphs.textSource = NewSurface(0, 100, 100, 0xFFFFFFFF);
  glyphs.shadowSource = NewSurface(0, 100, 100, 0xFF444444);
  // One record per chain always exists after this; BlockAfter and CellAfter add the others on
  // demand.
  blocks.push_back(std::make_unique<TextBlock>());
  cells.push_back(std::make_unique<GlyphCell>());
  typingCursor = nullptr;
  italic = 0;
  InstalledFonts::Instance().EnumerateSystemFonts();
  fonts.LoadFontSettings(hooks.dataDir, hooks.outputDepth);
  // Has to match the white and 0x444444 fills given to the two sources above, or the first cell
  // would be blended in a wrong colour.
  glyphs.ResetRememberedColours();
  style = 0;
  // Set even when a surface is missing; only the return value of 0 tells of that.
  started = true;
  const bool complete =
      savedBackground && panel && glyphs.glyphSurface && glyphs.textSource && glyphs.shadowSource;
  return complete ? 1 : 0;
}

void MessageWindow::Release() {
  // Comes before the surfaces go, because releasing the measuring font also gives back the glyph
  // surface's device context.
  glyphs.ReleaseMeasureFont();
  for (BlitSurface*& s : sheets) ReleaseSurface(s);
  ReleaseSurface(savedBackground);
  ReleaseSurface(panel);
  ReleaseSurface(logSheet);
  ReleaseSurface(backlogWork);
  ReleaseSurface(glyphs.glyphSurface);
  ReleaseSurface(glyphs.textSource);
  ReleaseSurface(glyphs.shadowSource);
  ClearLog();
  blocks.clear();
  cells.clear();
  // The cursor pointed into the cells just destroyed.
  typingCursor = nullptr;
  started = false;
}

void MessageWindow::ClearLog() {
  for (int i = 0; i < kLogEntries; ++i) {
    voices[i].reset();
    names[i].reset();
    texts[i].reset();
  }
}

void MessageWindow::ResetText() {
  fonts.fontHeight = fonts.baseSize;
  fonts.currentFace = 0;
  fonts.ResetBaseFont();
  textColour = defaultTextColour;
  shadowColour = defaultShadowColour;
  bold = 0;
  italic = 0;
  indent = 0;
  sizeOverride = 0;
  typingDelay = 0;
  nextMark = kMarkNormal;
  groupTyping = 0;
  typingCursor = nullptr;
  lastTypedDelay = 0;
  lastTypedMark = kMarkNormal;
  // Clearing the head alone empties the chain, as the walks stop at the first record that is not
  // valid. The records stay allocated for the next message.
  if (FirstCell()) FirstCell()->valid = 0;
  if (FirstBlock()) FirstBlock()->valid = 0;
  laidOutEntry = -1;
  visible = 1;
}

void MessageWindow::ResetFont(const ByteString& face) {
  // A face the settings name that is no longer installed leaves face 0 as it is.
  if (face.CStr() && !face.Empty()) fonts.SetFace(face.CStr());
  fonts.currentFace = 0;
  fonts.fontHeight = fonts.baseSize;
  fonts.ResetBaseFont();
}

// Counts the cells in front of the typing cursor: with the cursor on the fourth cell the result is
// 3. A null cursor stops nothing, so then all valid cells count as typed.
int MessageWindow::TypedCellCount() const {
  if (!HasMessage()) return 0;
  int n = 0;
  for (const GlyphCell* c = cells.empty() ? nullptr : cells.front().get();
       c && c->valid && c != typingCursor; c = c->next)
    ++n;
  return n;
}

void MessageWindow::RedrawTyped(BlitSurface* target) {
  if (!visible || !HasMessage()) return;
  if (!target) target = DefaultTarget();
  if (!target) return;
  // DrawGlyphCell takes its configured colours from this call, so it has to come before the first
  // cell.
  if (AntiAlias() == 1) glyphs.FillSourcesFromSettings(0);
  for (const GlyphCell* c = FirstCell(); c && c->valid && c != typingCursor; c = c->next)
    DrawCell(target, *c, currentEntry, 0);
}

void MessageWindow::Relayout() { RelayoutEntry(laidOutEntry, TypedCellCount()); }

void MessageWindow::RelayoutEntry(int entry, int typed) {
  if (entry < 0) return;
  // Laid out again as the window's own message, whatever its place in the log now.
  const int shown = visible;
  // Composing sets visible to 1, so the earlier value is put back afterwards and a hidden window
  // stays hidden.
  const int result = ComposeAs(entry, 0);
  visible = shown;
  // A result of 1 is not enough: an entry with a name but no text also returns 1, yet lays out
  // nothing and leaves laidOutEntry at -1.
  if (result != 1 || laidOutEntry != entry) {
    laidOutEntry = -1;
    typingCursor = nullptr;
    return;
  }
  GlyphCell* cursor = FirstCell();
  // Steps over as many cells as were typed before. If the new layout has no more cells than that,
  // the cursor becomes null and the message counts as fully typed.
  for (int i = 0; i < typed && cursor && cursor->valid; ++i) cursor = cursor->next;
  typingCursor = cursor && cursor->valid ? cursor : nullptr;
}

void MessageWindow::SetStyle(int n) {
  if (n >= 0 && n < kWindowStyles) style = n;
}

void MessageWindow::BuildPanel(Surface* stage) {
  BlitSurface* sheet = Sheet(style);
  if (!panel || !savedBackground || !sheet) return;
  if (stage) {
    // Both take the stage behind the window: the panel is drawn over its copy below, while
    // savedBackground stays bare so that ToggleWindow can put the stage back.
    savedBackground->Blt(0, 0, stage, &windowRect);
    panel->Blt(0, 0, stage, &windowRect);
  }
  std::uint8_t c[8] = {255, 255, 255, 255, 100, 0, 0, 0};
  if (hooks.system)
    std::memcpy(c, hooks.system->Data() + system_data::kGlyphColours.offset, sizeof c);
  // Bytes 1 to 3 are the picture's colour and 5 to 7 the panel's; bytes 0 and 4 are their
  // opacities, widened to greys so they can be blended like pictures.
  const COLORREF colourB = RGB(c[1], c[2], c[3]);
  const COLORREF colourA = RGB(c[5], c[6], c[7]);
  const COLORREF greyB = RGB(c[0], c[0], c[0]);
  const COLORREF greyA = RGB(c[4], c[4], c[4]);
  // Band A: the panel colour, and the panel's shape scaled by opacity a.
  RECT r{0, 202, 800, 382};
  sheet->FillRect(colourA, &r);
  r = {800, 202, 1600, 382};
  sheet->FillRect(greyA, &r);
  r = {1600, 202, 2400, 382};
  // The result is kept in the sheet between calls, so it has to go back to black or the last
  // build's mask would mix into this one.
  sheet->FillRect(0, &r);
  r = {800, 202, 1600, 382};
  sheet->BltMask(1600, 202, sheet, &r, sheet, 1600, 0);
  // Band B: the window picture tinted by colour B, and its second picture scaled by b.
  r = {0, 404, 800, 606};
  sheet->FillRect(colourB, &r);
  r = {0, 0, 800, 180};
  // Multiplies the picture into the flat colour just filled, so the fill has to come first.
  sheet->BltMultiply(0, 404, sheet, &r);
  r = {800, 404, 1600, 584};
  sheet->FillRect(greyB, &r);
  r = {1600, 404, 2400, 584};
  sheet->FillRect(0, &r);
  r = {800, 0, 1600, 180};
  sheet->BltMask(1600, 404, sheet, &r, sheet, 800, 404);
  const RECT colourPanel{0, 202, 800, 382};
  const RECT tinted{0, 404, 800, 584};
  // The order decides what lies on top: style 2 puts the colour panel over the tinted picture, the
  // other styles put the picture over the panel.
  if (style == 2) {
    panel->BltMask(0, 0, sheet, &tinted, sheet, 1600, 404);
    panel->BltMask(0, 0, sheet, &colourPanel, sheet, 1600, 202);
  } else {
    panel->BltMask(0, 0, sheet, &colourPanel, sheet, 1600, 202);
    panel->BltMask(0, 0, sheet, &tinted, sheet, 1600, 404);
  }
  // The text area is 758 by 140, and DrawCell adds its corner to each cell's position.
  textRect = {32, 450, 790, 590};
}

ByteString MessageWindow::Convert(const ByteString& s) const {
  return hooks.convertText ? hooks.convertText(s) : s;
}

void MessageWindow::ReportOutOfMemory() {
  const ByteString text(kOutOfMemoryText);
  if (hooks.messageBox)
    hooks.messageBox(text, hooks.caption);
  else
    ShowMessageBox(text, hooks.caption, MB_ICONWARNING);
}

void MessageWindow::PushEntry(const ByteString* voice, const ByteString* name,
                              const ByteString* text, ByteString* nameOut) {
  // Out of memory the player is told and the line is not logged; nothing leaves the window.
  try {
    PushEntryChecked(voice, name, text, nameOut);
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory();
  }
}

void MessageWindow::PushEntryChecked(const ByteString* voice, const ByteString* name,
                                     const ByteString* text, ByteString* nameOut) {
  // Entry 0 is the newest. The oldest one is dropped, the others move down one place, and slot 0
  // is filled last.
  voices[kLogEntries - 1].reset();
  names[kLogEntries - 1].reset();
  texts[kLogEntries - 1].reset();
  // The message laid out in the chains moves down the log with its entry.
  if (laidOutEntry >= 0) laidOutEntry = laidOutEntry + 1 < kLogEntries ? laidOutEntry + 1 : -1;
  // Runs from the end towards the front, so each entry is moved on before its slot is overwritten.
  for (int i = kLogEntries - 1; i > 0; --i) {
    voices[i] = std::move(voices[i - 1]);
    names[i] = std::move(names[i - 1]);
    texts[i] = std::move(texts[i - 1]);
  }
  // The voice is stored as given; only the name and the text go through Convert.
  voices[0] = Copy(voice);
  ByteString convertedName, convertedText;
  if (name) convertedName = Convert(*name);
  if (text) convertedText = Convert(*text);
  names[0] = name ? std::make_unique<ByteString>(convertedName) : nullptr;
  texts[0] = text ? std::make_unique<ByteString>(convertedText) : nullptr;
  if (name && nameOut) {
    *nameOut = convertedName;
    // Only the name handed back is emptied. The log and the save line keep the speaker.
    if (text && convertedText.View().starts_with(kInnerSpeech)) *nameOut = ByteString();
  }
  WriteLastMessage(name ? &convertedName : nullptr, text ? &convertedText : nullptr);
}

// The line a save slot shows for this point of the story.
void MessageWindow::WriteLastMessage(const ByteString* name, const ByteString* text) {
  if (!hooks.live) return;
  std::string line;
  if (!name) {
    if (!text) return;
    // Without a name there is no length check; a long text is just cut to the field at the end.
    line = std::string(text->View());
  } else {
    line = std::string(name->View());
    if (text && static_cast<std::size_t>(text->Length()) < kTooLongForSave) {
      line += text->View();
    } else if (text) {
      // The line keeps the name alone, and the message quotes at most 1000 bytes of the text.
      std::string message = kTooLongText + CutSjis(text->View(), kQuotedTextLimit);
      if (hooks.messageBox)
        hooks.messageBox(ByteString(message), ByteString(kTooLongCaption));
      else
        ShowMessageBox(ByteString(message), ByteString(kTooLongCaption), MB_OK);
    }
  }
  // The field holds 601 bytes and its NUL; a longer line keeps its beginning.
  const LayoutField& f = save_record::kLastMessage;
  std::uint8_t* field = hooks.live->Data() + f.offset;
  // Zeroing the whole field removes the tail of a longer earlier line and supplies the closing
  // NUL.
  std::memset(field, 0, f.size);
  const std::string kept = CutSjis(line, f.size - 1);
  std::memcpy(field, kept.data(), kept.size());
}

void MessageWindow::ReplaceNewest(const ByteString* voice, const ByteString* name,
                                  const ByteString* text) {
  // A null argument leaves that part of the entry unchanged. Nothing is shifted or converted, and
  // the save line is not rewritten.
  if (voice) voices[0] = Copy(voice);
  if (name) names[0] = Copy(name);
  if (text) texts[0] = Copy(text);
}

void MessageWindow::ResetForLayout() {
  runX = 0;
  penX = 0;
  lineY = 4;
  bold = 0;
  italic = 0;
  fonts.currentFace = 0;
  // Tested before sizeOverride is cleared below; otherwise a changed font height would carry over
  // into the next message.
  if (sizeOverride == 1) fonts.fontHeight = fonts.baseSize;
  textColour = defaultTextColour;
  shadowColour = defaultShadowColour;
  sizeOverride = 0;
}

int MessageWindow::ComposeEntry(int index) { return ComposeAs(index, index); }

// index chooses the strings from the log, while shownAs decides the colours and opacities they are
// drawn with. They differ when an older entry is laid out again as the window's own message.
int MessageWindow::ComposeAs(int index, int shownAs) {
  try {
    return ComposeEntryChecked(index, shownAs);
  } catch (const std::bad_alloc&) {
    // The exception can come in the middle of the layout, with the font still selected and the
    // surface's device context taken. If nothing was being measured, this does nothing.
    glyphs.ReleaseMeasureFont();
    laidOutEntry = -1;
    ReportOutOfMemory();
    return -1;
  }
}

int MessageWindow::ComposeEntryChecked(int index, int shownAs) {
  // Stays -1 until the very end, so each early return or exception leaves the chains marked as
  // holding no entry.
  laidOutEntry = -1;
  if (!InLog(index) || (Empty(names[index]) && Empty(texts[index]))) return -1;
  visible = 1;
  clearColour = glyphs.ClearColour();
  const ByteString* name = names[index].get();
  const ByteString* text = texts[index].get();
  ByteString buffer;
  int indentFlag = -1;
  if (name && name->View() == kChosenName) {
    if (hooks.chosenLinePrefix) buffer = hooks.chosenLinePrefix();
    if (text) buffer += *text;
    // At most 199 bytes of prefix and text together are laid out. indentFlag stays -1 on this
    // branch, as it does for a line without a name.
    buffer = ByteString(CutSjis(buffer.View(), 199));
    ResetForLayout();
    rowY = 1;
    groupTyping = 0;
  } else {
    if (name) {
      buffer = *name;
      // The markup goes between the name and the text, so the layout meets it as soon as the name
      // is finished.
      if (style == 0) buffer += "@m@p@p@wh22";
      if (style >= 1 && style <= 3) buffer += "@m@p@wh22";
      groupTyping = 1;
      indentFlag = 1;
    } else {
      if (style == 0) buffer += " @n@p@p@wh22";
      if (style >= 1 && style <= 3) buffer += " @n@p@wh22";
      // A speaker line composed without its text earlier must not leave this one typed whole.
      groupTyping = 0;
    }
    if (!text) {
      // A name alone returns 1 without layout or drawing; the glyph surface keeps what it held
      // before.
      if (indentFlag == 1) currentEntry = shownAs;
      return indentFlag;
    }
    buffer += *text;
    ResetForLayout();
    indent = 0;
    rowY = 0;
    typingDelay = 0;
    nextMark = kMarkNormal;
  }
  glyphs.SelectMeasureFont(fonts.baseFont);
  RunLayout(buffer, indentFlag);
  // Gives the glyph surface's device context back before the surface is cleared and RenderBlocks
  // takes it for itself.
  glyphs.ReleaseMeasureFont();
  // Glyph drawing writes only the pixels it covers, so without this the previous message would
  // show through.
  glyphs.ClearGlyphSurface();
  glyphs.RenderBlocks(FirstBlock(), shownAs);
  currentEntry = shownAs;
  laidOutEntry = index;
  return 1;
}

// The chain is never shortened: records from earlier messages are handed out again with their old
// contents. The vector holds pointers, so its growth does not move a record that next already
// points at.
TextBlock* MessageWindow::BlockAfter(TextBlock* block) {
  if (!block->next) {
    blocks.push_back(std::make_unique<TextBlock>());
    block->next = blocks.back().get();
  }
  return block->next;
}

GlyphCell* MessageWindow::CellAfter(GlyphCell* cell) {
  if (!cell->next) {
    cells.push_back(std::make_unique<GlyphCell>());
    cell->next = cells.back().get();
  }
  return cell->next;
}

// Goes back to the first cell and draws the panel over the typed text; the cells themselves follow
// with the next TypeStep calls.
void MessageWindow::RestartTyping(BlitSurface* target) {
  typingCursor = FirstCell();
  lastTypedMark = kMarkNormal;
  DrawPanel(target);
}

void MessageWindow::DrawCell(BlitSurface* target, const GlyphCell& cell, int entry, int logFlag) {
  glyphs.DrawGlyphCell(target, cell, POINT{textRect.left, textRect.top}, entry, logFlag);
}

// Returns 1 while another cell is waiting and 0 once the message is finished or the window is
// hidden. A negative entry stands for the one composed last.
int MessageWindow::TypeStep(BlitSurface* target, int entry, int logFlag) {
  if (!visible) return 0;
  if (entry < 0) entry = currentEntry;
  if (!target) target = DefaultTarget();
  if (AntiAlias() == 1) glyphs.FillSourcesFromSettings(logFlag);
  // Cells of group 1 are drawn together in one step, and the first ordinary cell follows in the
  // same call.
  while (typingCursor && typingCursor->valid && typingCursor->group == 1) {
    DrawCell(target, *typingCursor, entry, logFlag);
    GlyphCell* next = typingCursor->next;
    typingCursor = next && next->valid ? next : nullptr;
  }
  // A message made only of grouped cells ends here, without a delay, mode or marker being
  // reported.
  if (!typingCursor || !typingCursor->valid) return 0;
  const GlyphCell& cell = *typingCursor;
  DrawCell(target, cell, entry, logFlag);
  lastTypedDelay = cell.delay;
  lastTypedMark = cell.mark;
  if (hooks.setTypeDelay) hooks.setTypeDelay(cell.delay);
  // The marker goes to the cell's right edge, 22 pixels above its bottom. With the text area at
  // 32, 450, a 24 by 24 cell at 100, 30 gives 32 + 100 + 24 = 156 and 450 + 30 + 24 - 22 = 482.
  const int markX = textRect.left + cell.dstX + cell.width;
  const int markY = textRect.top + cell.dstY + cell.height - 22;
  // The backlog types the newest entry too (log flag 1); it must not move the game screen to a
  // click wait or the end of a page while the player reads back.
  const bool shownMessage = entry == 0 && logFlag == 0;
  if (shownMessage && cell.mark == kMarkClickWait) {
    if (hooks.requestMode) hooks.requestMode(kModeClickWait);
    if (hooks.showWaitMarker) hooks.showWaitMarker(markX, markY, kModeClickWait);
  }
  if (cell.next && cell.next->valid) {
    typingCursor = cell.next;
    return 1;
  }
  // If the last cell also carries a click-wait mark, both modes are requested, and the end of the
  // page comes second.
  if (shownMessage) {
    if (hooks.requestMode) hooks.requestMode(kModeEndOfPage);
    if (hooks.showWaitMarker) hooks.showWaitMarker(markX, markY, kModeEndOfPage);
  }
  typingCursor = nullptr;
  return 0;
}

void MessageWindow::DrawPanel(BlitSurface* target) {
  if (!target) target = DefaultTarget();
  if (target && panel) target->Blt(windowRect.left, windowRect.top, panel, nullptr);
}

void MessageWindow::ToggleWindow(BlitSurface* target) {
  if (!visible) {
    // Bringing the window back only sets the flag; panel and text are not drawn here.
    visible = 1;
    return;
  }
  if (!target) target = DefaultTarget();
  if (target && savedBackground)
    target->Blt(windowRect.left, windowRect.top, savedBackground, nullptr);
  visible = 0;
}

void MessageWindow::DrawWindowButtons(BlitSurface* target, int hovered, int choiceActive) {
  if (!visible) return;
  if (!target) target = DefaultTarget();
  BlitSurface* sheet = Sheet(style);
  if (!target || !sheet || !panel) return;
  // Converts from screen to panel rows, which takes the panel's top to be at 420 and its left edge
  // at 0.
  const RECT strip{buttonRect.left, buttonRect.top - 420, buttonRect.right,
                   buttonRect.bottom - 420};
  // The clean panel goes down first, because the buttons are blended through masks and would
  // otherwise pile up over the earlier highlight.
  target->Blt(buttonRect.left, buttonRect.top, panel, &strip);
  const RECT face{0, 180, 65, 202};
  for (int i = 0; i < 8; ++i) {
    bool highlighted = i == hovered;
    // While a choice is open, buttons 2 to 4 keep their normal look even under the pointer.
    if (highlighted && choiceActive == 1 && i >= 2 && i <= 4) highlighted = false;
    // The button row holds the face in column 0, the eight normal masks in columns 1 to 8 and the
    // highlighted ones from column 9, 9 * 65 = 585. Button 2 is therefore read from 195, or from
    // 715 when highlighted.
    const int maskX = highlighted ? 585 + 65 * i : 65 * (i + 1);
    target->BltMask(238 + 67 * i, 453, sheet, &face, sheet, maskX, 180);
  }
}

}  // namespace kestra
