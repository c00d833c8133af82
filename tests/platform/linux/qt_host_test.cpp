/*
 * Drives the program's windows on real Qt widgets within the one QApplication that main creates,
 * and compares what the widgets show with what the window models and the recording services hold.
 * A window test builds a QtProgram, seeds its settings, opens a form, finds controls by form and
 * object name, sends them mouse or key events and reads the result from widget, model or recorded
 * calls. Seeding comes before opening, so that the form is built from those values. A modal dialog
 * blocks the call that opens it, so such tests first start a timer that answers from the dialog's
 * own event loop. The last tests need no window and run LinuxDesktop against a sandbox folder.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "cleaning/frmGo.h"
#include "cleaning/run_record.h"
#include "platform/linux/desktop_linux.h"
#include "platform/linux/qt_toolkit.h"
#include "platform/linux/shell_linux.h"
#include "settings/policy_store.h"
#include "support/policy_places.h"
#include "support/sampler_window.h"
#include "support/setup_window_designs.h"
#include "support/tree.h"
#include "support/ui_fixture.h"
#include "ui/HTMLHelp.h"
#include "ui/frmMain.h"
#include "ui/frmMezipamet.h"
#include "ui/frmNaS.h"
#include "ui/frmNastaveni.h"
#include "ui/frmSplash.h"
#include "ui/frmUNaS.h"

namespace smetko {
namespace {

using ::testing::ElementsAre;

// The program's windows on real Qt widgets (offscreen).
struct QtProgram : test::ProgramOn<QtToolkit> {
    // Today is given as a function that returns the constant kToday, so a shown or stored date can
    // be compared with that constant on whatever day the tests run.
    QtProgram() : ProgramOn([] { return std::string(test::kToday); }) {}

    // Finds a form by the object name its top-level widget carries. Hidden windows are passed
    // over, so nullptr also means "not on screen now": tests compare with nullptr to see that a
    // window has gone, and have to rule it out before they use the pointer.
    QWidget* top(FormId id) const {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && widget->objectName() == formName(id)) return widget;
        }
        return nullptr;
    }
    // The search goes through the window's whole tree, so a control inside a frame is found as
    // well. The result is nullptr when the form is not visible, or when no child has both this
    // name and this class; asking with QWidget accepts a control of whatever class.
    template <typename Widget>
    Widget* widget(FormId id, const char* name) const {
        QWidget* window = top(id);
        return window ? window->findChild<Widget*>(name) : nullptr;
    }
    // Writes a picture of the window when SMETKO_SCREENSHOTS names a folder.
    void screenshot(FormId id, const char* file) const {
        // With the variable unset nothing is written. The result of save() is not looked at, so a
        // folder that is missing or cannot be written costs the picture but does not fail the
        // test.
        const char* folder = std::getenv("SMETKO_SCREENSHOTS");
        if (folder != nullptr && top(id) != nullptr)
            top(id)->grab().save(QString(folder) + "/" + file);
    }
};

// The list of the caches on a real tree widget, over the quick-run window, which takes no input
// while it is open: rows with their boxes as their kinds have them, a box ticked by Space, the
// choice given to the window by "OK".
TEST(QtHost, CachesListIsATreeOfBoxesOverItsWindow) {
    QtProgram program;
    const std::string cache =
        *platform::createShell()->specialFolderPath(0, SpecialFolder::UserCaches);
    // The cache path comes from the platform's own shell rather than from the sandbox, so it is
    // checked before the first file is planted under it.
    program.sandbox.requireInside(cache);
    test::writeFile(cache + "/mozilla/firefox/ab12.default/cache2/entries/E1",
                    std::string(90'000, 'f'));
    test::writeFile(cache + "/thumbnails/normal/t.png", std::string(30'000, 't'));
    // 2 400 000 bytes are the "2,4 MB" expected in the row below: sizes are counted in thousands.
    // Counted in 1024s the same file would show as 2,3.
    test::writeFile(cache + "/pip/http/blob", std::string(2'400'000, 'p'));
    test::writeFile(cache + "/huggingface/hub/model.bin", std::string(5'000'000, 'h'));
    test::writeFile(cache + "/přehrávač/data", std::string(12'000, 'x'));
    program.app.open(FormId::frmNaS);
    auto& quick = program.form<frmNaS>(FormId::frmNaS);
    // The measured sizes arrive through the event loop, so the test has to keep it turning here.
    // The "…" stands in the label until the measure is done; after 10 seconds the wait gives up
    // and the assertion fails.
    ASSERT_TRUE(QTest::qWaitFor([&] { return quick.sizes.lblVel3.text() != "…"; }, 10'000));
    QTest::mouseClick(program.widget<QPushButton>(FormId::frmNaS, "cmdObsah"), Qt::LeftButton);
    QWidget* dialog = program.top(FormId::frmMezipamet);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), program.top(FormId::frmNaS));
    EXPECT_FALSE(program.top(FormId::frmNaS)->isEnabled());
    auto* tree = program.widget<QTreeWidget>(FormId::frmMezipamet, "lstMezipamet");
    ASSERT_NE(tree, nullptr);
    std::vector<std::string> shown;
    QTreeWidgetItem* pip = nullptr;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tree->topLevelItem(i);
        // A row is folded into its name and "+" or "-" for its box, so one comparison below checks
        // the order, the names and the ticks together.
        shown.push_back(item->text(0).toStdString() +
                        (item->checkState(0) == Qt::Checked ? "+" : "-"));
        if (item->text(0) == "pip") pip = item;
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Firefox+", "náhledy obrázků+", "pip-",
                                               "modely Hugging Face-", "přehrávač+"}));
    ASSERT_NE(pip, nullptr);
    EXPECT_EQ(pip->text(1), "drahá k obnovení");
    EXPECT_EQ(pip->text(2), QString::fromUtf8("2,4\u00a0MB"));
    program.screenshot(FormId::frmMezipamet, "linux-frmMezipamet.png");
    // Space ticks the box of the tree's current item, so both the focus and the current row are
    // set before the key is sent.
    tree->setFocus();
    tree->setCurrentItem(pip);
    QTest::keyClick(tree, Qt::Key_Space);
    EXPECT_EQ(pip->checkState(0), Qt::Checked);
    // To a screen reader: the list by its name, each row's box with its state, as Space and a
    // click change it (Qt's item views offer no action that ticks a box).
    auto& list = program.form<frmMezipamet>(FormId::frmMezipamet);
    // Row 2 of the model is pip, the third name in the list compared above. The tick was made on
    // the widget, so finding it here shows that it travelled into the model.
    EXPECT_TRUE(list.lstMezipamet.rows()[2].checked);
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(tree);
    EXPECT_EQ(view->role(), QAccessible::Tree);
    EXPECT_EQ(view->text(QAccessible::Name), "Mezipaměti");
    ASSERT_NE(view->tableInterface(), nullptr);
    QAccessibleInterface* firefox = view->tableInterface()->cellAt(0, 0);
    ASSERT_NE(firefox, nullptr);
    EXPECT_EQ(firefox->text(QAccessible::Name), "Firefox");
    EXPECT_TRUE(firefox->state().checkable);
    EXPECT_TRUE(firefox->state().checked);
    // The click has to hit the box itself, because a click elsewhere in the row selects it without
    // changing the tick. The point is half an indicator plus 4 pixels from the row's left edge: 12
    // pixels for an indicator 16 wide. Item rectangles are in viewport coordinates, so the
    // viewport gets the click.
    const QRect box = tree->visualItemRect(tree->topLevelItem(0));
    QTest::mouseClick(
        tree->viewport(), Qt::LeftButton, {},
        QPoint(box.left() + tree->style()->pixelMetric(QStyle::PM_IndicatorWidth) / 2 + 4,
               box.center().y()));
    EXPECT_FALSE(list.lstMezipamet.rows()[0].checked) << "a click on the row's box";
    QTest::mouseClick(program.widget<QPushButton>(FormId::frmMezipamet, "cmdOK"), Qt::LeftButton);
    EXPECT_EQ(program.top(FormId::frmMezipamet), nullptr);
    EXPECT_TRUE(program.top(FormId::frmNaS)->isEnabled());
    // The choice is kept as differences from the ticks the list opened with. pip was off and is
    // now on, so it is in the remove text; Firefox was on and is now off, so it is in the keep
    // text. The three untouched rows are in neither.
    EXPECT_EQ(quick.sizes.caches.removeText(), "pip");
    EXPECT_EQ(quick.sizes.caches.keepText(), "firefox");
    program.app.close(quick);
}

// The settings and the run log are filled before the window opens, then its size, captions, tips
// and status bar are compared with them. Expected sizes go through the same pixels() conversion
// from the declared units, so the test holds at whatever layout scale the host has.
TEST(QtHost, MainWindowShowsItsDeclarationAtTheScreensResolution) {
    QtProgram program;
    program.store->writeSetting("User1", "Jmeno", "Týdenní úklid");
    // Both profiles get a name but only the first gets "Zap", which is why cmdUs1 is expected
    // enabled and cmdUs2 disabled although both show their names.
    program.store->writeSetting("User1", "Zap", "1");
    program.store->writeSetting("User2", "Jmeno", "Večerní");
    program.store->writeSetting("Prog", "Naposledy", "1. 12. 2026");
    // The numbers are picked to show the formatting: 59 450 000 bytes become "59,5 MB" by
    // rounding, 1234 items become "1 234" with a no-break space, and 07:30 loses its leading zero
    // in the tip.
    const RunRecord last{"2026-12-01 07:30", "Týdenní úklid", 1234, 59'450'000, {}};
    program.runLog->append(lineOf(last), "", false);
    program.app.open(FormId::frmMain);
    QWidget* window = program.top(FormId::frmMain);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Smetko");
    auto& main = program.form<frmMain>(FormId::frmMain);
    EXPECT_EQ(window->size(),
              QSize(QtToolkit::pixels(main.width()), QtToolkit::pixels(main.height())));
    auto* us1 = program.widget<QPushButton>(FormId::frmMain, "cmdUs1");
    auto* us2 = program.widget<QPushButton>(FormId::frmMain, "cmdUs2");
    auto* nas = program.widget<QPushButton>(FormId::frmMain, "cmdNaS");
    ASSERT_TRUE(us1 && us2 && nas);
    // A profile's name gets the first free letter as its access key.
    EXPECT_EQ(us1->text(), "&Týdenní úklid");
    EXPECT_TRUE(us1->isEnabled());
    EXPECT_EQ(us2->text(), "&Večerní");
    EXPECT_FALSE(us2->isEnabled());
    EXPECT_EQ(nas->toolTip(), "Nastavit a spustit čištění");
    // The declared place is relative to the control's container, as a Qt geometry is to its
    // parent, so the two can be compared directly although the button sits inside Frame1.
    const ui::Rect place = main.cmdNaS.declared().place;
    EXPECT_EQ(nas->geometry(),
              QRect(QtToolkit::pixels(place.left), QtToolkit::pixels(place.top),
                    QtToolkit::pixels(place.width), QtToolkit::pixels(place.height)));
    EXPECT_EQ(nas->parentWidget()->objectName(), "Frame1");
    EXPECT_EQ(window->focusWidget(), nas) << "the first focus, also in a window not active";
    QList<QLabel*> panels =
        program.widget<QStatusBar>(FormId::frmMain, "StatusBar1")->findChildren<QLabel*>();
    ASSERT_EQ(panels.size(), 2);
    // The date of the last cleaning, what the last run did at a glance, and all of it as the tip.
    EXPECT_EQ(panels[0]->text(), "Poslední čištění: 1. 12. 2026 · 59,5\u00a0MB");
    EXPECT_LE(panels[1]->geometry().right(), window->width()) << "today's date lies inside";
    EXPECT_EQ(panels[0]->toolTip(),
              "1. 12. 2026 7:30, Týdenní úklid: odstraněno 1\u00a0234 položek, uvolněno "
              "59,5\u00a0MB.");
    EXPECT_EQ(panels[1]->text(), test::kToday);
    EXPECT_EQ(panels[1]->toolTip(), "Dnešní datum");
    program.screenshot(FormId::frmMain, "linux-frmMain.png");
}

// Every kind of control the setup windows need, on real widgets.
TEST(QtHost, CarriesEveryKindOfControl) {
    QtProgram program;
    // Puts the Sampler window under the id frmNaS, so lookups by that id below find the sampler's
    // controls. It has to be set before open(), which asks for the window; for other ids the
    // function gives nullptr.
    program.extraForms = [](FormId id, ui::Application& app) -> std::unique_ptr<ui::Window> {
        return id == FormId::frmNaS ? std::make_unique<test::Sampler>(app) : nullptr;
    };
    ASSERT_TRUE(program.app.open(FormId::frmNaS));
    auto& sampler = program.form<test::Sampler>(FormId::frmNaS);
    auto* name = program.widget<QLineEdit>(FormId::frmNaS, "txtJmeno");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->maxLength(), 15);
    EXPECT_EQ(name->toolTip(), "Jméno tohoto čištění (max. 15 znaků)");
    for (const QChar c :
         QString("Čištění ve středu ráno")) {  // typed key by key, Czech letters too
        // The letter travels as the event's text with an unknown key, because the char that
        // QTest::keyClick takes cannot hold letters such as "ě".
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(name, &press);
    }
    // Fifteen characters remain of the longer text. They take 20 bytes in UTF-8, so the limit
    // counts characters, not bytes.
    EXPECT_EQ(sampler.txtJmeno.text(), "Čištění ve stře");
    EXPECT_FALSE(program.widget<QLabel>(FormId::frmNaS, "lblStr")->isVisible());
    EXPECT_EQ(program.widget<QLabel>(FormId::frmNaS, "lblStr")->text(), "User1");
    EXPECT_NE(program.widget<QWidget>(FormId::frmNaS, "Line1"), nullptr);
    auto* o1 = program.widget<QRadioButton>(FormId::frmNaS, "o1");
    auto* o2 = program.widget<QRadioButton>(FormId::frmNaS, "o2");
    auto* op1 = program.widget<QRadioButton>(FormId::frmNaS, "op1");
    EXPECT_EQ(op1->parentWidget()->objectName(), "Frame5");
    // Without a point the click would go to the widget's centre, which can lie beyond a short
    // caption and outside the area the button reacts to. Six pixels from the left, at half height,
    // is on the indicator.
    QTest::mouseClick(o1, Qt::LeftButton, {}, QPoint(6, o1->height() / 2));
    QTest::mouseClick(op1, Qt::LeftButton, {}, QPoint(6, op1->height() / 2));
    QTest::mouseClick(o2, Qt::LeftButton, {}, QPoint(6, o2->height() / 2));
    EXPECT_FALSE(o1->isChecked());
    EXPECT_TRUE(o2->isChecked());
    EXPECT_TRUE(op1->isChecked()) << "another group keeps its choice";
    // The program's own change of a check box reaches the widget and runs the handler.
    sampler.ch5.setValue(ui::CheckState::Ticked);
    EXPECT_TRUE(program.widget<QCheckBox>(FormId::frmNaS, "ch5")->isChecked());
    auto* ch5 = program.widget<QCheckBox>(FormId::frmNaS, "ch5");
    QTest::mouseClick(ch5, Qt::LeftButton, {}, QPoint(6, ch5->height() / 2));
    EXPECT_EQ(sampler.ch5.value(), ui::CheckState::Cleared);
    // The typing above may have left entries of its own, so only the last six are compared; the
    // log must hold at least that many. They also fix an order: when o2 is chosen, "o1 off" is
    // noted before "o2 on". The final pair is the program's own tick and then the click that
    // clears it.
    const std::vector<std::string> tail(sampler.log.end() - 6, sampler.log.end());
    EXPECT_EQ(tail,
              (std::vector<std::string>{"o1 on", "op1 on", "o1 off", "o2 on", "ch5 1", "ch5 0"}));
    program.screenshot(FormId::frmNaS, "linux-controls.png");
}

// Every change of a control reaches the window model exactly once, whatever made it: a click,
// a key, a screen reader's action or text interface, or the program itself. An option group is
// exclusive on screen as in the model, and a click on the selected option keeps it selected.
TEST(QtHost, ControlsReportEveryChangeOnceHoweverItComes) {
    QtProgram program;
    program.extraForms = [](FormId id, ui::Application& app) -> std::unique_ptr<ui::Window> {
        return id == FormId::frmNaS ? std::make_unique<test::Sampler>(app) : nullptr;
    };
    ASSERT_TRUE(program.app.open(FormId::frmNaS));
    auto& sampler = program.form<test::Sampler>(FormId::frmNaS);
    auto* ch5 = program.widget<QCheckBox>(FormId::frmNaS, "ch5");
    auto* o1 = program.widget<QRadioButton>(FormId::frmNaS, "o1");
    auto* o2 = program.widget<QRadioButton>(FormId::frmNaS, "o2");
    auto* name = program.widget<QLineEdit>(FormId::frmNaS, "txtJmeno");
    ASSERT_TRUE(ch5 && o1 && o2 && name);
    // Does what a screen reader does: asks the widget for its actions and runs the first one by
    // name. It fits controls whose first action changes them, and needs that list not to be empty.
    const auto accessibleAction = [](QWidget* widget) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        QAccessibleActionInterface* actions = accessible->actionInterface();
        actions->doAction(actions->actionNames().constFirst());
    };
    const auto click = [](QWidget* widget) {
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(6, widget->height() / 2));
    };
    const auto space = [](QWidget* widget) {
        widget->setFocus();
        QTest::keyClick(widget, Qt::Key_Space);
    };
    // One way of changing one control: change makes it, logged is the entry the model's handler
    // must note, and inStep compares the widget with the model afterwards.
    struct Case {
        const char* what;
        std::function<void()> change;
        std::string logged;  // what the model's handler noted, exactly once
        std::function<bool()> inStep;
    };
    const auto ticked = [&] {
        return ch5->isChecked() == (sampler.ch5.value() == ui::CheckState::Ticked);
    };
    const auto selected = [&] {
        return o1->isChecked() == sampler.o1.value() && o2->isChecked() == sampler.o2.value();
    };
    const auto typed = [&] { return name->text().toStdString() == sampler.txtJmeno.text(); };
    // The cases share one window and build on each other, so their order matters. The check box
    // goes 1, 0, 1, 0, and the options alternate o1, o2, o1, o2. Moving or removing a row could
    // leave the next one asking for a state that is already there, which would log nothing.
    const Case cases[] = {
        {"check box, click", [&] { click(ch5); }, "ch5 1", ticked},
        {"check box, key", [&] { space(ch5); }, "ch5 0", ticked},
        {"check box, accessible action", [&] { accessibleAction(ch5); }, "ch5 1", ticked},
        {"check box, program", [&] { sampler.ch5.setValue(ui::CheckState::Cleared); }, "ch5 0",
         ticked},
        {"option, click", [&] { click(o1); }, "o1 on", selected},
        {"option, key", [&] { space(o2); }, "o2 on", selected},
        {"option, accessible action", [&] { accessibleAction(o1); }, "o1 on", selected},
        {"option, program", [&] { sampler.o2.setValue(true); }, "o2 on", selected},
        {"text, typed",
         [&] {
             // The word is sent as four key presses. The case counts the entry with the whole
             // word, so entries for the shorter texts on the way do not disturb it.
             for (const QChar c : QString("Ráno")) {
                 QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                 QApplication::sendEvent(name, &press);
             }
         },
         "txtJmeno Ráno", typed},
        {"text, accessible text interface",
         [&] { QAccessible::queryAccessibleInterface(name)->setText(QAccessible::Value, "Večer"); },
         "txtJmeno Večer", typed},
        {"text, program", [&] { sampler.txtJmeno.setText("Poledne"); }, "txtJmeno Poledne", typed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied before each change, so a count of 1 belongs to this change alone. The expected
        // entry is counted instead of comparing the whole log, because choosing one option also
        // notes that the other went off.
        sampler.log.clear();
        c.change();
        EXPECT_EQ(std::count(sampler.log.begin(), sampler.log.end(), c.logged), 1) << c.logged;
        EXPECT_TRUE(c.inStep()) << "the widget shows what the model holds";
    }
    // A click on the selected option: it stays selected, on screen and in the model.
    ASSERT_TRUE(sampler.o2.value());
    // The log starts empty and has to stay empty: a click that changes nothing must not reach the
    // handler as a change.
    sampler.log.clear();
    click(o2);
    EXPECT_TRUE(o2->isChecked());
    EXPECT_TRUE(sampler.o2.value());
    EXPECT_FALSE(o1->isChecked());
    EXPECT_TRUE(sampler.log.empty());
    // The model may select none of a group; the screen follows.
    sampler.o2.setValue(false);
    // Qt refuses to uncheck the checked button of an exclusive group, so an empty group does not
    // come about by simply clearing the widget. Both buttons are checked here because neither may
    // step in for the other.
    EXPECT_FALSE(o1->isChecked() || o2->isChecked());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(o1)->role(), QAccessible::RadioButton);
}

// Enter presses the window's default (bold) button from a field or a check box and the focused
// button from a button; Escape does what "Zpět" does, and closes About.
TEST(QtHost, EnterAndEscapeWorkAsInAnyDialog) {
    QtProgram program;
    program.app.open(FormId::frmNastaveni);
    QTest::mouseClick(program.widget<QPushButton>(FormId::frmNastaveni, "cmdC1"), Qt::LeftButton);
    ASSERT_NE(program.top(FormId::frmUNaS), nullptr);
    EXPECT_TRUE(program.widget<QPushButton>(FormId::frmUNaS, "cmdSave")->isDefault());
    // Escape from the name field: "Zpět", nothing written.
    QTest::keyClick(program.widget<QLineEdit>(FormId::frmUNaS, "txtJmeno"), Qt::Key_Escape);
    ASSERT_NE(program.top(FormId::frmNastaveni), nullptr);
    // "Zap" is the sign of a save in this test: it is "" until cmdSave has run and "1" afterwards,
    // so an empty value here means that Escape wrote nothing.
    EXPECT_EQ(program.store->readSetting("User1", "Zap"), "");
    // Enter from a check box and from the name field: "Uložit".
    for (const char* from : {"ch1", "txtJmeno"}) {
        SCOPED_TRACE(from);
        // Saving leads back to the settings window, so the profile window is opened anew in each
        // round.
        QTest::mouseClick(program.widget<QPushButton>(FormId::frmNastaveni, "cmdC1"),
                          Qt::LeftButton);
        QWidget* field = program.widget<QWidget>(FormId::frmUNaS, from);
        ASSERT_NE(field, nullptr);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_NE(program.top(FormId::frmNastaveni), nullptr);
        EXPECT_EQ(program.store->readSetting("User1", "Zap"), "1") << "saved";
        // Cleared again so that the next round has to save for itself. After the last round it
        // also leaves the empty value that the check of cmdStorno below relies on.
        program.store->writeSetting("User1", "Zap", "");
    }
    // Enter on a button presses that button, not the default one.
    QTest::mouseClick(program.widget<QPushButton>(FormId::frmNastaveni, "cmdC1"), Qt::LeftButton);
    auto* back = program.widget<QPushButton>(FormId::frmUNaS, "cmdStorno");
    back->setFocus();
    // This is Key_Enter, the keypad's key, where the fields above got Key_Return. cmdSave is still
    // the default button, so an empty "Zap" afterwards shows that the focused button won.
    QTest::keyClick(back, Qt::Key_Enter);
    ASSERT_NE(program.top(FormId::frmNastaveni), nullptr);
    EXPECT_EQ(program.store->readSetting("User1", "Zap"), "");
    QTest::keyClick(program.top(FormId::frmNastaveni), Qt::Key_Escape);  // "OK": to the main
    ASSERT_NE(program.top(FormId::frmMain), nullptr);
    QTest::mouseClick(program.widget<QPushButton>(FormId::frmMain, "cmdAbout"), Qt::LeftButton);
    QTest::keyClick(program.top(FormId::frmAbout), Qt::Key_Escape);
    EXPECT_NE(program.top(FormId::frmMain), nullptr);
}

// A screen reader names each field (the profile's name and the chosen folder, not the frame),
// hears each size with its step, each summary value with its row, and each "Nastavit" with its
// profile.
TEST(QtHost, ScreenReadersHearWhatEachControlIs) {
    QtProgram program;
    program.store->writeSetting("User1", "Jmeno", "Týdenní úklid");
    program.store->writeSetting("User1", "Temp", "1");
    program.openAsTheProgramDoes(FormId::frmUNaS);
    // Asks for the accessible text anew at each call, so it gives what a reader would hear at that
    // moment, after a measure or a change of window. The form must be visible and the control
    // present, since the lookup is used unchecked.
    const auto said = [&](FormId form, const char* control, QAccessible::Text what) {
        return QAccessible::queryAccessibleInterface(program.widget<QWidget>(form, control))
            ->text(what)
            .toStdString();
    };
    EXPECT_EQ(said(FormId::frmUNaS, "txtJmeno", QAccessible::Name), "Jméno");
    EXPECT_EQ(said(FormId::frmUNaS, "txtDir", QAccessible::Name), "Vybraná složka");
    // The name compared below contains the measured size, so the "…" has to be gone before the tip
    // is read.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return program.widget<QLabel>(FormId::frmUNaS, "lblVel1")->text() != "…"; }));
    // The size's text is taken from the tip instead of being written out, since it depends on what
    // was measured. The same text must then end the label's accessible name and be the whole
    // description of ch1.
    const std::string size =
        program.widget<QLabel>(FormId::frmUNaS, "lblVel1")->toolTip().toStdString();
    EXPECT_EQ(said(FormId::frmUNaS, "lblVel1", QAccessible::Name),
              "Vymazat obsah složky Temp: " + size);
    EXPECT_EQ(said(FormId::frmUNaS, "ch1", QAccessible::Description), size);
    program.deliver([&] { program.form<frmUNaS>(FormId::frmUNaS).cmdStorno.click(); });
    EXPECT_EQ(said(FormId::frmNastaveni, "cmdC1", QAccessible::Name),
              "Nastavit – Týdenní úklid (1)");
    // Profile 1 has a stored name and is read as the name with its number; profile 2 has none and
    // falls back to "Čištění 2". In the same way the stored "Temp" of User1 reads "ANO", while the
    // unset value behind kos2 reads "NE".
    EXPECT_EQ(said(FormId::frmNastaveni, "cmdC2", QAccessible::Name), "Nastavit – Čištění 2");
    EXPECT_EQ(said(FormId::frmNastaveni, "temp1", QAccessible::Name), "Temp: ANO");
    EXPECT_EQ(said(FormId::frmNastaveni, "kos2", QAccessible::Name), "Vysypat koše: NE");
}

// What an administrator set shows on real widgets: off, with its tip, and a screen reader told
// why; the logon run he made for every user, held in the settings window with its profile.
TEST(QtHost, WhatTheAdministratorSetIsShownHeld) {
    QtProgram program;
    FixedSettings machine;
    machine.set("User1", "Kos", "1");
    machine.set("User1", "KosDni", "30");
    machine.set("User1", "Dir", "1");
    machine.set("User1", "UserF", "/srv/sdílené/odkladiště");
    PolicyStore administered(*program.store, {&machine}, {});
    // Switched over before the profile window opens, so that the window is built from the
    // administered values. The write that follows goes straight to the user's own store.
    program.recording.use(administered);
    program.store->writeSetting("User2", "Jmeno", "Večerní");
    // The entry starts the program with "/u2", which is why o2 is expected to be chosen and held
    // further down. op1 belongs to another choice that the entry does not settle, so it stays
    // enabled.
    ASSERT_TRUE(program.autostart->create(test::machineLogonEntry(), "/usr/bin/smetko", "/u2"));

    program.openAsTheProgramDoes(FormId::frmUNaS);
    auto* days = program.widget<QSpinBox>(FormId::frmUNaS, "txtKosDni");
    ASSERT_NE(days, nullptr);
    EXPECT_EQ(days->value(), 30);
    // Four fixed settings hold five controls, since the field with the folder and its browse
    // button are held together.
    for (const char* name : {"ch4", "txtKosDni", "ch5", "txtDir", "cmdDir"}) {
        auto* held = program.widget<QWidget>(FormId::frmUNaS, name);
        EXPECT_FALSE(held->isEnabled()) << name;
        EXPECT_EQ(held->toolTip().toStdString(), "Nastaveno správcem") << name;
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(days)->text(QAccessible::Description),
              "Nastaveno správcem");
    // No value was fixed for this step, so it must stay usable: controls are held one by one, not
    // the window as a whole.
    EXPECT_TRUE(program.widget<QWidget>(FormId::frmUNaS, "ch1")->isEnabled());
    program.screenshot(FormId::frmUNaS, "linux-frmUNaS-spravce.png");

    program.deliver([&] { program.form<frmUNaS>(FormId::frmUNaS).cmdStorno.click(); });
    auto* start = program.widget<QCheckBox>(FormId::frmNastaveni, "chStart");
    EXPECT_TRUE(start->isChecked());
    EXPECT_FALSE(start->isEnabled());
    EXPECT_EQ(start->toolTip().toStdString(), "Nastaveno správcem");
    EXPECT_TRUE(program.widget<QRadioButton>(FormId::frmNastaveni, "o2")->isChecked());
    EXPECT_FALSE(program.widget<QRadioButton>(FormId::frmNastaveni, "o2")->isEnabled());
    EXPECT_TRUE(program.widget<QRadioButton>(FormId::frmNastaveni, "op1")->isEnabled());
    program.screenshot(FormId::frmNastaveni, "linux-frmNastaveni-spravce.png");
}

// A profile's name field stops at fifteen characters as they are typed: nothing is cut later.
TEST(QtHost, NameFieldStopsAtFifteenCharacters) {
    QtProgram program;
    program.openAsTheProgramDoes(FormId::frmUNaS);
    auto* name = program.widget<QLineEdit>(FormId::frmUNaS, "txtJmeno");
    // Nineteen letters are sent and the last four must be refused while typing. Widget and model
    // are both compared, because a limit kept by just one of them would let the two drift apart.
    for (const QChar c : QString::fromUtf8("Úklid před odjezdem")) {
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(name, &typed);
    }
    EXPECT_EQ(name->text().toStdString(), "Úklid před odje");
    EXPECT_EQ(program.form<frmUNaS>(FormId::frmUNaS).txtJmeno.text(), "Úklid před odje");
}

// Qt's own texts in Czech once its translations are loaded.
TEST(QtHost, QtSpeaksCzech) {
    // With no translator loaded, translate() gives back its source text, so "Cancel" would return
    // unchanged. The loaded translations belong to the application, not to this test.
    QtToolkit::speakCzech();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Zrušit");
}

// Another start asks for the window: it comes to the front, restored if it was minimised.
TEST(QtHost, WindowComesToTheFrontWhenAskedFor) {
    QtProgram program;
    program.app.open(FormId::frmMain);
    QWidget* window = program.top(FormId::frmMain);
    window->showMinimized();
    program.app.bringToFront();
    // Qt counts a minimised window as visible, so isVisible() alone would pass without any
    // restoring; the state flag is what proves it.
    EXPECT_FALSE(window->windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(window->isVisible());
}

// The setup windows on real widgets: size, caption, tab order, first focus, disabled controls.
TEST(QtHost, SetupWindowsShowTheirDesign) {
    for (const test::SetupWindowDesign& c : test::setupWindowDesigns()) {
        SCOPED_TRACE(formName(c.id));
        // Each design gets a program of its own, so settings and windows of one round cannot leak
        // into the next.
        QtProgram program;
        program.store->writeSetting("User1", "Jmeno", "Týdenní úklid");
        program.store->writeSetting("User1", "UserF", "/home/ona/Stažené/");
        test::plantDesignContent(program);
        // This window edits one profile, so it is reached through the button that picks profile 1
        // instead of being opened directly.
        if (c.id == FormId::frmUNaS) {
            program.app.open(FormId::frmNastaveni);
            QTest::mouseClick(program.widget<QPushButton>(FormId::frmNastaveni, "cmdC1"),
                              Qt::LeftButton);
        } else {
            program.app.open(c.id);
        }
        QWidget* window = program.top(c.id);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle().toStdString(), c.caption);
        EXPECT_EQ(window->size(), QSize(QtToolkit::pixels(c.width), QtToolkit::pixels(c.height)));
        EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
        // The first name in the tab order is both the start of the walk and the expected first
        // focus, so a design must list at least one control.
        auto* first = window->findChild<QWidget*>(QString::fromStdString(c.tabOrder.front()));
        ASSERT_NE(first, nullptr);
        std::vector<std::string> walked;
        QWidget* at = first;
        // The focus chain is a ring that also holds widgets Tab does not stop at, so the walk
        // filters them and ends when it is back at the start. The limit of 40 counts recorded
        // stops, not steps, and ends a walk that would keep collecting names without meeting the
        // start.
        do {
            // A number box's own field inside it is the box's, not a stop of its own.
            if ((at->focusPolicy() & Qt::TabFocus) && at->window() == window &&
                !at->objectName().isEmpty() && !qobject_cast<QAbstractSpinBox*>(at->parentWidget()))
                walked.push_back(at->objectName().toStdString());
            at = at->nextInFocusChain();
        } while (at != first && walked.size() < 40);
        EXPECT_EQ(walked, c.tabOrder);
        for (const std::string& name : c.disabled)
            EXPECT_FALSE(window->findChild<QWidget*>(QString::fromStdString(name))->isEnabled())
                << name;
        EXPECT_EQ(window->focusWidget(), first) << "the first focus, also in a window not active";
        // The picture once the sizes are measured.
        if (auto* total = window->findChild<QLabel*>("lblCelkem")) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !total->text().contains("…"); }, 10000));
        }
        program.screenshot(c.id, ("linux-" + std::string(formName(c.id)) + ".png").c_str());
    }
}

// What a widget's caption needs beside it, or 0 when it has none to measure: text and the
// button's margins, the box or the group's inset.
struct Need {
    QString text;
    // Zero means no demand in this direction: the caller reports an overflow only when the need is
    // greater than the widget's size, so zero cannot be reported.
    int width = 0;
    int height = 0;
};

// Picks the measure by the widget's class. QPushButton is itself a QAbstractButton, so it has to
// be tested first or it would be measured like a check box. A widget of no listed class returns
// with an empty text, which the caller skips.
Need needOf(QWidget* widget) {
    const QFontMetrics metrics(widget->font());
    QStyle* style = widget->style();
    // Removes the access-key marks, which take no width, but keeps a real ampersand. "&Byt &&
    // chata" has its "&&" parked as \x01, loses the single "&" and gets one back: "Byt & chata".
    // Without the parking both would vanish and the width would come out too small.
    const auto plain = [](QString text) {
        return text.replace("&&", "\x01").remove('&').replace('\x01', '&');
    };
    Need need;
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        need.text = plain(button->text());
        need.width = metrics.horizontalAdvance(need.text) +
                     style->pixelMetric(QStyle::PM_ButtonMargin) +
                     2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth);
    } else if (auto* box = qobject_cast<QAbstractButton*>(widget)) {  // check and option boxes
        need.text = plain(box->text());
        // The size hint already includes the indicator and the gap before the caption, so nothing
        // is added.
        need.width = box->sizeHint().width();
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        need.text = group->title();
        need.width = metrics.horizontalAdvance(need.text) + 2 * metrics.averageCharWidth();
    } else if (auto* label = qobject_cast<QLabel*>(widget); label && label->pixmap().isNull()) {
        need.text = label->text();
        const int frame = 2 * label->frameWidth() + 2 * label->margin();
        // Wrapped text gives way in width, so only its height can overflow. It is laid out in the
        // width left inside the frame; the 100000 is just a height large enough not to limit the
        // result.
        if (label->wordWrap()) {
            need.width = 0;
            need.height = metrics
                              .boundingRect(QRect(0, 0, label->width() - frame, 100000),
                                            Qt::TextWordWrap, need.text)
                              .height() +
                          frame;
            return need;
        }
        // size() honours line breaks: the width is that of the longest line and the height that of
        // all lines, so captions with several lines are measured whole.
        need.width = metrics.size(0, need.text).width() + frame;
        need.height = metrics.size(0, need.text).height() + frame;
        return need;
    }
    // Reached by buttons, boxes and groups, whose captions are measured as one line; labels have
    // returned above with a height of their own.
    need.height = metrics.height();
    return need;
}

// Every caption of every window fits its control at the host's font: what the layout scale is
// for. Status-bar panels that run past the window's edge by design are left out.
TEST(QtHost, EveryCaptionFitsItsControl) {
    std::cout << "layout scale on this host: " << QtToolkit::layoutScale() << " ("
              << QFontInfo(QtToolkit::windowFont()).family().toStdString() << ")\n";
    // Overflows are collected across the windows instead of failing at the first, so one run names
    // each caption that does not fit, with the size it needs and the size it has.
    std::vector<std::string> overflows;
    for (const FormId id : test::kEveryForm) {
        QtProgram program;
        // Stored before the window opens, so that it is built with the longest texts, which are
        // the ones that could overflow.
        program.storeLongestTexts("28. 12. 2026");
        program.openAsTheProgramDoes(id);
        QWidget* window = program.top(id);
        ASSERT_NE(window, nullptr) << formName(id);
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            const Need need = needOf(widget);
            if (need.text.isEmpty()) continue;
            const QRect place = widget->geometry();
            if (qobject_cast<QStatusBar*>(widget->parentWidget()) &&
                place.right() >= widget->parentWidget()->width()) {
                continue;  // a panel that runs past the edge
            }
            if (need.width > widget->width() || need.height > widget->height()) {
                overflows.push_back(
                    std::string(formName(id)) + " " + widget->objectName().toStdString() + " \"" +
                    need.text.toStdString() + "\": needs " + std::to_string(need.width) + "x" +
                    std::to_string(need.height) + ", has " + std::to_string(widget->width()) + "x" +
                    std::to_string(widget->height()));
            }
        }
    }
    EXPECT_THAT(overflows, ::testing::IsEmpty());
}

// What the program sets after the window is built reaches the widgets, and the folder choice
// takes its folder from the real dialog.
TEST(QtHost, SetupWindowsFollowTheirModel) {
    QtProgram program;
    program.store->writeSetting("User2", "UserF", "/data/fotky/");
    program.app.open(FormId::frmNastaveni);
    EXPECT_EQ(program.widget<QLabel>(FormId::frmNastaveni, "dir2")->toolTip(), "/data/fotky/");
    auto* start = program.widget<QCheckBox>(FormId::frmNastaveni, "chStart");
    EXPECT_EQ(start->text(), "&Spustit čištění po každém přihlášení");
    // Ticking the box is the unsaved change the rest of the test needs: it enables the option and
    // the save button, and it makes cmdOk ask before leaving.
    QTest::mouseClick(start, Qt::LeftButton, {}, QPoint(6, start->height() / 2));
    EXPECT_TRUE(program.widget<QRadioButton>(FormId::frmNastaveni, "o2")->isEnabled());
    EXPECT_TRUE(program.widget<QPushButton>(FormId::frmNastaveni, "cmdSSave")->isEnabled());
    // Leaving with the change unsaved asks first; "Ne" leaves without it.
    QString asked;
    // The question runs its own event loop inside the click on cmdOk, so that click does not
    // return until the question is answered. The timer has to be running beforehand; until the box
    // is up, its ticks find no message box and do nothing.
    QTimer answerQuestion;
    QObject::connect(&answerQuestion, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            asked = box->text();
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == "Ne") button->click();
            }
        }
    });
    answerQuestion.start(20);
    QTest::mouseClick(program.widget<QPushButton>(FormId::frmNastaveni, "cmdOk"), Qt::LeftButton);
    answerQuestion.stop();
    EXPECT_EQ(asked, "Nastavení spouštění čištění bylo změněno. Chcete změny uložit?");
    // The main window is there to be clicked only if "Ne" really left the settings window.
    QTest::mouseClick(program.widget<QPushButton>(FormId::frmMain, "cmdNaS"), Qt::LeftButton);
    ASSERT_NE(program.top(FormId::frmNaS), nullptr);
    EXPECT_TRUE(program.widget<QPushButton>(FormId::frmNaS, "cmdStart")->font().bold());
    EXPECT_EQ(program.widget<QCheckBox>(FormId::frmNaS, "ch2")->text(),
              "Vymazat seznam &nedávných souborů");

    EXPECT_EQ(program.widget<QPushButton>(FormId::frmNaS, "cmdDir")->accessibleName(),
              "Vybrat složku");

    // The real folder dialog behind the browse button.
    LinuxShell shell(program.sandbox.path("no-mount-table"));
    // Lets the test's shell pass browsing on to the real LinuxShell, so the click on cmdDir below
    // opens a true folder dialog.
    program.shell.browseThrough = &shell;
    const std::string folder = program.sandbox.path("Stažené");
    test::makeFolder(folder);
    // Ticking ch5 enables the folder's controls; while they are disabled, a click on cmdDir would
    // do nothing and no dialog would open.
    auto* ch5 = program.widget<QCheckBox>(FormId::frmNaS, "ch5");
    QTest::mouseClick(ch5, Qt::LeftButton, {}, QPoint(6, ch5->height() / 2));
    EXPECT_TRUE(program.widget<QLineEdit>(FormId::frmNaS, "txtDir")->isEnabled());
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            dialog->setDirectory(QString::fromStdString(folder));
            // accept() is protected in QFileDialog but public in QDialog, hence the cast. The
            // function is virtual, so QFileDialog's own version still runs.
            static_cast<QDialog*>(dialog)->accept();
        }
    });
    answer.start(20);
    QTest::mouseClick(program.widget<QPushButton>(FormId::frmNaS, "cmdDir"), Qt::LeftButton);
    // The field shows the folder with a closing slash, which is not part of the path the dialog
    // was given.
    EXPECT_EQ(program.widget<QLineEdit>(FormId::frmNaS, "txtDir")->text().toStdString(),
              folder + "/");
}

// Alt and a control's underlined letter press it (as a short click, which Qt shows), the picture
// button's too; a "&" of a profile's name is shown as it stands.
TEST(QtHost, AccessKeysPressTheirControls) {
    QtProgram program;
    program.store->writeSetting("User1", "Jmeno", "Byt & chata");
    program.app.open(FormId::frmNastaveni);
    // The first "&" marks B as the access key, while the doubled one is Qt's spelling of a plain
    // ampersand, so the user reads "Byt & chata".
    EXPECT_EQ(program.widget<QRadioButton>(FormId::frmNastaveni, "o1")->text(), "&Byt && chata");
    EXPECT_EQ(program.widget<QPushButton>(FormId::frmNastaveni, "cmdC2")->text(), "Nas&tavit");
    // Qt matches shortcuts against the active window, so the window is activated and waited for
    // before the key is sent. A failed assertion in here leaves the lambda, not the test that
    // called it.
    const auto press = [&](FormId id, Qt::Key key) {
        QWidget* window = program.top(id);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, key, Qt::AltModifier);
    };
    press(FormId::frmNastaveni, Qt::Key_S);
    auto* start = program.widget<QCheckBox>(FormId::frmNastaveni, "chStart");
    EXPECT_TRUE(QTest::qWaitFor([&] { return start->isChecked(); }));
    program.deliver([&] { program.app.find(FormId::frmNastaveni)->leadTo(FormId::frmNaS); });
    press(FormId::frmNaS, Qt::Key_V);
    auto* ch5 = program.widget<QCheckBox>(FormId::frmNaS, "ch5");
    EXPECT_TRUE(QTest::qWaitFor([&] { return ch5->isChecked(); }));
    // The button shows a picture and no underlined letter, so its key is confirmed in the model
    // before Alt+Y is relied on.
    ASSERT_EQ(program.form<frmNaS>(FormId::frmNaS).folder.cmdDir.accessKey(), 'y');
    press(FormId::frmNaS, Qt::Key_Y);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        // The recording shell notes the request together with the dialog's title; exactly one
        // entry means that the key pressed the button once.
        return std::count(program.shell.calls.begin(), program.shell.calls.end(),
                          "browse Vyberte složku a stiskněte OK") == 1;
    }));
    press(FormId::frmNaS, Qt::Key_Z);
    EXPECT_TRUE(QTest::qWaitFor([&] { return program.top(FormId::frmMain) != nullptr; }))
        << "Alt+Z pressed Zpět";
}

// Enter presses the focused button, as in a Windows dialog; the picture buttons have names. The
// web link is reached by Tab and opens the page by Enter and by its accessible action.
TEST(QtHost, EnterPressesTheFocusedButton) {
    QtProgram program;
    program.app.open(FormId::frmMain);
    auto* link = program.widget<QPushButton>(FormId::frmMain, "img1");
    ASSERT_NE(link, nullptr);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(link);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Webová stránka programu");
    auto* exit = program.widget<QPushButton>(FormId::frmMain, "cmdExit");
    exit->setFocus();
    EXPECT_EQ(exit->nextInFocusChain(), link) << "Tab goes from Konec to the link";
    link->setFocus();
    // The link is opened twice, by Return here and by its accessible action on the next line,
    // which is why two equal calls are awaited below.
    QTest::keyClick(link, Qt::Key_Return);
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    const std::string page = "web " + webAddress();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return std::count(program.desktop.calls.begin(), program.desktop.calls.end(), page) == 2;
    }));
    auto* nas = program.widget<QPushButton>(FormId::frmMain, "cmdNaS");
    nas->setFocus();
    QTest::keyClick(nas, Qt::Key_Return);
    ASSERT_NE(program.top(FormId::frmNaS), nullptr) << "Return pressed Nastavit a spustit";
    auto* back = program.widget<QPushButton>(FormId::frmNaS, "cmdZpet");
    // QTest hands the key straight to this widget, so cmdZpet needs no setFocus() first.
    QTest::keyClick(back, Qt::Key_Enter);
    EXPECT_NE(program.top(FormId::frmMain), nullptr) << "Enter pressed Zpět";
}

// Follows clicks through the main window, About and back. The main window leaves the screen while
// About is shown, the click on Label3 makes the only call to the desktop, and cmdExit leaves no
// window open and asks the application to quit.
TEST(QtHost, RealClicksReachTheHandlers) {
    QtProgram program;
    program.app.open(FormId::frmMain);
    QTest::mouseClick(program.widget<QPushButton>(FormId::frmMain, "cmdAbout"), Qt::LeftButton);
    EXPECT_EQ(program.top(FormId::frmMain), nullptr);
    ASSERT_NE(program.top(FormId::frmAbout), nullptr);
    program.screenshot(FormId::frmAbout, "linux-frmAbout.png");
    QTest::mouseClick(program.widget<QLabel>(FormId::frmAbout, "Label3"), Qt::LeftButton);
    EXPECT_EQ(program.desktop.calls.size(), 1u);
    QTest::mouseClick(program.widget<QPushButton>(FormId::frmAbout, "cmdOK"), Qt::LeftButton);
    ASSERT_NE(program.top(FormId::frmMain), nullptr);
    QTest::mouseClick(program.widget<QPushButton>(FormId::frmMain, "cmdExit"), Qt::LeftButton);
    EXPECT_TRUE(program.app.openWindows().empty());
    EXPECT_TRUE(program.app.quitRequested());
}

// Lets a whole run go by: the window is checked while the run is still under way, the closing
// message is answered by a timer, and the main window must follow. open() returns before the work
// is finished, so the caption and colour can be read first.
TEST(QtHost, RunWindowMovesItsBarAndTheTestAnswersTheMessage) {
    QtProgram program;
    const std::string chosen = program.plantChosenFolder();
    // Measured before the run starts, because the run empties the chosen folder. The text uses
    // units of 1000, as the message does.
    const std::string freed = czechSize(test::spaceBelow(chosen).bytes, 1000);
    program.app.open(FormId::frmGo);
    QWidget* run = program.top(FormId::frmGo);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->windowTitle(), "Smetko - Probíhá čištění");
    EXPECT_FALSE(run->windowFlags() & Qt::WindowCloseButtonHint);
    auto* label = program.widget<QLabel>(FormId::frmGo, "lblStav");
    EXPECT_EQ(label->text(), "Probíhá čištění ...");
    EXPECT_TRUE(label->font().bold());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    program.screenshot(FormId::frmGo, "linux-frmGo.png");
    QString message;
    bool runShownAgain = false;
    QTimer answer;
    // The message box blocks in an event loop of its own, so its checks are made from this timer:
    // what is seen there is kept in variables, and the click on OK then lets the run go on to the
    // main window.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // Another start of the program meanwhile brings the message forward, not the run
            // window hidden behind it.
            program.app.bringToFront();
            runShownAgain = run->isVisible();
            message = box->windowTitle() + ": " + box->text();
            if (const char* folder = std::getenv("SMETKO_SCREENSHOTS"))
                box->grab().save(QString(folder) + "/linux-result.png");
            box->button(QMessageBox::Ok)->click();
        }
    });
    answer.start(20);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return program.app.find(FormId::frmMain) != nullptr; }, 5000));
    EXPECT_EQ(
        message.toStdString(),
        "Smetko: Čištění bylo úspěšně dokončeno\n\nOdstraněny 3 položky, uvolněno " + freed + ".");
    EXPECT_EQ(program.store->readSetting("Prog", "Naposledy"), test::kToday);
    EXPECT_FALSE(runShownAgain);
    ASSERT_NE(program.top(FormId::frmMain), nullptr);
}

// A window measuring a folder on a disk that does not answer still answers clicks and keys at
// once, shows what it measured elsewhere, and closing it stops the measuring.
TEST(QtHost, WindowAnswersWhileItMeasuresAndClosingStopsIt) {
    QtProgram program;
    program.plantChosenFolder();
    // Set before the window opens, since its measuring gets its file system from this function.
    // The wrapper around the real one plays the disk that does not answer.
    program.services.createFileSystem = [] {
        return std::make_unique<test::StalledFileSystem>(platform::createFileSystem());
    };
    program.app.open(FormId::frmNaS);
    // Waits until one measure is really stuck; clicking earlier would prove nothing about a window
    // with a waiting disk.
    ASSERT_TRUE(QTest::qWaitFor([] { return test::StalledFileSystem::stalled == 1; }, 5000));
    auto* temp = program.widget<QCheckBox>(FormId::frmNaS, "ch1");
    // This size arrives although another measure is stuck, so the steps do not wait for each
    // other. The stuck one still shows "…" in lblVel5 further down.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return program.widget<QLabel>(FormId::frmNaS, "lblVel1")->text() != "…"; }, 5000));
    // The starting state is remembered rather than assumed: the click has to reverse it and Space
    // has to bring it back.
    const bool ticked = temp->isChecked();
    QTest::mouseClick(temp, Qt::LeftButton);
    EXPECT_NE(temp->isChecked(), ticked);
    QTest::keyClick(temp, Qt::Key_Space);
    EXPECT_EQ(temp->isChecked(), ticked);
    EXPECT_EQ(program.widget<QLabel>(FormId::frmNaS, "lblVel5")->text(), "…");
    // Ticked again, the step is measured afresh: the measure that waits for the disk stops, and
    // the new one waits in its place.
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return Preview::running() == 1 && test::StalledFileSystem::stalled == 1; }, 5000));
    QTest::mouseClick(program.widget<QPushButton>(FormId::frmNaS, "cmdZpet"), Qt::LeftButton);
    ASSERT_NE(program.top(FormId::frmMain), nullptr);
    // The count of running measures is shared by the whole process, so it must fall to 0 within
    // two seconds of leaving the window; a measure left behind would also upset later tests that
    // read it.
    EXPECT_TRUE(QTest::qWaitFor([] { return Preview::running() == 0; }, 2000));
}

// The splash window is replaced by the main one through the event loop alone, with no input. The
// wait allows three seconds for a change due after one, so a slow host does not fail it, and
// closing the splash must not count as quitting the program.
TEST(QtHost, SplashLeadsToTheMainWindowAfterASecond) {
    QtProgram program;
    program.app.open(FormId::frmSplash);
    QWidget* splash = program.top(FormId::frmSplash);
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->windowFlags() & Qt::FramelessWindowHint);
    program.screenshot(FormId::frmSplash, "linux-frmSplash.png");
    EXPECT_TRUE(QTest::qWaitFor([&] { return program.top(FormId::frmMain) != nullptr; }, 3000));
    EXPECT_NE(program.top(FormId::frmMain), nullptr);
    EXPECT_FALSE(program.app.quitRequested());
}

// The folder dialog is modal to its window; cancelled it gives "", confirmed the folder's path.
TEST(LinuxShell, FolderDialogGivesTheChosenPathOrNothing) {
    QtToolkit::speakCzech();
    QtProgram program;
    program.app.open(FormId::frmMain);
    const std::string folder = program.sandbox.path("Stažené");
    test::makeFolder(folder);
    LinuxShell shell(program.sandbox.path("no-mount-table"));
    // Cancelled first, then confirmed, on the same shell object: the first round must give an
    // empty string and the second the folder, without a closing slash.
    for (const bool confirm : {false, true}) {
        QTimer answer;
        QString title;
        QString accept;
        bool czech = false;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                // The texts are copied while the dialog is open, because it is gone by the time
                // browseForFolder() returns and they are compared.
                title = dialog->windowTitle();
                accept = dialog->labelText(QFileDialog::Accept);
                czech = dialog->labelText(QFileDialog::LookIn) == "Hledat v:" &&
                        dialog->labelText(QFileDialog::FileName) == "Složka:" &&
                        dialog->locale().language() == QLocale::Czech &&
                        dialog->iconProvider()->type(QFileInfo(QString::fromStdString(folder))) ==
                            "Složka";
                if (confirm) {
                    dialog->setDirectory(QString::fromStdString(folder));
                    static_cast<QDialog*>(dialog)->accept();
                } else {
                    dialog->reject();
                }
            }
        });
        answer.start(20);
        const auto chosen = shell.browseForFolder(program.app.find(FormId::frmMain)->handle(),
                                                  "Vyberte složku a stiskněte OK");
        EXPECT_EQ(title, "Vyberte složku a stiskněte OK");
        EXPECT_EQ(accept, "OK") << "the button the title names";
        EXPECT_TRUE(czech) << "Czech throughout";
        EXPECT_EQ(chosen, confirm ? folder : std::string());
    }
}

// The web link and the help go to the desktop's handler (xdg-open), here a script that notes them.
TEST(LinuxDesktop, OpensWebAddressesAndHelpWithTheDesktopsHandler) {
    test::Sandbox sandbox;
    const std::string log = sandbox.path("opened.log");
    const std::string bin = sandbox.path("bin");
    test::writeFile(bin + "/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >>'" + log + "'\n");
    // Without the execute bit the search through PATH would pass the script over.
    chmod((bin + "/xdg-open").c_str(), 0755);
    // Kept so that PATH can be put back afterwards, since the environment is shared with the tests
    // that follow. Placing the folder in front makes the script win over an installed xdg-open.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    setenv("PATH", (bin + ":" + path).c_str(), 1);
    LinuxDesktop desktop;
    bool failed = false;
    desktop.openWebAddress("https://smetko.example/", [&failed] { failed = true; });
    desktop.openWebAddress("/bin/sh", [&failed] { failed = true; });  // not a web address: none
    const std::string help = sandbox.path("help/index.html");
    test::writeFile(help);
    desktop.openHelp(help, [&failed](Desktop::HelpFailure) { failed = true; });
    std::string opened;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            std::ifstream in(log);
            std::ostringstream text;
            text << in.rdbuf();
            opened = text.str();
            // The handler runs as a separate process, so its lines turn up later and in no fixed
            // order: the test waits for two of them and then searches for each one by itself.
            return std::count(opened.begin(), opened.end(), '\n') >= 2;
        },
        5000));
    setenv("PATH", path.c_str(), 1);
    EXPECT_NE(opened.find("https://smetko.example/\n"), std::string::npos) << opened;
    EXPECT_NE(opened.find("file://" + help + "\n"), std::string::npos) << opened;
    EXPECT_EQ(opened.find("/bin/sh"), std::string::npos) << opened;
    EXPECT_FALSE(failed);
}

// No program to show the help (xdg-open says so with its exit code, or is missing), or no help
// file at all: the caller hears why.
TEST(LinuxDesktop, HelpThatDoesNotOpenIsReportedWithItsReason) {
    test::Sandbox sandbox;
    const std::string help = sandbox.path("help/index.html");
    test::writeFile(help);
    const std::string bin = sandbox.path("bin");
    test::writeFile(bin + "/xdg-open", "#!/bin/sh\nexit 3\n");
    chmod((bin + "/xdg-open").c_str(), 0755);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    struct Case {
        std::string searched;
        std::string file;
        Desktop::HelpFailure reason;
    };
    // The first case finds a handler that exits with 3. The second searches a folder that was not
    // created, so there is no handler at all. In the third the handler would fail too, but the
    // missing file is the reason that has to be reported.
    const Case cases[] = {
        {bin + ":" + path, help, Desktop::HelpFailure::NoViewer},
        {sandbox.path("empty"), help, Desktop::HelpFailure::NoViewer},
        {bin + ":" + path, sandbox.path("missing/index.html"), Desktop::HelpFailure::Missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.searched + " " + c.file);
        setenv("PATH", c.searched.c_str(), 1);
        // Starts without a value, so a report that never came can be told from one with the wrong
        // reason.
        std::optional<Desktop::HelpFailure> failed;
        // The LinuxDesktop object ends with this statement, while the report may come later from
        // the event loop, so reporting must not depend on the object living on.
        LinuxDesktop().openHelp(c.file, [&failed](Desktop::HelpFailure why) { failed = why; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return failed.has_value(); }, 5000));
        EXPECT_EQ(failed, c.reason);
        // A web page the same: said so, as the help is.
        bool webFailed = false;
        LinuxDesktop().openWebAddress("https://smetko.example/", [&] { webFailed = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return webFailed; }, 5000));
    }
    setenv("PATH", path.c_str(), 1);
}

// Installed under a prefix, the program finds its help in share/smetko/help beside its bin/; in
// the build tree, in help/ inside its own folder.
TEST(LinuxDesktop, HelpIsFoundWhereverTheProgramLies) {
    test::Sandbox sandbox;
    test::writeFile(sandbox.path("root/usr/share/smetko/help/index.html"));
    // The folder has to exist although it stays empty: the path checked below goes through
    // "usr/bin/..", which resolves only when bin is there.
    test::makeFolder(sandbox.path("root/usr/bin"));
    test::writeFile(sandbox.path("build/src/help/index.html"));
    const std::string installed = sandbox.path("root/usr/bin");
    // The result is a suffix to be joined to the program's folder: "usr/bin" with
    // "/../share/smetko/help/index.html" leads to "usr/share/smetko/help/index.html".
    EXPECT_EQ(LinuxDesktop::helpFileSuffixFor(installed), "/../share/smetko/help/index.html");
    EXPECT_TRUE(QFileInfo::exists(
        QString::fromStdString(installed + LinuxDesktop::helpFileSuffixFor(installed))));
    EXPECT_EQ(LinuxDesktop::helpFileSuffixFor(sandbox.path("build/src")), "/help/index.html");
}

}  // namespace
}  // namespace smetko

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QApplication is constructed, so the variable must be set
    // before that. A value already given is kept, so the tests can also be run on a real screen.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // Widgets need an application object, and it has to outlive the tests. It lives in main until
    // RUN_ALL_TESTS() has returned, so the tests share it together with whatever translations they
    // load.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
