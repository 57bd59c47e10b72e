// The key lookup behind nodes and list items, through many adds and removes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/key_index.h"

namespace {

struct Entry {
    std::string key;
};
const std::string& KeyOf(const Entry& e) { return e.key; }

TEST(KeyIndexTest, FindsWhatIsThereThroughGrowthRemovalAndReuse) {
    ui::KeyIndex<Entry> index(&KeyOf);
    std::vector<std::unique_ptr<Entry>> entries;
    for (int i = 0; i < 5000; ++i) {
        entries.push_back(std::make_unique<Entry>(Entry{"k" + std::to_string(i)}));
        index.Insert(entries.back().get());
    }
    for (int i = 1; i < 5000; i += 2) index.Erase("k" + std::to_string(i));
    EXPECT_EQ(index.Size(), 2500u);
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(index.Find("k" + std::to_string(i)) != nullptr, i % 2 == 0) << i;
    // Removing and adding again, many times over, must neither lose entries
    // nor fill the table with removed places.
    for (int round = 0; round < 20; ++round) {
        for (int i = 1; i < 5000; i += 2) index.Insert(entries[static_cast<std::size_t>(i)].get());
        for (int i = 1; i < 5000; i += 2) index.Erase("k" + std::to_string(i));
    }
    EXPECT_EQ(index.Size(), 2500u);
    EXPECT_EQ(index.Find("k4998"), entries[4998].get());
    EXPECT_EQ(index.Find("k4999"), nullptr);
    EXPECT_EQ(index.Find(""), nullptr);
    index.Clear();
    EXPECT_EQ(index.Find("k0"), nullptr);
}

}  // namespace
