/*
 * Reads INI text into a Document of sections and key/value entries, changes it in memory and
 * writes it back. Names are decoded while parsing and encoded again when serialising, whereas a
 * value stays in its raw spelling in between, so that values this code does not understand survive
 * a round trip. A caller therefore runs decodeText on what find returns and encodeText on what it
 * gives to set. Sections of the same name are kept apart in file order, and lookups go through all
 * of them.
 */
#include "platform/linux/ini_format.h"

#include <cstdint>

namespace smetko::ini {
namespace {

// No '\n' here: parse cuts the text at line ends before it trims.
constexpr std::string_view kBlanks = " \t\r\f\v";

// The result is a view into the caller's text, so it lives no longer than that text. Text of
// nothing but blanks gives an empty view.
std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The -1 for anything but a hex digit doubles as the test for one: callers compare with >= 0
// before using the value.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// UTF-16 halves and values past 0x10FFFF have no UTF-8 form and become U+FFFD. Example: 0xE9 takes
// the two-byte branch and gives 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
void appendUtf8(std::string& out, std::uint32_t code) {
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The next code point of UTF-8 text; an invalid byte stands for itself as a Latin-1 character.
std::uint32_t nextCodePoint(std::string_view text, std::size_t& at) {
    // Through unsigned char, as a plain char may be negative and would spoil the shifts and
    // comparisons below.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    // The leading one bits of the first byte give the length; 0 marks a byte that cannot start a
    // sequence. The caller guarantees that `at` lies inside the text.
    const int length = lead < 0x80           ? 1
                       : (lead >> 5) == 0x6  ? 2
                       : (lead >> 4) == 0xE  ? 3
                       : (lead >> 3) == 0x1E ? 4
                                             : 0;
    // Covers ASCII, bytes that start nothing, and a sequence cut off by the end of the text.
    if (length <= 1 || at + length > text.size()) {
        ++at;
        return lead;
    }
    // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four.
    std::uint32_t code = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        // Only the lead byte is consumed here, so the bytes after it are looked at afresh as
        // possible starts.
        if ((byte(at + i) & 0xC0) != 0x80) {
            ++at;
            return lead;
        }
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // Overlong forms, UTF-16 halves and values past Unicode are no UTF-8 either.
    constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Example: C0 AF would decode to 0x2F, below the 0x80 that two bytes must reach, so 0xC0 is
    // returned alone.
    if (code < kSmallest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
        ++at;
        return lead;
    }
    at += length;
    return code;
}

// A backslash escape starting after the backslash at `at`; moves `at` past it.
void appendEscape(std::string& out, std::string_view raw, std::size_t& at) {
    // Reads without a bounds check: decodeText calls this only when a character follows the
    // backslash.
    const char c = raw[at++];
    switch (c) {
        case 'a':
            out += '\a';
            return;
        case 'b':
            out += '\b';
            return;
        case 'f':
            out += '\f';
            return;
        case 'n':
            out += '\n';
            return;
        case 'r':
            out += '\r';
            return;
        case 't':
            out += '\t';
            return;
        case 'v':
            out += '\v';
            return;
        case 'x': {
            std::uint32_t code = 0;
            int digits = 0;
            // Takes as many hex digits as follow, up to six, which is why encodeText has to
            // separate its own escapes from a digit after them. Six digits cannot overflow the
            // code; a value past Unicode is replaced in appendUtf8.
            while (at < raw.size() && digits < 6 && hexValue(raw[at]) >= 0) {
                code = code * 16 + static_cast<std::uint32_t>(hexValue(raw[at++]));
                ++digits;
            }
            appendUtf8(out, code);
            return;
        }
        default:
            // One to three octal digits: \101 is 65, the letter A. The largest, \777, is 511 and
            // becomes two bytes of UTF-8.
            if (c >= '0' && c <= '7') {
                auto code = static_cast<std::uint32_t>(c - '0');
                for (int digits = 1;
                     digits < 3 && at < raw.size() && raw[at] >= '0' && raw[at] <= '7'; ++digits)
                    code = code * 8 + static_cast<std::uint32_t>(raw[at++] - '0');
                appendUtf8(out, code);
                return;
            }
            out += c;  // \\ \" \' \? and anything else: the character itself
    }
}

}  // namespace

// Gives a pointer into the document, or nullptr when there is no such entry. It must not be kept
// across a change such as set, which may overwrite the value or move the entries.
const std::string* Document::find(std::string_view section, std::string_view key) const {
    const std::string* found = nullptr;
    for (const Section& candidate : sections) {
        if (candidate.name != section) continue;
        for (const Entry& entry : candidate.entries) {
            if (entry.key == key) found = &entry.raw;  // the last one counts
        }
    }
    return found;
}

// `raw` is stored as it is and must already be in file spelling, as from encodeText. It is copied
// in the first pass, where several entries may match, and moved only once none did.
void Document::set(std::string_view section, std::string_view key, std::string raw) {
    bool replaced = false;
    for (Section& candidate : sections) {
        if (candidate.name != section) continue;
        for (Entry& entry : candidate.entries) {
            if (entry.key != key) continue;
            entry.raw = raw;  // every copy, so that no older one is read instead
            replaced = true;
        }
    }
    if (replaced) return;
    // The key exists nowhere yet, so it can go into the first section of that name without a later
    // copy overruling it.
    for (Section& candidate : sections) {
        if (candidate.name == section) {
            candidate.entries.push_back({std::string(key), std::move(raw)});
            return;
        }
    }
    sections.push_back({std::string(section), {{std::string(key), std::move(raw)}}});
}

Document parse(std::string_view text) {
    Document document;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a byte-order mark
    Section* current = nullptr;
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        const std::string_view line = trimmed(text.substr(0, end));
        // A lone '\r' or '\n' ends a line too; the pair is taken as one line end.
        const bool crlf = end != std::string_view::npos && text[end] == '\r' &&
                          end + 1 < text.size() && text[end + 1] == '\n';
        text =
            end == std::string_view::npos ? std::string_view() : text.substr(end + (crlf ? 2 : 1));
        // Comments are recognised only at the start of a line here and are not stored, so
        // serialise does not bring them back. A ';' behind a value stays in the raw text for
        // decodeText.
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            // The first ']' closes the name; encodeName writes one inside a name as %5D, so it
            // cannot end the header early.
            const std::size_t close = line.find(']');
            if (close == std::string_view::npos) {
                current = nullptr;  // damaged: what follows belongs to no section
                ++document.unreadLines;
                continue;
            }
            document.sections.push_back({decodeName(trimmed(line.substr(1, close - 1))), {}});
            // Adding a section may move the vector's elements, so the pointer is taken anew after
            // each push_back.
            current = &document.sections.back();
            continue;
        }
        // The first '=' divides the line: "a = b=c" gives the key "a" and the raw value "b=c".
        // Without one the key stays empty and the line counts as unread.
        const std::size_t equals = line.find('=');
        const std::string_view key =
            equals == std::string_view::npos ? std::string_view() : trimmed(line.substr(0, equals));
        if (current == nullptr || key.empty()) {
            ++document.unreadLines;
            continue;
        }
        current->entries.push_back(
            {decodeName(key), std::string(trimmed(line.substr(equals + 1)))});
    }
    return document;
}

std::string serialise(const Document& document) {
    std::string out;
    for (const Section& section : document.sections) {
        // A section without entries is left out, header included, so it is gone after the next
        // parse.
        if (section.entries.empty()) continue;
        if (!out.empty()) out += '\n';
        out += '[' + encodeName(section.name) + "]\n";
        for (const Entry& entry : section.entries) {
            out += encodeName(entry.key) + '=' + entry.raw + '\n';
        }
    }
    return out;
}

// Returns nullopt for a value that is no single text: one with a comma outside quotes, or one
// whose decoded text starts with a single '@'.
std::optional<std::string> decodeText(std::string_view raw) {
    std::string out;
    bool quoted = false;
    for (std::size_t at = 0; at < raw.size();) {
        const char c = raw[at++];
        if (c == '"') {
            // Quotes only switch the meaning of ',' and ';' and are dropped; they may open and
            // close anywhere in the value.
            quoted = !quoted;
        } else if (c == '\\') {
            if (at < raw.size()) appendEscape(out, raw, at);
        } else if (!quoted && c == ',') {
            return std::nullopt;  // a list of texts
        } else if (!quoted && c == ';') {
            break;  // the rest of the line is a comment
        } else {
            out += c;
        }
    }
    // Tested on the decoded text, so quotes or escapes around the '@' make no difference. "@@x"
    // stands for the text "@x".
    if (!out.empty() && out.front() == '@') {
        if (out.size() < 2 || out[1] != '@') return std::nullopt;  // a variant, never decoded
        out.erase(0, 1);
    }
    return out;
}

std::string encodeText(std::string_view text) {
    std::string value =
        !text.empty() && text.front() == '@' ? "@" + std::string(text) : std::string(text);
    // Blanks at either end would be trimmed by parse, and a bare ',' or ';' would make decodeText
    // give up or stop.
    const bool quoted = !value.empty() && (kBlanks.find(value.front()) != std::string_view::npos ||
                                           kBlanks.find(value.back()) != std::string_view::npos ||
                                           value.find_first_of(",;=") != std::string::npos);
    std::string out = quoted ? "\"" : "";
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                // The empty pair of quotes switches quoting twice and adds no character, inside
                // quotes or outside. Byte 0x01 before an 'a' becomes \x01""a; without the pair it
                // would be read back as 0x1A.
                if (c < 0x20 || c == 0x7F) {
                    constexpr char kHex[] = "0123456789abcdef";
                    out += "\\x";
                    out += kHex[c >> 4];
                    out += kHex[c & 0xF];
                    // A hex digit after it would be read as part of the escape.
                    if (i + 1 < value.size() && hexValue(value[i + 1]) >= 0) out += "\"\"";
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    if (quoted) out += '"';
    return out;
}

std::string decodeName(std::string_view encoded) {
    std::string out;
    // "%UXXXX" is a UTF-16 unit: a high half waits for its low half.
    std::uint32_t high = 0;
    const auto unit = [&](std::size_t at, std::uint32_t& value) {
        if (at + 6 > encoded.size() || encoded[at] != '%' || encoded[at + 1] != 'U') return false;
        value = 0;
        for (std::size_t i = at + 2; i < at + 6; ++i) {
            const int digit = hexValue(encoded[i]);
            if (digit < 0) return false;
            value = value * 16 + static_cast<std::uint32_t>(digit);
        }
        return true;
    };
    for (std::size_t at = 0; at < encoded.size();) {
        std::uint32_t value = 0;
        if (unit(at, value)) {
            at += 6;
            if (value >= 0xD800 && value <= 0xDBFF) {
                high = value;
                continue;
            }
            if (value >= 0xDC00 && value <= 0xDFFF && high != 0) {
                // Example: %UD83D%UDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                value = 0x10000 + ((high - 0xD800) << 10) + (value - 0xDC00);
            }
            high = 0;
            appendUtf8(out, value);
            continue;
        }
        if (high != 0) appendUtf8(out, 0xFFFD);
        high = 0;
        // Two digits name a code point, not a byte: %E9 appends the two bytes C3 A9. A '%' without
        // two hex digits is copied as it stands.
        if (encoded[at] == '%' && at + 3 <= encoded.size() && hexValue(encoded[at + 1]) >= 0 &&
            hexValue(encoded[at + 2]) >= 0) {
            appendUtf8(out, static_cast<std::uint32_t>(hexValue(encoded[at + 1]) * 16 +
                                                       hexValue(encoded[at + 2])));
            at += 3;
            continue;
        }
        out += encoded[at++];
    }
    if (high != 0) appendUtf8(out, 0xFFFD);
    return out;
}

std::string encodeName(std::string_view name) {
    std::string out;
    constexpr char kHex[] = "0123456789ABCDEF";
    for (std::size_t at = 0; at < name.size();) {
        const std::uint32_t code = nextCodePoint(name, at);
        // Everything else is escaped, among it '%', '=', ']', ';', '#' and blanks, which parse or
        // decodeName would take for syntax.
        const bool plain = (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z') ||
                           (code >= '0' && code <= '9') || code == '_' || code == '-' ||
                           code == '.';
        if (plain) {
            out += static_cast<char>(code);
        } else if (code < 0x100) {
            out += '%';
            out += kHex[code >> 4];
            out += kHex[code & 0xF];
        } else {
            // Outside the first plane as its two UTF-16 halves, as the format counts them.
            const auto unit = [&](std::uint32_t value) {
                out += "%U";
                for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
            };
            if (code < 0x10000) {
                unit(code);
            } else {
                // The reverse of the joining in decodeName: 0x1F600 less 0x10000 is 0xF600, whose
                // upper bits 0x3D give D83D and whose lower ten, 0x200, give DE00.
                unit(0xD800 + ((code - 0x10000) >> 10));
                unit(0xDC00 + ((code - 0x10000) & 0x3FF));
            }
        }
    }
    return out;
}

}  // namespace smetko::ini
