// Building a save slot's caption from its record, character by character in Shift-JIS.
#include "screens/SaveSlotCaption.h"

#include <cstdio>
#include <string>

#include "platform/Encoding.h"
#include "save/SaveRecord.h"

namespace kestra {
namespace {

// The text up to its end, without a lead byte whose trail was cut off (a damaged record may
// fill its field to the last byte).
std::string_view WholeCharacters(std::string_view text) {
  std::size_t end = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t step = IsSjisLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
    if (i + step > text.size()) break;
    i += step;
    end = i;
  }
  return text.substr(0, end);
}

// Where "@n" goes in a last message: before the first "「" or "（" found by walking characters
// (a trail byte may look like the first byte of either); npos when there is none.
std::size_t SpeechStart(std::string_view text) {
  const std::string open = Utf8ToSjis("「");
  const std::string paren = Utf8ToSjis("（");
  for (std::size_t i = 0; i < text.size();) {
    if (IsSjisLeadByte(static_cast<unsigned char>(text[i]))) {
      const std::string_view c = text.substr(i, 2);
      if (c == open || c == paren) return i;
      i += 2;
    } else {
      ++i;
    }
  }
  return std::string_view::npos;
}

}  // namespace

void AppendLine(ByteString& caption, std::string_view text) {
  caption.Append("@n");
  if (!text.empty()) {
    const char c = static_cast<char>(text[0] & ~0x20);
    // "@R" puts back the style in force, which the caption never changes: a no-op here.
    if (c == 'A' || c == 'H' || c == 'C' || c == 'M' || c == 'R') caption.Append("@R");
  }
  caption.Append(text.data(), static_cast<int>(text.size()));
}

ByteString SlotCaption(int slot, const SaveRecord& record) {
  char number[16];
  std::snprintf(number, sizeof number, "%03d", slot + 1);
  ByteString caption(Utf8ToSjis("■No."));
  caption.Append(number);
  if (!record.Used()) return caption;

  char date[64];
  std::snprintf(date, sizeof date, "%04d%s%02d%s%02d%s %02d:%02d", record.Year(),
                Utf8ToSjis("年").c_str(), record.Month(), Utf8ToSjis("月").c_str(), record.Day(),
                Utf8ToSjis("日").c_str(), record.Hour(), record.Minute());
  caption.Append(Utf8ToSjis("　■").c_str());
  caption.Append(date);

  const FieldBlock f = record.Fields();
  std::string title(WholeCharacters(f.TextView(save_record::kTitle)));
  title += WholeCharacters(f.TextView(save_record::kSubtitle));
  AppendLine(caption, title);

  const std::string_view message = WholeCharacters(f.TextView(save_record::kLastMessage));
  const std::size_t speech =
      message.substr(0, 2) == "@!" ? std::string_view::npos : SpeechStart(message);
  if (speech == std::string_view::npos) {
    AppendLine(caption, message);
  } else {
    AppendLine(caption, message.substr(0, speech));
    AppendLine(caption, message.substr(speech));
  }
  return caption;
}

}  // namespace kestra
