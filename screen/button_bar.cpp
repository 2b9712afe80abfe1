/*
 * Runs the play screen's button bar. AttachButtonBar gives each of the ButtonCount images a hover
 * picture, an up picture and a click handler. AnNiu_Click routes a click by index to the send,
 * ready, settings, board, pattern, web, exit or notice action. Many actions end with ClickSound,
 * and stand-alone mode skips the ones that need a table. Chat sends are rate-limited through two
 * alternating timestamps in the screen state, and Ready latches the player's state before it
 * queues a status frame.
 */
#include <algorithm>

#include "engine/resets.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "screen/play_screen.h"

namespace {
// Gives the up picture for button i: indexes 0 to 2 come from the table, the rest follow 2*i+198,
// so index 5 gives 208. The hover picture is always this number plus one.
int UpPicture(int i) {
    const int low[] = {222, 200, 202};
    return i < 3 ? low[i] : 2 * i + 198;
}

void HoverSound(PlayScreen& s) {
    if (s.host.SoundEffectsOn()) {
        s.host.PlaySound("sound/slipbotton.wav", 0);
        s.host.ApplyGameMusicVolume();
    }
}

bool Shown(const Form* f) {
    return f && f->Visible();
}

// Centres f on the main window, then shifts it down by `lower`. ToggleExitBox passes 0 and the
// boards pass 700 * ScaleX.
void CentreOnMain(PlayScreen& s, Form& f, double lower) {
    f.Move(s.main.Left() + (s.main.Width() - f.Width()) / 2,
           s.main.Top() + (s.main.Height() - f.Height()) / 2 + lower);
}

// The box is cleared before the blank check, so an empty or all-space line is dropped and its
// timestamp is never recorded.
void Send(PlayScreen& s) {
    ScreenState& st = s.state;
    MainForm& m = s.main;
    s.engine.screen.chatOutText = m.chat->Text();
    m.chat->SetText({});
    if (std::all_of(s.engine.screen.chatOutText.begin(), s.engine.screen.chatOutText.end(),
                    [](char c) { return c == ' '; })) {
        return;
    }
    std::uint32_t now = s.ui.Loop().Now();
    // The toggle picks which slot was written last, so `previous` is always the time of the last
    // non-blank attempt. Toggle 0 reads slot 1 and writes slot 0; toggle -1 reads slot 0 and
    // writes slot 1.
    std::uint32_t previous = st.chatSendTimes[st.chatSendToggle == 0 ? 1 : 0];
    bool first = !st.chatSendAttempted;
    // The time is stored even when the send is refused, so quick retries keep failing. With
    // attempts at 0, 600 and 1700 ms, the first passes, the second is refused (600 ms) and the
    // third passes (1100 ms since 600).
    st.chatSendTimes[st.chatSendToggle == 0 ? 0 : 1] = now;
    st.chatSendToggle = st.chatSendToggle == 0 ? -1 : 0;
    st.chatSendAttempted = true;
    // Repaired: the first attempt passes by its own state, not by a stored 0.
    if (first || ElapsedMs(previous, now) >= 1000) {
        WireFrame f;
        f[FrameAt::command] = CmdChat;
        f[FrameAt::seat] = s.host.OwnSeat();
        f[FrameAt::subKind] = 0;
        // The nickname and the speech prefix are added only after the rate check, so a refused
        // line is never prefixed.
        s.engine.screen.chatOutText =
            s.host.OwnNickname() + Gbk(u8"说道： ") + s.engine.screen.chatOutText;
        m.chat->SetText({});
        s.host.QueueFrame(f, s.engine.screen.chatOutText);
    } else {
        // Kept: the refused line is dropped, as the original did.
        UiListBox& lower = *m.sysmsg[1];
        // The ticker keeps the lower system list's first line, or an empty string when that list
        // is empty, and adds the too-fast notice.
        SetTickerLines(s, lower.ListCount() > 0 ? lower.Item(0) : std::string(),
                       Gbk(u8"发送消息太快，请稍后再发!"));
    }
    ClickSound(s);
}

void Ready(PlayScreen& s) {
    MainForm& m = s.main;
    SceneFields& sf = s.engine.scene;
    // When the latch refuses, only the click sound plays and nothing else changes.
    if (!LatchOwnReady(s.engine)) {
        ClickSound(s);
        return;
    }
    HideIfLoaded(s.dialogs.frmPaiLie);
    m.list1->Clear();
    m.anNiu[ButtonReady]->SetPicture(s.host.LoadImageFile(203));
    m.ok[0]->SetVisible(true);
    m.ok[0]->BringToFront();
    s.host.StopPatternCountdown();
    m.timeImg->SetVisible(false);
    m.number->SetVisible(false);
    // The new-game reset and the slot reset run only while the table is not yet marked prepared.
    // SetTablePrepared stops them from repeating on later presses.
    if (!s.host.TablePrepared()) {
        ResetForNewGame(s);
        s.host.ResetPlayerSlots();
        s.host.SetTablePrepared();
    }
    sf.ownPatternSet = 1;
    s.host.LoadOwnPatternTexture(s.engine.screen.chosenPattern);
    // The ready status is queued only outside a game; subKind carries the chosen pattern, and the
    // frame has no text.
    if (!s.host.InGame()) {
        WireFrame f;
        f[FrameAt::command] = CmdPlayerStatus;
        f[FrameAt::seat] = s.host.OwnSeat();
        f[FrameAt::value] = StatusReady;
        f[FrameAt::subKind] = s.engine.screen.chosenPattern;
        std::string none;
        s.host.QueueFrame(f, none);
    }
    ClickSound(s);
}

void Settings(PlayScreen& s) {
    // The backups hook runs even in stand-alone mode, which then returns before the window is
    // touched and without a click sound.
    if (s.dialogs.settingsBackups) {
        s.dialogs.settingsBackups();
    }
    if (s.host.Standalone()) {
        return;
    }
    Form* set = s.dialogs.frmSet;
    if (Shown(set)) {
        set->Hide();
    } else if (set) {
        HideIfLoaded(s.dialogs.frmPaiLie);
        // The volume is saved before the opening hook runs, each time the window is opened.
        s.state.savedVolume = s.host.SoundVolume();
        if (s.dialogs.settingsOpening) {
            s.dialogs.settingsOpening();
        }
        set->MakeTopmost();
        // Unlike CentreOnMain, this centres by the main window's size only, with no Left/Top
        // offset.
        set->Move((s.main.Width() - set->Width()) / 2, (s.main.Height() - set->Height()) / 2);
        set->Show();
    }
    ClickSound(s);
}

void ToggleBoard(PlayScreen& s, Form* board, bool loadSheet) {
    if (Shown(board)) {
        board->Hide();
    } else if (board) {
        HideIfLoaded(s.dialogs.frmPaiLie);
        if (loadSheet) {
            // The score board passes true, so it loads the current game's sheet before it is
            // shown; the hall of fame passes false.
            s.host.LoadResultSheet(s.host.GameNumber());
        }
        board->MakeTopmost();
        CentreOnMain(s, *board, 700 * s.ScaleX());
        board->Show();
        board->BringToFront();
    }
    ClickSound(s);
}

// Repaired: hiding the web window before it exists does nothing.
void HideWebWindow(PlayScreen& s) {
    HideIfLoaded(s.dialogs.frmweb);
}

void Pattern(PlayScreen& s) {
    Form* chooser = s.dialogs.frmPaiLie;
    // The chooser toggles only while the choice is unlocked and the form exists. The in-game
    // notice below is shown whenever a game is running, whether or not the toggle happened.
    if (s.engine.screen.patternChoiceLocked == 0 && chooser) {
        chooser->SetVisible(!chooser->Visible());
        chooser->MakeTopmost();
        chooser->Move((s.main.Width() - chooser->Width()) / 2,
                      (s.main.Height() - chooser->Height()) / 2);
        if (s.dialogs.patternToggled) {
            s.dialogs.patternToggled();
        }
    }
    ClickSound(s);
    if (s.host.InGame()) {
        ShowSystemLine(s, Gbk(u8"游戏激战中不能更换排列，请在游戏开始前更换!"));
    }
}
} // namespace

void ClickSound(PlayScreen& s) {
    if (s.host.SoundEffectsOn()) {
        s.host.PlaySound("sound/pressbotton.wav", 0);
        // The music volume is reapplied after every effect sound.
        s.host.ApplyGameMusicVolume();
    }
}

void ToggleExitBox(PlayScreen& s, bool topmost) {
    ExitForm& box = s.frmExit;
    if (box.Visible()) {
        box.Hide();
        return;
    }
    if (topmost) {
        box.MakeTopmost();
    }
    CentreOnMain(s, box, 0);
    // The extra label is shown only to a seated player while a game runs.
    box.label2->SetVisible(s.host.InGame() && !s.host.Spectator());
    box.Show();
    box.BringToFront();
}

void AnNiu_Click(PlayScreen& s, int index) {
    // An index outside 0 to ButtonCount-1 is ignored with no sound.
    if (index < 0 || index >= ButtonCount) {
        return;
    }
    // In stand-alone mode send, ready and both boards do nothing at all, with no click sound. Exit
    // ends the program instead of opening the box.
    bool alone = s.host.Standalone();
    MainForm& m = s.main;
    switch (index) {
    case ButtonSend:
        if (!alone) {
            Send(s);
        }
        break;
    case ButtonPractice:
        m.anNiu[index]->SetPicture(s.host.LoadImageFile(201));
        ClickSound(s);
        ShowSystemLine(s, Gbk(u8"练习功能暂未开放，敬请期待!"));
        break;
    case ButtonReady:
        if (!alone) {
            Ready(s);
        }
        break;
    case ButtonSettings:
        Settings(s);
        break;
    case ButtonMinimise:
        s.ui.Minimise();
        HideWebWindow(s);
        ClickSound(s);
        break;
    case ButtonScoreBoard:
        if (!alone) {
            ToggleBoard(s, s.dialogs.score, true);
            HideWebWindow(s);
        }
        break;
    case ButtonHeroBoard:
        if (!alone) {
            ToggleBoard(s, s.dialogs.hero, false);
        }
        break;
    case ButtonWebPage:
        if (s.dialogs.webPage) {
            s.dialogs.webPage();
        } else if (Form* web = s.dialogs.frmweb) {
            // With no webPage hook, a visible web form is hidden and unloaded, and a hidden one is
            // shown.
            if (web->Visible()) {
                web->Hide();
                web->Unload();
            } else {
                web->Show();
            }
        }
        ClickSound(s);
        break;
    case ButtonExit:
        if (alone) {
            s.host.EndProgram(); // kept: stand-alone mode has no table to leave
        } else {
            ToggleExitBox(s, true);
        }
        break;
    case ButtonPattern:
        Pattern(s);
        break;
    // Background and Shop only post a system line, with no click sound.
    case ButtonBackground:
        ShowSystemLine(s, Gbk(u8"暂时无法变换背景，敬请期待!"));
        break;
    case ButtonShop:
        ShowSystemLine(s, Gbk(u8"商城正在建设中，敬请期待!"));
        break;
    default:
        break;
    }
}

void AttachButtonBar(PlayScreen& s) {
    for (int i = 0; i < ButtonCount; ++i) {
        UiImage* b = s.main.anNiu[i];
        b->stretch = true;
        // The lambdas capture s by reference, so the PlayScreen must outlive the buttons.
        b->onMouseMove = [&s, i](const UiMouse&) {
            ScreenState& st = s.state;
            // The hover sound plays while the bar state is 0 or 1 and then sets it to 2, so later
            // moves stay silent until the state is set back.
            if (st.barHoverSoundState == 0 || st.barHoverSoundState == 1) {
                HoverSound(s);
                st.barHoverSoundState = 2;
            }
            // After the first move, buttonHover[i] makes later moves return early, so the hover
            // picture loads once per flag. Mouse-up restores the up picture but leaves the flag
            // set.
            if (st.buttonHover[i]) {
                return;
            }
            st.buttonHover[i] = true;
            s.main.anNiu[i]->SetPicture(s.host.LoadImageFile(UpPicture(i) + 1));
        };
        b->onMouseUp = [&s, i](const UiMouse&) {
            s.main.anNiu[i]->SetPicture(s.host.LoadImageFile(UpPicture(i)));
        };
        b->onClick = [&s, i] { AnNiu_Click(s, i); };
    }
}
