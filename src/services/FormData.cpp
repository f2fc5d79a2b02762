/*
 * Joins the fields in the order they were added, encoding names and values alike; repeated names
 * are kept.
 */
#include "services/FormData.h"

#include "platform/WebAddress.h"

namespace {

std::string EncodeFormText(const std::string& text) {
    std::string encoded;
    std::size_t start = 0;
    // Each space-free piece is encoded separately and joined with "+", so "a b" gives "a+b".
    for (std::size_t space = text.find(' '); space != std::string::npos; space = text.find(' ', start)) {
        encoded += platform::WebAddress::EncodeQueryValue(std::string_view(text).substr(start, space - start)) + "+";
        start = space + 1;
    }
    return encoded + platform::WebAddress::EncodeQueryValue(std::string_view(text).substr(start));
}

}  // namespace

std::string FormData::Encode() const {
    std::string body;
    for (const auto& [name, value] : fields_) {
        if (!body.empty()) body += '&';
        body += EncodeFormText(name) + "=" + EncodeFormText(value);
    }
    return body;
}
