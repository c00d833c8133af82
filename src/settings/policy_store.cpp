/*
 * Lays administrators' values over a person's own settings behind the ordinary SettingsStore
 * interface. A fixed table says which section and key pairs policy may set and how their text must
 * read. Reads look the pair up there, then ask the mandatory stores, the person's store and the
 * recommended stores in that order. Writes reach only the person's store, and only for pairs that
 * are not mandated. Nothing is cached, so each call asks the layers again.
 */
#include "settings/policy_store.h"

#include <algorithm>
#include <array>

#include "settings/encodings.h"
#include "settings/schema.h"

namespace smetko {
namespace {

using T = PolicyType;

// The sections stay empty here because makeKeys fills them in, once for each profile.
constexpr std::array kProfileKeys{
    PolicyKey{"", schema::key::Temp, T::Flag},
    PolicyKey{"", schema::key::Dok, T::Flag},
    PolicyKey{"", schema::key::Int, T::Flag},
    PolicyKey{"", schema::key::Kos, T::Flag},
    PolicyKey{"", schema::key::Dir, T::Flag},
    PolicyKey{"", schema::key::UserF, T::Text},
    PolicyKey{"", schema::key::Exit, T::Flag},
    PolicyKey{"", schema::key::Jmeno, T::Text},
    PolicyKey{"", schema::key::Zap, T::Flag},
    PolicyKey{"", schema::key::KosDni, T::Number, schema::kMostKeptDays},
    PolicyKey{"", schema::key::TempHod, T::Number, schema::kMostKeptHours},
    PolicyKey{"", schema::key::IntPonechat, T::Text},
    PolicyKey{"", schema::key::IntMazat, T::Text},
};

// Gives 31 entries: the 13 profile keys for each of two profiles, then five of the program
// section. The working section has none, so policy reaches a run through the profile values copied
// into it.
std::vector<PolicyKey> makeKeys() {
    std::vector<PolicyKey> keys;
    for (const std::string_view profile : {schema::section::User1, schema::section::User2}) {
        for (PolicyKey key : kProfileKeys) {
            key.section = profile;
            keys.push_back(key);
        }
    }
    keys.push_back({schema::section::Prog, schema::key::Start, T::Flag});
    for (const std::string_view key :
         {schema::key::StartU1, schema::key::StartU2, schema::key::StartP1, schema::key::StartP2})
        keys.push_back({schema::section::Prog, key, T::Truth});
    return keys;
}

}  // namespace

// Built on the first call and kept until the program ends, so the spans given out here and the
// pointers from find stay valid. The vector must not change afterwards.
std::span<const PolicyKey> policyKeys() {
    static const std::vector<PolicyKey> keys = makeKeys();
    return keys;
}

bool readsAs(const PolicyKey& key, std::string_view text) {
    switch (key.type) {
        case PolicyType::Flag:
            return !text.empty() && !encoding::unreadableWholeNumber(text);
        case PolicyType::Truth:
            return text == "True" || text == "False";
        case PolicyType::Number:
            // Reading with a cap one above the limit tells a value at the limit from one beyond
            // it: with most at 3650, "3650" gives 3650 and passes, while "9999" gives 3651 and is
            // refused rather than cut down.
            return !text.empty() && !encoding::unreadableWholeNumber(text) &&
                   encoding::readWholeNumber(text, key.most + 1) <= key.most;
        case PolicyType::Text:
            break;
    }
    return true;
}

// Owns nothing: the caller must keep the person's store and every layer alive for as long as this
// object is used.
PolicyStore::PolicyStore(SettingsStore& person, std::vector<SettingsStore*> mandatory,
                         std::vector<SettingsStore*> recommended)
    : person_(person), mandatory_(std::move(mandatory)), recommended_(std::move(recommended)) {}

namespace {

std::vector<SettingsStore*> pointers(const std::vector<std::unique_ptr<SettingsStore>>& stores) {
    std::vector<SettingsStore*> result;
    result.reserve(stores.size());
    for (const auto& store : stores) result.push_back(store.get());
    return result;
}

}  // namespace

// ownedPerson_ is declared before person_, so it is already filled when the reference binds to it.
// The raw pointers are taken while the parameters still own the layers; the body then moves that
// ownership, which leaves the stores at the same addresses.
PolicyStore::PolicyStore(std::unique_ptr<SettingsStore> person,
                         std::vector<std::unique_ptr<SettingsStore>> mandatory,
                         std::vector<std::unique_ptr<SettingsStore>> recommended,
                         std::string trouble)
    : ownedPerson_(std::move(person)),
      person_(*ownedPerson_),
      mandatory_(pointers(mandatory)),
      recommended_(pointers(recommended)),
      trouble_(std::move(trouble)) {
    for (auto* layers : {&mandatory, &recommended}) {
        for (auto& layer : *layers) ownedLayers_.push_back(std::move(layer));
    }
}

// A pair that was never set gives the same "" as one set to an empty text.
std::string FixedSettings::readSetting(std::string_view section, std::string_view key) {
    const auto found = values_.find(std::pair{std::string(section), std::string(key)});
    return found != values_.end() ? found->second : std::string();
}

void FixedSettings::set(std::string_view section, std::string_view key, std::string value) {
    values_[{std::string(section), std::string(key)}] = std::move(value);
}

const PolicyKey* PolicyStore::find(std::string_view section, std::string_view key) {
    const auto keys = policyKeys();
    const auto found = std::find_if(keys.begin(), keys.end(), [&](const PolicyKey& candidate) {
        return candidate.section == section && candidate.key == key;
    });
    return found != keys.end() ? &*found : nullptr;
}

// A text that does not read is passed over, not treated as the answer: if the first store holds
// "abc" for "KosDni" and the second "30", the result is "30". Empty means that no layer has a
// usable value.
std::string PolicyStore::from(const std::vector<SettingsStore*>& stores, const PolicyKey& key) {
    for (SettingsStore* store : stores) {
        std::string value = store->readSetting(key.section, key.key);
        if (!value.empty() && readsAs(key, value)) return value;
    }
    return {};
}

// Empty counts as not stored at each level. A person who saved an empty text under a policy key
// therefore gets the recommended value, while a stored "0" hides it.
std::string PolicyStore::readSetting(std::string_view section, std::string_view key) {
    const PolicyKey* policy = find(section, key);
    if (policy == nullptr) return person_.readSetting(section, key);
    if (std::string value = from(mandatory_, *policy); !value.empty()) return value;
    if (std::string value = person_.readSetting(section, key); !value.empty()) return value;
    return from(recommended_, *policy);
}

bool PolicyStore::writeSetting(std::string_view section, std::string_view key,
                               std::string_view value) {
    // Reporting success matters to callers that stop at the first failed write, such as
    // writeGroup: one mandated key must not keep the keys after it from being saved.
    if (mandated(section, key)) return true;
    return person_.writeSetting(section, key, value);
}

bool PolicyStore::mandated(std::string_view section, std::string_view key) {
    const PolicyKey* policy = find(section, key);
    return policy != nullptr && !from(mandatory_, *policy).empty();
}

bool PolicyStore::anyMandated() {
    return std::any_of(policyKeys().begin(), policyKeys().end(),
                       [this](const PolicyKey& key) { return !from(mandatory_, key).empty(); });
}

}  // namespace smetko
