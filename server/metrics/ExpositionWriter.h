#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "server/metrics/Histogram.h"

namespace server::metrics {

using Label = std::pair<std::string_view, std::string_view>;

// Writes metrics in the Prometheus text exposition format 0.0.4: each family's # HELP and # TYPE lines,
// then its samples, label values and help text escaped as the format says.
class ExpositionWriter {
public:
    // Starts a family: type is "counter", "gauge" or "histogram".
    void Family(std::string_view name, std::string_view type, std::string_view help);
    void Sample(std::string_view name, std::initializer_list<Label> labels, std::uint64_t value);
    void Sample(std::string_view name, std::initializer_list<Label> labels, std::int64_t value);
    // The _bucket series (with "le" after the given labels), _sum and _count of one histogram.
    void HistogramSamples(std::string_view name, std::initializer_list<Label> labels,
                          const Histogram::Snapshot& snapshot);

    std::string Take() { return std::move(text_); }

    // A label value with backslash, double quote and line feed escaped.
    static std::string EscapeLabelValue(std::string_view value);

private:
    void BeginSample(std::string_view name, std::initializer_list<Label> labels, const Label* extra);
    void Number(double value);

    std::string text_;
};

}  // namespace server::metrics
