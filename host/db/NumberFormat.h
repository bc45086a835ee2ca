// Picture formats of numeric fields (DisplayFormat, EditFormat), as people read numbers: "#,##0.00" gives
// 1,234,567.50. A format is one to three sections separated by ';': positive, negative (shown without a minus
// sign of its own, so "#,##0.00;(#,##0.00)" puts negatives in brackets) and zero. In a section, '0' is a digit
// always shown, '#' a digit shown when it counts, '.' the decimal point (the digit places after it fix the
// decimals: '0' always shown, '#' only when not zero), ',' anywhere in the integer part asks for thousands
// separators, text in double or single quotes and any other character stand as they are. The decimal point is
// '.', the thousands separator ','.
#pragma once

#include <cstdint>
#include <string>

namespace host {

// Whether Format is a picture format this file formats: digit places in one run in the first section (the others
// may be text alone: "#,##0;-;nil"), at most one decimal point in each, quotes closed, three sections at most.
bool IsNumberPicture(const std::string& Format);
// Value in Format (which IsNumberPicture accepts), rounded to the decimals the format shows (as printf rounds).
std::string FormatNumberPicture(const std::string& Format, double Value);
// The same for a whole number, exact over the whole 64-bit range.
std::string FormatNumberPicture(const std::string& Format, int64_t Value);
// Text of a number with its thousands separators taken out, so that it reads as a number: "1,234,567.5" gives
// "1234567.5". False when a ',' is not a thousands separator between groups of three digits ("1,5", "12,34"),
// so that a misplaced comma is refused, never read as a number ten or a hundred times off.
bool StripThousandsSeparators(const std::string& Text, std::string& Number);

} // namespace host
