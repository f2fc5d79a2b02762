/*
 * Reads metrics in the Prometheus text format and refuses the whole text, with a reason, at the
 * first breach it finds. Parse takes the text line by line, keeps the types from TYPE lines and
 * the samples in their written order, and then runs Check, which judges the samples against the
 * types and ends with the histograms. The lookups read the same two collections, so a caller of
 * Parse only queries a text that passed. Among the helpers and checks that return an optional
 * string, a value is the error and nullopt means that nothing was wrong.
 */
#include "tests/server/PrometheusText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace server::testing {

namespace {

// The cast is needed because isalpha is undefined for negative values, which bytes of non-ASCII
// text have where char is signed.
bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == ':'; }
bool IsNameChar(char c) { return IsNameStart(c) || std::isdigit(static_cast<unsigned char>(c)); }

bool IsMetricName(const std::string& name) {
    return !name.empty() && IsNameStart(name[0]) && std::all_of(name.begin(), name.end(), IsNameChar);
}

bool EndsWith(const std::string& text, const std::string& end) {
    // The length is compared first, since the subtraction would wrap around for a text shorter
    // than the ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// One text for a name with its labels: x{a="1"} becomes x|a=1. Parse uses it to find repeated
// series, and the histogram check to group buckets.
std::string SeriesKey(const std::string& name, const PrometheusLabels& labels) {
    std::string key = name;
    for (const auto& [label, value] : labels) key += "|" + label + "=" + value;
    return key;
}

std::optional<double> ParseValue(const std::string& text) {
    if (text == "+Inf") return HUGE_VAL;
    if (text == "-Inf") return -HUGE_VAL;
    if (text == "NaN") return NAN;
    // Without this line an empty text would count as 0: strtod reads nothing and leaves the end at
    // the start, which is also the end of the text.
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The whole text must be used up, so "12x" is refused and not read as 12.
    if (end != text.c_str() + text.size()) return std::nullopt;
    return value;
}

// Help text may escape only backslash and line feed.
bool IsEscapedHelp(const std::string& line) {
    for (std::size_t at = 0; at < line.size(); ++at) {
        if (line[at] != '\\') continue;
        if (at + 1 >= line.size() || (line[at + 1] != '\\' && line[at + 1] != 'n')) return false;
        // Steps over the second character of the pair, so that in \\n the second backslash is not
        // taken for the start of a new escape.
        ++at;
    }
    return true;
}

// Reads `{name="value",...}` from `at`; the error text when it breaks the format.
std::optional<std::string> ParseLabels(const std::string& line, std::size_t& at, PrometheusLabels& labels) {
    // On entry `at` stands on the opening brace. On success it is left just behind the closing
    // one, where Parse goes on to look for the space; after an error its place has no meaning.
    ++at;
    while (at < line.size() && line[at] != '}') {
        const std::size_t nameStart = at;
        while (at < line.size() && IsNameChar(line[at])) ++at;
        const std::string name = line.substr(nameStart, at - nameStart);
        // Label names that begin with two underscores are reserved for Prometheus itself, so an
        // exported sample may not carry one.
        if (name.empty() || !IsNameStart(name[0]) || name.rfind("__", 0) == 0) return "bad label name in: " + line;
        // Near the end of the line compare takes what is left, so a line that is cut off here is
        // unequal and refused without reading past the end.
        if (line.compare(at, 2, "=\"") != 0) return "label without =\" in: " + line;
        at += 2;
        std::string value;
        while (at < line.size() && line[at] != '"') {
            if (line[at] == '\n') return "raw line feed in a label value";
            // An unescaped quote ends the value, so escapes are decoded here and \" adds a quote
            // without ending the loop.
            if (line[at] != '\\') {
                value += line[at++];
                continue;
            }
            if (at + 1 >= line.size()) return "escape at the end of: " + line;
            const char escaped = line[at + 1];
            if (escaped == '\\')
                value += '\\';
            else if (escaped == '"')
                value += '"';
            else if (escaped == 'n')
                value += '\n';
            else
                return std::string("unknown escape \\") + escaped + " in: " + line;
            at += 2;
        }
        if (at >= line.size()) return "unterminated label value in: " + line;
        ++at;
        if (!labels.emplace(name, value).second) return "label " + name + " twice in: " + line;
        // The comma may also stand after the last label: with {a="1",} the loop meets the brace
        // next and ends.
        if (at < line.size() && line[at] == ',') ++at;
    }
    if (at >= line.size()) return "unterminated labels in: " + line;
    ++at;
    return std::nullopt;
}

// The family a sample belongs to: its own name, or the histogram's without _bucket, _sum or _count.
std::string FamilyOf(const std::string& name, const std::map<std::string, std::string>& types) {
    // The exact name goes first, so a metric with a TYPE of its own keeps it even when its name
    // ends in _count. With x declared as a histogram, x_bucket leads to x. An empty result means
    // no family, which Check refuses.
    if (types.contains(name)) return name;
    for (const char* suffix : {"_bucket", "_sum", "_count"}) {
        if (!EndsWith(name, suffix)) continue;
        const std::string family = name.substr(0, name.size() - std::string(suffix).size());
        const auto found = types.find(family);
        if (found != types.end() && found->second == "histogram") return family;
    }
    return "";
}

}  // namespace

// The error is set only when nothing is returned; after a success it holds what the caller put
// there.
std::optional<PrometheusText> PrometheusText::Parse(const std::string& text, std::string& error) {
    PrometheusText parsed;
    std::set<std::string> seen;
    std::set<std::string> familiesWithSamples;
    // getline reads a last line the same way with or without its line feed, so this has to be
    // tested up front. An empty text passes and gives no samples.
    if (!text.empty() && text.back() != '\n') {
        error = "the text does not end with a line feed";
        return std::nullopt;
    }
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        if (line.rfind("# ", 0) == 0) {
            std::istringstream words(line.substr(2));
            std::string keyword;
            std::string name;
            words >> keyword >> name;
            // Any other line that begins with "# " is a plain comment and is skipped, whatever it
            // holds.
            if (keyword != "HELP" && keyword != "TYPE") continue;
            if (!IsMetricName(name)) {
                error = "bad metric name in: " + line;
                return std::nullopt;
            }
            if (keyword == "HELP") {
                if (!IsEscapedHelp(line)) {
                    error = "unknown escape in help: " + line;
                    return std::nullopt;
                }
                continue;
            }
            std::string type;
            words >> type;
            const std::set<std::string> known = {"counter", "gauge", "histogram", "summary", "untyped"};
            if (!known.contains(type)) {
                error = "unknown type in: " + line;
                return std::nullopt;
            }
            // A second TYPE for the same name is refused, not allowed to overwrite the first.
            if (parsed.types_.contains(name) || familiesWithSamples.contains(name)) {
                error = "TYPE of " + name + " twice or after its samples";
                return std::nullopt;
            }
            parsed.types_[name] = type;
            continue;
        }
        if (line[0] == '#') continue;
        PrometheusSample sample;
        std::size_t at = 0;
        while (at < line.size() && IsNameChar(line[at])) ++at;
        sample.name = line.substr(0, at);
        if (!IsMetricName(sample.name)) {
            error = "bad metric name in: " + line;
            return std::nullopt;
        }
        // The braces are optional. Either way `at` ends up behind the name or the labels, so the
        // test for the space below serves both forms.
        if (at < line.size() && line[at] == '{') {
            if (auto broken = ParseLabels(line, at, sample.labels)) {
                error = *broken;
                return std::nullopt;
            }
        }
        if (at >= line.size() || line[at] != ' ') {
            error = "no space before the value in: " + line;
            return std::nullopt;
        }
        // A timestamp may follow the value; it is read off but not kept. If the value is missing,
        // valueText stays empty and ParseValue refuses it.
        std::istringstream rest(line.substr(at + 1));
        std::string valueText;
        std::string timestamp;
        rest >> valueText >> timestamp;
        const auto value = ParseValue(valueText);
        if (!value) {
            error = "bad value in: " + line;
            return std::nullopt;
        }
        sample.value = *value;
        // The value plays no part in the key, so the same name and labels twice are refused even
        // when the two values differ.
        if (!seen.insert(SeriesKey(sample.name, sample.labels)).second) {
            error = "series twice: " + line;
            return std::nullopt;
        }
        familiesWithSamples.insert(FamilyOf(sample.name, parsed.types_));
        parsed.samples_.push_back(std::move(sample));
    }
    // The checks wait for the last line because they compare samples with each other: a
    // histogram's _sum and _count may stand after its buckets.
    if (auto broken = parsed.Check()) {
        error = *broken;
        return std::nullopt;
    }
    return parsed;
}

std::optional<std::string> PrometheusText::Check() const {
    for (const auto& sample : samples_) {
        const std::string family = FamilyOf(sample.name, types_);
        if (family.empty()) return "sample of a family without TYPE: " + sample.name;
        const std::string& type = types_.at(family);
        if (type == "counter" && !EndsWith(family, "_total")) return "counter not named *_total: " + family;
        if (type != "histogram" && sample.labels.contains("le")) return "le label outside a histogram";
        if (type == "histogram" && EndsWith(sample.name, "_bucket") && !sample.labels.contains("le"))
            return "bucket without le: " + sample.name;
    }
    // Goes last because CheckHistograms reads le with at(), which throws when the label is
    // missing; the loop above has refused a histogram's bucket without it.
    return CheckHistograms();
}

std::optional<std::string> PrometheusText::CheckHistograms() const {
    for (const auto& [family, type] : types_) {
        if (type != "histogram") continue;
        // Per label set (without le): the buckets in the order written, which must rise with le.
        std::map<std::string, std::vector<std::pair<double, double>>> buckets;
        // Keeps the real labels beside the key, since Value compares label sets and cannot search
        // by the joined text.
        std::map<std::string, PrometheusLabels> labelsOf;
        for (const auto& sample : samples_) {
            if (sample.name != family + "_bucket") continue;
            PrometheusLabels labels = sample.labels;
            const auto bound = ParseValue(labels.at("le"));
            if (!bound) return "bad le in " + family;
            // With le gone, all buckets of one histogram series share a key, and the labels equal
            // those of its _sum and _count.
            labels.erase("le");
            const std::string key = SeriesKey(family, labels);
            buckets[key].emplace_back(*bound, sample.value);
            labelsOf[key] = labels;
        }
        for (const auto& [key, series] : buckets) {
            // Bounds must rise strictly, while counts may stay level: le 0.1, 1 and +Inf with 3, 5
            // and 5 pass, but 3, 5 and 4 do not, as each bucket includes the ones before it.
            for (std::size_t i = 1; i < series.size(); ++i) {
                if (series[i].first <= series[i - 1].first) return "buckets of " + key + " not in rising le";
                if (series[i].second < series[i - 1].second) return "buckets of " + key + " not cumulative";
            }
            // Since the bounds rise, +Inf can only be the last bucket, so looking there is enough.
            if (series.empty() || !std::isinf(series.back().first)) return "no +Inf bucket in " + key;
            // The +Inf bucket holds every observation, so it must equal _count exactly. A missing
            // _count fails in the same way as a wrong one.
            const auto count = Value(family + "_count", labelsOf[key]);
            if (!count || *count != series.back().second) return "+Inf bucket is not _count in " + key;
            if (!Value(family + "_sum", labelsOf[key])) return "no _sum in " + key;
        }
    }
    return std::nullopt;
}

// The labels must match as a whole: asking for x without labels does not find x{a="1"}. At most
// one sample can match, because Parse refuses repeated series.
std::optional<double> PrometheusText::Value(const std::string& name, const PrometheusLabels& labels) const {
    for (const auto& sample : samples_) {
        if (sample.name == name && sample.labels == labels) return sample.value;
    }
    return std::nullopt;
}

// Takes the name as its TYPE line gives it; a suffix such as _bucket is not stripped here as it is
// in FamilyOf.
std::optional<std::string> PrometheusText::TypeOf(const std::string& family) const {
    const auto found = types_.find(family);
    if (found == types_.end()) return std::nullopt;
    return found->second;
}

// The values are left out, so two texts with the same series give equal sets even when their
// numbers differ. Each bucket of a histogram is an entry of its own, because le is part of the
// key.
std::set<std::string> PrometheusText::Series() const {
    std::set<std::string> series;
    for (const auto& sample : samples_) series.insert(SeriesKey(sample.name, sample.labels));
    return series;
}

}  // namespace server::testing
