#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "settings/policy_store.h"

namespace smetko {
namespace {

std::string contents(const std::string& path) {
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

// Every "<section>/<key>" an administrator may set, mandatory or recommended.
std::set<std::string> programsKeys() {
    std::set<std::string> keys;
    for (const PolicyKey& key : policyKeys()) {
        for (const char* place : {"", "Recommended\\"})
            keys.insert(place + std::string(key.section) + "/" + std::string(key.key));
    }
    return keys;
}

// What the template's policies write: each value's key below Software\Policies\Smetko, whether
// the policy's own value, an element's or one of an item's list.
std::set<std::string> templatesKeys(const std::string& admx) {
    std::set<std::string> keys;
    const std::regex policy(
        R"re(<policy [^>]*key="Software\\Policies\\Smetko\\([^"]+)"[^>]*>([\s\S]*?)</policy>)re");
    const std::regex ownValue(R"re(^<policy [^>]*valueName="([^"]+)")re");
    const std::regex element(R"re(<(?:text|decimal|enum|boolean) [^>]*valueName="([^"]+)")re");
    const std::regex listItem(
        R"re(<item key="Software\\Policies\\Smetko\\([^"]+)" valueName="([^"]+)")re");
    for (std::sregex_iterator it(admx.begin(), admx.end(), policy), end; it != end; ++it) {
        const std::string section = (*it)[1];
        const std::string whole = (*it)[0];
        const std::string body = (*it)[2];
        std::smatch own;
        if (std::regex_search(whole, own, ownValue)) keys.insert(section + "/" + own[1].str());
        for (std::sregex_iterator e(body.begin(), body.end(), element); e != end; ++e)
            keys.insert(section + "/" + (*e)[1].str());
        for (std::sregex_iterator i(body.begin(), body.end(), listItem); i != end; ++i)
            keys.insert((*i)[1].str() + "/" + (*i)[2].str());
    }
    return keys;
}

std::set<std::string> namesIn(const std::string& text, const std::regex& pattern) {
    std::set<std::string> names;
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
        names.insert((*it)[1]);
    return names;
}

// The administrative template names every key the program lets an administrator set, mandatory
// and recommended, and no other; each language's resources hold every text and layout it uses.
TEST(PolicyTemplates, NameTheKeysOfTheProgramsTableAndNoOthers) {
    const std::string admx = contents(SMETKO_POLICY_TEMPLATES "/Smetko.admx");
    ASSERT_FALSE(admx.empty());
    EXPECT_EQ(templatesKeys(admx), programsKeys());
    const auto strings = namesIn(admx, std::regex(R"re(\$\(string\.([A-Za-z0-9_]+)\))re"));
    const auto layouts = namesIn(admx, std::regex(R"re(\$\(presentation\.([A-Za-z0-9_]+)\))re"));
    for (const char* language : {"cs-CZ", "en-US"}) {
        SCOPED_TRACE(language);
        const std::string adml =
            contents(SMETKO_POLICY_TEMPLATES "/" + std::string(language) + "/Smetko.adml");
        ASSERT_FALSE(adml.empty());
        const auto defined = namesIn(adml, std::regex(R"re(<string id="([^"]+)")re"));
        for (const std::string& name : strings) EXPECT_TRUE(defined.count(name)) << name;
        const auto laidOut = namesIn(adml, std::regex(R"re(<presentation id="([^"]+)")re"));
        EXPECT_EQ(laidOut, layouts);
    }
}

}  // namespace
}  // namespace smetko
