// inputs_harness.cpp - the harnesses of the readers of outside bytes: the terminal's
// bytes to keys, and the driver file (see harness.h).
#include <cstring>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "bgi/driverfile.h"
#include "fuzz/harness.h"
#include "pc/tty/tty.h"

namespace fuzzing {
namespace {

std::string Show(const std::vector<pc::Key>& keys) {
  std::string s;
  for (const pc::Key& k : keys)
    s += k.ascii != 0 ? std::to_string(k.ascii) + " " : "0:" + std::to_string(k.scan) + " ";
  return s;
}

std::string Printable(std::string_view bytes) {
  std::string s;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7f && b != '\\') {
      s += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", b);
      s += hex;
    }
  }
  return s;
}

// The keys of `stream` fed in the given reads; "" in `err` unless a property broke.
std::string DecodeInReads(std::string_view stream, const std::vector<std::size_t>& cuts, bool owed,
                          std::string& err) {
  pc::tty::KeyDecoder d(true);
  if (owed) d.ExpectAnswer("\x1b[?", 'c');
  std::vector<pc::Key> keys;
  std::size_t from = 0;
  const auto drain = [&] {
    while (const auto k = d.Next()) keys.push_back(*k);
  };
  for (std::size_t i = 0; i <= cuts.size(); ++i) {
    const std::size_t to = i < cuts.size() ? cuts[i] : stream.size();
    d.Feed(stream.substr(from, to - from));
    from = to;
    drain();
    if (d.Held() > 2 + pc::tty::KeyDecoder::kLongestKeySequence && err.empty())
      err = std::to_string(d.Held()) + " bytes held back after a read";
  }
  d.Flush();
  drain();
  if (!d.Empty() && err.empty()) err = "bytes left after the flush";
  if (d.Incomplete() != pc::tty::KeyDecoder::Wait::kNothing && err.empty())
    err = "still waiting after the flush";
  return Show(keys);
}

}  // namespace

std::string RunKeyDecoder(std::span<const std::uint8_t> input) {
  // Byte 0: bit 7 an answer owed, bits 0-2 the number of cuts; then one byte per cut
  // (how far the next read reaches); the rest is what the terminal sent.
  if (input.empty()) return {};
  const bool owed = (input[0] & 0x80) != 0;
  const std::size_t ncuts = std::min<std::size_t>(input[0] & 7, input.size() - 1);
  const std::string_view stream(reinterpret_cast<const char*>(input.data()) + 1 + ncuts,
                                input.size() - 1 - ncuts);
  std::vector<std::size_t> cuts;
  std::size_t at = 0;
  for (std::size_t i = 0; i < ncuts; ++i) {
    at = std::min(stream.size(), at + input[1 + i]);
    cuts.push_back(at);
  }
  std::vector<std::size_t> every;
  for (std::size_t i = 1; i < stream.size(); ++i) every.push_back(i);

  std::string err;
  const std::string once = DecodeInReads(stream, {}, owed, err);
  const std::string cut = DecodeInReads(stream, cuts, owed, err);
  const std::string bytewise = DecodeInReads(stream, every, owed, err);
  if (err.empty() && cut != once) err = "cut into reads: " + cut;
  if (err.empty() && bytewise != once) err = "a byte a read: " + bytewise;
  if (!err.empty()) {
    // Built up by appending: g++ 12 at -O3 warns falsely (-Wrestrict) on "..." + a temporary.
    std::string why = "\"";
    why += Printable(stream);
    why += "\" gives ";
    why += once;
    why += "in one read; ";
    why += err;
    err = std::move(why);
  }

  // Untranslated (a pipe), every byte is its own key.
  pc::tty::KeyDecoder pipe(false);
  pipe.Feed(stream);
  std::size_t n = 0;
  while (const auto k = pipe.Next()) {
    if (err.empty() && (n >= stream.size() || k->ascii != static_cast<unsigned char>(stream[n])))
      err = "a pipe's byte " + std::to_string(n) + " read otherwise";
    ++n;
  }
  if (err.empty() && n != stream.size()) err = "a pipe's bytes lost";
  return err;
}

std::string RunDriverFile(std::span<const std::uint8_t> input) {
  namespace df = bgi::driverfile;
  // As an image: accepted exactly when it is one a font encodes to; a refused one leaves
  // the font as it was.
  df::GlyphRows font;
  for (auto& glyph : font) glyph.fill(0xa5);
  const df::GlyphRows before = font;
  const df::Fault fault = df::Decode(input, font);
  if (fault == df::Fault::kNone) {
    if (df::Encode(font) != std::vector<std::uint8_t>(input.begin(), input.end()))
      return "an accepted image is not what its font encodes to";
  } else {
    if (font != before)
      return std::string("a refused image changed the font: ") + df::Describe(fault);
    if (input.size() == df::kFileBytes && fault == df::Fault::kWrongSize)
      return "an image of the right size refused for its size";
  }
  // As the font's text: parsed whole or refused with the line that is wrong; what
  // parses survives the file.
  df::GlyphRows parsed{};
  std::string error;
  const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
  if (df::ParseFontText(text, parsed, error)) {
    df::GlyphRows back{};
    if (df::Decode(df::Encode(parsed), back) != df::Fault::kNone || back != parsed)
      return "a parsed font does not survive its own file";
  } else if (error.rfind("line ", 0) != 0) {
    return "a refusal that names no line: " + error;
  }
  return {};
}

}  // namespace fuzzing
