// How the strategy language reads its text: lines with their numbers, pieces of a line with
// their columns, words compared without regard to case. Shared by the parsers of strategies
// (lab/strategy.cpp) and of families (lab/family.cpp) alone.
#pragma once

#include <cctype>
#include <charconv>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veloran::lab::language {

inline std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

inline bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// Lowercase words with runs of blanks made one, for comparing names.
inline std::string Canonical(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (IsBlank(c)) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// A piece of the text for a message: control characters made visible, a long piece cut short.
inline std::string Quoted(std::string_view text) {
  constexpr std::size_t kLongest = 40;
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size() && i < kLongest; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7f) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  if (text.size() > kLongest) out += "...";
  return out + "\"";
}

inline std::optional<int> Number(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return {};
  return value;
}

// A parameter's name: a letter, then letters, digits or underscores.
inline bool IsName(std::string_view text) {
  if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  for (char c : text) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

// The length of the name that starts text (0 when none does).
inline std::size_t NameLength(std::string_view text) {
  std::size_t n = 0;
  if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return 0;
  while (n < text.size() && (std::isalnum(static_cast<unsigned char>(text[n])) || text[n] == '_')) {
    ++n;
  }
  return n;
}

// A piece of one line, with the column where it starts.
struct Span {
  std::string_view Text;
  int Column = 1;

  Span Trimmed() const {
    std::size_t b = 0;
    std::size_t e = Text.size();
    while (b < e && IsBlank(Text[b])) ++b;
    while (e > b && IsBlank(Text[e - 1])) --e;
    return {Text.substr(b, e - b), Column + static_cast<int>(b)};
  }
  Span From(std::size_t pos) const { return {Text.substr(pos), Column + static_cast<int>(pos)}; }
  Span Upto(std::size_t pos) const { return {Text.substr(0, pos), Column}; }
  std::vector<Span> Split(char separator) const {
    std::vector<Span> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= Text.size(); ++i) {
      if (i == Text.size() || Text[i] == separator) {
        parts.push_back(Span{Text.substr(start, i - start), Column + static_cast<int>(start)});
        start = i + 1;
      }
    }
    return parts;
  }
  std::vector<Span> Words() const {
    std::vector<Span> words;
    std::size_t i = 0;
    while (i < Text.size()) {
      while (i < Text.size() && IsBlank(Text[i])) ++i;
      const std::size_t start = i;
      while (i < Text.size() && !IsBlank(Text[i])) ++i;
      if (i > start) words.push_back(From(start).Upto(i - start));
    }
    return words;
  }
  // The first word, lowercase ("" for an empty piece).
  std::string Keyword() const {
    const std::vector<Span> words = Words();
    return words.empty() ? std::string() : Lower(words.front().Text);
  }
};

// Each line of the text that holds more than a comment, trimmed, with its number (from 1);
// columns count from the start of the line. A byte-order mark some editors put first says only
// that the text is UTF-8.
inline void ForEachLine(std::string_view text, const std::function<void(int, Span)>& line) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  int number = 0;
  for (const Span& raw : Span{text, 1}.Split('\n')) {
    ++number;
    Span piece{raw.Text, 1};
    const std::size_t hash = piece.Text.find('#');
    if (hash != std::string_view::npos) piece = piece.Upto(hash);
    piece = piece.Trimmed();
    if (!piece.Text.empty()) line(number, piece);
  }
}

}  // namespace veloran::lab::language
