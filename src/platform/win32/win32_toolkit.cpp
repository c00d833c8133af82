/*
 * Shows the program's windows as native Win32 windows and carries the user's input back to them. A
 * Win32Host builds one native window with a child for each control but the timers; after that
 * apply() writes the model's state into the children, and onMessage() turns Win32 messages into
 * calls on the model, many of them through the application's deliver(). While apply() writes,
 * applying_ is set, so that the notices it causes are not taken for typing. The toolkit adds
 * message boxes, the message loop and a way to post tasks to the thread that made the hidden owner
 * window.
 */
#include "platform/win32/win32_toolkit.h"

#include "platform/win32/windows_api.h"

#include <commctrl.h>

#include <oleacc.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "platform/win32/resources.h"
#include "platform/win32/utf.h"
#include "window/layout_scale.h"

namespace smetko {
namespace {

constexpr const wchar_t* kWindowClass = Win32Toolkit::kWindowClass;
// Shares the window's timer ids with the control timers, which count up from kFirstControlId; at
// 54398 it lies far above them.
constexpr UINT_PTR kDateTimer = 0xD47E;
// A task another thread posted (lParam: the std::function, heap-allocated), for the hidden owner.
constexpr UINT kPostedTask = WM_APP + 1;
// A control's id is this plus its position in controls_. It starts well above IDOK (1) and
// IDCANCEL (2), which onMessage() reads as Enter and Escape.
constexpr UINT kFirstControlId = 1000;
constexpr int kTwoLines = 400;  // twips: a label at least this high may wrap onto a second line

// Asked of the screen once and kept for the process, so that every size is worked out from the
// same number. A device that reports nothing usable counts as 96.
int screenDpi() {
    static const int dpi = [] {
        const HDC screen = GetDC(nullptr);
        const int value = GetDeviceCaps(screen, LOGPIXELSX);
        ReleaseDC(nullptr, screen);
        return value > 0 ? value : 96;
    }();
    return dpi;
}

// One font for each weight, made on first use and kept for the process. The controls share the
// handles, so no window may delete them.
HFONT windowFont(bool bold) {
    static HFONT fonts[2] = {};
    HFONT& font = fonts[bold ? 1 : 0];
    if (font == nullptr) {
        // The size is 8.25 points in hundredths: 825 * 96 / 7200 gives 11 pixels at 96 dpi. The
        // minus sign asks for that height of the characters themselves, without the leading above
        // them.
        font =
            CreateFontW(-MulDiv(825, screenDpi(), 7200), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE,
                        FALSE, FALSE, EASTEUROPE_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                        DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");
    }
    return font;
}

// A picture's text is the name a screen reader says of it. A picture static cannot be given a
// window text (it would take it for the name of a resource to show), so its text is answered
// here instead.
LRESULT CALLBACK namedPicture(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                              DWORD_PTR data) {
    // Points into the host's pictureNames_, which outlives the child: the host's destructor
    // destroys the window before its members go.
    const auto& name = *reinterpret_cast<const std::wstring*>(data);
    switch (message) {
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(name.size());
        case WM_GETTEXT: {
            // wParam is the buffer's size with the NUL. Zero leaves no room even for that, and
            // wParam - 1 would wrap round. A name of 10 letters asked for with wParam 5 gives 4
            // letters, the NUL and the answer 4.
            if (wParam == 0) return 0;
            const std::size_t length = std::min<std::size_t>(name.size(), wParam - 1);
            auto* buffer = reinterpret_cast<wchar_t*>(lParam);
            name.copy(buffer, length);
            buffer[length] = L'\0';
            return static_cast<LRESULT>(length);
        }
        case WM_NCDESTROY:
            // A subclass has to be taken off before its window is gone; the message still goes on
            // to the static's own procedure below.
            RemoveWindowSubclass(hwnd, namedPicture, id);
            break;
        default:
            break;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

HINSTANCE instance() {
    return GetModuleHandleW(nullptr);
}

// LR_SHARED leaves the icon to the system, which hands out the same one again for the same size,
// so callers do not destroy it.
HICON iconOf(ui::Picture picture, int size) {
    const int id = picture == ui::Picture::BlinkIcon ? SMETKO_ICON_BLINK : SMETKO_ICON_PROGRAM;
    return static_cast<HICON>(
        LoadImageW(instance(), MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, LR_SHARED));
}

// Null for a picture that has no bitmap, the icons among them, so a caller that draws has to test
// the answer.
HBITMAP bitmapOf(ui::Picture picture) {
    int id = 0;
    switch (picture) {
        case ui::Picture::WebLink:
            id = SMETKO_BITMAP_WEBLINK;
            break;
        case ui::Picture::SplashImage:
            id = SMETKO_BITMAP_SPLASH;
            break;
        case ui::Picture::AboutImage:
            id = SMETKO_BITMAP_ABOUT;
            break;
        case ui::Picture::AboutIcon:
            id = SMETKO_BITMAP_ABOUT_ICON;
            break;
        case ui::Picture::FolderButton:
            id = SMETKO_BITMAP_FOLDER;
            break;
        default:
            return nullptr;
    }
    // The bitmap is shared, so callers do not delete it. LR_LOADMAP3DCOLORS replaces certain greys
    // with the system's 3D colours, which lets the picture's ground match the window's.
    return static_cast<HBITMAP>(LoadImageW(instance(), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0,
                                           LR_SHARED | LR_LOADMAP3DCOLORS));
}

bool isIcon(ui::Picture picture) {
    return picture == ui::Picture::ProgramIcon || picture == ui::Picture::BlinkIcon;
}

// A window that owns the windows kept out of the taskbar; never shown.
HWND hiddenOwner() {
    // Made on the first call, on the calling thread, and kept. The class has to be registered by
    // then, or the creation fails and the null answer is kept as well.
    static HWND owner = CreateWindowExW(0, kWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                        nullptr, instance(), nullptr);
    return owner;
}

class Win32Host;
LRESULT CALLBACK windowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Does its work once, however many hosts and toolkits call it. The common controls are loaded here
// too, since a list, progress bar, status bar or up-down child can be created only after its class
// exists.
void registerClass() {
    static const bool registered = [] {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS |
                                                           ICC_BAR_CLASSES | ICC_UPDOWN_CLASS |
                                                           ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&controls);
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = windowProcedure;
        windowClass.hInstance = instance();
        windowClass.hIcon = iconOf(ui::Picture::ProgramIcon, 32);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        // A class takes a system colour in place of a brush as the colour's number plus one.
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = kWindowClass;
        return RegisterClassExW(&windowClass) != 0;
    }();
    (void)registered;
}

// The native side of one ui::Window. It keeps references to the window, its application and the
// toolkit's date function, so all three must outlive it. A control leads to its child through
// control.native; a message leads back to the control through controls_, by id or by handle.
class Win32Host final : public ui::WindowHost {
  public:
    Win32Host(ui::Window& window, const std::function<std::string()>& today)
        : window_(window), app_(window.app()), today_(today) {
        registerClass();
        build();
    }
    ~Win32Host() override {
        for (auto& [control, id] : timerIds_) KillTimer(hwnd_, id);
        // Cleared before DestroyWindow, whose messages then go to the default procedure and not
        // into a host that is being taken apart.
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
        // Only after the window is gone, since its children paint with these brushes.
        for (HBRUSH brush : brushes_) DeleteObject(brush);
    }

    void controlChanged(ui::Control& control) override { apply(control); }

    void show() override {
        RECT area{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
        RECT frame{};
        GetWindowRect(hwnd_, &frame);
        const int width = frame.right - frame.left, height = frame.bottom - frame.top;
        // Centred in the work area, which leaves out the taskbar: in one 1920 pixels wide a window
        // of 800 starts 560 from its left edge. The area's own left and top are added, as it need
        // not begin at 0.
        SetWindowPos(hwnd_, nullptr, area.left + (area.right - area.left - width) / 2,
                     area.top + (area.bottom - area.top - height) / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER);
        ShowWindow(hwnd_, SW_SHOWNORMAL);
        SetForegroundWindow(hwnd_);
        // The model chooses the first focus, or none, in which case it stays where the activation
        // put it.
        if (ui::Control* focus = window_.initialFocus()) SetFocus(static_cast<HWND>(focus->native));
        UpdateWindow(hwnd_);
    }
    void hide() override { ShowWindow(hwnd_, SW_HIDE); }
    void setEnabled(bool enabled) override { EnableWindow(hwnd_, enabled ? TRUE : FALSE); }
    void bringToFront() override { Win32Toolkit::bringToFront(hwnd_); }
    // Erases and paints the window and its children before it returns, so that a change is seen
    // even if the message loop does not run for a while.
    void repaintNow() override {
        RedrawWindow(hwnd_, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
    WindowHandle handle() const override { return reinterpret_cast<WindowHandle>(hwnd_); }
    void captionChanged() override { setText(hwnd_, window_.caption()); }
    // Null as well when the focus is on a child that is no declared control, such as a number
    // box's arrows.
    ui::Control* focusedControl() const override { return controlByHwnd(GetFocus()); }
    HWND hwnd() const { return hwnd_; }

    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
            case WM_COMMAND:
                // IDOK and IDCANCEL come from the dialog manager for Enter and Escape.
                if (LOWORD(wParam) == IDOK && lParam == 0) {
                    enter();
                } else if (LOWORD(wParam) == IDCANCEL && lParam == 0) {
                    deliver([this] { window_.pressCancel(); });
                } else if (ui::Control* control = controlById(LOWORD(wParam))) {
                    // The low word names the control and the high word says what happened to it;
                    // the same number can mean different things for different classes, so
                    // command() goes by kind first.
                    command(*control, HIWORD(wParam));
                }
                return 0;
            case DM_GETDEFID:
                return 0;  // Enter always comes as IDOK, and enter() decides
            case WM_TIMER:
                if (wParam == kDateTimer) {
                    refreshDate();
                } else if (ui::Control* control = timerById(wParam)) {
                    // The cast holds because timerIds_ is filled for controls of kind Timer alone.
                    auto* timer = static_cast<ui::Timer*>(control);
                    app_.deliver([timer] { timer->tick(); });
                }
                return 0;
            case WM_CLOSE:
                // The model decides what a click on the close box does. Returning without the
                // default procedure matters: that one would destroy the window at once, under the
                // model's hands.
                app_.deliver([this] { window_.closeBox(); });
                return 0;
            case WM_ACTIVATE: {
                const bool active = LOWORD(wParam) != WA_INACTIVE;
                // The focus stays where it was while another window is in front, as a dialog
                // keeps it: after a box, or back from elsewhere, a person goes on from the same
                // control (not minimised: HIWORD).
                bool restored = false;
                if (!active) {
                    // Saved only when it is on one of this window's controls; otherwise the one
                    // saved earlier stays.
                    if (controlByHwnd(GetFocus()) != nullptr) savedFocus_ = GetFocus();
                } else if (HIWORD(wParam) == 0 && savedFocus_ != nullptr &&
                           IsWindowEnabled(savedFocus_)) {
                    // A control disabled in the meantime cannot take the focus, which is why the
                    // condition above asks; the default procedure then places it.
                    SetFocus(savedFocus_);
                    restored = true;
                }
                // Told at once, not delivered: the program must not settle (and destroy a closed
                // window) inside that window's own activation.
                window_.activationChanged(active);
                // The default procedure would set the focus to the window itself and so undo what
                // was just restored.
                if (restored) return 0;
                break;
            }
            case WM_NOTIFY:
                listNotice(*reinterpret_cast<const NMHDR*>(lParam));
                break;
            case WM_CTLCOLORSTATIC:
                // The answer is a brush for the control's background, so it must be returned and
                // not passed on to the default procedure.
                return colourStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
            case WM_DRAWITEM:
                drawLink(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
                return TRUE;
            case WM_SETCURSOR:
                // A child offers this message to its parent before it sets a cursor of its own;
                // TRUE tells it that the cursor is settled. Without that the arrow would come back
                // at each move of the mouse.
                if (ui::Control* control = controlByHwnd(reinterpret_cast<HWND>(wParam));
                    control != nullptr && control->declared().handCursor) {
                    SetCursor(LoadCursorW(nullptr, IDC_HAND));
                    return TRUE;
                }
                break;
        }
        return DefWindowProcW(hwnd_, message, wParam, lParam);
    }

  private:
    void deliver(std::function<void()> handler) { app_.deliver(handler); }

    // Enter: the focused button (or picture link) when the focus is on one, else the window's
    // default button.
    void enter() {
        ui::Control* focused = controlByHwnd(GetFocus());
        if (focused != nullptr && focused->kind() == ui::ControlKind::Button) {
            // The control is captured here, so it is the one that had the focus at the key press
            // that gets the click, even if the focus moves before the handler runs.
            deliver([focused] { static_cast<ui::Button*>(focused)->click(); });
        } else if (focused != nullptr && isLink(*focused)) {
            deliver([focused] { static_cast<ui::Image*>(focused)->click(); });
        } else {
            deliver([this] { window_.pressDefault(); });
        }
    }

    // A box of a check list's row ticked or unticked by the user (a click, Space, a screen
    // reader's action); the program's own changes come while applying_.
    void listNotice(const NMHDR& header) {
        if (header.code != LVN_ITEMCHANGED || applying_) return;
        ui::Control* control = controlByHwnd(header.hwndFrom);
        if (control == nullptr || control->kind() != ui::ControlKind::CheckList) return;
        // The header is the first member of the larger structure, and only for this notice of a
        // list does the rest of it follow, so the cast comes after the tests of code and kind.
        const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
        // An iItem of -1 speaks of all rows at once. The exclusive-or keeps just the bits that
        // changed, so a notice about selection or focus, where the tick's bits are equal, ends
        // here.
        if ((change.uChanged & LVIF_STATE) == 0 || change.iItem < 0 ||
            ((change.uNewState ^ change.uOldState) & LVIS_STATEIMAGEMASK) == 0)
            return;
        // The tick is a state image whose number sits in bits 12 to 15: 1 is an empty box, 2 a
        // ticked one. A state of 0x2000 shifted by 12 gives 2, hence ticked.
        const bool checked = ((change.uNewState & LVIS_STATEIMAGEMASK) >> 12) == 2;
        auto* list = static_cast<ui::CheckList*>(control);
        const auto row = static_cast<std::size_t>(change.iItem);
        deliver([list, row, checked] { list->setChecked(row, checked); });
    }

    // Runs inside apply(), with applying_ set, so listNotice() passes over the changes made here.
    void applyList(const ui::CheckList& list, HWND child) {
        const auto& rows = list.rows();
        const auto count = static_cast<std::size_t>(ListView_GetItemCount(child));
        // Rows are made anew only when their number differs. Otherwise they are updated in place
        // below, which keeps the user's selection and place in the list.
        if (count != rows.size()) {
            ListView_DeleteAllItems(child);
            for (std::size_t i = 0; i < rows.size(); ++i) {
                LVITEMW item{};
                item.mask = LVIF_TEXT;
                item.iItem = static_cast<int>(i);
                // A named string, since pszText wants a pointer to writable text that lasts
                // through the call; a row without cells gets an empty one.
                std::wstring first = win32::wide(rows[i].cells.empty() ? "" : rows[i].cells[0]);
                item.pszText = first.data();
                ListView_InsertItem(child, &item);
            }
            // With a row focused from the start, the arrow keys and Space have something to act
            // on.
            if (!rows.empty())
                ListView_SetItemState(child, 0, LVIS_FOCUSED | LVIS_SELECTED,
                                      LVIS_FOCUSED | LVIS_SELECTED);
        }
        for (std::size_t i = 0; i < rows.size(); ++i) {
            for (std::size_t c = 0; c < rows[i].cells.size(); ++c) {
                std::wstring text = win32::wide(rows[i].cells[c]);
                ListView_SetItemText(child, static_cast<int>(i), static_cast<int>(c), text.data());
            }
            // Set only on a difference, so that a row already right causes no change notice.
            if ((ListView_GetCheckState(child, static_cast<UINT>(i)) != 0) != rows[i].checked)
                ListView_SetCheckState(child, static_cast<UINT>(i), rows[i].checked ? TRUE : FALSE);
        }
    }

    // The order counts: the window, then its link to this host, then the tool tip window, and the
    // controls last, as creating one already uses all three.
    void build() {
        const ui::WindowStyle& style = window_.style();
        DWORD windowStyle =
            0;  // no WS_CLIPCHILDREN: group boxes are siblings drawn over the window
        DWORD extended = WS_EX_CONTROLPARENT;
        if (style.titleBar) {
            windowStyle |= WS_CAPTION | WS_BORDER;
            if (style.controlBox) windowStyle |= WS_SYSMENU;
            // A minimise box is shown only together with the system menu, so this adds the menu
            // even where the style has no control box.
            if (style.minimizeBox) windowStyle |= WS_MINIMIZEBOX | WS_SYSMENU;
            if (style.border == ui::Border::FixedDialog) extended |= WS_EX_DLGMODALFRAME;
        } else {
            windowStyle |= WS_POPUP | WS_DLGFRAME;
        }
        RECT client{0, 0, Win32Toolkit::pixels(window_.width()),
                    Win32Toolkit::pixels(window_.height())};
        // Grows the wanted inner area by the caption and frame of these very styles, so the layout
        // keeps its full size. Left and top become negative by it, hence the differences in the
        // call below.
        AdjustWindowRectEx(&client, windowStyle, FALSE, extended);
        hwnd_ = CreateWindowExW(extended, kWindowClass, win32::wide(window_.caption()).c_str(),
                                windowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                client.right - client.left, client.bottom - client.top,
                                ownerWindow(), nullptr, instance(), nullptr);
        // Until this line the window's messages go to the default procedure; from here on they
        // reach onMessage().
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        if (style.icon == ui::Picture::AboutIcon) {  // the About window's own small icon
            SendMessageW(hwnd_, WM_SETICON, ICON_SMALL,
                         reinterpret_cast<LPARAM>(iconOf(ui::Picture::BlinkIcon, 16)));
        }
        // One tool tip window serves all the controls. It is owned by the window and destroyed
        // with it.
        tooltips_ =
            CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0,
                            0, 0, hwnd_, nullptr, instance(), nullptr);
        // The model's order becomes the order of Tab, and it is also what nameField() and
        // startsGroup() go by when they look at the control before.
        for (ui::Control* control : window_.controls()) create(*control);
    }

    // A window opened over another is owned by it, and stays above it; one kept out of the
    // taskbar is owned by a window never shown.
    HWND ownerWindow() const {
        // An owner that has no native window yet counts as none, and the taskbar rule decides.
        if (const ui::Window* owner = window_.owner(); owner != nullptr && owner->host() != nullptr)
            return reinterpret_cast<HWND>(owner->host()->handle());
        return window_.style().inTaskbar ? nullptr : hiddenOwner();
    }

    // Frames are siblings of their controls, drawn first: places inside a frame are offset by it.
    RECT pixelRect(const ui::Control& control) const {
        // Places add up outwards: a control at left 120 in a frame at 240, itself in a frame at
        // 60, stands 420 twips from the window's edge. The sum is scaled once, so rounding does
        // not build up with depth.
        ui::Rect place = control.declared().place;
        for (const ui::Frame* frame = control.declared().parent; frame != nullptr;
             frame = frame->declared().parent) {
            place.left += frame->declared().place.left;
            place.top += frame->declared().place.top;
        }
        // A picture keeps its own size wherever the layout is scaled.
        const bool picture = control.kind() == ui::ControlKind::Image;
        const auto size = picture ? Win32Toolkit::picturePixels : Win32Toolkit::pixels;
        // Right and bottom hold the width and height here, not edges, as create() hands them on to
        // CreateWindowExW. The position scales with the layout even for a picture. A height that
        // comes to 0 is raised to 1, so a thin line does not vanish.
        RECT r{Win32Toolkit::pixels(place.left), Win32Toolkit::pixels(place.top), size(place.width),
               std::max(1, size(place.height))};
        // A group box draws its caption from its very top: at the window's top edge the accents
        // above capitals ("Č") would be cut off, so it starts a little lower there.
        if (control.kind() == ui::ControlKind::Frame && r.top == 0) {
            // 3 pixels at 96 dpi. The height loses what the top gains, so the lower edge stays in
            // place.
            const int room = Win32Toolkit::picturePixels(45);
            r.top += room;
            r.bottom -= room;
        }
        return r;
    }

    // Makes a control's child and settles what holds for its life; whatever can change later is
    // left to the apply() at the end. The id is taken from the size of controls_ just before the
    // control is added to it, and the two must stay in step.
    void create(ui::Control& control) {
        const ui::Declaration& d = control.declared();
        if (control.kind() == ui::ControlKind::Timer) {
            // A timer has no child window but does take a place in controls_, so that the ids of
            // the controls after it still match their positions. Its id has to be stored before
            // apply(), which looks it up.
            timerIds_[&control] = kFirstControlId + controls_.size();
            controls_.push_back(&control);
            apply(control);
            return;
        }
        const wchar_t* className = L"STATIC";
        DWORD style = WS_CHILD;
        switch (control.kind()) {
            case ui::ControlKind::Button:
                className = L"BUTTON";
                style |= (&control == window_.defaultButton() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) |
                         WS_TABSTOP;
                if (d.picture != ui::Picture::None) style |= BS_BITMAP;
                break;
            case ui::ControlKind::CheckBox:
                className = L"BUTTON";
                // Not the automatic kind: a click only notifies, and the tick changes when the
                // model has taken the click and apply() shows its new value.
                style |= BS_CHECKBOX | WS_TABSTOP;
                break;
            case ui::ControlKind::OptionButton:
                className = L"BUTTON";
                // As with the check box, the model clears the other options of the group, not
                // Windows.
                style |= BS_RADIOBUTTON | WS_TABSTOP;
                break;
            case ui::ControlKind::Frame:
                className = L"BUTTON";
                style |= BS_GROUPBOX;
                break;
            case ui::ControlKind::TextBox:
                className = L"EDIT";
                style |= WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP;
                break;
            case ui::ControlKind::NumberBox:
                className = L"EDIT";
                style |= WS_BORDER | ES_NUMBER | ES_RIGHT | WS_TABSTOP;
                break;
            case ui::ControlKind::Label:
                // Without SS_NOTIFY a static sends no clicks, and command() would never hear of
                // them. SS_NOPREFIX shows an ampersand as it is instead of underlining the next
                // letter.
                style |= SS_NOTIFY |
                         (d.centred        ? SS_CENTER
                          : d.rightAligned ? SS_RIGHT
                                           : SS_LEFT) |
                         SS_NOPREFIX;
                // A label one line high shows its text in the middle of its height, as the check
                // box on its line does (and as Qt's labels do).
                if (d.place.height < kTwoLines) style |= SS_CENTERIMAGE;
                break;
            case ui::ControlKind::Image:
                if (isLink(control)) {
                    // A button that draws its picture: reached by Tab, pressed by Enter or Space,
                    // and a push button with its default action to a screen reader.
                    className = L"BUTTON";
                    style |= BS_OWNERDRAW | WS_TABSTOP;
                } else {
                    style |= SS_NOTIFY | (isIcon(d.picture) ? SS_ICON | SS_CENTERIMAGE : SS_BITMAP);
                }
                break;
            // A plain static without text: the brush from colourStatic() fills it, and that is the
            // line.
            case ui::ControlKind::Line:
                break;
            case ui::ControlKind::ProgressBar:
                className = PROGRESS_CLASSW;
                break;
            case ui::ControlKind::StatusBar:
                className = STATUSCLASSNAMEW;
                // Needed for the tips set for single panels; apply() gives the bar no tool tip as
                // a whole.
                style |= SBARS_TOOLTIPS;
                break;
            case ui::ControlKind::Timer:
                break;
            case ui::ControlKind::CheckList:
                className = WC_LISTVIEWW;
                style |= LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER |
                         WS_BORDER | WS_TABSTOP;
                break;
        }
        // Asked exactly once for each control and in order, as startsGroup() remembers the control
        // it was last asked about.
        if (startsGroup(control)) style |= WS_GROUP;
        const RECT r = pixelRect(control);
        // Before the field itself is made, so that the hidden label comes just ahead of it among
        // the window's children.
        if (control.kind() == ui::ControlKind::TextBox) nameField(control, r);
        const auto id = static_cast<UINT>(kFirstControlId + controls_.size());
        // Created without WS_VISIBLE; apply() shows the child if the model says so.
        HWND child = CreateWindowExW(0, className, L"", style, r.left, r.top, r.right, r.bottom,
                                     hwnd_, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                                     instance(), nullptr);
        controls_.push_back(&control);
        // Has to be set before apply(), which does nothing for a control without a child.
        control.native = child;
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(windowFont(d.bold)), FALSE);
        // Limits what the user can enter, not text the program sets. Without a declared length the
        // edit control's own limit stays.
        if (control.kind() == ui::ControlKind::TextBox && d.maxLength > 0) {
            SendMessageW(child, EM_LIMITTEXT, d.maxLength, 0);
        }
        if (control.kind() == ui::ControlKind::Image && !isLink(control)) {
            if (isIcon(d.picture)) {
                // A place of 480 twips is 32 pixels at 96 dpi and takes the large icon; one of 240
                // is 16 and takes the small one.
                const int size = Win32Toolkit::picturePixels(d.place.width) >= 32 ? 32 : 16;
                SendMessageW(child, STM_SETIMAGE, IMAGE_ICON,
                             reinterpret_cast<LPARAM>(iconOf(d.picture, size)));
                // A static can change its size when it is given an icon, so the layout's place is
                // set once more.
                SetWindowPos(child, nullptr, r.left, r.top, r.right, r.bottom, SWP_NOZORDER);
            } else {
                SendMessageW(child, STM_SETIMAGE, IMAGE_BITMAP,
                             reinterpret_cast<LPARAM>(bitmapOf(d.picture)));
            }
            if (!d.accessibleName.empty()) {
                // The subclass keeps a pointer to this string. Entries of a std::map do not move
                // when others are added, so it stays good while further pictures are created.
                const std::wstring& name = pictureNames_[child] = win32::wide(d.accessibleName);
                SetWindowSubclass(child, namedPicture, 0, reinterpret_cast<DWORD_PTR>(&name));
            }
        }
        if (control.kind() == ui::ControlKind::Button && d.picture != ui::Picture::None) {
            SendMessageW(child, BM_SETIMAGE, IMAGE_BITMAP,
                         reinterpret_cast<LPARAM>(bitmapOf(d.picture)));
        }
        if (control.kind() == ui::ControlKind::NumberBox) {
            // The arrows: an up-down control at the field's right, which keeps its number.
            auto& box = static_cast<ui::NumberBox&>(control);
            const HWND arrows =
                CreateWindowExW(0, UPDOWN_CLASSW, nullptr,
                                WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT |
                                    UDS_ARROWKEYS | UDS_NOTHOUSANDS,
                                0, 0, 0, 0, hwnd_, nullptr, instance(), nullptr);
            // The arrows place themselves at the field's right edge, which is why they were made
            // with no size. They write their number into the field, whose change notice then takes
            // the same way to the model as typing.
            SendMessageW(arrows, UDM_SETBUDDY, reinterpret_cast<WPARAM>(child), 0);
            SendMessageW(arrows, UDM_SETRANGE32, static_cast<WPARAM>(box.minimum()),
                         static_cast<LPARAM>(box.maximum()));
            // Kept for apply(), since disabling the field does not disable its arrows.
            arrows_[child] = arrows;
        }
        if (control.kind() == ui::ControlKind::CheckList) {
            // The check boxes are what gives the rows the state images that listNotice() reads.
            ListView_SetExtendedListViewStyle(child, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
            // The first column takes what the others leave; they are as wide as their headings
            // need, and some more.
            const int scroll = GetSystemMetrics(SM_CXVSCROLL) + 4;
            const int others = Win32Toolkit::pixels(1500);
            const int count = static_cast<int>(d.columns.size());
            for (int c = 0; c < count; ++c) {
                std::wstring heading = win32::wide(d.columns[static_cast<std::size_t>(c)]);
                LVCOLUMNW column{};
                column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
                // The last of several columns is aligned to the right; a single column stays on
                // the left.
                column.fmt = c > 0 && c + 1 == count ? LVCFMT_RIGHT : LVCFMT_LEFT;
                // In a list 400 pixels wide, with 21 for the scroll bar and two other columns of
                // 100, the first gets 179. Below 40 it does not go, even if the columns then need
                // scrolling.
                column.cx =
                    c == 0 ? std::max<int>(40, r.right - scroll - others * (count - 1)) : others;
                column.pszText = heading.data();
                ListView_InsertColumn(child, c, &column);
            }
        }
        if (control.kind() == ui::ControlKind::ProgressBar) {
            SendMessageW(child, PBM_SETRANGE32, static_cast<WPARAM>(d.minimum),
                         static_cast<LPARAM>(d.maximum));
        }
        if (control.kind() == ui::ControlKind::StatusBar)
            setUpStatusBar(static_cast<ui::StatusBar&>(control), child);
        apply(control);
    }

    // The dialog manager's groups: each option group starts one, and so does the first
    // focusable control after it. Tab then stops at a group's selected option, and the arrow
    // keys move within the group.
    bool startsGroup(const ui::Control& control) {
        if (!control.focusable()) return false;
        const auto* option = control.kind() == ui::ControlKind::OptionButton ? &control : nullptr;
        const ui::Control* previous = lastFocusable_;
        // Stored at every call for a focusable control. Labels and other controls that take no
        // focus return above and so do not break a group.
        lastFocusable_ = &control;
        const bool previousIsOption =
            previous != nullptr && previous->kind() == ui::ControlKind::OptionButton;
        if (option == nullptr) return previousIsOption;
        // Options A1 and A2 of one group, B1 of another and then two buttons answer true, false,
        // true, true, false: the first button closes the options' group and the second joins it.
        return !previousIsOption || previous->declared().group != option->declared().group;
    }

    // A screen reader names a text field by the label just before it. A field whose window has
    // no label there gets one of its own, never shown, with the field's name.
    void nameField(const ui::Control& field, const RECT& place) {
        const std::string& name = field.declared().accessibleName;
        // Looks at the control created last, so it works only while the field itself is not yet in
        // controls_.
        const bool labelBefore =
            !controls_.empty() && controls_.back()->kind() == ui::ControlKind::Label;
        if (name.empty() || labelBefore) return;
        // Kept out of controls_, where it would shift the ids; it goes with the window.
        CreateWindowExW(0, L"STATIC", win32::wide(name).c_str(), WS_CHILD | SS_NOPREFIX, place.left,
                        place.top, 0, 0, hwnd_, nullptr, instance(), nullptr);
    }

    // Decides at creation between a button and a static, and is asked again by apply(), annotate()
    // and enter(), so the answer for a control must not change once its child exists.
    static bool isLink(const ui::Control& control) {
        return control.kind() == ui::ControlKind::Image && control.focusable();
    }

    // A picture link draws its picture, and the focus's dotted frame around it when it has it.
    void drawLink(const DRAWITEMSTRUCT& item) {
        const ui::Control* control = controlByHwnd(item.hwndItem);
        if (control == nullptr) return;
        // The background is painted afresh each time, which also removes an old focus frame:
        // DrawFocusRect inverts, and a second frame over the first would erase it.
        FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
        if (const HBITMAP bitmap = bitmapOf(control->declared().picture)) {
            // A bitmap can be drawn only from a device context that holds it. The former object is
            // put back before the context is deleted, and the bitmap is left alone, being shared.
            const HDC memory = CreateCompatibleDC(item.hDC);
            const HGDIOBJ old = SelectObject(memory, bitmap);
            BITMAP size{};
            GetObjectW(bitmap, sizeof size, &size);
            BitBlt(item.hDC, item.rcItem.left, item.rcItem.top, size.bmWidth, size.bmHeight, memory,
                   0, 0, SRCCOPY);
            SelectObject(memory, old);
            DeleteDC(memory);
        }
        if ((item.itemState & ODS_FOCUS) != 0) DrawFocusRect(item.hDC, &item.rcItem);
    }

    // What a screen reader says of a control beyond its text, through the system's annotations
    // of its accessible object (the name of a picture static is answered by namedPicture).
    void annotate(const ui::Control& control, HWND child) {
        // Without the system's service the controls still work; they just go without these
        // annotations.
        if (accessibility_ == nullptr) return;
        const auto set = [&](const MSAAPROPID& property, const std::string& text) {
            // Clearing, rather than setting an empty text, lets the system's own answer for the
            // control come through again.
            if (text.empty()) {
                accessibility_->ClearHwndProps(child, OBJID_CLIENT, CHILDID_SELF,
                                               const_cast<MSAAPROPID*>(&property), 1);
            } else {
                accessibility_->SetHwndPropStr(child, OBJID_CLIENT, CHILDID_SELF, property,
                                               win32::wide(text).c_str());
            }
        };
        const bool pictureStatic = control.kind() == ui::ControlKind::Image && !isLink(control);
        if (!pictureStatic && control.accessibleName() != control.declared().accessibleName)
            set(PROPID_ACC_NAME, control.accessibleName());
        // A child that once had a description is still dealt with when the text becomes empty, so
        // that the old one is cleared. One that never had any costs no call.
        if (!control.accessibleDescription().empty() || annotated_.count(child) != 0) {
            set(PROPID_ACC_DESCRIPTION, control.accessibleDescription());
            annotated_.insert(child);
        }
    }

    // A control's tool is added with its first tool tip and keeps it up to date after that.
    void showToolTip(const ui::Control& control, HWND child) {
        const std::string& text = control.toolTip();
        const auto shown = toolTips_.find(child);
        // With no tool yet, empty text needs none; with one, equal text needs no update. The texts
        // "", "A", "A", "" in turn do nothing, add the tool, do nothing, and update it to an empty
        // tip.
        if (shown == toolTips_.end() ? text.empty() : shown->second == text) return;
        std::wstring wide = win32::wide(text);
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        // The tool is named by the child's handle, and TTF_SUBCLASS lets the tool tip window watch
        // the child's mouse messages itself, so onMessage() need not relay them.
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = hwnd_;
        tool.uId = reinterpret_cast<UINT_PTR>(child);
        tool.lpszText = wide.data();
        SendMessageW(tooltips_, shown == toolTips_.end() ? TTM_ADDTOOLW : TTM_UPDATETIPTEXTW, 0,
                     reinterpret_cast<LPARAM>(&tool));
        toolTips_[child] = text;
    }

    // Panels keep their widths: the second may run past the window's edge, partly hidden.
    void setUpStatusBar(ui::StatusBar& bar, HWND status) {
        // Edges from the twips so far, so that panels as wide as the window end at its edge.
        std::vector<int> edges;
        int right = 0;
        for (const ui::StatusPanel& panel : bar.panels()) {
            // A panel declared 300 wide with a minimum of 500 adds 500. SB_SETPARTS wants right
            // edges, not widths, hence the running sum.
            right += std::max(panel.width, panel.minimumWidth);
            edges.push_back(Win32Toolkit::pixels(right));
        }
        SendMessageW(status, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
        for (std::size_t i = 0; i < bar.panels().size(); ++i) {
            const std::wstring tip = win32::wide(bar.panels()[i].toolTip);
            SendMessageW(status, SB_SETTIPTEXTW, i, reinterpret_cast<LPARAM>(tip.c_str()));
            // A window keeps one date panel; if several are marked, the last one counts.
            if (bar.panels()[i].showsDate) {
                datePanel_ = static_cast<int>(i);
                dateBar_ = status;
            }
        }
        // Shown at once and then looked at every 30 seconds, so after midnight the old date stays
        // for about half a minute at most.
        if (dateBar_ != nullptr) {
            refreshDate();
            SetTimer(hwnd_, kDateTimer, 30'000, nullptr);
        }
    }

    // Needs dateBar_, so it is called only once a date panel has been found, and then by the timer
    // started there.
    void refreshDate() {
        const std::wstring text = win32::wide(today_());
        SendMessageW(dateBar_, SB_SETTEXTW, datePanel_, reinterpret_cast<LPARAM>(text.c_str()));
    }

    void command(ui::Control& control, WORD code) {
        switch (control.kind()) {
            case ui::ControlKind::Button:
                if (code == BN_CLICKED)
                    deliver([&control] { static_cast<ui::Button&>(control).click(); });
                break;
            case ui::ControlKind::CheckBox:
                if (code == BN_CLICKED)
                    deliver([&control] { static_cast<ui::CheckBox&>(control).click(); });
                break;
            case ui::ControlKind::OptionButton:
                if (code == BN_CLICKED)
                    deliver([&control] { static_cast<ui::OptionButton&>(control).click(); });
                break;
            case ui::ControlKind::TextBox:
                // An edit control reports EN_CHANGE for text set by the program as well; applying_
                // tells the two apart, or apply() would feed its own text back as typing.
                if (code == EN_CHANGE && !applying_) {
                    // The text is read now and travels with the handler, so a later change of the
                    // field does not alter what is reported.
                    deliver([&control, typed = win32::utf8(wideText(control))] {
                        static_cast<ui::TextBox&>(control).type(typed);
                    });
                }
                break;
            case ui::ControlKind::NumberBox:
                if (code == EN_CHANGE && !applying_) {
                    // Digits only (ES_NUMBER); an empty field or one past the range is set back
                    // to what the model keeps when it changes.
                    const std::wstring digits = wideText(control);
                    // Nine digits, at most 999999999, fit an int; 9999999999 would make std::stoi
                    // throw. Leading zeros count as digits too.
                    if (digits.empty() || digits.size() > 9) break;
                    deliver([&control, value = std::stoi(digits)] {
                        static_cast<ui::NumberBox&>(control).setValue(value);
                    });
                }
                break;
            case ui::ControlKind::Label:
                if (code == STN_CLICKED)
                    deliver([&control] { static_cast<ui::Label&>(control).click(); });
                break;
            case ui::ControlKind::Image:
                // Serves both forms of a picture: a link is a button and sends BN_CLICKED, which
                // has the same number, 0, as a static's STN_CLICKED.
                if (code == STN_CLICKED)
                    deliver([&control] { static_cast<ui::Image&>(control).click(); });
                break;
            default:
                break;
        }
    }

    // Not for labels alone: check boxes, option buttons, group boxes and disabled edit fields ask
    // for their colours by the same message.
    LRESULT colourStatic(HDC dc, HWND child) {
        ui::Control* control = controlByHwnd(child);
        if (control == nullptr)
            return DefWindowProcW(hwnd_, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                  reinterpret_cast<LPARAM>(child));
        const ui::Declaration& d = control->declared();
        if (control->kind() == ui::ControlKind::Line)
            return reinterpret_cast<LRESULT>(brushFor(d.color.value_or(ui::Color{})));
        if (d.color) SetTextColor(dc, RGB(d.color->red, d.color->green, d.color->blue));
        // The text is drawn without a ground of its own over the same colour as the window's. The
        // brush returned belongs to the system and is never deleted.
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }

    // The control paints with the brush after this returns, so brushes_ holds it until the host is
    // destroyed.
    HBRUSH brushFor(ui::Color color) {
        brushes_.push_back(CreateSolidBrush(RGB(color.red, color.green, color.blue)));
        return brushes_.back();
    }

    // Writes the whole state of a control into its child, whatever part of it changed, so it can
    // be called at any time and as often as needed. The steps compare before they write where a
    // needless write would disturb the user.
    void apply(ui::Control& control) {
        if (control.kind() == ui::ControlKind::Timer) {
            auto& timer = static_cast<ui::Timer&>(control);
            const UINT_PTR id = timerIds_.at(&control);
            if (timer.running()) {
                // SetTimer with an id already in use replaces that timer, so applying a running
                // one starts its interval anew.
                SetTimer(hwnd_, id, static_cast<UINT>(timer.interval()), nullptr);
            } else {
                KillTimer(hwnd_, id);
            }
            return;
        }
        const HWND child = static_cast<HWND>(control.native);
        // A control that changes before its child exists is passed over; create() applies it
        // later.
        if (child == nullptr) return;
        // The notices caused below are sent, not posted, and so arrive before the flag is cleared
        // at the end.
        applying_ = true;
        EnableWindow(child, control.enabled());
        // SW_SHOWNA shows a control without activating it, so one that appears does not take the
        // focus.
        ShowWindow(child, control.visible() ? SW_SHOWNA : SW_HIDE);
        if (control.kind() != ui::ControlKind::StatusBar) showToolTip(control, child);
        annotate(control, child);
        switch (control.kind()) {
            case ui::ControlKind::Button:
            case ui::ControlKind::CheckBox:
            case ui::ControlKind::OptionButton:
            case ui::ControlKind::Frame:
                // With the access key marked. A picture button draws no text: its window text is
                // the name a screen reader says, and its key is that name's.
                setText(child, ui::markedText(static_cast<ui::TextControl&>(control)));
                break;
            case ui::ControlKind::Image:
                // A link draws no text, so its window text is free to carry the name. A picture
                // static must not be given one.
                if (isLink(control)) setText(child, control.accessibleName());
                break;
            case ui::ControlKind::TextBox:
            case ui::ControlKind::Label:
                setText(child, static_cast<ui::TextControl&>(control).text());
                break;
            default:
                break;
        }
        if (control.kind() == ui::ControlKind::CheckBox) {
            // Any value but Ticked is shown as an empty box.
            SendMessageW(child, BM_SETCHECK,
                         static_cast<ui::CheckBox&>(control).value() == ui::CheckState::Ticked
                             ? BST_CHECKED
                             : BST_UNCHECKED,
                         0);
        } else if (control.kind() == ui::ControlKind::OptionButton) {
            SendMessageW(
                child, BM_SETCHECK,
                static_cast<ui::OptionButton&>(control).value() ? BST_CHECKED : BST_UNCHECKED, 0);
        } else if (control.kind() == ui::ControlKind::NumberBox) {
            // Compared as text, not as a number: a field that reads 007 is rewritten as 7.
            setText(child, std::to_string(static_cast<ui::NumberBox&>(control).value()));
            if (const auto arrows = arrows_.find(child); arrows != arrows_.end())
                EnableWindow(arrows->second, control.enabled());
        } else if (control.kind() == ui::ControlKind::CheckList) {
            applyList(static_cast<ui::CheckList&>(control), child);
        } else if (control.kind() == ui::ControlKind::ProgressBar) {
            // The bar takes whole numbers, and adding a half rounds to the nearest: 41.6 becomes
            // 42.1 and then 42, while 41.4 gives 41.
            SendMessageW(child, PBM_SETPOS,
                         static_cast<WPARAM>(static_cast<ui::ProgressBar&>(control).value() + 0.5),
                         0);
        } else if (control.kind() == ui::ControlKind::StatusBar) {
            const auto& panels = static_cast<ui::StatusBar&>(control).panels();
            for (std::size_t i = 0; i < panels.size(); ++i) {
                // The date panel's text belongs to refreshDate(); writing the model's text would
                // wipe the date until the next tick.
                if (!panels[i].showsDate) {
                    const std::wstring text = win32::wide(panels[i].text);
                    SendMessageW(child, SB_SETTEXTW, i, reinterpret_cast<LPARAM>(text.c_str()));
                }
                const std::wstring tip = win32::wide(panels[i].toolTip);
                SendMessageW(child, SB_SETTIPTEXTW, i, reinterpret_cast<LPARAM>(tip.c_str()));
            }
        }
        applying_ = false;
    }

    // One place more than the length, for the NUL that GetWindowTextW writes; the string is then
    // cut to what was really copied, since the length asked for may be too high.
    static std::wstring wideText(const ui::Control& control) {
        const HWND child = static_cast<HWND>(control.native);
        std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(child)) + 1, L'\0');
        text.resize(static_cast<std::size_t>(
            GetWindowTextW(child, text.data(), static_cast<int>(text.size()))));
        return text;
    }

    static void setText(HWND child, const std::string& text) {
        const std::wstring wide = win32::wide(text);
        std::wstring current(static_cast<std::size_t>(GetWindowTextLengthW(child)) + 1, L'\0');
        current.resize(static_cast<std::size_t>(
            GetWindowTextW(child, current.data(), static_cast<int>(current.size()))));
        // Setting equal text would still move an edit field's caret to the start. When typed text
        // comes back from the model unchanged, the user can go on typing where he was.
        if (current != wide) SetWindowTextW(child, wide.c_str());
    }

    ui::Control* controlById(UINT id) const {
        // Id 1003 is controls_[3]. The lower bound is tested first, because the unsigned
        // subtraction would wrap for a smaller id.
        return id >= kFirstControlId && id - kFirstControlId < controls_.size()
                   ? controls_[id - kFirstControlId]
                   : nullptr;
    }
    ui::Control* timerById(UINT_PTR id) const {
        for (const auto& [control, timerId] : timerIds_) {
            if (timerId == id) return control;
        }
        return nullptr;
    }
    ui::Control* controlByHwnd(HWND child) const {
        for (ui::Control* control : controls_) {
            if (control->native == child) return control;
        }
        return nullptr;
    }

    ui::Window& window_;
    ui::Application& app_;
    // Refers to the toolkit's own member, so the toolkit must outlive its hosts.
    const std::function<std::string()>& today_;
    HWND hwnd_ = nullptr;
    HWND tooltips_ = nullptr;
    HWND dateBar_ = nullptr;
    HWND savedFocus_ = nullptr;  // the control that had the focus when the window was left
    int datePanel_ = 0;
    // True while apply() writes into a child.
    bool applying_ = false;
    // In order of creation; nothing is removed or moved, as the ids are positions in it.
    std::vector<ui::Control*> controls_;
    std::map<ui::Control*, UINT_PTR> timerIds_;
    // The tip last given to each child; an entry also means that its tool has been added.
    std::map<HWND, std::string> toolTips_;
    // Used by startsGroup() while the window is built.
    const ui::Control* lastFocusable_ = nullptr;
    std::vector<HBRUSH> brushes_;
    std::map<HWND, std::wstring> pictureNames_;  // what namedPicture answers for each picture
    std::map<HWND, HWND> arrows_;                // a number box's up-down control
    // May be null; see annotate().
    IAccPropServices* accessibility_ = Win32Toolkit::accessibility();
    std::set<HWND> annotated_;  // controls given a description
};

LRESULT CALLBACK windowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kPostedTask) {
        // Takes ownership of what post() allocated, so the task is freed even if it throws. This
        // comes before the search for a host, since the hidden owner has none.
        const std::unique_ptr<std::function<void()>> task(
            reinterpret_cast<std::function<void()>*>(lParam));
        (*task)();
        return 0;
    }
    // Null for the hidden owner, and for a host's window while it is being created or destroyed.
    auto* host = reinterpret_cast<Win32Host*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return host != nullptr ? host->onMessage(message, wParam, lParam)
                           : DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

Win32Toolkit::Win32Toolkit(std::function<std::string()> today) : today_(std::move(today)) {
    // Has to come first, as the hidden owner is a window of this class.
    registerClass();
    hiddenOwner();  // made on this thread: what is posted to it runs here
}

Win32Toolkit::~Win32Toolkit() = default;

IAccPropServices* Win32Toolkit::accessibility() {
    // Kept for the program's life, as COM on this thread is.
    static IAccPropServices* const services = [] {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        IAccPropServices* made = nullptr;
        if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IAccPropServices, reinterpret_cast<void**>(&made))))
            made = nullptr;
        // A failure is kept like a success: the service is not asked for again, and hosts get
        // null.
        return made;
    }();
    return services;
}

double Win32Toolkit::layoutScale() {
    static const double scale = [] {
        const HDC screen = GetDC(nullptr);
        // The width depends on the font selected, so it must be the one the controls use. The
        // former font goes back before the context is released.
        const HGDIOBJ old = SelectObject(screen, windowFont(false));
        SIZE extent{};
        const std::string_view letters = ui::kDesignLetters;
        // Widened byte by byte, which is right only as long as the letters are plain ASCII.
        const std::wstring wideLetters(letters.begin(), letters.end());
        const bool measured =
            GetTextExtentPoint32W(screen, wideLetters.c_str(), static_cast<int>(wideLetters.size()),
                                  &extent) != 0;
        SelectObject(screen, old);
        ReleaseDC(nullptr, screen);
        // If the measuring fails, the layout keeps its designed size.
        return measured ? ui::layoutScale(extent.cx, screenDpi()) : 1.0;
    }();
    return scale;
}

int Win32Toolkit::pixels(int twips) {
    return ui::scaledPixels(twips, layoutScale(), screenDpi());
}

// For sizes that must not follow the font: with 1440 twips to the inch, 480 are 32 pixels at 96
// dpi whatever the layout's scale.
int Win32Toolkit::picturePixels(int twips) {
    return MulDiv(twips, screenDpi(), 1440);
}

std::unique_ptr<ui::WindowHost> Win32Toolkit::realise(ui::Window& window) {
    return std::make_unique<Win32Host>(window, today_);
}

void Win32Toolkit::messageBox(ui::Window* owner, const std::string& text, const std::string& title,
                              ui::MessageIcon icon) {
    HWND parent = nullptr;
    if (owner != nullptr && owner->host() != nullptr) {
        const HWND hwnd = static_cast<Win32Host*>(owner->host())->hwnd();
        // A window that is not visible is not made the box's owner; the box then stands by itself.
        if (IsWindowVisible(hwnd)) parent = hwnd;
    }
    // The converted texts are temporaries, but they last until the box is closed, as the call
    // returns only then.
    MessageBoxW(parent, win32::wide(text).c_str(), win32::wide(title).c_str(),
                MB_OK | (icon == ui::MessageIcon::Warning ? MB_ICONWARNING : MB_ICONINFORMATION));
}

namespace {

// The buttons of a question box in Czech, whatever the system's language: set when the box
// becomes active.
HHOOK questionHook = nullptr;

LRESULT CALLBACK czechButtons(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        const auto box = reinterpret_cast<HWND>(wParam);
        SetDlgItemTextW(box, IDYES, L"Ano");
        SetDlgItemTextW(box, IDNO, L"Ne");
        SetDlgItemTextW(box, IDCANCEL, L"Storno");
        // Taken off at the first activation, so that no other window of this thread gets its
        // buttons renamed.
        UnhookWindowsHookEx(questionHook);
        questionHook = nullptr;
        return 0;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

ui::Answer Win32Toolkit::question(ui::Window* owner, const std::string& text,
                                  const std::string& title) {
    HWND parent = nullptr;
    if (owner != nullptr && owner->host() != nullptr) {
        const HWND hwnd = static_cast<Win32Host*>(owner->host())->hwnd();
        if (IsWindowVisible(hwnd)) parent = hwnd;
    }
    // Set for this thread alone and right before the box, so the box is the next window to become
    // active.
    questionHook = SetWindowsHookExW(WH_CBT, czechButtons, nullptr, GetCurrentThreadId());
    const int answer = MessageBoxW(parent, win32::wide(text).c_str(), win32::wide(title).c_str(),
                                   MB_YESNOCANCEL | MB_ICONQUESTION);
    // Still set only if no window was activated, for instance because the box could not be shown.
    if (questionHook != nullptr) {
        UnhookWindowsHookEx(questionHook);
        questionHook = nullptr;
    }
    // Everything but the two plain answers, a closed or failed box included, counts as Cancel.
    return answer == IDYES ? ui::Answer::Yes : answer == IDNO ? ui::Answer::No : ui::Answer::Cancel;
}

void Win32Toolkit::bringToFront(void* window) {
    const auto hwnd = static_cast<HWND>(window);
    // Bringing a minimised window to the front would leave it minimised, so it is restored first.
    if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
    SetForegroundWindow(hwnd);
}

void Win32Toolkit::post(std::function<void()> task) {
    // On the heap, as the task outlives this call. Once posted it belongs to windowProcedure(); if
    // the posting fails, it is deleted here. Being sent to a window and not to the thread, it also
    // runs while a message box has its own loop.
    auto* posted = new std::function<void()>(std::move(task));
    if (!PostMessageW(hiddenOwner(), kPostedTask, 0, reinterpret_cast<LPARAM>(posted)))
        delete posted;
}

void Win32Toolkit::quit() {
    // Ends the loop of the calling thread, so it has to be called on the thread that is in run().
    PostQuitMessage(0);
}

int Win32Toolkit::run() {
    MSG message;
    // Zero means the quit message and -1 an error; both end the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        const HWND active = GetActiveWindow();
        // Gives the active window a dialog's keys: Tab, the arrows, Enter and Escape. A message it
        // has handled must not be dispatched a second time.
        if (active != nullptr && IsDialogMessageW(active, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

void* Win32Toolkit::nativeWindow(const ui::Window& window) {
    // Null until the window has been realised.
    return window.host() != nullptr ? static_cast<Win32Host*>(window.host())->hwnd() : nullptr;
}

}  // namespace smetko
