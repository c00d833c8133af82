#pragma once

#include <vector>

#include "cleaning/known_caches.h"
#include "cleaning/run_report.h"
#include "ui/step_sizes.h"
#include "window/application.h"
#include "window/window.h"

namespace smetko {

// What the Internet step would touch, opened over a setup window: each cache it found with its
// label, its kind and its size (from the setup window's own measure), and a box "Mazat" for
// each. "OK" gives the setup window the choices, which it measures the step by and stores with
// the rest; "Zpět" leaves them as they were.
class frmMezipamet final : public ui::Window {
  public:
    explicit frmMezipamet(ui::Application& app);
    ~frmMezipamet() override;

    void Form_Load() override;
    void cmdOK_Click();

    ui::Label Label1;
    ui::CheckList lstMezipamet;
    ui::Button cmdOK;
    ui::Button cmdZpet;

    // The caches as the list shows them, in its order.
    const std::vector<CacheRow>& shown() const { return rows_; }

  private:
    void fill();

    ui::StepSizes* sizes_ = nullptr;
    CacheChoices choices_;
    std::vector<CacheRow> rows_;
};

}  // namespace smetko
