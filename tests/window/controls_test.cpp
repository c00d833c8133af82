#include "window/controls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/sampler_window.h"
#include "support/ui_fixture.h"
#include "window/layout_scale.h"

namespace smetko::ui {
namespace {

using test::Sampler;

using ::testing::ElementsAre;

TEST(Controls, ChangeHandlersRunForTheProgramsChangesToo) {
    test::HeadlessProgram program;
    Sampler window(program.app);
    window.ch5.setValue(CheckState::Ticked);
    window.ch5.setValue(CheckState::Ticked);  // no change, no handler
    window.ch5.click();
    window.o1.setValue(true);
    window.o2.click();
    window.op1.setValue(true);  // another group: o2 stays selected
    EXPECT_THAT(window.log, ElementsAre("ch5 1", "ch5 0", "o1 on", "o1 off", "o2 on", "op1 on"));
    EXPECT_TRUE(window.o2.value());
    window.ch5.setEnabled(false);
    window.ch5.click();  // a disabled box takes no click
    EXPECT_EQ(window.ch5.value(), CheckState::Cleared);
}

TEST(Controls, TextBoxLimitCountsCharacters) {
    test::HeadlessProgram program;
    Sampler window(program.app);
    window.txtJmeno.type("Čištění ve středu ráno");
    EXPECT_EQ(window.txtJmeno.text(), "Čištění ve stře");
    window.txtJmeno.setText("programem delší než patnáct");  // the limit binds the user only
    EXPECT_EQ(window.txtJmeno.text(), "programem delší než patnáct");
}

TEST(Controls, BarsTimersAndFocusKeepTheirRules) {
    test::HeadlessProgram program;
    Sampler window(program.app);
    EXPECT_EQ(window.Bar1.value(), 1.0);
    window.Bar1.setValue(window.Bar1.value() + 20.5);
    EXPECT_EQ(window.Bar1.value(), 21.5);
    window.Bar1.setValue(500);
    EXPECT_EQ(window.Bar1.value(), 100.0);
    int ticks = 0;
    window.Timer1.onTimer = [&] { ++ticks; };
    window.Timer1.tick();
    window.Timer1.setRunning(true);
    window.Timer1.tick();
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(window.lblStr.visible());
    std::vector<std::string> order;
    for (Control* control : window.tabOrder()) order.push_back(control->name());
    EXPECT_THAT(order, ElementsAre("ch5", "o1", "o2", "op1", "txtJmeno"));
}

}  // namespace
}  // namespace smetko::ui

namespace smetko {
namespace {

// The layout scale over the widths a host may measure: the design's font at 96 and 120 dpi
// changes nothing, a wider font scales by its ratio, a narrower one or a failed measure not.
TEST(LayoutScale, RatioOfTheLowerCaseWidthNeverBelowOne) {
    struct Case {
        double extent, dpi, scale;
    };
    const Case cases[] = {
        {135, 96, 1.0}, {168.75, 120, 1.0}, {164, 96, 164.0 / 135}, {205, 120, 205.0 / 168.75},
        {120, 96, 1.0}, {0, 96, 1.0},       {164, 0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.extent << " px at " << c.dpi << " dpi");
        EXPECT_DOUBLE_EQ(ui::layoutScale(c.extent, c.dpi), c.scale);
    }
}

}  // namespace
}  // namespace smetko
