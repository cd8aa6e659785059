// The resource folders: every asset of a type, from every folder, in a fixed order.
#include "platform/assets/Assets.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/files/Files.h"
#include "support/TestWorld.h"

namespace crisp {
namespace {

class AssetsTest : public ::testing::Test {
protected:
    ~AssetsTest() override {
        Assets::Reset();
        unsetenv(Assets::ENV_ASSETS_DIR);
    }
    static void Put(const std::string& path, const std::string& text) {
        Files::MakeFolders(path.substr(0, path.rfind('/')));
        ASSERT_TRUE(Files::WriteAtomic(path, Bytes(text.begin(), text.end())));
    }
    test::TempFolder one, two;
};

TEST_F(AssetsTest, EveryFileOfTheTypeFolderByFolderInPathOrder) {
    Put(one.path() + "skins/b.skin.json", "b");
    Put(one.path() + "a/deep/a.skin.json", "a");
    Put(one.path() + "skins/readme.txt", "not one");
    Put(two.path() + "z.skin.json", "z");
    Files::MakeFolders(one.path() + "skins/folder.skin.json");
    Assets::Configure({one.path(), two.path(), two.path() + "missing"});
    std::vector<std::string> seen;
    for (const AssetFile& f : Assets::LoadAll(".skin.json")) seen.push_back(f.name + "=" + f.text + f.error);
    EXPECT_EQ(seen, (std::vector<std::string>{"a=a", "b=b", "z=z"}));
}

TEST_F(AssetsTest, TheEnvironmentNamesTheFoldersElseTheOneBesideOrAboveTheProgram) {
    setenv(Assets::ENV_ASSETS_DIR, (one.path() + ":" + two.path()).c_str(), 1);
    Assets::Reset();
    EXPECT_EQ(Assets::Folders(), (std::vector<std::string>{one.path(), two.path()}));
    unsetenv(Assets::ENV_ASSETS_DIR);
    Assets::Reset();
    // The build tree keeps its assets/ at its top, above the test programs.
    ASSERT_EQ(Assets::Folders().size(), 1u);
    EXPECT_EQ(Assets::Folders()[0], std::string(CRISP_BINARY_DIR) + "/assets/");
}

}  // namespace
}  // namespace crisp
