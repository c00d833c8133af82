// Linked into a test program, makes every listing of the program give no type for its entries,
// as some file systems do: the walks must then learn each item's kind from the item itself.
#include <dirent.h>
#include <dlfcn.h>

extern "C" dirent* readdir(DIR* dir) {
    using Readdir = dirent* (*)(DIR*);
    static const auto next = reinterpret_cast<Readdir>(dlsym(RTLD_NEXT, "readdir"));
    dirent* entry = next(dir);
    if (entry != nullptr) entry->d_type = DT_UNKNOWN;
    return entry;
}

#include <gtest/gtest.h>

#include "support/sandbox.h"
#include "support/tree.h"

namespace smetko {
namespace {

// The tests of this program mean something only while the listing hides the types indeed.
TEST(UntypedListingTest, ListingsGiveNoType) {
    test::Sandbox sandbox;
    test::writeFile(sandbox.path("t/file"));
    test::makeFolder(sandbox.path("t/folder"));
    DIR* folder = opendir(sandbox.path("t").c_str());
    ASSERT_NE(folder, nullptr);
    int entries = 0;
    while (const dirent* entry = readdir(folder)) {
        EXPECT_EQ(entry->d_type, DT_UNKNOWN) << entry->d_name;
        ++entries;
    }
    closedir(folder);
    EXPECT_EQ(entries, 4);
}

}  // namespace
}  // namespace smetko
