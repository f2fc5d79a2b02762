/*
 * Appends JSON records to a file through a sink, then reads the file back to check its lines. Open
 * comes before Append and returns an empty string on success. Append returns the line it wrote, or
 * an empty string when Open has failed.
 */
#include "TemporaryFolder.h"
#include "platform/AnalyticsSink.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>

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
        // The fixed clock makes the whole line comparable. This sink is destroyed at the closing
        // brace, before the next one opens the same file.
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
    // {"time":"YYYY-MM-DDTHH:MM:SS.mmmZ","kind":"attribution"} with digits where the shape says 9.
    const std::string shape = R"({"time":"9999-99-99T99:99:99.999Z","kind":"attribution"})";
    // Equal lengths are required first, because the loop indexes both strings by the shape's
    // length.
    ASSERT_EQ(lines[1].size(), shape.size()) << lines[1];
    for (std::size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] == '9') {
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(lines[1][i]))) << lines[1];
        } else {
            EXPECT_EQ(lines[1][i], shape[i]) << lines[1];
        }
    }
}

TEST(AnalyticsSinkTest, UnwritableFileIsAnErrorAndAppendsNothing) {
    TemporaryFolder folder("analytics");
    // The folder "missing" is never created, so Open has nowhere to make the file.
    AnalyticsSink sink(folder.Path() / "missing" / AnalyticsSink::FileName);
    EXPECT_NE(sink.Open(), "");
    EXPECT_EQ(sink.Append(Json::object({{"kind", "analytics"}})), "");
}

}  // namespace
}  // namespace platform
