#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// True when the text holds "D:" followed by fourteen decimal digits anywhere.
bool IsPdfDate(std::string_view text);

// Turns a PDF date ("D:YYYYMMDDHHmmSS...") into display text: the locale's short
// date, a space and the locale's time. Out-of-range fields fall back (month and
// day to 1, hour, minute and second to 0); a date that does not exist (30
// February) keeps its date and shows "Invalid DateTime" as its time; years before
// 1900 read "M/D/YYYY h:m:s". The time zone is not read. False when the text is
// not a PDF date.
bool PdfDateToText(std::string_view pdfDate, std::string& text);

// The locale's short-date pattern in the form FormatShortDate expects ("MM/dd/yyyy":
// runs of M, d and y stand for month, day and year), or empty when the locale has none.
std::string LocaleShortDatePattern();

// Formats a date with `pattern`: every run of "M" becomes the month as two digits,
// every run of "d" the day as two digits, every run of "y" the full year; other
// characters are copied. An empty pattern or result gives "MM/DD/YYYY".
std::string FormatShortDate(int year, int month, int day, std::string_view pattern);
// The same with the locale's pattern.
std::string FormatShortDate(int year, int month, int day);

// The time handed to the host for creation dates: year, month (1-12), day, hour,
// minute, second (the last three -1 when the local time is unknown), 0, the day
// again, 0.
using CurrentTimeRecord = std::array<std::int16_t, 9>;
CurrentTimeRecord CurrentTime();
