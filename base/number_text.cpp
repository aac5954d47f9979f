/*
 * Converts between doubles and the number texts the program reads and writes. GeneralNumberText
 * writes at most 15 significant digits, either plain or with an E exponent. FixedDecimals and
 * FormatFloat give fixed notation, the latter inside a printf-like template holding one %f.
 * ParseNumber accepts only plain decimal texts with an optional sign and exponent, reads underflow
 * as zero and overflow as no value; ParseFloat narrows that result through ToSingle, and
 * ParseInteger reads a decimal int.
 */
#include "base/number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace qvr {

namespace {

// Strips the six blank characters from both ends; an all-blank text becomes empty.
std::string_view TrimBlanks(std::string_view text) {
    const auto isBlank = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
    };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Fixed notation with `decimals` digits after the point.
std::string FixedText(double value, int decimals) {
    std::array<char, 400> buf{};
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value,
                                   std::chars_format::fixed, decimals);
    // to_chars fails here only when the text does not fit the buffer; the caller then gets NAN.
    if (res.ec != std::errc()) return "NAN";
    return std::string(buf.data(), res.ptr);
}

} // namespace

std::string GeneralNumberText(double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    // Negative zero compares equal to zero and is written as "0" without a sign.
    if (value == 0.0) return "0";
    // Rounded to 15 digits the largest doubles would read back as beyond
    // double range; they take the largest 15-digit text that reads back.
    constexpr double kLargestText = 1.79769313486231E308;
    if (std::fabs(value) > kLargestText)
        return value < 0 ? "-1.79769313486231E308" : "1.79769313486231E308";

    // d.dddddddddddddde±XX: the 15 significant digits and the decimal exponent.
    std::array<char, 64> buf{};
    // Precision 14 in scientific form gives 15 significant digits after rounding: 0.1 becomes
    // "1.00000000000000e-01".
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value,
                                   std::chars_format::scientific, 14);
    const std::string_view sci(buf.data(), static_cast<std::size_t>(res.ptr - buf.data()));
    const std::size_t ePos = sci.find('e');
    const bool negative = sci.front() == '-';
    std::string digits;
    // Keeps the digits alone, dropping the sign and the point: "100000000000000" for 0.1.
    for (char c : sci.substr(0, ePos))
        if (c >= '0' && c <= '9') digits += c;
    // The exponent text after 'e', such as "-01", reads as -1.
    const int exponent = std::atoi(std::string(sci.substr(ePos + 1)).c_str());
    // Trailing zeros go but one digit always stays: "100000000000000" becomes "1".
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out = negative ? "-" : "";
    // Plain notation for exponents -4 to 14. For 0.1 (exponent -1) this gives "0." plus no zeros
    // plus "1"; for 0.00012 (exponent -4) it gives "0.000" plus "12".
    if (exponent >= -4 && exponent < 15) {
        if (exponent < 0) {
            out += "0.";
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += digits;
        } else {
            // The first exponent+1 digits form the integer part: 1234.5 has digits "12345" and
            // exponent 3, so "1234.5". 1e5 has digit "1" and exponent 5, so it is padded to
            // "100000".
            const auto intLen = static_cast<std::size_t>(exponent) + 1;
            if (digits.size() <= intLen) {
                out += digits;
                out.append(intLen - digits.size(), '0');
            } else {
                out += digits.substr(0, intLen);
                out += '.';
                out += digits.substr(intLen);
            }
        }
    } else {
        // E notation with a point only when more than one digit is left: 1.5e20 gives "1.5E20" and
        // 1e-5 gives "1E-5".
        out += digits.front();
        if (digits.size() > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'E';
        out += std::to_string(exponent);
    }
    return out;
}

std::string FixedDecimals(double value, int decimals) {
    // Decimals are clamped to 0..15, so a negative count gives a whole number.
    std::string text = FixedText(value, std::clamp(decimals, 0, 15));
    // A negative value that rounds to all zeros loses its sign: -0.001 with 2 decimals gives
    // "0.00", not "-0.00".
    if (!text.empty() && text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos)
        text.erase(0, 1);
    return text;
}

std::string FormatFloat(std::string_view format, double value) {
    std::string out;
    bool used = false;
    // Text is copied as it stands and "%%" gives '%'. A format with no conversion comes back
    // unchanged and ignores the value.
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c != '%') {
            out += c;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // %[-][width][.precision]f
        std::size_t j = i + 1;
        bool leftAlign = false;
        if (j < format.size() && format[j] == '-') {
            leftAlign = true;
            ++j;
        }
        // Widths and precisions stay small: past kMaxDigits the format is refused
        // rather than overflowing the count or the number buffer.
        constexpr int kMaxDigits = 100;
        // Reading stops once the count exceeds kMaxDigits, so it stays below about a thousand and
        // cannot overflow int; the check below then refuses it.
        const auto count = [&] {
            int n = 0;
            while (j < format.size() && format[j] >= '0' && format[j] <= '9' && n <= kMaxDigits)
                n = n * 10 + (format[j++] - '0');
            return n;
        };
        const int width = count();
        // Precision defaults to 6 as in printf; a point followed by no digits gives 0.
        int precision = 6;
        if (j < format.size() && format[j] == '.') {
            ++j;
            precision = count();
        }
        // Refused: anything but 'f' after the width and precision (such as "%d"), a second
        // conversion (such as "%5.2f %f"), or a width or precision above kMaxDigits.
        if (j >= format.size() || format[j] != 'f' || used || width > kMaxDigits ||
            precision > kMaxDigits)
            throw std::invalid_argument("FormatFloat: unsupported format \"" + std::string(format) +
                                        "\"");
        used = true;
        // Non-finite values are written as the same words GeneralNumberText uses, padded like any
        // number.
        std::string number = std::isfinite(value) ? FixedText(value, precision)
                             : std::isnan(value)  ? "NAN"
                             : value > 0          ? "INF"
                                                  : "-INF";
        if (number.size() < static_cast<std::size_t>(width)) {
            const std::string pad(static_cast<std::size_t>(width) - number.size(), ' ');
            number = leftAlign ? number + pad : pad + number;
        }
        out += number;
        // i moves onto the 'f', and the loop's ++i steps past it.
        i = j;
    }
    return out;
}

namespace {

// For a decimal text out of a double's range: true when it is too small (a
// zero), false when too large. The magnitude decides, not the exponent's sign:
// 1000...0e-1 with four hundred zeros still overflows.
bool BelowRange(std::string_view body) {
    const std::size_t e = body.find_first_of("eE");
    const std::string_view mantissa = body.substr(0, e);
    long long exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view digits = body.substr(e + 1);
        const bool negative = !digits.empty() && digits.front() == '-';
        if (!digits.empty() && (digits.front() == '-' || digits.front() == '+'))
            digits.remove_prefix(1);
        for (const char c : digits)
            exponent =
                std::min(exponent * 10 + (c - '0'), 1'000'000'000LL); // far beyond any double
        if (negative) exponent = -exponent;
    }
    // The point's position, or the mantissa's end when it has no point.
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_not_of("0.");
    if (first == std::string_view::npos) return true; // all zeros
    // The power of ten of the first significant digit.
    const long long lead = first < point ? static_cast<long long>(point - first) - 1
                                         : -static_cast<long long>(first - point);
    // "0.004e-400" gives -3 - 400 < 0, so it counts as below range.
    return lead + exponent < 0;
}

} // namespace

std::optional<double> ParseNumber(std::string_view text) {
    text = TrimBlanks(text);
    if (text.empty()) return std::nullopt;
    std::string_view body = text;
    bool negative = false;
    // The sign is taken off here, so a leading '+', which from_chars does not accept, works like
    // '-'.
    if (body.front() == '+' || body.front() == '-') {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    // Only digits, one point and an exponent: from_chars alone would also take inf/nan.
    if (body.empty() || !((body.front() >= '0' && body.front() <= '9') || body.front() == '.'))
        return std::nullopt;
    double value = 0.0;
    const auto res =
        std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    // On an out-of-range result, ptr marks the end of the matched number, and only that part is
    // judged.
    if (res.ec == std::errc::result_out_of_range) {
        // Overflow is not a usable reading; underflow is a zero.
        if (!BelowRange(body.substr(0, static_cast<std::size_t>(res.ptr - body.data()))))
            return std::nullopt;
        value = 0.0;
    } else if (res.ec != std::errc()) {
        return std::nullopt;
    }
    // Trailing characters such as "12abc" make the whole text invalid.
    if (res.ptr != body.data() + body.size()) return std::nullopt;
    // "-0" gives negative zero.
    return negative ? -value : value;
}

std::optional<float> ToSingle(double value) {
    constexpr double kMax = std::numeric_limits<float>::max();
    // Halfway between the largest float and 2^128: from here on a value rounds to infinity.
    constexpr double kOverflow = 0x1p128 - 0x1p103;
    if (!(std::fabs(value) < kOverflow)) return std::nullopt; // NaN fails this too
    // Values between the largest float and the rounding limit are clamped here, so the cast only
    // ever sees values inside float range.
    if (value > kMax) return std::numeric_limits<float>::max();
    if (value < -kMax) return -std::numeric_limits<float>::max();
    return static_cast<float>(value);
}

std::optional<float> ParseFloat(std::string_view text) {
    const auto value = ParseNumber(text);
    return value ? ToSingle(*value) : std::nullopt;
}

std::optional<int> ParseInteger(std::string_view text) {
    text = TrimBlanks(text);
    // One leading '+' is removed before from_chars, which does not accept it; "+-5" is refused.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    // Read as long long and then range-checked, so "3000000000" gives no value instead of
    // wrapping; texts beyond long long already fail in from_chars.
    long long value = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return std::nullopt;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

} // namespace qvr
