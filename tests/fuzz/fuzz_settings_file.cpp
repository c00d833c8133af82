// The settings file reader: any bytes parse, every value decodes or is refused as no text, and
// a text written back reads as itself.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/linux/ini_format.h"

namespace {

// Names that are not UTF-8 are made UTF-8 when written (each stray byte as the Latin-1 letter),
// as the format has no way to keep them; every other name keeps itself.
bool isUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xE  ? 3
                                   : (lead >> 3) == 0x1E ? 4
                                                         : 0;
        if (length == 0 || i + length > text.size()) return false;
        std::uint32_t code = lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            return false;
        i += length;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace smetko::ini;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Document document = parse(text);
    for (const Section& section : document.sections) {
        for (const Entry& entry : section.entries) {
            const auto decoded = decodeText(entry.raw);
            if (decoded && decodeText(encodeText(*decoded)) != decoded) std::abort();
            const std::string once = decodeName(encodeName(entry.key));
            if (isUtf8(entry.key) ? once != entry.key : decodeName(encodeName(once)) != once)
                std::abort();
        }
    }
    document.set("Temp", "UserF", encodeText(text));
    const Document again = parse(serialise(document));
    const std::string* raw = again.find("Temp", "UserF");
    if (raw == nullptr || decodeText(*raw) != std::string(text)) std::abort();
    return 0;
}
