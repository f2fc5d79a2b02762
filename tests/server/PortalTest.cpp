// The public pages: landing, privacy policy, terms, served to anyone as HTML.
#include <gtest/gtest.h>

#include "tests/server/TestServer.h"

namespace server::testing {
namespace {

struct PortalPage {
    const char* path;
    const char* heading;
};

void PrintTo(const PortalPage& page, std::ostream* out) { *out << page.path; }

class PortalTest : public ::testing::TestWithParam<PortalPage> {
protected:
    TestServer server_;
};

TEST_P(PortalTest, ServesThePage) {
    const auto page = server_.Get(GetParam().path);
    EXPECT_EQ(page.httpStatus, 200);
    EXPECT_NE(page.body.find("<h1>" + std::string(GetParam().heading) + "</h1>"), std::string::npos) << page.body;
}

INSTANTIATE_TEST_SUITE_P(Pages, PortalTest,
                         ::testing::Values(PortalPage{"/", "Quilla Ludo"},
                                           PortalPage{"/privacy.html", "Privacy policy"},
                                           PortalPage{"/tnc.html", "Terms and conditions"}));

}  // namespace
}  // namespace server::testing
