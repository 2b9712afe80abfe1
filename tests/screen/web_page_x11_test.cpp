// frmweb on the real helper: the host setting points at the loopback server.
#include <gtest/gtest.h>

#include "platform/ui/ui.h"
#include "screen/web_page.h"
#include "tests/support/web_fixture.h"

namespace {

// Runs FrmWeb against the real helper. The page must be mapped, grey over more than 990 permille,
// and placed on the WebNew rectangle. Reopening after a close must fetch the game info path a
// second time.
TEST_F(RealHelper, FrmWebShowsThePageOverWebNewAndLoadsAgainWhenReopened) {
    Ui ui{loop, 1024, 768};
    FrmWeb frmweb(ui, [this] { return helper->CreateView(false); });
    frmweb.host = server.Url("");
    frmweb.ButtonWebPage();
    ASSERT_NE(frmweb.WebNew(), nullptr);
    WebView& view = frmweb.WebNew()->View();
    // This is the window origin (114, 146) offset by (8, 20).
    const WebRect webNew{114 + 8, 146 + 20, 780, 450};
    std::optional<WebSnapshot> s;
    bool shown = Eventually([&] {
        s = Snap(view);
        return s && s->mapped && s->colour == 0x808080 && s->permille > 990;
    });
    ASSERT_TRUE(s);
    EXPECT_TRUE(shown) << "colour " << std::hex << s->colour;
    EXPECT_EQ(s->rect, webNew);

    // (200, 150) lands on imgclose at the top of the window.
    ui.MouseDown(200, 150, MouseLeft, 0); // imgclose
    ui.MouseUp(200, 150, MouseLeft, 0);
    EXPECT_FALSE(frmweb.Loaded());
    frmweb.ButtonWebPage();
    ASSERT_NE(frmweb.WebNew(), nullptr);
    EXPECT_TRUE(Eventually([&] { return frmweb.WebNew()->Shown(); }));
    EXPECT_EQ(server.Hits(GameInfoPath), 2);
}

} // namespace
