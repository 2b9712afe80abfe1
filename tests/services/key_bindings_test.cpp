/*
 * Tests the loading of the six key bindings from section "sezhi:6" of set.ini. LoadKeyBindings
 * stores each value as text, and when its third argument is 1 it hands each box number and key
 * name to the filler, which the fixture records in boxes. A missing file leaves the bindings
 * unchanged, while a file without the section empties all six. BindingScanCode turns a binding
 * into a code from 0 to 255 or -1.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>

#include "services/key_bindings.h"

namespace fs = std::filesystem;

namespace {

class KeyBindingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A random number in the folder name keeps tests apart.
        dir = fs::temp_directory_path() / ("qvrn-keys-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        folder.path = dir.string();
    }
    void TearDown() override { fs::remove_all(dir); }
    void Put(const std::string& bytes) {
        ASSERT_TRUE(WriteFileAtomic(folder.path + "/set.ini", bytes).ok);
    }

    fs::path dir;
    ProgramFolder folder;
    KeyBindings bindings;
    std::map<int, std::string> boxes;
    // The filler keeps the last name given for each box number, so the map shows every box that
    // was filled.
    KeyBoxFiller fill = [this](int box, const std::string& name) { boxes[box] = name; };
};

TEST_F(KeyBindingsTest, LoadsTheSixKeysAndNamesThemInTheBoxes) {
    Put("[sezhi:6]\r\ncount( 1 )=0\r\ncount( 2 )=208\r\ncount( 3 )=30\r\n"
        "count( 4 )=205\r\ncount( 5 )=x7\r\ncount( 6 )=300\r\n");
    LoadKeyBindings(bindings, folder, 1, fill);
    EXPECT_EQ(bindings.keyBinding1, "0");
    EXPECT_EQ(bindings.keyBinding3, "30");
    EXPECT_EQ(bindings.keyBinding5, "x7"); // stored as read
    EXPECT_EQ(bindings.keyBinding6, "300");
    // Boxes only get a name when the value is a key code that has one: 0, x7 and 300 leave their
    // boxes empty, while 208, 30 and 205 are named.
    EXPECT_EQ(boxes, (std::map<int, std::string>{{1, ""},
                                                 {2, "DIK_DOWN  Down arrow"},
                                                 {3, "A"},
                                                 {4, "DIK_RIGHT  Right arrow"},
                                                 {5, ""},
                                                 {6, ""}}));
}

TEST_F(KeyBindingsTest, FillBoxesZeroLeavesTheBoxesAlone) {
    Put("[sezhi:6]\r\ncount( 3 )=30\r\n");
    LoadKeyBindings(bindings, folder, 0, fill);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(bindings.keyBinding3, "30");
}

TEST_F(KeyBindingsTest, WithoutTheFileBindingsKeepTheirValues) {
    bindings.keyBinding2 = "31";
    LoadKeyBindings(bindings, folder, 1, fill);
    EXPECT_EQ(bindings.keyBinding2, "31");
    // Without the file, nothing is filled and the file is not created.
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(fs::exists(dir / "set.ini"));
}

TEST_F(KeyBindingsTest, WithoutTheSectionAllBindingsBecomeEmpty) {
    bindings.keyBinding4 = "205";
    Put("[other]\r\ncount( 4 )=30\r\n");
    // The filler is left out here, so only the bindings are checked.
    LoadKeyBindings(bindings, folder, 0);
    for (int n = 1; n <= 6; ++n) {
        EXPECT_EQ(KeyBinding(bindings, n), "") << n;
    }
}

TEST(KeyBindingScanCode, OnlyWholeNumbersFromZeroTo255AreKeys) {
    struct Case {
        const char* text;
        int code;
    } cases[] = {{"57", 57}, {"0", 0},   {"255", 255}, {"030", 30}, {"", -1},    {"256", -1},
                 {"-1", -1}, {"3a", -1}, {" 5", -1},   {"2.5", -1}, {"1000", -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(BindingScanCode(c.text), c.code) << c.text;
    }
}

TEST(KeyBindingDefaults, TheShippedSetIniBindsArrowsAndTwoTurnKeys) {
    // The shipped game folder is found through the build folder named in the environment.
    const char* build = std::getenv("QVRN_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    KeyBindings bindings;
    LoadKeyBindings(bindings, ProgramFolder{std::string(build) + "/game"}, 0);
    EXPECT_EQ(BindingScanCode(bindings.keyBinding2), 208);
    EXPECT_EQ(BindingScanCode(bindings.keyBinding3), 203);
    EXPECT_EQ(BindingScanCode(bindings.keyBinding4), 205);
    for (int n = 1; n <= 6; ++n) {
        // Each of the six shipped bindings must be a valid code.
        EXPECT_GE(BindingScanCode(KeyBinding(bindings, n)), 0) << n;
    }
    EXPECT_NE(bindings.keyBinding5, bindings.keyBinding6);
}

} // namespace
