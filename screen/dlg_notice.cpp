// The notice back to the hall.
#include <string>

#include "platform/text.h"
#include "screen/dialogs.h"

namespace {
constexpr UiColour LightYellow{255, 255, 192, 255};
constexpr std::array<double, 4> NoticeSizes{14.25, 12, 10.5, 9};

// The label draws its caption fitted to its box.
class NoticeLabel final : public UiLabel {
public:
    using UiLabel::UiLabel;
    void Paint(UiCanvas& canvas, const UiRect& rect) override {
        FittedText fit = FitNoticeText(canvas, Caption(), rect.w, rect.h);
        UiFont f{fit.size, false};
        int lineHeight = canvas.LineHeight(f);
        for (std::size_t i = 0; i < fit.lines.size(); ++i) {
            canvas.DrawText(fit.lines[i],
                            {rect.x, rect.y + static_cast<int>(i) * lineHeight, rect.w, lineHeight},
                            f, foreColour, UiTextAlign::Left, false);
        }
    }
};

// Breaks the text into lines no wider than width, at character boundaries.
std::vector<std::string> WrapGbk(UiCanvas& canvas, const std::string& gbk, const UiFont& font,
                                 int width) {
    std::vector<std::string> lines;
    std::string line;
    for (std::string_view ch : SplitGbkChars(gbk)) {
        std::string longer = line + std::string(ch);
        if (!line.empty() && canvas.TextWidth(longer, font) > width) {
            lines.push_back(line);
            line = std::string(ch);
        } else {
            line = std::move(longer);
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}
} // namespace

FittedText FitNoticeText(UiCanvas& canvas, const std::string& gbk, int width, int height) {
    FittedText fit;
    for (double size : NoticeSizes) {
        UiFont font{size, false};
        fit.size = size;
        fit.lines = WrapGbk(canvas, gbk, font, width);
        auto rows = static_cast<std::size_t>(std::max(1, height / canvas.LineHeight(font)));
        if (fit.lines.size() <= rows) {
            return fit;
        }
        if (size == NoticeSizes.back()) {
            // Still too long at the smallest size: the last row that fits ends
            // with an ellipsis, cut at a character boundary.
            fit.lines.resize(rows);
            std::string& last = fit.lines.back();
            const std::string ellipsis = Gbk(u8"…");
            std::vector<std::string_view> chars = SplitGbkChars(last);
            while (!chars.empty()) {
                std::string cut;
                for (std::string_view c : chars) {
                    cut += c;
                }
                if (canvas.TextWidth(cut + ellipsis, font) <= width) {
                    break;
                }
                chars.pop_back();
            }
            std::string cut;
            for (std::string_view c : chars) {
                cut += c;
            }
            last = cut + ellipsis;
        }
    }
    return fit;
}

NoticeForm::NoticeForm(Dialogs& d) : Form(d.screen.ui, "frmOtherExit"), d_(d) {}

void NoticeForm::Build() {
    PlayScreen& s = d_.screen;
    SetPicture(s.host.DesignPicture("frmOtherExit"));
    SetBackColour({60, 40, 20, 255});
    Move(0, 0, 319 * 15, 180 * 15);
    // Repaired: the server's text of up to 200 bytes is fitted to the box
    // (wrapped, smaller, cut with an ellipsis) instead of running out of it.
    label1 = &Add<NoticeLabel>(nullptr, "Label1");
    label1->Move(32, 40, 257, 44);
    label1->font = {14.25, false};
    label1->foreColour = LightYellow;
    imgOk = &Add<UiImage>(nullptr, "imgOK");
    imgCancel = &Add<UiImage>(nullptr, "imgCancel");
    imgOk->Move(56, 112, 70, 30);
    imgCancel->Move(184, 112, 70, 30);
    imgOk->SetPicture(s.host.DesignPicture("imgOK"));
    imgCancel->SetPicture(s.host.DesignPicture("imgCancel"));
    for (UiImage* b : {imgOk, imgCancel}) {
        b->stretch = true;
        b->pointer = UiPointer::Hand;
        b->onClick = [this] {
            // Stand-alone mode has no hall to go back to: the notice stays.
            if (d_.screen.host.Standalone()) {
                return;
            }
            d_.host.CloseNotice();
            Unload();
        };
    }
}

void ShowNotice(Dialogs& d, const std::string& text) {
    NoticeForm& f = d.frmOtherExit;
    PlayScreen& s = d.screen;
    f.Touch();
    f.label1->SetCaption(text);
    f.MakeTopmost();
    f.Move(s.main.Left() + (s.main.Width() - f.Width()) / 2,
           s.main.Top() + (s.main.Height() - f.Height()) / 2);
    f.Show();
}

void ApplyNoticeWindow(Dialogs& d, bool loaded, const std::string& text) {
    if (loaded && (!d.noticeSeen || text != d.noticeTextSeen)) {
        ShowNotice(d, text);
    } else if (!loaded && d.noticeSeen) {
        d.frmOtherExit.Unload();
    }
    d.noticeSeen = loaded;
    d.noticeTextSeen = text;
}
