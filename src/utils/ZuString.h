#pragma once
// Text helpers used everywhere numbers travel as decimal text (files, the configuration,
// requests). Byte strings throughout; nothing depends on the C locale.
#include <string>
#include <vector>

// The decimal text of a signed number.
std::string ZuStringConvert(long n);

// The leading optional sign and decimal digits after leading white space; the rest is
// ignored; 0 for an empty text or no digits. Out-of-range numbers saturate.
long ZuStringToLong(const std::string& text);
// The same for a leading decimal number (digits, optional fraction, optional exponent).
double ZuStringToDouble(const std::string& text);

// The pieces between separators in order: empty pieces between two separators are kept, a
// trailing empty piece is dropped, an empty text gives no pieces.
std::vector<std::string> ZuStringSplit(const std::string& text, char separator);
std::vector<std::string> ZuStringSplit(const std::string& text, const std::string& separator);
// The pieces of a comma split, each read with ZuStringToLong.
std::vector<long> ZuStringToLongArray(const std::string& text);

// Replaces every occurrence in place, left to right, continuing after each inserted text;
// true when anything was replaced. An empty `from` replaces nothing.
bool ZuStringReplace(std::string& text, const std::string& from, const std::string& to);
// Non-overlapping occurrences; 0 for an empty `sub`.
int ZuStringCountOccurences(const std::string& text, const std::string& sub);
// The text with its first character upper-cased (ASCII letters only: texts are UTF-8).
std::string ZuStringCapitalizeFirst(const std::string& text);

// The text as a query value: ASCII letters, digits, "-", "_" and "." stay, every other
// byte becomes "%" and two upper-case hex digits (so "&", "=", "#", spaces and UTF-8
// cannot split or end the value).
std::string ZuStringUrlEncode(const std::string& text);
