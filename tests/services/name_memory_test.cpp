/*
 * Tests how account names are remembered in the slots of section "name:100" in name.ini.
 * LookUpAccountName returns 1 when it finds the id, 2 when it stores a new one and 0 when the file
 * cannot be created. Slot and SetSlot read and write the slots straight through a classIniFile, so
 * each test can set up and inspect the slots directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "services/ini_file.h"
#include "services/name_memory.h"

namespace fs = std::filesystem;

namespace {

class NameMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("qvrn-names-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        folder.path = dir.string();
        ini.INIFileName = folder.path + "/name.ini";
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Slot(int n) const {
        return ini.GetIniKey("name:100", "count( " + std::to_string(n) + " )");
    }
    void SetSlot(int n, const std::string& id) {
        ini.WriteIniKey("name:100", "count( " + std::to_string(n) + " )", id);
    }

    fs::path dir;
    ProgramFolder folder;
    classIniFile ini;
};

TEST_F(NameMemoryTest, FirstUseCreatesTheFileAndStoresTheId) {
    EXPECT_EQ(LookUpAccountName(folder, "Player7"), 2);
    EXPECT_TRUE(fs::exists(dir / "name.ini"));
    EXPECT_EQ(Slot(1), "Player7");
    EXPECT_EQ(LookUpAccountName(folder, "Player7"), 1);
    // Matching is exact, so a name that differs only in letter case takes a new slot.
    EXPECT_EQ(LookUpAccountName(folder, "player7"), 2); // letter case counts
    EXPECT_EQ(Slot(2), "player7");
}

TEST_F(NameMemoryTest, ANewIdTakesTheFirstFreeSlot) {
    for (int n = 1; n <= 5; ++n) {
        SetSlot(n, "id" + std::to_string(n));
    }
    // Emptying slot 3 makes it the lowest free slot, so the newcomer goes there and slot 6 stays
    // empty.
    SetSlot(3, "");
    EXPECT_EQ(LookUpAccountName(folder, "id4"), 1);
    EXPECT_EQ(LookUpAccountName(folder, "newcomer"), 2);
    EXPECT_EQ(Slot(3), "newcomer");
    EXPECT_EQ(Slot(6), "");
}

TEST_F(NameMemoryTest, AnEmptyIdMatchesAFreeSlot) {
    SetSlot(1, "a");
    // An empty id finds the empty slot 2 and counts as found.
    EXPECT_EQ(LookUpAccountName(folder, ""), 1);
}

TEST_F(NameMemoryTest, AFullFileReplacesOneIdAtRandom) {
    for (int n = 1; n <= 100; ++n) {
        SetSlot(n, "id" + std::to_string(n));
    }
    EXPECT_EQ(LookUpAccountName(folder, "late"), 2);
    int replaced = 0;
    std::string lost;
    for (int n = 1; n <= 100; ++n) {
        std::string id = Slot(n);
        if (id == "late") {
            ++replaced;
            lost = "id" + std::to_string(n);
        } else {
            // Apart from the one replaced slot, every slot must keep its id.
            EXPECT_EQ(id, "id" + std::to_string(n));
        }
    }
    ASSERT_EQ(replaced, 1);
    EXPECT_EQ(LookUpAccountName(folder, "late"), 1);
    // The id that was pushed out is unknown again, so it is stored as new.
    EXPECT_EQ(LookUpAccountName(folder, lost), 2);
}

TEST_F(NameMemoryTest, AFileThatCannotBeCreatedAnswersZero) {
    ProgramFolder gone{folder.path + "/no-such-folder"};
    EXPECT_EQ(LookUpAccountName(gone, "Player7"), 0);
    // A missing folder gives 0 and is not created.
    EXPECT_FALSE(fs::exists(dir / "no-such-folder"));
}

} // namespace
