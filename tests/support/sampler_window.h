/*
 * A test window whose change handlers write to a log, so that a test can work a control and then
 * compare what was reported and in which order. Controls are built by their member initializers,
 * each given the window, and the constructor body attaches the handlers afterwards, so setting up
 * the initial values logs nothing.
 */
#pragma once

#include <string>
#include <vector>

#include "window/window.h"

namespace smetko::test {

// A window with one control of each kind the setup windows will use: option groups, a text box
// with a length limit, check boxes, a line, a hidden label, tool tips. It stands in for the
// quick-run window (frmNaS), which is not built yet.
class Sampler final : public ui::Window {
  public:
    explicit Sampler(ui::Application& app) : Window(app, FormId::frmNaS, "Vzorník", 4200, 2400) {
        // The handlers capture this, so they are tied to this one object. They read the value when
        // called: the entry is the name followed by the state's number.
        ch5.onChange = [this] {
            log.push_back("ch5 " + std::to_string(static_cast<int>(ch5.value())));
        };
        o1.onChange = [this] { log.push_back(std::string("o1 ") + (o1.value() ? "on" : "off")); };
        o2.onChange = [this] { log.push_back(std::string("o2 ") + (o2.value() ? "on" : "off")); };
        op1.onChange = [this] {
            log.push_back(std::string("op1 ") + (op1.value() ? "on" : "off"));
        };
        // The entry holds the whole text after the change, such as "txtJmeno Petr", not just the
        // typed part.
        txtJmeno.onChange = [this] { log.push_back("txtJmeno " + txtJmeno.text()); };
    }

    // Has to be declared before op1, which takes its address as parent: members are built in this
    // order and destroyed in reverse.
    ui::Frame Frame5{*this, {.name = "Frame5", .place = {2400, 120, 1695, 855}}};
    ui::CheckBox ch5{*this,
                     {.name = "ch5",
                      .place = {120, 120, 2200, 255},
                      .text = "Vymazat obsah vybrané složky",
                      .toolTip = "Zaškrtávací pole"}};
    ui::OptionButton o1{
        *this, {.name = "o1", .place = {120, 480, 1000, 255}, .text = "První", .group = 1}};
    // Shares group 1 with o1, while op1 has group 2, so the window holds two separate option
    // groups.
    ui::OptionButton o2{
        *this, {.name = "o2", .place = {120, 840, 1000, 255}, .text = "Druhé", .group = 1}};
    ui::OptionButton op1{*this,
                         {.name = "op1",
                          .parent = &Frame5,
                          .place = {120, 240, 1400, 255},
                          .text = "Při každém startu",
                          .group = 2}};
    // The limit of 15 is also written in the tool tip; change both together.
    ui::TextBox txtJmeno{*this,
                         {.name = "txtJmeno",
                          .place = {120, 1200, 2000, 285},
                          .toolTip = "Jméno tohoto čištění (max. 15 znaků)",
                          .maxLength = 15}};
    ui::Label lblStr{
        *this,
        {.name = "lblStr", .place = {120, 1560, 1000, 255}, .text = "User1", .visible = false}};
    // With a height of 0 the line is horizontal.
    ui::Line Line1{*this,
                   {.name = "Line1", .place = {120, 1900, 1500, 0}, .color = ui::Color{192, 0, 0}}};
    ui::Label Label1{*this,
                     {.name = "Label1",
                      .place = {1700, 1800, 1500, 255},
                      .text = "Vlastní čištění",
                      .color = ui::Color{192, 0, 0},
                      .centred = true}};
    // The range starts at 1, so 0 lies outside it.
    ui::ProgressBar Bar1{
        *this, {.name = "Bar1", .place = {120, 2040, 3000, 255}, .minimum = 1, .maximum = 100}};
    // Created disabled; a test has to enable it before it can expect ticks.
    ui::Timer Timer1{*this, {.name = "Timer1", .enabled = false, .interval = 500}};
    // Entries stay in the order of the calls and nothing here clears them, so a test that checks a
    // single step empties the log first.
    std::vector<std::string> log;
};

}  // namespace smetko::test
