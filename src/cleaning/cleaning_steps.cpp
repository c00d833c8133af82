#include "cleaning/cleaning_steps.h"

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>

#include "platform/path_text.h"
#include "platform/wildcard.h"
#include "settings/encodings.h"
#include "settings/schema.h"

namespace smetko {

StepResult emptyFolder(FileSystem& fileSystem, std::string_view folderText, FolderOrigin origin) {
    const FolderCheck folder = fileSystem.checkFolderToEmpty(folderText, origin);
    if (!folder) return StepResult::stopped(Obstacle::FolderRefused, folder.refusal);
    fileSystem.beginStep();
    // Folders before files; a failure of the first does not keep the second from running.
    fileSystem.DeleteFolder(folder.path + "*", true);
    fileSystem.DeleteFile(folder.path + "*.*", true);
    return {.ran = true, .tally = fileSystem.tally()};
}

void CleaningSteps::takeFileSystem(std::unique_ptr<FileSystem> fs) {
    fileSystem = std::move(fs);
    tempPath.clear();
    report = {};
    if (fileSystem) {
        fileSystem->setAction(action_);
        fileSystem->setStop(stop_);
        if (const auto temp = fileSystem->GetSpecialFolder(FileSystem::TemporaryFolder)) {
            tempPath = *temp + path_text::separatorOf(*temp);
        }
    }
}

void CleaningSteps::loadFields(std::unique_ptr<FileSystem> fs) {
    takeFileSystem(std::move(fs));
    userFolder = store_ != nullptr ? store_->readSetting(schema::section::Temp, schema::key::UserF)
                                   : std::string();
}

void CleaningSteps::setAction(Action action) {
    action_ = action;
    shell_.setAction(action);
    if (fileSystem) fileSystem->setAction(action);
}

void CleaningSteps::setStop(const std::atomic<bool>* stop) {
    stop_ = stop;
    shell_.setStop(stop);
    if (fileSystem) fileSystem->setStop(stop);
}

void CleaningSteps::setAgeRules(int tempHours, int binDays) {
    tempHours_ = tempHours;
    binDays_ = binDays;
}

bool CleaningSteps::flagOn(std::string_view key) {
    return store_ != nullptr && encoding::readFlag(store_->readSetting(schema::section::Temp, key));
}

namespace {

// A step in a folder the system fills: what the system keeps there is no fault of the run.
StepResult systemFolderResult(const FileSystem& fileSystem, StepResult result) {
    if (fileSystem.deniedIsKept()) {
        result.tally.kept += result.tally.denied;
        result.tally.denied = 0;
    }
    return result;
}

}  // namespace

StepResult CleaningSteps::tempStep() {
    if (!fileSystem) return StepResult::stopped(Obstacle::NoFileSystem);
    if (tempPath.empty()) return StepResult::stopped(Obstacle::NoTemporaryFolder);
    if (tempHours_ > 0) fileSystem->keepChangedSince(clock() - std::int64_t{tempHours_} * 3600);
    StepResult result =
        systemFolderResult(*fileSystem, emptyFolder(*fileSystem, tempPath, FolderOrigin::System));
    fileSystem->keepChangedSince(std::nullopt);
    return result;
}

StepResult CleaningSteps::recentStep() {
    return {.ran = true, .tally = shell_.clearRecentDocuments()};
}

StepResult CleaningSteps::binsStep() {
    if (binDays_ > 0) shell_.keepDeletedSince(clock() - std::int64_t{binDays_} * 86400);
    StepResult result{.ran = true, .tally = shell_.emptyRecycleBins(window)};
    shell_.keepDeletedSince(std::nullopt);
    if (action_ == Action::Delete) shell_.updateRecycleBinIcon();
    return result;
}

StepResult CleaningSteps::userDirStep(std::string_view folder) {
    return fileSystem ? emptyFolder(*fileSystem, folder)
                      : StepResult::stopped(Obstacle::NoFileSystem);
}

StepResult CleaningSteps::stepOf(Step step, std::string_view folder) {
    switch (step) {
        case Step::Temp:
            return tempStep();
        case Step::Recent:
            return recentStep();
        case Step::Internet:
            return internetStep();
        case Step::Bins:
            return binsStep();
        case Step::UserDir:
            break;
    }
    return userDirStep(folder);
}

int CleaningSteps::ageRule(std::string_view key, int most) {
    return store_ != nullptr
               ? encoding::readWholeNumber(store_->readSetting(schema::section::Temp, key), most)
               : 0;
}

void CleaningSteps::delTemp() {
    if (!flagOn(schema::key::Temp)) return;
    tempHours_ = ageRule(schema::key::TempHod, schema::kMostKeptHours);
    resultOf(report, Step::Temp) = tempStep();
}

void CleaningSteps::delRecent() {
    if (flagOn(schema::key::Dok)) resultOf(report, Step::Recent) = recentStep();
}

void CleaningSteps::delInternet() {
    if (!flagOn(schema::key::Int)) return;
    cacheChoices_ =
        CacheChoices::read(store_->readSetting(schema::section::Temp, schema::key::IntPonechat),
                           store_->readSetting(schema::section::Temp, schema::key::IntMazat));
    startDel();
}

void CleaningSteps::delBins() {
    if (!flagOn(schema::key::Kos)) return;
    binDays_ = ageRule(schema::key::KosDni, schema::kMostKeptDays);
    resultOf(report, Step::Bins) = binsStep();
}

void CleaningSteps::delUserDir() {
    if (flagOn(schema::key::Dir)) resultOf(report, Step::UserDir) = userDirStep(userFolder);
}

// The Internet step's walk of the caches: the folders of the known caches found, each swept or
// kept by the choice made of it, and (where the caches' folder is the Internet cache itself) each
// other folder of it as a whole. Each cache's part of the step is counted on its own.
class CacheWalk {
  public:
    CacheWalk(CleaningSteps& steps, System system)
        : steps_(steps), fs_(*steps.fileSystem), shell_(steps.shell_), system_(system) {
        for (const KnownCache& cache : knownCaches()) {
            for (const std::string& folder : foldersOn(cache, system_))
                patterns_.push_back({&cache, parts(folder)});
        }
    }

    // Goes through the folder's content: the known caches in it wherever they lie, and with
    // `others` every other item too.
    bool walk(const std::string& path, bool others) {
        const auto folder = fs_.GetFolder(path);
        if (!folder) return false;
        std::vector<std::string> at;
        visit(*folder, at, others, "");
        fs_.settleSweeps();
        return true;
    }

    // The whole folder as one row (the system's own cache folder).
    void sweepWhole(CacheRow& row, const std::string& path) {
        segment(row, nullptr, [&] {
            if (!fs_.sweepContent(path)) {
                if (const auto folder = fs_.GetFolder(path)) steps_.ListDisk(*folder);
            }
        });
    }

    CacheRow& row(std::string_view name, std::string_view label, CacheKind kind) {
        // A cache may hold many folders of its own at its top: each found at once.
        const auto [found, added] = rowAt_.try_emplace(std::string(name), rows_.size());
        if (!added) return rows_[found->second];
        CacheRow& row = rows_.emplace_back();
        row.name = name;
        row.label = label;
        row.kind = kind;
        row.deleted = steps_.cacheChoices_.deletes(name, kind);
        return row;
    }

    // What the step removed: all the file system counted but what it only measured of the
    // caches kept by choice, which is in their rows alone.
    Tally removed() const { return fs_.tally() - measured_; }

    // Known caches in the table's order, then other folders by name, then loose files.
    std::vector<CacheRow> rows() && {
        const auto rank = [](const CacheRow& row) -> std::size_t {
            if (row.name == kSystemCacheName) return 0;
            const auto known = knownCaches();
            for (std::size_t i = 0; i < known.size(); ++i) {
                if (known[i].name == row.name) return i + 1;
            }
            return row.name == kLooseFilesName ? known.size() + 2 : known.size() + 1;
        };
        std::stable_sort(rows_.begin(), rows_.end(), [&](const CacheRow& a, const CacheRow& b) {
            const std::size_t ra = rank(a);
            const std::size_t rb = rank(b);
            return ra != rb ? ra < rb : a.name < b.name;
        });
        return std::move(rows_);
    }

  private:
    // One name of a pattern's path; most hold no wildcard and are compared as they stand.
    struct Part {
        std::string text;
        bool wild = false;
    };

    struct Pattern {
        const KnownCache* cache;
        std::vector<Part> parts;
    };

    static std::vector<Part> parts(std::string_view path) {
        std::vector<Part> result;
        while (true) {
            const std::size_t end = path.find('/');
            const std::string_view text = path.substr(0, end);
            result.push_back({std::string(text), hasWildcards(text)});
            if (end == std::string_view::npos) return result;
            path.remove_prefix(end + 1);
        }
    }

    // Names in the user's folders on Windows are the same whatever their letters' case.
    bool fits(const Part& part, std::string_view name) const {
        const bool caseless = system_ == System::Windows;
        if (part.wild) return matchesWildcards(part.text, name, caseless);
        if (part.text.size() != name.size()) return false;
        return caseless ? matchesWildcards(part.text, name, true) : part.text == name;
    }

    // The pattern naming `name` in the folder at `at` itself, with what its "*" stood for; or
    // whether a pattern names something below it. The name is looked at first: every file of a
    // folder comes here, and it is the name that differs.
    const Pattern* match(const std::vector<std::string>& at, std::string_view name,
                         std::string& star, bool& below) const {
        below = false;
        const std::size_t depth = at.size() + 1;
        for (const Pattern& pattern : patterns_) {
            if (pattern.parts.size() < depth || !fits(pattern.parts[at.size()], name)) continue;
            bool same = true;
            for (std::size_t i = 0; i < at.size() && same; ++i)
                same = fits(pattern.parts[i], at[i]);
            if (!same) continue;
            if (pattern.parts.size() == depth) {
                star.clear();
                for (std::size_t i = 0; i < depth; ++i) {
                    if (pattern.parts[i].text == "*")
                        star = i < at.size() ? std::string_view(at[i]) : name;
                }
                return &pattern;
            }
            below = true;
        }
        return nullptr;
    }

    static std::string nameOf(const std::string& path) {
        const std::size_t last = path.find_last_of(path_text::separatorOf(path));
        return last == std::string::npos ? path : path.substr(last + 1);
    }

    void visit(Folder& folder, std::vector<std::string>& at, bool others,
               const std::string& otherRow) {
        folder.SubFolders([&](Folder& sub) {
            if (steps_.stopped()) return;
            const std::string name = nameOf(sub.Path());
            std::string star;
            bool below = false;
            const Pattern* pattern = match(at, name, star, below);
            at.push_back(name);
            if (pattern) {
                // On Linux the cache's folder goes too, as every folder of the cache always
                // did; on Windows it lies in the browser's profile, whose shape stays.
                const bool away = system_ == System::Linux;
                known(*pattern->cache, star, away ? &sub : nullptr, [&] {
                    sweep(sub);
                    if (away) steps_.delTempFelder(sub.Path());
                });
            } else if (below) {
                // A folder on the way to a known cache: what else it holds is its own row's. It
                // stays itself, with the cache in it.
                visit(sub, at, others, otherRow.empty() ? otherCacheName(name) : otherRow);
            } else if (others) {
                other(otherRow.empty() ? otherCacheName(name) : otherRow, &sub, [&] {
                    sweep(sub);
                    steps_.delTempFelder(sub.Path());
                });
            }
            at.pop_back();
        });
        // A link where a cache lies (a cache moved to a larger disk and linked back) is that
        // cache's: kept with it, or deleted as itself, never followed.
        const auto cacheOf = [&](std::string_view name, std::string& star) {
            bool below = false;
            return match(at, name, star, below);
        };
        // The other files all at once, where the file system can; what stays of them is handed
        // out again below, and left.
        const std::string looseRow = otherRow.empty() ? std::string(kLooseFilesName) : otherRow;
        const bool swept =
            others && !steps_.stopped() && looseFiles(folder, looseRow, [&](const char* name) {
                std::string star;
                return cacheOf(name, star) == nullptr;
            });
        folder.Files([&](const std::string& path) {
            if (steps_.stopped()) return;
            std::string star;
            if (const Pattern* pattern = cacheOf(nameOf(path), star)) {
                known(*pattern->cache, star, nullptr, [&] { steps_.delTempFile(path); });
            } else if (others && !swept) {
                other(looseRow, nullptr, [&] { steps_.delTempFile(path); });
            }
        });
    }

    // The files of a folder that `take` takes, in one go where the file system can, all counted
    // in one row, made only once one was there. False when the file system cannot.
    bool looseFiles(Folder& folder, const std::string& name,
                    const std::function<bool(const char*)>& take) {
        bool any = false;
        bool swept = false;
        const Tally done = countedAs(steps_.cacheChoices_.deletes(name, CacheKind::Other), [&] {
            swept = fs_.sweepFiles(folder, [&](const char* file) {
                const bool taken = take(file);
                any = any || taken;
                return taken;
            });
        });
        if (any) add(row(name, otherLabel(name), CacheKind::Other), done);
        return swept;
    }

    static std::string_view otherLabel(const std::string& name) {
        return name == kLooseFilesName ? kLooseFilesLabel : std::string_view(name).substr(1);
    }

    // A folder's content by the sweep's rules: through its handle where the file system has such
    // a walk, item by item otherwise.
    void sweep(Folder& folder) {
        if (!fs_.sweepFolder(folder)) steps_.ListDisk(folder);
    }

    // `away`: a folder the work sweeps and then deletes, which the file system may do on its
    // own meanwhile.
    void other(const std::string& name, Folder* away, const std::function<void()>& work) {
        segment(row(name, otherLabel(name), CacheKind::Other), away, work);
    }

    // An item of a known cache: it stays while the browser runs, else the work deletes it or
    // measures what deleting it would do, by the row's choice.
    void known(const KnownCache& cache, const std::string& star, Folder* away,
               const std::function<void()>& work) {
        CacheRow& row = this->row(cache.name, cache.label, cache.kind);
        if (held(lockOn(cache, system_), star)) {
            row.running = true;
            return;
        }
        segment(row, away, work);
    }

    bool held(const ProfileLock& lock, const std::string& star) {
        if (lock.path.empty()) return false;
        const std::string* base = baseOf(lock.base);
        if (base == nullptr) return false;
        std::string path = *base;
        for (const Part& part : parts(lock.path)) {
            path = path_text::joined(path, part.text == "*" ? star : part.text);
        }
        return shell_.lockHeld(path);
    }

    const std::string* baseOf(UserFolder which) {
        auto& known = bases_[static_cast<std::size_t>(which)];
        if (!known) {
            const SpecialFolder folder = which == UserFolder::Caches ? SpecialFolder::UserCaches
                                         : which == UserFolder::Settings
                                             ? SpecialFolder::UserSettings
                                             : SpecialFolder::UserHome;
            known = shell_.specialFolderPath(steps_.window, folder).value_or("");
        }
        return known->empty() ? nullptr : &*known;
    }

    // The work done for one row: deleting what the row's choice lets go, or measuring what it
    // keeps. The work's count is what the file system's tally grew by meanwhile; a folder swept
    // away before is counted in its own row once it is done, never while other work is counted.
    void segment(CacheRow& row, Folder* away, const std::function<void()>& work) {
        const auto count = [this, at = static_cast<std::size_t>(&row - rows_.data())](
                               const Tally& done) { add(rows_[at], done); };
        count(countedAs(row.deleted, [&] {
            if (away == nullptr || !fs_.sweepAway(*away, count)) work();
        }));
    }

    // What the work adds to the file system's tally, deleting or, for a row kept by choice,
    // measuring; a folder swept away before is settled first, if it is done, outside this count.
    Tally countedAs(bool deleted, const std::function<void()>& work) {
        fs_.settleSweeps(false);
        const Action action = fs_.action();
        if (!deleted) fs_.setAction(Action::Measure);
        const Tally before = fs_.tally();
        work();
        fs_.setAction(action);
        return fs_.tally() - before;
    }

    void add(CacheRow& row, const Tally& done) {
        row.tally += done;
        if (!row.deleted) measured_ += done;
    }

    CleaningSteps& steps_;
    FileSystem& fs_;
    Shell& shell_;
    System system_;
    std::vector<Pattern> patterns_;
    std::vector<CacheRow> rows_;
    std::unordered_map<std::string, std::size_t> rowAt_;  // a row's place in rows_, by name
    Tally measured_;
    std::array<std::optional<std::string>, 3> bases_;
};

StepResult CleaningSteps::sweep() {
    if (!fileSystem) return StepResult::stopped(Obstacle::NoFileSystem);
    const System system = shell_.system();
    CacheWalk walk(*this, system);
    // No path (the buffer came back without an end), no folder, or a folder no step may empty:
    // the system's cache is not swept.
    StepResult result{.ran = true};
    const auto reported = shell_.specialFolderPath(window, SpecialFolder::InternetCache);
    FolderCheck cacheFolder;
    if (!reported) {
        result = StepResult::stopped(Obstacle::NoCacheFolder);
    } else if (!(cacheFolder = fileSystem->checkFolderToEmpty(*reported, FolderOrigin::System))) {
        result = StepResult::stopped(Obstacle::FolderRefused, cacheFolder.refusal);
    }
    fileSystem->beginStep();
    if (system == System::Linux) {
        // The caches lie in the cache folder, and every other folder of it goes as it always did.
        if (result.obstacle != Obstacle::None) return result;
        if (!walk.walk(cacheFolder.path, true))
            return StepResult::stopped(Obstacle::FolderRefused, FolderRefusal::Missing);
    } else {
        // The system's own cache folder first, as a whole; then the browsers' and the others'
        // caches in the user's local application data, each where it is found.
        CacheRow& own = walk.row(kSystemCacheName, kSystemCacheLabel, CacheKind::Web);
        if (result.obstacle == Obstacle::None) walk.sweepWhole(own, cacheFolder.path);
        if (const auto caches = shell_.specialFolderPath(window, SpecialFolder::UserCaches);
            caches && !stopped()) {
            walk.walk(*caches, false);
        }
    }
    result.tally = walk.removed();
    result.caches = std::move(walk).rows();
    // The system's folder missing or refused is the step's trouble only when nothing else of the
    // caches was found: the browsers' caches were swept all the same.
    if (result.obstacle != Obstacle::None && result.caches.size() > 1) {
        result.obstacle = Obstacle::None;
        result.refusal = FolderRefusal::None;
    }
    return systemFolderResult(*fileSystem, std::move(result));
}

void CleaningSteps::ListDisk(Folder& myFolder) {
    if (stopped()) return;
    myFolder.SubFolders([this](Folder& subFolder) {
        if (stopped()) return;
        ListDisk(subFolder);
        delTempFelder(subFolder.Path());
    });
    myFolder.Files([this](const std::string& path) {
        if (!stopped()) delTempFile(path);
    });
}

// Single items are named literally: a name may hold "*" or "?" on Linux.
void CleaningSteps::delTempFelder(const std::string& tempFolder) {
    // Its content was gone through just before, and what stayed in it counted then.
    fileSystem->countLeftInside(false);
    fileSystem->DeleteFolder(tempFolder, false, Naming::Literal);
    fileSystem->countLeftInside(true);
}

void CleaningSteps::delTempFile(const std::string& tempFolder) {
    fileSystem->DeleteFile(tempFolder, true, Naming::Literal);
}

}  // namespace smetko
