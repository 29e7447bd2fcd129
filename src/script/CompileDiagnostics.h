// Every finding the script and define compilers report, as the exact Shift-JIS text the log holds.
#pragma once

#include <string_view>

#include "res/ByteString.h"
#include "script/OpcodeTable.h"

namespace kestra::diag {

// The text is written in UTF-8 here for readability and converted once to Shift-JIS (CP932).
ByteString Sjis(std::string_view utf8);

// "(Line:N)" with N the one-based line.
ByteString LineSuffix(int zeroBasedLine);

ByteString LogHeader();
ByteString LogFooter();
ByteString AliasLogHeader();

ByteString TokenOverflow(const ByteString& token);
ByteString FlagStatement();
ByteString NotProvided(NotProvidedText which);
ByteString NotANumber(const ByteString& token);
ByteString BadFlagName(const ByteString& token);
ByteString FlagOutOfRange(long number);
ByteString NotAStringFlag(const ByteString& token);
ByteString PictureMissing(const ByteString& name);
ByteString PictureUnused(const ByteString& name);
ByteString MissingEndif();
ByteString MissingEndselect();
ByteString SelectPrintWithoutEnd(const ByteString& token);
ByteString SelectCountMismatch();
ByteString AliasSameFlag(const ByteString& replacement);
ByteString AliasSameName(const ByteString& name);
ByteString MissingLabel(const ByteString& name);

// Message boxes.
ByteString ScriptMessageCaption();
ByteString TooManyLabels();
ByteString TooManyJumps();
ByteString TooManyTexts();
ByteString CgFolderMissing();
ByteString OutOfMemory();
ByteString AliasConvertError(const ByteString& name);
ByteString TooManyMonitorLines();

// Our own refusals of input that would otherwise produce an unreadable command stream.
ByteString BadOperator(const ByteString& token);
ByteString ElseWithoutIf();
ByteString EndifWithoutIf();
ByteString IfTooDeep();
ByteString NestedSelect();
ByteString TooManyCases();
ByteString TooManyChoices();
ByteString NotSupported(const ByteString& keyword);
ByteString LiteralDestination(const ByteString& token);
ByteString CgReplayDestination(const ByteString& token);
ByteString IfWithoutParentheses(const ByteString& left, const ByteString& op,
                                const ByteString& right);
ByteString ByteOrderMark();
ByteString CrOnlyLines();
ByteString UnclosedQuote();
ByteString DuplicateLabel(const ByteString& name);
ByteString CommandsFull();
ByteString SaveFailed(const ByteString& name);

}  // namespace kestra::diag
