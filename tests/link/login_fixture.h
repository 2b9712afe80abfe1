// A seated client with recording web banners and voices, for the login,
// departure, leaving and start-up tests.
#pragma once

#include <gtest/gtest.h>

#include "link/dispatch.h"
#include "link/hall_link.h"
#include "link/launch_state.h"
#include "platform/text.h"
#include "tests/link/link_fixture.h"

// Each ShowBanner call is kept in call order as a pair of the banner number and the address.
class RecordingWeb final : public WebBannerPort {
public:
    std::vector<std::pair<int, std::string>> shown;
    void ShowBanner(int banner, const std::string& address) override {
        shown.emplace_back(banner, address);
    }
};

class RecordingVoice final : public VoicePort {
public:
    std::vector<std::string> played;
    void PlayVoicePhrase(const std::string& path) override { played.push_back(path); }
};

// The constructor points the client's launch web and voice ports at this fixture's recorders, so
// banners and voice phrases the client triggers land in web.shown and voice.played.
class LoginClient : public LinkFixture {
public:
    RecordingWeb web;
    RecordingVoice voice;

    LoginClient() {
        c().launch.web = &web;
        c().launch.voice = &voice;
    }

    // Own seat 1 ("me", id "meid"), the opponent at seat 2 ("Bob", id "bobid").
    void SeatBoth(std::uint8_t own = 1, std::uint8_t other = 2) {
        // The seat masks alone are not enough for the login tests: ids, nicknames, name captions
        // and a seated count of 2 are set too, so the client sees both seats filled.
        Seat(own, other);
        auto& slots = c().engine.link.playerSlots;
        slots[0].seatId = "meid";
        slots[1].seatId = "bobid";
        c().link.playerInfo[0].nickname = "me";
        c().link.playerInfo[1].nickname = "Bob";
        c().engine.screen.nidCaption[0] = "me";
        c().engine.screen.nidCaption[1] = "Bob";
        c().link.seatedCount = 2;
    }

    void Dispatch(WireFrame f) { DispatchServerFrame(c(), f); }

    // True once the recording program has counted at least one end.
    bool Ended() const { return program.ended > 0; }
    std::string Ticker(int line) const {
        // The ticker line's first string, or an empty string when that line holds none.
        const auto& box = client->screen.sysmsg[line];
        return box.empty() ? std::string() : box[0];
    }
};

class LoginTest : public ::testing::Test, public LoginClient {};

// Turns a UTF-8 literal into GBK so it compares equal to the text the client stores.
inline std::string G(const char8_t* text) {
    return Gbk(text);
}
