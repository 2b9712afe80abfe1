/*
 * Wires the chat text box. Focus and mouse presses mark it focused, key code 13 goes through the
 * send button, and key code 15 sends at once through a one-shot gate that timerChat reopens.
 */
#include <algorithm>

#include "platform/text.h"
#include "screen/play_screen.h"

void AttachChatBox(PlayScreen& s) {
    UiTextBox* chat = s.main.chat;
    chat->onGotFocus = [&s] { s.state.chatHasFocus = 1; };
    chat->onMouseDown = [&s](const UiMouse&) { s.state.chatHasFocus = 1; };
    chat->onKeyPress = [&s](int& key) {
        ScreenState& st = s.state;
        s.talk.Touch();
        UiListBox& log = *s.talk.text1;
        // The talk log is cleared once it passes 100 items, checked on every key press.
        if (log.ListCount() > 100) {
            log.Clear();
        }
        if (key == 15) {
            // Setting key to 0 swallows the key for the box, for both handled codes.
            key = 0;
            if (s.host.Spectator()) {
                return;
            }
            UiTextBox& box = *s.main.chat;
            // A quickSendAllowed of -1 means the gate is open. It closes to 0 and starts timerChat
            // before the blank check, so a blank line still uses up the gate.
            if (st.quickSendAllowed == -1) {
                st.quickSendAllowed = 0;
                s.main.timerChat->SetEnabled(true);
                WireFrame f;
                f[FrameAt::command] = CmdChat;
                f[FrameAt::seat] = s.host.OwnSeat();
                const std::string& text = box.Text();
                if (std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; })) {
                    return;
                }
                s.engine.screen.chatOutText = s.host.OwnNickname() + Gbk(u8"说道： ") + text;
                box.SetText({});
                s.host.QueueFrame(f, s.engine.screen.chatOutText);
            } else if (!box.Text().empty()) {
                log.AddItem(Gbk(u8"（发送消息太快！）"));
                box.SetText({});
                log.SetTopIndex(log.ListCount() - 1);
            }
        } else if (key == 13) {
            key = 0;
            AnNiu_Click(s, ButtonSend);
        }
    };
    s.main.timerChat->onTimer = [&s] {
        s.main.timerChat->SetEnabled(false);
        // The timer fires once, reopens the gate and turns itself off.
        s.state.quickSendAllowed = -1;
    };
}
