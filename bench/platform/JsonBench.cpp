#include "platform/Json.h"

#include <benchmark/benchmark.h>

namespace platform {
namespace {

// A stored player record: twenty members of every kind, some with Hindi text, a rupee sign and an emoji
// that the writer escapes.
Json MakeRecord() {
    Json record = Json::object();
    record["userId"] = "u-1049233";
    record["userName"] = "Ravi \xe0\xa4\xb0\xe0\xa4\xb5\xe0\xa4\xbf \xf0\x9f\x8e\xb2";
    record["emailId"] = "ravi.kumar@example.in";
    record["mobileNo"] = "9876543210";
    record["password"] = "";
    record["referralCode"] = "QL7X2K";
    record["socialId"] = nullptr;
    record["coins"] =
        "\xe2\x82\xb9"
        "1250.50";
    record["bonus"] = "000";
    record["winWallet"] = "310.00";
    record["mainWallet"] = "940.50";
    record["loginType"] = 2;
    record["isKycApproved"] = true;
    record["isMobileVerified"] = false;
    record["level"] = 17;
    record["winRatio"] = 0.6425;
    record["city"] = "\xe0\xa4\xae\xe0\xa5\x81\xe0\xa4\x82\xe0\xa4\xac\xe0\xa4\x88";
    record["lastSeen"] = 1718000000123LL;
    record["note"] = "line one\nline \"two\"\t\\end";
    record["winMatches"] = Json::array({3, 1, 0, 4, 12, 7, 2, 19, 0, 0, 0, 0, 1, 1, 0, 2});
    return record;
}

void BM_WriteJsonRecord(benchmark::State& state) {
    const Json record = MakeRecord();
    for (auto _ : state) benchmark::DoNotOptimize(WriteJson(record));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteJsonRecord);

void BM_ParseJsonRecord(benchmark::State& state) {
    const std::string text = WriteJson(MakeRecord());
    for (auto _ : state) {
        JsonResult parsed = ParseJson(text);
        if (!parsed.ok()) state.SkipWithError(parsed.error.c_str());
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseJsonRecord);

// The library's own ASCII-only dump of the same record, as the yardstick for the writer.
void BM_LibraryDumpRecord(benchmark::State& state) {
    const Json record = MakeRecord();
    for (auto _ : state) benchmark::DoNotOptimize(record.dump(-1, ' ', true));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LibraryDumpRecord);

}  // namespace
}  // namespace platform

BENCHMARK_MAIN();
