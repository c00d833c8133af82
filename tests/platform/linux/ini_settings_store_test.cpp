#include "platform/linux/ini_settings_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/platform.h"
#include "support/sandbox.h"

namespace smetko {
namespace {

namespace fs = std::filesystem;

std::string contentOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

class IniStoreTest : public ::testing::Test {
  protected:
    test::Sandbox sandbox;
    std::string path = sandbox.path("home/.config/Smetko/Smetko.ini");
};

TEST_F(IniStoreTest, LivesInTheConfigFolderWithOneGroupPerSection) {
    EXPECT_EQ(IniSettingsStore::defaultPath(), path);
    auto store = platform::openSettingsStore();
    ASSERT_TRUE(store->writeSetting("User1", "Jmeno", "Týden"));
    ASSERT_TRUE(store->writeSetting("User1", "UserF", ""));
    const std::string ini = contentOf(path);
    EXPECT_NE(ini.find("[User1]"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Jmeno=Týden"), std::string::npos) << ini;
    EXPECT_NE(ini.find("UserF="), std::string::npos) << "an empty value is stored, present\n"
                                                     << ini;
}

TEST_F(IniStoreTest, MalformedOrForeignFilesReadEmptyAndNeverStopTheProgram) {
    const char* const files[] = {
        "\x01\x02\xff\xfe garbage\n[[[\n=\n",
        "[Temp]\nDir=a, b\nTemp=@ByteArray(x)\n",  // a list and a byte array: not texts
    };
    for (const char* content : files) {
        SCOPED_TRACE(content);
        writeFile(path, content);
        IniSettingsStore store(path);
        EXPECT_EQ(store.readSetting("Temp", "Dir"), "");
        EXPECT_EQ(store.readSetting("Temp", "Temp"), "");
        EXPECT_EQ(store.readSetting("Prog", "Naposledy"), "");
        // The damaged file does not keep settings from being saved again.
        EXPECT_TRUE(store.writeSetting("Prog", "Naposledy", "dnes"));
        EXPECT_EQ(IniSettingsStore(path).readSetting("Prog", "Naposledy"), "dnes");
    }
}

TEST_F(IniStoreTest, HandEditedTextsReadAsWritten) {
    writeFile(path, "[Prog]\nStartP1=True\nNaposledy=13.12.2026\n[User2]\nJmeno=\"Večer\"\n");
    IniSettingsStore store(path);
    EXPECT_EQ(store.readSetting("Prog", "StartP1"), "True");
    EXPECT_EQ(store.readSetting("Prog", "Naposledy"), "13.12.2026");
    EXPECT_EQ(store.readSetting("User2", "Jmeno"), "Večer");
}

TEST_F(IniStoreTest, FailedWriteIsReportedAndLeavesTheOldValue) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    IniSettingsStore store(path);
    ASSERT_TRUE(store.writeSetting("Prog", "Naposledy", "old"));
    const std::string folder = fs::path(path).parent_path();
    chmod(folder.c_str(), 0500);
    EXPECT_FALSE(store.writeSetting("Prog", "Naposledy", "new"));
    EXPECT_EQ(IniSettingsStore(path).readSetting("Prog", "Naposledy"), "old");
    chmod(folder.c_str(), 0700);
    EXPECT_EQ(contentOf(path).find("new"), std::string::npos);
}

TEST_F(IniStoreTest, UnwritableLocationIsReportedEvenForRoot) {
    // A file where the folder should be: no permission bit can make this writable.
    writeFile(sandbox.path("blocked"), "not a folder");
    IniSettingsStore store(sandbox.path("blocked/Smetko.ini"));
    EXPECT_FALSE(store.writeSetting("Prog", "Naposledy", "new"));
    EXPECT_EQ(store.readSetting("Prog", "Naposledy"), "");
}

// Files of other tools and of accidents: a byte-order mark, CR or CR LF line ends read whole; a
// file too large or with lines of no known form is never written back, but set aside with the
// first write, which goes on with what could be read. No profile is ever lost.
TEST_F(IniStoreTest, NoFileLosesAProfileAtTheNextWrite) {
    const std::string profile = "[User1]\nJmeno=Ráno\nZap=1\n[User2]\nJmeno=Večer\n";
    const auto withEnds = [&](const char* end) {
        std::string text = profile;
        for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos;
             at += std::string_view(end).size()) {
            text.replace(at, 1, end);
        }
        return text;
    };
    std::string padding;
    for (int i = 0; padding.size() <= IniSettingsStore::kMaximumSize; ++i)
        padding += "[Pad" + std::to_string(i) + "]\nKey=" + std::string(200, 'x') + "\n";
    struct Case {
        const char* what;
        std::string text;
        bool setAside;
        const char* second;  // User2's name as read afterwards
    };
    const Case cases[] = {
        {"byte-order mark", "\xEF\xBB\xBF" + profile, false, "Večer"},
        {"CR line ends", withEnds("\r"), false, "Večer"},
        {"CR LF line ends", withEnds("\r\n"), false, "Večer"},
        {"a line of no known form", profile + "[User3\nJmeno=x\n", true, "Večer"},
        {"larger than is read",
         profile.substr(0, profile.find("[User2]")) + padding +
             profile.substr(profile.find("[User2]")),
         true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(fs::path(path).parent_path());
        writeFile(path, c.text);
        IniSettingsStore store(path);
        EXPECT_EQ(store.readSetting("User1", "Jmeno"), "Ráno");
        EXPECT_EQ(store.damaged(), c.setAside);
        ASSERT_TRUE(store.writeSetting("Prog", "Naposledy", "dnes"));
        EXPECT_EQ(store.readSetting("User1", "Jmeno"), "Ráno");
        EXPECT_EQ(store.readSetting("User1", "Zap"), "1");
        EXPECT_EQ(store.readSetting("User2", "Jmeno"), c.second);
        EXPECT_EQ(store.readSetting("Prog", "Naposledy"), "dnes") << "the write itself is read";
        EXPECT_FALSE(store.damaged());
        const std::string aside = store.readSetting("Prog", "Odlozeno");
        EXPECT_EQ(!aside.empty(), c.setAside);
        if (c.setAside) {
            EXPECT_TRUE(aside.starts_with(path + ".poskozeny-")) << aside;
            EXPECT_TRUE(contentOf(aside) == c.text) << "the damaged file, kept whole";
        }
    }
}

// What the store writes it reads back whole: the largest value a file can hold is written and
// read back, a larger one is refused and changes nothing, and a readable file that a write would
// grow past what is read (names encoded anew) is set aside whole instead of written.
TEST_F(IniStoreTest, WhatTheStoreWritesItReadsBackWhole) {
    IniSettingsStore store(path);
    // "[Prog]\n" and "Velky=" and "\n" around the value: the file then is as large as is read.
    const std::string largest(IniSettingsStore::kMaximumSize - 14, 'x');
    ASSERT_TRUE(store.writeSetting("Prog", "Velky", largest));
    EXPECT_EQ(fs::file_size(path), IniSettingsStore::kMaximumSize);
    EXPECT_TRUE(store.readSetting("Prog", "Velky") == largest);
    EXPECT_FALSE(store.damaged());
    EXPECT_FALSE(store.writeSetting("Prog", "Velky", largest + "x"));
    EXPECT_TRUE(store.readSetting("Prog", "Velky") == largest) << "unchanged";
    EXPECT_EQ(store.readSetting("Prog", "Odlozeno"), "") << "nothing set aside";

    fs::remove(path);
    std::string foreign = "[User1]\nJmeno=Ráno\n[Cizí]\n";
    for (int i = 0; foreign.size() < IniSettingsStore::kMaximumSize - 100; ++i)
        foreign += "ř" + std::to_string(i) + "=1\n";  // written by hand: "ř" would be encoded
    writeFile(path, foreign);
    EXPECT_FALSE(store.damaged()) << "it reads whole";
    ASSERT_TRUE(store.writeSetting("User1", "Zap", "1"));
    EXPECT_LE(fs::file_size(path), IniSettingsStore::kMaximumSize);
    EXPECT_FALSE(store.damaged());
    EXPECT_EQ(store.readSetting("User1", "Jmeno"), "Ráno");
    EXPECT_EQ(store.readSetting("User1", "Zap"), "1");
    const std::string aside = store.readSetting("Prog", "Odlozeno");
    ASSERT_FALSE(aside.empty());
    EXPECT_TRUE(contentOf(aside) == foreign) << "kept whole";
}

// Damaged copies do not pile up: the newest five stay beside the settings.
TEST_F(IniStoreTest, OnlyTheNewestFiveDamagedCopiesStay) {
    IniSettingsStore store(path);
    for (int round = 0; round < 8; ++round) {
        writeFile(path, "[User1]\nJmeno=Kolo " + std::to_string(round) + "\n[Rozbité\n");
        ASSERT_FALSE(store.setDamagedAside().empty());
    }
    std::vector<std::string> asides;
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path())) {
        if (entry.path().filename().string().starts_with("Smetko.ini.poskozeny-")) {
            asides.push_back(contentOf(entry.path().string()));
        }
    }
    std::sort(asides.begin(), asides.end());
    ASSERT_EQ(asides.size(), 5u);
    EXPECT_EQ(asides.front(), "[User1]\nJmeno=Kolo 3\n[Rozbité\n") << "the oldest kept";
}

// New files a killed write left beside the settings go at the next write; nothing else does.
TEST_F(IniStoreTest, LeftoversOfKilledWritesGoAtTheNextWrite) {
    IniSettingsStore store(path);
    ASSERT_TRUE(store.writeSetting("Temp", "Temp", "1"));
    for (const char* name : {"Smetko.ini.a1B2c3", "Smetko.ini.zzzzzz"}) {
        writeFile(fs::path(path).parent_path() / name, "[Temp]\n");
    }
    for (const char* name : {"Smetko.ini.poskozeny-20261213-120000", "Smetko.ini.abc", "jiný"}) {
        writeFile(fs::path(path).parent_path() / name, "kept");
    }
    ASSERT_TRUE(store.writeSetting("Temp", "Dok", "1"));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Smetko.ini", "Smetko.ini.abc",
                                               "Smetko.ini.poskozeny-20261213-120000", "jiný"}));
}

TEST_F(IniStoreTest, EachWriteReplacesTheFileWhole) {
    IniSettingsStore store(path);
    ASSERT_TRUE(store.writeSetting("Temp", "Temp", "1"));
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    ASSERT_TRUE(store.writeSetting("Temp", "Dok", "1"));
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    // A new inode: the file was written beside and renamed over, never rewritten in place.
    EXPECT_NE(before.st_ino, after.st_ino);
}

}  // namespace
}  // namespace smetko
