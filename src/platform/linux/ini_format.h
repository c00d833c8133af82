#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The INI format the settings file has always had: "[section]" lines and "key=value" lines, with
// section and key names percent-encoded ("%20", "%ED", "%U010D") and values quoted and escaped as
// text ("a,b" in quotes, \" \\ \n \t \xHH, a leading "@" doubled). Reading is a single pass over
// the text with no recursion, whatever it holds; values are kept raw and decoded only as texts,
// never as other types.
namespace smetko::ini {

struct Entry {
    std::string key;  // decoded
    std::string raw;  // the value as it stands in the file, trimmed
};

struct Section {
    std::string name;  // decoded
    std::vector<Entry> entries;
};

struct Document {
    std::vector<Section> sections;
    // Lines that are neither blank, a comment, a section nor a key of one: what a write of this
    // document would lose.
    std::size_t unreadLines = 0;

    // The raw value, or nullptr when the section or the key is absent.
    const std::string* find(std::string_view section, std::string_view key) const;
    // Sets the raw value, adding the section and the key when they are missing.
    void set(std::string_view section, std::string_view key, std::string raw);
};

// Reads every line-end convention (LF, CR LF, CR) and a UTF-8 byte-order mark before the first
// line.
Document parse(std::string_view text);
std::string serialise(const Document& document);

// A raw value as a text; nullopt for what is not a plain text (a list, a variant, a byte array).
std::optional<std::string> decodeText(std::string_view raw);
std::string encodeText(std::string_view text);

std::string decodeName(std::string_view encoded);
std::string encodeName(std::string_view name);

}  // namespace smetko::ini
