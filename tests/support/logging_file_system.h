#pragma once

#include <algorithm>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_system.h"
#include "platform/shell.h"

namespace smetko::test {

// Passes every call to the real file-system object and keeps the deletions asked for, in order,
// as "DeleteFolder <path> force|-" and "DeleteFile <path> force|-".
class LoggingFileSystem final : public FileSystem {
  public:
    explicit LoggingFileSystem(std::unique_ptr<FileSystem> real) : real_(std::move(real)) {}

    std::optional<std::string> GetSpecialFolder(int which) override {
        return real_->GetSpecialFolder(which);
    }
    std::unique_ptr<Folder> GetFolder(const std::string& path) override {
        return real_->GetFolder(path);
    }
    bool DeleteFolder(const std::string& path, bool force, Naming naming) override {
        log.push_back("DeleteFolder " + path + (force ? " force" : " -"));
        real_->setAction(action_);  // a step may measure a part of what it goes through
        return real_->DeleteFolder(path, force, naming);
    }
    bool DeleteFile(const std::string& path, bool force, Naming naming) override {
        log.push_back("DeleteFile " + path + (force ? " force" : " -"));
        real_->setAction(action_);
        return real_->DeleteFile(path, force, naming);
    }
    bool deniedIsKept() const override { return deniedKept.value_or(real_->deniedIsKept()); }
    FolderCheck checkFolderToEmpty(std::string_view text, FolderOrigin origin) override {
        return real_->checkFolderToEmpty(text, origin);
    }
    const Tally& tally() const override {
        shown_ = real_->tally();
        shown_ += added;
        return shown_;
    }
    void countLeftInside(bool on) override { real_->countLeftInside(on); }

    std::vector<std::string> log;
    // What a system would add to the real tally that this one cannot bring about (items that
    // answer "access denied" to root), and whether it keeps such items.
    Tally added;
    std::optional<bool> deniedKept;

  protected:
    // What the steps set on this object holds for the real one.
    void startStep() override {
        real_->setAction(action_);
        real_->setStop(stop_);
        real_->keepChangedSince(keepSince_);
        real_->beginStep();
    }

  private:
    std::unique_ptr<FileSystem> real_;
    mutable Tally shown_;
};

// The real file-system object behind a disk that never answers about a chosen folder: checking
// one waits until the walk is told to stop (a slow disk, as a window's measure meets it).
class StalledFileSystem final : public FileSystem {
  public:
    explicit StalledFileSystem(std::unique_ptr<FileSystem> real) : real_(std::move(real)) {}

    std::optional<std::string> GetSpecialFolder(int which) override {
        return real_->GetSpecialFolder(which);
    }
    std::unique_ptr<Folder> GetFolder(const std::string& path) override {
        return real_->GetFolder(path);
    }
    bool DeleteFolder(const std::string& path, bool force, Naming naming) override {
        return real_->DeleteFolder(path, force, naming);
    }
    bool DeleteFile(const std::string& path, bool force, Naming naming) override {
        return real_->DeleteFile(path, force, naming);
    }
    FolderCheck checkFolderToEmpty(std::string_view text, FolderOrigin origin) override {
        if (origin == FolderOrigin::User) {
            ++stalled;
            while (!stopped()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            --stalled;
        }
        return real_->checkFolderToEmpty(text, origin);
    }
    const Tally& tally() const override { return real_->tally(); }

    static inline std::atomic<int> stalled{0};  // walks waiting for the disk now

  protected:
    void startStep() override {
        real_->setAction(action_);
        real_->setStop(stop_);
        real_->beginStep();
    }

  private:
    std::unique_ptr<FileSystem> real_;
};

// A shell that only notes what it was asked, for the steps' own logic; the real shells have
// tests of their own.
class ShellLog final : public Shell {
  public:
    std::optional<std::string> specialFolderPath(WindowHandle, SpecialFolder which) override {
        switch (which) {
            case SpecialFolder::InternetCache:
                calls.push_back("cache path");
                return cachePath;
            case SpecialFolder::Startup:
                calls.push_back("startup path");
                return startupPath;
            case SpecialFolder::UserCaches:
                return userCaches;
            case SpecialFolder::UserSettings:
                return userSettings;
            case SpecialFolder::UserHome:
                break;
        }
        return userHome;
    }
    System system() const override { return onSystem; }
    bool lockHeld(const std::string& path) override {
        return std::find(heldLocks.begin(), heldLocks.end(), path) != heldLocks.end();
    }
    Tally clearRecentDocuments() override {
        calls.push_back("clear recent");
        return recentTally;
    }
    Tally emptyRecycleBins(WindowHandle owner) override {
        calls.push_back("empty bins " + std::to_string(owner));
        binsKeptSince = keepSince_;
        return binsTally;
    }
    void updateRecycleBinIcon() override { calls.push_back("update bin icon"); }
    std::optional<std::string> browseForFolder(WindowHandle owner,
                                               const std::string& title) override {
        calls.push_back("browse " + title);
        return browseThrough ? browseThrough->browseForFolder(owner, title) : chosenFolder;
    }

    std::optional<std::string> cachePath;
    std::optional<std::string> startupPath;
    // The folders of the user's caches, settings and home (none unless given), and the browsers'
    // locks that count as held.
    std::optional<std::string> userCaches, userSettings, userHome;
    std::vector<std::string> heldLocks;
#ifdef _WIN32
    System onSystem = System::Windows;
#else
    System onSystem = System::Linux;
#endif
    std::optional<std::string> chosenFolder = std::string();
    Shell* browseThrough = nullptr;  // a real shell whose folder dialog answers instead
    Tally recentTally;               // what the recent list and the bins say they did
    Tally binsTally;
    std::optional<std::int64_t> binsKeptSince;  // the age rule the bins were last emptied with
    std::vector<std::string> calls;
};

}  // namespace smetko::test
