// UTF-8 text helpers: the engine keeps every text as UTF-8 and counts characters, not bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Number of Unicode characters (code points) in a UTF-8 text.
std::size_t Utf8Length(std::string_view Text);

// The first MaxChars characters of Text, never splitting a character.
std::string Utf8Left(std::string_view Text, std::size_t MaxChars);
