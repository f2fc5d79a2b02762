#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace server::testing {

using PrometheusLabels = std::map<std::string, std::string>;

struct PrometheusSample {
    std::string name;
    PrometheusLabels labels;
    double value = 0;
};

// A scrape read back by the rules of the text exposition format 0.0.4, as a Prometheus server reads it:
// # HELP and # TYPE lines, one TYPE per family and before its samples, metric and label names of the
// allowed characters, label values with only \\ \" \n escapes, no series twice; and the conventions we
// keep: every sample of a typed family, counters named *_total, histogram buckets cumulative with a +Inf
// bucket equal to _count.
class PrometheusText {
public:
    // Nothing, and the first broken rule in `error`, when the text breaks one.
    static std::optional<PrometheusText> Parse(const std::string& text, std::string& error);

    const std::vector<PrometheusSample>& Samples() const { return samples_; }
    std::optional<double> Value(const std::string& name, const PrometheusLabels& labels = {}) const;
    // The value, or 0 for a series not written (a counter nothing has counted yet).
    double ValueOrZero(const std::string& name, const PrometheusLabels& labels = {}) const {
        return Value(name, labels).value_or(0);
    }
    std::optional<std::string> TypeOf(const std::string& family) const;
    // Every series as its name and labels in one text, to compare the series of two scrapes.
    std::set<std::string> Series() const;

private:
    std::optional<std::string> Check() const;
    std::optional<std::string> CheckHistograms() const;

    std::vector<PrometheusSample> samples_;
    std::map<std::string, std::string> types_;
};

}  // namespace server::testing
