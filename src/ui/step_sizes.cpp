#include "ui/step_sizes.h"

#include <algorithm>
#include <utility>

#include "window/application.h"
#include "window/window.h"

namespace smetko::ui {
namespace {

constexpr int kSizeWidth = 1320;
// The button of the caches' list, between the Internet step's box and its size.
constexpr int kListLeft = 3300;
constexpr int kListWidth = 780;
constexpr const char* kCounting = "…";

Declaration sizeLabel(Frame& frame, const char* name, const CheckBox& row) {
    const int frameWidth = frame.declared().place.width;
    return {.name = name,
            .parent = &frame,
            .place = {frameWidth - 120 - kSizeWidth, row.declared().place.top, kSizeWidth, 255},
            .text = kCounting,
            .rightAligned = true};
}

}  // namespace

StepSizes::StepSizes(Window& window, Frame& frame, const std::array<CheckBox*, 5>& steps,
                     FolderChoice& folder, int totalTop)
    : lblVel1(window, sizeLabel(frame, "lblVel1", *steps[0])),
      lblVel2(window, sizeLabel(frame, "lblVel2", *steps[1])),
      lblVel3(window, sizeLabel(frame, "lblVel3", *steps[2])),
      lblVel4(window, sizeLabel(frame, "lblVel4", *steps[3])),
      lblVel5(window, sizeLabel(frame, "lblVel5", *steps[4])),
      lblCelkem(window, {.name = "lblCelkem",
                         .parent = &frame,
                         .place = {120, totalTop, frame.declared().place.width - 240, 255},
                         .text = std::string("Uvolní se asi ") + kCounting,
                         .bold = true,
                         .rightAligned = true}),
      cmdObsah(window, {.name = "cmdObsah",
                        .parent = &frame,
                        .place = {kListLeft, steps[2]->declared().place.top - 45, kListWidth, 345},
                        .text = "&Obsah…",
                        .toolTip = "Co krok smaže a co ponechá, mezipaměť po mezipaměti"}),
      tmrSlozka(window, {.name = "tmrSlozka", .enabled = false, .interval = 500}),
      tmrVek(window, {.name = "tmrVek", .enabled = false, .interval = 500}),
      window_(window),
      steps_(steps),
      folder_(folder),
      preview_(window.app(), [this](Step step, const StepResult& result) { show(step, result); }) {
    // After what the window does on a change (the folder choice's enable rule). A step ticked is
    // measured afresh: what it holds may have grown since.
    for (std::size_t index = 0; index < steps_.size(); ++index) {
        CheckBox* box = steps_[index];
        const auto step = static_cast<Step>(index);
        box->onChange = [this, box, step, before = box->onChange] {
            if (before) before();
            if (started_ && box->value() == CheckState::Ticked) {
                counting(step);
                preview_.measure(folder_.txtDir.text(), {step}, ages());
            }
            showTotal();
        };
    }
    folder_.txtDir.onChange = [this, before = folder_.txtDir.onChange] {
        if (before) before();
        tmrSlozka.setRunning(false);
        counting(Step::UserDir);
        tmrSlozka.setRunning(true);
    };
    window.placeAfter(cmdObsah, *steps[2]);
    cmdObsah.onClick = [this] { window_.app().openOver(FormId::frmMezipamet, window_); };
    tmrSlozka.onTimer = [this] {
        tmrSlozka.setRunning(false);
        preview_.measure(folder_.txtDir.text(), {Step::UserDir}, ages());
    };
    tmrVek.onTimer = [this] {
        tmrVek.setRunning(false);
        preview_.measure(folder_.txtDir.text(), std::exchange(ageChanged_, {}), ages());
    };
}

void StepSizes::followAgeRules(NumberBox& tempHours, NumberBox& binDays) {
    tempHours_ = &tempHours;
    binDays_ = &binDays;
    for (const auto& rule : {std::pair{&tempHours, Step::Temp}, {&binDays, Step::Bins}}) {
        NumberBox* const box = rule.first;
        const Step step = rule.second;
        box->onChange = [this, step, before = box->onChange] {
            if (before) before();
            tmrVek.setRunning(false);
            if (std::find(ageChanged_.begin(), ageChanged_.end(), step) == ageChanged_.end())
                ageChanged_.push_back(step);
            counting(step);
            tmrVek.setRunning(true);
        };
    }
}

MeasureRules StepSizes::ages() const {
    return {.tempHours = tempHours_ != nullptr ? tempHours_->value() : 0,
            .binDays = binDays_ != nullptr ? binDays_->value() : 0,
            .caches = caches};
}

void StepSizes::chooseCaches(CacheChoices choices) {
    caches = std::move(choices);
    if (!started_) return;
    counting(Step::Internet);
    preview_.measure(folder_.txtDir.text(), {Step::Internet}, ages());
}

void StepSizes::start() {
    for (const Step step : {Step::Temp, Step::Recent, Step::Internet, Step::Bins, Step::UserDir})
        counting(step);
    tmrSlozka.setRunning(false);
    tmrVek.setRunning(false);
    ageChanged_.clear();
    started_ = true;
    preview_.measureAll(folder_.txtDir.text(), ages());
}

void StepSizes::refresh() {
    if (started_) start();
}

void StepSizes::stop() {
    started_ = false;
    tmrSlozka.setRunning(false);
    tmrVek.setRunning(false);
    preview_.stop();
}

void StepSizes::counting(Step step) {
    measured_[static_cast<std::size_t>(step)].reset();
    Label& label = *labels()[static_cast<std::size_t>(step)];
    label.setText(kCounting);
    label.setToolTip("Počítá se, kolik by krok uvolnil…");
    tie(step);
    showTotal();
}

void StepSizes::tie(Step step) {
    // A screen reader hears the size with its step: the label is named by the step, and the
    // step's box describes what it would free.
    Label& label = *labels()[static_cast<std::size_t>(step)];
    CheckBox& box = *steps_[static_cast<std::size_t>(step)];
    label.setAccessibleName(box.text() + ": " + label.toolTip());
    box.setAccessibleDescription(label.toolTip());
}

void StepSizes::show(Step step, const StepResult& result) {
    measured_[static_cast<std::size_t>(step)] = result;
    Label& label = *labels()[static_cast<std::size_t>(step)];
    const unsigned base = window_.app().services().wording.sizeUnitBase;
    if (result.obstacle != Obstacle::None) {
        label.setText("—");
        label.setToolTip("Krok nic neodstraní: " + obstacleOf(result) + ".");
    } else {
        label.setText(czechSize(result.tally.bytes, base));
        label.setToolTip(czechItems(result.tally.removed) + ", " +
                         czechSize(result.tally.bytes, base));
    }
    tie(step);
    showTotal();
    if (step == Step::Internet && onInternetMeasured) onInternetMeasured();
}

void StepSizes::showTotal() {
    std::uint64_t bytes = 0;
    for (std::size_t step = 0; step < steps_.size(); ++step) {
        if (steps_[step]->value() != CheckState::Ticked) continue;
        if (!measured_[step]) {
            lblCelkem.setText(std::string("Uvolní se asi ") + kCounting);
            return;
        }
        bytes += measured_[step]->tally.bytes;
    }
    lblCelkem.setText("Uvolní se asi " +
                      czechSize(bytes, window_.app().services().wording.sizeUnitBase));
}

}  // namespace smetko::ui
