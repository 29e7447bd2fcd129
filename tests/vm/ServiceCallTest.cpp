// The commands whose effect lives in another subsystem: each decodes its operands and calls its
// service with them, in order, and writes the interpreter's own record fields.
#include <gtest/gtest.h>

#include "VmHarness.h"
#include "text/FontManager.h"

namespace kestra::test {
namespace {

// Each message ends a Step, and Take hands over the calls made since the last Take. The text is
// split into voice, speaker and line, and a part that is absent is recorded as "-".
TEST(VmServices, MessageFormsReachTheWindowVoiceAndMouths) {
  VmRig r;
  r.Load("\"w0010023ヒロ「こんにちは」\"\r\nヒロ「やあ」\r\n\"w0010024……\"\r\n");
  r.Step();
  EXPECT_EQ(r.Take(),
            List("StopMouths()", "PushEntry(w0010023,ヒロ,「こんにちは」)", "ComposeEntry(0)",
                 "RestartTyping()", "PlayVoice(w0010023)", "StartMouths(ヒロ*)"));
  EXPECT_EQ(r.vm->LastOpcode(), 230);
  r.Step();
  EXPECT_EQ(r.Take(), List("StopMouths()", "PushEntry(-,ヒロ,「やあ」)", "ComposeEntry(0)",
                           "RestartTyping()", "StopVoice()", "StartMouths(ヒロ*)"));
  r.app.game.mode = 6;  // skipping
  // Read before the Step, because the resume position must be the start of the message command
  // itself; a loaded game then shows that message again.
  const std::uint32_t at = r.vm->Position();
  r.Step();
  // The voice is not played while skipping, but the message is marked and its place recorded.
  EXPECT_EQ(r.Take(),
            List("StopMouths()", "PushEntry(w0010024,-,……)", "ComposeEntry(0)", "RestartTyping()"));
  EXPECT_EQ(r.store->Live().ResumePosition(), at);
  // Messages are counted from 0, so the third one is number 2.
  EXPECT_TRUE(r.system->IsRead(2));
}

// Operands may be literals, numeric flags or string flags, and the service gets the resolved
// value: with f1 at 120 and g2 at 33, "CgShow f1 g2 300 -4" arrives as CgShow(120,33,300,-4). Both
// @s3 and a bare s3 give chara_b.
TEST(VmServices, StageCommandsDecodeTheirOperands) {
  VmRig r;
  r.Load(
      "StringSet s3 chara_b\r\nFlagSet f1 120\r\nFlagSet g2 33\r\n"
      "CgFull bg01\r\nCgFullClear\r\nCgMid 2 -150 chara01\r\nCgMidAuto 4 @s3\r\nCgMidMove 2 77\r\n"
      "CgMidXY 3 10 -20\r\nCgMidClear 5\r\nCgMidClearAll\r\nColorFill 10 20 30 400 5\r\n"
      "ColorModeDark 1 2 3\r\nColorModeSepia\r\nEffect 12\r\nEffect 91\r\nEffect 94\r\nEffect "
      "90\r\n"
      "EffectFlash 250\r\nEffectEnv 3\r\nEffectEnvStop\r\nEffectEnvStopNoCreate\r\n"
      "EffectEnvLoadAlpha snow\r\nCgLoad 7 ev01\r\nCgDrawInit\r\nCgDraw 8\r\nCgShow f1 g2 300 "
      "-4\r\n"
      "CgDrawKey 7 1 2 3 4 f1 6\r\nCgDrawColorDodge 8 -1 -2 -3 -4 -5 -6\r\n"
      "CgDrawBlendPattern 1 2 3 4 5 6 7 8 9\r\nTextInit 300 40\r\nTextOutSet 1 2 3 4\r\n"
      "TextOut 5 6 7 8 s3\r\nTextOut 5 6 7 8 plain\r\nTextOutDefault dflt\r\nTextDraw 9 8 7 6\r\n"
      "TextDrawDefault\r\nTextDrawFlag f1 g2 50 60\r\nEffectScroll 3 pic\r\nKeyWait\r\n");
  r.Step();
  std::vector<std::string> expected = {"SetBackground(bg01)",
                                       "ClearBackground()",
                                       "PlaceLayer(2,-150,chara01)",
                                       "AutoPlaceLayer(4,chara_b)",
                                       "MoveLayer(2,77)",
                                       "MoveLayerXY(3,10,-20)",
                                       "ClearLayer(5)"};
  // CgMidClearAll has no service call of its own; it clears layers 0 to 9 one by one.
  for (int k = 0; k < 10; ++k) expected.push_back("ClearLayer(" + std::to_string(k) + ")");
  // Some effect numbers are passed on as they are, such as 12, while others turn into different
  // calls: 91 becomes a shake, 94 a pattern, and 90 a colour flash followed by effect 23.
  const std::vector<std::string> rest = {
      "ColorFill(10,20,30,400,5)",
      "SetColourMode(1,1,2,3)",
      "SetColourMode(3,0,0,0)",
      "Effect(12)",
      "Shake(0,30,80,400)",
      "EffectPattern(pef_clo,play)",
      "FlashColour(0,0,0,220,220,220,200,play)",
      "Effect(23)",
      "Flash(250,play)",
      "StartEnvironment(3)",
      "StopEnvironment()",
      "FadeOutEnvironment()",
      "LoadEnvironmentPicture(snow)",
      "CgLoad(7,ev01)",
      "Recompose()",
      "CgDraw(8)",
      "CgShow(120,33,300,-4)",
      "CgDrawKey(7,1,2,3,4,120,6)",
      "CgDrawDodge(8,-1,-2,-3,-4,-5,-6)",
      "CgDrawBlendPattern(1,2,3,4,5,6,7,8,9)",
      "TextInit(300,40)",
      "TextOutSet(1,2,3,4)",
      "TextOut(5,6,7,8,chara_b)",
      "TextOut(5,6,7,8,plain)",
      "TextOutDefault(dflt)",
      "TextDraw(9,8,7,6)",
      "TextDrawDefault()",
      "TextDraw(120,33,50,60)",
  };
  expected.insert(expected.end(), rest.begin(), rest.end());
  // The whole list is compared, so an extra or reordered call fails too. EffectScroll comes last
  // in the script and adds no call to it.
  EXPECT_EQ(r.Take(), expected);
}

// After the KestraScript line the layer commands take the picture name first. CgMid with two
// coordinates becomes a placement plus a move, and CgMidDelete counts layers from 1, so 1 clears
// layer 0, whereas CgMidClear passes its number unchanged.
TEST(VmServices, ExtendedLayerCommandsAndSkippedEffects) {
  VmRig r;
  r.Load(
      "KestraScript\r\nCgMid chara 3 10 20\r\nCgMidAuto chara2 4\r\nCgMidDelete 1\r\n"
      "V 15\r\nEffect 93\r\nEffect 95\r\nKeyWait\r\n");
  // Mode 6 does not suppress effects: the calls are still made, with the flashes and patterns told
  // to skip.
  r.app.game.mode = 6;
  r.Step();
  EXPECT_EQ(r.Take(), List("PlaceLayer(3,10,chara)", "MoveLayerXY(3,10,20)",
                           "AutoPlaceLayer(4,chara2)", "ClearLayer(0)", "Flash(32,skip)",
                           "Effect(23)", "FlashColour(0,0,0,220,220,220,10,skip)", "Effect(21)",
                           "EffectPattern(pef_cir,skip)"));
}

// MusicStopFade takes milliseconds and the service whole seconds, at least one: 2500 becomes 2,
// and 300 would be 0 but becomes 1.
TEST(VmServices, SoundCommandsAndTheLoopSoundInTheRecord) {
  VmRig r;
  r.aliases.AddAlias("rain", "s6");
  r.Load(
      "StringSet s6 se_rain\r\nMusicPlay 7\r\nMusicStop\r\nMusicStopFade 2500\r\n"
      "MusicStopFade 300\r\nSoundEffectPlay se01\r\nSoundEffectPlayLoop @{rain}\r\nKeyWait\r\n"
      "SoundEffectPlayLoopStop\r\nSoundEffectPitch 44100\r\nSoundEffectPitchDefault 2\r\n"
      "SoundEffectPitchDefault 9\r\nKeyWait\r\nSoundEffectPlay se02\r\nKeyWait\r\n");
  r.Step();
  EXPECT_EQ(r.Take(), List("PlayMusic(7)", "StopMusic()", "FadeOutMusic(2)", "FadeOutMusic(1)",
                           "PlaySound(se01)", "PlayLoopSound(se_rain)"));
  // The record keeps the name after alias and string flag are resolved (rain, s6, se_rain), since
  // this field is what a loaded game plays its loop sound from. Stopping the loop must empty it.
  EXPECT_EQ(U(r.store->Live().Fields().Text(save_record::kLoopSound)), "se_rain");
  r.Step();
  EXPECT_EQ(r.Take(), List("StopLoopSound()", "SetSoundFrequency(44100)",
                           "SetSoundFrequency(38000)", "SetSoundFrequency(-1)"));
  EXPECT_EQ(U(r.store->Live().Fields().Text(save_record::kLoopSound)), "");
  r.app.game.mode = 6;
  r.Step();
  EXPECT_TRUE(r.Take().empty());  // effects are not played while skipping
}

// With no alias to match, @{s5} is read as string flag 5, even when the closing brace is absent.
// Names that are neither alias nor numbered string flag, zz and a bare s, give an empty name, and
// PlaySound is still called with it.
TEST(VmServices, BraceNamesThatAreNoAliasStandForTheirOwnSpelling) {
  VmRig r;
  r.Load(
      "StringSet s5 bell\r\nSoundEffectPlay @{s5}\r\nSoundEffectPlay @{zz}\r\n"
      "SoundEffectPlay @s\r\nSoundEffectPlay \"@{s5\"\r\nKeyWait\r\n");
  r.Step();
  EXPECT_EQ(r.Take(), List("PlaySound(bell)", "PlaySound()", "PlaySound()", "PlaySound(bell)"));
}

TEST(VmServices, MovieCommands) {
  VmRig r;
  r.Load(
      "PlayCutMovie 1 10 20 300 400 op\r\nPlayCutMovieLoop 0 0 0 800 600 bgloop\r\n"
      "PlayMovieRateSet 2 15\r\nPlayMoviePause 0\r\nReleaseMovie\r\nKeyWait\r\n"
      "Movie ed\r\nKeyWait\r\n");
  // The recording service does not fill in the movie name, so it is set by hand; otherwise the
  // check that ReleaseMovie empties it would prove nothing.
  r.store->Live().Fields().SetText(save_record::kMovieName, 0, "bgloop");
  r.Step();
  // The first operand of PlayCutMovie moves behind the rectangle, and the rate is given in tenths,
  // so 15 becomes 1.50.
  EXPECT_EQ(r.Take(), List("StartMovie(op,10,20,300,400,1,once)",
                           "StartMovie(bgloop,0,0,800,600,0,loop)", "BuildPanel()",
                           "SetRate(2,1.50)", "TogglePause()", "ReleaseAll()", "BuildPanel()"));
  // Of the two movies only the one played once asks for mode 9; the 11 comes from KeyWait. The
  // requests are not cleared between Steps, so the next list begins with these two.
  EXPECT_EQ(r.app.game.requested, List(9, 11));
  EXPECT_EQ(U(r.store->Live().Fields().Text(save_record::kMovieName)), "");
  r.Step();  // "Movie" is four commands: stop skipping, play, wait for it, release
  EXPECT_EQ(r.app.game.requested, List(9, 11, 1, 9, 8));
  EXPECT_EQ(r.vm->LastOpcode(), 183);
  r.Step();
  // No Take followed the previous Step, so this list holds the start from that Step and the
  // release from this one.
  EXPECT_EQ(r.Take(), List("StartMovie(ed,0,0,0,0,0,once)", "ReleaseAll()", "BuildPanel()"));
}

TEST(VmServices, MessageWindowFontAndAnimationSettings) {
  VmRig r;
  r.Load(
      "FontSize 24\r\nFontChange \"ＭＳ 明朝\"\r\nFontSetName gothic\r\nFontReset\r\n"
      "MessageWindowSet 3\r\nSetMepachiTime 100 200 300\r\nAnimeFullOff\r\n"
      "AnimeMepachiOff\r\nAnimeKutiOff\r\nAntiAliasSet 1\r\nKeyWait\r\n"
      "AnimeFullOn\r\nAnimeMepachiOn\r\nAnimeKutiOn\r\nAntiAliasSet 1\r\nKeyWait\r\n");
  // Switched on beforehand so that AnimeFullOff has something to change. That switch lives in the
  // save record, while the blink and mouth options belong to the system data.
  r.store->Live().Fields().Set32(save_record::kAnimationsOn, 0, 1);
  r.Step();
  EXPECT_EQ(r.Take(), List("SetFontHeight(24)", "SetBaseFaceName(ＭＳ 明朝)", "AddFace(gothic)",
                           "ResetFontHeight()", "SetStyle(3)", "BuildPanel()",
                           "SetBlinkTiming(100,200,300)"));
  EXPECT_EQ(r.system->WindowStyle(), 3);
  EXPECT_EQ(r.store->Live().AnimationsOn(), 0);
  EXPECT_EQ(r.system->Fields().Get32(system_data::kBlinkOption), 0);
  EXPECT_EQ(r.system->Fields().Get32(system_data::kMouthOption), 0);
  EXPECT_EQ(AntiAlias(), 1);  // 24-bit output
  // The script gives AntiAliasSet the same operand both times; only the output depth differs, and
  // it is looked at when the command runs.
  r.app.depth = 16;
  r.Step();
  EXPECT_EQ(r.store->Live().AnimationsOn(), 1);
  EXPECT_EQ(r.system->Fields().Get32(system_data::kBlinkOption), 1);
  EXPECT_EQ(r.system->Fields().Get32(system_data::kMouthOption), 1);
  EXPECT_EQ(AntiAlias(), 0);  // no smoothing on 16-bit output
}

TEST(VmServices, KeyWaitsMapAndSkipStopAskTheGameScreenForModes) {
  VmRig r;
  r.Load("SkipStop\r\nKeyWaitMovie\r\nKeyWait\r\nMap 4\r\nFlagSet f1 1\r\n");
  r.Step();
  EXPECT_EQ(r.vm->LastOpcode(), 183);
  r.Step();
  EXPECT_EQ(r.vm->LastOpcode(), 184);
  r.Step();
  EXPECT_EQ(r.Local(100), 4);
  // In order: SkipStop asks for 1 and lets the script run on, KeyWaitMovie for 8, KeyWait for 11
  // and Map for 15. The last three each end a Step, which is why f1 is still 0.
  EXPECT_EQ(r.app.game.requested, List(1, 8, 11, 15));
  EXPECT_EQ(r.Local(1), 0);
}

TEST(VmServices, TheRuntimeAliasCommandAddsAnAlias) {
  // Opcode 63 is written by no keyword; a hand-made stream carries it.
  VmRig r;
  // Opcode 63 is followed by two 32-bit text indexes, low byte first: 0 for the alias "hero" and 1
  // for its target "s9".
  r.LoadPlain(HandMade({63, 0, 0, 0, 0, 1, 0, 0, 0, 184}, {"hero", "s9"}));
  r.Step();
  EXPECT_EQ(r.aliases.Count(), 1);
  // The lookup ignores case: the alias was added as "hero".
  EXPECT_EQ(U(r.aliases.LookupAlias(ByteString("HERO"))), "s9");
}

}  // namespace
}  // namespace kestra::test
