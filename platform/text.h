// GBK (code page 936) text: conversion to and from UTF-8, and splitting into
// characters. The system's texts are held as GBK bytes in std::string;
// UTF-8 is used only at the edges (drawing, file names, message boxes).
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The result of a conversion. Input that cannot be converted is never dropped
// silently: each bad character is replaced (U+FFFD towards UTF-8, "?" towards
// GBK), the rest is converted, and `exact` is false.
struct TextConversion {
    std::string text;
    bool exact = true;
};

// GBK to UTF-8. A byte of 0x80 or more with a byte after it that does not
// form a GBK character, and a lone lead byte at the end, each become one U+FFFD.
TextConversion ConvertGbkToUtf8(std::string_view gbk);

// UTF-8 to GBK. A character that GBK lacks, and each byte of invalid UTF-8,
// becomes "?".
TextConversion ConvertUtf8ToGbk(std::string_view utf8);

// The same, for callers that take the replacement form as it is.
std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);

// A UTF-8 source literal as GBK bytes: Gbk(u8"警告").
std::string Gbk(std::u8string_view literal);

// Length in bytes of the character at `pos`: 2 when its byte is 0x80 or more
// and a byte follows, else 1. `pos` must lie inside the text.
std::size_t GbkCharSize(std::string_view gbk, std::size_t pos);

// Length in bytes of the character at `pos` under GBK's own ranges: 2 when its
// byte is a lead byte (0x81-0xFE) and the next is a trail byte (0x40-0xFE,
// not 0x7F), else 1. Files use this rule, so that a lead byte never takes a
// line end or a separator with it. `pos` must lie inside the text.
std::size_t ValidGbkCharSize(std::string_view gbk, std::size_t pos);

// True when the character at `pos` is a single-byte character.
inline bool IsSingleByteAt(std::string_view gbk, std::size_t pos) {
    return GbkCharSize(gbk, pos) == 1;
}

// The characters of the text in order, each one or two bytes; a lead byte at
// the very end is a character of its own.
std::vector<std::string_view> SplitGbkChars(std::string_view gbk);
