#pragma once

#include <string>
#include <utility>
#include <vector>

// Named fields sent as an HTML form body ("a=1&b=two"), for a request that posts a form instead of JSON.
class FormData {
public:
    void AddField(std::string name, std::string value) { fields_.emplace_back(std::move(name), std::move(value)); }
    // application/x-www-form-urlencoded: letters, digits and "-._~" kept, space as "+", the rest as %XX.
    std::string Encode() const;
    static constexpr const char* ContentType = "application/x-www-form-urlencoded";

private:
    std::vector<std::pair<std::string, std::string>> fields_;
};
