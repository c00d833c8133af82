#include "platform/linux/policy_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/platform.h"
#include "support/policy_places.h"
#include "support/sandbox.h"
#include "support/ui_fixture.h"
#include "ui/frmMain.h"
#include "ui/frmSplash.h"

namespace smetko {
namespace {

namespace fs = std::filesystem;
using State = policy_files::Mandatory::State;

class PolicyFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const std::string missing = test::policyPlacesMissing(); !missing.empty())
            GTEST_SKIP() << missing;
        reset();
    }
    void TearDown() override { reset(); }
    // /etc as a fresh system has it: the folder of mandatory settings, empty.
    static void reset() {
        for (const char* path : {"/etc/smetko", "/etc/elsewhere", "/etc/open"}) {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
        mkdir("/etc/smetko", 0755);
        chmod("/etc", 0755);
    }
    static void write(const std::string& path, mode_t mode) {
        std::ofstream(path) << "[User1]\nKosDni=30\n";
        chmod(path.c_str(), mode);
    }
};

// The mandatory file counts only when no one but root could have written it or the folders above
// it, links resolved; anything else is ignored whole, and the program says so.
TEST_F(PolicyFilesTest, OnlyAFileNoOneButRootCouldWriteIsMandatory) {
    const char* file = "/etc/smetko/policy.ini";
    struct Case {
        const char* name;
        std::function<void()> make;
        State state;
    };
    const Case cases[] = {
        {"no file", [] {}, State::Absent},
        {"root's, read by all", [&] { write(file, 0644); }, State::Read},
        {"others may write it", [&] { write(file, 0666); }, State::Ignored},
        {"a group other than root's may write it",
         [&] {
             write(file, 0664);
             static_cast<void>(chown(file, 0, 100));
         },
         State::Ignored},
        {"another user's",
         [&] {
             write(file, 0644);
             static_cast<void>(chown(file, 65534, 65534));
         },
         State::Ignored},
        {"its folder others may write",
         [&] {
             write(file, 0644);
             chmod("/etc/smetko", 0777);
         },
         State::Ignored},
        {"a link to root's file",
         [&] {
             mkdir("/etc/elsewhere", 0755);
             write("/etc/elsewhere/policy.ini", 0644);
             symlink("/etc/elsewhere/policy.ini", file);
         },
         State::Read},
        {"a link into a folder others may write",
         [&] {
             mkdir("/etc/open", 01777);
             chmod("/etc/open", 01777);
             write("/etc/open/policy.ini", 0644);
             symlink("/etc/open/policy.ini", file);
         },
         State::Ignored},
        {"a pipe", [&] { mkfifo(file, 0644); }, State::Ignored},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        c.make();
        const policy_files::Mandatory read = policy_files::readMandatory();
        EXPECT_EQ(read.state, c.state);
        EXPECT_EQ(read.values.empty(), c.state != State::Read);
    }
}

// A file others could write is told once by the main window, and nothing of it holds; a
// recommended default fills a profile the person never saved, and a save makes it the person's.
TEST_F(PolicyFilesTest, IgnoredFileIsToldOnceAndARecommendedDefaultFillsAProfile) {
    write("/etc/smetko/policy.ini", 0666);
    test::HeadlessProgram program;
    test::setPolicy(test::PolicyPlace::MachineRecommended, "User2", "Temp", "1");
    test::setPolicy(test::PolicyPlace::MachineRecommended, "User2", "TempHod", "24");
    program.reopenStore();
    EXPECT_FALSE(program.store->anyMandated());
    EXPECT_EQ(program.store->readSetting("User1", "KosDni"), "");
    EXPECT_EQ(program.store->readSetting("User2", "TempHod"), "24");
    program.app.open(FormId::frmMain);
    program.deliver([&] { program.form<frmMain>(FormId::frmMain).leadTo(FormId::frmAbout); });
    program.deliver([&] { program.form<frmAbout>(FormId::frmAbout).cmdOK.click(); });
    ASSERT_EQ(program.toolkit.messages.size(), 1u);
    EXPECT_NE(program.toolkit.messages[0].find("/etc/smetko/policy.ini se nepoužije"),
              std::string::npos);
}

}  // namespace
}  // namespace smetko
