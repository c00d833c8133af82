#pragma once

#include <string>
#include <utility>
#include <vector>

#include "settings/settings_store.h"

namespace smetko::test {

// Passes every call to a real store and keeps the writes, in order, as "Section/Key=value".
// With failAfter set, the writes after that many report failure without reaching the store.
class RecordingStore final : public SettingsStore {
  public:
    explicit RecordingStore(SettingsStore& real) : real_(&real) {}
    // Passes the calls to another store from now on.
    void use(SettingsStore& real) { real_ = &real; }

    std::string readSetting(std::string_view section, std::string_view key) override {
        return real_->readSetting(section, key);
    }
    bool writeSetting(std::string_view section, std::string_view key,
                      std::string_view value) override {
        if (failAfter >= 0 && static_cast<int>(writes.size()) >= failAfter) return false;
        writes.push_back(std::string(section) + "/" + std::string(key) + "=" + std::string(value));
        return real_->writeSetting(section, key, value);
    }
    bool damaged() override { return real_->damaged(); }
    std::string setDamagedAside() override { return real_->setDamagedAside(); }
    bool mandated(std::string_view section, std::string_view key) override {
        return real_->mandated(section, key);
    }
    bool anyMandated() override { return real_->anyMandated(); }
    std::string policyTrouble() override { return real_->policyTrouble(); }

    std::vector<std::string> writes;
    int failAfter = -1;

  private:
    SettingsStore* real_;
};

}  // namespace smetko::test
