/*
 * Metrics text is built by appending to one string, which Take() moves out at the end. Callers
 * write a family's header before its samples. Each sample line starts in BeginSample, which leaves
 * the text just after the separating space, so that the caller adds only the value and a line
 * feed.
 */
#include "server/metrics/ExpositionWriter.h"

#include <charconv>

namespace server::metrics {

namespace {

// Help text escapes only backslash and line feed; a double quote stays as it is.
std::string EscapeHelp(std::string_view help) {
    std::string escaped;
    escaped.reserve(help.size());
    // A single pass over the input keeps the added backslashes from being escaped again.
    for (const char c : help) {
        if (c == '\\') {
            escaped += "\\\\";
        } else if (c == '\n') {
            escaped += "\\n";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

}  // namespace

// A bare double quote would end the value early and a line feed would end the sample, so a"b
// becomes a\"b.
std::string ExpositionWriter::EscapeLabelValue(std::string_view value) {
    std::string escaped;
    escaped.reserve(value.size());
    for (const char c : value) {
        if (c == '\\') {
            escaped += "\\\\";
        } else if (c == '"') {
            escaped += "\\\"";
        } else if (c == '\n') {
            escaped += "\\n";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// Only the help text is escaped; name and type go in as given and must already be valid.
void ExpositionWriter::Family(std::string_view name, std::string_view type, std::string_view help) {
    text_.append("# HELP ").append(name).append(" ").append(EscapeHelp(help)).append("\n");
    text_.append("# TYPE ").append(name).append(" ").append(type).append("\n");
}

// The extra label carries one worked out at run time, since an initializer_list cannot be
// extended. With the label path="/a" and the extra le="0.1", the name m gives
// m{path="/a",le="0.1"} and a space.
void ExpositionWriter::BeginSample(std::string_view name, std::initializer_list<Label> labels, const Label* extra) {
    text_.append(name);
    if (labels.size() == 0 && !extra) {
        text_ += ' ';
        return;
    }
    text_ += '{';
    bool isFirst = true;
    const auto add = [&](const Label& label) {
        if (!isFirst) text_ += ',';
        isFirst = false;
        text_.append(label.first).append("=\"").append(EscapeLabelValue(label.second)).append("\"");
    };
    for (const Label& label : labels) add(label);
    if (extra) add(*extra);
    text_ += "} ";
}

// to_chars ignores the locale, so the decimal sign stays a point, and writes the shortest text
// that reads back as the same double. That takes at most 24 characters, and no terminating null is
// written.
void ExpositionWriter::Number(double value) {
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text_.append(digits, end);
}

// Integers are written exactly, without passing through a double. A plain int argument would be
// ambiguous between the two overloads, so callers need a 64-bit type.
void ExpositionWriter::Sample(std::string_view name, std::initializer_list<Label> labels, std::uint64_t value) {
    BeginSample(name, labels, nullptr);
    text_.append(std::to_string(value)).append("\n");
}

void ExpositionWriter::Sample(std::string_view name, std::initializer_list<Label> labels, std::int64_t value) {
    BeginSample(name, labels, nullptr);
    text_.append(std::to_string(value)).append("\n");
}

void ExpositionWriter::HistogramSamples(std::string_view name, std::initializer_list<Label> labels,
                                        const Histogram::Snapshot& snapshot) {
    const std::string bucket = std::string(name) + "_bucket";
    for (std::size_t i = 0; i < snapshot.cumulative.size(); ++i) {
        std::string bound = "+Inf";
        // The snapshot has one entry more than there are bounds, so the last round keeps "+Inf".
        if (i < Histogram::kBounds.size()) {
            char digits[32];
            bound.assign(digits, std::to_chars(digits, digits + sizeof digits, Histogram::kBounds[i]).ptr);
        }
        // The label only views bound, which must stay alive and unchanged until BeginSample has
        // copied it.
        const Label le{"le", bound};
        BeginSample(bucket, labels, &le);
        text_.append(std::to_string(snapshot.cumulative[i])).append("\n");
    }
    BeginSample(std::string(name) + "_sum", labels, nullptr);
    Number(snapshot.sumSeconds);
    text_ += '\n';
    BeginSample(std::string(name) + "_count", labels, nullptr);
    text_.append(std::to_string(snapshot.Count())).append("\n");
}

}  // namespace server::metrics
