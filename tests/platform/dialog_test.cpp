/*
 * Checks both message box classes. Calls go through the MessageBoxes base, and the recording class
 * logs each title, text and button set in call order while handing out its queued answers one per
 * box. Without a display, the SDL class answers at once instead of waiting for the user.
 */
#include "platform/dialog.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(RecordingMessageBoxes, RecordsEachBoxAndAnswersInTurn) {
    RecordingMessageBoxes boxes;
    boxes.answers = {DialogAnswer::Cancel};
    MessageBoxes& ui = boxes;
    EXPECT_EQ(
        ui.ShowMessage("Morvessa提示", " 图片文件丢失，7.qk是否现在下载?", DialogButtons::OkCancel),
        DialogAnswer::Cancel);
    // The single queued answer went to the first box, so this second box, with the queue used up,
    // gets Ok.
    EXPECT_EQ(ui.ShowMessage("警告", " Quorvane已经运行！", DialogButtons::Ok), DialogAnswer::Ok);
    using S = RecordingMessageBoxes::Shown;
    EXPECT_EQ(boxes.shown, (std::vector<S>{{"Morvessa提示", " 图片文件丢失，7.qk是否现在下载?",
                                            DialogButtons::OkCancel},
                                           {"警告", " Quorvane已经运行！", DialogButtons::Ok}}));
}

TEST(SdlMessageBoxes, WithoutADisplayAnswersTheSafeButton) {
    if (std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr) {
        GTEST_SKIP() << "a display is present; a real box would wait for the user";
    }
    SdlMessageBoxes boxes;
    EXPECT_EQ(boxes.ShowMessage("警告", "x", DialogButtons::Ok), DialogAnswer::Ok);
    // With no display, an Ok-only box answers Ok and an Ok/Cancel box answers Cancel.
    EXPECT_EQ(boxes.ShowMessage("警告", "x", DialogButtons::OkCancel), DialogAnswer::Cancel);
}

} // namespace
