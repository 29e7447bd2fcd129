// Helpers of the script tests: compile a UTF-8 source in memory, and build expected bytes by hand.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/Encoding.h"
#include "script/AliasTable.h"
#include "script/CompileLog.h"
#include "script/ScriptCompiler.h"

namespace kestra::test {

// Little-endian bytes written the way the compiled layout documents them.
struct Bytes {
  std::vector<std::uint8_t> v;
  Bytes& u8(std::uint32_t x) {
    v.push_back(static_cast<std::uint8_t>(x));
    return *this;
  }
  Bytes& u16(std::uint32_t x) { return u8(x & 0xFF).u8((x >> 8) & 0xFF); }
  Bytes& i32(std::int64_t x) {
    auto u = static_cast<std::uint32_t>(x);
    return u16(u & 0xFFFF).u16(u >> 16);
  }
  Bytes& str(const std::string& s) {
    for (char c : s) u8(static_cast<unsigned char>(c));
    return u8(0);
  }
  Bytes& add(const Bytes& other) {
    v.insert(v.end(), other.v.begin(), other.v.end());
    return *this;
  }
};

struct Compiled {
  CompileStatus status = CompileStatus::Failed;
  std::vector<std::uint8_t> plain;
  std::vector<std::uint8_t> lineMap;
  std::string log;  // the compile log's bytes (Shift-JIS)
  std::vector<std::string> boxes;
  std::string reason;

  std::uint32_t L() const { return Get32(0); }
  std::uint32_t T() const { return Get32(4); }
  std::uint32_t Get32(std::size_t p) const {
    return plain[p] | (plain[p + 1] << 8) | (plain[p + 2] << 16) |
           (std::uint32_t{plain[p + 3]} << 24);
  }
  // The command stream without the closing end command.
  std::vector<std::uint8_t> Commands() const {
    if (plain.size() < 13) return {};
    return std::vector<std::uint8_t>(plain.begin() + 12, plain.begin() + L() - 1);
  }
};

struct CompileSetup {
  AliasTable aliases;
  CompilerEnvironment env;
};

inline std::string Sjis(const std::string& utf8) { return Utf8ToSjis(utf8); }

// Compiles the bytes of a source as they are, with an in-memory log and recorded message boxes.
inline Compiled CompileBytes(const std::string& source, CompileSetup setup = {}) {
  Compiled c;
  CompileLog log;
  setup.env.messageBox = [&c](const ByteString& text, const ByteString&) {
    c.boxes.push_back(std::string(text.View()));
  };
  ScriptCompiler compiler(setup.aliases, log, setup.env);
  c.status = compiler.CompileSource(source);
  if (c.status == CompileStatus::Ok || c.status == CompileStatus::MissingLabel)
    compiler.FinishLog();
  c.plain = compiler.Plain();
  c.lineMap = compiler.LineMap();
  c.log = log.Text();
  c.reason = compiler.FailureReason();
  return c;
}

// Compiles `utf8Source` converted to Shift-JIS.
inline Compiled CompileUtf8(const std::string& utf8Source, CompileSetup setup = {}) {
  return CompileBytes(Sjis(utf8Source), std::move(setup));
}

// The compile log's whole text for the given diagnostic lines (Shift-JIS), with or without the
// footer of a compile that reached its end.
inline std::string LogOf(std::initializer_list<std::string> sjisLines, bool footer) {
  std::string s = "\r\n" + Sjis("*** スクリプトコンパイル　エラー記録 開始 ***") + "\r\n\r\n\r\n";
  for (const std::string& l : sjisLines) s += l + "\r\n";
  if (footer) s += "\r\n\r\n" + Sjis("*** スクリプトコンパイル　エラー記録 終了 ***") + "\r\n";
  return s;
}

}  // namespace kestra::test
