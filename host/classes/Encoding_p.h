// Private helpers of the component streams: text encodings and the host's 10-byte float.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host::enc {

// Decodes UTF-8; a byte that starts no valid sequence is taken as a single Windows-1252 character.
std::vector<uint32_t> DecodeUtf8Lenient(std::string_view s);
// True when s is valid UTF-8 and holds at least one non-ASCII character.
bool IsNonAsciiUtf8(std::string_view s);
// Single-byte form of a string, as the host writes short and long strings: Windows-1252 bytes. Returns false when
// some character has no single-byte form, or when the bytes would read back as UTF-8 (so the reader would
// misread them); the writer then uses a wide string value.
bool ToSingleByte(std::string_view utf8, std::string& bytes);
// Reads the bytes of a short or long string: UTF-8 when they are valid UTF-8, else Windows-1252.
std::string FromSingleByte(std::string_view bytes);
// UTF-16 (little-endian code units) to UTF-8; lone surrogates become U+FFFD.
std::string FromUtf16(const std::vector<uint16_t>& units);
std::vector<uint16_t> ToUtf16(std::string_view utf8);

// The host's 10-byte float (x87 extended, little-endian) from and to a double.
void DoubleToExtended(double v, uint8_t out[10]);
double ExtendedToDouble(const uint8_t in[10]);

} // namespace host::enc
