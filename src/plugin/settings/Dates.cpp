/*
 * Turns PDF date strings into text for display, formats short dates after the locale, and supplies
 * the current local time as nine small numbers. PdfDateToText finds the date with a shared
 * compiled pattern, cuts out its fields by position, and joins FormatShortDate's result to a time
 * from strftime. FormatShortDate takes its pattern from LocaleShortDatePattern unless the caller
 * passes one. The matcher keeps the place of its last match, so that offset has to be read before
 * anything else matches with it.
 */
#include "settings/Dates.h"

#include "docmodel/RegularExpression.h"

#include <langinfo.h>
#include <chrono>
#include <ctime>

namespace {

// Finds "D:" and fourteen digits; compiled once, the pattern never changes.
CRegularExpression& PdfDatePattern() {
  static CRegularExpression pattern;
  // The static initialiser runs Compile on the first call only; the flag's value is not used.
  static const bool compiled = pattern.Compile("D:\\d{14}", 0);
  (void)compiled;
  return pattern;
}

int Digits(std::string_view text, std::size_t pos, std::size_t count) {
  // Does no checking: the range must lie inside the text and hold decimal digits, which a match of
  // the pattern ensures. "07" gives 0 * 10 + 0, then 0 * 10 + 7 = 7.
  int value = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

int InRangeOr(int value, int low, int high, int fallback) {
  return value < low || value > high ? fallback : value;
}

// "%02d": at least two digits.
std::string TwoDigits(int value) {
  std::string digits = std::to_string(value);
  return value >= 0 && digits.size() < 2 ? "0" + digits : digits;
}

// "%04d": at least four digits.
std::string FourDigits(int value) {
  std::string digits = std::to_string(value);
  return value >= 0 && digits.size() < 4 ? std::string(4 - digits.size(), '0') + digits : digits;
}

}  // namespace

bool IsPdfDate(std::string_view text) {
  return PdfDatePattern().Match(text);
}

bool PdfDateToText(std::string_view pdfDate, std::string& text) {
  text.clear();
  CRegularExpression& pattern = PdfDatePattern();
  if (!pattern.Match(pdfDate)) {
    return false;
  }
  // Fields sit at fixed places after "D:"; read them where the date was found so
  // that a date preceded by other text is not read from the wrong characters.
  const std::string_view date = pdfDate.substr(pattern.MatchOffset());
  // Offsets count from the "D": in "D:20240229134501" the year 2024 is at 2, month 02 at 6, day 29
  // at 8, hour 13 at 10, minute 45 at 12 and second 01 at 14.
  const int year = Digits(date, 2, 4);
  const int month = InRangeOr(Digits(date, 6, 2), 1, 12, 1);
  const int day = InRangeOr(Digits(date, 8, 2), 1, 31, 1);
  const int hour = InRangeOr(Digits(date, 10, 2), 0, 23, 0);
  const int minute = InRangeOr(Digits(date, 12, 2), 0, 59, 0);
  const int second = InRangeOr(Digits(date, 14, 2), 0, 59, 0);

  if (year < 1900) {
    // This form takes neither order nor padding from the locale: 4 July 1850, 09:05:03 reads
    // "7/4/1850 9:5:3".
    text = std::to_string(month) + "/" + std::to_string(day) + "/" + std::to_string(year) + " " + std::to_string(hour) +
           ":" + std::to_string(minute) + ":" + std::to_string(second);
    return true;
  }

  text = FormatShortDate(year, month, day) + " ";
  const std::chrono::year_month_day ymd{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                        std::chrono::day{static_cast<unsigned>(day)}};
  // The range checks above let 30 February through, as they look at each field alone; this one
  // knows month lengths and leap years.
  if (!ymd.ok()) {
    text += "Invalid DateTime";
    return true;
  }
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  char buffer[128];
  // strftime returns 0 when the result does not fit, and then nothing is appended.
  const std::size_t n = std::strftime(buffer, sizeof buffer, "%X", &tm);
  text.append(buffer, n);
  return true;
}

std::string LocaleShortDatePattern() {
  const char* format = nl_langinfo(D_FMT);
  std::string pattern;
  for (const char* p = format; p != nullptr && *p != '\0'; ++p) {
    if (*p != '%') {
      pattern += *p;
      continue;
    }
    // Steps from the '%' to what follows it. "%m/%d/%y" comes out as "MM/dd/yyyy"; two-digit years
    // are widened too.
    ++p;
    // Skip glibc's flag and width modifiers ("%-d", "%Ey").
    while (*p == '-' || *p == '_' || *p == '0' || *p == '^' || *p == '#' || *p == 'E' || *p == 'O') {
      ++p;
    }
    switch (*p) {
      case 'm':
        pattern += "MM";
        break;
      case 'd':
      case 'e':
        pattern += "dd";
        break;
      case 'y':
      case 'Y':
        pattern += "yyyy";
        break;
      case 'D':
        pattern += "MM/dd/yyyy";
        break;
      case 'F':
        pattern += "yyyy-MM-dd";
        break;
      case '%':
        pattern += '%';
        break;
      case '\0':
        // A lone '%' at the end must return here, since the loop's ++p would step past the
        // terminator.
        return pattern;
      default:
        break;  // names of months and days have no place in a numeric short date
    }
  }
  return pattern;
}

std::string FormatShortDate(int year, int month, int day, std::string_view pattern) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size();) {
    const char c = pattern[i];
    if (c == 'M' || c == 'd' || c == 'y') {
      // Takes the whole run at once, so its length does not matter: "M/d/yy" and "MM/dd/yyyy" both
      // turn 9 February 2024 into "02/09/2024".
      while (i < pattern.size() && pattern[i] == c) {
        ++i;
      }
      out += c == 'M' ? TwoDigits(month) : c == 'd' ? TwoDigits(day) : std::to_string(year);
      continue;
    }
    out += c;
    ++i;
  }
  if (out.empty()) {
    out = TwoDigits(month) + "/" + TwoDigits(day) + "/" + FourDigits(year);
  }
  return out;
}

std::string FormatShortDate(int year, int month, int day) {
  return FormatShortDate(year, month, day, LocaleShortDatePattern());
}

CurrentTimeRecord CurrentTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr) {
    return {0, 0, 0, -1, -1, -1, 0, 0, 0};
  }
  const auto day = static_cast<std::int16_t>(local.tm_mday);
  // tm counts years from 1900 and months from 0, hence the two additions.
  return {static_cast<std::int16_t>(local.tm_year + 1900),
          static_cast<std::int16_t>(local.tm_mon + 1),
          day,
          static_cast<std::int16_t>(local.tm_hour),
          static_cast<std::int16_t>(local.tm_min),
          static_cast<std::int16_t>(local.tm_sec),
          0,
          day,
          0};
}
