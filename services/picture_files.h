// Numbered picture files ("\image\<n>.qk"): reading, unscrambling and
// decoding them, the name check and the download offer.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/event_loop.h"
#include "platform/files.h"
#include "platform/image.h"
#include "platform/process.h"

// Where the outside updater lives and what it downloads from. Read from the
// section "download" of set.ini (keys "updater", "source1" to "source3",
// "host"); a missing key keeps the default below.
struct DownloadSettings {
    std::string updater = "\\update.exe"; // a path under the program folder
    std::array<std::string, 3> sources = {"http://download1.example.com/file/data/",
                                          "http://download2.example.com/file/data/",
                                          "http://download3.example.com/file/data/"};
    std::string host = "update.example.com";
};

DownloadSettings LoadDownloadSettings(const ProgramFolder& folder);

using ProcessStarter =
    std::function<ProcessStart(const std::string& program, const std::vector<std::string>& args)>;

// Where a damaged picture file is reported: one line naming the file and the
// reason; by default on standard error.
using DamageReporter = std::function<void(const std::string& line)>;

void ReportOnStandardError(const std::string& line);

struct PictureFiles {
    ProgramFolder programFolder;
    MessageBoxes* messages = nullptr;
    DownloadSettings download;
    ProcessStarter startProcess = StartProcess;
    DamageReporter reportDamage = ReportOnStandardError;
    EventLoop* loop = nullptr; // reaps the updater once it has ended
};

// Full paths are disk paths, e.g. DiskPath(folder, "\\image\\5.qk"); the file
// name is the bare name "5.qk".

// The picture, or nothing: a missing file is reported (file name), a file
// under another letter case gets the download offer, a damaged file (length
// field, or a picture the decoder refuses) gives nothing and no dialog, only
// its line through reportDamage.
std::optional<Image> LoadImageFile(PictureFiles& files, const std::string& fullPath,
                                   const std::string& fileName);

// The decoded picture for a texture into `texture`; a missing file is
// reported (whole path), a damaged one as above, and any failure leaves
// `texture` as it was.
void LoadImageTexture(PictureFiles& files, const std::string& fullPath,
                      std::optional<Image>& texture);

// True when the file is there under exactly that name; otherwise false,
// after offering the download unless the name is exempt.
bool CheckImageFile(PictureFiles& files, const std::string& fullPath, const std::string& fileName);

// Decodes picture bytes (PNG, GIF or BMP); nothing when they are refused.
std::optional<Image> PictureFromBytes(std::span<const std::uint8_t> bytes);

// The updater's one argument for a file name: nine fields, each ended by "$".
std::string UpdaterArgument(const PictureFiles& files, const std::string& fileName);
