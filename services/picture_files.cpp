#include "services/picture_files.h"

#include <cstdio>
#include <filesystem>
#include <new>

#include "services/ini_file.h"
#include "services/qk_codec.h"

namespace {

const char* const kMissingWords = "不存在！请到网站下载";
const char* const kLoaderTitle = "资源加密器";

bool IsExemptName(const std::string& name) {
    if (name == "qktemp.qk" || name == "QKUser.qk" || name == "user.ini") {
        return true;
    }
    return name.size() < 2 || name.compare(name.size() - 2, 2, "qk") != 0;
}

// The name goes into the updater's "$"-separated argument: only plain
// picture names may, so that no name adds or changes a field.
bool IsSafeDownloadName(const std::string& name) {
    if (name.empty() || name.find("..") != std::string::npos) {
        return false;
    }
    for (unsigned char ch : name) {
        bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                     (ch >= '0' && ch <= '9') || ch == '.' || ch == '_' || ch == '-';
        if (!plain) {
            return false;
        }
    }
    return true;
}

std::string StoredPath(const std::string& fullPath, const std::string& storedName) {
    return (std::filesystem::path(fullPath).parent_path() / storedName).string();
}

void ReportDamage(PictureFiles& files, const std::string& path, const std::string& reason) {
    if (files.reportDamage) {
        files.reportDamage("picture file " + path + " is damaged: " + reason);
    }
}

// Steps shared by both loaders: read, length check, rebuild, unscramble,
// decode. A damaged file is reported, not shown: it gives no picture, as
// before, but no longer silently.
std::optional<Image> ReadPicture(PictureFiles& files, const std::string& path) {
    FileContents contents = ReadWholeFile(path);
    if (contents.status != ReadStatus::Ok) {
        ReportDamage(files, path, "cannot be read: " + contents.error);
        return std::nullopt;
    }
    std::span<const std::uint8_t> bytes(
        reinterpret_cast<const std::uint8_t*>(contents.bytes.data()), contents.bytes.size());
    std::optional<std::vector<std::uint8_t>> picture;
    try {
        picture = qvrn::UnpackQk(bytes);
    } catch (const std::bad_alloc&) {
        ReportDamage(files, path, "not enough memory to read it");
        return std::nullopt;
    }
    if (!picture) {
        ReportDamage(files, path, "its length field does not match its length");
        return std::nullopt;
    }
    ImageDecoding decoded = DecodeImageChecked(*picture);
    if (!decoded.image) {
        ReportDamage(files, path, decoded.refusal);
    }
    return std::move(decoded.image);
}

void ShowMissing(PictureFiles& files, const std::string& what) {
    if (files.messages != nullptr) {
        files.messages->ShowMessage(kLoaderTitle, what + kMissingWords, DialogButtons::OkCancel);
    }
}

} // namespace

void ReportOnStandardError(const std::string& line) {
    std::fprintf(stderr, "qvrn: %s\n", line.c_str());
}

DownloadSettings LoadDownloadSettings(const ProgramFolder& folder) {
    DownloadSettings settings;
    classIniFile ini;
    ini.INIFileName = DiskPath(folder, "\\set.ini");
    auto take = [&](const char* key, std::string& into) {
        std::string value = ini.GetIniKey("download", key);
        if (!value.empty()) {
            into = value;
        }
    };
    take("updater", settings.updater);
    take("source1", settings.sources[0]);
    take("source2", settings.sources[1]);
    take("source3", settings.sources[2]);
    take("host", settings.host);
    return settings;
}

std::string UpdaterArgument(const PictureFiles& files, const std::string& fileName) {
    std::string arg;
    for (const std::string& source : files.download.sources) {
        arg += source + fileName + "$";
    }
    arg += files.programFolder.path + "/data/$";
    arg += fileName + "$";
    arg += "2$0$";
    arg += files.download.host + "$";
    arg += "808$";
    return arg;
}

bool CheckImageFile(PictureFiles& files, const std::string& fullPath, const std::string& fileName) {
    std::optional<std::string> stored = FindStoredName(fullPath);
    if (stored && *stored == fileName) {
        return true;
    }
    if (IsExemptName(fileName)) {
        return false;
    }
    if (!IsSafeDownloadName(fileName)) {
        // Repaired: a name with other characters could add fields to the
        // updater's argument; it gets no offer.
        std::fprintf(stderr, "qvrn: no download offered for the picture name \"%s\"\n",
                     fileName.c_str());
        return false;
    }
    if (files.messages == nullptr) {
        return false;
    }
    DialogAnswer answer = files.messages->ShowMessage(
        "Morvessa提示", " 图片文件丢失，" + fileName + "是否现在下载?", DialogButtons::OkCancel);
    if (answer == DialogAnswer::Ok) {
        // Repaired: started without a shell, from a setting, the argument as one text.
        std::string program = DiskPath(files.programFolder, files.download.updater);
        ProcessStart started = files.startProcess(program, {UpdaterArgument(files, fileName)});
        if (started.started && files.loop != nullptr) {
            // Repaired: the updater is reaped when it ends, not left as a zombie.
            ReapOnLoop(*files.loop, started.pid);
        } else if (!started.started) {
            files.messages->ShowMessage("Morvessa提示", "无法启动下载程序：" + started.error,
                                        DialogButtons::Ok);
        }
    }
    return false;
}

std::optional<Image> LoadImageFile(PictureFiles& files, const std::string& fullPath,
                                   const std::string& fileName) {
    std::optional<std::string> stored = FindStoredName(fullPath);
    if (!stored) {
        // Kept quirk: a missing file gets the message but no download offer.
        ShowMissing(files, fileName);
        return std::nullopt;
    }
    if (!CheckImageFile(files, fullPath, fileName)) {
        return std::nullopt;
    }
    return ReadPicture(files, StoredPath(fullPath, *stored));
}

void LoadImageTexture(PictureFiles& files, const std::string& fullPath,
                      std::optional<Image>& texture) {
    std::optional<std::string> stored = FindStoredName(fullPath);
    if (!stored) {
        // Kept quirk: the texture loader names the whole path, not the file.
        ShowMissing(files, fullPath);
        return;
    }
    // Kept quirk: no name check here, so a file under another letter case
    // loads as a texture; the picture loader refuses it.
    std::optional<Image> image = ReadPicture(files, StoredPath(fullPath, *stored));
    if (image) {
        texture = std::move(image);
    }
}

std::optional<Image> PictureFromBytes(std::span<const std::uint8_t> bytes) {
    return DecodeImage(bytes);
}
