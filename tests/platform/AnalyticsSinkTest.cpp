#include "TemporaryFolder.h"
#include "platform/AnalyticsSink.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

namespace platform {
namespace {

std::vector<std::string> Lines(const std::filesystem::path& file) {
    std::ifstream input(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(input, line);) lines.push_back(line);
    return lines;
}

TEST(AnalyticsSinkTest, EachRecordIsOneLineStartingWithItsTimeAndLinesAccumulate) {
    TemporaryFolder folder("analytics");
    std::filesystem::path file = folder.Path() / AnalyticsSink::FileName;
    {
        AnalyticsSink sink(file, [] { return std::string("2025-01-31T09:30:00.000Z"); });
        ASSERT_EQ(sink.Open(), "");
        Json record = Json::object();
        record["kind"] = "analytics";
        record["event"] = "Zoë";
        EXPECT_EQ(sink.Append(record), R"({"time":"2025-01-31T09:30:00.000Z","kind":"analytics","event":"Zo\u00eb"})");
    }
    AnalyticsSink later(file);
    ASSERT_EQ(later.Open(), "");
    later.Append(Json::object({{"kind", "attribution"}}));
    std::vector<std::string> lines = Lines(file);
    ASSERT_EQ(lines.size(), 2u) << "a later run appends";
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(\{"time":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z","kind":"attribution"\})"))) << lines[1];
}

TEST(AnalyticsSinkTest, UnwritableFileIsAnErrorAndAppendsNothing) {
    TemporaryFolder folder("analytics");
    AnalyticsSink sink(folder.Path() / "missing" / AnalyticsSink::FileName);
    EXPECT_NE(sink.Open(), "");
    EXPECT_EQ(sink.Append(Json::object({{"kind", "analytics"}})), "");
}

}  // namespace
}  // namespace platform
