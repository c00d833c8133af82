#include "platform/win32/windows_api.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "cleaning/frmGo.h"
#include "cleaning/run_record.h"
#include "platform/win32/desktop_win32.h"
#include "platform/win32/shell_win32.h"
#include "platform/win32/utf.h"
#include "platform/win32/win32_toolkit.h"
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

// Handles this thread's messages until done() or the time is up; WM_QUIT is noted, not obeyed.
bool pumpUntil(const std::function<bool()>& done, int milliseconds = 5000) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done()) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (std::chrono::steady_clock::now() > deadline) return false;
        Sleep(5);
    }
    return true;
}

std::string textOf(HWND hwnd) {
    wchar_t text[256] = {};
    GetWindowTextW(hwnd, text, 256);
    return win32::utf8(text);
}

HWND nativeOf(const ui::Control& control) {
    return static_cast<HWND>(control.native);
}

RECT clientPlace(HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Writes what the screen shows of a window as a BMP, when SMETKO_SCREENSHOTS names a folder.
void screenshot(HWND hwnd, const char* name) {
    const char* folder = std::getenv("SMETKO_SCREENSHOTS");
    if (folder == nullptr) return;
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    pumpUntil([] { return false; }, 200);
    RECT r{};
    GetWindowRect(hwnd, &r);
    const int width = r.right - r.left, height = r.bottom - r.top;
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB};
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    const int stride = ((width * 3 + 3) / 4) * 4;
    BITMAPFILEHEADER file{
        0x4D42,
        static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + stride * height),
        0, 0, sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)};
    std::ofstream out(std::string(folder) + "\\" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&info.bmiHeader), sizeof info.bmiHeader);
    out.write(static_cast<const char*>(bits), static_cast<std::streamsize>(stride) * height);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

struct Win32Program : test::ProgramOn<Win32Toolkit> {
    Win32Program() : ProgramOn([] { return std::string(test::kToday); }) {}

    HWND top(FormId id) const {
        const ui::Window* window = app.find(id);
        return window ? static_cast<HWND>(Win32Toolkit::nativeWindow(*window)) : nullptr;
    }
};

TEST(Win32Host, MainWindowShowsItsDeclarationAtTheScreensResolution) {
    Win32Program program;
    program.store->writeSetting("User1", "Jmeno", "Týdenní úklid");
    program.store->writeSetting("User1", "Zap", "1");
    program.store->writeSetting("User2", "Jmeno", "Večerní");
    program.store->writeSetting("Prog", "Naposledy", "1.12.2026");
    const RunRecord last{"2026-12-01 07:30", "Týdenní úklid", 1234, 59'450'000, {}};
    program.runLog->append(lineOf(last), "", false);
    program.app.open(FormId::frmMain);
    auto* main = program.find<frmMain>(FormId::frmMain);
    ASSERT_NE(main, nullptr);
    const HWND window = program.top(FormId::frmMain);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(textOf(window), "Smetko");
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, Win32Toolkit::pixels(main->width()));
    EXPECT_EQ(client.bottom, Win32Toolkit::pixels(main->height()));
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    // A profile's name gets the first free letter as its access key.
    EXPECT_EQ(textOf(nativeOf(main->cmdUs1)), "&Týdenní úklid");
    // The web link is a button drawn as its picture, reached by Tab, with its name as its text.
    const LONG link = GetWindowLongW(nativeOf(main->img1), GWL_STYLE);
    EXPECT_EQ(link & BS_TYPEMASK, BS_OWNERDRAW);
    EXPECT_TRUE(link & WS_TABSTOP);
    EXPECT_EQ(textOf(nativeOf(main->img1)), "Webová stránka programu");
    EXPECT_TRUE(IsWindowEnabled(nativeOf(main->cmdUs1)));
    EXPECT_EQ(textOf(nativeOf(main->cmdUs2)), "&Večerní");
    EXPECT_FALSE(IsWindowEnabled(nativeOf(main->cmdUs2)));
    EXPECT_EQ(textOf(nativeOf(main->Frame1)), "Čištění");
    const RECT nas = clientPlace(nativeOf(main->cmdNaS));
    const ui::Rect place = main->cmdNaS.declared().place;
    EXPECT_EQ(nas.left, Win32Toolkit::pixels(place.left));
    EXPECT_EQ(nas.top, Win32Toolkit::pixels(place.top));
    EXPECT_EQ(nas.right - nas.left, Win32Toolkit::pixels(place.width));
    EXPECT_EQ(GetFocus(), nativeOf(main->cmdNaS));
    wchar_t panel[64] = {};
    SendMessageW(nativeOf(main->StatusBar1), SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(panel));
    // The date of the last cleaning and what the last run did at a glance.
    EXPECT_EQ(win32::utf8(panel), "Poslední čištění: 1.12.2026 · 56,7\u00a0MB");
    SendMessageW(nativeOf(main->StatusBar1), SB_GETTEXTW, 1, reinterpret_cast<LPARAM>(panel));
    EXPECT_EQ(win32::utf8(panel), test::kToday);
    RECT date{};
    SendMessageW(nativeOf(main->StatusBar1), SB_GETRECT, 1, reinterpret_cast<LPARAM>(&date));
    EXPECT_LE(date.right, client.right) << "today's date lies inside the window";
    screenshot(window, "windows-frmMain.bmp");
}

// The setup windows on real controls: size, caption, tab order, first focus, disabled controls.
TEST(Win32Host, SetupWindowsShowTheirDesign) {
    for (const test::SetupWindowDesign& c : test::setupWindowDesigns()) {
        SCOPED_TRACE(formName(c.id));
        Win32Program program;
        program.store->writeSetting("User1", "Jmeno", "Týdenní úklid");
        program.store->writeSetting("User1", "UserF", "C:\\Data\\Stažené\\");
        test::plantDesignContent(program);
        program.openAsTheProgramDoes(c.id);
        ui::Window* window = program.app.find(c.id);
        ASSERT_NE(window, nullptr);
        const HWND top = program.top(c.id);
        EXPECT_EQ(textOf(top), c.caption);
        RECT client{};
        GetClientRect(top, &client);
        EXPECT_EQ(client.right, Win32Toolkit::pixels(c.width));
        EXPECT_EQ(client.bottom, Win32Toolkit::pixels(c.height));
        EXPECT_FALSE(GetWindowLongW(top, GWL_STYLE) & WS_MAXIMIZEBOX);
        std::map<HWND, std::string> names;
        for (ui::Control* control : window->controls()) names[nativeOf(*control)] = control->name();
        std::vector<std::string> enabledOrder;
        for (const std::string& name : c.tabOrder) {
            if (std::find(c.disabled.begin(), c.disabled.end(), name) == c.disabled.end() &&
                std::find(c.unselectedOptions.begin(), c.unselectedOptions.end(), name) ==
                    c.unselectedOptions.end())
                enabledOrder.push_back(name);
        }
        std::vector<std::string> walked;
        const HWND first = GetFocus();
        HWND at = first;
        do {
            walked.push_back(names[at]);
            at = GetNextDlgTabItem(top, at, FALSE);
        } while (at != nullptr && at != first && walked.size() < 40);
        EXPECT_EQ(walked, enabledOrder) << "first focus, then the Tab key's order";
        for (const std::string& name : c.disabled) {
            for (const auto& [hwnd, controlName] : names) {
                if (controlName == name) {
                    EXPECT_FALSE(IsWindowEnabled(hwnd)) << name;
                }
            }
        }
        // The picture once the sizes are measured.
        for (const ui::Control* total : window->controls()) {
            if (total->name() != "lblCelkem") continue;
            EXPECT_TRUE(pumpUntil(
                [&] { return textOf(nativeOf(*total)).find("…") == std::string::npos; }, 10000));
        }
        screenshot(top, ("windows-" + std::string(formName(c.id)) + ".bmp").c_str());
    }
}

// The size of a text in a control's own font, as the control draws it on one line, or wrapped
// at `wrapWidth` when that is given.
SIZE textSize(HWND control, const std::wstring& text, UINT flags, int wrapWidth = 0) {
    const HDC dc = GetDC(control);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    RECT r{0, 0, wrapWidth, 0};
    DrawTextW(dc, text.c_str(), -1, &r,
              DT_CALCRECT | flags | (wrapWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE));
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return {r.right - r.left, r.bottom - r.top};
}

std::wstring wideTextOf(HWND hwnd) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(
        static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Every caption of every window fits its control in the font Windows (or Wine) really uses:
// text with the button's edges, the box's square, the group's inset. Status-bar panels that run
// past the window's edge by design are left out.
TEST(Win32Host, EveryCaptionFitsItsControl) {
    std::printf("layout scale on this host: %.4f\n", Win32Toolkit::layoutScale());
    const int dpi = Win32Toolkit::picturePixels(1440);
    const int edge = 2 * GetSystemMetrics(SM_CXEDGE);
    std::vector<std::string> overflows;
    for (const FormId id : test::kEveryForm) {
        Win32Program program;
        program.storeLongestTexts("28.12.2026");
        program.openAsTheProgramDoes(id);
        ui::Window* window = program.app.find(id);
        ASSERT_NE(window, nullptr) << formName(id);
        RECT client{};
        GetClientRect(program.top(id), &client);
        const auto check = [&](const ui::Control& control, const std::wstring& text, SIZE need,
                               SIZE has) {
            if (need.cx <= has.cx && need.cy <= has.cy) return;
            overflows.push_back(std::string(formName(id)) + " " + control.name() + " \"" +
                                win32::utf8(text) + "\": needs " + std::to_string(need.cx) + "x" +
                                std::to_string(need.cy) + ", has " + std::to_string(has.cx) + "x" +
                                std::to_string(has.cy));
        };
        for (ui::Control* control : window->controls()) {
            const HWND hwnd = nativeOf(*control);
            if (hwnd == nullptr) continue;
            RECT place{};
            GetClientRect(hwnd, &place);
            const SIZE has{place.right, place.bottom};
            const std::wstring text = wideTextOf(hwnd);
            const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
            switch (control->kind()) {
                case ui::ControlKind::Button: {
                    if (text.empty() || (style & BS_BITMAP) != 0) break;  // a picture's name
                    const SIZE size = textSize(hwnd, text, 0);
                    check(*control, text, {size.cx + edge + 4, size.cy + edge}, has);
                    break;
                }
                case ui::ControlKind::CheckBox:
                case ui::ControlKind::OptionButton: {
                    const SIZE size = textSize(hwnd, text, 0);
                    check(*control, text, {size.cx + MulDiv(13 + 4, dpi, 96), size.cy}, has);
                    break;
                }
                case ui::ControlKind::Frame: {
                    if (text.empty()) break;
                    const SIZE size = textSize(hwnd, text, 0);
                    check(*control, text, {size.cx + MulDiv(16, dpi, 96), size.cy}, has);
                    break;
                }
                case ui::ControlKind::Label: {
                    if (text.empty()) break;
                    const SIZE line = textSize(hwnd, text, DT_NOPREFIX);
                    // A label as tall as two lines may wrap; one line high, it must not.
                    const SIZE size =
                        has.cy >= 2 * line.cy ? textSize(hwnd, text, DT_NOPREFIX, has.cx) : line;
                    check(*control, text, size, has);
                    break;
                }
                case ui::ControlKind::StatusBar: {
                    int edges[8] = {};
                    const auto parts = static_cast<int>(
                        SendMessageW(hwnd, SB_GETPARTS, 8, reinterpret_cast<LPARAM>(edges)));
                    for (int part = 0; part < parts; ++part) {
                        if (edges[part] < 0 || edges[part] > client.right) continue;
                        RECT box{};
                        SendMessageW(hwnd, SB_GETRECT, part, reinterpret_cast<LPARAM>(&box));
                        std::wstring panel(256, L'\0');
                        panel.resize(LOWORD(SendMessageW(hwnd, SB_GETTEXTW, part,
                                                         reinterpret_cast<LPARAM>(panel.data()))));
                        if (panel.empty()) continue;
                        const SIZE size = textSize(hwnd, panel, DT_NOPREFIX);
                        check(*control, panel, {size.cx + edge + 2, size.cy},
                              {box.right - box.left, box.bottom - box.top});
                    }
                    break;
                }
                default:
                    break;
            }
        }
    }
    EXPECT_TRUE(overflows.empty());
    for (const std::string& overflow : overflows) ADD_FAILURE() << overflow;
}

// A box over the window: what it says and its buttons, and the answer given.
std::string boxSeen;
WPARAM boxAnswer = IDOK;
VOID CALLBACK answerBox(HWND, UINT, UINT_PTR, DWORD) {
    const HWND box = FindWindowW(L"#32770", L"Smetko");
    if (box == nullptr) return;
    boxSeen = textOf(GetDlgItem(box, 0xFFFF));
    for (const int button : {IDOK, IDYES, IDNO, IDCANCEL}) {
        if (const HWND item = GetDlgItem(box, button); item != nullptr && IsWindowVisible(item))
            boxSeen += " [" + textOf(item) + "]";
    }
    PostMessageW(box, WM_COMMAND, boxAnswer, 0);
}

// The tip the window's tool-tip control holds for a child (each window has its own).
std::string tipOf(HWND top, HWND child) {
    struct Search {
        HWND top, child;
        std::string tip;
    } search{top, child, {}};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM found) {
            auto& search = *reinterpret_cast<Search*>(found);
            wchar_t name[32] = {};
            GetClassNameW(hwnd, name, 32);
            if (std::wstring(name) != TOOLTIPS_CLASSW) return TRUE;
            wchar_t text[80] = {};
            TOOLINFOW tool{};
            tool.cbSize = sizeof tool;
            tool.hwnd = search.top;
            tool.uId = reinterpret_cast<UINT_PTR>(search.child);
            tool.lpszText = text;
            SendMessageW(hwnd, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&tool));
            if (text[0] != L'\0') search.tip = win32::utf8(text);
            return search.tip.empty() ? TRUE : FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.tip;
}

// What an administrator set shows on real controls: off, with its tip; the logon run he made for
// every user, held in the settings window with its profile.
TEST(Win32Host, WhatTheAdministratorSetIsShownHeld) {
    Win32Program program;
    FixedSettings machine;
    machine.set("User1", "Kos", "1");
    machine.set("User1", "KosDni", "30");
    machine.set("User1", "Dir", "1");
    machine.set("User1", "UserF", "D:\\Sdílené\\Odkladiště\\");
    PolicyStore administered(*program.store, {&machine}, {});
    program.recording.use(administered);
    program.store->writeSetting("User2", "Jmeno", "Večerní");
    const std::string entry = test::machineLogonEntry();
    struct Away {
        std::string path;
        Autostart& autostart;
        ~Away() { autostart.remove(path); }
    } away{entry, *program.autostart};
    ASSERT_TRUE(program.autostart->create(entry, "C:\\Program Files\\Smetko\\Smetko.exe", "/u2"));

    program.openAsTheProgramDoes(FormId::frmUNaS);
    auto* editor = program.find<frmUNaS>(FormId::frmUNaS);
    const HWND top = program.top(FormId::frmUNaS);
    for (const ui::Control* held : std::initializer_list<const ui::Control*>{
             &editor->ch4, &editor->txtKosDni, &editor->folder.ch5, &editor->folder.txtDir,
             &editor->folder.cmdDir}) {
        EXPECT_FALSE(IsWindowEnabled(nativeOf(*held))) << held->name();
    }
    EXPECT_EQ(tipOf(top, nativeOf(editor->txtKosDni)), "Nastaveno správcem");
    EXPECT_EQ(textOf(nativeOf(editor->txtKosDni)), "30");
    EXPECT_TRUE(IsWindowEnabled(nativeOf(editor->ch1)));
    screenshot(top, "windows-frmUNaS-spravce.bmp");

    program.deliver([&] { editor->cmdStorno.click(); });
    auto* settings = program.find<frmNastaveni>(FormId::frmNastaveni);
    const HWND window = program.top(FormId::frmNastaveni);
    EXPECT_EQ(SendMessageW(nativeOf(settings->chStart), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_FALSE(IsWindowEnabled(nativeOf(settings->chStart)));
    EXPECT_EQ(tipOf(window, nativeOf(settings->chStart)), "Nastaveno správcem");
    EXPECT_EQ(SendMessageW(nativeOf(settings->o2), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_FALSE(IsWindowEnabled(nativeOf(settings->o2)));
    EXPECT_TRUE(IsWindowEnabled(nativeOf(settings->op1)));
    screenshot(window, "windows-frmNastaveni-spravce.bmp");
}

// What the program sets after the window is built reaches the controls: the caption of the
// editor, the folder's tool tip of the summary, the bold "Start", the enable rule.
TEST(Win32Host, SetupWindowsFollowTheirModel) {
    Win32Program program;
    program.store->writeSetting("User2", "UserF", "D:\\Fotky\\");
    program.app.open(FormId::frmNastaveni);
    auto* settings = program.find<frmNastaveni>(FormId::frmNastaveni);
    const HWND top = program.top(FormId::frmNastaveni);
    HWND tips = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM found) {
            wchar_t name[32] = {};
            GetClassNameW(hwnd, name, 32);
            if (std::wstring(name) == TOOLTIPS_CLASSW) *reinterpret_cast<HWND*>(found) = hwnd;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&tips));
    ASSERT_NE(tips, nullptr);
    wchar_t text[80] = {};
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = top;
    tool.uId = reinterpret_cast<UINT_PTR>(nativeOf(settings->dir2));
    tool.lpszText = text;
    SendMessageW(tips, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&tool));
    EXPECT_EQ(win32::utf8(text), "D:\\Fotky\\");
    SendMessageW(nativeOf(settings->chStart), BM_CLICK, 0, 0);
    EXPECT_TRUE(IsWindowEnabled(nativeOf(settings->o2)));
    EXPECT_TRUE(IsWindowEnabled(nativeOf(settings->cmdSSave)));

    // Leaving with the change unsaved asks, with Czech buttons; "Ne" leaves without it.
    boxAnswer = IDNO;
    const UINT_PTR answer = SetTimer(nullptr, 0, 50, answerBox);
    SendMessageW(nativeOf(settings->cmdOk), BM_CLICK, 0, 0);
    KillTimer(nullptr, answer);
    EXPECT_EQ(boxSeen,
              "Nastavení spouštění čištění bylo změněno. Chcete změny uložit? [Ano] [Ne] "
              "[Storno]");
    EXPECT_EQ(program.store->readSetting("Prog", "Start"), "");
    program.find<frmMain>(FormId::frmMain)->cmdNaS.click();
    auto* quick = program.find<frmNaS>(FormId::frmNaS);
    ASSERT_NE(quick, nullptr);
    LOGFONTW bold{}, plain{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(nativeOf(quick->cmdStart), WM_GETFONT, 0, 0)),
               sizeof bold, &bold);
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(nativeOf(quick->cmdZpet), WM_GETFONT, 0, 0)),
               sizeof plain, &plain);
    EXPECT_EQ(bold.lfWeight, FW_BOLD);
    EXPECT_EQ(plain.lfWeight, FW_NORMAL);
    EXPECT_EQ(textOf(nativeOf(quick->folder.cmdDir)), "V&ybrat složku")
        << "a picture button's name, for screen readers, with its access key";
    SendMessageW(nativeOf(quick->folder.ch5), BM_CLICK, 0, 0);
    EXPECT_TRUE(IsWindowEnabled(nativeOf(quick->folder.txtDir)));
    EXPECT_TRUE(IsWindowEnabled(nativeOf(quick->folder.cmdDir)));
}

// The program's loop, for the dialog manager's part, until what was posted is handled.
void runDialogLoop() {
    MSG message;
    const auto deadline = GetTickCount() + 2000;
    while (GetTickCount() < deadline) {
        if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (GetQueueStatus(QS_ALLINPUT | QS_POSTMESSAGE) == 0) break;
            continue;
        }
        const HWND active = GetActiveWindow();
        if (active != nullptr && IsDialogMessageW(active, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// A key pressed and let go in the control that has the focus.
void press(HWND focus, WPARAM key) {
    SetFocus(focus);
    PostMessageW(focus, WM_KEYDOWN, key, 0);
    PostMessageW(focus, WM_KEYUP, key, 0xC0000001);
    runDialogLoop();
}

// Alt and a letter, as the system hands them to the window that has the focus.
void pressWithAlt(HWND focus, wchar_t letter) {
    SetFocus(focus);
    PostMessageW(focus, WM_SYSCHAR, letter, 0x20000001);
    runDialogLoop();
}

// The keys of a dialog from the first moment a window is open: Enter presses the default (bold)
// button from a field or a check box, and the focused button from a button; Escape does what
// "Zpět" does, and closes About. The keys go through the program's own message loop.
TEST(Win32Host, EnterAndEscapeWorkAsInAnyDialog) {
    Win32Program program;
    program.openAsTheProgramDoes(FormId::frmUNaS);
    auto* editor = program.find<frmUNaS>(FormId::frmUNaS);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(GetWindowLongW(nativeOf(editor->cmdSave), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    press(nativeOf(editor->txtJmeno), VK_ESCAPE);  // the first key of a fresh window
    ASSERT_NE(program.find<frmNastaveni>(FormId::frmNastaveni), nullptr) << "Escape: Zpět";
    EXPECT_EQ(program.store->readSetting("User1", "Zap"), "");
    for (const bool fromField : {true, false}) {
        program.find<frmNastaveni>(FormId::frmNastaveni)->cmdC1.click();
        program.app.settle();
        editor = program.find<frmUNaS>(FormId::frmUNaS);
        ASSERT_NE(editor, nullptr);
        press(nativeOf(fromField ? static_cast<ui::Control&>(editor->txtJmeno) : editor->ch1),
              VK_RETURN);
        ASSERT_NE(program.find<frmNastaveni>(FormId::frmNastaveni), nullptr) << "Enter: Uložit";
        EXPECT_EQ(program.store->readSetting("User1", "Zap"), "1");
        program.store->writeSetting("User1", "Zap", "");
    }
    program.find<frmNastaveni>(FormId::frmNastaveni)->cmdC1.click();
    program.app.settle();
    press(nativeOf(program.find<frmUNaS>(FormId::frmUNaS)->cmdStorno), VK_RETURN);
    ASSERT_NE(program.find<frmNastaveni>(FormId::frmNastaveni), nullptr) << "Enter on Zpět";
    EXPECT_EQ(program.store->readSetting("User1", "Zap"), "");
    press(nativeOf(program.find<frmNastaveni>(FormId::frmNastaveni)->chStart), VK_ESCAPE);
    ASSERT_NE(program.find<frmMain>(FormId::frmMain), nullptr) << "Escape: OK";
    program.find<frmMain>(FormId::frmMain)->cmdAbout.click();
    program.app.settle();
    press(nativeOf(program.find<frmAbout>(FormId::frmAbout)->cmdOK), VK_ESCAPE);
    EXPECT_NE(program.find<frmMain>(FormId::frmMain), nullptr) << "Escape closes About";
}

// Alt and a control's underlined letter press it through the dialog manager, the picture
// button's too; a "&" of a profile's name is shown as it stands. Enter in a check box of the
// quick-run window starts nothing.
TEST(Win32Host, AccessKeysPressTheirControlsAndEnterStartsNoRun) {
    Win32Program program;
    program.store->writeSetting("User1", "Jmeno", "Byt & chata");
    program.app.open(FormId::frmNastaveni);
    auto* settings = program.find<frmNastaveni>(FormId::frmNastaveni);
    EXPECT_EQ(textOf(nativeOf(settings->o1)), "&Byt && chata");
    EXPECT_EQ(textOf(nativeOf(settings->cmdC2)), "Nas&tavit");
    pressWithAlt(nativeOf(settings->cmdOk), L's');
    EXPECT_EQ(SendMessageW(nativeOf(settings->chStart), BM_GETCHECK, 0, 0), BST_CHECKED);
    program.app.close(*settings);
    program.app.settle();
    program.app.open(FormId::frmNaS);
    auto* quick = program.find<frmNaS>(FormId::frmNaS);
    EXPECT_EQ(GetWindowLongW(nativeOf(quick->cmdStart), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
    press(nativeOf(quick->ch1), VK_RETURN);
    ASSERT_EQ(program.find<frmNaS>(FormId::frmNaS), quick) << "Enter in a box starts no run";
    pressWithAlt(nativeOf(quick->ch1), L'v');
    EXPECT_EQ(SendMessageW(nativeOf(quick->folder.ch5), BM_GETCHECK, 0, 0), BST_CHECKED);
    pressWithAlt(nativeOf(quick->ch1), L'y');
    EXPECT_EQ(std::count(program.shell.calls.begin(), program.shell.calls.end(),
                         "browse Vyberte složku a stiskněte OK"),
              1);
    pressWithAlt(nativeOf(quick->ch1), L'z');
    auto* main = program.find<frmMain>(FormId::frmMain);
    ASSERT_NE(main, nullptr) << "Alt+Z: Zpět";
    // The web link by Enter, as any button.
    press(nativeOf(main->img1), VK_RETURN);
    EXPECT_EQ(program.desktop.calls, std::vector<std::string>{"web " + webAddress()});
}

// The list of the caches on a real list view with boxes, owned by the quick-run window, which
// takes no input while it is open: a box ticked by Space, the choice given to the window by OK.
TEST(Win32Host, CachesListIsAListViewOfBoxesOverItsWindow) {
    Win32Program program;
    const auto caches = platform::createShell()->specialFolderPath(0, SpecialFolder::UserCaches);
    ASSERT_TRUE(caches);
    test::requireInsideTestCommand(*caches);
    test::writeFile(*caches + "\\Google\\Chrome\\User Data\\Default\\Cache\\data_1",
                    std::string(90'000, 'c'));
    test::writeFile(*caches + "\\pip\\Cache\\http\\blob", std::string(2'400'000, 'p'));
    test::writeFile(*caches + "\\npm-cache\\_cacache\\index", std::string(700'000, 'n'));
    program.app.open(FormId::frmNaS);
    auto* quick = program.find<frmNaS>(FormId::frmNaS);
    ASSERT_TRUE(pumpUntil([&] { return quick->sizes.lblVel3.text() != "…"; }, 10'000));
    press(nativeOf(quick->sizes.cmdObsah), VK_SPACE);
    auto* list = program.find<frmMezipamet>(FormId::frmMezipamet);
    ASSERT_NE(list, nullptr);
    const HWND dialog = program.top(FormId::frmMezipamet);
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), program.top(FormId::frmNaS));
    EXPECT_FALSE(IsWindowEnabled(program.top(FormId::frmNaS)));
    const HWND view = nativeOf(list->lstMezipamet);
    std::vector<std::string> shown;
    int pip = -1;
    for (int i = 0; i < ListView_GetItemCount(view); ++i) {
        wchar_t text[128] = {};
        ListView_GetItemText(view, i, 0, text, 128);
        shown.push_back(win32::utf8(text) + (ListView_GetCheckState(view, i) ? "+" : "-"));
        if (win32::utf8(text) == "pip") pip = i;
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"mezipaměť systému+", "Chrome+", "pip-", "npm-"}));
    ASSERT_GE(pip, 0);
    wchar_t size[64] = {};
    ListView_GetItemText(view, pip, 2, size, 64);
    EXPECT_EQ(win32::utf8(size), "2,3\u00a0MB");
    screenshot(dialog, "windows-frmMezipamet.bmp");
    ListView_SetItemState(view, pip, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
    press(view, VK_SPACE);
    EXPECT_TRUE(list->lstMezipamet.rows()[static_cast<std::size_t>(pip)].checked);
    press(view, VK_RETURN);  // OK, the default button
    EXPECT_EQ(program.find<frmMezipamet>(FormId::frmMezipamet), nullptr);
    EXPECT_TRUE(IsWindowEnabled(program.top(FormId::frmNaS)));
    EXPECT_EQ(quick->sizes.caches.removeText(), "pip");
    program.app.close(*quick);
    for (const char* top : {"\\Google", "\\pip", "\\npm-cache"}) {
        std::error_code ignored;
        std::filesystem::remove_all(test::nativePath(*caches + top), ignored);
    }
}

// A profile's name field stops at fifteen characters as they are typed: nothing is cut later.
TEST(Win32Host, NameFieldStopsAtFifteenCharacters) {
    Win32Program program;
    program.openAsTheProgramDoes(FormId::frmUNaS);
    auto* editor = program.find<frmUNaS>(FormId::frmUNaS);
    ASSERT_NE(editor, nullptr);
    const HWND name = nativeOf(editor->txtJmeno);
    SetFocus(name);
    for (const wchar_t c : std::wstring(L"Úklid před odjezdem")) SendMessageW(name, WM_CHAR, c, 1);
    EXPECT_EQ(textOf(name), "Úklid před odje");
    EXPECT_EQ(editor->txtJmeno.text(), "Úklid před odje");
}

// A screen reader names a field by the label before it: the name field's own label, and a
// label never shown for the folder field.
TEST(Win32Host, EveryFieldHasALabelBeforeIt) {
    Win32Program program;
    program.openAsTheProgramDoes(FormId::frmUNaS);
    auto* editor = program.find<frmUNaS>(FormId::frmUNaS);
    ASSERT_NE(editor, nullptr);
    const auto labelBefore = [](HWND field) {
        const HWND label = GetWindow(field, GW_HWNDPREV);
        wchar_t name[16] = {};
        GetClassNameW(label, name, 16);
        return _wcsicmp(name, L"Static") == 0 ? textOf(label) : std::string("(none)");
    };
    EXPECT_EQ(labelBefore(nativeOf(editor->txtJmeno)), "Jméno:");
    EXPECT_EQ(labelBefore(nativeOf(editor->folder.txtDir)), "Vybraná složka");
}

// Another start asks for the window: it comes back from the taskbar and to the front.
TEST(Win32Host, WindowComesToTheFrontWhenAskedFor) {
    Win32Program program;
    program.app.open(FormId::frmMain);
    const HWND window = program.top(FormId::frmMain);
    ShowWindow(window, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(window));
    program.app.bringToFront();
    EXPECT_FALSE(IsIconic(window));
    EXPECT_TRUE(IsWindowVisible(window));
}

TEST(Win32Host, CommonControlsSixAndTheDpiAreInForce) {
    Win32Program program;
    program.app.open(FormId::frmMain);
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(GetModuleHandleW(L"comctl32.dll"), path, MAX_PATH);
    EXPECT_NE(std::wstring(path).find(L"winsxs"), std::wstring::npos) << win32::utf8(path);
    const HDC screen = GetDC(nullptr);
    EXPECT_EQ(Win32Toolkit::picturePixels(1440), GetDeviceCaps(screen, LOGPIXELSX));
    ReleaseDC(nullptr, screen);
}

// The web link goes to the system's handler for the address; under Wine that is winebrowser,
// which the test command pointed at a script that notes what it was given.
TEST(Win32Host, WebLinkOpensTheAddressWithTheSystemsHandler) {
    test::Sandbox sandbox;
    const char* log = std::getenv("SMETKO_BROWSER_LOG");
    if (log == nullptr) GTEST_SKIP() << "no browser log in this test command";
    bool failed = false;
    Win32Desktop().openWebAddress("https://smetko.example/", [&failed] { failed = true; });
    Win32Desktop().openWebAddress("file:///C:/windows/system32/cmd.exe",  // not a web address
                                  [&failed] { failed = true; });
    EXPECT_FALSE(failed);
    std::string noted;
    EXPECT_TRUE(pumpUntil(
        [&] {
            std::ifstream in(log);
            std::getline(in, noted);
            return !noted.empty();
        },
        8000));
    EXPECT_EQ(noted, "https://smetko.example/");
}

// Every kind of control the setup windows need, on real Win32 controls.
TEST(Win32Host, CarriesEveryKindOfControl) {
    Win32Program program;
    program.extraForms = [](FormId id, ui::Application& app) -> std::unique_ptr<ui::Window> {
        return id == FormId::frmNaS ? std::make_unique<test::Sampler>(app) : nullptr;
    };
    ASSERT_TRUE(program.app.open(FormId::frmNaS));
    auto& sampler = program.form<test::Sampler>(FormId::frmNaS);
    EXPECT_EQ(SendMessageW(nativeOf(sampler.txtJmeno), EM_GETLIMITTEXT, 0, 0), 15);
    SetWindowTextW(nativeOf(sampler.txtJmeno), L"Týden");  // as typing does: EN_CHANGE follows
    EXPECT_EQ(sampler.txtJmeno.text(), "Týden");
    EXPECT_FALSE(IsWindowVisible(nativeOf(sampler.lblStr)));
    EXPECT_EQ(textOf(nativeOf(sampler.lblStr)), "User1");
    SendMessageW(nativeOf(sampler.o1), BM_CLICK, 0, 0);
    SendMessageW(nativeOf(sampler.op1), BM_CLICK, 0, 0);
    SendMessageW(nativeOf(sampler.o2), BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessageW(nativeOf(sampler.o1), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageW(nativeOf(sampler.o2), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(nativeOf(sampler.op1), BM_GETCHECK, 0, 0), BST_CHECKED);
    sampler.ch5.setValue(ui::CheckState::Ticked);
    EXPECT_EQ(SendMessageW(nativeOf(sampler.ch5), BM_GETCHECK, 0, 0), BST_CHECKED);
    SendMessageW(nativeOf(sampler.ch5), BM_CLICK, 0, 0);
    EXPECT_EQ(sampler.ch5.value(), ui::CheckState::Cleared);
    const std::vector<std::string> expected{"txtJmeno Týden", "o1 on", "op1 on", "o1 off",
                                            "o2 on",          "ch5 1", "ch5 0"};
    EXPECT_EQ(sampler.log, expected);
    const RECT frameChild = clientPlace(nativeOf(sampler.op1));
    EXPECT_EQ(frameChild.left, Win32Toolkit::pixels(2400 + 120))
        << "places in a frame are relative to it";
    screenshot(program.top(FormId::frmNaS), "windows-controls.bmp");
}

TEST(Win32Host, RealClicksReachTheHandlers) {
    Win32Program program;
    program.app.open(FormId::frmMain);
    SendMessageW(nativeOf(program.find<frmMain>(FormId::frmMain)->cmdAbout), BM_CLICK, 0, 0);
    ASSERT_TRUE(pumpUntil([&] { return program.find<frmAbout>(FormId::frmAbout) != nullptr; }));
    EXPECT_EQ(program.app.find(FormId::frmMain), nullptr);
    auto* about = program.find<frmAbout>(FormId::frmAbout);
    EXPECT_EQ(textOf(nativeOf(about->Label3)), webAddressText());
    screenshot(program.top(FormId::frmAbout), "windows-frmAbout.bmp");
    SendMessageW(program.top(FormId::frmAbout), WM_COMMAND,
                 MAKEWPARAM(GetDlgCtrlID(nativeOf(about->Label3)), STN_CLICKED),
                 reinterpret_cast<LPARAM>(nativeOf(about->Label3)));
    EXPECT_EQ(program.desktop.calls.size(), 1u);
    SendMessageW(nativeOf(about->cmdOK), BM_CLICK, 0, 0);
    ASSERT_TRUE(pumpUntil([&] { return program.find<frmMain>(FormId::frmMain) != nullptr; }));
    SendMessageW(nativeOf(program.find<frmMain>(FormId::frmMain)->cmdExit), BM_CLICK, 0, 0);
    EXPECT_TRUE(program.app.openWindows().empty());
    EXPECT_TRUE(program.app.quitRequested());
    pumpUntil([] { return false; }, 50);  // takes the WM_QUIT the end of the program posted
}

std::string messageText;  // what the message box said, as it was answered
VOID CALLBACK answerMessageBox(HWND, UINT, UINT_PTR, DWORD) {
    static bool answering = false;  // the screenshot lets the timer fire again meanwhile
    if (answering) return;
    const auto done = [](bool*) { answering = false; };
    const std::unique_ptr<bool, decltype(done)> guard(&answering, done);
    answering = true;
    if (const HWND box = FindWindowW(L"#32770", L"Smetko")) {
        messageText = textOf(GetDlgItem(box, 0xFFFF));  // the box's text is the static 0xFFFF
        screenshot(box, "windows-result.bmp");
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
}

TEST(Win32Host, RunWindowRunsAndTheTestAnswersTheMessage) {
    Win32Program program;
    program.plantChosenFolder();
    program.app.open(FormId::frmGo);
    const HWND run = program.top(FormId::frmGo);
    EXPECT_EQ(textOf(run), "Smetko - Probíhá čištění");
    EXPECT_FALSE(GetWindowLongW(run, GWL_STYLE) & WS_SYSMENU);
    auto* go = program.find<frmGo>(FormId::frmGo);
    EXPECT_EQ(textOf(nativeOf(go->lblStav)), "Probíhá čištění ...");
    screenshot(run, "windows-frmGo.bmp");
    const UINT_PTR answer = SetTimer(nullptr, 0, 50, answerMessageBox);
    EXPECT_TRUE(pumpUntil([&] { return program.app.find(FormId::frmMain) != nullptr; }, 8000));
    KillTimer(nullptr, answer);
    EXPECT_EQ(messageText,
              "Čištění bylo úspěšně dokončeno\n\nOdstraněny 3 položky, uvolněno 178\u00a0kB.");
    EXPECT_EQ(program.store->readSetting("Prog", "Naposledy"), test::kToday);
}

// A window measuring a folder on a disk that does not answer still answers clicks and keys at
// once, shows what it measured elsewhere, and closing it stops the measuring.
TEST(Win32Host, WindowAnswersWhileItMeasuresAndClosingStopsIt) {
    Win32Program program;
    program.plantChosenFolder();
    program.services.createFileSystem = [] {
        return std::make_unique<test::StalledFileSystem>(platform::createFileSystem());
    };
    program.app.open(FormId::frmNaS);
    auto* quick = program.find<frmNaS>(FormId::frmNaS);
    ASSERT_NE(quick, nullptr);
    ASSERT_TRUE(pumpUntil([] { return test::StalledFileSystem::stalled == 1; }));
    EXPECT_TRUE(pumpUntil([&] { return textOf(nativeOf(quick->sizes.lblVel1)) != "…"; }));
    const HWND temp = nativeOf(quick->ch1);
    const LRESULT ticked = SendMessageW(temp, BM_GETCHECK, 0, 0);
    SendMessageW(temp, BM_CLICK, 0, 0);
    EXPECT_NE(SendMessageW(temp, BM_GETCHECK, 0, 0), ticked);
    SetFocus(temp);
    SendMessageW(temp, WM_KEYDOWN, VK_SPACE, 0);
    SendMessageW(temp, WM_KEYUP, VK_SPACE, 0xC0000001);
    EXPECT_EQ(SendMessageW(temp, BM_GETCHECK, 0, 0), ticked);
    EXPECT_EQ(textOf(nativeOf(quick->sizes.lblVel5)), "…");
    // Ticked again, the step is measured afresh: the measure that waits for the disk stops, and
    // the new one waits in its place.
    EXPECT_TRUE(
        pumpUntil([] { return Preview::running() == 1 && test::StalledFileSystem::stalled == 1; }));
    SendMessageW(nativeOf(quick->cmdZpet), BM_CLICK, 0, 0);
    ASSERT_TRUE(pumpUntil([&] { return program.find<frmMain>(FormId::frmMain) != nullptr; }));
    EXPECT_TRUE(pumpUntil([] { return Preview::running() == 0; }, 2000));
}

TEST(Win32Host, SplashLeadsToTheMainWindowAfterASecond) {
    Win32Program program;
    program.app.open(FormId::frmSplash);
    const HWND splash = program.top(FormId::frmSplash);
    EXPECT_NE(GetWindowLongW(splash, GWL_STYLE) & WS_CAPTION, WS_CAPTION) << "no title bar";
    EXPECT_NE(GetWindow(splash, GW_OWNER), nullptr) << "an owned window stays out of the taskbar";
    screenshot(splash, "windows-frmSplash.bmp");
    EXPECT_TRUE(pumpUntil([&] { return program.app.find(FormId::frmMain) != nullptr; }, 4000));
    EXPECT_FALSE(program.app.quitRequested());
}

}  // namespace
}  // namespace smetko

namespace smetko {
namespace {

HWND folderDialog = nullptr;
BOOL CALLBACK findFolderDialog(HWND hwnd, LPARAM) {
    wchar_t name[16] = {};
    GetClassNameW(hwnd, name, 16);
    if (std::wstring(name) == L"#32770" && IsWindowVisible(hwnd)) folderDialog = hwnd;
    return TRUE;
}
WPARAM folderAnswer = IDCANCEL;
VOID CALLBACK answerFolderDialog(HWND, UINT, UINT_PTR, DWORD) {
    folderDialog = nullptr;
    EnumWindows(findFolderDialog, 0);
    if (folderDialog != nullptr) PostMessageW(folderDialog, WM_COMMAND, folderAnswer, 0);
}

// The folder dialog is modal to its window; cancelled it gives "", confirmed a full path.
TEST(Win32Shell, FolderDialogGivesTheChosenPathOrNothing) {
    Win32Program program;
    program.app.open(FormId::frmMain);
    Win32Shell shell;
    const WindowHandle owner = program.app.find(FormId::frmMain)->handle();
    for (const WPARAM answer : {WPARAM{IDCANCEL}, WPARAM{IDOK}}) {
        folderAnswer = answer;
        const UINT_PTR timer = SetTimer(nullptr, 0, 100, answerFolderDialog);
        const auto chosen = shell.browseForFolder(owner, "Vyberte složku a stiskněte OK");
        KillTimer(nullptr, timer);
        ASSERT_TRUE(chosen.has_value());
        if (answer == IDCANCEL) {
            EXPECT_EQ(*chosen, "");
        } else {
            EXPECT_EQ(chosen->substr(1, 2), ":\\") << *chosen;
        }
    }
}

// The help opens in HTML Help's own window from help.chm beside the program.
TEST(Win32Help, HelpFileOpensInItsWindow) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring folder(self);
    folder = folder.substr(0, folder.find_last_of(L'\\'));  // ...\tests\platform
    folder = folder.substr(0, folder.find_last_of(L'\\'));
    folder = folder.substr(0, folder.find_last_of(L'\\')) + L"\\src";
    ASSERT_NE(GetFileAttributesW((folder + L"\\help.chm").c_str()), INVALID_FILE_ATTRIBUTES);
    Win32Desktop desktop;
    EXPECT_EQ(desktop.helpFileSuffix(), "\\help.chm");
    std::optional<Desktop::HelpFailure> failed;
    const auto note = [&failed](Desktop::HelpFailure why) { failed = why; };
    desktop.openHelp(win32::utf8(folder) + "\\missing.chm", note);
    EXPECT_EQ(failed, Desktop::HelpFailure::Missing) << "no such help file: the caller hears why";
    failed.reset();
    desktop.openHelp(win32::utf8(folder) + desktop.helpFileSuffix(), note);
    EXPECT_FALSE(failed);
    HWND help = nullptr;
    EXPECT_TRUE(
        pumpUntil([&] { return (help = FindWindowW(L"HH Parent", nullptr)) != nullptr; }, 8000));
    if (help != nullptr) {
        // The title in Czech letters, though this prefix's code page is Western (1252), in
        // which the file's own text would read "nápovìda".
        EXPECT_EQ(textOf(help), "Smetko - nápověda");
        PostMessageW(help, WM_CLOSE, 0, 0);
        pumpUntil([] { return false; }, 200);
    }
}

}  // namespace
}  // namespace smetko
