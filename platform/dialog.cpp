/*
 * Shows a modal SDL message box and maps the button pressed to an answer, falling back to a stderr
 * line when no box can be shown. The recording version keeps every box it is asked for and returns
 * scripted answers in order.
 */
#include "platform/dialog.h"

#include <SDL.h>

#include <cstdio>

DialogAnswer SdlMessageBoxes::ShowMessage(const std::string& title, const std::string& text,
                                          DialogButtons buttons) {
    // SDL puts these ids in pressed; in the two-button box, Return chooses OK and Escape chooses
    // Cancel.
    enum { CancelId = 0, OkId = 1 };
    const SDL_MessageBoxButtonData ok = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, OkId, "OK"};
    const SDL_MessageBoxButtonData okCancel[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, OkId, "OK"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, CancelId, "Cancel"},
    };
    SDL_MessageBoxData box = {};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.title = title.c_str();
    box.message = text.c_str();
    if (buttons == DialogButtons::Ok) {
        box.numbuttons = 1;
        box.buttons = &ok;
    } else {
        box.numbuttons = 2;
        box.buttons = okCancel;
    }
    int pressed = -1;
    // A nonzero result means no box appeared, so the answer is the fallback, not the user's.
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        DialogAnswer fallback =
            buttons == DialogButtons::Ok ? DialogAnswer::Ok : DialogAnswer::Cancel;
        std::fprintf(stderr, "message box not shown (%s): %s: %s [answered %s]\n", SDL_GetError(),
                     title.c_str(), text.c_str(), fallback == DialogAnswer::Ok ? "OK" : "Cancel");
        return fallback;
    }
    // Closing the window of an OK box counts as OK.
    if (buttons == DialogButtons::Ok) {
        return DialogAnswer::Ok;
    }
    // Any id other than OkId, including the -1 set before the call, answers Cancel.
    return pressed == OkId ? DialogAnswer::Ok : DialogAnswer::Cancel;
}

DialogAnswer RecordingMessageBoxes::ShowMessage(const std::string& title, const std::string& text,
                                                DialogButtons buttons) {
    shown.push_back({title, text, buttons});
    // Once the scripted answers run out, every box answers Ok.
    if (answers.empty()) {
        return DialogAnswer::Ok;
    }
    DialogAnswer answer = answers.front();
    answers.pop_front();
    return answer;
}
