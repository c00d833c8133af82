/*
 * Lists the caches the owner's last measure of the Internet step found and lets the user tick
 * which ones go. The form borrows the owner's StepSizes, edits its own copy of the choices, and
 * hands that copy back in cmdOK_Click() alone. fill() rebuilds the list at load and again on each
 * new measure. The list and rows_ share one order, so a row number finds its cache.
 */
#include "ui/frmMezipamet.h"

namespace smetko {
namespace {

constexpr int kWidth = 5535;
constexpr int kButtonTop = 3480;

ui::WindowStyle dialogStyle() {
    ui::WindowStyle style;
    style.border = ui::Border::FixedDialog;
    style.inTaskbar = false;
    return style;
}

}  // namespace

frmMezipamet::frmMezipamet(ui::Application& app)
    : Window(app, FormId::frmMezipamet, "Obsah mezipaměti", kWidth, 3975, dialogStyle()),
      Label1(*this, {.name = "Label1",
                     .place = {120, 105, kWidth - 240, 480},
                     .text = "Krok smaže zaškrtnuté mezipaměti. Ty, jejichž obnova trvá dlouho "
                             "(balíčky, modely, sestavení), smaže, jen když je zaškrtnete."}),
      lstMezipamet(*this, {.name = "lstMezipamet",
                           .place = {120, 660, kWidth - 240, 2700},
                           .accessibleName = "Mezipaměti",
                           .columns = {"Mazat", "Druh", "Velikost"}}),
      cmdOK(*this, {.name = "cmdOK", .place = {1740, kButtonTop, 975, 375}, .text = "&OK"}),
      cmdZpet(*this, {.name = "cmdZpet",
                      .place = {2820, kButtonTop, 975, 375},
                      .text = "&Zpět",
                      .toolTip = "Zavřít a nic neměnit"}) {
    // Nothing here deletes: Enter confirms what the boxes show.
    setDialogButtons(&cmdOK, &cmdZpet);
    focusOnOpen = &lstMezipamet;
    cmdOK.onClick = [this] { cmdOK_Click(); };
    cmdZpet.onClick = [this] { close(); };
    // The list can hold a message row while rows_ is empty, so the row number is checked before it
    // is used as an index.
    lstMezipamet.onChange = [this](std::size_t row) {
        if (row < rows_.size())
            choices_.choose(rows_[row].name, rows_[row].kind, lstMezipamet.rows()[row].checked);
    };
}

// The callback captures this and sits in the owner's StepSizes, so it must go before the form
// does.
frmMezipamet::~frmMezipamet() {
    if (sizes_ != nullptr) sizes_->onInternetMeasured = nullptr;
}

void frmMezipamet::Form_Load() {
    // With any other owner, or none, sizes_ stays null: the list keeps its waiting row and "OK"
    // just closes.
    if (auto* setup = dynamic_cast<ui::MeasuringWindow*>(owner())) {
        sizes_ = &setup->stepSizes();
        choices_ = sizes_->caches;
        // A newer measure of the step (the window came back to the front) shows as it comes.
        sizes_->onInternetMeasured = [this] { fill(); };
        if (!sizes_->cachesHeld.empty()) lstMezipamet.hold(sizes_->cachesHeld);
    }
    fill();
}

void frmMezipamet::fill() {
    const std::optional<StepResult>* measured =
        sizes_ != nullptr ? &sizes_->measured(Step::Internet) : nullptr;
    // Null means no measuring owner, an empty optional means no result yet; both show the same
    // disabled row.
    if (measured == nullptr || !measured->has_value()) {
        rows_.clear();
        lstMezipamet.setRows({{.cells = {"Počítá se…", "", ""}}});
        lstMezipamet.setEnabled(false);
        return;
    }
    rows_ = (*measured)->caches;
    const unsigned base = app().services().wording.sizeUnitBase;
    std::vector<ui::CheckRow> rows;
    for (const CacheRow& row : rows_) {
        const std::string size = row.running ? "prohlížeč běží" : czechSize(row.tally.bytes, base);
        // The tick comes from choices_, not from the old list, so a refill keeps what the user has
        // ticked so far.
        rows.push_back({.cells = {row.label, std::string(kindLabel(row.kind)), size},
                        .checked = choices_.deletes(row.name, row.kind)});
    }
    if (rows.empty()) {
        const std::string why = obstacleOf(**measured);
        rows.push_back(
            {.cells = {why.empty() ? "Mezipaměť je prázdná" : "Krok nic neodstraní: " + why, "",
                       ""}});
    }
    // Decided by rows_, not rows: the message row added above stands for no cache and must not be
    // tickable.
    lstMezipamet.setEnabled(!rows_.empty());
    lstMezipamet.setRows(std::move(rows));
}

void frmMezipamet::cmdOK_Click() {
    if (sizes_ != nullptr) sizes_->chooseCaches(choices_);
    close();
}

}  // namespace smetko
