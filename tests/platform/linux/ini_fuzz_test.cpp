/*
 * Puts the INI reader, the settings store and the running program through damaged or odd settings
 * files, and checks that a name or text already decoded survives being written and read again. The
 * fixture supplies a sandbox and the store's default path, and the tests put their files at that
 * path so that the store and the launched program meet the same input. Parser checks call the ini
 * functions directly on strings in memory. The last test uses QSettings as an independent writer
 * and reader of the same format.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QSettings>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/linux/ini_format.h"
#include "platform/linux/ini_settings_store.h"
#include "settings/schema.h"
#include "support/run_program.h"
#include "support/sandbox.h"

namespace smetko {
namespace {

namespace fs = std::filesystem;

// The folder is created first because ofstream does not create missing parents. The temporary
// stream closes at the end of its statement, so the content is on disk when this returns.
void writeFile(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// Two levels give "@Variant(@Variant(x))". The brackets balance, so a reader that recursed on each
// opening would go as deep as the level count.
std::string nestedVariant(int levels) {
    std::string value;
    for (int i = 0; i < levels; ++i) value += "@Variant(";
    value += "x";
    value.append(static_cast<std::size_t>(levels), ')');
    return value;
}

// Every key the program reads, read once; none may throw, crash or wait.
void readEverything(SettingsStore& store) {
    for (const std::string_view section : {schema::section::Temp, schema::section::User1,
                                           schema::section::User2, schema::section::Prog}) {
        for (const std::string_view key :
             {schema::key::Temp, schema::key::Dok, schema::key::Int, schema::key::Kos,
              schema::key::Dir, schema::key::UserF, schema::key::Exit, schema::key::Jmeno,
              schema::key::Zap, schema::key::Start, schema::key::StartP1, schema::key::Naposledy}) {
            // The value is dropped: what counts is that each of the 48 calls returns, including
            // those for pairs the file lacks.
            store.readSetting(section, key);
        }
    }
}

struct Hostile {
    const char* what;
    // Runs three times per case, each time after the parent folder was removed, so it must build
    // everything it needs from nothing.
    std::function<void(const std::string& path)> make;
    bool writable;  // a save works (rewriting a damaged file clean) or reports failure
};

class IniFuzzTest : public ::testing::Test {
  protected:
    test::Sandbox sandbox;
    // Members are initialised in declaration order, so the path is worked out with the sandbox
    // already in place.
    std::string path = IniSettingsStore::defaultPath();
};

TEST_F(IniFuzzTest, NoContentCrashesOrStallsTheStoreOrTheProgram) {
    const std::string profile = "[User1]\nZap=1\nJmeno=Týden\n[Prog]\nStartP1=True\n";
    // The lambdas hold the profile by reference, so it must be declared before this array and
    // outlive it.
    const Hostile cases[] = {
        {"nested variant in a value (530 KB)",
         [&](const std::string& p) {
             writeFile(p, profile + "[Temp]\nDir=" + nestedVariant(22000) + "\n");
         },
         true},
        {"nested variant in a foreign section",
         [&](const std::string& p) {
             // The foreign section comes first, so a reader has to get past it to reach the
             // profile.
             writeFile(p, "[X]\nY=" + nestedVariant(22000) + "\n" + profile);
         },
         true},
        {"empty lock file beside it, left by a kill",
         [&](const std::string& p) {
             writeFile(p, profile);
             writeFile(p + ".lock", "");
         },
         true},
        {"folder in place of the file", [](const std::string& p) { fs::create_directories(p); },
         false},
        {"FIFO in place of the file",
         [](const std::string& p) {
             fs::create_directories(fs::path(p).parent_path());
             // Opening a FIFO for reading normally blocks until a writer appears, and none does
             // here; a plain open would hang.
             mkfifo(p.c_str(), 0600);
         },
         false},
        {"over a MiB: the profile, then junk",
         [&](const std::string& p) { writeFile(p, profile + std::string(2 << 20, 'A')); }, true},
        {"one line of 2 MiB", [](const std::string& p) { writeFile(p, std::string(2 << 20, '[')); },
         true},
        {"invalid UTF-8 everywhere",
         [](const std::string& p) {
             writeFile(p,
                       "[\xff\xfe]\n\xc3=\xc3\x28\n[Temp]\nDir=\xed\xa0\x80\xf8\x88\x80\x80\x80\nk%"
                       "U=%UD800\n");
         },
         true},
        {"escapes cut short and quotes left open",
         [](const std::string& p) {
             // Dir opens a quote and ends in a lone backslash, UserF has \x without digits, Temp
             // has an octal number too large for a 16-bit character, and the section name has two
             // of the four digits of %U and no closing bracket.
             writeFile(p, "[Temp]\nDir=\"\\\nUserF=\\x\nTemp=\\777777777\n[%U12\n");
         },
         true},
    };
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing the whole folder also clears what an earlier case left beside the file, such as
        // the lock.
        fs::remove_all(fs::path(path).parent_path());
        c.make(path);
        IniSettingsStore store(path);
        readEverything(store);
        EXPECT_EQ(store.writeSetting("Prog", "Naposledy", "dnes"), c.writable);
        EXPECT_EQ(store.readSetting("Prog", "Naposledy"), c.writable ? "dnes" : "");
        // The real program, from the start it makes at logon and from an ordinary start.
        fs::remove_all(fs::path(path).parent_path());
        // The write above may have replaced the damage with a clean file, so the case is rebuilt
        // before each launch.
        c.make(path);
        EXPECT_EQ(test::runProgram("/u1", 30), 0);
        fs::remove_all(fs::path(path).parent_path());
        c.make(path);
        EXPECT_TRUE(test::programLives("", 1500));
    }
}

TEST_F(IniFuzzTest, RandomBytesNeverCrashTheReader) {
    // The fixed seed gives the same bytes on every run, so a failing round can be repeated.
    std::mt19937 random(20261213);
    const std::string alphabet = "[]=\"\\@,;%Ux0123456789abcdefAB \t\n\r\x01\xc3\xa9\xff";
    for (int round = 0; round < 300; ++round) {
        std::string text(static_cast<std::size_t>(random() % 4096), '\0');
        // Even rounds use arbitrary bytes; odd rounds draw from characters that matter to the
        // syntax, which reach deeper into the parser. Lengths run from 0 to 4095, so empty input
        // can occur.
        for (char& c : text)
            c = round % 2 == 0 ? static_cast<char>(random()) : alphabet[random() % alphabet.size()];
        const ini::Document document = ini::parse(text);
        for (const ini::Section& section : document.sections) {
            for (const ini::Entry& entry : section.entries) {
                const auto decoded = ini::decodeText(entry.raw);
                // What is written back reads as the same text.
                if (decoded) {
                    // Decoded texts are compared, not raw ones, since one text has several
                    // spellings: \x41 and A are the same.
                    EXPECT_EQ(ini::decodeText(ini::encodeText(*decoded)), decoded);
                }
            }
        }
        const ini::Document again = ini::parse(ini::serialise(document));
        EXPECT_EQ(again.sections.size() <= document.sections.size(), true);
    }
    writeFile(path, std::string("[Temp]\nDir=1\n") + "\xff\xfe\x00\x01garbage");
    IniSettingsStore store(path);
    EXPECT_EQ(store.readSetting("Temp", "Dir"), "1");
    EXPECT_TRUE(test::programLives("", 1500));
}

// Found by fuzz_settings_file: a section or key name that is not UTF-8 (a stray byte, an overlong
// form) cannot be kept by the format; it becomes UTF-8 once, each stray byte as its Latin-1
// letter, and then stays so. UTF-8 names keep themselves.
TEST_F(IniFuzzTest, NamesKeepThemselvesOrBecomeUtf8Once) {
    // Each pair is a name and what one round trip makes of it. The stray byte 0xDD is taken as
    // U+00DD, which is C3 9D in UTF-8.
    const std::pair<std::string, std::string> cases[] = {
        {"Jméno", "Jméno"},
        {"Mezera v klíči %", "Mezera v klíči %"},
        {"k\xf0\x9f\x98\x80", "k\xf0\x9f\x98\x80"},    // outside the first plane
        {"x\xddy", "x\xc3\x9dy"},                      // a stray byte
        {"\xc0\xab", "\xc3\x80\xc2\xab"},              // an overlong "+"
        {"\xed\xa0\x80", "\xc3\xad\xc2\xa0\xc2\x80"},  // a UTF-16 half
    };
    for (const auto& [name, kept] : cases) {
        const std::string once = ini::decodeName(ini::encodeName(name));
        EXPECT_EQ(once, kept);
        EXPECT_EQ(ini::decodeName(ini::encodeName(once)), once);
    }
}

// Files written by the settings library the program used before read the same, and the other
// way round.
TEST_F(IniFuzzTest, KeepsTheFormatOfEarlierFiles) {
    // The position in this list is the key number, so "a,b" is stored as k3. Many entries hold
    // characters the format treats specially: unquoted, a comma separates list items and a leading
    // @ marks a typed value.
    const char* const values[] = {"plain",         " lead", "trail ",     "a,b",    "a;b",
                                  "a=b",           "q\"x",  "C:\\Data\\", "tab\tx", "@at",
                                  "Týdenní úklid", "",      "#hash",      "[br]",   "x\x01y",
                                  "\"quoted\"",    "a  b"};
    {
        // The inner scope destroys this object before the store opens the file.
        QSettings old(QString::fromStdString(path), QSettings::IniFormat);
        int i = 0;
        for (const char* value : values)
            old.setValue(QString("User1/k%1").arg(i++), QString::fromUtf8(value));
        old.setValue("Mezera v klíči/klíč", "v");
        old.sync();
    }
    IniSettingsStore store(path);
    int i = 0;
    for (const char* value : values) {
        SCOPED_TRACE(value);
        EXPECT_EQ(store.readSetting("User1", "k" + std::to_string(i++)), value);
    }
    EXPECT_EQ(store.readSetting("Mezera v klíči", "klíč"), "v");

    i = 0;
    // A failed write ends the test here, as the comparisons below would have nothing to read.
    for (const char* value : values)
        ASSERT_TRUE(store.writeSetting("User2", "k" + std::to_string(i++), value));
    QSettings reader(QString::fromStdString(path), QSettings::IniFormat);
    i = 0;
    for (const char* value : values) {
        SCOPED_TRACE(value);
        EXPECT_EQ(reader.value(QString("User2/k%1").arg(i++)).toString().toStdString(), value);
    }
    // This entry came from the first QSettings object, so it also shows that the store's writes to
    // User2 keep sections they do not touch.
    EXPECT_EQ(reader.value("Mezera v klíči/klíč").toString().toStdString(), "v");
}

}  // namespace
}  // namespace smetko
