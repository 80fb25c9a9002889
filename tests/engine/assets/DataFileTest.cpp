// Data files read with a size cap and JSON parsed with a nesting cap and a position for every error.
#include "engine/assets/DataFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/EngineTest.h"

namespace {

using Json = nlohmann::json;

// Checks the two steps that turn a file on disk into JSON, reading under a byte cap and parsing
// under a nesting cap. Both return false on failure and explain it in a string, which the tests
// search for fragments instead of comparing whole messages. Rejected documents are rows of a table
// run through a single parameterized test. The same output variables are reused across calls, so a
// failed read must also clear what an earlier one left.
TEST(DataFile, ReadsAWholeFileAndRefusesOneOverTheCapByItsSize) {
    testing_support::TempDir dir;
    std::ofstream(dir / "a.json") << "{\"x\": 1}";
    std::string text, why;
    ASSERT_TRUE(eng::ReadDataFile(dir / "a.json", text, why)) << why;
    EXPECT_EQ(text, "{\"x\": 1}");

    // The file holds 8 bytes, so a cap of 4 refuses it. The text still holds those 8 bytes from
    // the first read, so the check for empty text below shows that a failure clears the output.
    EXPECT_FALSE(eng::ReadDataFile(dir / "a.json", text, why, 4));
    EXPECT_NE(why.find("more than the 4 bytes"), std::string::npos) << why;
    EXPECT_TRUE(text.empty());

    EXPECT_FALSE(eng::ReadDataFile(dir / "none.json", text, why));
    EXPECT_EQ(why, "no such file");
    EXPECT_FALSE(eng::ReadDataFile(dir.path(), text, why));
    EXPECT_NE(why.find("folder"), std::string::npos) << why;
}

// A device has no size: it is read up to the cap and refused, never read whole.
TEST(DataFile, AnEndlessDeviceIsReadOnlyUpToTheCap) {
    std::string text, why;
    EXPECT_FALSE(eng::ReadDataFile("/dev/zero", text, why, 1 << 20));
    EXPECT_NE(why.find("more than the 1 MiB"), std::string::npos) << why;
    EXPECT_TRUE(text.empty());
    std::vector<unsigned char> bytes;
    EXPECT_FALSE(eng::ReadDataFile("/dev/urandom", bytes, why, 1 << 20));
    EXPECT_TRUE(bytes.empty());
}

TEST(DataFile, GoodJsonWithCommentsParses) {
    Json j;
    std::string why;
    ASSERT_TRUE(eng::ParseJson("// note\n{\"a\": [1, 2.5, \"[{\"], /* x */ \"b\": {\"c\": null}}", j, why))
        << why;
    // The brackets inside this string are plain text, so they neither open a level nor upset the
    // parse.
    EXPECT_EQ(j["a"][2], "[{");
    EXPECT_TRUE(j["b"]["c"].is_null());
    EXPECT_FALSE(eng::ParseJson("// note\n{}", j, why, /*allowComments=*/false));
}

struct BadJson {
    const char* name;
    std::string text;
    const char* expected1;
    const char* expected2;
};

class BadJsonTest : public ::testing::TestWithParam<BadJson> {};

TEST_P(BadJsonTest, IsOneShortReasonWithItsPlace) {
    Json j;
    std::string why;
    ASSERT_FALSE(eng::ParseJson(GetParam().text, j, why));
    EXPECT_NE(why.find(GetParam().expected1), std::string::npos) << why;
    EXPECT_NE(why.find(GetParam().expected2), std::string::npos) << why;
    EXPECT_LT(why.size(), 200u) << "a reason quotes only a few characters of the file";
    EXPECT_TRUE(j.is_null());
}

// Columns count from 1 and point at the first character of the offending token. Each "{"c":" is 5
// characters, so the 257th object opens at 256 * 5 + 1 = 1281, and the 257th bare bracket at
// column 257. In HugeNumber, 17 characters come before 1e400 on its line.
INSTANTIATE_TEST_SUITE_P(Documents, BadJsonTest,
                         ::testing::Values(BadJson{"Syntax", "{\"a\": [1, 2", "not valid JSON", "line 1"},
                                           BadJson{"HugeNumber", "{\n  \"gravity\": [0, 1e400, 0]\n}",
                                                   "1e400", "line 2, column 18"},
                                           BadJson{"HugeNegative", "[-1e999999]", "too large", "column 2"},
                                           BadJson{"DeepArrays",
                                                   std::string(100000, '[') + std::string(100000, ']'),
                                                   "deeper than 256", "line 1, column 257"},
                                           BadJson{"DeepObjects",
                                                   [] {
                                                       std::string s;
                                                       for (int i = 0; i < 300; ++i) s += "{\"c\":";
                                                       s += "1";
                                                       for (int i = 0; i < 300; ++i) s += "}";
                                                       return s;
                                                   }(),
                                                   "deeper than 256", "column 1281"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(DataFile, NestingUpToTheCapParsesAndBracketsInStringsAndCommentsDoNotCount) {
    Json j;
    std::string why;
    const std::string deep = std::string(256, '[') + std::string(256, ']');
    EXPECT_TRUE(eng::ParseJson(deep, j, why)) << why;
    // The 1000 brackets in the string and the 1000 braces in the comment would each pass the cap
    // if counted, yet the real depth is 1.
    const std::string quoted = "[\"" + std::string(1000, '[') + "\"] // " + std::string(1000, '{');
    EXPECT_TRUE(eng::ParseJson(quoted, j, why)) << why;
}

}  // namespace
