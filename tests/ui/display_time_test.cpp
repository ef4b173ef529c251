#include "ui/display_time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// A ListSystemCounters reply's entries as the X server sends them: each one
// padded as a whole to four bytes.
struct CounterList {
    std::vector<std::uint8_t> bytes;
    std::uint32_t count = 0;

    CounterList& add(std::uint32_t id, const std::string& name)
    {
        const std::size_t at = bytes.size();
        bytes.resize(at + (14 + name.size() + 3) / 4 * 4);
        std::memcpy(bytes.data() + at, &id, sizeof id);
        const auto length = static_cast<std::uint16_t>(name.size());
        std::memcpy(bytes.data() + at + 12, &length, sizeof length);
        std::memcpy(bytes.data() + at + 14, name.data(), name.size());
        ++count;
        return *this;
    }
};

// The list an Xvfb server gives.
CounterList serverList()
{
    CounterList list;
    for (int device = 7; device >= 2; --device)
        list.add(1295 + device, "DEVICEIDLETIME " + std::to_string(device));
    list.add(62, "IDLETIME").add(61, "SERVERTIME");
    return list;
}

TEST(SystemCounterNamed, FindsACounterBehindNamesOfEveryLength)
{
    const CounterList list = serverList();
    EXPECT_EQ(ui::systemCounterNamed(list.bytes.data(), list.bytes.size(), list.count, "SERVERTIME"), 61u);
    EXPECT_EQ(ui::systemCounterNamed(list.bytes.data(), list.bytes.size(), list.count, "IDLETIME"), 62u);
    EXPECT_EQ(ui::systemCounterNamed(list.bytes.data(), list.bytes.size(), list.count, "DEVICEIDLETIME 2"), 1297u);

    CounterList odd;
    odd.add(5, "A").add(6, "ABCDEF").add(7, "SERVERTIME");
    EXPECT_EQ(ui::systemCounterNamed(odd.bytes.data(), odd.bytes.size(), odd.count, "SERVERTIME"), 7u);
}

TEST(SystemCounterNamed, ABrokenOrShortListGivesNothing)
{
    const CounterList list = serverList();
    struct Row {
        const char* what;
        std::size_t size;
        std::uint32_t count;
        const char* name;
    };
    const Row rows[] = {
        {"no such counter", list.bytes.size(), list.count, "SERVERTIMES"},
        {"a prefix of a name is not the name", list.bytes.size(), list.count, "SERVER"},
        {"the count ends before it", list.bytes.size(), list.count - 1, "SERVERTIME"},
        {"the bytes end inside its name", list.bytes.size() - 6, list.count, "SERVERTIME"},
        {"the bytes end inside its header", list.bytes.size() - 20, list.count, "SERVERTIME"},
        {"no bytes", 0, list.count, "SERVERTIME"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(ui::systemCounterNamed(list.bytes.data(), row.size, row.count, row.name), std::nullopt);
    }
}

TEST(SystemCounterNamed, ANameLengthBeyondTheBytesIsNotRead)
{
    CounterList list;
    list.add(9, "SERVERTIME");
    const std::uint16_t huge = 60000;
    std::memcpy(list.bytes.data() + 12, &huge, sizeof huge);
    EXPECT_EQ(ui::systemCounterNamed(list.bytes.data(), list.bytes.size(), list.count, "SERVERTIME"), std::nullopt);
}

}  // namespace
