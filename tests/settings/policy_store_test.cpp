#include "settings/policy_store.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "platform/platform.h"
#include "support/sandbox.h"

namespace smetko {
namespace {

// A layer of policies as an administrator sets it: section and key to text.
class Layer final : public SettingsStore {
  public:
    std::string readSetting(std::string_view section, std::string_view key) override {
        const auto found = values.find(std::string(section) + "/" + std::string(key));
        return found != values.end() ? found->second : std::string();
    }
    bool writeSetting(std::string_view, std::string_view, std::string_view) override {
        ADD_FAILURE() << "a policy is never written";
        return false;
    }
    std::map<std::string, std::string> values;
};

// What a profile's age rule reads as, layer by layer, over the person's real settings: the
// machine's mandatory value before the user's, either before the person's own, the person's
// before a recommended one; a value that does not read is no policy. A key a policy set is not
// written; the others are.
TEST(PolicyStore, MandatoryBeforeThePersonsBeforeRecommended) {
    struct Case {
        const char* name;
        std::optional<std::string> machine, user, person, recommended;
        std::string read;
        bool mandated;
    };
    const Case cases[] = {
        {"nothing set", {}, {}, {}, {}, "", false},
        {"recommended only", {}, {}, {}, "7", "7", false},
        {"the person's before recommended", {}, {}, "3", "7", "3", false},
        {"mandatory of the machine", "30", {}, "3", "7", "30", true},
        {"mandatory of the user", {}, "14", "3", "7", "14", true},
        {"both: the machine's", "30", "14", "3", {}, "30", true},
        {"the machine's does not read", "týden", "14", "3", {}, "14", true},
        {"past the range", "99999", {}, "3", "5000", "3", false},
        {"none reads", "-1", "x", {}, "týden", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::Sandbox sandbox;
        auto person = platform::openSettingsStore();
        Layer machine, user, recommended;
        const auto put = [](Layer& layer, const std::optional<std::string>& value) {
            if (value) layer.values["User1/KosDni"] = *value;
        };
        put(machine, c.machine);
        put(user, c.user);
        put(recommended, c.recommended);
        if (c.person) person->writeSetting("User1", "KosDni", *c.person);
        PolicyStore store(*person, {&machine, &user}, {&recommended});
        EXPECT_EQ(store.readSetting("User1", "KosDni"), c.read);
        EXPECT_EQ(store.mandated("User1", "KosDni"), c.mandated);
        EXPECT_EQ(store.anyMandated(), c.mandated);
        EXPECT_TRUE(store.writeSetting("User1", "KosDni", "1"));
        EXPECT_EQ(person->readSetting("User1", "KosDni"), c.mandated ? c.person.value_or("") : "1");
        // Keys no policy sets are the person's alone.
        machine.values["Temp/Int"] = "1";
        EXPECT_TRUE(store.writeSetting("Temp", "Int", "0"));
        EXPECT_EQ(store.readSetting("Temp", "Int"), "0");
    }
}

// Every kind of value reads only as the person's settings write it.
TEST(PolicyStore, ValuesReadAsTheirTypes) {
    const auto key = [](std::string_view section, std::string_view name) {
        for (const PolicyKey& candidate : policyKeys()) {
            if (candidate.section == section && candidate.key == name) return candidate;
        }
        ADD_FAILURE() << name;
        return PolicyKey{};
    };
    EXPECT_TRUE(readsAs(key("User2", "Kos"), "1"));
    EXPECT_TRUE(readsAs(key("User2", "Kos"), " 0 "));
    EXPECT_FALSE(readsAs(key("User2", "Kos"), "ano"));
    EXPECT_TRUE(readsAs(key("Prog", "StartP1"), "True"));
    EXPECT_FALSE(readsAs(key("Prog", "StartP1"), "1"));
    EXPECT_TRUE(readsAs(key("User1", "TempHod"), "8760"));
    EXPECT_FALSE(readsAs(key("User1", "TempHod"), "8761"));
    EXPECT_TRUE(readsAs(key("User1", "UserF"), "D:\\Sdílené\\"));
    for (const PolicyKey& policy : policyKeys())
        EXPECT_NE(policy.key, "Naposledy") << "the date of the last run is no one's setting";
}

}  // namespace
}  // namespace smetko
