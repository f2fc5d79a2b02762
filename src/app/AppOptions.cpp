/*
 * Turns the command line into an AppOptions value, or into an error text that says what is wrong
 * with it. A single table of flags drives both the parser and the usage text, so an option added
 * there is parsed and listed without further code. The parser looks up each argument, finds its
 * value and hands it to the flag's own function, which checks it and stores it. Rules about
 * options that do not go together are checked after the whole line has been read.
 */
#include "app/AppOptions.h"

#include <charconv>
#include <functional>
#include <map>

namespace {

// One row of the option table. Whether value is null decides if the parser takes a value for the
// flag, and the usage text prints that same name after the option.
struct Flag {
    const char* value;  // the name of its value, or nullptr for a switch
    const char* help;
    std::function<std::string(AppOptions&, const std::string&)> apply;  // returns an error text
};

// Accepts the text only when the whole of it is a number that fits the type. from_chars skips no
// spaces and takes no leading plus sign, so " 5" and "+5" are refused, as is "-1" for an unsigned
// type.
template <typename Number>
std::optional<Number> ParseNumber(const std::string& text) {
    Number value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops without an error at the first character it cannot use: "12x" gives 12 with
    // end at the x. Comparing end with the end of the text catches that.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

const std::map<std::string, Flag>& Flags() {
    // Built on the first call and kept for the rest of the run, so the references and iterators
    // the callers hold stay valid. The map sorts by name, which is also the order of the usage
    // text.
    static const std::map<std::string, Flag> flags = {
        {"--help",
         {nullptr, "print this help and exit",
          [](AppOptions& o, const std::string&) {
              // Parsing goes on after --help, so a bad option later on the line still gives an
              // error.
              o.help = true;
              return std::string();
          }}},
        {"--headless",
         {nullptr, "run with no window and no display, on a virtual clock",
          [](AppOptions& o, const std::string&) {
              o.headless = true;
              return std::string();
          }}},
        {"--automation",
         {nullptr, "read JSON commands on standard input, answer each with one JSON line",
          [](AppOptions& o, const std::string&) {
              o.automation = true;
              return std::string();
          }}},
        {"--verbose",
         {nullptr, "print debug log lines too",
          [](AppOptions& o, const std::string&) {
              o.verbose = true;
              return std::string();
          }}},
        {"--seed",
         {"N", "seed of the run's random source (default: from the clock)",
          [](AppOptions& o, const std::string& v) {
              auto seed = ParseNumber<std::uint64_t>(v);
              if (!seed) return "--seed needs a whole number, not \"" + v + "\"";
              o.seed = *seed;
              return std::string();
          }}},
        {"--data-dir",
         {"PATH", "folder for the game's stored data (default $XDG_DATA_HOME/quilla-ludo)",
          [](AppOptions& o, const std::string& v) {
              // Reached with "--data-dir=", where the inline value is present but empty.
              if (v.empty()) return std::string("--data-dir needs a folder");
              o.dataDir = v;
              return std::string();
          }}},
        {"--window",
         {"WxH", "window size in pixels (default 540x960)",
          [](AppOptions& o, const std::string& v) {
              std::size_t x = v.find('x');
              // Without an x both halves count as missing. With a second one, as in "540x960x2",
              // the height text is "960x2", which ParseNumber refuses.
              auto width = x == std::string::npos ? std::nullopt : ParseNumber<int>(v.substr(0, x));
              auto height = x == std::string::npos ? std::nullopt : ParseNumber<int>(v.substr(x + 1));
              if (!width || !height || *width < 90 || *height < 160 || *width > 8192 || *height > 8192) {
                  return "--window needs a size such as 540x960, not \"" + v + "\"";
              }
              o.windowWidth = *width;
              o.windowHeight = *height;
              return std::string();
          }}},
        {"--duration",
         {"SECONDS", "run this long, then quit (virtual seconds when headless)",
          [](AppOptions& o, const std::string& v) {
              auto seconds = ParseNumber<double>(v);
              if (!seconds || *seconds < 0) return "--duration needs a number of seconds, not \"" + v + "\"";
              o.duration = *seconds;
              return std::string();
          }}},
        {"--set",
         {"NAME=VALUE", "replace an address setting, such as BASE_URL (also QUILLA_<NAME> in the environment)",
          [](AppOptions& o, const std::string& v) {
              // Checks the form only; whether the name is known is decided when the settings are
              // applied. Repeated --set options add up, while a repeated flag of another kind
              // replaces the earlier value.
              if (v.find('=') == std::string::npos) return "--set needs NAME=VALUE, not \"" + v + "\"";
              o.settings.push_back(v);
              return std::string();
          }}},
        {"--simulate",
         {"N", "play N practice matches with the computer on every seat, headless, and print the figures",
          [](AppOptions& o, const std::string& v) {
              auto matches = ParseNumber<int>(v);
              if (!matches || *matches < 1) return "--simulate needs a number of matches, not \"" + v + "\"";
              o.simulate = *matches;
              return std::string();
          }}},
        {"--players",
         {"P", "players of each simulated match, 2 to 4 (default 4)",
          [](AppOptions& o, const std::string& v) {
              auto players = ParseNumber<int>(v);
              if (!players || *players < 2 || *players > 4) return "--players needs 2, 3 or 4, not \"" + v + "\"";
              o.players = *players;
              return std::string();
          }}},
        {"--json",
         {nullptr, "print the figures of --simulate as one JSON object",
          [](AppOptions& o, const std::string&) {
              o.json = true;
              return std::string();
          }}},
        {"--verify-table",
         {"FILE",
          "check the dice proof of a finished table (JSON), print the outcome and exit: 0 verified, 1 not, 2 "
          "unreadable",
          [](AppOptions& o, const std::string& v) {
              if (v.empty()) return std::string("--verify-table needs a file name");
              o.verifyTable = v;
              return std::string();
          }}},
        {"--screenshot",
         {"FILE", "write the last frame to this PNG file when the run ends",
          [](AppOptions& o, const std::string& v) {
              if (v.empty()) return std::string("--screenshot needs a file name");
              o.screenshot = v;
              return std::string();
          }}},
    };
    return flags;
}

// A simulation runs on its own: it plays, prints and quits, and nothing else of a run applies to it.
AppOptionsResult CheckSimulationOptions(AppOptionsResult result) {
    // Keeps an error found earlier, such as --duration with --automation, from being replaced by
    // one of the messages below.
    if (!result.error.empty()) return result;
    const AppOptions& options = result.options;
    if (!options.simulate && (options.json || options.players))
        result.error = "--players and --json go with --simulate";
    if (options.simulate && (options.automation || options.duration || !options.screenshot.empty())) {
        result.error = "--simulate plays on its own: it does not go with --automation, --duration or --screenshot";
    }
    return result;
}

}  // namespace

AppOptionsResult ParseAppOptions(const std::vector<std::string>& arguments) {
    AppOptionsResult result;
    // Counts the options accepted, repeats included, for the --verify-table rule at the end.
    int flagsGiven = 0;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::optional<std::string> inlineValue;
        // Splits at the first equals sign, so "--set=BASE_URL=x" gives the name "--set" and the
        // value "BASE_URL=x". Arguments without the leading dashes are left whole and end up
        // reported as unknown.
        if (std::size_t equals = name.find('='); name.starts_with("--") && equals != std::string::npos) {
            inlineValue = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        auto found = Flags().find(name);
        if (found == Flags().end()) {
            result.error = "unknown option \"" + arguments[i] + "\" (see --help)";
            return result;
        }
        const Flag& flag = found->second;
        std::string value;
        if (flag.value) {
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < arguments.size()) {
                // The next argument is taken whatever it looks like and skipped by the loop:
                // "--duration -5" passes "-5" on, and the flag's own check refuses it.
                value = arguments[++i];
            } else {
                result.error = name + " needs a value (" + flag.value + ")";
                return result;
            }
        } else if (inlineValue) {
            result.error = name + " takes no value";
            return result;
        }
        // An empty text means success. On an error the options read so far stay in the result, so
        // callers have to look at error first.
        result.error = flag.apply(result.options, value);
        if (!result.error.empty()) return result;
        ++flagsGiven;
    }
    if (result.options.automation && result.options.duration) {
        result.error = "--duration and --automation do not go together: automation decides when the run ends";
    }
    // The option itself counts as one, so a second one of any kind, even another --verify-table,
    // is refused.
    if (!result.options.verifyTable.empty() && flagsGiven > 1) {
        result.error = "--verify-table checks one file on its own: it goes with no other option";
        return result;
    }
    return CheckSimulationOptions(std::move(result));
}

std::string AppUsage() {
    std::string usage =
        "Usage: quilla-ludo [options]\n"
        "Quilla Ludo, the game client. Opens a window unless --headless is given.\n\n"
        "Options:\n";
    for (const auto& [name, flag] : Flags()) {
        std::string left = "  " + name + (flag.value ? std::string(" ") + flag.value : "");
        // Pads the left part to 26 characters so the help texts line up: "  --headless" has 12 and
        // gets 14 spaces. A part longer than 24 would still get two spaces before its help.
        left.resize(std::max<std::size_t>(left.size() + 2, 26), ' ');
        usage += left + flag.help + "\n";
    }
    return usage;
}
