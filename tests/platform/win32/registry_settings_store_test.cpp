#include "platform/win32/registry_settings_store.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "support/sandbox.h"

namespace smetko {
namespace {

class RegistryStoreTest : public ::testing::Test {
  protected:
    void setRaw(const wchar_t* name, DWORD type, const void* data, DWORD bytes) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Smetko\\Prog", 0, nullptr, 0,
                                  KEY_SET_VALUE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), bytes),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }

    test::Sandbox sandbox;
    RegistrySettingsStore store;
};

TEST_F(RegistryStoreTest, StoresOneStringValuePerKeyUnderTheSectionKey) {
    ASSERT_TRUE(store.writeSetting("User1", "Jmeno", "Týdenní úklid"));
    ASSERT_TRUE(store.writeSetting("User1", "UserF", ""));
    wchar_t text[64] = {};
    DWORD bytes = sizeof text;
    DWORD type = 0;
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, L"Software\\Smetko\\User1", L"Jmeno", RRF_RT_ANY,
                           &type, text, &bytes),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_STREQ(text, L"Týdenní úklid");
    bytes = sizeof text;
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, L"Software\\Smetko\\User1", L"UserF", RRF_RT_ANY,
                           &type, text, &bytes),
              ERROR_SUCCESS)
        << "an empty text is stored as a present value";
}

TEST_F(RegistryStoreTest, ValuesOfOtherTypesOrShapesReadAsText) {
    const DWORD number = 1;
    setRaw(L"Start", REG_DWORD, &number, sizeof number);
    setRaw(L"StartP1", REG_EXPAND_SZ, L"True", 10);
    setRaw(L"StartP2", REG_BINARY, "\xff\xfe", 2);
    setRaw(L"StartU1", REG_SZ, L"TrueXX", 8);   // no NUL stored: the 4 characters count
    setRaw(L"StartU2", REG_SZ, L"Tr\0ue", 10);  // text before the first NUL
    setRaw(L"Naposledy", REG_SZ, L"", 0);
    EXPECT_EQ(store.readSetting("Prog", "Start"), "");
    EXPECT_EQ(store.readSetting("Prog", "StartP1"), "");
    EXPECT_EQ(store.readSetting("Prog", "StartP2"), "");
    EXPECT_EQ(store.readSetting("Prog", "StartU1"), "True");
    EXPECT_EQ(store.readSetting("Prog", "StartU2"), "Tr");
    EXPECT_EQ(store.readSetting("Prog", "Naposledy"), "");
}

TEST_F(RegistryStoreTest, LongTextsRoundTrip) {
    const std::string path = "C:\\" + std::string(5000, 'x') + "\\Dočasné\\";
    ASSERT_TRUE(store.writeSetting("Temp", "UserF", path));
    EXPECT_EQ(store.readSetting("Temp", "UserF"), path);
}

}  // namespace
}  // namespace smetko
