// The texts of the compile log, the alias list and the compiler's message boxes.
#include "script/CompileDiagnostics.h"

#include <string>

#include "platform/Encoding.h"

namespace kestra::diag {

// Builds the wording of the compilers' findings and hands each back as a new ByteString, leaving
// the logging to the caller. Fixed messages go straight through Sjis, while those that name
// something from the script pass it through Quote, which converts only the wording around it.
// Nothing is kept between calls, so they can come in any order. Line breaks inside a message are
// written as CRLF in the literal, and texts that open with "WARNING : " carry that prefix in the
// literal too.
ByteString Sjis(std::string_view utf8) { return ByteString(Utf8ToSjis(utf8)); }

namespace {

// `text` goes in byte for byte and must already be Shift-JIS, as script tokens are; passing it
// through Sjis would read it as UTF-8 and garble Japanese names.
ByteString Quote(std::string_view before, const ByteString& text, std::string_view after) {
  ByteString s = Sjis(before);
  s += text;
  s += Sjis(after);
  return s;
}

}  // namespace

ByteString LineSuffix(int zeroBasedLine) {
  ByteString s("(Line:");
  s.AppendInt(static_cast<long>(zeroBasedLine) + 1);
  s.AppendChar(')');
  return s;
}

ByteString LogHeader() { return Sjis("*** スクリプトコンパイル　エラー記録 開始 ***"); }
ByteString LogFooter() { return Sjis("*** スクリプトコンパイル　エラー記録 終了 ***"); }
ByteString AliasLogHeader() { return Sjis("*** alias できる文字列リスト ***"); }

ByteString TokenOverflow(const ByteString& token) {
  return Quote("「 ", token,
               " 」を検索してください。　--- \"を囲み忘れている可能性があります。"
               "バッファオーバーフローのため強制終了します。 ---");
}

ByteString FlagStatement() {
  return Sjis(
      "「Flag」命令は実装していません。\r\n「Alias」命令で置き換えをお願いします。　どうしても"
      "「Flag」命令が必要だとしても、「Alias」を使用してください\r\n\r\n予想でしかないですが、"
      "「Flag」命令で使用するフラグ番号を指定しない場合、スクリプトでは、バグになり得る可能性が"
      "高いと思われるからです。\r\nそのため、コンパイル処理はここで終了します。");
}

// The switch has no default, so a compiler can warn when a new enumerator lacks a text. None
// breaks out to the empty string at the end.
ByteString NotProvided(NotProvidedText which) {
  switch (which) {
    case NotProvidedText::FlagMul:
      return Sjis(
          "「FlagMul」「FMul」命令は実装していません。\r\n「FAdd」命令などで代用してください。"
          "どうしても必要ならプログラマに連絡お願いします。");
    case NotProvidedText::FlagDiv:
      return Sjis(
          "「FlagDiv」「FDiv」命令は実装していません。\r\n「FSub」命令などで代用してください。"
          "どうしても必要ならプログラマに連絡お願いします。");
    case NotProvidedText::FlagExc:
      return Sjis(
          "「FlagExc」「FExc」命令は実装していません。\r\n「FSub」命令などで代用してください。"
          "どうしても必要ならプログラマに連絡お願いします。");
    case NotProvidedText::FlagRnd:
      return Sjis(
          "「FlagRnd」「FRnd」命令は実装していません。\r\nどうしても必要ならプログラマに"
          "連絡お願いします。");
    case NotProvidedText::JumpSub:
      return Sjis(
          "「JS??」系の命令は実装していません。\r\n通常のジャンプ命令、IF等で代用お願いします。"
          "どうしても必要ならプログラマに連絡お願いします。");
    case NotProvidedText::None:
      break;
  }
  return ByteString();
}

// The quoted text is whatever the caller was parsing: ReadNumber passes the token itself,
// WriteFlagOrInt and WriteValue the text after alias lookup.
ByteString NotANumber(const ByteString& token) {
  return Quote("「", token,
               "」を検索してください。　--- 数値を指定する所に、それ以外の文字が使用されている"
               "可能性があります。 ---");
}

// Callers pass the token as it was before alias lookup, because the message asks the author to
// search the script for it.
ByteString BadFlagName(const ByteString& token) {
  return Quote("「", token, "」を検索してください。　--- フラグの指定に誤りがあります。 ---");
}

// Put together by hand because Quote takes text, not a number. Callers pass the number before it
// is cut to 16 bits, so f70000 is reported as 70000 and not as the 4464 that would be stored.
ByteString FlagOutOfRange(long number) {
  ByteString s = Sjis("フラグ番号「");
  s.AppendInt(number);
  s += Sjis("」が指定されています。 --- フラグ番号は「0-399」が有効です。 ---");
  return s;
}

// WriteStringFlag reports this for anything but s or S followed by digits alone: "s12" passes, "s"
// and "s1a" do not.
ByteString NotAStringFlag(const ByteString& token) {
  return Quote("「", token,
               "」を検索してください。　--- 文字列フラグ以外が使用されている可能性があります。"
               " ---");
}

ByteString PictureMissing(const ByteString& name) {
  return Quote("画像ファイル「", name, "」は存在しません。");
}

ByteString PictureUnused(const ByteString& name) {
  return Quote("画像ファイル「", name, "」は、スクリプト内で使用されていません。");
}

ByteString MissingEndif() {
  return Sjis("「endif」が存在しないため、「if」の終了が判別できません。");
}

ByteString MissingEndselect() {
  return Sjis("「endselect」が存在しないため、「select」の終了が判別できません。");
}

ByteString SelectPrintWithoutEnd(const ByteString& token) {
  return Quote("「", token,
               "」が意味のある情報かわかりませんが、できるなら検索してみてください。　--- "
               "選択肢(SP命令)で end を入れ忘れている可能性があります。 ---");
}

ByteString SelectCountMismatch() {
  return Sjis(
      "WARNING : Select文で、指定された選択肢の個数と、実際のcaseの数が一致していません。"
      "「Select」を検索して調査してください。「case」の数を基準にしたので、動作には影響有りません"
      "。");
}

// This one quotes the replacement, since two different names lead to the same flag. AliasSameName
// covers the reverse, one name registered twice, and quotes the name.
ByteString AliasSameFlag(const ByteString& replacement) {
  return Quote("WARNING : 別名で同一のフラグ「", replacement,
               "」が、Alias命令で登録されています。通常に動作しますが、特殊な場合を除き、"
               "混乱を招くおそれがありますので、やらないほうが無難です。");
}

ByteString AliasSameName(const ByteString& name) {
  return Quote("WARNING : 同一のAlias名「", name,
               "」が登録されています。通常に動作しますが、先に登録した方が優先されます。"
               "同一名の２回目以降は検索されることがないので、やる意味がありません。");
}

ByteString MissingLabel(const ByteString& name) {
  return Quote("飛び先ラベル「", name, "」が発見できませんでした。");
}

ByteString ScriptMessageCaption() { return Sjis("スクリプトメッセージ"); }

// The limit is not in the text; Dispatch gives it, 3999 labels, in the reason it passes to Fail.
ByteString TooManyLabels() {
  return Sjis(
      "登録できるラベル数に限界がきてしまいました。\r\nプログラムに変更を加える必要があると"
      "思われるので、連絡ください。");
}

ByteString TooManyJumps() {
  return Sjis(
      "登録できるジャンプラベル数に限界がきてしまいました。\r\nプログラムに変更を加える必要が"
      "あると思われるので、連絡ください。");
}

ByteString TooManyTexts() {
  return Sjis(
      "登録できるテキスト数に限界がきてしまいました。\r\nプログラムに変更を加える必要があると"
      "思われるので、連絡ください。");
}

ByteString CgFolderMissing() { return Sjis("CGフォルダが存在しない"); }
ByteString OutOfMemory() { return Sjis("メモリ確保に失敗しました"); }

ByteString AliasConvertError(const ByteString& name) {
  return Quote("「", name,
               "」を検索してください。\r\nAlias変換エラーが発生しています。\r\n\r\n"
               "スクリプタ、プログラマへの連絡が必要です。");
}

ByteString TooManyMonitorLines() {
  return Sjis(
      "デバッグ用のシナリオを保持する領域の限界を超えました。\r\nプログラマに連絡ください。");
}

ByteString BadOperator(const ByteString& token) {
  return Quote("「", token,
               "」を検索してください。　--- 比較演算子に誤りがあります。"
               "（==、!=、<、>、<=、>=）が使用できます。 ---");
}

ByteString ElseWithoutIf() {
  return Sjis("「else」に対応する「if」が存在しません。「if」を入れ忘れている可能性があります。");
}

ByteString EndifWithoutIf() {
  return Sjis("「endif」に対応する「if」が存在しません。「if」を入れ忘れている可能性があります。");
}

// The limit of 19 is spelled out in the literal, so a change to the compiler's nesting limit must
// be made here as well. The same goes for the six in TooManyCases and TooManyChoices.
ByteString IfTooDeep() {
  return Sjis("「if」の入れ子が深すぎます。同時に開いておける「if」は19個までです。");
}

ByteString NestedSelect() {
  return Sjis(
      "「Select」の中に「Select」が書かれています。「endselect」を入れ忘れている可能性があります。"
      "「Select」は入れ子にできません。");
}

ByteString TooManyCases() {
  return Sjis("「Select」の「case」が多すぎます。選択肢は６個までです。");
}

ByteString TooManyChoices() {
  return Sjis("「SelectPrint」の選択肢が多すぎます。選択肢は６個までです。");
}

ByteString NotSupported(const ByteString& keyword) {
  return Quote("「", keyword, "」命令は実装していません。使用しないでください。");
}

// WriteValue reports this when a destination, after alias lookup, starts with neither f nor g in
// either case; it has written no byte of that operand by then.
ByteString LiteralDestination(const ByteString& token) {
  return Quote("「", token,
               "」を検索してください。　--- 代入先にはフラグ(f、g)を指定してください。 ---");
}

// Only a warning: WriteExtDestination goes on to write the flag with its own tag. With c12 as
// destination the author is told that local flag 12 receives the result.
ByteString CgReplayDestination(const ByteString& token) {
  return Quote("WARNING : 「", token,
               "」を検索してください。　--- CGフラグ・回想フラグ(c、v)には代入できません。"
               "同じ番号のローカルフラグ(f)に書き込まれます。 ---");
}

// Rebuilds the condition with single spaces, whatever the spacing in the script: f1, == and 5
// become "if f1 == 5". The three parts are appended raw because, like other tokens, they must
// already be Shift-JIS.
ByteString IfWithoutParentheses(const ByteString& left, const ByteString& op,
                                const ByteString& right) {
  ByteString condition("if ");
  condition += left;
  condition.AppendChar(' ');
  condition += op;
  condition.AppendChar(' ');
  condition += right;
  return Quote("WARNING : 「", condition,
               "」を検索してください。　--- 拡張命令セットの「if」は条件を「(」「)」で囲んで"
               "ください。囲まないと、条件の最初と最後の１文字が読み飛ばされ、意図と違う比較に"
               "なります。 ---");
}

ByteString ByteOrderMark() {
  return Sjis(
      "WARNING : ファイルの先頭にUTF-8のBOMがあります。読み飛ばしました。"
      "スクリプトはShift-JISで保存してください。");
}

ByteString CrOnlyLines() {
  return Sjis(
      "WARNING : 改行コードがCRだけになっています。CRを改行として読み込みました。"
      "改行コードはCR+LFで保存してください。");
}

ByteString UnclosedQuote() {
  return Sjis(
      "WARNING : \"で始まる文字列が、ファイルの終わりまで閉じられていません。"
      "\"を囲み忘れている可能性があります。");
}

// Quotes the label's name only; the text tells the author that jumps go to the first label
// registered under it.
ByteString DuplicateLabel(const ByteString& name) {
  return Quote("WARNING : 同一のラベル名「", name,
               "」が登録されています。通常に動作しますが、先に登録した方が優先されます。"
               "２回目以降のラベルに飛ぶことはできません。");
}

ByteString CommandsFull() {
  return Sjis("コンパイル結果が大きすぎます。スクリプトを分割してください。");
}

ByteString SaveFailed(const ByteString& name) {
  return Quote("ファイル「", name, "」を書き込めませんでした。");
}

}  // namespace kestra::diag
