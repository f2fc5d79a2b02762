// The public pages: landing, rules, privacy policy, terms and the support chat page, served to anyone as HTML.
#include <gtest/gtest.h>

#include "tests/server/TestServer.h"

namespace server::testing {
namespace {

struct PortalPage {
    const char* path;
    int httpStatus;
    const char* shows;  // a part of the body
};

void PrintTo(const PortalPage& page, std::ostream* out) { *out << page.path; }

class PortalTest : public ::testing::TestWithParam<PortalPage> {
protected:
    TestServer server_;
};

TEST_P(PortalTest, ServesThePage) {
    const auto page = server_.Get(GetParam().path);
    EXPECT_EQ(page.httpStatus, GetParam().httpStatus);
    EXPECT_NE(page.body.find(GetParam().shows), std::string::npos) << page.body;
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PortalTest,
    ::testing::Values(PortalPage{"/", 200, "<h1>Quilla Ludo</h1>"}, PortalPage{"/", 200, "href=\"/rules.html\""},
                      PortalPage{"/rules.html", 200, "<h1>How to play</h1>"},
                      PortalPage{"/privacy.html", 200, "<h1>Privacy policy</h1>"},
                      PortalPage{"/tnc.html", 200, "<h1>Terms and conditions</h1>"},
                      // The game opens the chat prefix with the country code and the support number.
                      PortalPage{"/chat/919000000001", 200,
                                 "WhatsApp at <a href=\"tel:+919000000001\">+91 9000000001</a>"},
                      PortalPage{"/chat/4412345678", 200, ">+4412345678</a>"},
                      // Without a number the game opens the country code alone.
                      PortalPage{"/chat/91", 200, "No support number has reached the game yet"},
                      PortalPage{"/chat/91<script>", 404, "Not found"},
                      PortalPage{"/chat/9190000000011234567", 404, "Not found"}));

}  // namespace
}  // namespace server::testing
