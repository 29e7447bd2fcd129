// Test rig of the interpreter: scripts compiled by the real compiler, a fake application with a
// recording game screen, and one recorder standing in for every subsystem the commands call.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "app/AppServices.h"
#include "app/AppShellService.h"
#include "app/InputState.h"
#include "common/TestPaths.h"
#include "platform/Encoding.h"
#include "save/SaveStore.h"
#include "save/SystemData.h"
#include "script/CompileLog.h"
#include "script/ScenarioFile.h"
#include "script/ScenarioLoader.h"
#include "script/ScriptCompiler.h"
#include "vm/ScriptVM.h"

namespace kestra::test {

// Test sources, expected texts and recorded calls are all UTF-8, while the interpreter works in
// Shift-JIS, so each text it hands out is converted here before it is compared.
inline std::string U(const ByteString& sjis) { return SjisToUtf8(sjis.View()); }
// A null pointer prints as "-" and an empty string as nothing, so a recording keeps the two apart:
// "PushEntry(-,,text)" had no voice but an empty speaker.
inline std::string U(const ByteString* sjis) { return sjis ? U(*sjis) : "-"; }

// A vector of the arguments: strings for text, else their own type (for EXPECT_EQ on recordings).
template <typename First, typename... Rest>
auto List(First first, Rest... rest) {
  using T = std::conditional_t<std::is_convertible_v<First, std::string>, std::string, First>;
  // The braces pick the initializer-list constructor, so List(11) is a vector holding the single
  // value 11, not eleven zeros. The first argument fixes the element type for the whole list:
  // string literals give std::string, and List(500, 5) gives a vector of int to match
  // FakeApp::waits.
  return std::vector<T>{T(first), T(rest)...};
}

// The mode a test sets and the modes the interpreter asks for are kept apart. A test therefore
// checks the request itself, and the screen stays in its old mode until the test assigns another.
class FakeScene : public Scene {
 public:
  int mode = 1;
  std::vector<int> requested;
  int resets = 0;
  void Reset() override { ++resets; }
  void Release() override {}
  int Step() override { return 0; }
  int GetMode() override { return mode; }
  // Leaves mode alone, so a requested mode does not change what GetMode reports on the next step.
  void SetMode(int m) override { requested.push_back(m); }
  void Frame() override {}
};

// Scene changes and waits are written down instead of carried out. Nothing here advances a clock,
// so a test of real wait timing gives the interpreter a shell over a GameApp instead.
class FakeApp : public AppServices {
 public:
  FakeScene game;
  // Starts on scene 2, the one id for which GetScene returns the game screen, so a script begins
  // as if play were under way.
  int current = 2;
  std::vector<int> sceneChanges;
  std::vector<int> waits;
  ByteString title{"Kestra Test"};
  int depth = 24;

  int SetScene(int id) override {
    sceneChanges.push_back(id);
    // The change takes effect at once. After SetScene(9), CurrentSceneMode reports 0 instead of
    // the game screen's mode, and further changes still append to sceneChanges.
    current = id;
    return 1;
  }
  // Every id but 2 gives null.
  Scene* GetScene(int id) override { return id == 2 ? &game : nullptr; }
  int CurrentScene() const override { return current; }
  int CurrentSceneMode() override { return current == 2 ? game.mode : 0; }
  // A wait never holds here: SetWait only records its milliseconds, so a test may call Step again
  // straight after a Sleep command.
  int IsWaiting() override { return 0; }
  void SetWait(std::uint16_t ms) override { waits.push_back(ms); }
  const ByteString& Title() const override { return title; }
  int RunMode() const override { return 0; }
  int OutputDepth() const override { return depth; }
};

// Every call as one line "Name(arg,arg)", texts in UTF-8.
class Recorder : public MessageService,
                 public HudService,
                 public SoundService,
                 public MovieService,
                 public ChoiceService,
                 public StageService,
                 public DebugService {
 public:
  // One list serves all seven services, so it also shows the order of calls between subsystems,
  // such as mouths stopping before a message is pushed. Take empties it.
  std::vector<std::string> calls;
  // Kept out of calls, so switching on debug mode adds no position lines there and Take does not
  // clear these.
  std::vector<std::uint32_t> monitorPositions;  // every CommandBegins

  void Add(const std::string& s) { calls.push_back(s); }
  // Takes a long so that the int and 32-bit arguments of all the services share one formatter.
  static std::string N(long v) { return std::to_string(v); }

  void PushEntry(const ByteString* voice, const ByteString* speaker, const ByteString& text,
                 ByteString* convertedName) override {
    // Recorded before the name is converted, so the line shows the speaker as the interpreter
    // passed it.
    Add("PushEntry(" + U(voice) + "," + U(speaker) + "," + U(text) + ")");
    // Stands in for ConvertText: the screen hands back a name the interpreter must pass on.
    if (convertedName && speaker) *convertedName = *speaker + "*";
  }
  void ComposeEntry(int t) override { Add("ComposeEntry(" + N(t) + ")"); }
  void RestartTyping() override { Add("RestartTyping()"); }
  void SetStyle(int s) override { Add("SetStyle(" + N(s) + ")"); }
  void BuildPanel() override { Add("BuildPanel()"); }
  void SetFontHeight(int h) override { Add("SetFontHeight(" + N(h) + ")"); }
  void SetBaseFaceName(const ByteString& f) override { Add("SetBaseFaceName(" + U(f) + ")"); }
  void AddFace(const ByteString& f) override { Add("AddFace(" + U(f) + ")"); }
  void ResetFontHeight() override { Add("ResetFontHeight()"); }
  // Recorded under a longer name, since plain "Reset" in a list shared by several services would
  // not say what was reset. Close is treated the same way.
  void Reset() override { Add("ResetMessageWindow()"); }
  void HideWaitCursor() override { Add("HideWaitCursor()"); }
  void RestartMovie(const ByteString& name, const MovieRect& r) override {
    Add("RestartMovie(" + U(name) + "," + N(r.left) + "," + N(r.top) + "," + N(r.right) + "," +
        N(r.bottom) + ")");
  }
  void Close() override { Add("CloseChoice()"); }
  void RebuildStage() override { Add("RebuildStage()"); }
  void RefreshFlagWindow() override { Add("RefreshFlagWindow()"); }

  // Counted instead of listed; otherwise every expected call list would need an extra line per
  // command.
  void BeginCommand() override { ++commandsBegun; }
  void StopMouths() override { Add("StopMouths()"); }
  void StartMouths(const ByteString& n) override { Add("StartMouths(" + U(n) + ")"); }
  void SetBlinkTiming(std::int32_t a, std::int32_t b, std::int32_t c) override {
    Add("SetBlinkTiming(" + N(a) + "," + N(b) + "," + N(c) + ")");
  }

  void PlayMusic(int t) override { Add("PlayMusic(" + N(t) + ")"); }
  void StopMusic() override { Add("StopMusic()"); }
  void FadeOutMusic(int s) override { Add("FadeOutMusic(" + N(s) + ")"); }
  void PlaySound(const ByteString& n) override { Add("PlaySound(" + U(n) + ")"); }
  void PlayLoopSound(const ByteString& n) override { Add("PlayLoopSound(" + U(n) + ")"); }
  void StopLoopSound() override { Add("StopLoopSound()"); }
  void SetSoundFrequency(std::int32_t hz) override { Add("SetSoundFrequency(" + N(hz) + ")"); }
  void PlayVoice(const ByteString& n) override { Add("PlayVoice(" + U(n) + ")"); }
  void StopVoice() override { Add("StopVoice()"); }

  void StartMovie(const ByteString& name, const MovieRect& r, int first, bool loop) override {
    Add("StartMovie(" + U(name) + "," + N(r.left) + "," + N(r.top) + "," + N(r.right) + "," +
        N(r.bottom) + "," + N(first) + "," + (loop ? "loop" : "once") + ")");
  }
  void SetRate(int slot, double rate) override {
    // Keeps the first four characters of the six-decimal text, which cuts and does not round: 1.5
    // becomes "1.50", 0.999 becomes "0.99" and 12.5 becomes "12.5".
    Add("SetRate(" + N(slot) + "," + std::to_string(rate).substr(0, 4) + ")");
  }
  void TogglePause() override { Add("TogglePause()"); }
  void ReleaseAll() override { Add("ReleaseAll()"); }

  void Open(int count) override { Add("Open(" + N(count) + ")"); }
  void AddChoice(int i, const ByteString& t) override {
    Add("AddChoice(" + N(i) + "," + U(t) + ")");
  }

  void ResetStage() override { Add("ResetStage()"); }
  void RefreshWindow() override { Add("RefreshWindow()"); }
  void SetBackground(const ByteString& n) override { Add("SetBackground(" + U(n) + ")"); }
  void ClearBackground() override { Add("ClearBackground()"); }
  void PlaceLayer(int l, int x, const ByteString& n) override {
    Add("PlaceLayer(" + N(l) + "," + N(x) + "," + U(n) + ")");
  }
  void AutoPlaceLayer(int l, const ByteString& n) override {
    Add("AutoPlaceLayer(" + N(l) + "," + U(n) + ")");
  }
  void MoveLayer(int l, int x) override { Add("MoveLayer(" + N(l) + "," + N(x) + ")"); }
  void MoveLayerXY(int l, int x, int y) override {
    Add("MoveLayerXY(" + N(l) + "," + N(x) + "," + N(y) + ")");
  }
  void ClearLayer(int l) override { Add("ClearLayer(" + N(l) + ")"); }
  void Effect(int t) override { Add("Effect(" + N(t) + ")"); }
  void FlashColour(const std::int32_t (&v)[7], bool skipping) override {
    std::string s = "FlashColour(";
    // Every value is followed by a comma because the skip or play word comes last, as in
    // "FlashColour(1,2,3,4,5,6,7,skip)".
    for (int i = 0; i < 7; ++i) s += N(v[i]) + ",";
    Add(s + (skipping ? "skip" : "play") + ")");
  }
  void Flash(int d, bool skipping) override {
    Add("Flash(" + N(d) + "," + (skipping ? "skip" : "play") + ")");
  }
  void Shake(int a, int b, int c, int d) override {
    Add("Shake(" + N(a) + "," + N(b) + "," + N(c) + "," + N(d) + ")");
  }
  void EffectPattern(const ByteString& p, bool skipping) override {
    Add("EffectPattern(" + U(p) + "," + (skipping ? "skip" : "play") + ")");
  }
  void StartEnvironment(int n) override { Add("StartEnvironment(" + N(n) + ")"); }
  void StopEnvironment() override { Add("StopEnvironment()"); }
  void FadeOutEnvironment() override { Add("FadeOutEnvironment()"); }
  void ColorFill(int r, int g, int b, int d, int t) override {
    Add("ColorFill(" + N(r) + "," + N(g) + "," + N(b) + "," + N(d) + "," + N(t) + ")");
  }
  void SetColourMode(std::int32_t m, int r, int g, int b) override {
    Add("SetColourMode(" + N(m) + "," + N(r) + "," + N(g) + "," + N(b) + ")");
  }
  void LoadEnvironmentPicture(const ByteString& n) override {
    Add("LoadEnvironmentPicture(" + U(n) + ")");
  }
  void TextInit(int w, int h) override { Add("TextInit(" + N(w) + "," + N(h) + ")"); }
  void TextOutSet(int x, int y, int w, int h) override {
    Add("TextOutSet(" + N(x) + "," + N(y) + "," + N(w) + "," + N(h) + ")");
  }
  void TextOut(int x, int y, int w, int h, const ByteString& t) override {
    Add("TextOut(" + N(x) + "," + N(y) + "," + N(w) + "," + N(h) + "," + U(t) + ")");
  }
  void TextOutDefault(const ByteString& t) override { Add("TextOutDefault(" + U(t) + ")"); }
  void TextDraw(int x, int y, int w, int h) override {
    Add("TextDraw(" + N(x) + "," + N(y) + "," + N(w) + "," + N(h) + ")");
  }
  void TextDrawDefault() override { Add("TextDrawDefault()"); }
  void CgLoad(int slot, const ByteString& n) override {
    Add("CgLoad(" + N(slot) + "," + U(n) + ")");
  }
  void Recompose() override { Add("Recompose()"); }
  void CgDraw(int t) override { Add("CgDraw(" + N(t) + ")"); }
  void CgShow(int x, int y, int w, int h) override {
    Add("CgShow(" + N(x) + "," + N(y) + "," + N(w) + "," + N(h) + ")");
  }
  void CgDrawKey(int slot, int dx, int dy, int sx, int sy, int w, int h, bool dodge) override {
    // The dodge flag shows up as the name of the call, not as an eighth argument, so both forms
    // list the same seven numbers.
    Add(std::string(dodge ? "CgDrawDodge(" : "CgDrawKey(") + N(slot) + "," + N(dx) + "," + N(dy) +
        "," + N(sx) + "," + N(sy) + "," + N(w) + "," + N(h) + ")");
  }
  void CgDrawBlendPattern(const std::int32_t (&v)[9]) override {
    std::string s = "CgDrawBlendPattern(";
    // The ninth value closes the bracket, so nothing is left to add after the loop.
    for (int i = 0; i < 9; ++i) s += N(v[i]) + (i < 8 ? "," : ")");
    Add(s);
  }

  void FlagChanged(int tag, int n) override { Add("FlagChanged(" + N(tag) + "," + N(n) + ")"); }
  void FlagRead(int tag, int n) override { Add("FlagRead(" + N(tag) + "," + N(n) + ")"); }
  void CommandBegins(std::uint32_t position) override { monitorPositions.push_back(position); }

  // Runs on over the recorder's whole life; Take does not reset it.
  int commandsBegun = 0;
};

// One interpreter over a script compiled from UTF-8 source text.
struct VmRig {
  // Members are destroyed in reverse order, so this and the other objects handed to the
  // interpreter must stay declared above vm to outlive it. Tests set debugMode and lineMap here
  // after Load.
  Scenario scenario;
  // The table the interpreter uses at run time. Load compiles with a separate one, so an alias
  // added here does not reach the compiler.
  AliasTable aliases;
  std::unique_ptr<SaveStore> store = std::make_unique<SaveStore>();
  std::unique_ptr<SystemData> system = std::make_unique<SystemData>();
  FakeApp app;
  AppShellService shell{&app};
  Recorder rec;
  // Null until a script has been loaded, so Load or LoadPlain must come before Step.
  std::unique_ptr<ScriptVM> vm;
  std::vector<std::string> boxes;  // UTF-8
  std::vector<std::string> logs;   // UTF-8
  std::string dir;
  std::vector<std::uint8_t> lineMapBytes;

  VmRig() {
    // Save records and system data share one scratch folder, which lets a test look there for
    // v2_system.dat and prove that a command wrote nothing to disk.
    dir = ScratchDir("vm");
    store->SetDirectory(dir);
    system->SetDirectory(dir);
  }

  // Compiles and loads the source; the PC is at the first command.
  void Load(const std::string& utf8Source) {
    CompileLog log;
    // Left empty on purpose of the call below: "@{name}" in a source stays for the interpreter to
    // look up in the rig's own table.
    AliasTable compileAliases;
    CompilerEnvironment env;
    // Compiler boxes are swallowed and do not land in boxes, which holds only what the interpreter
    // shows. A compile error surfaces through the assertion below, with the log text.
    env.messageBox = [](const ByteString&, const ByteString&) {};
    ScriptCompiler compiler(compileAliases, log, env);
    const CompileStatus status = compiler.CompileSource(Utf8ToSjis(utf8Source));
    // A failed ASSERT returns from this function only, so LoadPlain is not reached and vm keeps
    // whatever it held before.
    ASSERT_EQ(status, CompileStatus::Ok) << compiler.FailureReason() << "\n"
                                         << SjisToUtf8(log.Text());
    // Only the raw bytes are kept. A test that wants the map parses them with ReadLineMap and puts
    // the result in the scenario.
    lineMapBytes = compiler.LineMap();
    LoadPlain(compiler.Plain());
  }

  // Loads a plain compiled layout as the loader leaves it.
  void LoadPlain(const std::vector<std::uint8_t>& plain) {
    // Starts from a blank scenario, so debugMode and lineMap from an earlier load are gone. Set
    // them after loading, not before.
    scenario = Scenario{};
    scenario.commands = plain;
    std::string error;
    ASSERT_TRUE(ReadScenarioTables(plain, scenario.tables, &error)) << error;
    // A new interpreter for each load, so handlers or services a test changed on the previous one
    // do not carry over.
    vm = std::make_unique<ScriptVM>(scenario, aliases, *store, *system);
    VmServices s;
    s.message = &rec;
    s.hud = &rec;
    s.sound = &rec;
    s.movie = &rec;
    s.choice = &rec;
    s.stage = &rec;
    s.debug = &rec;
    s.shell = &shell;
    // The input state is shared by all rigs in the process, unlike the other services here. A test
    // that sets hit areas or input should reset them for the next one.
    s.input = &TheInputState();
    vm->SetServices(s);
    // The handler holds this rig's address, so a loaded rig must not be copied or moved.
    vm->messageBox = [this](const ByteString& text, const ByteString&) {
      boxes.push_back(U(text));
    };
    vm->logLine = [this](const ByteString& line) { logs.push_back(U(line)); };
    vm->SetPosition(ScriptVM::kFirstCommand);
  }

  // Reads the live save record, so the value is what a save made now would hold. Global reads the
  // system data instead.
  int Local(int n) const { return store->Live().NumericFlag(n); }
  int Global(int n) const { return system->GlobalFlag(n); }
  std::string Str(int n) const {
    return U(store->Live().Fields().Text(save_record::kStringFlags, static_cast<std::uint32_t>(n)));
  }
  // One step may run many commands, up to the one that yields. Use vm->ExecuteOne to advance by a
  // single command.
  void Step() { vm->Step(0); }
  // Calls recorded since the last Take, cleared.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    // Swapping with an empty vector returns the calls and clears the recorder in one go, so the
    // next Take shows only what later steps did.
    out.swap(rec.calls);
    return out;
  }
};

// A plain compiled layout made by hand: commands from offset 12, the end command, an empty label
// table and the given texts. For streams no compiler writes (damaged or hostile files).
inline std::vector<std::uint8_t> HandMade(const std::vector<std::uint8_t>& commands,
                                          const std::vector<std::string>& texts = {},
                                          bool endCommand = true) {
  std::vector<std::uint8_t> p;
  p.reserve(12 + commands.size() + 64);
  // The header is 12 bytes, zeroed first because both table offsets are known only once the
  // commands are in place. Bytes 8 to 11 stay zero.
  for (int i = 0; i < 12; ++i) p.push_back(0);
  for (std::uint8_t b : commands) p.push_back(b);
  // Opcode 1 ends the script. Passing false leaves it out, so the commands run straight into the
  // label table.
  if (endCommand) p.push_back(1);
  auto put32 = [&p](std::size_t at, std::uint32_t v) {
    // Lowest byte first: 0x010D is stored as 0D 01 00 00.
    for (int i = 0; i < 4; ++i) p[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  // With three command bytes and the end command, the label table starts at 12 + 3 + 1 = 16 and
  // the texts at 17.
  put32(0, static_cast<std::uint32_t>(p.size()));
  p.push_back(0);  // no labels
  put32(4, static_cast<std::uint32_t>(p.size()));
  for (const std::string& t : texts) {
    // Bytes are copied unconverted, so a text outside ASCII must already be in Shift-JIS.
    for (char ch : t) p.push_back(static_cast<std::uint8_t>(ch));
    p.push_back(0);
  }
  // A further zero closes the text table: "a" and "b" are stored as 61 00 62 00 00, and no texts
  // at all as a single 00.
  p.push_back(0);
  return p;
}

}  // namespace kestra::test
