#pragma once

#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settings/settings_store.h"

namespace smetko {

// Settings read once and kept: what an administrator set, taken at the start.
class FixedSettings final : public SettingsStore {
  public:
    void set(std::string_view section, std::string_view key, std::string value);
    bool empty() const { return values_.empty(); }

    std::string readSetting(std::string_view section, std::string_view key) override;
    // Nothing is written here.
    bool writeSetting(std::string_view, std::string_view, std::string_view) override {
        return false;
    }

  private:
    std::map<std::pair<std::string, std::string>, std::string, std::less<>> values_;
};

// How a value an administrator set reads: as the person's settings write it.
enum class PolicyType {
    Flag,    // a whole number; on when it is 1
    Truth,   // "True" or "False"
    Number,  // a whole number from 0 to its most
    Text,    // any text
};

// One setting an administrator may set: every key of the profiles and of the program section that
// a person can set.
struct PolicyKey {
    std::string_view section;
    std::string_view key;
    PolicyType type = PolicyType::Text;
    int most = 0;  // numbers: the largest that reads
};

std::span<const PolicyKey> policyKeys();

// Whether the text reads as a value of the key's type; one that does not is no policy at all.
bool readsAs(const PolicyKey& key, std::string_view text);

// The settings as a person meets them where an administrator set some: a mandatory value (from the
// first store that holds one that reads, the machine's before the user's) stands for the person's,
// and a write of it is not made; a recommended value stands where the person stored nothing. Keys
// no policy may set are the person's alone.
class PolicyStore final : public SettingsStore {
  public:
    PolicyStore(SettingsStore& person, std::vector<SettingsStore*> mandatory,
                std::vector<SettingsStore*> recommended);
    // The same, owning every layer; `trouble` is what policyTrouble() tells.
    PolicyStore(std::unique_ptr<SettingsStore> person,
                std::vector<std::unique_ptr<SettingsStore>> mandatory,
                std::vector<std::unique_ptr<SettingsStore>> recommended, std::string trouble);

    std::string readSetting(std::string_view section, std::string_view key) override;
    // A key an administrator set is not written (the person's own settings keep what they had),
    // and the write counts as made: what the window shows is what holds.
    bool writeSetting(std::string_view section, std::string_view key,
                      std::string_view value) override;
    bool damaged() override { return person_.damaged(); }
    std::string setDamagedAside() override { return person_.setDamagedAside(); }

    bool mandated(std::string_view section, std::string_view key) override;
    bool anyMandated() override;
    std::string policyTrouble() override { return trouble_; }

  private:
    static const PolicyKey* find(std::string_view section, std::string_view key);
    static std::string from(const std::vector<SettingsStore*>& stores, const PolicyKey& key);

    std::unique_ptr<SettingsStore> ownedPerson_;
    std::vector<std::unique_ptr<SettingsStore>> ownedLayers_;
    SettingsStore& person_;
    std::vector<SettingsStore*> mandatory_;
    std::vector<SettingsStore*> recommended_;
    std::string trouble_;
};

}  // namespace smetko
